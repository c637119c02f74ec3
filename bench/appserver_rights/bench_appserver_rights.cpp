// What the server's checks cost: a provider fetch and an apply of inserts under a client's access
// (on SQLite the authorizer, company views and triggers; on PostgreSQL the client role and
// row-level security; on both the resolver's checks and the journal entry) against the same work
// on a connection without any. Prints one ratio per pair and engine.

#include "appserver/AppServerCore.h"
#include "appserver/DatabaseSetup.h"
#include "appserver/Providers.h"
#include "appserver/support/PgTestInstance.h"

#include <QDateTime>
#include <QTemporaryDir>
#include "BenchRatio.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

// Runs the same fetch and the same batch of inserts over two connections to one database, Plain
// and Checked, and does so on SQLite and on PostgreSQL. Fetch and Apply hold the work; the eight
// small functions below them only fix the engine and the connection, and their names are the keys
// main puts together to divide the times. Shared keeps one Fixture per engine, and main builds
// both before the first benchmark so that loading is not measured. The access is set on the
// connection just before each checked call and cleared right after it.
constexpr int kFetchRows = 100000;
constexpr int kApplyRows = 10000;

// Both tables have the same columns but separate roles: BN_DATOS is loaded once and only read,
// BN_CARGA is emptied and filled again by each apply iteration.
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

// The same order as the columns in kSchema and the values of RowValues; the three have to change
// together.
const QStringList kColumns{"COD_EMPR", "COD_DATO", "NOM_DATO", "FIJ_DATO",
                           "NUM_DATO", "FEC_DATO", "HOR_DATO", "TXT_DATO"};

// Row 1234 gets "C234", 1542.5, 2003-05-19, 2020-01-01 08:20:34 and office 70. Its company is
// always 1, which Access.Companies contains; rows of a company outside that set would make the
// checked fetch come up short and fail its row count.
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

/// One database and two connections to it: one never under an access, one under Access for
/// every call.
struct Fixture {
    // Members are initialized in declaration order: Url needs Dir, and both connections need Url.
    // On destruction the connections close before the directory is removed.
    QTemporaryDir Dir;
    QString Url;
    std::unique_ptr<SqlBackend> Plain;
    std::unique_ptr<SqlBackend> Checked;
    SqlAccess Access;

    explicit Fixture(bool postgres)
        : Url(postgres ? PgTestInstance::Shared().CreateDatabase()
                       : QStringLiteral("sqlite:") + Dir.filePath(QStringLiteral("bench.db"))),
          Plain(OpenSqlBackend(Url)), Checked(OpenSqlBackend(Url)) {
        CreateSchema(*Plain, QString::fromUtf8(kSchema));
        EnsureServerSchema(*Plain);
        // The program may write the load table: PostgreSQL grants the client role from this list.
        Plain->Execute(QStringLiteral("INSERT INTO SV_PRTAB (COD_PROG, NOM_TABL, TIP_ESCR, NUM_FLAG) VALUES "
                                      "('ZPELMAR', 'BN_CARGA', 'I', 0), ('ZPELMAR', 'BN_CARGA', 'M', 0), "
                                      "('ZPELMAR', 'BN_CARGA', 'D', 0)"));
        // Run a second time because the SV_PRTAB rows did not exist during the first call, and the
        // grants are made from them.
        EnsureServerSchema(*Plain);
        QList<QVariantList> rows;
        rows.reserve(kFetchRows);
        for (int i = 0; i < kFetchRows; ++i)
            rows << RowValues(i);
        // Loaded through Plain, so no access applies to the filling.
        LoadTableRows(*Plain, QStringLiteral("BN_DATOS"), kColumns, rows);
        Access.Session = QStringLiteral("0123456789abcdef0123456789abcdef");
        Access.User = QStringLiteral("ADMIN");
        Access.Program = QStringLiteral("ZPELMAR");
        Access.Companies = {1, 2};
        // The same table and the same three letters as the SV_PRTAB rows above; the two have to
        // stay in step.
        Access.Writes.insert(QStringLiteral("BN_CARGA"), QStringLiteral("IMD"));
    }
};

// Each static is built when control first reaches it, so asking for SQLite alone does not create
// the PostgreSQL database.
Fixture& Shared(bool postgres) {
    static Fixture sqlite(false);
    if (!postgres) return sqlite;
    static Fixture pg(true);
    return pg;
}

