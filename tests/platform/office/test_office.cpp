/*
 * Checks the Excel and SQLite writers by writing files in temporary folders and reading them back
 * through independent readers, ReadWorkbook and QueryDatabase. In the round trips the writer goes
 * out of scope before the file is read, so the checks see what is really on disk. Error cases run
 * through Raised, which turns an exception into its message for comparison.
 */
#include "platform/office/ReadBack.h"
#include "platform/office/TDatabaseFile.h"
#include "platform/office/TXlsxWorkbook.h"
#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns a marker when nothing is thrown, so a missing exception shows up as a text mismatch.
// Types not derived from Exception pass through and fail the test.
QString Raised(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<nothing raised>");
}

} // namespace

// Forbidden characters become underscores, quotes at the ends are dropped, and a blank title gets
// a default name. The long title is cut at Excel's limit of 31: "Tesmar - " takes 9 characters and
// "QryNombreMuyLargoDeUna" the other 22.
TEST(XlsxWorkbook, SheetNamesAreMadeValidForExcel) {
    const struct {
        const char* title;
        const char* expected;
    } cases[] = {
        {"Ubicaciones", "Ubicaciones"},
        {"Tesmar - QrySoUbifi", "Tesmar - QrySoUbifi"},
        {"a/b\\c[d]e:f*g?h", "a_b_c_d_e_f_g_h"},
        {"Tesmar - QryNombreMuyLargoDeUnaConsulta", "Tesmar - QryNombreMuyLargoDeUna"},
        {"'citado'", "citado"},
        {"   ", "Hoja1"},
    };
    for (const auto& c : cases) {
        const QString name = TXlsxWorkbook::ValidSheetName(QString::fromUtf8(c.title));
        EXPECT_EQ(name, QString::fromUtf8(c.expected)) << c.title;
        EXPECT_LE(name.size(), 31);
    }
}

TEST(XlsxWorkbook, CellsValuesFormatsAndWidthsReadBackByAnotherProgram) {
    QTemporaryDir dir;
    const QString file = dir.filePath("libro.xlsx");
    {
        TXlsxWorkbook book(file);
        book.AddSheet(QStringLiteral("Hoja de prueba"));
        // Rows and columns count from zero here and come back in A1 notation, so (1, 3) is read as
        // D2 and (2, 1) as B3.
        book.SetColumnWidth(0, 50);
        book.WriteString(0, 0, QStringLiteral("Niño / Año"));
        book.WriteString(0, 1, QStringLiteral("Valor"));
        // The text format and WriteString keep the leading zeros, which a number would lose.
        book.WriteString(1, 0, QStringLiteral("00123"), QStringLiteral("@"));
        book.WriteNumber(1, 1, 1234.5, QStringLiteral("#,##0.00"));
        book.WriteBoolean(1, 2, true);
        book.WriteDateTime(1, 3, QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)),
                           QStringLiteral("dd/mm/yyyy hh:mm:ss"));
        book.WriteDateTime(1, 4, QDateTime(QDate(1999, 12, 31), QTime(0, 0)), QStringLiteral("dd/mm/yyyy"));
        book.WriteBlank(2, 1, QStringLiteral("#,##0.00"));
        book.WriteBlank(2, 2, QString()); // no format: nothing to keep
        book.Close();
    }
    const QJsonObject wb = ReadWorkbook(file);
    // Fatal, because without a readable workbook each check below would fail for the same reason.
    ASSERT_FALSE(wb.contains("error")) << wb["error"].toString().toStdString();
    EXPECT_EQ(wb["sheets"].toArray(), QJsonArray({"Hoja de prueba"}));
    const QJsonObject cells = wb["cells"].toObject();
    EXPECT_EQ(cells["A1"]["v"].toString(), "Niño / Año");
    EXPECT_EQ(cells["A2"]["v"].toString(), "00123");
    EXPECT_EQ(cells["A2"]["f"].toString(), "@");
    EXPECT_EQ(cells["B2"]["v"].toDouble(), 1234.5);
    EXPECT_EQ(cells["B2"]["f"].toString(), "#,##0.00");
    EXPECT_EQ(cells["C2"]["v"].toBool(), true);
    EXPECT_EQ(cells["D2"]["v"].toString(), "2024-03-05T14:30:15");
    EXPECT_EQ(cells["E2"]["v"].toString(), "1999-12-31T00:00:00");
    EXPECT_EQ(cells["B3"]["f"].toString(), "#,##0.00");
    EXPECT_TRUE(cells["B3"]["v"].isNull());
    EXPECT_FALSE(cells.contains("C3"));
    EXPECT_EQ(int(wb["widths"]["A"].toDouble()), 50); // the file stores the width with its padding
    EXPECT_FALSE(wb["widths"].toObject().contains("B"));
}

