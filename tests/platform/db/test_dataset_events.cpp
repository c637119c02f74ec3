// Event order and state transitions of the dataset operations.

#include "DbTestUtil.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One row of the event table: MakePeople builds a dataset from Rows, Act is the step under test,
// and Expected is the comma-joined list of events it must fire, empty when it must fire none.
// Prepare may be null, because the test checks it before the call. Act is called unchecked, so a
// case must supply it.
struct EventCase {
    // Becomes the suffix of the generated test name, so it must be unique in the table and hold
    // only letters, digits and underscores, as GoogleTest requires.
    const char* Name;
    QList<QVariantList> Rows;
    std::function<void(TClientDataSet&)> Prepare; // runs before the log starts
    std::function<void(TClientDataSet&)> Act;
    const char* Expected;
    TDataSetState FinalState;
};

class EventOrder : public ::testing::TestWithParam<EventCase> {};

// The log is attached after Prepare, so events fired while setting up stay out of the comparison.
// In the "Post" case, for example, Prepare's Edit leaves no BeforeEdit in the list, and only the
// two post events remain. The state is checked separately because an operation that fires nothing,
// such as a second Edit, must also leave the state as it was.
TEST_P(EventOrder, FiresInTheHostOrder) {
    const EventCase& c = GetParam();
    auto ds = MakePeople(c.Rows);
    if (c.Prepare) c.Prepare(*ds);
    EventLog log;
    log.Attach(ds.get());
    c.Act(*ds);
    EXPECT_EQ(log.Take(), QString::fromLatin1(c.Expected));
    EXPECT_EQ(ds->State(), c.FinalState);
}

// Two rows are enough for both kinds of move: a Next from the first row reaches another row, and a
// Next from the second runs into the end. The values stand in the order ID, NAME, AMOUNT.
const QList<QVariantList> kTwo = {{1, "Ana", 10.5}, {2, "Luis", 20.0}};

