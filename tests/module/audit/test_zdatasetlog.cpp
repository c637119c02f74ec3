// The change log of watched datasets on a real server: what an edit and a delete write into
// GN_LOGBO, what is not logged, the handlers it chains and gives back, the changes it refuses,
// the inactivity timer and the list of logs.

#include "AuditTestFixture.h"
#include "module/data/PostgresDemo.h"
#include "module/audit/ZDatasetLog.h"
#include "module/audit/ZDatasetLogList.h"
#include "platform/db/TFloatField.h"
#include "platform/db/TIntegerField.h"
#include "platform/db/TSmallintField.h"
#include "platform/db/TStringField.h"
#include "platform/ui/TTimer.h"

#include <QThread>

using namespace audit_test;

namespace {

// Sorting by RMT_UBIF makes the datasets opened with this text start on the same location, so the
// cases that edit the current record work on a predictable row.
const QString kLocationsOfCompany1 = QStringLiteral(
    "SELECT COD_EMPR, RMT_UBIF, DIR_UBIC, EXT_CORP FROM SO_UBIFI WHERE COD_EMPR = 1 ORDER BY RMT_UBIF");

class ZDatasetLogTest : public AuditTest {
protected:
    // Attaches a new log to the dataset. Each call adds another log on top of the handlers already
    // there, so watching a dataset twice gives two rows per change. FOwner owns the log, but a
    // test may delete it earlier.
    TZDatasetLog* Watch(TDataSet* dataSet, const QString& user = QStringLiteral("AUDITOR")) {
        auto* log = new TZDatasetLog(&FOwner);
        log->SetUsuario(user);
        log->SetDataSet(dataSet);
        return log;
    }

    // One full edit cycle on the current record. The cursor does not move, so a test can call it
    // again or read the record's key afterwards.
    static void SetAddress(TDataSet* cds, const QString& address) {
        cds->Edit();
        cds->FieldByName(QStringLiteral("DIR_UBIC"))->SetAsString(address);
        cds->Post();
    }

