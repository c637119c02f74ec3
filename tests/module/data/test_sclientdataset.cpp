// The framework's client dataset on a real server: posts and deletes written at once, pending
// changes without AutoApply, apply failures named after the dataset, a row changed by another
// client answered through the reconcile dialog, and the SQL list kept in step with the command
// text.

#include "DataTestFixture.h"
#include "module/data/RecError.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TMemo.h"
#include "platform/ui/TRadioGroup.h"
#include "platform/ui/TStringGrid.h"

using namespace data_test;

namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class SClientDataSetTest : public DataTest {};

TEST_F(SClientDataSetTest, PostAndDeleteReachTheDatabaseAtOnce) {
    SDCOMConnection* connection = Connect();
    SClientDataSet* cds = Locations(connection, QStringLiteral("QrySoUbifi"));
    ASSERT_FALSE(cds->IsEmpty());
    // The query sorts by RMT_UBIF, so the row current after opening is the one with the lowest
    // number.
    const int first = Rmt(cds);

    cds->Edit();
    cds->FieldByName(QStringLiteral("DIR_UBIC"))->SetAsString(QStringLiteral("Carrera 7 # 71-21, Bogotá"));
    cds->Post();
    // A count of 0 shows that the change was applied by Post itself and is no longer held locally.
    EXPECT_EQ(cds->ChangeCount(), 0);
    // StoredAddress reads through a second connection, so this sees the database and not the
    // dataset's own copy of the row.
    EXPECT_EQ(StoredAddress(first).toString(), QStringLiteral("Carrera 7 # 71-21, Bogotá"));

    cds->Append();
    // The company must be 1, since both the dataset's query and StoredAddress look at that company
    // alone.
    cds->FieldByName(QStringLiteral("COD_EMPR"))->SetAsInteger(1);
    cds->FieldByName(QStringLiteral("RMT_UBIF"))->SetAsInteger(90001);
    cds->FieldByName(QStringLiteral("DIR_UBIC"))->SetAsString(QStringLiteral("Sede nueva"));
    cds->Post();
    EXPECT_EQ(StoredAddress(90001).toString(), QStringLiteral("Sede nueva"));

    // Asserted, not just expected, because Delete acts on the current row and would otherwise
    // remove some other location.
    ASSERT_TRUE(cds->Locate(QStringLiteral("RMT_UBIF"), 90001));
    cds->Delete();
    EXPECT_EQ(cds->ChangeCount(), 0);
    // The address was "Sede nueva" a moment ago, so Null here means that the row itself is gone.
    EXPECT_TRUE(StoredAddress(90001).isNull());
}

TEST_F(SClientDataSetTest, WithoutAutoApplyChangesWaitForTheCaller) {
    SDCOMConnection* connection = Connect();
    SClientDataSet* cds = Locations(connection, QStringLiteral("QrySoUbifi"));
    // From here on Post and Delete change the local rows and the change log, and the server hears
    // of them at ApplyUpdates.
    cds->SetAutoApply(false);
    const int first = Rmt(cds);
    const QVariant before = StoredAddress(first);
    cds->Edit();
    cds->FieldByName(QStringLiteral("DIR_UBIC"))->SetAsString(QStringLiteral("Pendiente"));
    cds->Post();
    // Moves to another row, so that the edit and the delete concern two different records.
    cds->Last();
    const int last = Rmt(cds);
    cds->Delete();
    // One modification and one deletion, both still local; the next two checks show the database
    // untouched by either.
    EXPECT_EQ(cds->ChangeCount(), 2);
    EXPECT_EQ(StoredAddress(first), before);
    EXPECT_FALSE(StoredAddress(last).isNull());

    // The argument -1 sets no limit on errors, and the result is the number of errors met, so 0
    // means both changes went through.
    EXPECT_EQ(cds->ApplyUpdates(-1), 0);
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_EQ(StoredAddress(first).toString(), QStringLiteral("Pendiente"));
    EXPECT_TRUE(StoredAddress(last).isNull());
}

