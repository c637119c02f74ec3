// The demo data loads into the schema on both engines, every row of every table.

#include "appserver/support/SqlEngines.h"

#include "DemoData.h"
#include "appserver/DatabaseSetup.h"

#include <gtest/gtest.h>

namespace {

// Runs once per engine type: it creates the schema, generates the demo tables, loads them and
// compares the database with the generator's output. Every table has its row count checked, and a
// table with rows and a primary key also has its first generated row selected by that key and
// compared column by column. The schema has to exist before the rows are loaded.
template <class Engine> class DemoDataTest : public ::testing::Test {};

TYPED_TEST_SUITE(DemoDataTest, SqlEngines, SqlEngineNames);

TYPED_TEST(DemoDataTest, EveryGeneratedRowIsStored) {
    std::unique_ptr<SqlBackend> db = TypeParam::Open();
    CreateSchema(*db, ReadSchemaFile());
    DemoOptions options;
    options.Employees = 400;
    const QList<DemoTable> tables = GenerateDemoData(options);
    ASSERT_FALSE(tables.isEmpty());
    LoadDemoTables(*db, tables);
    for (const DemoTable& t : tables) {
        SCOPED_TRACE(t.Name.toStdString());
        const SqlResult count = db->Execute(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.Name));
        EXPECT_EQ(count.Rows[0][0].toLongLong(), t.Rows.size());
        if (t.Rows.isEmpty()) continue;
        // The first row reads back with the generator's values (CHAR values without their padding).
        const QList<TFieldDesc> columns = db->TableColumns(t.Name);
        const QStringList key = db->PrimaryKey(t.Name);
        // Without a primary key no condition is sure to pick out one row, so such a table is
        // checked by its count only.
        if (key.isEmpty()) continue;
        QStringList where;
        QList<TParamValue> params;
        for (const QString& k : key) {
            // The key names come from the database and the column names from the generator. A name
            // missing from the generator would give -1 here, so the assertion stops the test
            // before it is used as an index.
            const qsizetype at = t.Columns.indexOf(k);
            ASSERT_GE(at, 0) << k.toStdString();
            where << QStringLiteral("%1 = :K%2").arg(k).arg(params.size());
            // Both texts read the list size before this append, so a two-column key gives :K0 and
            // :K1 with matching parameter names.
            params << TParamValue{QStringLiteral("K%1").arg(params.size()), TFieldType::ftUnknown,
                                  t.Rows[0][at]};
        }
        const SqlResult row = db->Execute(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                              .arg(t.Columns.join(u", "), t.Name, where.join(u" AND ")),
                                          params);
        ASSERT_EQ(row.Rows.size(), 1);
        for (qsizetype c = 0; c < t.Columns.size(); ++c) {
            const QVariant& stored = row.Rows[0][c];
            const QVariant& generated = t.Rows[0][c];
            if (row.Fields[c].DataType == TFieldType::ftFixedChar ||
                row.Fields[c].DataType == TFieldType::ftString)
                EXPECT_EQ(stored.toString().trimmed(), generated.toString().trimmed())
                    << t.Columns[c].toStdString();
            else if (row.Fields[c].DataType == TFieldType::ftFloat ||
                     row.Fields[c].DataType == TFieldType::ftFMTBcd)
                EXPECT_DOUBLE_EQ(stored.toDouble(), generated.toDouble()) << t.Columns[c].toStdString();
            else
                EXPECT_EQ(stored.toString(), generated.toString()) << t.Columns[c].toStdString();
        }
    }
}

} // namespace
