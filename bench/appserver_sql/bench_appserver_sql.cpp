// Provider fetch and apply against the raw client-library loops doing the same work, in one run:
//   fetch-inprocess   ProviderFetch of the 16-column table with timestamps from SQLite, against a
//                     libsqlite3 step loop building the same values (bench/BenchTable.h);
//   fetch-postgresql  the same fetch from a private PostgreSQL server over TCP loopback, against
//                     libpq fetching the same rows and building the same values;
//   apply-server      ProviderApply of 10k inserts, against the same inserts bound by hand in one
//                     transaction;
//   apply-postgresql  the same apply on the private PostgreSQL server, against libpq inserting the
//                     same rows in one transaction with one prepared statement, each row's values as
//                     text parameters: one round trip per row, the floor for statements sent one at
//                     a time.

#include "appserver/DatabaseSetup.h"
#include "appserver/Providers.h"
#include "appserver/support/PgTestInstance.h"
#include "platform/rtl/Variants.h"

#include <QDateTime>
#include <QTemporaryDir>
#include "BenchRatio.h"
#include "BenchTable.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// Pairs each provider operation with a hand-written loop over the client library that does the
// same work on the same database. Shared holds one Fixture with two connections per engine: a
// SqlBackend for the provider and a raw handle for the loop, which also empties the load table for
// both sides. RowValues supplies identical rows to both inserts, and bench_table the data of the
// fetches. When PostgreSQL is not available its benchmarks end with an error, RatioReporter leaves
// them out, and main says that they were not measured. main calls Shared before the benchmarks so
// that loading stays out of their times.
constexpr int kApplyRows = 10000;

// The ten columns are in the order of RowValues, and both raw inserts rely on it: they name no
// columns and bind by position.
const char* const kSchema = R"(
CREATE TABLE BN_CARGA (
  COD_DATO INTEGER NOT NULL, NOM_DATO VARCHAR(40), FIJ_DATO CHAR(8), SMA_DATO SMALLINT, NUM_DATO NUMERIC(12,2),
  DBL_DATO DOUBLE PRECISION, FEC_DATO DATE, HOR_DATO TIMESTAMP, TXT_DATO VARCHAR(60), BIG_DATO BIGINT,
  PRIMARY KEY (COD_DATO));
)";

// Row 1234 gets "C234", 34 (1234 % 300), 1542.5, 2003-05-19, 2020-01-01 08:20:34 and 123400000.
// The values depend on i alone, so both sides of a pair insert the same data, and the key is i
// itself, unique within a batch.
QVariantList RowValues(int i) {
    return {i,
            QStringLiteral("Empleado número %1").arg(i),
            QStringLiteral("C%1").arg(i % 1000),
            i % 300,
            i * 1.25,
            i / 7.0,
            QDate(2000, 1, 1).addDays(i % 9000),
            QDateTime(QDate(2020, 1, 1), QTime(8, 0)).addSecs(i),
            QStringLiteral("Dirección de la sede %1, Bogotá").arg(i % 97),
            qint64(i) * 100000};
}

struct Fixture {
    QTemporaryDir Dir;
    // The initializers run in declaration order, each using the one before: the directory, the
    // path in it, the connection to that file.
    QString Path = Dir.filePath(QStringLiteral("bench.db"));
    std::unique_ptr<SqlBackend> Db = OpenSqlBackend(QStringLiteral("sqlite:") + Path);
    // A second connection to the same file, beside Db. Each has to finish its transaction before
    // the other can write.
    sqlite3* Raw = nullptr;
    std::unique_ptr<SqlBackend> Pg; // none when PostgreSQL could not be started
    PGconn* RawPg = nullptr;

    Fixture() {
        CreateSchema(*Db, QString::fromUtf8(kSchema));
        bench_table::Load(*Db);
        // Opened once the tables are there, and for writing, because ClearLoadTable and RawInserts
        // change data through it.
        sqlite3_open_v2(Path.toUtf8().constData(), &Raw, SQLITE_OPEN_READWRITE, nullptr);
        // RawPg is set last, so an exception on the way leaves it null, and the handler drops a
        // half-prepared Pg. The two null pointers are what the PostgreSQL benchmarks test before
        // they start.
        try {
            const QString url = PgTestInstance::Shared().CreateDatabase();
            Pg = OpenSqlBackend(url);
            CreateSchema(*Pg, QString::fromUtf8(kSchema));
            bench_table::Load(*Pg);
            RawPg = PQconnectdb(url.toUtf8().constData());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "PostgreSQL: %s\n", e.what());
            Pg.reset();
        }
    }
    ~Fixture() {
        if (RawPg) PQfinish(RawPg);
        sqlite3_close_v2(Raw);
    }
};

