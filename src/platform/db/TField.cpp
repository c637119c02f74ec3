#include "platform/db/TField.h"

#include "platform/db/DBConsts.h"
#include "platform/db/FieldValues.h"
#include "platform/db/TDataSet.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/OnExit.h"
#include "platform/rtl/Variants.h"

namespace {
// Data() returns a reference, so the Null it gives without a dataset must outlive the call; a
// function-local static does.
const QVariant& nullValue() {
    static const QVariant value = Null();
    return value;
}
} // namespace

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}

TField::~TField() {
    // Both links are undone here, so neither dataset keeps a pointer to a freed field.
    if (FDataSet) FDataSet->RemoveField(this);
    if (FLookupDataSet) RemoveFreeNotification(FLookupDataSet);
}

void TField::SetFieldName(const QString& value) {
    if (value == FFieldName) return;
    if (FDataSet) {
        FDataSet->CheckInactive();
        TField* other = FDataSet->FindField(value);
        if (other && other != this)
            DatabaseErrorFmt(DBConsts::SDuplicateFieldName, {value}, FDataSet);
    }
    FFieldName = value;
}

void TField::SetVisible(bool value) {
    if (FVisible == value) return;
    FVisible = value;
    if (FDataSet) FDataSet->DataEvent(deLayoutChange, 0);
}

void TField::SetSize(int value) {
    if (FDataSet) FDataSet->CheckInactive();
    FSize = value;
}

int TField::DisplayWidth() const {
    if (FDisplayWidth > 0) return FDisplayWidth;
    // A string field of Size 30 is 30 wide; a blob, a number or a field without a size falls
    // through to 10.
    if (FSize > 0 && IsTextFieldType(FDataType) && !IsBlob()) return FSize;
    return 10;
}

void TField::SetFieldKind(TFieldKind value) {
    if (FDataSet) FDataSet->CheckInactive();
    FFieldKind = value;
}

void TField::SetDataSet(TDataSet* value) {
    if (value == FDataSet) return;
    if (value) {
        value->CheckInactive();
        if (!FFieldName.isEmpty() && value->FindField(FFieldName))
            DatabaseErrorFmt(DBConsts::SDuplicateFieldName, {DisplayName()}, value);
    }
    if (FDataSet) {
        FDataSet->CheckInactive();
        FDataSet->RemoveField(this);
    }
    if (value) value->AddField(this);
}

int TField::Index() const {
    return FDataSet ? int(FDataSet->Fields().indexOf(const_cast<TField*>(this))) : -1;
}

void TField::SetIndex(int value) {
    if (FDataSet) FDataSet->MoveField(this, value);
}

void TField::SetLookupDataSet(TDataSet* value) {
    if (value == FLookupDataSet) return;
    if (FLookupDataSet) RemoveFreeNotification(FLookupDataSet);
    FLookupDataSet = value;
    if (value) FreeNotification(value);
}

void TField::SetLookupCache(bool value) {
    FLookupCache = value;
    // Results are dropped even when the setting stays the same, so cached values never survive a
    // call.
    FLookupResults.clear();
}

void TField::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // Once the lookup dataset is being freed, the pointer must go, or the destructor and
    // SetLookupDataSet would use it later.
    if (operation == TOperation::opRemove && component == FLookupDataSet) FLookupDataSet = nullptr;
}

const QVariant& TField::DataWithoutDataSet() const {
    return FValidating ? *FValidating : nullValue();
}

void TField::SetData(const QVariant& value) {
    if (!FDataSet) DatabaseErrorFmt(DBConsts::SDataSetMissing, {DisplayName()});
    FDataSet->SetFieldData(this, value);
}

void TField::Validate(const QVariant& value) {
    if (!OnValidate) return;
    FValidating = &value;
    TOnExit validated([this] { FValidating = nullptr; });
    OnValidate(this);
}

bool TField::IsNull() const {
    return VarIsClear(Data());
}

void TField::Clear() {
    SetData(Null());
}