// Day 0 is 30 December 1899. Counting from there, 28 February 1900 is day 60 and 1 March day 61,
// so noon on that day gives 61.5; six in the morning adds a quarter of a day.
TEST(XlsxWorkbook, ExcelSerialCountsDaysFromTheEpochWithTheTimeAsFraction) {
    EXPECT_DOUBLE_EQ(TXlsxWorkbook::ExcelSerial(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    EXPECT_DOUBLE_EQ(TXlsxWorkbook::ExcelSerial(QDateTime(QDate(1900, 3, 1), QTime(12, 0))), 61.5);
    EXPECT_DOUBLE_EQ(TXlsxWorkbook::ExcelSerial(QDateTime(QDate(2024, 1, 1), QTime(6, 0))), 45292.25);
}

TEST(XlsxWorkbook, AbandonedWorkbookLeavesNoFileAndAnUnwritablePlaceIsReported) {
    QTemporaryDir dir;
    const QString file = dir.filePath("a_medias.xlsx");
    {
        // The block ends without Close, so the destructor must discard the unfinished workbook.
        TXlsxWorkbook book(file);
        book.AddSheet(QStringLiteral("Hoja"));
        book.WriteString(0, 0, QStringLiteral("sin terminar"));
    }
    EXPECT_FALSE(QFile::exists(file));

    const QString nowhere = dir.filePath("no/existe/libro.xlsx");
    // Neither the constructor nor AddSheet reports the missing folder; the error appears in Close.
    TXlsxWorkbook book(nowhere);
    book.AddSheet(QStringLiteral("Hoja"));
    const QString message = Raised([&] { book.Close(); });
    EXPECT_TRUE(
        message.startsWith(QStringLiteral("No se pudo guardar el libro de Excel \"%1\": ").arg(nowhere)))
        << message.toStdString();
}

TEST(DatabaseFile, ReplacesAnExistingFileAndKeepsEachKindOfValue) {
    QTemporaryDir dir;
    const QString file = dir.filePath("datos.accdb");
    {
        // The old content is not a database, so opening it in place would fail; the file has to be
        // replaced.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("not a database at all");
    }
    {
        TDatabaseFile db(file);
        // The quotes inside the name must be doubled for SQL, as the query at the end writes them
        // by hand.
        const QString table = TDatabaseFile::QuoteName(QStringLiteral("Tabla \"rara\""));
        db.Execute(
            QStringLiteral("CREATE TABLE %1 (T VARCHAR (10), I INTEGER, D DOUBLE, B LONGBINARY, N MEMO)")
                .arg(table));
        // Column names and declared types are available from the prepared statement while the
        // table is still empty. Both statements are declared after db, so they are destroyed
        // before it.
        TDatabaseFile::TStatement select = db.Prepare(QStringLiteral("SELECT * FROM ") + table);
        ASSERT_EQ(select.ColumnCount(), 5);
        EXPECT_EQ(select.ColumnName(0), "T");
        EXPECT_EQ(select.ColumnDeclType(0), "VARCHAR (10)");
        EXPECT_EQ(select.ColumnDeclType(2), "DOUBLE");
        TDatabaseFile::TStatement insert =
            db.Prepare(QStringLiteral("INSERT INTO %1 VALUES (?,?,?,?,?)").arg(table));
        // The large integer needs more than 32 bits, and the byte array is given its length
        // because its first byte is zero.
        const QVariantList values = {QStringLiteral("ñandú"), qint64(1) << 40, 2.5,
                                     QByteArray("\x00\x01\xff", 3), QVariant::fromValue(nullptr)};
        for (int i = 0; i < values.size(); ++i)
            insert.Bind(i + 1, values[i]);
        insert.Execute();
        // The same statement is used again, so Execute must leave it ready for new values. An
        // invalid QVariant has to be stored as NULL, just like the nullptr in the first row.
        insert.Bind(1, true);
        for (int i = 2; i <= 5; ++i)
            insert.Bind(i, QVariant());
        insert.Execute();
    }
    QString error;
    // typeof shows the storage class SQLite really used, which the value alone might hide.
    const auto rows = QueryDatabase(file,
                                    "SELECT T, typeof(T), I, typeof(I), D, typeof(D), B, typeof(B), "
                                    "typeof(N) FROM \"Tabla \"\"rara\"\"\"",
                                    &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (QVariantList{QStringLiteral("ñandú"), "text", qint64(1) << 40, "integer", 2.5, "real",
                                     QByteArray("\x00\x01\xff", 3), "blob", "null"}));
    EXPECT_EQ(rows[1][0], qint64(1)); // a Boolean is stored as 1
    EXPECT_EQ(rows[1][3], "null");
}

// The exception text is SQLite's own message, unchanged. The last case fails in the constructor,
// because the file cannot be created in a folder that does not exist.
TEST(DatabaseFile, StatementErrorsCarrySqliteMessage) {
    QTemporaryDir dir;
    TDatabaseFile db(dir.filePath("x.mdb"));
    EXPECT_EQ(Raised([&] { db.Execute(QStringLiteral("CREATE TABLE T ()")); }), "near \")\": syntax error");
    EXPECT_EQ(Raised([&] { db.Execute(QStringLiteral("CREATE TABLE U (A INTEGER, A DOUBLE)")); }),
              "duplicate column name: A");
    EXPECT_EQ(Raised([] { TDatabaseFile(QStringLiteral("/nonexistent-folder/x.mdb")); }),
              "unable to open database file");
}
