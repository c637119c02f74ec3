// The schema script and the demo data on a real SQLite database: the script runs, the demo rows
// insert without key violations and hang together, and the statements the module sends are
// served by the tables as they stand.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

#include "DemoData.h"
#include "platform/rtl/Variants.h"

namespace {

using Row = QVariantList;
using Rows = QList<Row>;

// TESMAR_DB_DIR must be defined as a string literal by the build, since it is joined to the file
// name at compile time. A missing script throws, so no test goes on with an empty schema.
QString SchemaText() {
    QFile file(QStringLiteral(TESMAR_DB_DIR "/schema.sql"));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("db/schema.sql not found");
    return QString::fromUtf8(file.readAll());
}

// A database file with just enough of a client: run scripts, select with named parameters,
// insert demo tables with prepared statements.
class Database {
public:
    explicit Database(const QString& path) {
        sqlite3* handle = nullptr;
        const int rc = sqlite3_open(path.toUtf8().constData(), &handle);
        // The handle is stored before the result is checked because SQLite can return a handle
        // even when opening fails. FDb is already constructed at this point, so it closes the
        // handle when the next line throws.
        FDb.reset(handle);
        if (rc != SQLITE_OK) throw std::runtime_error("cannot open " + path.toStdString());
    }

    // Runs a whole script of statements separated by semicolons, without parameters or results. It
    // serves the schema as well as BEGIN, COMMIT and the savepoints.
    void Exec(const QString& sql) {
        char* error = nullptr;
        if (sqlite3_exec(FDb.get(), sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            // The message belongs to SQLite and is copied before it is freed. Only the first 200
            // characters of the SQL are quoted, because the text may be the complete schema
            // script.
            const std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw std::runtime_error(message + " in: " + sql.left(200).toStdString());
        }
    }

    /// Runs one statement; parameters by name without the colon. Returns the rows it produced.
    Rows Select(const QString& sql, const QVariantMap& params = {}, QStringList* columns = nullptr) {
        // Prepare compiles just the first statement of the text. The Statement owner finalizes it
        // on every way out, including the exceptions below.
        Statement stmt = Prepare(sql);
        for (auto it = params.begin(); it != params.end(); ++it) {
            // SQLite gives a named parameter one index however often it appears, so one bind fills
            // every occurrence. Index 0 means that the statement has no such name, and this
            // throws. The opposite case, a parameter in the text without an entry in params, is
            // not reported: SQLite treats it as NULL.
            const int index = sqlite3_bind_parameter_index(stmt.get(), (":" + it.key()).toUtf8().constData());
            if (index == 0)
                throw std::runtime_error("no parameter " + it.key().toStdString() +
                                         " in: " + sql.toStdString());
            Bind(stmt.get(), index, it.value());
        }
        // The column count and names come from the prepared statement, not from a row. A query
        // such as SELECT * FROM GN_LOGBO WHERE 1 = 0 therefore still fills columns, which the
        // change log test relies on.
        const int count = sqlite3_column_count(stmt.get());
        if (columns) {
            columns->clear();
            for (int c = 0; c < count; ++c)
                *columns << QString::fromUtf8(sqlite3_column_name(stmt.get(), c));
        }
        Rows rows;
        int rc;
        // A plain INSERT goes straight to SQLITE_DONE and yields no rows, so Select also serves to
        // run writes with named parameters. Any other final code, such as a constraint violation,
        // becomes an exception with SQLite's message.
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            Row row;
            for (int c = 0; c < count; ++c)
                row << Column(stmt.get(), c);
            rows << row;
        }
        if (rc != SQLITE_DONE)
            throw std::runtime_error(std::string(sqlite3_errmsg(FDb.get())) + " in: " + sql.toStdString());
        return rows;
    }

    QVariant Value(const QString& sql, const QVariantMap& params = {}) {
        const Rows rows = Select(sql, params);
        return rows.isEmpty() || rows[0].isEmpty() ? Null() : rows[0][0];
    }
    // Not limited to COUNT: it reads the first cell of any query as an integer, for example
    // PAI_EMPR of one company. When there is no row, Null() converts to 0.
    qint64 Count(const QString& sql, const QVariantMap& params = {}) {
        return Value(sql, params).toLongLong();
    }
    // SQLite reports the rows changed by the latest INSERT, UPDATE or DELETE, and a SELECT does
    // not reset that number. Call it directly after the statement of interest.
    int Changes() const { return sqlite3_changes(FDb.get()); }

    // Inserts the tables in list order inside one transaction, which spares a disk sync per row.
    // When a row fails, the exception leaves the transaction open, and its rows are dropped when
    // the connection closes.
    void Load(const QList<DemoTable>& tables) {
        Exec("BEGIN");
        for (const DemoTable& table : tables) {
            QStringList marks;
            for (int i = 0; i < table.Columns.size(); ++i)
                marks << "?";
            // One statement per table is prepared and reused for its rows. Three columns A, B and
            // C give INSERT INTO T (A,B,C) VALUES (?,?,?).
            Statement stmt = Prepare("INSERT INTO " + table.Name + " (" + table.Columns.join(",") +
                                     ") VALUES (" + marks.join(",") + ")");
            for (const Row& row : table.Rows) {
                // The check matters because sqlite3_reset keeps the bound values: a short row
                // would silently take its last cells from the row before it.
                if (row.size() != table.Columns.size())
                    throw std::runtime_error(table.Name.toStdString() + ": row and column counts differ");
                // SQLite numbers parameters from 1, the row's cells start at 0.
                for (int i = 0; i < row.size(); ++i)
                    Bind(stmt.get(), i + 1, row[i]);
                if (sqlite3_step(stmt.get()) != SQLITE_DONE)
                    throw std::runtime_error(table.Name.toStdString() + ": " + sqlite3_errmsg(FDb.get()));
                // A statement that has been stepped must be reset before it accepts new values, so
                // without this the second row of a table could not be bound.
                sqlite3_reset(stmt.get());
            }
        }
        Exec("COMMIT");
    }

private:
    // sqlite3_close_v2 accepts a null handle, and with statements still open it delays the real
    // close until they are finalized.
    struct CloseDb {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    struct Finalize {
        void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
    };
    using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

    // On failure SQLite leaves stmt null, so there is nothing to release before the throw. On
    // success ownership passes to the returned Statement.
    Statement Prepare(const QString& sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(FDb.get(), sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(FDb.get())) + " in: " + sql.toStdString());
        return Statement(stmt);
    }

    // Dates as ISO text, the way the suite's SQLite databases keep them.
    static void Bind(sqlite3_stmt* stmt, int index, const QVariant& v) {
        // Has to come before the switch, so that a cleared value becomes SQL NULL and does not
        // depend on its type, which the default branch might reject.
        if (VarIsClear(v)) {
            sqlite3_bind_null(stmt, index);
            return;
        }
        switch (v.typeId()) {
        // The integer types share one 64-bit bind; SQLite stores integers without regard to their
        // declared width.
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UInt:
            sqlite3_bind_int64(stmt, index, v.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(stmt, index, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. The local array is
            // gone before the statement is stepped, so a pointer without a copy would dangle.
            sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate:
            BindText(stmt, index, v.toDate().toString("yyyy-MM-dd"));
            break;
        case QMetaType::QDateTime:
            // Keeps whole seconds: 10 January 2025 at ten o'clock is stored as 2025-01-10
            // 10:00:00. Text of this form sorts in time order.
            BindText(stmt, index, v.toDateTime().toString("yyyy-MM-dd HH:mm:ss"));
            break;
        case QMetaType::QString:
            BindText(stmt, index, v.toString());
            break;
        default:
            // A type without a case stops the load, so a new kind of value in the demo data has to
            // be given a storage form here first.
            throw std::runtime_error(std::string("value of an unexpected type: ") + v.typeName());
        }
    }
    // The length passed is in bytes, not characters: Itagüí has 6 characters but 8 bytes in UTF-8.
    // The copy made by SQLITE_TRANSIENT is needed here too, since utf8 is local.
    static void BindText(sqlite3_stmt* stmt, int index, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    // Converts by the storage class of the value itself, not by the declared column type, because
    // SQLite types each value separately. Dates therefore come back as the ISO text that Bind
    // wrote, and NULL becomes Null().
    static QVariant Column(sqlite3_stmt* stmt, int c) {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER:
            return qint64(sqlite3_column_int64(stmt, c));
        case SQLITE_FLOAT:
            return sqlite3_column_double(stmt, c);
        case SQLITE_TEXT:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                     sqlite3_column_bytes(stmt, c));
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, c)),
                              sqlite3_column_bytes(stmt, c));
        default:
            return Null();
        }
    }

    std::unique_ptr<sqlite3, CloseDb> FDb;
};

// The tables that the key and type tests walk through. A table added to the schema is covered by
// those tests once its name is listed here.
const QStringList kTables = {"SO_UBIFI", "SO_UBIEM", "GN_EMPRE", "GN_USUAR", "GN_UEMPR", "GN_WEBSE",
                             "GN_DDIGI", "GN_DIGIF", "GN_PROGR", "GN_DGRAF", "GN_REGLA", "GN_LOGBO",
                             "GN_NOTAS", "GN_NFILE", "GN_CONOT", "GN_DREPO", "GN_CWORD", "GN_CCOST",
                             "GN_PAISE", "GN_DIVIP", "GN_ARBOL", "GN_ANIVE", "GN_NIVEL", "GN_NOMEN",
                             "NM_UBIFI", "NM_CONTR", "BI_EMPLE", "BI_CARGO", "SV_PERMI"};