// Built on the first call and shared by all the benchmarks, so the tables are loaded once per run.
Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

/// The raw floor of a fetch from PostgreSQL: libpq's text result turned into a variant per cell.
QList<QVariantList> FetchPostgres(PGconn* conn, const char* sql = bench_table::kFetchSql) {
    using bench_table::Kind;
    const std::vector<Kind>& kinds = bench_table::Kinds();
    // PQexec returns only when the complete result is in memory. If the query fails the result has
    // no rows, and CheckRows then fails the benchmark.
    PGresult* result = PQexec(conn, sql);
    QList<QVariantList> rows;
    const int count = PQntuples(result);
    rows.reserve(count);
    for (int r = 0; r < count; ++r) {
        QVariantList row;
        row.reserve(qsizetype(kinds.size()));
        for (int c = 0; c < int(kinds.size()); ++c) {
            // Tested first because PQgetvalue returns an empty string for a null, which could not
            // be told from an empty text.
            if (PQgetisnull(result, r, c)) {
                row.append(QVariant());
                continue;
            }
            const char* text = PQgetvalue(result, r, c);
            const int size = PQgetlength(result, r, c);
            // In text format every value arrives as characters, so the parsing follows the column
            // kinds of bench_table; they have to match the column order of its table.
            switch (kinds[size_t(c)]) {
            case Kind::Integer:
                row.append(qlonglong(std::strtoll(text, nullptr, 10)));
                break;
            case Kind::Float:
                row.append(std::strtod(text, nullptr));
                break;
            case Kind::Text:
                row.append(QString::fromUtf8(text, size));
                break;
            // Date and Timestamp: "2020-01-01 08:00:05" has 19 characters, so DateCell reads date
            // and time and takes 0 milliseconds.
            default:
                row.append(bench_table::DateCell(kinds[size_t(c)], text, size));
            }
        }
        rows.append(std::move(row));
    }
    // The text pointers above belong to the result, so it is freed only after each cell has been
    // copied into a variant.
    PQclear(result);
    return rows;
}

// Marks a fetch with a wrong number of rows as failed; RatioReporter then ignores the run, and no
// ratio comes from incomplete work.
void CheckRows(benchmark::State& state, qsizetype rows) {
    if (rows != bench_table::kRows) state.SkipWithError("wrong row count");
}

void RawFetch(benchmark::State& state) {
    for (auto _ : state) {
        const QList<QVariantList> rows = bench_table::FetchSqlite(Shared().Raw);
        CheckRows(state, rows.size());
        // Keeps the compiler from dropping the unused rows. They are freed at the end of the
        // iteration, so the time includes that, as it does in the provider's benchmark.
        benchmark::DoNotOptimize(rows.data());
    }
}

void ProviderFetchRows(benchmark::State& state) {
    SqlBackend& db = *Shared().Db;
    for (auto _ : state) {
        TDataPacketData data =
            ProviderFetch(db, QStringLiteral("DtsPTemporal"), QString::fromLatin1(bench_table::kFetchSql), {});
        CheckRows(state, data.Rows.size());
        benchmark::DoNotOptimize(data);
    }
}

void RawFetchPostgres(benchmark::State& state) {
    // Returning before the loop gives a run without a time, which makes PrintRatio return false in
    // main.
    if (!Shared().RawPg) {
        state.SkipWithError("no PostgreSQL");
        return;
    }
    for (auto _ : state) {
        const QList<QVariantList> rows = FetchPostgres(Shared().RawPg);
        CheckRows(state, rows.size());
        benchmark::DoNotOptimize(rows.data());
    }
}