    /// The employees of the locations of company 1 with persistent fields and a calculated
    /// name, as a form's resource declares them.
    SClientDataSet* Employees(SDCOMConnection* connection) {
        auto* cds = new SClientDataSet(&FOwner);
        cds->SetRemoteServer(connection);
        cds->SetProviderName(QStringLiteral("DtsPTemporal"));
        cds->SetSMainTable(QStringLiteral("SO_UBIEM"));
        cds->SetCommandText(
            QStringLiteral("SELECT COD_EMPR, RMT_UBIF, COD_EMPL, NRO_CONT, EXT_EMPL FROM SO_UBIEM "
                           "WHERE COD_EMPR = 1 ORDER BY RMT_UBIF, COD_EMPL, NRO_CONT"));
        // Names the field before attaching it, and returns it so that a label or a kind can be set
        // in the same statement. All the fields must be attached before Open, so that the dataset
        // uses them instead of creating its own.
        auto field = [&](TField* f, const char* name) {
            f->SetFieldName(QString::fromLatin1(name));
            f->SetDataSet(cds);
            return f;
        };
        field(new TSmallintField(&FOwner), "COD_EMPR");
        field(new TIntegerField(&FOwner), "RMT_UBIF");
        field(new TFloatField(&FOwner), "COD_EMPL");
        field(new TStringField(&FOwner), "NRO_CONT");
        // The label differs from the field name, so the tests can see that the log text shows
        // "Extensión" and not EXT_EMPL.
        field(new TStringField(&FOwner), "EXT_EMPL")->SetDisplayLabel(QStringLiteral("Extensión"));
        field(new TStringField(&FOwner), "DtfNomEmpl")->SetFieldKind(fkCalculated);
        // The calculated name depends on EXT_EMPL, so editing the extension changes this field as
        // well. That makes it a real candidate for the log, which must still leave it out.
        cds->OnCalcFields = [](TDataSet* d) {
            d->FieldByName(QStringLiteral("DtfNomEmpl"))
                ->SetAsString(QStringLiteral("Empleado ") +
                              d->FieldByName(QStringLiteral("EXT_EMPL"))->AsString());
        };
        cds->Open();
        return cds;
    }
};

// Tests declared with TEST_P on this class run on both engines, while those declared with TEST_F
// on ZDatasetLogTest run once.
class ZDatasetLogEnMotores : public data_test::OnBothEngines<ZDatasetLogTest> {};

INSTANTIATE_TEST_SUITE_P(Motores, ZDatasetLogEnMotores, ::testing::Bool(), data_test::EngineName);

TEST_P(ZDatasetLogEnMotores, EditWritesOldAndNewValuesWithKeysAndReportedFields) {
    SDCOMConnection* connection = Connect();
    SClientDataSet* cds = Locations(connection, QStringLiteral("QrySoUbifi"));
    // The index names its fields in lower case and the log must still list COD_EMPR and RMT_UBIF,
    // so key fields are matched without regard to case. The same holds for "ext_corp" below.
    cds->IndexDefs().Add(QStringLiteral("PK"), QStringLiteral("cod_empr;rmt_ubif"), ixPrimary);
    cds->FieldByName(QStringLiteral("DIR_UBIC"))->SetDisplayLabel(QStringLiteral("Dirección"));
    TZDatasetLog* log = Watch(cds);
    log->SetFieldsToReportOnEdit(QStringLiteral("ext_corp"));
    // The key, the address and the extension are read before the edit, because the expected text
    // needs the old values.
    const int rmt = Rmt(cds);
    const QString oldAddress = Address(cds);
    const QString ext = cds->FieldByName(QStringLiteral("EXT_CORP"))->AsString();

    const QDateTime before = ServerNow(connection);
    SetAddress(cds, QStringLiteral("Calle 26 # 59-51"));
    const QDateTime after = ServerNow(connection);
    // Nothing changed: the keys and the reported field are still listed.
    cds->Edit();
    cds->Post();

    EXPECT_EQ(StoredAddress(rmt).toString(), QStringLiteral("Calle 26 # 59-51"));
    const QList<LogRow> rows = LogRows();
    ASSERT_EQ(rows.size(), 2);
    // arg() replaces both %1 marks with the same number: for location 3 the second line reads
    // "RMT_UBIF: Anterior = 3, Actual = 3". An unchanged key is listed with equal old and new
    // values.
    const QString keys =
        QStringLiteral("COD_EMPR: Anterior = 1, Actual = 1\r\nRMT_UBIF: Anterior = %1, Actual = %1\r\n")
            .arg(rmt);
    const QString reported = QStringLiteral("EXT_CORP: Anterior = %1, Actual = %1\r\n").arg(ext);
    EXPECT_EQ(rows[0].Tipo, QStringLiteral("E"));
    EXPECT_EQ(rows[0].Usua, QStringLiteral("AUDITOR"));
    EXPECT_EQ(rows[0].Tabl, QStringLiteral("SO_UBIFI"));
    // The lines follow the keys, the changed field and then the reported one. The changed address
    // appears under its display label, and each line ends in CR LF, including the last.
    EXPECT_EQ(rows[0].Regi.toStdString(), (keys + QStringLiteral("Dirección: Anterior = ") + oldAddress +
                                           QStringLiteral(", Actual = Calle 26 # 59-51\r\n") + reported)
                                              .toStdString());
    EXPECT_TRUE(rows[0].Fech >= before.addMSecs(-999) && rows[0].Fech <= after.addMSecs(999))
        << rows[0].Fech.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_EQ(rows[0].Dire.toString(), HostIPv4Addresses().join(QStringLiteral("\r\n")).trimmed());
    // This is the value the fixture puts into COMPUTERNAME before each test, so the result does
    // not depend on the machine that runs it.
    EXPECT_EQ(rows[0].Maqu.toString(), QStringLiteral("PC-AUDITORIA"));
    EXPECT_EQ(rows[0].Empl.toDouble(), 0.0);
    EXPECT_EQ(rows[1].Tipo, QStringLiteral("E"));
    EXPECT_EQ(rows[1].Regi.toStdString(), (keys + reported).toStdString());
}

// A data-entry user's change is logged under that user, who may add to the log but never rewrite it.
TEST_P(ZDatasetLogEnMotores, ADataEntryUserAddsToTheLogAndCannotRewriteIt) {
    // Builds its own connection instead of calling Connect(), because the session has to belong to
    // DIGITA. LogIn comes first, since its result goes into the arguments of ProgramLogin, and the
    // test stops unless that call returns 0.
    SDCOMConnection* connection = new SDCOMConnection(&FOwner);
    connection->SetServerGUID(kServerClassId);
    connection->SetServerName(kServerProgId);
    QVariantList args = connection_test::ProgramLoginArgs(
        connection->LogIn(QStringLiteral("DIGITA"), connection_test::kPassword), QStringLiteral("DIGITA"));
    ASSERT_EQ(connection->AppServer()->Call(QStringLiteral("ProgramLogin"), args).toInt(), 0)
        << args.value(2).toString().toStdString();
    SClientDataSet* cds = Locations(connection, QStringLiteral("QrySoUbifi"));
    Watch(cds, QStringLiteral("DIGITA"));
    SetAddress(cds, QStringLiteral("Calle de la digitadora"));
    // LogRows reads through a separate connection, so what DIGITA may do does not affect what the
    // test sees.
    const QList<LogRow> rows = LogRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].Usua, QStringLiteral("DIGITA"));
    EXPECT_TRUE(rows[0].Regi.endsWith(QStringLiteral("Actual = Calle de la digitadora\r\n")))
        << rows[0].Regi.toStdString();

    for (const QString& sql : {QStringLiteral("UPDATE GN_LOGBO SET LOG_REGI = 'nada'"),
                               QStringLiteral("DELETE FROM GN_LOGBO")}) {
        SCOPED_TRACE(sql.toStdString());
        // The server's message comes back in the third element of this list, so the list is built
        // again for each statement. A refusal shows as a non-zero result together with that text.
        QVariantList call{QVariantList{sql}, QVariant(), QString()};
        EXPECT_NE(connection->AppServer()->Call(QStringLiteral("EjecutarSQL"), call).toInt(), 0);
        EXPECT_TRUE(call.value(2).toString().startsWith(QStringLiteral("No tiene permiso")))
            << call.value(2).toString().toStdString();
    }
    // The refusals are also checked by their effect: the row is still there and its text is the
    // one read before the two statements.
    EXPECT_EQ(LogRows().size(), 1);
    EXPECT_EQ(LogRows()[0].Regi, rows[0].Regi);
}