QVariant TField::AsVariant() const {
    const QVariant& v = Data();
    // Unassigned is turned into Null, so callers have one empty value to test for.
    return VarIsEmpty(v) ? Null() : v;
}

void TField::SetAsVariant(const QVariant& value) {
    if (VarIsClear(value)) {
        Clear();
        return;
    }
    if (VarIsBcd(value)) {
        SetAsBCD(value.value<TBcd>());
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QString:
        SetAsString(value.toString());
        break;
    case QMetaType::Bool:
        SetAsBoolean(value.toBool());
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::UChar:
        SetAsLargeInt(value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        SetAsFloat(value.toDouble());
        break;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        SetAsDateTime(CanonicalFieldValue(TFieldType::ftDateTime, value).toDateTime());
        break;
    case QMetaType::QByteArray:
        SetAsBytes(value.toByteArray());
        break;
    default:
        SetAsString(value.toString());
        break;
    }
}

void TField::AccessError(const char* typeName) const {
    DatabaseErrorFmt(DBConsts::SFieldAccessError, {DisplayName(), QLatin1String(typeName)});
}

QString TField::AsString() const {
    const QVariant& v = Data();
    return VarIsClear(v) ? QString() : v.toString();
}
void TField::SetAsString(const QString&) {
    AccessError("String");
}
int TField::AsInteger() const {
    AccessError("Integer");
}
void TField::SetAsInteger(int) {
    AccessError("Integer");
}
qint64 TField::AsLargeInt() const {
    AccessError("LargeInt");
}
void TField::SetAsLargeInt(qint64 value) {
    if (value < INT_MIN || value > INT_MAX) AccessError("LargeInt");
    SetAsInteger(int(value));
}
double TField::AsFloat() const {
    AccessError("Float");
}
void TField::SetAsFloat(double) {
    AccessError("Float");
}
TBcd TField::AsBCD() const {
    return TBcd::FromDouble(AsFloat());
}
void TField::SetAsBCD(const TBcd& value) {
    SetAsString(value.ToString(FormatSettings.DecimalSeparator));
}
bool TField::AsBoolean() const {
    AccessError("Boolean");
}
void TField::SetAsBoolean(bool) {
    AccessError("Boolean");
}
QDateTime TField::AsDateTime() const {
    AccessError("DateTime");
}
void TField::SetAsDateTime(const QDateTime&) {
    AccessError("DateTime");
}
QByteArray TField::AsBytes() const {
    return AsString().toUtf8();
}
void TField::SetAsBytes(const QByteArray& value) {
    SetAsString(QString::fromUtf8(value));
}

QString TField::GetText(bool) const {
    return AsString();
}

QString TField::Text() const {
    if (OnGetText) {
        QString text;
        // The handler starts with an empty string and its result is final: if it leaves the text
        // alone, the field reads as blank.
        OnGetText(const_cast<TField*>(this), text, false);
        return text;
    }
    return GetText(false);
}

QString TField::DisplayText() const {
    if (OnGetText) {
        QString text;
        OnGetText(const_cast<TField*>(this), text, true);
        return text;
    }
    return GetText(true);
}

void TField::SetText(const QString& value) {
    if (OnSetText)
        OnSetText(this, value);
    else
        SetAsString(value);
}

QVariant TField::OldValue() const {
    if (!FDataSet) return Null();
    return FDataSet->GetOldFieldValue(this);
}

bool TField::IsValidChar(QChar) const {
    return true;
}

bool TField::CanModify() const {
    // Calculated and lookup fields fail the first test, and a field without a dataset stops before
    // the pointer is used.
    return FFieldKind == fkData && !FReadOnly && FDataSet && FDataSet->Active() && FDataSet->CanModify();
}

void TField::FocusControl() {
    // The field's address travels as the event's integer argument, so a receiver has to cast it
    // back to TField*.
    if (FDataSet) FDataSet->DataEvent(deFocusControl, reinterpret_cast<intptr_t>(this));
}
