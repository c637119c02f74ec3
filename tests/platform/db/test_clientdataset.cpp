// The client dataset against an in-memory application server: fetching, the delta, applying,
// each reconcile action, undoing, refreshing and the XML data packet files.

#include "DbTestUtil.h"

#include "platform/db/TCustomRemoteServer.h"
#include "platform/db/TBCDField.h"
#include "platform/db/TMemoField.h"
#include "platform/rtl/Variants.h"
#include "support/TMemoryAppServer.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds one column description for the server table. The name is read as Latin-1, so keep it
// plain ASCII. Required and in-key are separate flags: ID sets both, while TOTAL sets only the
// last one, read-only.
TFieldDesc Desc(const char* name, TFieldType type, int size = 0, bool required = false, bool inKey = false,
                bool readOnly = false) {
    TFieldDesc d;
    d.Name = QString::fromLatin1(name);
    d.DataType = type;
    d.Size = size;
    d.Required = required;
    d.InKey = inKey;
    d.ReadOnly = readOnly;
    return d;
}

// Every test starts with its own three-row server table and a dataset already opened on it, so a
// test may change either side freely. Changes stay in the dataset's log until ApplyUpdates, which
// is why the tests check the server rows and the dataset rows separately.
class ClientDataSet : public ::testing::Test {
protected:
    void SetUp() override {
        Server.AddTable("DtsPPeople",
                        {Desc("ID", TFieldType::ftInteger, 0, true, true),
                         Desc("NAME", TFieldType::ftString, 20), Desc("AMOUNT", TFieldType::ftFloat),
                         Desc("TOTAL", TFieldType::ftFloat, 0, false, false, true)},
                        {{1, "Ana", 10.0, 0.0}, {2, "Luis", Null(), 0.0}, {3, "Pedro", 30.0, 0.0}});
        // The component name is the prefix of the error messages that later tests compare, as in
        // "Cds: ...".
        Cds.SetName("Cds");
        Cds.SetAppServer(&Server);
        // Must match the name given to AddTable, because the server finds the table by it.
        Cds.SetProviderName("DtsPPeople");
        Cds.SetCommandText("select * from people");
        Cds.Open();
    }
    // Gives a copy of the server's row, or an empty list when the id is not there. Tests use
    // isEmpty() to prove a deletion, and index into the result only where the row is expected.
    QVariantList ServerRow(int id) {
        for (const QVariantList& r : Server.TableOf("DtsPPeople").Rows)
            if (r[0].toInt() == id) return r;
        return {};
    }
    // One edit and one post, so one more entry in the change log while logging is on. The cursor
    // stays on the edited record, which some callers rely on for their next Delete. A failed
    // ASSERT here leaves only this helper, and the calling test goes on.
    void EditName(int id, const QString& name) {
        ASSERT_TRUE(Cds.Locate("ID", id));
        Cds.Edit();
        Cds.FieldByName("NAME")->SetAsString(name);
        Cds.Post();
    }

    // Declared before the dataset, so it is destroyed after it: the dataset holds a plain pointer
    // to this server.
    TMemoryAppServer Server;
    TClientDataSet Cds;
};

TEST_F(ClientDataSet, OpensWithTheProvidersColumnsAndValues) {
    EXPECT_EQ(Cds.RecordCount(), 3);
    TField* id = Cds.FieldByName("ID");
    EXPECT_TRUE(id->ProviderFlags() & pfInKey);
    EXPECT_TRUE(id->Required());
    EXPECT_FALSE(Cds.FieldByName("NAME")->ProviderFlags() & pfInKey);
    EXPECT_EQ(Cds.FieldByName("NAME")->Size(), 20);
    EXPECT_TRUE(Cds.FieldByName("TOTAL")->ReadOnly());
    // Record 2 was stored with a null AMOUNT, which must arrive as null and not as 0.
    ASSERT_TRUE(Cds.Locate("ID", 2));
    EXPECT_TRUE(Cds.FieldByName("AMOUNT")->IsNull());
    EXPECT_EQ(Cds.ChangeCount(), 0);
}

TEST_F(ClientDataSet, AFailedFetchLeavesTheDataSetClosed) {
    Cds.Close();
    Cds.SetProviderName("DtsPNinguno");
    EXPECT_EQ(DbError([&] { Cds.Open(); }), "Provider not found: DtsPNinguno");
    EXPECT_FALSE(Cds.Active());
    // The failed open must leave no fields behind, so that the same object can be opened again
    // with a valid provider.
    EXPECT_EQ(Cds.FieldCount(), 0);
    Cds.SetProviderName("DtsPPeople");
    Cds.Open();
    EXPECT_EQ(Cds.RecordCount(), 3);
}