// Neighbouring cases differ in one condition, so a changed expectation should be weighed against
// its neighbours. SetData with the same columns only scrolls while browsing, but closes and
// reopens when the columns differ or an edit is pending. Delete cancels a pending insert instead
// of removing a row, so it fires the cancel events and no BeforeDelete.
INSTANTIATE_TEST_SUITE_P(
    Operations, EventOrder,
    ::testing::Values(
        EventCase{"Reopen", kTwo, nullptr,
                  [](TClientDataSet& d) {
                      // The packet is kept in a local so that it outlasts the Close on the next
                      // line.
                      const TDataPacketData data = d.Data();
                      d.Close();
                      d.SetData(data);
                  },
                  "BeforeClose,AfterClose,BeforeOpen,AfterOpen,AfterScroll", dsBrowse},
        EventCase{"OpenEmptyHasNoScroll",
                  {},
                  [](TClientDataSet& d) { d.Close(); },
                  [](TClientDataSet& d) {
                      // Passes the column definitions with no rows. Prepare has already closed the
                      // dataset, so no close events are expected, and with no row to land on the
                      // AfterScroll seen in "Reopen" is missing.
                      d.SetData(TDataPacketData{d.Data().Fields, {}});
                  },
                  "BeforeOpen,AfterOpen",
                  dsBrowse},
        // Rows of the same columns replace the browsed ones as a move to the first row would.
        EventCase{"SetDataWhileBrowsingMovesToTheFirst", kTwo, [](TClientDataSet& d) { d.Next(); },
                  [](TClientDataSet& d) { d.SetData(d.Data()); }, "BeforeScroll,AfterScroll", dsBrowse},
        EventCase{"SetDataOfOtherColumnsReopens", kTwo, nullptr,
                  [](TClientDataSet& d) {
                      // The single column CODE matches none of ID, NAME and AMOUNT, so the browsed
                      // fields cannot be kept. The full close and open sequence is expected
                      // although Act never calls Close.
                      d.SetData(TDataPacketData{{TFieldDesc{"CODE", TFieldType::ftInteger}}, {{7}}});
                  },
                  "BeforeClose,AfterClose,BeforeOpen,AfterOpen,AfterScroll", dsBrowse},
        EventCase{"SetDataWhileEditingReopens", kTwo, [](TClientDataSet& d) { d.Edit(); },
                  [](TClientDataSet& d) { d.SetData(d.Data()); },
                  "BeforeClose,AfterClose,BeforeOpen,AfterOpen,AfterScroll", dsBrowse},
        EventCase{"Append", kTwo, nullptr, [](TClientDataSet& d) { d.Append(); },
                  "BeforeInsert,BeforeScroll,OnNewRecord,AfterInsert,AfterScroll", dsInsert},
        EventCase{"EditOnEmptyInserts",
                  {},
                  nullptr,
                  [](TClientDataSet& d) { d.Edit(); },
                  "BeforeInsert,BeforeScroll,OnNewRecord,AfterInsert,AfterScroll",
                  dsInsert},
        EventCase{"Edit", kTwo, nullptr, [](TClientDataSet& d) { d.Edit(); }, "BeforeEdit,AfterEdit", dsEdit},
        EventCase{"EditWhileEditingDoesNothing", kTwo, [](TClientDataSet& d) { d.Edit(); },
                  [](TClientDataSet& d) { d.Edit(); }, "", dsEdit},
        EventCase{"Post", kTwo, [](TClientDataSet& d) { d.Edit(); },
                  [](TClientDataSet& d) {
                      // The assignment runs with the log attached and adds nothing to it: the
                      // expected list holds only the two post events.
                      d.FieldByName("NAME")->SetAsString("Eva");
                      d.Post();
                  },
                  "BeforePost,AfterPost", dsBrowse},
        EventCase{"CancelInsertScrolls", kTwo, [](TClientDataSet& d) { d.Append(); },
                  [](TClientDataSet& d) { d.Cancel(); }, "BeforeCancel,BeforeScroll,AfterCancel,AfterScroll",
                  dsBrowse},
        EventCase{"CancelEdit", kTwo, [](TClientDataSet& d) { d.Edit(); },
                  [](TClientDataSet& d) { d.Cancel(); }, "BeforeCancel,AfterCancel", dsBrowse},
        EventCase{"CancelInBrowseDoesNothing", kTwo, nullptr, [](TClientDataSet& d) { d.Cancel(); }, "",
                  dsBrowse},
        EventCase{"Delete", kTwo, nullptr, [](TClientDataSet& d) { d.Delete(); },
                  "BeforeDelete,BeforeScroll,AfterDelete,AfterScroll", dsBrowse},
        EventCase{"DeleteWhileInsertingCancels", kTwo, [](TClientDataSet& d) { d.Insert(); },
                  [](TClientDataSet& d) { d.Delete(); }, "BeforeCancel,BeforeScroll,AfterCancel,AfterScroll",
                  dsBrowse},
        EventCase{"NextPostsModifiedEdit", kTwo,
                  [](TClientDataSet& d) {
                      // The edit must hold a real change before Act calls Next. Being modified, it
                      // is posted first, so the post pair comes before the scroll pair. An
                      // unmodified insert is cancelled instead, as the following case shows.
                      d.Edit();
                      d.FieldByName("NAME")->SetAsString("Eva");
                  },
                  [](TClientDataSet& d) { d.Next(); }, "BeforePost,AfterPost,BeforeScroll,AfterScroll",
                  dsBrowse},
        EventCase{"NextCancelsUnmodifiedInsert", kTwo, [](TClientDataSet& d) { d.Append(); },
                  [](TClientDataSet& d) { d.First(); },
                  "BeforeCancel,BeforeScroll,AfterCancel,AfterScroll,BeforeScroll,AfterScroll", dsBrowse},
        EventCase{"NextAtEofOnlyBeforeScroll", kTwo,
                  [](TClientDataSet& d) {
                      // When Act calls Next, the cursor has already run past the last row, so
                      // BeforeScroll fires and nothing follows. In the next case Act's own Next is
                      // the first to meet the end, and there AfterScroll still fires.
                      d.Last();
                      d.Next();
                  },
                  [](TClientDataSet& d) { d.Next(); }, "BeforeScroll", dsBrowse},
        EventCase{"NextOntoEofStillAfterScroll", kTwo, [](TClientDataSet& d) { d.Next(); },
                  [](TClientDataSet& d) { d.Next(); }, "BeforeScroll,AfterScroll", dsBrowse},
        EventCase{"LocateFound", kTwo, nullptr, [](TClientDataSet& d) { EXPECT_TRUE(d.Locate("ID", 2)); },
                  "BeforeScroll,AfterScroll", dsBrowse},
        EventCase{"LocateNotFound", kTwo, nullptr, [](TClientDataSet& d) { EXPECT_FALSE(d.Locate("ID", 9)); },
                  "BeforeScroll", dsBrowse},
        EventCase{"LookupFiresNothing", kTwo, nullptr,
                  [](TClientDataSet& d) { EXPECT_EQ(d.Lookup("ID", 2, "NAME").toString(), "Luis"); }, "",
                  dsBrowse},
        EventCase{"SetRecNo", kTwo, nullptr, [](TClientDataSet& d) { d.SetRecNo(2); },
                  "BeforeScroll,AfterScroll", dsBrowse},
        EventCase{"SetRecNoToCurrentDoesNothing", kTwo, nullptr, [](TClientDataSet& d) { d.SetRecNo(1); }, "",
                  dsBrowse}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.Name); });