// EXT_CORP is CHAR(20): the value the user sees and types again is the same one, not a change.
TEST_P(ZDatasetLogEnMotores, AFixedWidthValueTypedAgainIsNoChange) {
    SDCOMConnection* connection = Connect();
    SClientDataSet* cds = Locations(connection, QStringLiteral("QrySoUbifi"));
    TField* ext = cds->FieldByName(QStringLiteral("EXT_CORP"));
    // This first edit only prepares the stored value. No log is attached yet, so it leaves no row,
    // and the two rows expected below come from the later edits.
    cds->Edit();
    ext->SetAsString(QStringLiteral("4321"));
    cds->Post();
    const int rmt = Rmt(cds);
    // Closing and opening again replaces the typed value with the one the server returns. A
    // CHAR(20) column may give "4321" back followed by 16 blanks, which is the situation under
    // test.
    cds->Close();
    cds->Open();
    ASSERT_TRUE(cds->Locate(QStringLiteral("RMT_UBIF"), rmt));
    // Looked up again because reopening the dataset may have created new field objects, which
    // would leave the earlier pointer stale.
    ext = cds->FieldByName(QStringLiteral("EXT_CORP"));
    EXPECT_EQ(ext->AsString(), QStringLiteral("4321"));
    Watch(cds);
    cds->Edit();
    ext->SetAsString(QStringLiteral("4321"));
    // The address really changes in the same post, so a row is written in which the absence of
    // EXT_CORP can be checked.
    cds->FieldByName(QStringLiteral("DIR_UBIC"))->SetAsString(QStringLiteral("Calle 9"));
    cds->Post();
    cds->Edit();
    ext->SetAsString(QStringLiteral("98"));
    cds->Post();
    const QList<LogRow> rows = LogRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_FALSE(rows[0].Regi.contains(QStringLiteral("EXT_CORP"))) << rows[0].Regi.toStdString();
    // The old value must also be free of padding: the text goes from "4321" straight to the comma.
    EXPECT_TRUE(rows[1].Regi.endsWith(QStringLiteral("EXT_CORP: Anterior = 4321, Actual = 98\r\n")))
        << rows[1].Regi.toStdString();

    // Read again from the server, the value is what was typed.
    SClientDataSet* again = Locations(connection, QStringLiteral("QryOtra"));
    ASSERT_TRUE(again->Locate(QStringLiteral("RMT_UBIF"), rmt));
    EXPECT_EQ(again->FieldByName(QStringLiteral("EXT_CORP"))->AsString(), QStringLiteral("98"));
}