TEST_F(ClientDataSet, ActiveFromAFormResourceOpensOnceLoaded) {
    TComponent form;
    auto* cds = new TClientDataSet(&form);
    cds->SetAppServer(&Server);
    // Both components are put in the loading state, as when a form is read. Setting Active is then
    // only remembered, and ending the load of the form alone must reach the child and open it.
    form.BeginLoading();
    cds->BeginLoading();
    ASSERT_TRUE(cds->SetPropValue("ProviderName", "DtsPPeople"));
    ASSERT_TRUE(cds->SetPropValue("Active", true));
    EXPECT_FALSE(cds->Active());
    form.EndLoading();
    EXPECT_TRUE(cds->Active());
    EXPECT_EQ(cds->RecordCount(), 3);
}

TEST_F(ClientDataSet, ParametersFilterTheFetch) {
    Cds.Close();
    // Only :P_ID counts as a parameter. The colon inside the quoted literal must be ignored, hence
    // the count of 1.
    Cds.SetCommandText("select * from people where ID = :P_ID and NAME <> ':NOT_A_PARAM'");
    ASSERT_EQ(Cds.Params().Count(), 1);
    // Parameter names are matched without regard to case: "p_id" finds P_ID.
    Cds.Params().ParamByName("p_id").SetAsInteger(3);
    Cds.Open();
    EXPECT_EQ(Cds.RecordCount(), 1);
    EXPECT_EQ(Cds.FieldByName("NAME")->AsString(), "Pedro");
    EXPECT_EQ(DbError([&] { Cds.Params().ParamByName("X"); }), "Cds: No se encontró el parámetro 'X'");
    // The value survives a new text that keeps the parameter.
    Cds.SetCommandText("select * from people where ID = :P_ID");
    EXPECT_EQ(Cds.Params().ParamByName("P_ID").AsInteger(), 3);
}

// A connection whose GetServer also marks it connected. A true Connected() after an open therefore
// shows that the dataset asked the connection for its server. The server pointer is not owned.
struct FakeConnection : TCustomRemoteServer {
    explicit FakeConnection(IAppServer* server) : Server(server) {}
    IAppServer* GetServer() override {
        FConnected = true;
        return Server;
    }
    bool Connected() const override { return FConnected; }
    void SetConnected(bool value) override { FConnected = value; }
    IAppServer* Server;
    bool FConnected = false;
};

TEST_F(ClientDataSet, RemoteServerByPropertyAndItsRemoval) {
    TComponent form;
    auto* connection = new FakeConnection(&Server);
    connection->SetName("DCOMCnction");
    form.InsertComponent(connection);
    auto* cds = new TClientDataSet(&form);
    ASSERT_TRUE(cds->SetPropValue("ProviderName", "DtsPPeople"));
    // The cast makes the variant carry the base class pointer type, the type of the property, and
    // not that of the derived fake.
    ASSERT_TRUE(cds->SetPropValue("RemoteServer",
                                  QVariant::fromValue(static_cast<TCustomRemoteServer*>(connection))));
    cds->Open();
    EXPECT_TRUE(connection->Connected());
    EXPECT_EQ(cds->RecordCount(), 3);
    cds->Close();
    // Deleting the connection must clear the dataset's reference to it. The next open then finds
    // no server and raises an error instead of using a dead pointer.
    delete connection;
    EXPECT_EQ(cds->RemoteServer(), nullptr);
    EXPECT_THROW(cds->Open(), EDatabaseError);
}

// The change log counts each post and delete, while the delta merges them into at most one record
// per row. This test checks both views of the same changes.
TEST_F(ClientDataSet, DeltaHoldsOldAndChangedValues) {
    EditName(1, "Ana B");
    EditName(1, "Ana C"); // two posts, one delta record
    Cds.AppendRecord({4, "Nuevo", 1.5});
    Cds.AppendRecord({5, "Efimero"});
    Cds.Delete(); // inserted then deleted: never sent
    ASSERT_TRUE(Cds.Locate("ID", 3));
    Cds.Delete();
    // Two edits, two inserts, the delete of record 5 and the delete of record 3 make 6 log
    // entries, though only three records will be sent.
    EXPECT_EQ(Cds.ChangeCount(), 6);

    const TDeltaPacket delta = Cds.Delta();
    ASSERT_EQ(delta.Records.size(), 3);
    EXPECT_EQ(delta.Fields.size(), 4);
    // The delta follows the order in which the rows were changed, not the order of their IDs: the
    // edit of 1, the insert of 4, the delete of 3.
    const TDeltaRecord& mod = delta.Records[0];
    EXPECT_EQ(mod.Status, TUpdateStatus::usModified);
    // Old values are those fetched from the server, not the "Ana B" of the first post.
    EXPECT_EQ(mod.OldValues, (QVariantList{1, "Ana", 10.0, 0.0}));
    ASSERT_EQ(mod.NewValues.size(), 4);
    // Empty means the column was not changed, which is different from Null, a column set to null.
    // The server needs the difference to know what to write.
    EXPECT_TRUE(VarIsEmpty(mod.NewValues[0]));
    EXPECT_EQ(mod.NewValues[1].toString(), "Ana C");
    EXPECT_TRUE(VarIsEmpty(mod.NewValues[2]));
    EXPECT_EQ(delta.Records[1].Status, TUpdateStatus::usInserted);
    EXPECT_EQ(delta.Records[1].NewValues[1].toString(), "Nuevo");
    // AppendRecord got three values for four columns, so TOTAL is left null.
    EXPECT_TRUE(VarIsNull(delta.Records[1].NewValues[3]));
    EXPECT_EQ(delta.Records[2].Status, TUpdateStatus::usDeleted);
    EXPECT_EQ(delta.Records[2].OldValues[1].toString(), "Pedro");

    ASSERT_TRUE(Cds.Locate("ID", 1));
    EXPECT_EQ(Cds.UpdateStatus(), usModified);
    EXPECT_EQ(Cds.FieldByName("NAME")->OldValue().toString(), "Ana");
    ASSERT_TRUE(Cds.Locate("ID", 2));
    EXPECT_EQ(Cds.UpdateStatus(), usUnmodified);
}