TEST_F(SClientDataSetTest, ApplyFailuresNameTheDatasetAndKeepTheChangePending) {
    // Serves the same database file as the in-process server. StoredAddress uses the latter, so it
    // can still read the row after this one has been closed.
    TcpServer tcp(FFile);
    struct Case {
        const char* name;
        // Called once the dataset is open, so that the failure strikes the apply and not the
        // fetch.
        std::function<void(SClientDataSet*)> breakIt;
        QString message;
    };
    // The order matters: both cases connect to the one TCP server, and the second closes it for
    // good.
    const Case cases[] = {
        {"provider unknown",
         [](SClientDataSet* cds) { cds->SetProviderName(QStringLiteral("DtsPNoExiste")); },
         QStringLiteral("QrySoUbifi: El proveedor 'DtsPNoExiste' no existe en el servidor")},
        {"server gone", [&](SClientDataSet*) { tcp.Server->Close(); },
         QStringLiteral("QrySoUbifi: Se perdió la conexión")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Frees the dataset at the end of the case, while the connection stays with the fixture's
        // FOwner.
        TComponent owner;
        SDCOMConnection* connection = Connect(tcp.Name());
        SClientDataSet* cds = Locations(connection, QStringLiteral("QrySoUbifi"), &owner);
        const int first = Rmt(cds);
        c.breakIt(cds);
        cds->Edit();
        cds->FieldByName(QStringLiteral("DIR_UBIC"))->SetAsString(QStringLiteral("No llega"));
        try {
            cds->Post();
            ADD_FAILURE() << "post applied";
        } catch (const Exception& e) {
            // Just the start is compared: the dataset's name, a colon and the beginning of the
            // cause.
            EXPECT_TRUE(e.Message().startsWith(c.message)) << e.Message().toStdString();
        }
        // The local half of Post is complete even though the apply raised: the row has left edit
        // mode, shows the new address and waits as one pending change.
        EXPECT_EQ(cds->State(), dsBrowse);
        EXPECT_EQ(cds->ChangeCount(), 1);
        EXPECT_EQ(Address(cds), QStringLiteral("No llega"));
        EXPECT_NE(StoredAddress(first).toString(), QStringLiteral("No llega"));
        // A failed delete stays pending as well, and nothing else is deleted.
        const int count = cds->RecordCount();
        // The current row is still the one edited above. Its deletion is logged beside the earlier
        // modification, so the count goes from 1 to 2 while the visible rows drop by one.
        EXPECT_THROW(cds->Delete(), Exception);
        EXPECT_EQ(cds->RecordCount(), count - 1);
        EXPECT_EQ(cds->ChangeCount(), 2);
    }
}

TEST_F(SClientDataSetTest, ARowChangedByAnotherClientGoesThroughTheReconcileDialog) {
    struct Case {
        TReconcileAction action;
        TDataSetState state;
        int pending;
    };
    // The state and the pending count are those found right after Post returns. Correct and
    // refresh both leave the row in edit mode, but only correct keeps a change in the log.
    const Case cases[] = {
        {raCancel, dsBrowse, 0}, // back to the value as fetched
        {raCorrect, dsEdit, 1},  // the user's value, still to be sent
        {raRefresh, dsEdit, 0},  // the row as the server has it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.action));
        // Two separate log-ins, so that the server sees the edits as coming from two clients.
        SDCOMConnection* mine = Connect();
        SDCOMConnection* another = Connect();
        TComponent owner;
        SClientDataSet* cds = Locations(mine, QStringLiteral("CdsMine"), &owner);
        SClientDataSet* other = Locations(another, QStringLiteral("CdsTheirs"), &owner);
        const int rmt = Rmt(cds);
        // Has to be read before the other client posts, as it is the original value the dialog is
        // expected to show.
        const QString fetched = Address(cds);
        // Each case starts from the row the previous one left, so the other client's value
        // carries the case's action to differ from it.
        const QString theirs = QStringLiteral("De otro %1").arg(int(c.action));

        // This write must fall between the fetch and the Post of cds; that order is what makes the
        // row differ from what cds believes is stored.
        other->Edit();
        other->FieldByName(QStringLiteral("DIR_UBIC"))->SetAsString(theirs);
        other->Post();

        // Filled while the dialog is open, because its grid can't be read any more after Post
        // returns.
        QStringList grid;
        driver.AnswerModal(
            [&](TCustomForm& form) {
                auto& dialog = dynamic_cast<TReconcileErrorForm&>(form);
                EXPECT_FALSE(dialog.ErrorMessage->Lines()->Text().trimmed().isEmpty());
                // Looks the field up by name in column 0, so the test does not depend on the
                // field's position or on the dialog's filters.
                for (int r = 1; r < dialog.UpdateData->RowCount(); ++r)
                    if (dialog.UpdateData->Cells(0, r) == QStringLiteral("DIR_UBIC"))
                        grid = dialog.UpdateData->Rows(r);
                dialog.SetAction(c.action);
                return mrOk;
            },
            QStringLiteral("TReconcileErrorForm"));
        cds->Edit();
        cds->FieldByName(QStringLiteral("DIR_UBIC"))->SetAsString(QStringLiteral("Mía"));
        cds->Post();

        // The columns are field name, the user's value, the server's value and the value as
        // fetched.
        EXPECT_EQ(grid, (QStringList{QStringLiteral("DIR_UBIC"), QStringLiteral("Mía"), theirs, fetched}));
        EXPECT_EQ(cds->State(), c.state);
        EXPECT_EQ(Rmt(cds), rmt);
        const QString expected = c.action == raCancel    ? fetched
                                 : c.action == raRefresh ? theirs
                                                         : QStringLiteral("Mía");
        EXPECT_EQ(Address(cds), expected);
        EXPECT_EQ(cds->ChangeCount(), c.pending);
        // None of the three answers may overwrite the other client's value; even raCorrect just
        // keeps "Mía" locally.
        EXPECT_EQ(StoredAddress(rmt).toString(), theirs);
        // Leaves edit mode where the answer kept it, before the owner frees the dataset.
        cds->Cancel();
    }
}

TEST_F(SClientDataSetTest, ARefusedInsertIsShownAsInsertedAndCancelDropsIt) {
    SDCOMConnection* connection = Connect();
    SClientDataSet* cds = Locations(connection, QStringLiteral("QrySoUbifi"));
    const int count = cds->RecordCount();
    // The key of an existing row, used again below to provoke the refusal.
    const int taken = Rmt(cds);
    QStringList grid;
    QString kind;
    // Queued before Post, which brings up the dialog from within the apply.
    driver.AnswerModal(
        [&](TCustomForm& form) {
            auto& dialog = dynamic_cast<TReconcileErrorForm&>(form);
            kind = dialog.UpdateType->Caption();
            for (int r = 1; r < dialog.UpdateData->RowCount(); ++r)
                if (dialog.UpdateData->Cells(0, r) == QStringLiteral("RMT_UBIF"))
                    grid = dialog.UpdateData->Rows(r);
            dialog.SetAction(raCancel);
            return mrOk;
        },
        QStringLiteral("TReconcileErrorForm"));
    cds->Append();
    cds->FieldByName(QStringLiteral("COD_EMPR"))->SetAsInteger(1);
    cds->FieldByName(QStringLiteral("RMT_UBIF"))->SetAsInteger(taken); // the key is already there
    cds->FieldByName(QStringLiteral("DIR_UBIC"))->SetAsString(QStringLiteral("Repetida"));
    cds->Post();

    EXPECT_EQ(kind, QStringLiteral("Insertado"));
    // The server shows the row that holds the key; there is no original for a new record.
    EXPECT_EQ(grid, (QStringList{QStringLiteral("RMT_UBIF"), QString::number(taken), QString::number(taken),
                                 QString()}));
    EXPECT_EQ(cds->State(), dsBrowse);
    EXPECT_EQ(cds->ChangeCount(), 0);
    // The appended row is gone locally too, so the count is back to what it was before Append.
    EXPECT_EQ(cds->RecordCount(), count);
    EXPECT_NE(StoredAddress(taken).toString(), QStringLiteral("Repetida"));
}

TEST_F(SClientDataSetTest, AfterARefusedDuplicateKeyTheRowsShownAreTheRowsStoredWhateverTheChoice) {
    struct Case {
        const char* Name;
        TReconcileAction Action;
        int Button; // how the dialog is closed
    };
    // The last case picks raSkip but closes the dialog with mrCancel, which HandleReconcileError
    // turns into raAbort; it therefore checks dismissal and not skipping.
    const Case cases[] = {
        {"Omitir", raSkip, mrOk},       {"Cancelar", raCancel, mrOk}, {"Corregir", raCorrect, mrOk},
        {"Refrescar", raRefresh, mrOk}, {"Combinar", raMerge, mrOk},  {"Abortar", raAbort, mrOk},
        {"la x del diálogo", raSkip, mrCancel},
    };
    // One connection serves all the cases: no case stores its row, so each one opens on the same
    // data.
    SDCOMConnection* connection = Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TComponent owner;
        SClientDataSet* cds = Locations(connection, QStringLiteral("QrySoUbifi"), &owner);
        const int count = cds->RecordCount();
        const int taken = Rmt(cds);
        QString message;
        driver.AnswerModal(
            [&](TCustomForm& form) {
                auto& dialog = dynamic_cast<TReconcileErrorForm&>(form);
                // Copied out here, as the dialog's text is checked after Post has ended.
                message = dialog.ErrorMessage->Lines()->Text();
                dialog.SetAction(c.Action);
                return c.Button;
            },
            QStringLiteral("TReconcileErrorForm"));
        cds->Append();
        cds->FieldByName(QStringLiteral("COD_EMPR"))->SetAsInteger(1);
        cds->FieldByName(QStringLiteral("RMT_UBIF"))->SetAsInteger(taken);
        cds->FieldByName(QStringLiteral("DIR_UBIC"))->SetAsString(QStringLiteral("Repetida"));
        try {
            cds->Post();
        } catch (const Exception&) {
            // An aborted apply reports itself; the rows are what matters here.
        }
        // The server's words, readable: which key is taken.
        EXPECT_TRUE(message.contains(QStringLiteral("Ya existe"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("RMT_UBIF"))) << message.toStdString();
        // Whatever stays open for correcting, the user may still give up on it.
        cds->Cancel();
        EXPECT_EQ(cds->State(), dsBrowse);
        EXPECT_EQ(cds->ChangeCount(), 0);
        EXPECT_EQ(cds->RecordCount(), count);
        int same = 0;
        // Walks the local rows and counts those with the taken key. The stored row gives 1; a
        // refused copy still on show would make it 2.
        for (cds->First(); !cds->Eof(); cds->Next())
            same += Rmt(cds) == taken;
        EXPECT_EQ(same, 1);
        EXPECT_NE(StoredAddress(taken).toString(), QStringLiteral("Repetida"));
    }
}

TEST_F(SClientDataSetTest, TesmarReconcileErrorRaisesTheServerMessage) {
    SDCOMConnection* connection = Connect();
    SClientDataSet* cds = Locations(connection, QStringLiteral("CdsMine"));
    SClientDataSet* other = Locations(Connect(), QStringLiteral("CdsTheirs"));
    // Replaces the dialog for this dataset alone, by passing the conflict on to the method under
    // test. The other dataset needs no handler, as its Post comes first and meets no conflict.
    cds->OnReconcileError = [cds](TClientDataSet* d, EReconcileError& e, TUpdateKind k, TReconcileAction& a) {
        cds->TesmarReconcileError(d, e, k, a);
    };
    other->Edit();
    other->FieldByName(QStringLiteral("DIR_UBIC"))->SetAsString(QStringLiteral("Cambiada"));
    other->Post();
    cds->Edit();
    cds->FieldByName(QStringLiteral("DIR_UBIC"))->SetAsString(QStringLiteral("Sin suerte"));
    try {
        cds->Post();
        // FAIL records the failure and returns from the test, so the handler below can't swallow
        // it.
        FAIL() << "the conflict was not reported";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("CdsMine: "))) << e.Message().toStdString();
        // Longer than the prefix alone, so some text has to follow the dataset's name.
        EXPECT_GT(e.Message().size(), QStringLiteral("CdsMine: ").size());
    }
    // No dialog was met, which shows that the conflict was reported by the exception alone.
    EXPECT_EQ(driver.Met().size(), 0);
}

