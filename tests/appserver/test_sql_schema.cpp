// The suite's schema script on both engines, and the module's own statements run as they stand.

#include "appserver/support/SqlEngines.h"

#include "appserver/AppServerCore.h"
#include "appserver/DatabaseSetup.h"
#include "appserver/Providers.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Runs each typed test once per engine listed in SqlEngines. SetUp opens the backend, reads the
// schema script and creates it, so a test body starts with the tables in place. The script text
// stays in a member because some tests parse it, or cut it down to an earlier state, and compare
// the result with what the backend reports. The last test needs no engine and only compares the
// script's installed copy.
template <class Engine> class SchemaTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = Engine::Open();
        schema = ReadSchemaFile();
        CreateSchema(*db, schema);
    }
    std::unique_ptr<SqlBackend> db;
    QString schema;
};

TYPED_TEST_SUITE(SchemaTest, SqlEngines, SqlEngineNames);

TYPED_TEST(SchemaTest, EveryTableReportsItsDeclaredColumns) {
    // Group 1 is the table name and group 2 the column list. The list may hold parentheses, as in
    // NUMERIC(14, 2), and line breaks, but not a semicolon: a definition with one inside would not
    // match.
    static const QRegularExpression create(QStringLiteral(R"(CREATE TABLE\s+(\w+)\s*\(([^;]*)\);)"));
    int tables = 0;
    for (auto m = create.globalMatch(this->schema); m.hasNext();) {
        const auto match = m.next();
        const QString table = match.captured(1);
        SCOPED_TRACE(table.toStdString());
        ++tables;
        const QList<TFieldDesc> columns = this->db->TableColumns(table);
        // No row satisfies 1 = 0, so only the result's field descriptions come back. They are held
        // against what TableColumns reports for the same table.
        const SqlResult r = this->db->Execute(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table));
        // Must be fatal, because the loop below uses one index for both lists.
        ASSERT_EQ(r.Fields.size(), columns.size());
        for (qsizetype i = 0; i < columns.size(); ++i) {
            EXPECT_EQ(r.Fields[i].Name, columns[i].Name);
            EXPECT_EQ(r.Fields[i].DataType, columns[i].DataType) << columns[i].Name.toStdString();
            EXPECT_EQ(r.Fields[i].Size, columns[i].Size) << columns[i].Name.toStdString();
            EXPECT_EQ(r.Fields[i].InKey, columns[i].InKey) << columns[i].Name.toStdString();
            // Needed besides the equality above, which would also hold if both sides failed to
            // recognise the type.
            EXPECT_NE(columns[i].DataType, TFieldType::ftUnknown) << columns[i].Name.toStdString();
        }
        // Checked in one direction only: a table whose definition has no PRIMARY KEY passes
        // whatever PrimaryKey returns.
        if (match.captured(2).contains(QStringLiteral("PRIMARY KEY"))) {
            EXPECT_FALSE(this->db->PrimaryKey(table).isEmpty());
        }
    }
    // Without this floor, a pattern that matched nothing would skip the loop and let the test
    // pass.
    EXPECT_GT(tables, 10);
}