TEST_F(ClientDataSet, ApplyUpdatesWritesAndEmptiesTheLog) {
    EditName(2, "Luisa");
    Cds.AppendRecord({4, "Nuevo"});
    ASSERT_TRUE(Cds.Locate("ID", 3));
    Cds.Delete();
    // The argument is the number of errors tolerated and the result is the number of errors met.
    EXPECT_EQ(Cds.ApplyUpdates(0), 0);
    EXPECT_EQ(Cds.ChangeCount(), 0);
    EXPECT_EQ(ServerRow(2)[1].toString(), "Luisa");
    EXPECT_EQ(ServerRow(4)[1].toString(), "Nuevo");
    EXPECT_TRUE(ServerRow(3).isEmpty());
    ASSERT_TRUE(Cds.Locate("ID", 4));
    EXPECT_EQ(Cds.UpdateStatus(), usUnmodified);
    EXPECT_EQ(Cds.ApplyUpdates(0), 0); // nothing left to send
    // The second call had an empty log and must not reach the server at all, so the count stays at
    // 1.
    EXPECT_EQ(Server.ApplyCount, 1);
}

// Another user changed NAME and AMOUNT of record 1 after this dataset fetched it; this dataset then
// changes NAME. The server refuses the record and the action decides what remains.
struct ReconcileCase {
    const char* Name;
    TReconcileAction Action;
    int PendingAfter;      // ChangeCount after the apply
    const char* NameAfter; // the record's NAME in the dataset
    double AmountAfter;
    bool SecondApplySucceeds;
};

class Reconcile : public ClientDataSet, public ::testing::WithParamInterface<ReconcileCase> {};

TEST_P(Reconcile, ActionDecidesWhatStays) {
    const ReconcileCase& c = GetParam();
    // Changes the server's row directly, behind the dataset's back, so the old values held by the
    // dataset (10.0 and "Ana") no longer match it.
    Server.TableOf("DtsPPeople").Rows[0] = {1, "Ana (otro)", 99.0, 0.0};
    EditName(1, "Ana mia");
    int calls = 0;
    Cds.OnReconcileError = [&](TClientDataSet* ds, EReconcileError& e, TUpdateKind kind,
                               TReconcileAction& action) {
        ++calls;
        EXPECT_EQ(ds, &Cds);
        EXPECT_EQ(kind, ukModify);
        EXPECT_EQ(e.Message(), "Record not found or changed by another user");
        EXPECT_EQ(e.CurValues, (QVariantList{1, "Ana (otro)", 99.0, 0.0}));
        EXPECT_EQ(e.OldValues[1].toString(), "Ana");
        EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 1); // positioned on the refused record
        // For raCorrect the handler supplies the new value itself, and this text is what the
        // dataset must show afterwards.
        if (c.Action == raCorrect) e.NewValues[1] = "Ana corregida";
        action = c.Action;
    };
    // Moves the cursor away from record 1, so the check inside the handler proves that
    // ApplyUpdates itself goes to the refused record.
    Cds.Last();
    // -1 sets no limit on errors. The refused record counts as one error whatever action the
    // handler picks.
    EXPECT_EQ(Cds.ApplyUpdates(-1), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Cds.ChangeCount(), c.PendingAfter);
    ASSERT_TRUE(Cds.Locate("ID", 1));
    EXPECT_EQ(Cds.FieldByName("NAME")->AsString(), QString::fromUtf8(c.NameAfter));
    EXPECT_DOUBLE_EQ(Cds.FieldByName("AMOUNT")->AsFloat(), c.AmountAfter);
    Cds.OnReconcileError = nullptr;
    // Cancel and Refresh empty the log, so there is nothing to apply again and their
    // SecondApplySucceeds value is not read.
    if (c.PendingAfter == 0) return;
    // Without a handler the retry shows which old values were kept. After Merge they are the
    // server's current ones, so the update is accepted and writes only NAME, leaving 99.0 in
    // AMOUNT. The other pending cases still carry the stale values and are refused again.
    EXPECT_EQ(Cds.ApplyUpdates(-1) == 0, c.SecondApplySucceeds);
    if (c.SecondApplySucceeds) {
        EXPECT_EQ(ServerRow(1), (QVariantList{1, "Ana mia", 99.0, 0.0}));
        EXPECT_EQ(Cds.ChangeCount(), 0);
    }
}

