#pragma once
// A field: one column of a dataset as the code and the data-aware controls see it. The value
// lives in the dataset's storage; the field knows its slot there (resolved once at Open), so a
// read is one call without any lookup by name.
//
// Persistent fields are created by a form (owner = the form) and given a DataSet before Open;
// default fields are made by the dataset from its field definitions at Open and freed at Close.

#include "platform/db/DBTypes.h"
#include "platform/db/TDataSet.h"
#include "platform/remote/ProviderTypes.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/TComponent.h"

#include <QDateTime>
#include <QHash>
#include <QVariant>
#include <functional>

class TField : public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(QString DisplayLabel READ DisplayLabel WRITE SetDisplayLabel)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool Required READ Required WRITE SetRequired)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(int DisplayWidth READ DisplayWidth WRITE SetDisplayWidth)
    Q_PROPERTY(int Index READ Index WRITE SetIndex)
    Q_PROPERTY(int Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(int FieldKind READ FieldKindValue WRITE SetFieldKindValue)
    Q_PROPERTY(int ProviderFlags READ ProviderFlagsValue WRITE SetProviderFlagsValue)
    Q_PROPERTY(TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(TDataSet* LookupDataSet READ LookupDataSet WRITE SetLookupDataSet)
    Q_PROPERTY(QString KeyFields READ KeyFields WRITE SetKeyFields)
    Q_PROPERTY(QString LookupKeyFields READ LookupKeyFields WRITE SetLookupKeyFields)
    Q_PROPERTY(QString LookupResultField READ LookupResultField WRITE SetLookupResultField)
    Q_PROPERTY(bool LookupCache READ LookupCache WRITE SetLookupCache)

public:
    explicit TField(TComponent* AOwner = nullptr);
    /// Leaves the dataset's field list.
    ~TField() override;

    // ---- description ----
    TFieldType DataType() const { return FDataType; }
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& value);
    /// The label shown to users; the field name when none was set.
    QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const QString& value) { FDisplayLabel = value == FFieldName ? QString() : value; }
    QString DisplayName() const { return DisplayLabel(); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    bool Required() const { return FRequired; }
    void SetRequired(bool value) { FRequired = value; }
    int Size() const { return FSize; }
    void SetSize(int value);
    /// Characters a control shows; the size of a string field by default.
    int DisplayWidth() const;
    void SetDisplayWidth(int value) { FDisplayWidth = value; }
    /// taLeftJustify (0), taRightJustify (1) or taCenter (2).
    int Alignment() const { return FAlignment; }
    void SetAlignment(int value) { FAlignment = value; }
    TFieldKind FieldKind() const { return FFieldKind; }
    void SetFieldKind(TFieldKind value);
    bool Calculated() const { return FFieldKind == fkCalculated; }
    bool Lookup() const { return FFieldKind == fkLookup; }
    TProviderFlags ProviderFlags() const { return FProviderFlags; }
    void SetProviderFlags(TProviderFlags value) { FProviderFlags = value; }
    /// The display format of numeric and date fields; blank elsewhere.
    const QString& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString& value) { FDisplayFormat = value; }
    const QString& EditFormat() const { return FEditFormat; }
    void SetEditFormat(const QString& value) { FEditFormat = value; }
    virtual bool IsBlob() const { return false; }

    TDataSet* DataSet() const { return FDataSet; }
    /// Moves the field into the dataset's list; raises when that dataset is open.
    void SetDataSet(TDataSet* value);
    /// Position in the dataset's Fields.
    int Index() const;
    void SetIndex(int value);
    /// 1-based number of the column in the field definitions; 0 for calculated and lookup fields.
    int FieldNo() const { return FFieldKind == fkData && FSlot >= 0 ? FSlot + 1 : 0; }

    // ---- lookup ----
    TDataSet* LookupDataSet() const { return FLookupDataSet; }
    void SetLookupDataSet(TDataSet* value);
    const QString& KeyFields() const { return FKeyFields; }
    void SetKeyFields(const QString& value) { FKeyFields = value; }
    const QString& LookupKeyFields() const { return FLookupKeyFields; }
    void SetLookupKeyFields(const QString& value) { FLookupKeyFields = value; }
    const QString& LookupResultField() const { return FLookupResultField; }
    void SetLookupResultField(const QString& value) { FLookupResultField = value; }
    /// Keeps each key's result once looked up, until RefreshLookupList or the dataset reopens.
    bool LookupCache() const { return FLookupCache; }
    void SetLookupCache(bool value);
    void RefreshLookupList() { FLookupResults.clear(); }

    // ---- value ----
    bool IsNull() const;
    void Clear();
    QVariant Value() const { return AsVariant(); }
    void SetValue(const QVariant& value) { SetAsVariant(value); }
    virtual QVariant AsVariant() const;
    /// Null and Unassigned clear the field; other values go through the typed setters.
    virtual void SetAsVariant(const QVariant& value);
    virtual QString AsString() const;
    virtual void SetAsString(const QString& value);
    virtual int AsInteger() const;
    virtual void SetAsInteger(int value);
    virtual qint64 AsLargeInt() const;
    virtual void SetAsLargeInt(qint64 value);
    virtual double AsFloat() const;
    virtual void SetAsFloat(double value);
    /// The exact decimal: decimal fields keep it; other number fields convert.
    virtual TBcd AsBCD() const;
    virtual void SetAsBCD(const TBcd& value);
    /// The host platform's Currency: the value in ten-thousandths (a decimal of scale 4).
    TBcd AsCurrency() const { return TBcd::FromCurrency(AsBCD().ToCurrency()); }
    void SetAsCurrency(const TBcd& value) { SetAsBCD(TBcd::FromCurrency(value.ToCurrency())); }
    virtual bool AsBoolean() const;
    virtual void SetAsBoolean(bool value);
    virtual QDateTime AsDateTime() const;
    virtual void SetAsDateTime(const QDateTime& value);
    virtual QByteArray AsBytes() const;
    virtual void SetAsBytes(const QByteArray& value);
    /// The text for editing (OnGetText with DisplayText false, else EditFormat applies).
    QString Text() const;
    /// Sets from edited text: OnSetText when assigned, else AsString.
    void SetText(const QString& value);
    /// The text for showing (OnGetText with DisplayText true, else DisplayFormat applies).
    QString DisplayText() const;
    /// The value before the current edit (the value as fetched or last merged).
    QVariant OldValue() const;
    QVariant NewValue() const { return AsVariant(); }
    /// True when the character may be typed into this field.
    virtual bool IsValidChar(QChar ch) const;
    /// The field can take a value now: not read-only, a data field, of a modifiable dataset.
    bool CanModify() const;
    /// Copies the value of another field.
    void AssignValue(const QVariant& value) { SetAsVariant(value); }
    void FocusControl();

    // ---- events ----
    std::function<void(TField* Sender)> OnChange;
    std::function<void(TField* Sender)> OnValidate;
    std::function<void(TField* Sender, QString& Text, bool DisplayText)> OnGetText;
    std::function<void(TField* Sender, const QString& Text)> OnSetText;

    // ---- for the dataset and the field factory ----
    /// The column type; a class serves several (a memo field is also a formatted memo).
    void SetDataType(TFieldType type) { FDataType = type; }
    int Slot() const { return FSlot; }
    void SetSlot(int slot) { FSlot = slot; }
    /// Whether the field was made by the dataset at Open.
    bool IsDefaultField() const { return FDefaultField; }
    void SetDefaultField(bool value) { FDefaultField = value; }
    /// The stored value in the dataset's active record (Null when there is none).
    const QVariant& Data() const {
        if (FValidating || !FDataSet) [[unlikely]]
            return DataWithoutDataSet();
        return FDataSet->GetFieldValue(this);
    }
    /// Validates (OnValidate sees the new value) and stores through the dataset.
    void SetData(const QVariant& value);
    /// Calls OnValidate with `value` as the field's value.
    void Validate(const QVariant& value);
    void Change() {
        if (OnChange) OnChange(this);
    }