TYPED_TEST(SchemaTest, BulkEmployeeLoadRunsAsWritten) {
    // Only employee 1001 meets all the conditions of the load: 1002 fails IND_ACTI = 'A' and 1003
    // has COD_NIV1 11 instead of 10.
    LoadTableRows(
        *this->db, QStringLiteral("NM_CONTR"),
        {QStringLiteral("COD_EMPR"), QStringLiteral("COD_EMPL"), QStringLiteral("NRO_CONT"),
         QStringLiteral("IND_ACTI"), QStringLiteral("COD_ARBO"), QStringLiteral("IDE_ARBO"),
         QStringLiteral("COD_NIV1"), QStringLiteral("COD_CCOS"), QStringLiteral("RMT_NIVE")},
        {{1, 1001.0, QStringLiteral("1"), QStringLiteral("A"), 3, QStringLiteral("BI"), 10, 5, 77},
         {1, 1002.0, QStringLiteral("1"), QStringLiteral("R"), 3, QStringLiteral("BI"), 10, 5, 77},
         {1, 1003.0, QStringLiteral("2"), QStringLiteral("A"), 3, QStringLiteral("BI"), 11, 5, 77}});
    // The line breaks put in by join also separate words: several pieces end without a blank, such
    // as the subquery's select list just before its FROM.
    const QString load =
        QStringList{
            QStringLiteral(
                "INSERT INTO SO_UBIEM (ACT_USUA,ACT_HORA,ACT_ESTA,COD_EMPR,RMT_UBIF,COD_EMPL,NRO_CONT)"),
            QStringLiteral("SELECT :ACT_USUA,:ACT_HORA, :ACT_ESTA,COD_EMPR, :RMT_UBIF,COD_EMPL,NRO_CONT "),
            QStringLiteral("FROM NM_CONTR "),
            QStringLiteral("WHERE COD_EMPR = :COD_EMPR "),
            QStringLiteral("  AND IND_ACTI = 'A'"),
            QStringLiteral("  AND COD_ARBO = :P_COD_ARBO "),
            QStringLiteral("  AND IDE_ARBO = 'BI' "),
            QStringLiteral("  AND COD_NIV1 = :COD_NIV1 "),
            QStringLiteral("  AND COD_CCOS = :COD_CCOS"),
            QStringLiteral("  AND RMT_NIVE = :RMT_NIVE"),
            QStringLiteral("AND NOT EXISTS(SELECT COD_EMPL,NRO_CONT"),
            QStringLiteral("FROM SO_UBIEM"),
            QStringLiteral("WHERE COD_EMPR = NM_CONTR.COD_EMPR"),
            QStringLiteral("AND RMT_UBIF = SO_UBIEM.RMT_UBIF"),
            QStringLiteral("AND SO_UBIEM.COD_EMPL = nm_contr.cod_empl"),
            QStringLiteral("AND SO_UBIEM.COD_EMPR = nm_contr.cod_empr"),
            QStringLiteral("AND SO_UBIEM.NRO_CONT = nm_contr.nro_cont)")}
            .join(u'\n');
    using enum TFieldType;
    const QDateTime now(QDate(2025, 2, 3), QTime(4, 5, 6));
    // The values are listed in the order in which their names first appear in the statement, which
    // is why RMT_UBIF comes before COD_EMPR.
    const QList<TParamValue> params{{QStringLiteral("ACT_USUA"), ftString, QStringLiteral("ADMIN")},
                                    {QStringLiteral("ACT_HORA"), ftDateTime, now},
                                    {QStringLiteral("ACT_ESTA"), ftString, QStringLiteral("A")},
                                    {QStringLiteral("RMT_UBIF"), ftInteger, 9},
                                    {QStringLiteral("COD_EMPR"), ftSmallint, 1},
                                    {QStringLiteral("P_COD_ARBO"), ftSmallint, 3},
                                    {QStringLiteral("COD_NIV1"), ftInteger, 10},
                                    {QStringLiteral("COD_CCOS"), ftSmallint, 5},
                                    {QStringLiteral("RMT_NIVE"), ftInteger, 77}};
    EXPECT_EQ(this->db->Execute(load, params).RowsAffected, 1);
    // The same statement and values again: NOT EXISTS now finds the row inserted for 1001, so
    // nothing is added.
    EXPECT_EQ(this->db->Execute(load, params).RowsAffected, 0); // already assigned
    const TDataPacketData rows = ProviderFetch(
        *this->db, QStringLiteral("DtsPSoUbiem"),
        QStringLiteral("SELECT * FROM SO_UBIEM\nWHERE COD_EMPR = :COD_EMPR\nAND RMT_UBIF = :RMT_UBIF"),
        {{QStringLiteral("COD_EMPR"), ftSmallint, 1}, {QStringLiteral("RMT_UBIF"), ftInteger, 9}});
    // Fatal, since the checks below index row 0.
    ASSERT_EQ(rows.Rows.size(), 1);
    // Columns are read by position from SELECT *, so 0, 1 and 5 depend on the column order of
    // SO_UBIEM in the script.
    EXPECT_EQ(rows.Rows[0][0].toString(), QStringLiteral("ADMIN"));
    EXPECT_EQ(rows.Rows[0][1].toDateTime(), now);
    EXPECT_DOUBLE_EQ(rows.Rows[0][5].toDouble(), 1001.0);
}