// Fetched from the server, the dataset declares no index: the provider's key fields are listed.
TEST_F(ZDatasetLogTest, WithoutAnIndexTheProvidersKeyFieldsAreListed) {
    SDCOMConnection* connection = Connect();
    SClientDataSet* cds = Locations(connection, QStringLiteral("QrySoUbifi"));
    // Precondition of the test: with an index declared, the keys could come from there and the
    // provider's key fields would not be exercised.
    ASSERT_EQ(cds->IndexDefs().Count(), 0);
    Watch(cds);
    const int rmt = Rmt(cds);
    // Posting without a change leaves only the key lines in the text, so the comparison shows
    // exactly which fields count as keys.
    cds->Edit();
    cds->Post();
    const QList<LogRow> rows = LogRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].Regi.toStdString(),
              QStringLiteral("COD_EMPR: Anterior = 1, Actual = 1\r\nRMT_UBIF: Anterior = %1, Actual = %1\r\n")
                  .arg(rmt)
                  .toStdString());
}

// Key fields and fields to report are found by substring: "UBIF" is listed because it occurs
// inside the key field RMT_UBIF, "CORP" because it occurs inside the list to report.
TEST_F(ZDatasetLogTest, KeyAndReportedFieldsAreFoundByTheirNameInsideTheLists) {
    SDCOMConnection* connection = Connect();
    auto* cds = OpenLocations<TClientDataSet>(
        connection,
        QStringLiteral(
            "SELECT COD_EMPR, RMT_UBIF, DIR_UBIC, EXT_CORP AS CORP, RMT_UBIF AS UBIF FROM SO_UBIFI "
            "WHERE COD_EMPR = 1"));
    // This index comes first but is neither primary nor unique. DIR_UBIC is missing from the
    // expected text, so the log must pass over it and take its keys from the unique index added
    // next.
    cds->IndexDefs().Add(QStringLiteral("ORDEN"), QStringLiteral("DIR_UBIC"), {});
    cds->IndexDefs().Add(QStringLiteral("PK"), QStringLiteral("COD_EMPR;RMT_UBIF"), ixUnique);
    Watch(cds)->SetFieldsToReportOnEdit(QStringLiteral("EXT_CORP"));
    const QString ubif = cds->FieldByName(QStringLiteral("UBIF"))->AsString();
    const QString corp = cds->FieldByName(QStringLiteral("CORP"))->AsString();
    cds->Edit();
    cds->Post();
    const QList<LogRow> rows = LogRows();
    ASSERT_EQ(rows.size(), 1);
    // The lines follow the order of the dataset's fields: CORP, a reported field, comes before
    // UBIF, which is listed as a key. The unchanged DIR_UBIC is in neither list and is left out.
    EXPECT_EQ(rows[0].Regi.toStdString(),
              QStringLiteral("COD_EMPR: Anterior = 1, Actual = 1\r\nRMT_UBIF: Anterior = %1, Actual = %1\r\n"
                             "CORP: Anterior = %2, Actual = %2\r\nUBIF: Anterior = %1, Actual = %1\r\n")
                  .arg(ubif, corp)
                  .toStdString());
}

