// Provider fetch and apply on SQLite against raw libsqlite3 loops doing the same work; prints the
// ratios (provider time / raw time).

#include "appserver/DatabaseSetup.h"
#include "appserver/Providers.h"
#include "platform/rtl/Variants.h"

#include <QDateTime>
#include <QTemporaryDir>
#include "BenchRatio.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sqlite3.h>

namespace {

constexpr int kFetchRows = 100000;
constexpr int kApplyRows = 10000;

const char* const kSchema = R"(
CREATE TABLE BN_DATOS (
  COD_DATO INTEGER NOT NULL, NOM_DATO VARCHAR(40), FIJ_DATO CHAR(8), SMA_DATO SMALLINT, NUM_DATO NUMERIC(12,2),
  DBL_DATO DOUBLE PRECISION, FEC_DATO DATE, HOR_DATO TIMESTAMP, TXT_DATO VARCHAR(60), BIG_DATO BIGINT,
  PRIMARY KEY (COD_DATO));
CREATE TABLE BN_CARGA (
  COD_DATO INTEGER NOT NULL, NOM_DATO VARCHAR(40), FIJ_DATO CHAR(8), SMA_DATO SMALLINT, NUM_DATO NUMERIC(12,2),
  DBL_DATO DOUBLE PRECISION, FEC_DATO DATE, HOR_DATO TIMESTAMP, TXT_DATO VARCHAR(60), BIG_DATO BIGINT,
  PRIMARY KEY (COD_DATO));
)";

const QStringList kColumns{"COD_DATO", "NOM_DATO", "FIJ_DATO", "SMA_DATO", "NUM_DATO",
                           "DBL_DATO", "FEC_DATO", "HOR_DATO", "TXT_DATO", "BIG_DATO"};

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
    QString Path = Dir.filePath(QStringLiteral("bench.db"));
    std::unique_ptr<SqlBackend> Db = OpenSqlBackend(QStringLiteral("sqlite:") + Path);
    sqlite3* Raw = nullptr;

    Fixture() {
        CreateSchema(*Db, QString::fromUtf8(kSchema));
        QList<QVariantList> rows;
        rows.reserve(kFetchRows);
        for (int i = 0; i < kFetchRows; ++i)
            rows << RowValues(i);
        LoadTableRows(*Db, QStringLiteral("BN_DATOS"), kColumns, rows);
        sqlite3_open_v2(Path.toUtf8().constData(), &Raw, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~Fixture() { sqlite3_close_v2(Raw); }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

const char* const kFetchSql = "SELECT * FROM BN_DATOS";

void RawFetch(benchmark::State& state) {
    sqlite3* db = Shared().Raw;
    for (auto _ : state) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, kFetchSql, -1, &s, nullptr);
        qint64 sum = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < 10; ++c) {
                switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER:
                    sum += sqlite3_column_int64(s, c);
                    break;
                case SQLITE_FLOAT:
                    sum += qint64(sqlite3_column_double(s, c));
                    break;
                default:
                    sum += sqlite3_column_bytes(s, c) + (sqlite3_column_text(s, c) ? 1 : 0);
                    break;
                }
            }
        }
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(sum);
    }
}

void ProviderFetchRows(benchmark::State& state) {
    SqlBackend& db = *Shared().Db;
    for (auto _ : state) {
        TDataPacketData data =
            ProviderFetch(db, QStringLiteral("DtsPTemporal"), QString::fromLatin1(kFetchSql), {});
        if (data.Rows.size() != kFetchRows) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(data);
    }
}

// Local date-times cost a time-zone lookup each; with TZ unset, glibc re-reads the zone file
// for every one. The same fetch with TZ naming the same zone file shows what that costs.
void ProviderFetchRowsZoneCached(benchmark::State& state) {
    const bool wasSet = qEnvironmentVariableIsSet("TZ");
    if (!wasSet) qputenv("TZ", ":/etc/localtime");
    ProviderFetchRows(state);
    if (!wasSet) qunsetenv("TZ");
}

void ClearLoadTable() {
    sqlite3_exec(Shared().Raw, "DELETE FROM BN_CARGA", nullptr, nullptr, nullptr);
}

void RawInserts(benchmark::State& state) {
    sqlite3* db = Shared().Raw;
    QList<QVariantList> rows;
    for (int i = 0; i < kApplyRows; ++i)
        rows << RowValues(i);
    for (auto _ : state) {
        state.PauseTiming();
        ClearLoadTable();
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO BN_CARGA VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)", -1,
                           &s, nullptr);
        for (const QVariantList& r : rows) {
            sqlite3_bind_int(s, 1, r[0].toInt());
            const QByteArray nom = r[1].toString().toUtf8(), fij = r[2].toString().toUtf8(),
                             fec = SqlDateText(r[6].toDate()).toUtf8(),
                             hor = SqlDateTimeText(r[7].toDateTime()).toUtf8(),
                             txt = r[8].toString().toUtf8();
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
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
}

void ProviderApplyInserts(benchmark::State& state) {
    SqlBackend& db = *Shared().Db;
    TDeltaPacket delta;
    delta.Fields = db.Execute(QStringLiteral("SELECT * FROM BN_CARGA WHERE 1 = 0")).Fields;
    for (int i = 0; i < kApplyRows; ++i) {
        TDeltaRecord r;
        r.Status = TUpdateStatus::usInserted;
        r.NewValues = RowValues(i);
        delta.Records << r;
    }
    for (auto _ : state) {
        state.PauseTiming();
        ClearLoadTable();
        state.ResumeTiming();
        int errors = 0;
        const QList<TRecordError> failed = ProviderApply(
            db, QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT * FROM BN_CARGA"), delta, 0, errors);
        if (!failed.isEmpty()) state.SkipWithError(failed[0].Message.toUtf8().constData());
    }
}

BENCHMARK(RawFetch)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ProviderFetchRows)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ProviderFetchRowsZoneCached)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(RawInserts)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ProviderApplyInserts)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Shared();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("ratio fetch %d rows x 10 columns, ProviderFetch / raw step loop: %.2f\n", kFetchRows,
                reporter.Ratio("ProviderFetchRows", "RawFetch"));
    std::printf("ratio fetch with TZ=:/etc/localtime (same zone, no zone-file check per date): %.2f\n",
                reporter.Ratio("ProviderFetchRowsZoneCached", "RawFetch"));
    std::printf("ratio apply %d inserts, ProviderApply / raw inserts in one transaction: %.2f\n", kApplyRows,
                reporter.Ratio("ProviderApplyInserts", "RawInserts"));
    benchmark::Shutdown();
    return 0;
}
