/*
 * Fills a drop-down from the rows of a list dataset and keeps its selection in step with a key
 * held in a field of another dataset. The list link rebuilds the captions and FKeys together, the
 * field link refreshes FKeyValue, and both end in ShowKey, which turns the key into an item index.
 * A user's click runs the other way, from the item index through FKeys into the field. Both
 * directions rely on FKeys[i] being the key of item i.
 */
#include "platform/dbctrls/TDBLookupComboBox.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/Variants.h"

#include <QComboBox>

class TDBLookupComboBox::TListSourceLink : public TDataLink {
public:
    explicit TListSourceLink(TDBLookupComboBox* combo) : FCombo(combo) {}

protected:
    void ActiveChanged() override { FCombo->ListChanged(); }
    void DataSetChanged() override { FCombo->ListChanged(); }
    void LayoutChanged() override { FCombo->ListChanged(); }
    // Moving through the list dataset changes nothing in the list.
    void DataSetScrolled(int) override {}

private:
    TDBLookupComboBox* FCombo;
};

TDBLookupComboBox::TDBLookupComboBox(TComponent* AOwner)
    : TComboBox(AOwner), FListLink(std::make_unique<TListSourceLink>(this)), FKeyValue(Null()) {
    SetStyle(csDropDownList);
    FDataLink.SetControl(this);
    FDataLink.OnDataChange = [this](TFieldDataLink*) { DataChange(); };
}

TDBLookupComboBox::~TDBLookupComboBox() = default;

TDataSource* TDBLookupComboBox::ListSource() const {
    return FListLink->DataSource();
}

void TDBLookupComboBox::SetListSource(TDataSource* value) {
    FListLink->SetDataSource(value);
    ListChanged();
}

void TDBLookupComboBox::SetKeyField(const QString& value) {
    FKeyField = value;
    ListChanged();
}

void TDBLookupComboBox::SetListField(const QString& value) {
    FListField = value;
    ListChanged();
}

void TDBLookupComboBox::ListChanged() {
    QStringList captions;
    FKeys.clear();
    TDataSet* list = FListLink->Active() ? FListLink->DataSet() : nullptr;
    const QString shown = FListField.section(QLatin1Char(';'), 0, 0).trimmed();
    // An inactive list, an empty name or an unknown field gives a null pointer here, and the box
    // then ends up empty instead of raising an error.
    TField* keyField = list && !FKeyField.isEmpty() ? list->FindField(FKeyField) : nullptr;
    TField* listField = list && !shown.isEmpty() ? list->FindField(shown) : nullptr;
    if (keyField && listField) {
        const int count = list->RecordCount();
        for (int i = 0; i < count; ++i)
            list->ReadRecord(i, [&] {
                // Key and caption are appended in the same callback, so their indexes stay equal.
                FKeys << keyField->AsVariant();
                captions << listField->DisplayText();
            });
    }
    Items()->Assign(captions);
    // FKeyValue survives the refill and is looked up again, because the position of its row may
    // have changed.
    ShowKey();
}

void TDBLookupComboBox::DataChange() {
    TField* field = FDataLink.Field();
    FKeyValue = field ? field->AsVariant() : Null();
    ShowKey();
}

void TDBLookupComboBox::SetKeyValue(const QVariant& value) {
    FKeyValue = value;
    ShowKey();
}

namespace {

/// A key as text without the blanks that pad fixed-width columns, so that a CHAR(8) "ADMIN   "
/// finds the VARCHAR "ADMIN" of the list.
QString KeyText(const QVariant& key) {
    QString text = key.toString();
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ') --end;
    text.truncate(end);
    return text;
}

}  // namespace

// A null or empty key, or one the list lacks, selects nothing (-1). Of rows with equal keys the
// first wins.
void TDBLookupComboBox::ShowKey() {
    int index = -1;
    if (!VarIsNull(FKeyValue) && !VarIsEmpty(FKeyValue))
        for (int i = 0; i < FKeys.size(); ++i)
            if (FKeys[i] == FKeyValue || KeyText(FKeys[i]) == KeyText(FKeyValue)) {
                index = i;
                break;
            }
    SetItemIndex(index);
}

void TDBLookupComboBox::Chosen(int index) {
    if (index < 0 || index >= FKeys.size()) return;
    TField* field = FDataLink.Field();
    if (field && !FDataLink.Edit()) {
        // The dataset cannot be edited: the box shows the field's key again.
        DataChange();
        return;
    }
    // This must follow Edit(): if entering edit mode reports a data change, DataChange overwrites
    // FKeyValue with the field's old key.
    FKeyValue = FKeys[index];
    if (field) field->SetAsVariant(FKeyValue);
}

void TDBLookupComboBox::Click() {
    // The key is stored first, so that whatever the base class runs on a click already sees the
    // new KeyValue.
    Chosen(ItemIndex());
    TComboBox::Click();
}
