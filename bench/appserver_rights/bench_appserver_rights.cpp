// What the server's checks cost: a provider fetch and an apply of inserts under a client's access
// (authorizer, company views and triggers, the resolver's checks and the journal entry) against
// the same work on a connection without any. Prints one ratio per pair.

#include "appserver/AppServerCore.h"
#include "appserver/DatabaseSetup.h"
#include "appserver/Providers.h"

#include <QDateTime>
#include <QTemporaryDir>
#include "BenchRatio.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

constexpr int kFetchRows = 100000;
constexpr int kApplyRows = 10000;

const char* const kSchema = R"(
CREATE TABLE BN_DATOS (
  COD_EMPR SMALLINT NOT NULL, COD_DATO INTEGER NOT NULL, NOM_DATO VARCHAR(40), FIJ_DATO CHAR(8),
  NUM_DATO NUMERIC(12,2), FEC_DATO DATE, HOR_DATO TIMESTAMP, TXT_DATO VARCHAR(60),
  PRIMARY KEY (COD_EMPR, COD_DATO));
CREATE TABLE BN_CARGA (
  COD_EMPR SMALLINT NOT NULL, COD_DATO INTEGER NOT NULL, NOM_DATO VARCHAR(40), FIJ_DATO CHAR(8),
  NUM_DATO NUMERIC(12,2), FEC_DATO DATE, HOR_DATO TIMESTAMP, TXT_DATO VARCHAR(60),
  PRIMARY KEY (COD_EMPR, COD_DATO));
)";

const QStringList kColumns{"COD_EMPR", "COD_DATO", "NOM_DATO", "FIJ_DATO",
                           "NUM_DATO", "FEC_DATO", "HOR_DATO", "TXT_DATO"};

QVariantList RowValues(int i) {
    return {1,
            i,
            QStringLiteral("Empleado número %1").arg(i),
            QStringLiteral("C%1").arg(i % 1000),
            i * 1.25,
            QDate(2000, 1, 1).addDays(i % 9000),
            QDateTime(QDate(2020, 1, 1), QTime(8, 0)).addSecs(i),
            QStringLiteral("Dirección de la sede %1, Bogotá").arg(i % 97)};
}

struct Fixture {
    QTemporaryDir Dir;
    QString Url = QStringLiteral("sqlite:") + Dir.filePath(QStringLiteral("bench.db"));
    std::unique_ptr<SqlBackend> Plain = OpenSqlBackend(Url);   // never under an access
    std::unique_ptr<SqlBackend> Checked = OpenSqlBackend(Url); // every call under Access
    SqlAccess Access;

    Fixture() {
        CreateSchema(*Plain, QString::fromUtf8(kSchema));
        EnsureServerSchema(*Plain);
        QList<QVariantList> rows;
        rows.reserve(kFetchRows);
        for (int i = 0; i < kFetchRows; ++i)
            rows << RowValues(i);
        LoadTableRows(*Plain, QStringLiteral("BN_DATOS"), kColumns, rows);
        Access.Session = QStringLiteral("0123456789abcdef0123456789abcdef");
        Access.User = QStringLiteral("ADMIN");
        Access.Program = QStringLiteral("ZPELMAR");
        Access.Companies = {1, 2};
        Access.Writes.insert(QStringLiteral("BN_CARGA"), QStringLiteral("IMD"));
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void Fetch(benchmark::State& state, SqlBackend& db, const SqlAccess* access) {
    for (auto _ : state) {
        if (access) db.SetAccess(access);
        const TDataPacketData packet =
            ProviderFetch(db, QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT * FROM BN_DATOS"), {});
        db.SetAccess(nullptr);
        if (packet.Rows.size() != kFetchRows) state.SkipWithError("wrong row count");
    }
}

void FetchPlain(benchmark::State& state) {
    Fetch(state, *Shared().Plain, nullptr);
}
void FetchChecked(benchmark::State& state) {
    Fetch(state, *Shared().Checked, &Shared().Access);
}

void Apply(benchmark::State& state, SqlBackend& db, const SqlAccess* access) {
    TDeltaPacket delta;
    delta.Fields = Shared().Plain->Execute(QStringLiteral("SELECT * FROM BN_CARGA WHERE 1 = 0")).Fields;
    for (int i = 0; i < kApplyRows; ++i) {
        TDeltaRecord r;
        r.Status = TUpdateStatus::usInserted;
        r.NewValues = RowValues(i);
        delta.Records << r;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Shared().Plain->Execute(QStringLiteral("DELETE FROM BN_CARGA"));
        state.ResumeTiming();
        if (access) db.SetAccess(access);
        int errors = 0;
        const QList<TRecordError> failed = ProviderApply(db, QStringLiteral("DtsPTemporal"),
                                                         QStringLiteral("SELECT * FROM BN_CARGA"), delta, 0, errors, access);
        db.SetAccess(nullptr);
        if (!failed.isEmpty()) state.SkipWithError(failed[0].Message.toUtf8().constData());
    }
}

void ApplyPlain(benchmark::State& state) {
    Apply(state, *Shared().Plain, nullptr);
}
void ApplyChecked(benchmark::State& state) {
    Apply(state, *Shared().Checked, &Shared().Access);
}

BENCHMARK(FetchPlain)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(FetchChecked)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ApplyPlain)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ApplyChecked)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Shared();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("fetch %d rows, checked / unchecked: ratio %.2f (goal 1.1)\n", kFetchRows,
                reporter.Ratio("FetchChecked", "FetchPlain"));
    std::printf("apply %d inserts, checked / unchecked: ratio %.2f (goal 1.1)\n", kApplyRows,
                reporter.Ratio("ApplyChecked", "ApplyPlain"));
    benchmark::Shutdown();
    return 0;
}