TEST_P(ZDatasetLogEnMotores, EmployeeRowsCarryTheEmployeeAndNeverListCalculatedFields) {
    SDCOMConnection* connection = Connect();
    SClientDataSet* cds = Employees(connection);
    ASSERT_GE(cds->RecordCount(), 2);
    Watch(cds);
    // Reads from whatever record is current at the time of the call, so the same lambda serves the
    // edited row and, after Next, the one to be deleted.
    const auto value = [&](const char* name) {
        return cds->FieldByName(QString::fromLatin1(name))->AsString();
    };

    const QString employee = value("COD_EMPL");
    const QString oldExt = value("EXT_EMPL");
    // The provider's key names the row that changed.
    const QString keys = QStringLiteral("COD_EMPR: Anterior = 1, Actual = 1\r\nRMT_UBIF: Anterior = %1, Actual = %1\r\n"
                                        "COD_EMPL: Anterior = %2, Actual = %2\r\nNRO_CONT: Anterior = %3, Actual = %3\r\n")
                             .arg(value("RMT_UBIF"), employee, value("NRO_CONT"));
    cds->Edit();
    cds->FieldByName(QStringLiteral("EXT_EMPL"))->SetAsString(QStringLiteral("4455"));
    cds->Post();
    // Moves to another employee, so the delete gets a row of its own and its values cannot be
    // confused with those of the edit.
    cds->Next();
    // A delete lists one value per field, "RMT_UBIF = 3" for example, with no Anterior and Actual
    // pair. The persistent fields appear in full, and the calculated DtfNomEmpl does not.
    const QString deleted =
        QStringLiteral("COD_EMPR = 1\r\nRMT_UBIF = %1\r\nCOD_EMPL = %2\r\nNRO_CONT = %3\r\n"
                       "Extensión = %4\r\n")
            .arg(value("RMT_UBIF"), value("COD_EMPL"), value("NRO_CONT"), value("EXT_EMPL"));
    // The employee and the count are taken before Delete, since afterwards the record is gone and
    // the cursor stands elsewhere.
    const double deletedEmployee = cds->FieldByName(QStringLiteral("COD_EMPL"))->AsFloat();
    const int before = cds->RecordCount();
    cds->Delete();

    const QList<LogRow> rows = LogRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].Regi.toStdString(),
              (keys + QStringLiteral("Extensión: Anterior = ") + oldExt + QStringLiteral(", Actual = 4455\r\n"))
                  .toStdString());
    EXPECT_EQ(rows[0].Empl.toDouble(), employee.toDouble());
    EXPECT_EQ(rows[1].Tipo, QStringLiteral("D"));
    EXPECT_EQ(rows[1].Tabl, QStringLiteral("SO_UBIEM"));
    EXPECT_EQ(rows[1].Regi.toStdString(), deleted.toStdString());
    EXPECT_EQ(rows[1].Empl.toDouble(), deletedEmployee);
    EXPECT_EQ(rows[1].Maqu.toString(), QStringLiteral("PC-AUDITORIA"));
    // Counts again through a new connection and a new dataset, so the missing row is confirmed on
    // the server and not only in the client's own data.
    SClientDataSet* again = Employees(Connect());
    EXPECT_EQ(again->RecordCount(), before - 1);
}

TEST_P(ZDatasetLogEnMotores, AnInsertIsNotLoggedButALaterEditIs) {
    SDCOMConnection* connection = Connect();
    SClientDataSet* cds = Locations(connection, QStringLiteral("QrySoUbifi"));
    Watch(cds);
    cds->Append();
    cds->FieldByName(QStringLiteral("COD_EMPR"))->SetAsInteger(1);
    cds->FieldByName(QStringLiteral("RMT_UBIF"))->SetAsInteger(90001);
    cds->FieldByName(QStringLiteral("DIR_UBIC"))->SetAsString(QStringLiteral("Sede nueva"));
    // This post passes through the same BeforePost hook as an edit. The log has to tell the two
    // apart by the dataset's state and write nothing for the insert.
    cds->Post();
    EXPECT_EQ(StoredAddress(90001).toString(), QStringLiteral("Sede nueva"));
    EXPECT_TRUE(LogRows().isEmpty());

    // The inserted record is still the current one, so this edits location 90001. The old value
    // logged must be the one just posted, "Sede nueva".
    SetAddress(cds, QStringLiteral("Sede norte"));
    const QList<LogRow> rows = LogRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].Regi.toStdString(), "COD_EMPR: Anterior = 1, Actual = 1\r\nRMT_UBIF: Anterior = 90001, "
                                          "Actual = 90001\r\nDIR_UBIC: Anterior = Sede nueva, Actual = Sede norte\r\n");
}