void Fetch(benchmark::State& state, bool postgres, bool checked) {
    SqlBackend& db = checked ? *Shared(postgres).Checked : *Shared(postgres).Plain;
    for (auto _ : state) {
        // Setting and clearing the access are inside the timed part: they belong to the price of a
        // checked call.
        if (checked) db.SetAccess(&Shared(postgres).Access);
        const TDataPacketData packet =
            ProviderFetch(db, QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT * FROM BN_DATOS"), {});
        db.SetAccess(nullptr);
        if (packet.Rows.size() != kFetchRows) state.SkipWithError("wrong row count");
    }
}

void Apply(benchmark::State& state, bool postgres, bool checked) {
    Fixture& f = Shared(postgres);
    SqlBackend& db = checked ? *f.Checked : *f.Plain;
    // Null on the plain side. On the checked side the same access goes to the connection and to
    // ProviderApply, which makes its own checks with it.
    const SqlAccess* access = checked ? &f.Access : nullptr;
    TDeltaPacket delta;
    // The condition is never true, so the query brings the column descriptions and no rows; they
    // come in table order, as RowValues gives its values.
    delta.Fields = f.Plain->Execute(QStringLiteral("SELECT * FROM BN_CARGA WHERE 1 = 0")).Fields;
    for (int i = 0; i < kApplyRows; ++i) {
        TDeltaRecord r;
        r.Status = TUpdateStatus::usInserted;
        r.NewValues = RowValues(i);
        delta.Records << r;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Every iteration inserts the same keys (1, 0) to (1, 9999), so the rows of the one before
        // would collide with them. The deletion runs with the clock stopped and through Plain,
        // outside any access.
        f.Plain->Execute(QStringLiteral("DELETE FROM BN_CARGA"));
        state.ResumeTiming();
        if (access) db.SetAccess(access);
        int errors = 0;
        const QList<TRecordError> failed = ProviderApply(db, QStringLiteral("DtsPTemporal"),
                                                         QStringLiteral("SELECT * FROM BN_CARGA"), delta, 0, errors, access);
        db.SetAccess(nullptr);
        // The first rejected record fails the run, which keeps it out of the ratios.
        if (!failed.isEmpty()) state.SkipWithError(failed[0].Message.toUtf8().constData());
    }
}

void FetchPlain(benchmark::State& state) {
    Fetch(state, false, false);
}
void FetchChecked(benchmark::State& state) {
    Fetch(state, false, true);
}
void ApplyPlain(benchmark::State& state) {
    Apply(state, false, false);
}
void ApplyChecked(benchmark::State& state) {
    Apply(state, false, true);
}
// The "Postgres" ending is the suffix main appends to the SQLite names to find these results.
void FetchPlainPostgres(benchmark::State& state) {
    Fetch(state, true, false);
}
void FetchCheckedPostgres(benchmark::State& state) {
    Fetch(state, true, true);
}
void ApplyPlainPostgres(benchmark::State& state) {
    Apply(state, true, false);
}
void ApplyCheckedPostgres(benchmark::State& state) {
    Apply(state, true, true);
}

// Without UseRealTime the number of iterations follows this thread's CPU time, whereas
// RatioReporter compares elapsed time, which includes waiting for the PostgreSQL server.
BENCHMARK(FetchPlain)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(FetchChecked)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ApplyPlain)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ApplyChecked)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(FetchPlainPostgres)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(FetchCheckedPostgres)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ApplyPlainPostgres)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ApplyCheckedPostgres)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Shared(false);
    Shared(true);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The empty suffix gives the keys "FetchChecked" and "FetchPlain", the other
    // "FetchCheckedPostgres" and "FetchPlainPostgres". A ratio of 1.10 means that the checks add a
    // tenth to the time; 0.00 means that one of the two has no valid result, for instance because
    // a filter left it out.
    for (const char* engine : {"", "Postgres"}) {
        const std::string e(engine);
        const char* name = e.empty() ? "SQLite" : "PostgreSQL";
        std::printf("%s: fetch %d rows, checked / unchecked: ratio %.2f (goal 1.1)\n", name, kFetchRows,
                    reporter.Ratio("FetchChecked" + e, "FetchPlain" + e));
        std::printf("%s: apply %d inserts, checked / unchecked: ratio %.2f (goal 1.1)\n", name, kApplyRows,
                    reporter.Ratio("ApplyChecked" + e, "ApplyPlain" + e));
    }
    PgTestInstance::Shared().Stop();
    benchmark::Shutdown();
    return 0;
}