/// Counts the command texts a dataset receives.
class CountingDataSet : public SClientDataSet {
public:
    using SClientDataSet::SClientDataSet;
    // Counts before passing the text on, so a call with an unchanged text is counted as well.
    void SetCommandText(const QString& value) override {
        ++Sets;
        SClientDataSet::SetCommandText(value);
    }
    // Sets the properties between BeginLoading and EndLoading, as reading a form from its resource
    // does. The command text comes before Active, so there is a statement to open with.
    void ReadResource(const QString& commandText) {
        BeginLoading();
        SetCommandText(commandText);
        SetActive(true);
        EndLoading();
    }
    int Sets = 0;
};

TEST_F(SClientDataSetTest, SqlListAndCommandTextStayInStep) {
    SDCOMConnection* connection = Connect();
    // Lives on the stack and so is destroyed before FOwner, which belongs to the fixture.
    CountingDataSet cds(&FOwner);
    cds.SetRemoteServer(connection);
    cds.SetProviderName(QStringLiteral("DtsPTemporal"));
    const QString select = QStringLiteral("SELECT COD_EMPR, NOM_EMPR FROM GN_EMPRE");

    // A command text from outside becomes the lines.
    cds.SetCommandText(select + QStringLiteral("\r\nWHERE COD_EMPR = 1"));
    // The text is split at the line break, and the break itself is not part of either line.
    EXPECT_EQ(cds.SQLLines(), (QStringList{select, QStringLiteral("WHERE COD_EMPR = 1")}));
    cds.Open();

    // Adding a line changes the command text and closes the dataset.
    cds.SQL().Add(QStringLiteral("ORDER BY COD_EMPR"));
    EXPECT_FALSE(cds.Active());
    EXPECT_EQ(cds.CommandText(), select + QStringLiteral("\r\nWHERE COD_EMPR = 1\r\nORDER BY COD_EMPR"));

    // The same command text again still closes, and leaves the lines alone.
    cds.Open();
    // The 7 is a marker tied to the first line. Clearing and refilling the list would lose it, so
    // finding it afterwards proves that the lines were left alone.
    cds.SQL().SetObjects(0, 7);
    // Reset after the marker is set, so that the count covers the next call alone.
    cds.Sets = 0;
    cds.SetCommandText(cds.CommandText());
    EXPECT_FALSE(cds.Active());
    // The 1 is the call made above; a second would mean that the list had written the text back.
    EXPECT_EQ(cds.Sets, 1);
    EXPECT_EQ(cds.SQL().Objects(0), QVariant(7));

    // A whole list arrives with a single change notice.
    cds.Open();
    cds.Sets = 0;
    cds.SetSQLLines({select, QStringLiteral("WHERE COD_EMPR = :PSM_COD_EMPR")});
    EXPECT_FALSE(cds.Active());
    // Both lines come in one step. Passing them on one by one would set the command text more than
    // once and parse an unfinished statement on the way.
    EXPECT_EQ(cds.Sets, 1);
    EXPECT_EQ(cds.CommandText(), select + QStringLiteral("\r\nWHERE COD_EMPR = :PSM_COD_EMPR"));
    // The parameter list follows the new text, which names :PSM_COD_EMPR once.
    EXPECT_EQ(cds.Params().Count(), 1);
    // ... and the same list again changes nothing.
    cds.Params().ParamByName(QStringLiteral("PSM_COD_EMPR")).SetAsSmallInt(2);
    cds.Open();
    cds.SetSQLLines({select, QStringLiteral("WHERE COD_EMPR = :PSM_COD_EMPR")});
    // Unlike the same text given to SetCommandText, an equal list does not close the dataset, and
    // the row fetched for company 2 is still there.
    EXPECT_TRUE(cds.Active());
    EXPECT_EQ(cds.RecordCount(), 1);

    // Read from a resource: the list takes the command text and a streamed Active opens.
    CountingDataSet loaded(&FOwner);
    loaded.SetRemoteServer(connection);
    loaded.SetProviderName(QStringLiteral("DtsPTemporal"));
    loaded.ReadResource(select);
    EXPECT_EQ(loaded.SQLLines(), QStringList{select});
    EXPECT_TRUE(loaded.Active());
    // With no WHERE clause both companies of the demo data come back.
    EXPECT_EQ(loaded.RecordCount(), 2);
}

} // namespace