// Each class of watched dataset writes its row through its own kind of log dataset.
TEST_P(ZDatasetLogEnMotores, EveryKindOfClientDataSetWritesItsRow) {
    // Make opens the dataset with the means its class has for naming the table, and Table is the
    // name expected in the row, in the letter case the log must keep.
    struct Case {
        const char* Label;
        std::function<TClientDataSet*(SDCOMConnection*)> Make;
        QString Table;
    };
    const QList<Case> cases{
        {"SClientDataSet",
         [this](SDCOMConnection* c) {
             auto* cds = OpenLocations<SClientDataSet>(c, kLocationsOfCompany1);
             // The blanks around the name must be trimmed before it reaches the row: the expected
             // table is SO_UBIFI without them.
             cds->SetSMainTable(QStringLiteral(" SO_UBIFI "));
             return cds;
         },
         QStringLiteral("SO_UBIFI")},
        // The name is read from the ten characters after FROM.
        {"TClientDataSet",
         [this](SDCOMConnection* c) { return OpenLocations<TClientDataSet>(c, kLocationsOfCompany1); },
         QStringLiteral("SO_UBIFI")},
        {"TClientDataSet, lower case, two blanks",
         [this](SDCOMConnection* c) {
             // With two blanks, the ten characters after "from" are those blanks and the eight
             // letters of so_ubifi, so the name just fits. Trimming removes the blanks, and the
             // lower case is kept.
             return OpenLocations<TClientDataSet>(
                 c, QStringLiteral("select cod_empr, rmt_ubif, dir_ubic from  so_ubifi where cod_empr = 1"));
         },
         QStringLiteral("so_ubifi")},
        {"SQuery",
         [this](SDCOMConnection* c) {
             auto* query = OpenLocations<SQuery>(c, kLocationsOfCompany1);
             query->SMainTable = QStringLiteral("SO_UBIFI");
             return query;
         },
         QStringLiteral("SO_UBIFI")},
    };
    SDCOMConnection* connection = Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        TClientDataSet* cds = c.Make(connection);
        Watch(cds);
        // The cases share one log table, so each counts the rows it starts with and expects one
        // more. The count also goes into the address, "Avenida 0", then "Avenida 1", which makes
        // every edit a real change.
        const int before = int(LogRows().size());
        // Taken a second early, so that a stamp that lost its fraction of a second does not fall
        // before the start.
        const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
        SetAddress(cds, QStringLiteral("Avenida %1").arg(before));
        const QList<LogRow> rows = LogRows();
        ASSERT_EQ(rows.size(), before + 1);
        EXPECT_EQ(rows.last().Tabl, c.Table);
        EXPECT_TRUE(rows.last().Regi.contains(QStringLiteral(", Actual = Avenida %1\r\n").arg(before)))
            << rows.last().Regi.toStdString();
        EXPECT_GE(rows.last().Fech, start);
    }
}

TEST_F(ZDatasetLogTest, PreviousHandlersRunFirstAndInEveryState) {
    SDCOMConnection* connection = Connect();
    SClientDataSet* cds = Locations(connection, QStringLiteral("QrySoUbifi"));
    QStringList calls;
    bool refuse = false;
    cds->BeforeEdit = [&](TDataSet*) { calls << QStringLiteral("edit"); };
    // Reads the log from inside the handler, which records how many rows existed when it ran.
    // "post 0" therefore proves that the handler ran before either log had written.
    cds->BeforePost = [&](TDataSet*) { calls << QStringLiteral("post %1").arg(LogRows().size()); };
    cds->BeforeDelete = [&](TDataSet*) {
        calls << QStringLiteral("delete");
        // Abort raises EAbort, which leaves Delete before the record is removed. The flag is
        // captured by reference, so the test can switch the refusal on and off later.
        if (refuse) Abort();
    };
    TZDatasetLog* first = Watch(cds);
    // A second log keeps the first one's hooks as its previous handlers: two rows per change.
    TZDatasetLog* second = Watch(cds);

    SetAddress(cds, QStringLiteral("Primera"));
    // The original handlers are reached once each, although two logs are stacked on top of them.
    EXPECT_EQ(calls, QStringList({QStringLiteral("edit"), QStringLiteral("post 0")}));
    EXPECT_EQ(LogRows().size(), 2);

    first->SetEnabled(false);
    second->SetEnabled(false);
    calls.clear();
    SetAddress(cds, QStringLiteral("Segunda"));
    // Disabled logs still pass the event on to the earlier handlers. The 2 counts the rows of the
    // first change, and this change adds none.
    EXPECT_EQ(calls, QStringList({QStringLiteral("edit"), QStringLiteral("post 2")}));
    EXPECT_EQ(LogRows().size(), 2);
    EXPECT_EQ(StoredAddress(Rmt(cds)).toString(), QStringLiteral("Segunda"));

    // A previous handler that refuses the delete stops it before any row is written.
    first->SetEnabled(true);
    second->SetEnabled(true);
    calls.clear();
    refuse = true;
    // Kept in a variable because the record is no longer current once the delete succeeds, and the
    // last check still needs its key.
    const int rmt = Rmt(cds);
    EXPECT_THROW(cds->Delete(), EAbort);
    EXPECT_EQ(calls, QStringList({QStringLiteral("delete")}));
    EXPECT_EQ(LogRows().size(), 2);
    EXPECT_FALSE(StoredAddress(rmt).isNull());

    refuse = false;
    cds->Delete();
    // Two rows from the first edit and two from this delete, one per enabled log.
    EXPECT_EQ(LogRows().size(), 4);
    EXPECT_TRUE(StoredAddress(rmt).isNull());
}