// Skip and Abort end alike here because only one record is refused; the next test shows how Abort
// acts when there are several errors. Cancel goes back to the fetched values, Refresh takes the
// server's, and Merge keeps the local NAME over the server's AMOUNT.
INSTANTIATE_TEST_SUITE_P(
    Actions, Reconcile,
    ::testing::Values(ReconcileCase{"Skip", raSkip, 1, "Ana mia", 10.0, false},
                      ReconcileCase{"Abort", raAbort, 1, "Ana mia", 10.0, false},
                      ReconcileCase{"Cancel", raCancel, 0, "Ana", 10.0, false},
                      ReconcileCase{"Refresh", raRefresh, 0, "Ana (otro)", 99.0, false},
                      ReconcileCase{"Correct", raCorrect, 1, "Ana corregida", 10.0, false},
                      ReconcileCase{"Merge", raMerge, 1, "Ana mia", 99.0, true}),
    [](const ::testing::TestParamInfo<ReconcileCase>& info) { return std::string(info.param.Name); });

TEST_F(ClientDataSet, AbortLeavesLaterErrorsUnhandledAndGoodRecordsApplied) {
    Cds.AppendRecord({1, "Repetido"}); // key violation
    ASSERT_TRUE(Cds.Locate("ID", 3));
    // Removes Pedro from the server only. The dataset still has record 3, so its delete will find
    // no row there.
    Server.TableOf("DtsPPeople").Rows.removeLast();
    Cds.Delete();         // gone on the server
    EditName(2, "Luisa"); // fine
    QList<TUpdateKind> kinds;
    Cds.OnReconcileError = [&](TClientDataSet*, EReconcileError&, TUpdateKind kind,
                               TReconcileAction& action) {
        kinds << kind;
        action = raAbort;
    };
    EXPECT_EQ(Cds.ApplyUpdates(-1), 2);
    // Both errors are counted, but after the abort the handler is not called for the failed
    // delete. The edit of record 2 is still written and leaves the log.
    EXPECT_EQ(kinds, (QList<TUpdateKind>{ukInsert}));
    EXPECT_EQ(ServerRow(2)[1].toString(), "Luisa");
    EXPECT_EQ(Cds.ChangeCount(), 2);
    EXPECT_EQ(Cds.Delta().Records.size(), 2);
    kinds.clear();
    Cds.OnReconcileError = [&](TClientDataSet*, EReconcileError&, TUpdateKind kind,
                               TReconcileAction& action) {
        kinds << kind;
        action = raCancel;
    };
    // Only the two refused changes are sent this time, and each one now reaches the handler.
    EXPECT_EQ(Cds.ApplyUpdates(-1), 2);
    EXPECT_EQ(kinds, (QList<TUpdateKind>{ukInsert, ukDelete}));
    EXPECT_EQ(Cds.ChangeCount(), 0);
    EXPECT_EQ(Cds.RecordCount(), 3); // the cancelled delete is back, the insert gone
    EXPECT_TRUE(Cds.Locate("ID", 3));
}

TEST_F(ClientDataSet, OverTheErrorLimitNothingIsApplied) {
    EditName(2, "Luisa");
    Cds.AppendRecord({1, "Repetido"});
    // With a limit of 0 a single error undoes the whole batch: the edit of record 2 is valid and
    // comes first, yet the server keeps "Luis" and both changes stay pending.
    EXPECT_EQ(Cds.ApplyUpdates(0), 1);
    EXPECT_EQ(ServerRow(2)[1].toString(), "Luis");
    EXPECT_EQ(Cds.ChangeCount(), 2);
    ASSERT_TRUE(Cds.Locate("NAME", "Repetido"));
    // Deleting the unsent insert cancels it out, so the next apply sends only the edit.
    Cds.Delete();
    EXPECT_EQ(Cds.ApplyUpdates(0), 0);
    EXPECT_EQ(ServerRow(2)[1].toString(), "Luisa");
    EXPECT_EQ(Cds.ChangeCount(), 0);
}

