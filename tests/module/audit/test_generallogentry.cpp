// The master form's general entries of group operations: the table taken from the statement, and
// the row written with the statement and the server's clock.

#include "AuditTestFixture.h"
#include "module/audit/GeneralLogEntry.h"
#include "module/data/PostgresDemo.h"

using namespace audit_test;

namespace {

// Calls the parser on its own, with no server. The statements vary in letter case, leading blanks,
// line breaks and an optional FROM, and the table must still come out bare. In the second case the
// table is followed by a CR LF before "set", which must not end up in the name.
TEST(GeneralLogTable, IsTheUpperCasedTextBeforeTheClause) {
    struct Case {
        const char* Kind;
        const char* Statement;
        const char* Table;
    };
    // Kind picks the clause that ends the name: SET for "E", WHERE for "D". So " DELETE SO_UBIFI
    // WHERE ..." is cut before WHERE, loses its verb and gives SO_UBIFI.
    const Case cases[] = {
        {"E", "UPDATE so_ubifi SET EXT_CORP = '12' WHERE COD_EMPR = 1", "SO_UBIFI"},
        {"E", "  update SO_UBIEM\r\n set EXT_EMPL = NULL", "SO_UBIEM"},
        {"D", " DELETE SO_UBIFI WHERE COD_EMPR = 1 AND RMT_UBIF = 3", "SO_UBIFI"},
        {"D", "delete from so_ubiem where COD_EMPR = 1", "SO_UBIEM"},
        // Without the clause the whole statement names the table.
        {"D", "DELETE FROM SO_UBIEM", "SO_UBIEM"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            GeneralLogTable(QString::fromLatin1(c.Kind), QString::fromLatin1(c.Statement)).toStdString(),
            c.Table)
            << c.Statement;
}

class GeneralLogEntryTest : public data_test::OnBothEngines<AuditTest> {};

// Bool() yields false and true, so each TEST_P of this fixture runs twice, once per engine.
INSTANTIATE_TEST_SUITE_P(Motores, GeneralLogEntryTest, ::testing::Bool(), data_test::EngineName);

TEST_P(GeneralLogEntryTest, WritesTheStatementWithTheServersClock) {
    SDCOMConnection* connection = Connect();
    const QString update = QStringLiteral("UPDATE SO_UBIFI SET EXT_CORP = :PST_EXT_CORP WHERE COD_EMPR = 1");
    const QString remove = QStringLiteral(" DELETE SO_UBIFI WHERE COD_EMPR = 1 AND RMT_UBIF > 30");
    // The bounds come from the server's clock, because the rows are stamped with it and this
    // machine's clock may differ.
    const QDateTime before = ServerNow(connection);
    WriteGeneralLogEntry(connection, QStringLiteral("E"), QStringLiteral("ADMIN"), update);
    WriteGeneralLogEntry(connection, QStringLiteral("D"), QStringLiteral("ADMIN"), remove);
    const QDateTime after = ServerNow(connection);

    const QList<LogRow> rows = LogRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].Tipo, QStringLiteral("E"));
    EXPECT_EQ(rows[0].Regi, update);
    EXPECT_EQ(rows[1].Tipo, QStringLiteral("D"));
    EXPECT_EQ(rows[1].Regi, remove);
    for (const LogRow& row : rows) {
        EXPECT_EQ(row.Usua, QStringLiteral("ADMIN"));
        EXPECT_EQ(row.Tabl, QStringLiteral("SO_UBIFI"));
        // The margin absorbs lost fractions of a second: with before at 10:00:05.400, a row
        // stamped 10:00:05.000 still passes, since the lower bound is 10:00:04.401.
        EXPECT_TRUE(row.Fech >= before.addMSecs(-999) && row.Fech <= after.addMSecs(999));
        // General entries leave address, machine and employee null, even though the fixture has
        // set COMPUTERNAME.
        EXPECT_TRUE(row.Dire.isNull() && row.Maqu.isNull() && row.Empl.isNull());
    }
}

TEST_P(GeneralLogEntryTest, AFailureIsNotTheGroupOperations) {
    SDCOMConnection* connection = Connect();
    // LOG_TIPO may not be empty: the server refuses the row, and the caller hears nothing of it.
    EXPECT_NO_THROW(
        WriteGeneralLogEntry(connection, QString(), QStringLiteral("ADMIN"), QStringLiteral("DELETE X")));
    EXPECT_TRUE(LogRows().isEmpty());
    // The same connection must still be able to write after the refused row, so one valid entry
    // follows and is the only row found.
    WriteGeneralLogEntry(connection, QStringLiteral("D"), QStringLiteral("ADMIN"),
                         QStringLiteral("DELETE X"));
    EXPECT_EQ(LogRows().size(), 1);
}

} // namespace