protected:
    void Notification(TComponent* component, TOperation operation) override;
    /// Text of the value: display or edit text of the concrete type.
    virtual QString GetText(bool displayText) const;
    [[noreturn]] void AccessError(const char* typeName) const;
    /// The value being validated, else Null.
    const QVariant& DataWithoutDataSet() const;

    int FAlignment = 0;

private:
    int FieldKindValue() const { return int(FFieldKind); }
    void SetFieldKindValue(int value) { SetFieldKind(TFieldKind(value)); }
    int ProviderFlagsValue() const { return int(FProviderFlags); }
    void SetProviderFlagsValue(int value) { FProviderFlags = TProviderFlags(value); }

    friend class TDataSet;
    TDataSet* FDataSet = nullptr;
    TDataSet* FLookupDataSet = nullptr;
    TFieldType FDataType = TFieldType::ftUnknown;
    QString FFieldName;
    QString FDisplayLabel;
    QString FDisplayFormat;
    QString FEditFormat;
    QString FKeyFields, FLookupKeyFields, FLookupResultField;
    TFieldKind FFieldKind = fkData;
    TProviderFlags FProviderFlags = TProviderFlags(pfInUpdate | pfInWhere);
    int FSize = 0;
    int FDisplayWidth = 0;
    int FSlot = -1;
    bool FVisible = true;
    bool FReadOnly = false;
    bool FRequired = false;
    bool FDefaultField = false;
    bool FLookupCache = false;
    QHash<QString, QVariant> FLookupResults;
    const QVariant* FValidating = nullptr;
};