// One column as the schema declares it. Type is the declaration text, such as CHAR(8), so
// comparisons are by exact spelling.
struct ColumnInfo {
    QString Name;
    QString Type;
    bool Key;
};

QList<ColumnInfo> TableInfo(Database& db, const QString& table) {
    QList<ColumnInfo> info;
    for (const Row& r : db.Select("PRAGMA table_info(" + table + ")"))
        info << ColumnInfo{r[1].toString(), r[2].toString(), r[5].toInt() > 0};
    return info;
}

// Points into the caller's list, which must outlive the result; null when no table has the name.
const DemoTable* Find(const QList<DemoTable>& tables, const QString& name) {
    for (const auto& t : tables)
        if (t.Name == name) return &t;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

class SchemaTest : public ::testing::Test {
protected:
    // Declared before FDb on purpose: members are destroyed in reverse order, so the database file
    // is closed before its directory is removed.
    QTemporaryDir FDir;
    std::unique_ptr<Database> FDb;
    // gtest creates a new fixture object for each test, so each one starts with a fresh file that
    // holds the schema and no demo rows. A failed assertion or an exception here keeps the test
    // body from running.
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FDb = std::make_unique<Database>(FDir.filePath("schema.db"));
        FDb->Exec(SchemaText());
    }
};

TEST_F(SchemaTest, EveryTableExistsWithItsPrimaryKey) {
    for (const QString& table : kTables) {
        SCOPED_TRACE(table.toStdString());
        const auto info = TableInfo(*FDb, table);
        ASSERT_FALSE(info.isEmpty()) << "missing table";
        // One key column is enough. The comparison below works both ways: a table that loses its
        // key fails, and so does GN_LOGBO if it is given one.
        const bool hasKey = std::any_of(info.begin(), info.end(), [](const ColumnInfo& c) { return c.Key; });
        // The change log is append-only and its writers fill eight columns by position.
        EXPECT_EQ(hasKey, table != "GN_LOGBO");
    }
}

TEST_F(SchemaTest, ColumnNameMeansTheSameTypeInEveryTable) {
    // Join columns must agree, or a join compares a number with a text on some engine. The audit
    // user is the one deliberate exception: fixed on the locations, variable on their employees.
    QHash<QString, QPair<QString, QString>> first;
    // The first table in kTables that has a column fixes the expected type, and each later table
    // is compared with it. If COD_EMPR is SMALLINT in SO_UBIFI, a table declaring it INTEGER is
    // reported together with SO_UBIFI.
    for (const QString& table : kTables) {
        for (const ColumnInfo& c : TableInfo(*FDb, table)) {
            if (c.Name == "ACT_USUA") continue;
            // The arrow on a QHash iterator reaches the stored value, here the pair of table and
            // type. So it->first is the table where the name was first met, not the hash key.
            auto it = first.find(c.Name);
            if (it == first.end())
                first.insert(c.Name, {table, c.Type});
            else
                EXPECT_EQ(c.Type, it->second) << c.Name.toStdString() << " in " << table.toStdString()
                                              << " and " << it->first.toStdString();
        }
    }
}