// ID is left empty on purpose, which makes the Post fail. The failure must leave the insert open
// with what was typed, so the same record can be completed and posted again.
TEST(DataSetEvents, FailedPostKeepsTheInsertWithItsValues) {
    auto ds = MakePeople({{1, "Ana", 1.0}});
    ds->Append();
    ds->FieldByName("NAME")->SetAsString("Sin codigo");
    int postErrors = 0;
    ds->OnPostError = [&](TDataSet*, EDatabaseError&, TDataAction& action) {
        ++postErrors;
        // With daFail the error goes on to the caller of Post once the handler has run.
        action = daFail;
    };
    EXPECT_EQ(DbError([&] { ds->Post(); }), "El campo 'ID' debe tener un valor");
    EXPECT_EQ(postErrors, 1);
    EXPECT_EQ(ds->State(), dsInsert);
    EXPECT_EQ(ds->FieldByName("NAME")->AsString(), "Sin codigo");
    // The pending insert is not counted while it is unposted, so the count is still that of the
    // one original row.
    EXPECT_EQ(ds->RecordCount(), 1);
    // Corrected, it posts.
    ds->FieldByName("ID")->SetAsInteger(2);
    ds->Post();
    EXPECT_EQ(ds->RecordCount(), 2);
}

TEST(DataSetEvents, PostErrorHandlerMayRetryOrAbort) {
    auto ds = MakePeople({});
    ds->Append();
    // The handler fills the missing ID before asking for daRetry, so the repeated attempt finds
    // nothing wrong and Post returns normally. A retry without curing the cause would meet the
    // same error again.
    ds->OnPostError = [](TDataSet* d, EDatabaseError&, TDataAction& action) {
        d->FieldByName("ID")->SetAsInteger(7);
        action = daRetry;
    };
    ds->Post();
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 7);
    // The new record has no ID either, so this Post fails like the first one, now with a handler
    // that answers daAbort. The caller then gets EAbort instead of the database error, and the
    // insert stays open.
    ds->Append();
    ds->OnPostError = [](TDataSet*, EDatabaseError&, TDataAction& action) { action = daAbort; };
    EXPECT_THROW(ds->Post(), EAbort);
    EXPECT_EQ(ds->State(), dsInsert);
}

TEST(DataSetEvents, ExceptionInBeforePostStopsThePost) {
    auto ds = MakePeople({{1, "Ana", 1.0}});
    ds->Edit();
    ds->FieldByName("NAME")->SetAsString("Eva");
    // Abort raises EAbort inside the event, before anything is written. The dataset therefore
    // stays in dsEdit with the change pending, and the Cancel below can still bring back "Ana".
    ds->BeforePost = [](TDataSet*) { Abort(); };
    EXPECT_THROW(ds->Post(), EAbort);
    EXPECT_EQ(ds->State(), dsEdit);
    ds->BeforePost = nullptr;
    ds->Cancel();
    EXPECT_EQ(ds->FieldByName("NAME")->AsString(), "Ana");
}

TEST(DataSetEvents, NewRecordDefaultsDoNotCountAsModified) {
    auto ds = MakePeople({{1, "Ana", 1.0}});
    // The handler runs inside Append, and what it assigns does not set Modified. This matters when
    // moving away, since an unmodified insert is cancelled rather than posted. The first
    // assignment after Append, ID = 2 here, does set it.
    ds->OnNewRecord = [](TDataSet* d) { d->FieldByName("AMOUNT")->SetAsFloat(5); };
    ds->Append();
    EXPECT_FALSE(ds->Modified());
    EXPECT_DOUBLE_EQ(ds->FieldByName("AMOUNT")->AsFloat(), 5.0);
    ds->FieldByName("ID")->SetAsInteger(2);
    EXPECT_TRUE(ds->Modified());
    ds->Post();
    EXPECT_FALSE(ds->Modified());
    EXPECT_EQ(ds->RecordCount(), 2);
}

} // namespace