TEST_F(ClientDataSet, UndoRevertAndCancelUpdates) {
    EditName(1, "Uno");
    EditName(1, "Dos");
    Cds.AppendRecord({4, "Nuevo"});
    ASSERT_TRUE(Cds.Locate("ID", 2));
    Cds.Delete();
    EXPECT_EQ(Cds.ChangeCount(), 4);

    // With true the cursor follows the undone change, here back to record 2 at its former place.
    EXPECT_TRUE(Cds.UndoLastChange(true)); // the delete
    EXPECT_EQ(Cds.FieldByName("ID")->AsInteger(), 2);
    EXPECT_EQ(Cds.RecNo(), 2);
    EXPECT_TRUE(Cds.UndoLastChange(false)); // the insert
    EXPECT_EQ(Cds.RecordCount(), 3);
    ASSERT_TRUE(Cds.Locate("ID", 1));
    // Undoes only the latest post, so "Uno" from the first one shows again and the record still
    // counts as modified.
    EXPECT_TRUE(Cds.UndoLastChange(true)); // the second edit
    EXPECT_EQ(Cds.FieldByName("NAME")->AsString(), "Uno");
    EXPECT_EQ(Cds.UpdateStatus(), usModified);
    // Drops all the remaining changes of the current record at once, not just the last.
    Cds.RevertRecord();
    EXPECT_EQ(Cds.FieldByName("NAME")->AsString(), "Ana");
    EXPECT_EQ(Cds.UpdateStatus(), usUnmodified);
    EXPECT_FALSE(Cds.UndoLastChange(true));

    // A save point marks a place in the change log. Going back to it undoes the later edit and
    // insert together.
    const int mark = Cds.SavePoint();
    EditName(3, "Tres");
    Cds.AppendRecord({9, "Nueve"});
    Cds.SetSavePoint(mark);
    EXPECT_EQ(Cds.RecordCount(), 3);
    EXPECT_EQ(Cds.Lookup("ID", 3, "NAME").toString(), "Pedro");

    EditName(3, "Tres");
    Cds.First();
    Cds.Delete();
    Cds.CancelUpdates();
    EXPECT_EQ(Cds.ChangeCount(), 0);
    EXPECT_EQ(Cds.RecordCount(), 3);
    EXPECT_EQ(Cds.Lookup("ID", 3, "NAME").toString(), "Pedro");
}

