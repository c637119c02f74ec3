// What data sources and data links tell controls, and editing through a field link.

#include "DbTestUtil.h"

#include "platform/db/TDataLink.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TFieldDataLink.h"
#include "platform/db/TStringField.h"

#include <gtest/gtest.h>

namespace {

// A link that writes each notice it gets as a word, so a test can compare order as well as
// content.
struct RecordingLink : TDataLink {
    QStringList Log;
    void ActiveChanged() override { Log << (Active() ? "active" : "inactive"); }
    void EditingChanged() override { Log << (Editing() ? "editing" : "browsing"); }
    void DataSetChanged() override { Log << "changed"; }
    void DataSetScrolled(int distance) override { Log << QStringLiteral("scrolled %1").arg(distance); }
    // A null field means that the whole record may have changed and is logged as "*". Edit gives
    // "record *", while setting ID gives "record ID".
    void RecordChanged(TField* field) override { Log << "record " + (field ? field->FieldName() : "*"); }
    void UpdateData() override { Log << "update"; }
    // Empties the log as it reads it, so each expectation covers only the notices since the
    // previous Take.
    QString Take() {
        const QString s = Log.join(',');
        Log.clear();
        return s;
    }
};

TEST(DataSource, LinksHearStateScrollAndFieldChanges) {
    auto ds = MakePeople({{1, "Ana", 1.0}, {2, "Luis", 2.0}});
    // Taken while the dataset is open, because the test closes it next and opens it twice from
    // this packet. Starting closed lets the link hear the opening itself.
    const TDataPacketData data = ds->Data();
    ds->Close();
    TDataSource source;
    source.SetDataSet(ds.get());
    RecordingLink link;
    link.SetDataSource(&source);
    QStringList sourceLog;
    source.OnStateChange = [&](TDataSource* s) {
        sourceLog << QStringLiteral("state %1").arg(int(s->State()));
    };
    source.OnDataChange = [&](TDataSource*, TField* f) { sourceLog << "data " + (f ? f->FieldName() : "*"); };
    source.OnUpdateData = [&](TDataSource*) { sourceLog << "update"; };
    ds->SetData(data);
    EXPECT_EQ(link.Take(), "active");
    // The states appear as numbers: 1 is dsBrowse, and the 2 logged later is dsEdit.
    EXPECT_EQ(sourceLog.join(','), "state 1,data *");
    sourceLog.clear();

    // The cursor is already on the first row, yet the link hears "changed" and not a scroll of
    // zero. The Next that follows is reported with its distance, 1.
    ds->First();
    EXPECT_EQ(link.Take(), "changed");
    ds->Next();
    EXPECT_EQ(link.Take(), "scrolled 1");
    ds->Edit();
    EXPECT_EQ(link.Take(), "editing,record *");
    ds->FieldByName("ID")->SetAsInteger(5);
    EXPECT_EQ(link.Take(), "record ID");
    ds->Post();
    // "update" comes first so that controls can hand over pending text while the record is still
    // being edited. Only then does the state go back to browsing.
    EXPECT_EQ(link.Take(), "update,browsing,changed");
    // This log was not cleared between the steps, so it reads as their sequence: First and Next
    // give one "data *" each, Edit gives "state 2,data *", the assignment "data ID", and Post
    // "update,state 1,data *".
    EXPECT_EQ(sourceLog.join(','), "data *,data *,state 2,data *,data ID,update,state 1,data *");
    ds->Close();
    EXPECT_EQ(link.Take(), "inactive");

    // A disabled source keeps its links inactive even though the dataset opens. Enabling it
    // activates them without opening the dataset again.
    source.SetEnabled(false);
    ds->SetData(data);
    EXPECT_FALSE(link.Active());
    source.SetEnabled(true);
    EXPECT_TRUE(link.Active());
}

TEST(DataSource, RowsReplacedWhileBrowsingKeepTheFieldsAndTheLinksOpen) {
    auto ds = MakePeople({{1, "Ana", 1.0}, {2, "Luis", 2.0}});
    // This pointer is held across SetData on purpose: the test reads the new rows through it,
    // which works only if the field objects survive the replacement.
    TField* name = ds->FieldByName("NAME");
    TDataSource source;
    source.SetDataSet(ds.get());
    RecordingLink link;
    link.SetDataSource(&source);
    ds->Last();
    // Leaves one logged change and the cursor on the second row, so that the later ChangeCount of
    // 0 and RecNo of 1 prove a reset.
    ds->Edit();
    name->SetAsString("Luisa");
    ds->Post();
    ASSERT_EQ(ds->ChangeCount(), 1);
    link.Take();

    // Starting from the current packet keeps the column definitions the same, the condition for
    // replacing rows without a reopen.
    TDataPacketData other = ds->Data();
    other.Rows = {{5, "Eva", 5.0}, {6, "Rosa", 6.0}, {7, "Tere", 7.0}};
    ds->SetData(other);
    // Neither closed nor opened: the links redraw, the fields are the same objects.
    EXPECT_EQ(link.Take(), "changed");
    EXPECT_EQ(ds->FieldByName("NAME"), name);
    EXPECT_EQ(ds->RecordCount(), 3);
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_TRUE(ds->Bof());
    EXPECT_EQ(name->AsString(), "Eva");
    EXPECT_EQ(ds->ChangeCount(), 0);
    ds->Last();
    EXPECT_EQ(name->AsString(), "Tere");
    // The new rows are the original data: changed, they have a change log of their own.
    ds->Edit();
    name->SetAsString("Teresa");
    ds->Post();
    EXPECT_EQ(ds->ChangeCount(), 1);
    // Value 1 is NAME. The old value is "Tere", as received with the new rows, and not the
    // "Teresa" that was posted.
    EXPECT_EQ(ds->Delta().Records.value(0).OldValues.value(1).toString(), "Tere");

    // A filter keeps applying to the rows that come.
    ds->SetFilter("AMOUNT > 5");
    ds->SetFiltered(true);
    ds->MergeChangeLog();
    ds->SetData(other);
    // Eva's amount is exactly 5.0, which is not above 5, so Rosa and Tere remain and the cursor
    // lands on Rosa.
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(name->AsString(), "Rosa");
}

TEST(DataSource, FieldLinkEditsThroughAutoEditAndWritesBack) {
    auto ds = MakePeople({{1, "Ana", 1.0}});
    TDataSource source;
    source.SetDataSet(ds.get());
    TFieldDataLink link;
    QString shown;
    QString typed;
    // The link may have no field, for instance before SetFieldName has named one, and then shows a
    // blank.
    link.OnDataChange = [&](TFieldDataLink* l) { shown = l->Field() ? l->Field()->AsString() : QString(); };
    link.OnUpdateData = [&](TFieldDataLink* l) { l->Field()->SetAsString(typed); };
    link.SetDataSource(&source);
    link.SetFieldName("NAME");
    ASSERT_NE(link.Field(), nullptr);
    EXPECT_EQ(shown, "Ana");

    source.SetAutoEdit(false);
    // With AutoEdit off, the link refuses and leaves the dataset browsing. With it on, the same
    // call puts the dataset into dsEdit.
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(ds->State(), dsBrowse);
    source.SetAutoEdit(true);
    EXPECT_TRUE(link.Edit());
    EXPECT_EQ(ds->State(), dsEdit);
    typed = "Ana Maria";
    // Until here only the local string has changed. Modified tells the link that there is text to
    // write back, which the Post then asks for through OnUpdateData.
    link.Modified();
    ds->Post(); // the pending text reaches the field before the post
    EXPECT_EQ(ds->FieldByName("NAME")->AsString(), "Ana Maria");
    EXPECT_EQ(shown, "Ana Maria");

    ds->FieldByName("NAME")->SetReadOnly(true);
    EXPECT_FALSE(link.CanModify());
    EXPECT_FALSE(link.Edit());
    ds->Edit(); // the dataset edits, yet this field cannot
    EXPECT_FALSE(link.Editing());
    ds->Cancel();
    EXPECT_EQ(DbError([&] { link.SetFieldName("NOPE"); }), "Cds: No se encontró el campo 'NOPE'");
}

TEST(DataSource, LinkedByPublishedPropertiesAsAFormResourceDoes) {
    // The form owns the three components created below and deletes them when it goes out of scope.
    TComponent form;
    auto* cds = new TClientDataSet(&form);
    auto* source = new TDataSource(&form);
    auto* field = new TStringField(&form);
    // The variant holds a TClientDataSet pointer while the property reads back as a TDataSet
    // pointer, so the setter has to accept the derived type.
    ASSERT_TRUE(source->SetPropValue("DataSet", QVariant::fromValue(cds)));
    ASSERT_TRUE(field->SetPropValue("DataSet", QVariant::fromValue(cds)));
    ASSERT_TRUE(field->SetPropValue("FieldName", "NOMBRE"));
    ASSERT_TRUE(field->SetPropValue("Size", 30));
    EXPECT_EQ(source->DataSet(), cds);
    EXPECT_EQ(cds->FindField("NOMBRE"), field);
    EXPECT_EQ(qvariant_cast<TDataSet*>(source->GetPropValue("DataSet")), cds);
    EXPECT_TRUE(source->GetPropValue("AutoEdit").toBool());
    // The columns come from the field linked above, which is why the definition has its size of
    // 30. The dataset is also left open.
    cds->CreateDataSet();
    EXPECT_EQ(cds->FieldDefs()[0].Size, 30);
    EXPECT_TRUE(cds->GetPropValue("Active").toBool());
}

TEST(DataSource, FreeingTheDataSetDetachesSourcesAndLinks) {
    auto ds = MakePeople({{1, "Ana", 1.0}});
    TDataSource source;
    source.SetDataSet(ds.get());
    TFieldDataLink link;
    link.SetDataSource(&source);
    link.SetFieldName("ID");
    // The dataset dies before the source and the link that refer to it, so both must drop their
    // pointers at this moment.
    ds.reset();
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(link.Field(), nullptr);
}

} // namespace