TEST_F(ZDatasetLogTest, AFreedLogGivesTheDatasetItsHandlersBack) {
    SDCOMConnection* connection = Connect();
    SClientDataSet* cds = Locations(connection, QStringLiteral("QrySoUbifi"));
    int posts = 0;
    cds->BeforePost = [&](TDataSet*) { ++posts; };

    TZDatasetLog* lower = Watch(cds);
    TZDatasetLog* upper = Watch(cds);
    // The lower log goes first: the upper one still logs and still reaches the original handler.
    delete lower;
    SetAddress(cds, QStringLiteral("Uno"));
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(LogRows().size(), 1);

    delete upper;
    // BeforeEdit and BeforeDelete had no handler at the start, so giving them back means leaving
    // them empty. BeforePost had one, and the next edit shows that it is still called.
    EXPECT_FALSE(cds->BeforeEdit);
    EXPECT_FALSE(cds->BeforeDelete);
    SetAddress(cds, QStringLiteral("Dos"));
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(LogRows().size(), 1);

    // A dataset freed first leaves nothing for its log to touch.
    TZDatasetLog* orphan = Watch(cds);
    delete cds;
    // The log has to drop its pointer when the dataset is destroyed. Otherwise the delete below
    // would try to give handlers back to a freed object.
    EXPECT_EQ(orphan->DataSet(), nullptr);
    delete orphan;
}

TEST_F(ZDatasetLogTest, RefusedChangesKeepTheRecordAsItWas) {
    struct Case {
        const char* Label;
        std::function<TClientDataSet*(SDCOMConnection*)> Make;
        QString User;
        bool Delete;
        QString Message;
    };
    const QString noUser = QStringLiteral("No se ha asignado el campo usuario para las pistas de Auditoria");
    const auto locations = [this](SDCOMConnection* c) -> TClientDataSet* { return Locations(c, QString()); };
    const QList<Case> cases{
        {"client dataset without main table",
         [this](SDCOMConnection* c) -> TClientDataSet* {
             // SetSMainTable is not called here, and that is what makes the log refuse the change.
             // The SQL text does name a table, but for this class it is not used as a fallback.
             return OpenLocations<SClientDataSet>(c, kLocationsOfCompany1);
         },
         QStringLiteral("AUDITOR"), false,
         QStringLiteral("La consulta no tiene asignada la tabla principal")},
        {"query without main table",
         [this](SDCOMConnection* c) -> TClientDataSet* {
             // Same refusal for an SQuery, reached through a delete. Its message carries the
             // prefix "ZDataSetLog: ", so the two texts are compared separately.
             return OpenLocations<SQuery>(c, kLocationsOfCompany1);
         },
         QStringLiteral("AUDITOR"), true,
         QStringLiteral("ZDataSetLog: La consulta no tiene asignada la tabla principal")},
        {"edit without user", locations, QString(), false, noUser},
        {"delete without user", locations, QString(), true, noUser},
    };
    SDCOMConnection* connection = Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        TClientDataSet* cds = c.Make(connection);
        Watch(cds, c.User);
        const int rmt = Rmt(cds);
        // The stored address is read before the attempt, so the check afterwards compares the
        // server with itself and needs no fixed value.
        const QVariant stored = StoredAddress(rmt);
        try {
            if (c.Delete) {
                cds->Delete();
            } else {
                cds->Edit();
                cds->FieldByName(QStringLiteral("DIR_UBIC"))->SetAsString(QStringLiteral("Rechazada"));
                cds->Post();
            }
            // Reached only when nothing was thrown. Without it, a change that went through would
            // skip the message check unnoticed.
            ADD_FAILURE() << "the change went through";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        // The exception leaves before the post completes, so an edit stays in dsEdit with its
        // pending values, while a refused delete leaves the dataset browsing on the same record.
        EXPECT_EQ(cds->State(), c.Delete ? dsBrowse : dsEdit);
        EXPECT_EQ(Rmt(cds), rmt);
        EXPECT_EQ(StoredAddress(rmt), stored);
        EXPECT_TRUE(LogRows().isEmpty());
        // Drops the edit that the refused post left pending, before the next case opens its own
        // dataset.
        cds->Cancel();
    }
}