void ProviderFetchPostgres(benchmark::State& state) {
    if (!Shared().Pg) {
        state.SkipWithError("no PostgreSQL");
        return;
    }
    for (auto _ : state) {
        TDataPacketData data = ProviderFetch(*Shared().Pg, QStringLiteral("DtsPTemporal"),
                                             QString::fromLatin1(bench_table::kFetchSql), {});
        CheckRows(state, data.Rows.size());
        benchmark::DoNotOptimize(data);
    }
}

// Uses the raw connection for the provider's benchmark as well. Without it the second iteration
// would insert keys that already exist.
void ClearLoadTable() {
    sqlite3_exec(Shared().Raw, "DELETE FROM BN_CARGA", nullptr, nullptr, nullptr);
}

void RawInserts(benchmark::State& state) {
    sqlite3* db = Shared().Raw;
    QList<QVariantList> rows;
    // The rows are made before the clock runs; what is timed is their conversion, binding and
    // insertion.
    for (int i = 0; i < kApplyRows; ++i)
        rows << RowValues(i);
    for (auto _ : state) {
        state.PauseTiming();
        ClearLoadTable();
        state.ResumeTiming();
        // One transaction for the batch: without it SQLite would commit after each of the 10,000
        // inserts, and that cost would hide the one being measured.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO BN_CARGA VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)", -1,
                           &s, nullptr);
        for (const QVariantList& r : rows) {
            // SQLite numbers parameters from 1 and the list counts from 0, so r[0] goes to ?1 and
            // r[9] to ?10.
            sqlite3_bind_int(s, 1, r[0].toInt());
            // SQLite has no date type, so dates and timestamps are bound as text made by the
            // server's own functions. These conversions are part of the timed work.
            const QByteArray nom = r[1].toString().toUtf8(), fij = r[2].toString().toUtf8(),
                             fec = SqlDateText(r[6].toDate()).toUtf8(),
                             hor = SqlDateTimeText(r[7].toDateTime()).toUtf8(),
                             txt = r[8].toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the binding does
            // not depend on the lifetime of these arrays.
            sqlite3_bind_text(s, 2, nom.constData(), int(nom.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 3, fij.constData(), int(fij.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(s, 4, r[3].toInt());
            sqlite3_bind_double(s, 5, r[4].toDouble());
            sqlite3_bind_double(s, 6, r[5].toDouble());
            sqlite3_bind_text(s, 7, fec.constData(), int(fec.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 8, hor.constData(), int(hor.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 9, txt.constData(), int(txt.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(s, 10, r[9].toLongLong());
            sqlite3_step(s);
            // A statement that has been stepped must be reset before it accepts new bindings.
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
}

// Describes the 10,000 inserts as a client would send them: the column descriptions come from a
// query that returns no rows, and each record is marked as inserted and carries only new values.
TDeltaPacket InsertDelta(SqlBackend& db) {
    TDeltaPacket delta;
    delta.Fields = db.Execute(QStringLiteral("SELECT * FROM BN_CARGA WHERE 1 = 0")).Fields;
    for (int i = 0; i < kApplyRows; ++i) {
        TDeltaRecord r;
        r.Status = TUpdateStatus::usInserted;
        r.NewValues = RowValues(i);
        delta.Records << r;
    }
    return delta;
}

// The provider's side for both engines, which differ only in the connection and in how the table
// is emptied. The delta is built once before the loop and is const, so each iteration applies the
// same records; clearing runs with the clock stopped.
void ApplyInserts(benchmark::State& state, SqlBackend& db, const std::function<void()>& clear) {
    const TDeltaPacket delta = InsertDelta(db);
    for (auto _ : state) {
        state.PauseTiming();
        clear();
        state.ResumeTiming();
        int errors = 0;
        const QList<TRecordError> failed = ProviderApply(
            db, QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT * FROM BN_CARGA"), delta, 0, errors);
        // One rejected record is enough to fail the run, with its message as the reason.
        if (!failed.isEmpty()) state.SkipWithError(failed[0].Message.toUtf8().constData());
    }
}

void ProviderApplyInserts(benchmark::State& state) {
    ApplyInserts(state, *Shared().Db, ClearLoadTable);
}

void ClearLoadTablePostgres() {
    // TRUNCATE needs the table for itself, so it would wait for a transaction still open on Pg
    // that had used it. PQclear frees the result object that each PQexec returns.
    PQclear(PQexec(Shared().RawPg, "TRUNCATE BN_CARGA"));
}

/// The values of RowValues(i) as PostgreSQL reads them in text.
std::vector<QByteArray> PostgresRowTexts(const QVariantList& r) {
    // In the order of $1 to $10. Seventeen significant digits are enough to give back exactly the
    // same double: 1 / 7.0 is sent as 0.14285714285714285.
    return {QByteArray::number(r[0].toInt()),
            r[1].toString().toUtf8(),
            r[2].toString().toUtf8(),
            QByteArray::number(r[3].toInt()),
            QByteArray::number(r[4].toDouble(), 'g', 17),
            QByteArray::number(r[5].toDouble(), 'g', 17),
            SqlDateUtf8(r[6].toDate()),
            SqlDateTimeUtf8(r[7].toDateTime()),
            r[8].toString().toUtf8(),
            QByteArray::number(r[9].toLongLong())};
}

void RawInsertsPostgres(benchmark::State& state) {
    PGconn* conn = Shared().RawPg;
    if (!conn) {
        state.SkipWithError("no PostgreSQL");
        return;
    }
    QList<QVariantList> rows;
    for (int i = 0; i < kApplyRows; ++i)
        rows << RowValues(i);
    for (auto _ : state) {
        state.PauseTiming();
        ClearLoadTablePostgres();
        state.ResumeTiming();
        PQclear(PQexec(conn, "BEGIN"));
        // Prepared within the timed part, as the SQLite loop does. No parameter types are given,
        // so the server takes them from the columns.
        PQclear(PQprepare(conn, "bench_carga",
                          "INSERT INTO BN_CARGA VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)", 0, nullptr));
        for (const QVariantList& r : rows) {
            const std::vector<QByteArray> texts = PostgresRowTexts(r);
            // The pointers refer to the arrays in texts, which therefore has to live until
            // PQexecPrepared returns. There are ten places for the ten values of PostgresRowTexts.
            const char* values[10];
            for (size_t c = 0; c < texts.size(); ++c)
                values[c] = texts[c].constData();
            // The null lengths and formats mean that all the parameters are zero-terminated text.
            PGresult* result = PQexecPrepared(conn, "bench_carga", 10, values, nullptr, nullptr, 0);
            if (PQresultStatus(result) != PGRES_COMMAND_OK) state.SkipWithError(PQerrorMessage(conn));
            PQclear(result);
        }
        // A prepared statement lasts as long as the connection, not the transaction, so its name
        // has to be released before the next iteration prepares it again.
        PQclear(PQexec(conn, "DEALLOCATE bench_carga"));
        PQclear(PQexec(conn, "COMMIT"));
    }
}

void ProviderApplyPostgres(benchmark::State& state) {
    if (!Shared().Pg) {
        state.SkipWithError("no PostgreSQL");
        return;
    }
    ApplyInserts(state, *Shared().Pg, ClearLoadTablePostgres);
}

// The two benchmarks of a pair share the millisecond unit, which cancels out in the ratio; the
// reporter does not convert units.
BENCHMARK(RawFetch)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ProviderFetchRows)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(RawFetchPostgres)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ProviderFetchPostgres)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(RawInserts)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ProviderApplyInserts)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(RawInsertsPostgres)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ProviderApplyPostgres)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Shared();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The provider comes first and the raw loop second: 300 ms against 150 ms prints a ratio of
    // 2.00.
    reporter.PrintRatio("fetch-inprocess", "ProviderFetchRows", "RawFetch", "2");
    if (!reporter.PrintRatio("fetch-postgresql", "ProviderFetchPostgres", "RawFetchPostgres", "3"))
        std::printf("fetch-postgresql: not measured (PostgreSQL could not be started)\n");
    reporter.PrintRatio("apply-server", "ProviderApplyInserts", "RawInserts", "1.5");
    if (!reporter.PrintRatio("apply-postgresql", "ProviderApplyPostgres", "RawInsertsPostgres", "1.5"))
        std::printf("apply-postgresql: not measured (PostgreSQL could not be started)\n");
    benchmark::Shutdown();
    return 0;
}