TEST_F(SchemaTest, FixedLayoutsAndDeclaredTypes) {
    // The change log is filled by position: kind, user, time, table, text, addresses, machine, employee.
    const auto log = TableInfo(*FDb, "GN_LOGBO");
    // Fatal because the checks below index the list up to 7. The number itself is part of the
    // contract: an INSERT without a column list must supply exactly as many values as the table
    // has columns.
    ASSERT_EQ(log.size(), 8);
    const QStringList firstFive = {"LOG_TIPO", "LOG_USUA", "LOG_FECH", "LOG_TABL", "LOG_REGI"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(log[i].Name, firstFive[i]);
    EXPECT_EQ(log[7].Type, "DOUBLE PRECISION");

    // Types the client datasets rely on (fixed versus variable strings, small integers, floats).
    struct Case {
        const char* Table;
        const char* Column;
        const char* Type;
    };
    // The text is compared as written in the script, so CHAR(8) and VARCHAR(8) count as different,
    // and so would a change of spacing inside a declaration.
    const Case cases[] = {
        {"SO_UBIFI", "ACT_USUA", "CHAR(8)"},
        {"SO_UBIEM", "ACT_USUA", "VARCHAR(8)"},
        {"SO_UBIFI", "COD_EMPR", "SMALLINT"},
        {"SO_UBIFI", "RMT_UBIF", "INTEGER"},
        {"SO_UBIFI", "IDE_ARBO", "CHAR(2)"},
        {"SO_UBIFI", "DIR_UBIC", "VARCHAR(200)"},
        {"SO_UBIFI", "EDI_FICI", "CHAR(50)"},
        {"SO_UBIFI", "COD_ZONA", "VARCHAR(4)"},
        {"SO_UBIEM", "COD_EMPL", "DOUBLE PRECISION"},
        {"SO_UBIEM", "NRO_CONT", "VARCHAR(12)"},
        {"GN_EMPRE", "NOM_EMPR", "CHAR(80)"},
        {"GN_EMPRE", "BMP_REPO", "BLOB"},
        {"GN_NOTAS", "LIT_NOTA", "TEXT"},
        {"GN_DREPO", "REP_PLAN", "BLOB"},
        {"GN_NOMEN", "COD_NOME", "CHAR(20)"},
        {"GN_NIVEL", "NOM_NIVE", "VARCHAR(90)"},
        {"SV_PERMI", "FLA_PERM", "CHAR(9)"},
        {"SV_PERMI", "COD_PROG", "VARCHAR(20)"},
    };
    for (const Case& c : cases) {
        const auto info = TableInfo(*FDb, c.Table);
        const auto it =
            std::find_if(info.begin(), info.end(), [&](const ColumnInfo& i) { return i.Name == c.Column; });
        // Fatal because the next line dereferences the iterator.
        ASSERT_NE(it, info.end()) << c.Table << "." << c.Column;
        EXPECT_EQ(it->Type, c.Type) << c.Table << "." << c.Column;
    }
    // The same column of users is a key in the rights table.
    const auto permi = TableInfo(*FDb, "SV_PERMI");
    // table_info lists columns in declaration order, so this requires the first two columns of the
    // table to belong to its key.
    EXPECT_TRUE(permi[0].Key && permi[1].Key);
}

// ---------------------------------------------------------------------------------------------
// The default demo, generated and inserted once for the tests that only read it.

class DemoTest : public ::testing::Test {
protected:
    // Pointers and not objects, so that TearDownTestSuite decides when and in which order the two
    // are destroyed.
    static inline QTemporaryDir* Dir = nullptr;
    static inline Database* Db = nullptr;
    static inline QList<DemoTable> Tables;

    // Builds the shared database once, since generating and loading for each test would repeat the
    // same work. Tests that write must use Begin and Rollback, or the tests after them would see
    // their rows.
    static void SetUpTestSuite() {
        Dir = new QTemporaryDir;
        Db = new Database(Dir->filePath("demo.db"));
        Db->Exec(SchemaText());
        Tables = GenerateDemoData(DemoOptions{});
        Db->Load(Tables);
    }
    static void TearDownTestSuite() {
        // The database goes first, so its file is closed before the temporary directory is
        // deleted. Clearing the pointers lets SetUp detect a database that is not there.
        delete Db;
        delete Dir;
        Db = nullptr;
        Dir = nullptr;
    }
    void SetUp() override { ASSERT_NE(Db, nullptr); }
    // Statements that change the database run inside a transaction that is rolled back.
    void Begin() { Db->Exec("SAVEPOINT t"); }
    // ROLLBACK TO undoes the changes but leaves the savepoint and its transaction open. RELEASE
    // then ends both; without it the next Begin would nest inside the old transaction.
    void Rollback() { Db->Exec("ROLLBACK TO t; RELEASE t"); }
};

TEST_F(DemoTest, EveryGeneratedRowIsStored) {
    // A name that appeared twice would put two sets of rows in one table, and the row count below
    // would match neither of them.
    QSet<QString> seen;
    for (const DemoTable& t : Tables) {
        EXPECT_FALSE(seen.contains(t.Name)) << t.Name.toStdString() << " appears twice";
        seen.insert(t.Name);
        EXPECT_FALSE(t.Rows.isEmpty()) << t.Name.toStdString();
        EXPECT_EQ(Db->Count("SELECT COUNT(*) FROM " + t.Name), t.Rows.size()) << t.Name.toStdString();
    }
}

TEST_F(DemoTest, TablesComeAfterTheTablesTheyReference) {
    // Pairs of child and parent. Load inserts the tables in list order, so an engine that enforces
    // foreign keys needs the parent's rows in place before the child's.
    const QList<QPair<QString, QString>> references = {
        {"GN_DIVIP", "GN_PAISE"}, {"GN_EMPRE", "GN_PAISE"}, {"GN_UEMPR", "GN_USUAR"},
        {"GN_UEMPR", "GN_EMPRE"}, {"SV_PERMI", "GN_USUAR"}, {"GN_DDIGI", "GN_PROGR"},
        {"GN_CCOST", "GN_EMPRE"}, {"GN_ANIVE", "GN_ARBOL"}, {"GN_ANIVE", "GN_NIVEL"},
        {"BI_EMPLE", "GN_EMPRE"}, {"NM_CONTR", "BI_EMPLE"}, {"NM_CONTR", "BI_CARGO"},
        {"NM_CONTR", "GN_ANIVE"}, {"NM_CONTR", "GN_CCOST"}, {"SO_UBIFI", "GN_ANIVE"},
        {"SO_UBIFI", "NM_UBIFI"}, {"SO_UBIFI", "GN_DIVIP"}, {"SO_UBIEM", "SO_UBIFI"},
        {"SO_UBIEM", "NM_CONTR"}, {"GN_CONOT", "GN_NOTAS"}, {"GN_CONOT", "BI_EMPLE"}};
    QHash<QString, int> position;
    for (int i = 0; i < Tables.size(); ++i)
        position.insert(Tables[i].Name, i);
    for (const auto& [child, parent] : references) {
        // Checked first because operator[] on a QHash inserts a missing name with 0, which would
        // make an absent parent look like the first table in the list.
        ASSERT_TRUE(position.contains(child) && position.contains(parent))
            << child.toStdString() << " " << parent.toStdString();
        EXPECT_LT(position[parent], position[child])
            << child.toStdString() << " before " << parent.toStdString();
    }
}

TEST_F(DemoTest, CompaniesUsersAndRights) {
    // Company 1 in country 1 (street nomenclature), company 2 elsewhere; one default company.
    EXPECT_EQ(Db->Count("SELECT COUNT(*) FROM GN_EMPRE"), 2);
    // Count reads the country code itself here, not a number of rows.
    EXPECT_EQ(Db->Count("SELECT PAI_EMPR FROM GN_EMPRE WHERE COD_EMPR = 1"), 1);
    EXPECT_NE(Db->Count("SELECT PAI_EMPR FROM GN_EMPRE WHERE COD_EMPR = 2"), 1);
    EXPECT_EQ(Db->Count("SELECT COUNT(*) FROM GN_EMPRE WHERE EMP_DEFA = 'S'"), 1);
    EXPECT_GT(Db->Count("SELECT COUNT(*) FROM GN_NOMEN WHERE NOM_ADIC = 'N'"), 0);
    EXPECT_GT(Db->Count("SELECT COUNT(*) FROM GN_NOMEN WHERE NOM_ADIC = 'S'"), 0);

    // The company logo is a whole bitmap file.
    const QByteArray logo = Db->Value("SELECT BMP_REPO FROM GN_EMPRE WHERE COD_EMPR = 1").toByteArray();
    // A bitmap starts with a 14-byte file header and usually a 40-byte information header, 54 in
    // all, so a file with pixels is longer. The assertion also protects the byte access below.
    ASSERT_GT(logo.size(), 54);
    EXPECT_TRUE(logo.startsWith("BM"));
    // The file header stores the total size in bytes 2 to 5, lowest byte first: 36 04 00 00 in hex
    // reads as 0x0436, or 1078. The top byte is widened to quint32 before the shift, because as a
    // signed int a value of 128 or more would run into the sign bit.
    const quint32 declared =
        quint8(logo[2]) | quint8(logo[3]) << 8 | quint8(logo[4]) << 16 | quint32(quint8(logo[5])) << 24;
    EXPECT_EQ(declared, quint32(logo.size()));

    for (const char* type : {"C", "D", "A"})
        EXPECT_GT(Db->Count("SELECT COUNT(*) FROM SV_PERMI WHERE COD_PROG = 'ZPelmar' AND TIP_USUA = :T",
                            {{"T", type}}),
                  0)
            << type;
    const Rows admin = Db->Select(
        "SELECT TIP_USUA, FLA_PERM FROM SV_PERMI WHERE COD_USUA = 'ADMIN' AND COD_PROG = 'ZPelmar'");
    ASSERT_EQ(admin.size(), 1);
    EXPECT_EQ(admin[0][0].toString(), "C");
    EXPECT_EQ(admin[0][1].toString(), "SSSSSSSSS");
    // One row per company: the administrator may work in both.
    EXPECT_EQ(Db->Count("SELECT COUNT(*) FROM GN_UEMPR WHERE COD_USUA = 'ADMIN'"), 2);
    // A user of company 2 only, and a read-only configured user.
    EXPECT_GT(Db->Count("SELECT COUNT(*) FROM GN_UEMPR U WHERE COD_EMPR = 2 AND NOT EXISTS "
                        "(SELECT 1 FROM GN_UEMPR O WHERE O.COD_USUA = U.COD_USUA AND O.COD_EMPR <> 2)"),
              0);
    // The pattern fixes the first four flags, three N and then S, and leaves the other five open.
    EXPECT_GT(Db->Count("SELECT COUNT(*) FROM SV_PERMI WHERE TIP_USUA = 'C' AND FLA_PERM LIKE 'NNNS%'"), 0);
    // Flags are nine letters S or N; rights and company rights name real users and companies.
    for (const Row& r : Db->Select("SELECT FLA_PERM FROM SV_PERMI"))
        EXPECT_TRUE(QRegularExpression("^[SN]{9}$").match(r[0].toString()).hasMatch())
            << r[0].toString().toStdString();
    // The reference checks in these tests have this shape: count the rows for which NOT EXISTS
    // finds no partner and expect 0. A failure then shows how many rows are orphaned.
    EXPECT_EQ(Db->Count("SELECT COUNT(*) FROM SV_PERMI P WHERE NOT EXISTS (SELECT 1 FROM GN_USUAR U WHERE "
                        "U.COD_USUA = P.COD_USUA)"),
              0);
    EXPECT_EQ(Db->Count("SELECT COUNT(*) FROM GN_UEMPR P WHERE NOT EXISTS (SELECT 1 FROM GN_EMPRE E WHERE "
                        "E.COD_EMPR = P.COD_EMPR)"),
              0);
    // No mailbox password is shipped.
    EXPECT_EQ(Db->Count("SELECT COUNT(*) FROM GN_USUAR WHERE PAS_MBOX <> ''"), 0);

    // The programs the form links to have paths.
    for (const char* program : {"ZPelmar", "ZGnCcost", "ZNmUbifi"})
        EXPECT_FALSE(Db->Value("SELECT RUT_PROG FROM GN_PROGR WHERE COD_PROG = :P", {{"P", program}})
                         .toString()
                         .isEmpty())
            << program;
}

TEST_F(DemoTest, OrganisationTreesHangTogether) {
    for (int company : {1, 2}) {
        SCOPED_TRACE(company);
        const QVariantMap p{{"E", company}};
        // One capture tree of kind BI, at least four levels deep, with its declared depth.
        const Rows trees = Db->Select("SELECT COD_ARBO, CAN_NIVE FROM GN_ARBOL WHERE COD_EMPR = :E AND "
                                      "IDE_ARBO = 'BI' AND CAP_FIJA = 'S'",
                                      p);
        // Fatal because trees[0] supplies the tree number for the depth query and the declared
        // depth.
        ASSERT_EQ(trees.size(), 1);
        const QVariantMap t{{"E", company}, {"A", trees[0][0]}};
        // The deepest level in use must equal CAN_NIVE, so a tree that declares 5 levels needs at
        // least one node at level 5 and none below it.
        const qint64 depth =
            Db->Count("SELECT MAX(NUM_NIVE) FROM GN_ANIVE WHERE COD_EMPR = :E AND COD_ARBO = :A", t);
        EXPECT_GE(depth, 4);
        EXPECT_EQ(depth, trees[0][1].toLongLong());
        // Every parent exists one level up; every node's level value is in the catalogue.
        EXPECT_EQ(
            Db->Count("SELECT COUNT(*) FROM GN_ANIVE C WHERE COD_EMPR = :E AND RMT_ANTE <> 0 AND NOT EXISTS "
                      "(SELECT 1 FROM GN_ANIVE P WHERE P.COD_EMPR = C.COD_EMPR AND P.COD_ARBO = C.COD_ARBO "
                      " AND P.RMT_ANIV = C.RMT_ANTE AND P.NUM_NIVE = C.NUM_NIVE - 1)",
                      p),
            0);
        // Together with the parent check above this rules out cycles: each step up lowers the
        // level by one, so a node at level 4 passes 3, 2 and 1 and ends at a root, the only place
        // where the parent is 0.
        EXPECT_EQ(
            Db->Count("SELECT COUNT(*) FROM GN_ANIVE WHERE COD_EMPR = :E AND RMT_ANTE = 0 AND NUM_NIVE <> 1",
                      p),
            0);
        // Nodes hold no name of their own. The pickers join them to GN_NIVEL on these six columns
        // with an inner join, so a node without a catalogue row would vanish from the tree.
        EXPECT_EQ(
            Db->Count("SELECT COUNT(*) FROM GN_ANIVE A WHERE COD_EMPR = :E AND NOT EXISTS (SELECT 1 FROM "
                      "GN_NIVEL N "
                      "WHERE N.COD_EMPR = A.COD_EMPR AND N.COD_ARBO = A.COD_ARBO AND N.IDE_ARBO = A.IDE_ARBO "
                      "AND N.NUM_NIVE = A.NUM_NIVE AND N.COD_NIVE = A.COD_NIVE AND N.IDE_NIVE = A.IDE_NIVE)",
                      p),
            0);
        // Node keys are unique in the company, across its trees.
        EXPECT_EQ(
            Db->Count("SELECT COUNT(*) - COUNT(DISTINCT RMT_ANIV) FROM GN_ANIVE WHERE COD_EMPR = :E", p), 0);
    }
    // Cost centres and zones of company 1, and place names with their accents.
    EXPECT_GE(Db->Count("SELECT COUNT(*) FROM GN_CCOST WHERE COD_EMPR = 1"), 5);
    EXPECT_GE(Db->Count("SELECT COUNT(*) FROM NM_UBIFI WHERE COD_EMPR = 1"), 3);
    // Municipality 0 is the row of the department itself; the department queries further down
    // select on COD_MPIO = 0 in the same way.
    EXPECT_EQ(Db->Value("SELECT NOM_MPIO FROM GN_DIVIP WHERE COD_PAIS = 1 AND COD_DPTO = 11 AND COD_MPIO = 0")
                  .toString(),
              QString::fromUtf8("Bogotá D.C."));
    EXPECT_GT(Db->Count("SELECT COUNT(*) FROM GN_DIVIP WHERE COD_LOCA <> 0"), 0);
}

TEST(DemoLargeSite, LocationsAskedForShareTheEmployeesOfTheirDependencies) {
    // Declared before db, so the database is closed before the directory is removed. This test has
    // its own database because it changes the generator's options.
    QTemporaryDir dir;
    Database db(dir.filePath("large.db"));
    db.Exec(SchemaText());
    DemoOptions options;
    options.Employees = 3000;
    options.Locations = 1000;
    db.Load(GenerateDemoData(options));
    // The requested 1000 locations are split four to one between the companies, 800 and 200.
    EXPECT_EQ(db.Count("SELECT COUNT(*) FROM SO_UBIFI WHERE COD_EMPR = 1"), 800);
    EXPECT_EQ(db.Count("SELECT COUNT(*) FROM SO_UBIFI WHERE COD_EMPR = 2"), 200);
    // Every assigned contract sits at a location of its own dependency and cost centre, once.
    EXPECT_EQ(db.Count("SELECT COUNT(*) FROM SO_UBIEM E JOIN SO_UBIFI U ON U.COD_EMPR = E.COD_EMPR AND "
                       "U.RMT_UBIF = E.RMT_UBIF JOIN NM_CONTR C ON C.COD_EMPR = E.COD_EMPR AND C.COD_EMPL = "
                       "E.COD_EMPL AND C.NRO_CONT = E.NRO_CONT WHERE C.RMT_NIVE <> U.RMT_NIVE OR C.COD_CCOS <> "
                       "U.COD_CCOS"),
              0);
    // Groups the assignments by contract over all locations, so a contract listed at two different
    // places is found as well as one listed twice at the same place.
    EXPECT_EQ(db.Count("SELECT COUNT(*) FROM (SELECT COD_EMPR, COD_EMPL, NRO_CONT FROM SO_UBIEM GROUP BY "
                       "COD_EMPR, COD_EMPL, NRO_CONT HAVING COUNT(*) > 1)"),
              0);
    // The employees are spread: far more locations have some than there are working dependencies.
    const qint64 dependencies = db.Count("SELECT COUNT(DISTINCT RMT_NIVE) FROM SO_UBIFI WHERE COD_EMPR = 1");
    // If each dependency kept its people in a single location, the count could not exceed the
    // number of dependencies. Requiring more than twice that number proves that people are shared
    // out among the locations of a dependency.
    EXPECT_GT(db.Count("SELECT COUNT(DISTINCT RMT_UBIF) FROM SO_UBIEM WHERE COD_EMPR = 1"), 2 * dependencies);
}

TEST_F(DemoTest, EmployeesContractsAndLocationsReferenceExistingRows) {
    // Covers both companies together; 300 is what the default options produce.
    EXPECT_EQ(Db->Count("SELECT COUNT(*) FROM BI_EMPLE"), 300);
    EXPECT_GT(Db->Count("SELECT COUNT(*) FROM BI_EMPLE WHERE COD_EMPR = 2"), 0);
    EXPECT_GT(Db->Count("SELECT COUNT(*) FROM NM_CONTR WHERE IND_ACTI = 'A'"), 150);
    EXPECT_GT(Db->Count("SELECT COUNT(*) FROM NM_CONTR WHERE IND_ACTI <> 'A'"), 10);
    // Contracts: employee, position, cost centre and dependency exist, and the level columns are the
    // level values on the path from the root down to the dependency (0 below it).
    EXPECT_EQ(Db->Count("SELECT COUNT(*) FROM NM_CONTR C WHERE NOT EXISTS (SELECT 1 FROM BI_EMPLE E "
                        "WHERE E.COD_EMPR = C.COD_EMPR AND E.COD_EMPL = C.COD_EMPL)"),
              0);
    EXPECT_EQ(Db->Count("SELECT COUNT(*) FROM NM_CONTR C WHERE NOT EXISTS (SELECT 1 FROM BI_CARGO B "
                        "WHERE B.COD_EMPR = C.COD_EMPR AND B.COD_CARG = C.COD_CARG)"),
              0);
    EXPECT_EQ(Db->Count("SELECT COUNT(*) FROM NM_CONTR C WHERE NOT EXISTS (SELECT 1 FROM GN_CCOST G "
                        "WHERE G.COD_EMPR = C.COD_EMPR AND G.COD_CCOS = C.COD_CCOS)"),
              0);
    // Contracts and locations store the same kind of path, a dependency in RMT_NIVE and its
    // ancestors' codes in COD_NIV1 to COD_NIV7, so one walk checks both tables.
    for (const char* table : {"NM_CONTR", "SO_UBIFI"}) {
        SCOPED_TRACE(table);
        const Rows rows =
            Db->Select(QString("SELECT COD_EMPR, RMT_NIVE, COD_NIV1, COD_NIV2, COD_NIV3, COD_NIV4, COD_NIV5, "
                               "COD_NIV6, COD_NIV7 FROM %1")
                           .arg(table));
        ASSERT_FALSE(rows.isEmpty());
        for (const Row& r : rows) {
            // Indexed by level number, with slot 0 unused. A dependency 12 at level 3, below 4 and
            // below 2, gives 2, 4, 12 in slots 1 to 3 and leaves 0 in the rest, which is what the
            // stored columns must hold.
            qint64 levels[8] = {0, 0, 0, 0, 0, 0, 0, 0};
            QVariant node = r[1];
            int steps = 0;
            // Climbs from the dependency to the root, where the parent is 0. The step limit ends
            // the loop if the parent links ever form a circle.
            while (node.toLongLong() != 0 && steps++ < 8) {
                // Looks the node up by company and key without naming the tree. That works because
                // node keys are unique across a company's trees, as the tree test checks.
                const Rows n = Db->Select(
                    "SELECT NUM_NIVE, COD_NIVE, RMT_ANTE FROM GN_ANIVE WHERE COD_EMPR = :E AND RMT_ANIV = :N",
                    {{"E", r[0]}, {"N", node}});
                ASSERT_EQ(n.size(), 1) << "node " << node.toLongLong();
                // The node's own level chooses the slot, so it must lie between 1 and 7.
                levels[n[0][0].toInt()] = n[0][1].toLongLong();
                node = n[0][2];
            }
            // The row starts with company and dependency, so level 1 is in r[2] and level 7 in
            // r[8].
            for (int level = 1; level <= 7; ++level)
                ASSERT_EQ(r[1 + level].toLongLong(), levels[level]) << "level " << level;
        }
    }
    // Locations: cost centre, zone and place exist; most have employees; one has no place yet.
    EXPECT_EQ(Db->Count("SELECT COUNT(*) FROM SO_UBIFI U WHERE NOT EXISTS (SELECT 1 FROM GN_CCOST C "
                        "WHERE C.COD_EMPR = U.COD_EMPR AND C.COD_CCOS = U.COD_CCOS)"),
              0);
    EXPECT_EQ(Db->Count("SELECT COUNT(*) FROM SO_UBIFI U WHERE NOT EXISTS (SELECT 1 FROM NM_UBIFI Z "
                        "WHERE Z.COD_EMPR = U.COD_EMPR AND Z.COD_UBIF = U.COD_ZONA)"),
              0);
    // Locations without a country are left out here and counted by the next check. COD_LOCA = 0
    // demands the row of the municipality itself, not one of its localities.
    EXPECT_EQ(
        Db->Count("SELECT COUNT(*) FROM SO_UBIFI U WHERE COD_PAIS IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
                  "GN_DIVIP D WHERE D.COD_PAIS = U.COD_PAIS AND D.COD_DPTO = U.COD_DPTO AND D.COD_MPIO = "
                  "U.COD_MPIO "
                  "AND D.COD_LOCA = 0)"),
        0);
    EXPECT_GT(Db->Count("SELECT COUNT(*) FROM SO_UBIFI WHERE COD_PAIS IS NULL"), 0);
    // The division is on integers: with 25 locations the bound is 12, so at least 13 must have
    // employees, which is still more than half.
    EXPECT_GT(Db->Count("SELECT COUNT(DISTINCT RMT_UBIF) FROM SO_UBIEM WHERE COD_EMPR = 1"),
              Db->Count("SELECT COUNT(*) FROM SO_UBIFI WHERE COD_EMPR = 1") / 2);
    // Assigned employees are active contracts of the location's unit, each contract once.
    EXPECT_EQ(
        Db->Count("SELECT COUNT(*) FROM SO_UBIEM S WHERE NOT EXISTS (SELECT 1 FROM NM_CONTR C, SO_UBIFI U "
                  "WHERE C.COD_EMPR = S.COD_EMPR AND C.COD_EMPL = S.COD_EMPL AND C.NRO_CONT = S.NRO_CONT "
                  "AND C.IND_ACTI = 'A' AND U.COD_EMPR = S.COD_EMPR AND U.RMT_UBIF = S.RMT_UBIF "
                  "AND U.RMT_NIVE = C.RMT_NIVE AND U.COD_CCOS = C.COD_CCOS AND U.COD_NIV1 = C.COD_NIV1)"),
        0);
    // COUNT(DISTINCT ...) takes a single expression in SQLite, so the three key parts are joined
    // into one text. The slashes keep them apart: without them 1 and 23 would look the same as 12
    // and 3.
    EXPECT_EQ(
        Db->Count(
            "SELECT COUNT(*) - COUNT(DISTINCT COD_EMPR || '/' || COD_EMPL || '/' || NRO_CONT) FROM SO_UBIEM"),
        0);
}

TEST_F(DemoTest, LocationsCarryContactCapacityAndClosing) {
    // NULL needs its own test, because NULL NOT IN ('S', 'N') is itself NULL and the row would not
    // be counted.
    EXPECT_EQ(Db->Count("SELECT COUNT(*) FROM SO_UBIFI WHERE IND_ACTI IS NULL OR IND_ACTI NOT IN ('S', 'N')"), 0);
    // One or two closed, each with its date, none with people still assigned; the open ones have none.
    const qint64 closed = Db->Count("SELECT COUNT(*) FROM SO_UBIFI WHERE IND_ACTI = 'N'");
    EXPECT_GE(closed, 1);
    EXPECT_LE(closed, 2);
    // Each comparison in parentheses yields 0 or 1, so <> finds the rows where they disagree:
    // closed without a date, or open with one.
    EXPECT_EQ(Db->Count("SELECT COUNT(*) FROM SO_UBIFI WHERE (IND_ACTI = 'N') <> (FEC_CIER IS NOT NULL)"), 0);
    EXPECT_EQ(Db->Count("SELECT COUNT(*) FROM SO_UBIEM E, SO_UBIFI U WHERE U.COD_EMPR = E.COD_EMPR "
                        "AND U.RMT_UBIF = E.RMT_UBIF AND U.IND_ACTI = 'N'"),
              0);
    // Some locations have a capacity, a few hold more people than it.
    const QString headcount = "(SELECT COUNT(*) FROM SO_UBIEM E WHERE E.COD_EMPR = U.COD_EMPR AND E.RMT_UBIF = U.RMT_UBIF)";
    const qint64 locations = Db->Count("SELECT COUNT(*) FROM SO_UBIFI");
    const qint64 withCapacity = Db->Count("SELECT COUNT(*) FROM SO_UBIFI WHERE CAP_MAXI IS NOT NULL");
    EXPECT_GT(withCapacity, locations / 3);
    EXPECT_LT(withCapacity, locations);
    // The subquery text refers to U, so the outer query has to give SO_UBIFI that alias. Locations
    // without a capacity drop out by themselves, since a comparison with NULL is not true.
    const qint64 over = Db->Count("SELECT COUNT(*) FROM SO_UBIFI U WHERE CAP_MAXI < " + headcount);
    EXPECT_GE(over, 1);
    EXPECT_LT(over, withCapacity / 2);
    EXPECT_EQ(Db->Count("SELECT COUNT(*) FROM SO_UBIFI WHERE CAP_MAXI < 0"), 0);
    // Phones on the company's switchboard, e-mails on its domain.
    EXPECT_GT(Db->Count("SELECT COUNT(*) FROM SO_UBIFI WHERE TEL_UBIC LIKE '(601) 742 11__' AND COD_EMPR = 1"), 0);
    EXPECT_GT(Db->Count("SELECT COUNT(*) FROM SO_UBIFI WHERE EMA_UBIC LIKE 'ubicacion%@pacifico.com.ec' AND COD_EMPR = 2"), 0);
    // The pattern asks for at least one character before the @, between the @ and a dot, and after
    // that dot. Locations without an e-mail are not counted.
    EXPECT_EQ(Db->Count("SELECT COUNT(*) FROM SO_UBIFI WHERE EMA_UBIC NOT LIKE '_%@_%._%'"), 0);
}

// The statements of the location form, its pickers and the framework, as they are sent.
TEST_F(DemoTest, ModuleStatementsRunAgainstTheSchema) {
    // The lambda runs at once so that loc can be const. It reports a missing row as an empty map,
    // because gtest's ASSERT macros return without a value and cannot be used in a lambda that
    // returns a map; the assertion follows outside.
    const QVariantMap loc = [&] {
        const Rows r =
            Db->Select("SELECT U.RMT_UBIF, U.COD_ARBO, U.IDE_ARBO, U.COD_NIV1, U.COD_CCOS, U.RMT_NIVE, "
                       "U.COD_ZONA FROM SO_UBIFI U WHERE U.COD_EMPR = 1 AND EXISTS (SELECT 1 FROM SO_UBIEM E "
                       "WHERE E.COD_EMPR = U.COD_EMPR AND E.RMT_UBIF = U.RMT_UBIF) ORDER BY U.RMT_UBIF");
        return r.isEmpty() ? QVariantMap{}
                           : QVariantMap{{"RMT_UBIF", r[0][0]}, {"COD_ARBO", r[0][1]}, {"IDE_ARBO", r[0][2]},
                                         {"COD_NIV1", r[0][3]}, {"COD_CCOS", r[0][4]}, {"RMT_NIVE", r[0][5]},
                                         {"COD_ZONA", r[0][6]}};
    }();
    ASSERT_FALSE(loc.isEmpty());
    // Kept as text because the statements below paste these values into the SQL, as the form does,
    // and do not bind them.
    const QString niv1 = loc["COD_NIV1"].toString(), arbo = loc["COD_ARBO"].toString(),
                  ccos = loc["COD_CCOS"].toString(), rmtNive = loc["RMT_NIVE"].toString();
    // value(0) gives an empty row when the query finds nothing, so the size check below fails in
    // place of an invalid index.
    const Row employee =
        Db->Select("SELECT COD_EMPL, NRO_CONT FROM SO_UBIEM WHERE COD_EMPR = 1 AND RMT_UBIF = :U",
                   {{"U", loc["RMT_UBIF"]}})
            .value(0);
    ASSERT_EQ(employee.size(), 2);

    struct Case {
        const char* Name;
        QString Sql;
        QVariantMap Params;
    };
    // Each entry must prepare, accept its named parameters and return at least one row. The
    // parameter values were chosen to match the demo data, such as department 11 and municipality
    // 1 for the localities, so a change in the generator may call for other values here.
    const QList<Case> cases = {
        {"master", "select * from so_ubifi WHERE COD_EMPR = 1", {}},
        {"employees of a location",
         "SELECT * FROM SO_UBIEM\nWHERE COD_EMPR = :COD_EMPR\nAND RMT_UBIF = :RMT_UBIF",
         {{"COD_EMPR", 1}, {"RMT_UBIF", loc["RMT_UBIF"]}}},
        {"company",
         "SELECT NOM_EMPR, NIT_EMPR, BMP_REPO\nFROM GN_EMPRE\nWHERE COD_EMPR = :P_COD_EMPR",
         {{"P_COD_EMPR", 1}}},
        {"position of a contract",
         "SELECT B.COD_CARG, B.NOM_CARG\nFROM NM_CONTR A, BI_CARGO B\nWHERE A.COD_EMPR = B.COD_EMPR\n  AND "
         "A.COD_CARG = "
         "B.COD_CARG\n  AND A.COD_EMPR = :P_COD_EMPR\n  AND A.COD_EMPL = :P_COD_EMPL\n  AND A.NRO_CONT = "
         ":P_NRO_CONT",
         {{"P_COD_EMPR", 1}, {"P_COD_EMPL", employee[0]}, {"P_NRO_CONT", employee[1]}}},
        {"cost centre name",
         "SELECT NOM_CCOS FROM GN_CCOST WHERE COD_CCOS = " + ccos + " AND  COD_EMPR = 1",
         {}},
        {"zone name",
         "SELECT NOM_UBIF FROM NM_UBIFI WHERE COD_UBIF = " + loc["COD_ZONA"].toString() +
             " AND  COD_EMPR = 1",
         {}},
        {"country name", " SELECT NOM_PAIS FROM GN_PAISE WHERE COD_PAIS =:COD_PAIS ", {{"COD_PAIS", 1}}},
        {"department name",
         "SELECT NOM_MPIO FROM GN_DIVIP WHERE COD_PAIS =:COD_PAIS AND COD_DPTO =:COD_DPTO AND COD_MPIO "
         "=:COD_MPIO",
         {{"COD_PAIS", 1}, {"COD_DPTO", 5}, {"COD_MPIO", 0}}},
        {"branch name",
         "SELECT NOM_NIVE\nFROM GN_NIVEL\nWHERE COD_EMPR = 1 AND\n      COD_ARBO = " + arbo +
             " AND\n      IDE_ARBO = 'BI' AND\n"
             "      COD_NIVE = " +
             niv1,
         {}},
        {"dependency name",
         "SELECT NOM_NIVE\nFROM GN_ANIVE B, GN_NIVEL C\nWHERE B.COD_EMPR = C.COD_EMPR AND\n\t   B.COD_ARBO = "
         "C.COD_ARBO AND\n"
         "\t   B.IDE_ARBO = C.IDE_ARBO AND\n\t   B.NUM_NIVE = C.NUM_NIVE AND\n\t   B.COD_NIVE = C.COD_NIVE "
         "AND\n"
         "\t   B.IDE_NIVE = C.IDE_NIVE AND\n\t   B.COD_EMPR = 1 AND\n\t   B.RMT_ANIV = " +
             rmtNive,
         {}},
        {"cost centre picker", "SELECT COD_CCOS, NOM_CCOS\n  FROM GN_CCOST\n WHERE COD_EMPR = 1", {}},
        {"branch picker",
         "SELECT COD_NIVE, NOM_NIVE, COD_ARBO, IDE_ARBO FROM GN_NIVEL WHERE COD_EMPR = 1  AND COD_ARBO IN "
         "(SELECT COD_ARBO "
         "FROM GN_ARBOL WHERE COD_EMPR = GN_NIVEL.COD_EMPR AND CAP_FIJA = 'S' AND IDE_ARBO = 'BI')   AND "
         "IDE_ARBO = 'BI'   "
         "AND NUM_NIVE = 1 ",
         {}},
        {"dependency picker",
         "SELECT DISTINCT A.RMT_NIVE, C.NOM_NIVE FROM NM_CONTR A, GN_ANIVE B, GN_NIVEL C WHERE A.COD_EMPR = "
         "1  AND "
         "B.COD_EMPR = A.COD_EMPR AND B.RMT_ANIV = A.RMT_NIVE   AND C.COD_EMPR = B.COD_EMPR AND C.COD_NIVE = "
         "B.COD_NIVE "
         "AND C.COD_ARBO = B.COD_ARBO   AND C.IDE_ARBO = B.IDE_ARBO AND C.NUM_NIVE = B.NUM_NIVE   AND "
         "A.COD_NIV1 = " +
             niv1 + "  AND A.COD_ARBO = " + arbo + "  AND A.IDE_ARBO = 'BI'  AND A.IND_ACTI = 'A' ",
         {}},
        {"zone picker", "SELECT COD_UBIF, NOM_UBIF\n  FROM NM_UBIFI\n WHERE COD_EMPR = 1", {}},
        {"employee picker",
         "SELECT DISTINCT BE.COD_EMPL, BE.APE_EMPL, BE.NOM_EMPL, NC.NRO_CONT FROM BI_EMPLE BE, NM_CONTR NC "
         "WHERE "
         "BE.COD_EMPR = NC.COD_EMPR AND BE.COD_EMPL = NC.COD_EMPL AND NC.COD_EMPR = 1 AND NC.IND_ACTI = 'A'",
         {}},
        {"capture tree",
         "SELECT COD_ARBO FROM GN_ARBOL  WHERE COD_EMPR = :P_COD_EMPR     AND IDE_ARBO = 'BI'    AND "
         "CAP_FIJA = 'S' ",
         {{"P_COD_EMPR", 1}}},
        {"levels of a dependency",
         "SELECT COD_NIVE, NUM_NIVE, RMT_ANTE\nFROM GN_ANIVE\nWHERE COD_EMPR = 1\n  AND IDE_ARBO = 'BI'\n  "
         "AND RMT_ANIV = " +
             rmtNive,
         {}},
        {"trees to choose",
         " SELECT * FROM GN_ARBOL            WHERE (IDE_ARBO = :P_IDE_ARBO)     AND (CAP_FIJA = 'S') AND "
         "(COD_EMPR = :P_COD_EMPR)",
         {{"P_IDE_ARBO", "BI"}, {"P_COD_EMPR", 1}}},
        {"fixed tree",
         " SELECT * FROM GN_ARBOL            WHERE (COD_EMPR = :P_COD_EMPR)     AND (IDE_ARBO = :P_IDE_ARBO) "
         "    "
         "AND (COD_ARBO = :P_COD_ARBO)     AND (CAP_FIJA = 'S')",
         {{"P_IDE_ARBO", "BI"}, {"P_COD_EMPR", 1}, {"P_COD_ARBO", loc["COD_ARBO"]}}},
        {"countries", "SELECT COD_PAIS, NOM_PAIS\nFROM GN_PAISE\nORDER BY NOM_PAIS", {}},
        {"departments",
         "SELECT COD_PAIS, COD_DPTO, COD_MPIO, COD_LOCA, NOM_MPIO\nFROM GN_DIVIP\nWHERE COD_PAIS = "
         ":PSM_COD_PAIS\n  AND "
         "COD_DPTO <> 0\n  AND COD_MPIO = 0\n  AND COD_LOCA = 0\nORDER BY NOM_MPIO",
         {{"PSM_COD_PAIS", 1}}},
        {"municipalities",
         "SELECT COD_PAIS, COD_DPTO, COD_MPIO, COD_LOCA, NOM_MPIO\nFROM GN_DIVIP\nWHERE COD_PAIS = "
         ":PSM_COD_PAIS\n     AND "
         "COD_DPTO = :PSM_COD_DPTO\n     AND COD_MPIO <> 0\n     AND COD_LOCA = 0\nORDER BY NOM_MPIO",
         {{"PSM_COD_PAIS", 1}, {"PSM_COD_DPTO", 5}}},
        {"localities",
         "SELECT COD_PAIS, COD_DPTO, COD_MPIO, COD_LOCA, NOM_MPIO\nFROM GN_DIVIP\nWHERE COD_PAIS = "
         ":PSM_COD_PAIS\n     AND "
         "COD_DPTO = :PSM_COD_DPTO\n     AND COD_MPIO = :PSM_COD_MPIO\n     AND COD_LOCA <> 0\nORDER BY "
         "NOM_MPIO",
         {{"PSM_COD_PAIS", 1}, {"PSM_COD_DPTO", 11}, {"PSM_COD_MPIO", 1}}},
        {"place search",
         "SELECT D.COD_PAIS, D.COD_DPTO, D.COD_MPIO, D.COD_LOCA, D.NOM_MPIO\nFROM GN_DIVIP D, GN_PAISE "
         "P\nWHERE D.COD_PAIS = "
         "P.COD_PAIS AND\nUPPER (D.NOM_MPIO) LIKE UPPER (:PST_NOM_MPIO)\nORDER BY P.NOM_PAIS, D.COD_DPTO, "
         "D.COD_MPIO, D.NOM_MPIO",
         {{"PST_NOM_MPIO", "%ENVIGADO%"}}},
        {"street types", "SELECT * FROM GN_NOMEN\nWHERE NOM_ADIC = :P_NOM_ADIC", {{"P_NOM_ADIC", "N"}}},
        {"company rights", "select * from gn_uempr where cod_usua = :P_COD_USUA", {{"P_COD_USUA", "ADMIN"}}},
        {"default company",
         " SELECT COD_EMPR, INI_EMPR, NOM_EMPR, BMP_REPO, NIT_EMPR, PAI_EMPR  FROM GN_EMPRE  WHERE "
         "(EMP_DEFA='S')",
         {}},
        {"currency words",
         "SELECT UNI_DADE, UNI_DADS, CEN_TAVO, TER_MINA, FOR_CTVO  FROM GN_EMPRE WHERE COD_EMPR = 1",
         {}},
        {"language",
         "SELECT COD_LANG\nFROM GN_USUAR\nWHERE UPPER(COD_USUA) = :PST_COD_USUA",
         {{"PST_COD_USUA", "ADMIN"}}},
        {"translation service",
         "SELECT WES_URLU\nFROM GN_WEBSE\nWHERE UPPER(TIP_SERV) = :PST_TIP_SERV",
         {{"PST_TIP_SERV", "EML"}}},
        {"process variables",
         " SELECT COD_VARI FROM GN_DDIGI \n WHERE UPPER(LTRIM(RTRIM(COD_PROG))) = :P_COD_PROG ",
         {{"P_COD_PROG", "ZPELMAR"}}},
        {"process variable values",
         " SELECT COD_VARI, DES_VARI, VAL_VARI  FROM GN_DIGIF  WHERE ((EMP_VARI = :EMPVARI) OR (EMP_VARI = "
         "0)) AND        "
         "((PAI_VARI = :PAIVARI) OR (PAI_VARI = 0)) AND (COD_VARI = 'UBIDIREC'  OR COD_VARI = 'UBICARGA' )",
         {{"EMPVARI", 1}, {"PAIVARI", 1}}},
        {"help file",
         " select * from gn_progr  where upper (cod_prog) = upper(:P_COD_PROG) ",
         {{"P_COD_PROG", "ZPelmar"}}},
        {"user list", "select cod_usua,nom_usua from gn_usuar", {}},
        {"sender mailbox",
         "SELECT NOM_USUA, USU_MBOX, PAS_MBOX  FROM GN_USUAR  WHERE (UPPER (COD_USUA) = UPPER (:P_COD_USUA))",
         {{"P_COD_USUA", "admin"}}},
        {"notes of a record",
         "SELECT COUNT(FOR_NOTA) AS EXISTE\nFROM GN_NOTAS\nWHERE (UPPER(FOR_NOTA) LIKE :P_FOR_NOTA\nAND  "
         "UPPER(USU_NOTA) LIKE "
         ":P_USU_NOTA\nAND UPPER(CAM_NOTA) LIKE UPPER(:P_CAM_NOTA)\nAND UPPER(CON_CAMP) LIKE "
         ":P_CON_CAMP)\nOR (TIP_ALER LIKE "
         "'G'\nAND UPPER(FOR_NOTA) LIKE :P_FOR_NOTA\nAND UPPER(CAM_NOTA) LIKE :P_CAM_NOTA\nAND "
         "UPPER(CON_CAMP) LIKE :P_CON_CAMP)",
         {{"P_FOR_NOTA", "FRMPELMAR"},
          {"P_USU_NOTA", "ADMIN"},
          {"P_CAM_NOTA", "COD_EMPR"},
          {"P_CON_CAMP", "1"}}},
        {"next note number",
         "SELECT MAX(RMT_NOTA) AS RMT_NOTA FROM GN_NOTAS  WHERE (FOR_NOTA = :P_FOR_NOTA or FOR_NOTA like "
         ":P_FOR_NOTA)",
         {{"P_FOR_NOTA", "FrmPelmar"}}},
        {"note employees",
         "SELECT  * FROM GN_CONOT  WHERE  FOR_NOTA  = :FOR_NOTA  AND      RMT_NOTA = :RMT_NOTA",
         {{"FOR_NOTA", "FrmPelmar"}, {"RMT_NOTA", 2}}},
        {"employee of a note",
         "select   a.cod_empr,a.cod_empl,a.nom_empl,a.ape_empl,ind_acti  from      bi_emple a , nm_contr b  "
         "where   "
         "a.cod_empr =  b.cod_empr  and       a.cod_empl =  b.cod_empl  and       a.cod_empl = :P_COD_EMPL",
         {{"P_COD_EMPL", employee[0]}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Rows rows;
        // Fatal, so the first statement that throws ends the test, with its name in the trace. A
        // statement that runs but finds nothing only records a failure and lets the rest go on.
        ASSERT_NO_THROW(rows = Db->Select(c.Sql, c.Params));
        EXPECT_FALSE(rows.isEmpty()) << "no row";
    }

    // Statements that only need to run, their results being empty in the demo.
    const QList<Case> empty = {
        {"reports",
         " SELECT * FROM GN_DREPO  WHERE UPPER(FOR_DREP) = UPPER(:P_FOR_DREP) ",
         {{"P_FOR_DREP", "ZPelmar"}}},
        {"report definitions",
         "SELECT ACT_USUA, ACT_HORA, ACT_ESTA,\nFOR_DREP, RMT_DREP, NOM_DREP,\nRUT_DREP, REP_PLAN\n"
         "FROM GN_DREPO\nWHERE UPPER (FOR_DREP) = UPPER (:FORDREP)",
         {{"FORDREP", "ZPelmar"}}},
        {"charts", " SELECT * FROM GN_DGRAF  WHERE FOR_DGRA = :P_FOR_DGRA ", {{"P_FOR_DGRA", "ZPelmar"}}},
        {"merges", " SELECT * FROM GN_CWORD  WHERE FOR_CWOR = :P_FOR_CWOR ", {{"P_FOR_CWOR", "ZPelmar"}}},
        {"attachments",
         "SELECT ACT_USUA, ACT_HORA, ACT_ESTA,\nFOR_NOTA, RMT_NOTA, RUT_FILE,\nDES_FILE\nFROM GN_NFILE\n"
         "WHERE UPPER(RTRIM(FOR_NOTA)) = :PST_FOR_NOTA\nAND RMT_NOTA = :PIN_RMT_NOTA",
         {{"PST_FOR_NOTA", "FRMPELMAR"}, {"PIN_RMT_NOTA", 1}}},
        {"change log", "SELECT * FROM GN_LOGBO WHERE 1 = 0", {}},
        {"general log entry",
         "SELECT LOG_TIPO,LOG_USUA,LOG_FECH,LOG_TABL,LOG_REGI FROM GN_LOGBO WHERE 1 = 0",
         {}},
        {"rules",
         "SELECT FOR_REGL, RMT_REGL, NOM_REGL, IND_ACTI FROM GN_REGLA WHERE FOR_REGL = 'ZPelmar' AND 1 = 0",
         {}},
    };
    // Only running without an error counts here; that still proves that the tables and columns
    // exist and the parameter names match. The number of rows is not looked at.
    for (const Case& c : empty) {
        SCOPED_TRACE(c.Name);
        EXPECT_NO_THROW(Db->Select(c.Sql, c.Params));
    }
}

TEST_F(DemoTest, PickerTreeShowsOnlyActiveNodesThatAdmitMovements) {
    // The children query as the picker stores it, with its doubled apostrophes made single.
    const QString children =
        "SELECT A.RMT_ANTE, A.RMT_ANIV, A.COD_NIVE, A.NUM_NIVE, A.IDE_NIVE,\nN.NOM_NIVE\nFROM GN_ANIVE A, "
        "GN_NIVEL N\n"
        "WHERE (A.COD_EMPR = N.COD_EMPR)\n  AND (A.COD_ARBO = N.COD_ARBO)\n  AND (A.IDE_ARBO = N.IDE_ARBO)\n"
        "  AND (A.NUM_NIVE = N.NUM_NIVE)\n  AND (A.COD_NIVE = N.COD_NIVE)\n  AND (A.IDE_NIVE = N.IDE_NIVE)\n"
        "  AND (A.COD_EMPR = :P_COD_EMPR)\n  AND (A.COD_ARBO = :P_COD_ARBO)\n  AND (A.IDE_ARBO = "
        ":P_IDE_ARBO)\n"
        "  AND (A.RMT_ANTE = :P_RMT_ANTE)\n  AND ((A.EST_ACTI IS NULL) OR (A.EST_ACTI = 'N') OR "
        "(RTRIM(A.EST_ACTI) = ''))\n"
        "  AND (A.PER_MOVI = 'S')\nORDER BY A.RMT_ANTE, A.RMT_ANIV";
    // The second query is derived by text replacement, so both stay equal in everything but the
    // filter and the order. If the wording of children changes and a replacement no longer
    // matches, P_NUM_NIVE is missing from the SQL and Select throws.
    QString byLevel = children;
    byLevel.replace("(A.RMT_ANTE = :P_RMT_ANTE)", "(A.NUM_NIVE = :P_NUM_NIVE)");
    byLevel.replace("ORDER BY A.RMT_ANTE, A.RMT_ANIV", "ORDER BY A.RMT_ANTE, A.NUM_NIVE, A.RMT_ANIV");

    // Walking the tree from the roots reaches exactly the nodes that are usable with all their
    // ancestors; the level-by-level load shows the usable nodes of each level.
    const QVariantMap tree{{"P_COD_EMPR", 1}, {"P_COD_ARBO", 1}, {"P_IDE_ARBO", "BI"}};
    QSet<qint64> reached;
    // 0 is not a node but the parent value of the roots, so the first query returns the top level.
    QList<qint64> pending{0};
    // Goes through the tree level by level: take a node from the front, add its shown children at
    // the back. A hidden node is not returned, so its children are never asked for, even when they
    // are usable themselves. That is how the picker loses a whole branch.
    while (!pending.isEmpty()) {
        QVariantMap p = tree;
        p["P_RMT_ANTE"] = pending.takeFirst();
        for (const Row& r : Db->Select(children, p)) {
            reached.insert(r[1].toLongLong());
            pending << r[1].toLongLong();
        }
    }
    const QString usable =
        "((EST_ACTI IS NULL) OR (EST_ACTI = 'N') OR (RTRIM(EST_ACTI) = '')) AND PER_MOVI = 'S'";
    const qint64 all = Db->Count("SELECT COUNT(*) FROM GN_ANIVE WHERE COD_EMPR = 1 AND COD_ARBO = 1");
    // Uses the same conditions as the picker query but looks at each node alone, without regard to
    // its ancestors.
    const qint64 shown =
        Db->Count("SELECT COUNT(*) FROM GN_ANIVE WHERE COD_EMPR = 1 AND COD_ARBO = 1 AND " + usable);
    EXPECT_LT(shown, all) << "the demo has hidden units";
    // A child of the closed department is usable itself but hangs below a hidden node.
    EXPECT_LT(reached.size(), shown);
    EXPECT_GT(reached.size(), 50);
    // Adds up the seven levels. The sum equals shown only if each usable node joins exactly one
    // catalogue row and lies on levels 1 to 7: a missing catalogue row would lower it, a duplicate
    // would raise it.
    qint64 perLevel = 0;
    for (int level = 1; level <= 7; ++level) {
        QVariantMap p = tree;
        p["P_NUM_NIVE"] = level;
        perLevel += Db->Select(byLevel, p).size();
    }
    EXPECT_EQ(perLevel, shown);
    // Every contract's dependency is reachable in the picker.
    for (const Row& r :
         Db->Select("SELECT DISTINCT RMT_NIVE FROM NM_CONTR WHERE COD_EMPR = 1 AND COD_ARBO = 1"))
        EXPECT_TRUE(reached.contains(r[0].toLongLong())) << r[0].toLongLong();
}

TEST_F(DemoTest, LoadingEmployeesAddsTheMissingActiveContractsOnce) {
    // In the subquery the bare RMT_UBIF resolves to the subquery's own table, so that line
    // compares the column with itself. A contract is therefore skipped when any location of the
    // company already lists it, not just the one being loaded.
    const QString load =
        "INSERT INTO SO_UBIEM (ACT_USUA,ACT_HORA,ACT_ESTA,COD_EMPR,RMT_UBIF,COD_EMPL,NRO_CONT)\n"
        "SELECT :ACT_USUA,:ACT_HORA, :ACT_ESTA,COD_EMPR, :RMT_UBIF,COD_EMPL,NRO_CONT \nFROM NM_CONTR \n"
        "WHERE COD_EMPR = :COD_EMPR \n  AND IND_ACTI = 'A'\n  AND COD_ARBO = :P_COD_ARBO \n  AND IDE_ARBO = "
        "'BI' \n"
        "  AND COD_NIV1 = :COD_NIV1 \n  AND COD_CCOS = :COD_CCOS\n  AND RMT_NIVE = :RMT_NIVE\n"
        "AND NOT EXISTS(SELECT COD_EMPL,NRO_CONT\nFROM SO_UBIEM\nWHERE COD_EMPR = NM_CONTR.COD_EMPR\n"
        "AND RMT_UBIF = SO_UBIEM.RMT_UBIF\nAND SO_UBIEM.COD_EMPL = nm_contr.cod_empl\n"
        "AND SO_UBIEM.COD_EMPR = nm_contr.cod_empr\nAND SO_UBIEM.NRO_CONT = nm_contr.nro_cont)";
    // The locations with the most contracts still to load, in both companies.
    const Rows locations = Db->Select(
        "SELECT U.COD_EMPR, U.RMT_UBIF, U.COD_ARBO, U.COD_NIV1, U.COD_CCOS, U.RMT_NIVE, "
        "(SELECT COUNT(*) FROM NM_CONTR C WHERE C.COD_EMPR = U.COD_EMPR AND C.IND_ACTI = 'A' AND C.COD_ARBO "
        "= U.COD_ARBO "
        " AND C.IDE_ARBO = 'BI' AND C.COD_NIV1 = U.COD_NIV1 AND C.COD_CCOS = U.COD_CCOS AND C.RMT_NIVE = "
        "U.RMT_NIVE "
        " AND NOT EXISTS (SELECT 1 FROM SO_UBIEM S WHERE S.COD_EMPR = C.COD_EMPR AND S.COD_EMPL = C.COD_EMPL "
        " AND S.NRO_CONT = C.NRO_CONT)) AS MISSING FROM SO_UBIFI U ORDER BY MISSING DESC, U.COD_EMPR, "
        "U.RMT_UBIF");
    ASSERT_FALSE(locations.isEmpty());
    // The rows are sorted by MISSING from high to low, so the first one decides: with 0 there, the
    // loads below would add nothing and prove nothing.
    ASSERT_GT(locations[0][6].toLongLong(), 0) << "the demo leaves contracts to load";
    Begin();
    // The MISSING counts were taken before the loop. The three locations must therefore not
    // compete for the same contracts, or loading one would lower what is left for the next.
    for (int i = 0; i < 3 && i < locations.size(); ++i) {
        const Row& l = locations[i];
        const QVariantMap params{
            {"ACT_USUA", "ADMIN"}, {"ACT_HORA", QDateTime(QDate(2025, 1, 10), QTime(10, 0))},
            {"ACT_ESTA", "A"},     {"RMT_UBIF", l[1]},
            {"COD_EMPR", l[0]},    {"P_COD_ARBO", l[2]},
            {"COD_NIV1", l[3]},    {"COD_CCOS", l[4]},
            {"RMT_NIVE", l[5]}};
        const qint64 before = Db->Count("SELECT COUNT(*) FROM SO_UBIEM");
        // Select runs the INSERT because it can bind named parameters, which Exec cannot; the
        // statement yields no rows.
        Db->Select(load, params);
        EXPECT_EQ(Db->Count("SELECT COUNT(*) FROM SO_UBIEM") - before, l[6].toLongLong())
            << "location " << l[1].toLongLong();
        // A second load finds every contract listed and adds nothing.
        Db->Select(load, params);
        // Must follow the second load directly, as it reports the most recent write. An INSERT
        // whose SELECT finds nothing sets the number to 0.
        EXPECT_EQ(Db->Changes(), 0);
    }
    Rollback();
}

TEST_F(DemoTest, ChangeLogTakesRowsByPositionAndByName) {
    Begin();
    QStringList columns;
    // The condition is never true, so this fetches the column names alone.
    Db->Select("SELECT * FROM GN_LOGBO WHERE 1 = 0", {}, &columns);
    ASSERT_EQ(columns.size(), 8);
    // Without a column list the values are matched by position, so all eight must be given in
    // table order.
    Db->Select("INSERT INTO GN_LOGBO VALUES ('E', 'ADMIN', '2025-01-10 10:00:00', 'SO_UBIFI', :T, "
               "'127.0.0.1', 'ESTACION1', 0)",
               {{"T", "Dirección = CL 45 A 23 15 SUR\r\n"}});
    // General entries fill the first five columns only, twice in the same second.
    for (int i = 0; i < 2; ++i)
        Db->Select(
            "INSERT INTO GN_LOGBO (LOG_TIPO,LOG_USUA,LOG_FECH,LOG_TABL,LOG_REGI) VALUES ('D', 'ADMIN', "
            "'2025-01-10 10:00:01', 'SO_UBIFI', ' DELETE SO_UBIFI WHERE COD_EMPR = 1')");
    // One entry by position and two by name. The two are identical, which works only because the
    // log has no primary key; the total also requires that the demo leaves the log empty.
    EXPECT_EQ(Db->Count("SELECT COUNT(*) FROM GN_LOGBO"), 3);
    Rollback();
}

// ---------------------------------------------------------------------------------------------

bool SameTables(const QList<DemoTable>& a, const QList<DemoTable>& b) {
    // Comparing the sizes first keeps the indexing below in range. Order counts: the same tables
    // or rows in another sequence are not the same data.
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].Name != b[i].Name || a[i].Columns != b[i].Columns || a[i].Rows != b[i].Rows) return false;
    return true;
}

TEST(DemoGeneration, SameSeedSameDataOtherSeedOtherData) {
    // The first value is the number of employees, confirmed at the end by the 300 rows of
    // BI_EMPLE, and the second is the seed. Only the seed differs between first and other.
    const QList<DemoTable> first = GenerateDemoData(DemoOptions{300, 7});
    const QList<DemoTable> again = GenerateDemoData(DemoOptions{300, 7});
    const QList<DemoTable> other = GenerateDemoData(DemoOptions{300, 8});
    EXPECT_TRUE(SameTables(first, again));
    EXPECT_FALSE(SameTables(first, other));
    // Another seed changes the people, not the fixed catalogues.
    EXPECT_EQ(Find(first, "GN_DIVIP")->Rows.size(), Find(other, "GN_DIVIP")->Rows.size());
    EXPECT_EQ(Find(other, "BI_EMPLE")->Rows.size(), 300);
}

TEST(DemoGeneration, ScalesToThousandsOfEmployees) {
    const QList<DemoTable> reference = GenerateDemoData(DemoOptions{300, 3});
    // The number of locations at 300 employees, which the runs below must reproduce with 0, 1 and
    // 5000.
    const qsizetype locations = Find(reference, "SO_UBIFI")->Rows.size();
    for (int employees : {0, 1, 5000}) {
        SCOPED_TRACE(employees);
        // A new directory and file for each size, since the same keys loaded twice into one
        // database would collide.
        QTemporaryDir dir;
        Database db(dir.filePath("large.db"));
        db.Exec(SchemaText());
        const QList<DemoTable> tables = GenerateDemoData(DemoOptions{employees, 3});
        ASSERT_NO_THROW(db.Load(tables));
        EXPECT_EQ(db.Count("SELECT COUNT(*) FROM BI_EMPLE"), employees);
        // Company 2 gets a fifth, rounded down: 1000 of 5000, and none when there is a single
        // employee, who then belongs to company 1.
        EXPECT_EQ(db.Count("SELECT COUNT(*) FROM BI_EMPLE WHERE COD_EMPR = 2"), employees / 5);
        // At least one contract per employee, and possibly more, because a person can have an
        // earlier contract besides the current one.
        EXPECT_GE(db.Count("SELECT COUNT(*) FROM NM_CONTR"), employees);
        // The structure does not depend on the number of people.
        EXPECT_EQ(db.Count("SELECT COUNT(*) FROM SO_UBIFI"), locations);
        // These bounds are for large sets only. With one employee, employees / 2 is 0 and the
        // check would demand an assignment that the demo need not make; with 5000 it asks for more
        // than 2500 assignments and more than 500 active contracts in company 2.
        if (employees >= 5000) {
            EXPECT_GT(db.Count("SELECT COUNT(*) FROM SO_UBIEM"), employees / 2);
            EXPECT_GT(db.Count("SELECT COUNT(*) FROM NM_CONTR WHERE IND_ACTI = 'A' AND COD_EMPR = 2"),
                      employees / 10);
            // With thousands of people a generator could repeat a number; rows minus distinct
            // numbers is 0 only when none is used twice in company 1.
            EXPECT_EQ(db.Count("SELECT COUNT(*) - COUNT(DISTINCT COD_EMPL) FROM BI_EMPLE WHERE COD_EMPR = 1"),
                      0);
        }
    }
}

} // namespace