// A database made before the locations' contact, capacity and closing columns: the server's
// schema step adds them, empty, keeps the rows, and a later start finds nothing left to do.
TYPED_TEST(SchemaTest, AnOlderDatabaseGainsTheColumnsAddedSince) {
    // A second database takes the older script, while the fixture's own, made from the full one,
    // serves as the reference.
    const std::unique_ptr<SqlBackend> old = TypeParam::Open();
    const qsizetype table = this->schema.indexOf(QStringLiteral("CREATE TABLE SO_UBIFI ("));
    const qsizetype end = this->schema.indexOf(u';', table);
    ASSERT_GE(table, 0);
    // Each match takes the line break before the column and the rest of its line, comma included.
    // It relies on the script giving each column its own line, indented by two blanks.
    static const QRegularExpression added(QStringLiteral(R"(\n  (TEL_UBIC|EMA_UBIC|CAP_MAXI|IND_ACTI|FEC_CIER) [^\n]*)"));
    const QString older = this->schema.mid(table, end - table).remove(added);
    // The tail starts at the semicolon itself, so the shortened definition is still terminated.
    const QString before = this->schema.left(table) + older + this->schema.mid(end);
    // Each removal takes exactly one line break, so a difference of 5 shows that five column lines
    // went. A renamed or reindented column stops the test here, before it can compare two equal
    // tables.
    ASSERT_EQ(this->schema.mid(table, end - table).count(u'\n') - older.count(u'\n'), 5);
    CreateSchema(*old, before);
    // Inserted before the upgrade, so the later select can show that the row survived it.
    old->Execute(QStringLiteral("INSERT INTO SO_UBIFI (COD_EMPR, RMT_UBIF, EDI_FICI) VALUES (1, 7, 'TORRE NORTE')"));

    EnsureServerSchema(*old);
    const QList<TFieldDesc> made = this->db->TableColumns(QStringLiteral("SO_UBIFI"));
    const QList<TFieldDesc> gained = old->TableColumns(QStringLiteral("SO_UBIFI"));
    ASSERT_EQ(gained.size(), made.size());
    // Compared by position, so the upgraded table must also list its columns in the order of a new
    // one.
    for (qsizetype i = 0; i < made.size(); ++i) {
        EXPECT_EQ(gained[i].Name, made[i].Name);
        EXPECT_EQ(gained[i].DataType, made[i].DataType) << made[i].Name.toStdString();
        EXPECT_EQ(gained[i].Size, made[i].Size) << made[i].Name.toStdString();
        EXPECT_EQ(gained[i].Required, made[i].Required) << made[i].Name.toStdString();
    }
    const QString row = QStringLiteral(
        "SELECT EDI_FICI, TEL_UBIC, EMA_UBIC, CAP_MAXI, IND_ACTI, FEC_CIER FROM SO_UBIFI WHERE RMT_UBIF = 7");
    EXPECT_EQ(old->Execute(row).Rows,
              (QList<QVariantList>{{QStringLiteral("TORRE NORTE"), Null(), Null(), Null(), Null(), Null()}}));
    // CHAR(1) of an added column compares as one made with the table.
    old->Execute(QStringLiteral("UPDATE SO_UBIFI SET IND_ACTI = 'N', CAP_MAXI = 12 WHERE RMT_UBIF = 7"));
    // The trailing blank in 'N ' is deliberate: the stored 'N' must still match, as blank-padded
    // CHAR comparison requires.
    EXPECT_EQ(old->Execute(QStringLiteral("SELECT CAP_MAXI FROM SO_UBIFI WHERE IND_ACTI = 'N '")).Rows,
              (QList<QVariantList>{{12}}));

    // The second run must neither throw nor change the number of columns.
    EnsureServerSchema(*old);
    EXPECT_EQ(old->TableColumns(QStringLiteral("SO_UBIFI")).size(), made.size());
}

TYPED_TEST(SchemaTest, AMissingRequiredColumnStopsTheStepBeforeAnyChange) {
    try {
        // Of the three columns, COD_EMPR is already in SO_UBIEM, COD_NUEV is new and required, and
        // NOT_NUEV is new and may be null.
        AddMissingColumns(*this->db, QStringLiteral("CREATE TABLE SO_UBIEM (\n  COD_EMPR SMALLINT NOT NULL,\n"
                                                    "  COD_NUEV INTEGER NOT NULL,\n  NOT_NUEV VARCHAR(10)\n)"));
        // Reached only when nothing was thrown. Without it, a step that accepted the column would
        // get past this block unnoticed.
        ADD_FAILURE() << "a NOT NULL column has no value for the rows already there";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("COD_NUEV"))) << e.Message().toStdString();
    }
    const QList<TFieldDesc> columns = this->db->TableColumns(QStringLiteral("SO_UBIEM"));
    // NOT_NUEV could have been added on its own, so its absence shows that the refusal covers the
    // whole definition.
    EXPECT_TRUE(std::none_of(columns.cbegin(), columns.cend(), [](const TFieldDesc& f) { return f.Name == u"NOT_NUEV"; }));
}

// /proc/self/exe links to the running program, and canonicalPath follows the link and drops the
// file name. The script is therefore looked for in db/ beside the real binary, whatever the
// working directory.
TEST(SchemaFile, TravelsNextToThePrograms) {
    // Programs run from an installed tree find the script without the sources.
    const QString path =
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/db/schema.sql");
    QFile copy(path);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(QString::fromUtf8(copy.readAll()), ReadSchemaFile());
}

} // namespace