TEST_F(ZDatasetLogTest, InactivityTimerStopsAfterCloseTimeAndRestartsWithAChange) {
    SDCOMConnection* connection = Connect();
    SClientDataSet* cds = Locations(connection, QStringLiteral("QrySoUbifi"));
    TZDatasetLog* log = Watch(cds);
    TTimer* timer = log->Timer();
    EXPECT_TRUE(timer->Enabled());
    EXPECT_EQ(timer->Interval(), 60000);
    // The close time also sets the timer's interval, so it goes from the initial 60000 to 50. The
    // test calls Tick itself and does not wait for the interval to pass.
    log->SetCloseTime(50);
    EXPECT_EQ(timer->Interval(), 50);

    timer->Tick(); // nothing was written yet
    EXPECT_FALSE(timer->Enabled());
    SetAddress(cds, QStringLiteral("Activa"));
    EXPECT_TRUE(timer->Enabled());
    // Ten minutes have not passed since the change just posted, so this tick must leave the timer
    // running.
    log->SetCloseTime(600000);
    timer->Tick();
    EXPECT_TRUE(timer->Enabled());
    log->SetCloseTime(1);
    // Sleeping 20 ms with a close time of 1 ms puts the last change clearly beyond the limit, so
    // the next tick has to stop the timer.
    QThread::msleep(20);
    timer->Tick();
    EXPECT_FALSE(timer->Enabled());
    // The log dataset stays open between rows.
    EXPECT_TRUE(log->LogDataSet()->Active());
}

TEST_F(ZDatasetLogTest, ListLogsEveryDatasetUnderItsUserCode) {
    SDCOMConnection* connection = Connect();
    SClientDataSet* locations = Locations(connection, QStringLiteral("QrySoUbifi"));
    SClientDataSet* employees = Employees(connection);
    // Declared before the list, so it is destroyed after it. The logs belong to this form and not
    // to the list, which is why one can go on working once it is removed.
    TComponent form;
    TZDatasetLogList list(&form, QStringLiteral("ADMIN"));

    EXPECT_EQ(list.Add(locations), 0);
    EXPECT_EQ(list.Add(employees), 1);
    EXPECT_EQ(list[0]->Owner(), &form);
    EXPECT_EQ(list.IndexOf(employees), 1);
    TClientDataSet unlisted;
    EXPECT_FALSE(list.Contains(&unlisted));

    // Changes the user of logs that already exist, not just of those added later: the next row
    // must carry OTRO.
    list.SetUsua(QStringLiteral("OTRO"));
    SetAddress(locations, QStringLiteral("Por otro"));
    list[0]->SetEnabled(false);
    // Adding again enables the log and gives back the code of the list's creation.
    EXPECT_EQ(list.Add(locations), 0);
    SetAddress(locations, QStringLiteral("Por admin"));
    EXPECT_EQ(list.Count(), 2);

    // Out of the list, the log still watches its dataset.
    EXPECT_EQ(list.Remove(locations), 0);
    // A dataset that is no longer in the list gives -1. The entries behind the removed one move
    // up, so employees goes from position 1 to 0.
    EXPECT_EQ(list.Remove(locations), -1);
    EXPECT_EQ(list.IndexOf(employees), 0);
    SetAddress(locations, QStringLiteral("Fuera de la lista"));

    const QList<LogRow> rows = LogRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].Usua, QStringLiteral("OTRO"));
    EXPECT_EQ(rows[1].Usua, QStringLiteral("ADMIN"));
    // The removed log keeps the user it had at that moment, ADMIN, given back by the second Add.
    EXPECT_EQ(rows[2].Usua, QStringLiteral("ADMIN"));
    EXPECT_TRUE(rows[2].Regi.contains(QStringLiteral("Actual = Fuera de la lista")));
}

} // namespace