// Deletes and inserts one after another at different places, with and without a filter: the rows
// left, their order, bookmarks, and every undo putting each record back where it stood.
TEST(ClientDataSetRows, DeletesAndInsertsAnywhereUndoBackToTheSameOrder) {
    struct Step {
        char Op;   // 'd' deletes, 'i' inserts before
        int RecNo; // the record it is done at
    };
    // Each record number counts the rows visible at that moment. In "first ones" three deletes at
    // 1 remove IDs 1, 2 and 3, the insert goes before ID 4, and the delete at 2 then removes ID 4.
    // The filter leaves the 8 rows whose AMOUNT is 3 or 4.
    const struct {
        const char* Name;
        const char* Filter;
        std::vector<Step> Steps;
    } cases[] = {
        {"first ones", "", {{'d', 1}, {'d', 1}, {'d', 1}, {'i', 1}, {'d', 2}}},
        {"last ones", "", {{'d', 20}, {'d', 19}, {'d', 18}, {'i', 17}, {'d', 17}}},
        {"every other going down", "", {{'d', 2}, {'d', 3}, {'d', 4}, {'i', 4}, {'d', 6}}},
        {"far apart", "", {{'d', 15}, {'d', 3}, {'i', 10}, {'d', 17}, {'d', 1}, {'i', 5}}},
        {"filtered", "AMOUNT > 2", {{'d', 1}, {'d', 1}, {'i', 2}, {'d', 5}, {'d', 4}, {'d', 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QList<QVariantList> rows;
        for (int i = 1; i <= 20; ++i)
            rows << QVariantList{i, QStringLiteral("N%1").arg(i), double(i % 5)};
        auto ds = MakePeople(rows);
        ds->SetFilter(QString::fromLatin1(c.Filter));
        ds->SetFiltered(*c.Filter != 0);
        // Walks the dataset and leaves the cursor at the end, so each step must set its record
        // number after calling it.
        auto ids = [&] {
            QList<int> out;
            for (ds->First(); !ds->Eof(); ds->Next())
                out << ds->FieldByName("ID")->AsInteger();
            return out;
        };
        QList<int> model = ids();
        const QList<int> original = model;
        // Taken before any change. It must become invalid when its record is deleted, as "last
        // ones" does with ID 20, and valid again once that delete is undone.
        const TBookmark lastMark = [&] {
            ds->Last();
            return ds->GetBookmark();
        }();
        QList<QList<int>> before;
        // New IDs start at 100 so they cannot be confused with the original 1 to 20.
        int next = 100;
        for (const Step& step : c.Steps) {
            before << ids();
            ds->SetRecNo(step.RecNo);
            ASSERT_EQ(ds->RecNo(), step.RecNo);
            if (step.Op == 'd') {
                // Record numbers start at 1 and list positions at 0.
                model.removeAt(step.RecNo - 1);
                ds->Delete();
            } else {
                model.insert(step.RecNo - 1, next);
                // The new row goes before the current one, and its AMOUNT of 4.0 keeps it visible
                // under the filter. The ID is raised only here, after the model has used it.
                ds->InsertRecord({next++, "Nuevo", 4.0});
            }
            ASSERT_EQ(ids(), model);
        }
        EXPECT_EQ(ds->BookmarkValid(lastMark), model.contains(original.last()));
        // Takes the snapshots from last to first, one undo for each step. Deleting a row that was
        // just inserted is also a step of its own, so its undo must bring that row back.
        while (!before.isEmpty()) {
            ASSERT_TRUE(ds->UndoLastChange(true));
            EXPECT_EQ(ids(), before.takeLast());
        }
        // MakePeople merges its change log, so the 20 starting rows are not counted and the undos
        // must end at zero.
        EXPECT_EQ(ds->ChangeCount(), 0);
        EXPECT_TRUE(ds->BookmarkValid(lastMark));
        ds->GotoBookmark(lastMark);
        EXPECT_EQ(ds->RecNo(), int(original.size()));
    }
}

TEST_F(ClientDataSet, UndoingTheInsertOfTheCurrentRecordLeavesAValidCursor) {
    const int mark = Cds.SavePoint();
    Cds.AppendRecord({4, "Cuarto"});
    ASSERT_EQ(Cds.RecNo(), 4);
    // The undone insert is the current record, so the cursor has nothing to stay on and must move
    // to a real row, here the first. The rollback to the save point below must do the same.
    EXPECT_TRUE(Cds.UndoLastChange(false));
    EXPECT_EQ(Cds.RecordCount(), 3);
    EXPECT_EQ(Cds.RecNo(), 1);
    EXPECT_EQ(Cds.FieldByName("ID")->AsInteger(), 1);
    Cds.AppendRecord({5, "Quinto"});
    Cds.SetSavePoint(mark);
    EXPECT_EQ(Cds.FieldByName("ID")->AsInteger(), 1);
    Cds.AppendRecord({6, "Sexto"});
    // Reverting an inserted record removes it, and the cursor ends on the last remaining row.
    Cds.RevertRecord();
    EXPECT_EQ(Cds.RecordCount(), 3);
    EXPECT_EQ(Cds.FieldByName("ID")->AsInteger(), 3);
}

TEST_F(ClientDataSet, RefreshNeedsAnEmptyLogAndKeepsTheRecord) {
    EditName(2, "Luisa");
    EXPECT_EQ(DbError([&] { Cds.Refresh(); }), "Cds: Debe aplicar las actualizaciones antes de refrescar los datos");
    Cds.CancelUpdates();
    auto& rows = Server.TableOf("DtsPPeople").Rows;
    // The new first row pushes ID 2 from the second place to the third, so keeping the record
    // number would land on the wrong record.
    rows.prepend({0, "Primero", 1.0, 0.0});
    rows[2][1] = "Luis (server)";
    ASSERT_TRUE(Cds.Locate("ID", 2));
    EventLog log;
    // Attached after Locate so that the move is not recorded. A refresh must report only its own
    // two events, with no open, close or scroll.
    log.Attach(&Cds);
    Cds.Refresh();
    EXPECT_EQ(log.Take(), "BeforeRefresh,AfterRefresh");
    EXPECT_EQ(Cds.RecordCount(), 4);
    EXPECT_EQ(Cds.FieldByName("ID")->AsInteger(), 2);
    EXPECT_EQ(Cds.FieldByName("NAME")->AsString(), "Luis (server)");
}

TEST_F(ClientDataSet, LogChangesOffKeepsNothingPending) {
    Cds.SetLogChanges(false);
    EditName(1, "Sin log");
    // Deletes record 1, where EditName left the cursor.
    Cds.Delete();
    EXPECT_EQ(Cds.ChangeCount(), 0);
    EXPECT_EQ(Cds.RecordCount(), 2);
    // A record inserted while logging, deleted while not, leaves nothing to send.
    Cds.SetLogChanges(true);
    Cds.AppendRecord({7, "Siete"});
    EditName(2, "Luisa");
    Cds.SetLogChanges(false);
    ASSERT_TRUE(Cds.Locate("ID", 7));
    // With logging off the delete is not recorded, and the earlier insert of 7 must also leave the
    // log, or a row that no longer exists would be sent. Only the edit of 2 remains.
    Cds.Delete();
    EXPECT_EQ(Cds.ChangeCount(), 1);
    const TDeltaPacket delta = Cds.Delta();
    ASSERT_EQ(delta.Records.size(), 1);
    EXPECT_EQ(delta.Records[0].Status, usModified);
    Cds.CancelUpdates();
    EXPECT_EQ(Cds.Lookup("ID", 2, "NAME").toString(), "Luis");
}

TEST_F(ClientDataSet, XmlFileKeepsRowsAndTheChangeLog) {
    EditName(1, "Ana B");
    Cds.AppendRecord({4, "Nuevo"});
    ASSERT_TRUE(Cds.Locate("ID", 3));
    Cds.Delete();
    const TDeltaPacket before = Cds.Delta();
    QTemporaryDir dir;
    const QString file = dir.filePath("people.xml");
    Cds.SaveToFile(file);

    TClientDataSet loaded;
    loaded.LoadFromFile(file);
    // Rows 1, 2 and 4: the deleted row 3 is kept in the file's change log but is not shown as a
    // record.
    EXPECT_EQ(loaded.RecordCount(), 3);
    EXPECT_EQ(loaded.FieldByName("NAME")->Size(), 20);
    EXPECT_TRUE(loaded.FieldByName("ID")->ProviderFlags() & pfInKey);
    ASSERT_TRUE(loaded.Locate("ID", 2));
    EXPECT_TRUE(loaded.FieldByName("AMOUNT")->IsNull());
    const TDeltaPacket after = loaded.Delta();
    ASSERT_EQ(after.Records.size(), before.Records.size());
    for (int i = 0; i < before.Records.size(); ++i) {
        EXPECT_EQ(after.Records[i].Status, before.Records[i].Status) << i;
        EXPECT_EQ(after.Records[i].OldValues.size(), before.Records[i].OldValues.size()) << i;
        // The difference between an unchanged column and a null one must survive the file, or the
        // apply below would write the wrong columns.
        for (int k = 0; k < before.Records[i].NewValues.size(); ++k)
            EXPECT_EQ(VarIsEmpty(after.Records[i].NewValues[k]), VarIsEmpty(before.Records[i].NewValues[k]));
    }
    // The loaded log applies like the original one.
    loaded.SetAppServer(&Server);
    loaded.SetProviderName("DtsPPeople");
    EXPECT_EQ(loaded.ApplyUpdates(0), 0);
    EXPECT_EQ(ServerRow(1)[1].toString(), "Ana B");
    EXPECT_TRUE(ServerRow(3).isEmpty());
    EXPECT_EQ(ServerRow(4)[1].toString(), "Nuevo");

    // A file that cannot be opened and a file that is not valid XML raise different exception
    // types, and both are checked.
    EXPECT_THROW(loaded.LoadFromFile(dir.filePath("missing.xml")), EInOutError);
    QFile bad(dir.filePath("bad.xml"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<DATAPACKET><oops");
    bad.close();
    EXPECT_THROW(loaded.LoadFromFile(bad.fileName()), EDatabaseError);
}

TEST(ClientDataSetFile, ValuesOfEveryKindRoundTripInAWellFormedFile) {
    TClientDataSet ds;
    ds.FieldDefs().Add("D", TFieldType::ftDate);
    ds.FieldDefs().Add("DT", TFieldType::ftDateTime);
    ds.FieldDefs().Add("B", TFieldType::ftBoolean);
    ds.FieldDefs().Add("M", TFieldType::ftMemo);
    ds.FieldDefs().Add("C", TFieldType::ftCurrency);
    ds.FieldDefs().Add("S", TFieldType::ftSmallint);
    ds.FieldDefs().Add("T", TFieldType::ftString, 10);
    ds.CreateDataSet();
    // Chosen to stress the writer: a leap day, a time with seconds, a line break, and characters
    // that XML requires to be escaped.
    const QVariantList full = {QDateTime(QDate(2024, 2, 29), QTime(0, 0)),
                               QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58)),
                               true,
                               QStringLiteral("dos\nlíneas <&>"),
                               1234.5,
                               -3,
                               QStringLiteral("ñandú \"x\"")};
    ds.AppendRecord(full);
    // Only three values are given, so the rest are null. The false in B must come back as false
    // and not as null.
    ds.AppendRecord({Null(), Null(), false});
    QTemporaryDir dir;
    const QString file = dir.filePath("kinds.xml");
    ds.SaveToFile(file);

    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    // An outside parser confirms that the file is well formed; where it is not installed, this
    // check alone is left out.
    if (!xmllint.isEmpty()) {
        QProcess lint;
        lint.start(xmllint, {"--noout", file});
        ASSERT_TRUE(lint.waitForFinished(30000));
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    }

    TClientDataSet loaded;
    loaded.LoadFromFile(file);
    ASSERT_EQ(loaded.RecordCount(), 2);
    for (int i = 0; i < full.size(); ++i)
        EXPECT_EQ(loaded.Fields()[i]->Value(), full[i]) << i;
    // The log was not merged before saving, so both rows come back as pending inserts.
    EXPECT_EQ(loaded.ChangeCount(), 2);
    loaded.Next();
    EXPECT_TRUE(loaded.FieldByName("D")->IsNull());
    EXPECT_TRUE(loaded.FieldByName("M")->IsNull());
    EXPECT_FALSE(loaded.FieldByName("B")->AsBoolean());
    EXPECT_FALSE(loaded.FieldByName("B")->IsNull());
}

// What another program reads from a saved file: the decimal's digits and decimals as the host
// platform writes them, and every memo of the packet in one encoding.
TEST(ClientDataSetFile, DecimalSizesAndMemoTextAsOtherReadersSeeThem) {
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed";
    // Prints a line for each field, with None for a missing attribute, then each memo decoded from
    // base64. UTF-8 is tried first: in Latin-1 the accented letters used here are followed by
    // plain ones, which is not valid UTF-8, so the fallback shows which encoding was written.
    const QString reader = QStringLiteral(
        "import sys, base64, xml.etree.ElementTree as E\n"
        "r = E.parse(sys.argv[1]).getroot()\n"
        "for f in r.iter('FIELD'): print(f.get('attrname'), f.get('WIDTH'), f.get('DECIMALS'))\n"
        "for row in r.iter('ROW'):\n"
        "    raw = base64.b64decode(row.get('OBS_UBIF'))\n"
        "    try: print('utf-8', raw.decode('utf-8'))\n"
        "    except UnicodeDecodeError: print('latin-1', raw.decode('latin-1'))\n");
    // One encoding serves all the memos of a file. Latin-1 has no euro sign, so a single one turns
    // the accents-only memo beside it into UTF-8 too.
    struct Case {
        const char* name;
        QStringList memos;
        QString encoding;
    } cases[] = {
        {"accents and a euro sign", {QStringLiteral("Sótano ñ"), QStringLiteral("Canon 1.200 €")}, "utf-8"},
        {"accents only", {QStringLiteral("Sótano ñ"), QStringLiteral("Oficina Ñuñoa")}, "latin-1"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TClientDataSet ds;
        // These columns come from field objects attached to the dataset, with no field definitions
        // added. Precision 12 and size 2 must be written as WIDTH 12 and DECIMALS 2.
        auto* area = new TBCDField(&ds);
        area->SetFieldName("ARE_UBIF");
        area->SetPrecision(12);
        area->SetSize(2);
        area->SetDataSet(&ds);
        auto* memo = new TMemoField(&ds);
        memo->SetFieldName("OBS_UBIF");
        memo->SetDataSet(&ds);
        ds.CreateDataSet();
        ds.AppendRecord({1234567.89, c.memos[0]});
        ds.AppendRecord({0.5, c.memos[1]});
        const QString file = dir.filePath(QStringLiteral("%1.xml").arg(c.encoding));
        ds.SaveToFile(file);

        QProcess p;
        p.start(python, {"-c", reader, file});
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines, (QStringList{"ARE_UBIF 12 2", "OBS_UBIF None None", c.encoding + ' ' + c.memos[0],
                                      c.encoding + ' ' + c.memos[1]}));

        TClientDataSet loaded;
        loaded.LoadFromFile(file);
        auto* read = qobject_cast<TBCDField*>(loaded.FieldByName("ARE_UBIF"));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->Precision(), 12);
        EXPECT_EQ(read->Size(), 2);
        EXPECT_DOUBLE_EQ(read->AsFloat(), 1234567.89);
        // The loader must find out the encoding by itself, since both files have to give back the
        // same text that was stored.
        EXPECT_EQ(loaded.FieldByName("OBS_UBIF")->AsString(), c.memos[0]);
        loaded.Next();
        EXPECT_EQ(loaded.FieldByName("OBS_UBIF")->AsString(), c.memos[1]);
    }
}

TEST_F(ClientDataSet, EmptyAndCreatedDataSets) {
    // Emptying drops the rows without logging deletes, so nothing is left to send to the server.
    Cds.EmptyDataSet();
    EXPECT_TRUE(Cds.IsEmpty());
    EXPECT_EQ(Cds.ChangeCount(), 0);
    TClientDataSet none;
    none.SetName("Vacio");
    EXPECT_EQ(DbError([&] { none.CreateDataSet(); }), "Vacio: No hay campos definidos. No se puede crear el conjunto de datos");
}

} // namespace
