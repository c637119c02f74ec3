// The full load of the organisation-level picker against running the same level queries alone,
// on trees of 5,000 and 20,000 nodes served by the in-process server on an SQLite demo
// database. Prints the ratios: picker load / queries (the parents are found by key, so the
// tree costs little beside its queries) and the time per node at 20,000 against 5,000 (about 1
// when the load grows linearly).

#include "appserver/DatabaseSetup.h"
#include "appserver/EmbeddedServer.h"
#include "appserver/InProcessTransport.h"
#include "module/controls/UArbol.h"
#include "module/data/USClientDataSet.h"
#include "module/data/USDCOMConnection.h"
#include "platform/db/TField.h"
#include "platform/db/TParam.h"
#include "platform/remote/WireFormat.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TVirtualStringTree.h"

#include <QTemporaryDir>
#include "BenchRatio.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// The same value goes to the database seeding and to the ADMIN login in Fixture, so both must keep
// using this one constant.
const QString kPassword = QStringLiteral("clave del banco de pruebas");

// One generated tree. Code is its COD_ARBO key and also sets the range of its node keys; Nodes is
// both the number of rows to create and the count each benchmark checks its result against.
struct Tree {
    int Code;
    int Nodes;
};
// Codes above the demo's own trees of company 1.
constexpr Tree kSmall{11, 5000};
// Four times the nodes of kSmall. A linear load then takes 4 times as long and the time per node
// stays the same, while a quadratic one takes 16 times as long, which is 4 times per node.
constexpr Tree kLarge{12, 20000};

/// A six-way tree of `nodes` nodes in breadth-first order: at most seven levels for 20,000.
void AddTree(SqlBackend& db, const Tree& tree) {
    // Gives each tree its own range of RMT_ANIV keys: tree 11 uses 1100001 to 1105000 and tree 12
    // uses 1200001 to 1220000. The ranges stay apart as long as a tree has fewer than 100,000
    // nodes.
    const int base = tree.Code * 100000;
    QList<QVariantList> nivel, anive;
    // Indexed by node number from 1, so slot 0 is unused and the size is one more than the node
    // count.
    std::vector<int> level(size_t(tree.Nodes) + 1, 0);
    for (int n = 1; n <= tree.Nodes; ++n) {
        // Nodes 2 to 7 get parent 1, nodes 8 to 13 get parent 2: for n = 8, (8 - 2) / 6 + 1 = 2.
        // The parent number is below n for every node, so its level is already filled in when the
        // next line reads it.
        const int parent = n == 1 ? 0 : (n - 2) / 6 + 1;
        level[size_t(n)] = parent == 0 ? 1 : level[size_t(parent)] + 1;
        // The name is stored here and the parent link in the GN_ANIVE row below; both rows carry
        // the same level and node number, so the two inserts must stay in step.
        nivel << QVariantList{
            1, tree.Code, QStringLiteral("BI"), level[size_t(n)], n, 1, QStringLiteral("Unidad %1").arg(n)};
        anive << QVariantList{1,
                              tree.Code,
                              QStringLiteral("BI"),
                              base + n,
                              parent == 0 ? 0 : base + parent,
                              level[size_t(n)],
                              n,
                              1,
                              QVariant(),
                              QStringLiteral("S")};
    }
    // CAN_NIVE is 7 for both trees. Full levels end at nodes 1, 7, 43, 259, 1555, 9331 and 55987,
    // so 20,000 nodes reach level 7 and 5,000 stop at level 6.
    LoadTableRows(db, QStringLiteral("GN_ARBOL"),
                  {"COD_EMPR", "COD_ARBO", "IDE_ARBO", "NOM_ARBO", "CAN_NIVE", "CAP_FIJA"},
                  {{1, tree.Code, QStringLiteral("BI"), QStringLiteral("Estructura %1").arg(tree.Nodes), 7,
                    QStringLiteral("S")}});
    LoadTableRows(db, QStringLiteral("GN_NIVEL"),
                  {"COD_EMPR", "COD_ARBO", "IDE_ARBO", "NUM_NIVE", "COD_NIVE", "IDE_NIVE", "NOM_NIVE"},
                  nivel);
    LoadTableRows(db, QStringLiteral("GN_ANIVE"),
                  {"COD_EMPR", "COD_ARBO", "IDE_ARBO", "RMT_ANIV", "RMT_ANTE", "NUM_NIVE", "COD_NIVE",
                   "IDE_NIVE", "EST_ACTI", "PER_MOVI"},
                  anive);
}

struct Fixture {
    // Declared before Owner and so destroyed after it: the directory with the database file
    // outlasts the component that the connection is created under.
    QTemporaryDir Dir;
    TComponent Owner;
    SDCOMConnection* Connection = nullptr;

    Fixture() {
        EnsureGuiApplication();
        const QString file = Dir.filePath(QStringLiteral("arbol.db"));
        {
            // The block ends this backend's life before the in-process server is given the same
            // file.
            std::unique_ptr<SqlBackend> db = OpenSqlBackend(QStringLiteral("sqlite:") + file);
            SeedDemoDatabase(*db, kPassword, 10);
            AddTree(*db, kSmall);
            AddTree(*db, kLarge);
        }
        AppServerOptions options;
        options.DatabaseUrl = QStringLiteral("sqlite:") + file;
        InstallInProcessServer(options);
        Connection = new SDCOMConnection(&Owner);
        Connection->SetServerGUID(kServerClassId);
        Connection->SetServerName(kServerProgId);
        // The first argument is itself a list, led by the result of LogIn. The two after it are
        // slots passed by reference, and the last one is read back as the message when the login
        // fails.
        QVariantList args{QVariantList{Connection->LogIn(QStringLiteral("ADMIN"), kPassword),
                                       QStringLiteral("ADMIN"), kPassword, QStringLiteral("C"), 1,
                                       QStringLiteral("ZPelmar"), QStringLiteral("127.0.0.1"),
                                       QStringLiteral("DCOM")},
                          QVariant(), QString()};
        if (Connection->AppServer()->Call(QStringLiteral("ProgramLogin"), args).toInt() != 0)
            throw std::runtime_error(args.value(2).toString().toStdString());
    }
};

// Built on first use, which is inside the first benchmark that runs and so after main has chosen
// the Qt platform. Seeding and login happen once, and both trees share the connection.
Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

/// The picker in fixed-tree mode on the tree, shown as far as its roots.
TFrmGnArbol* NewPicker(const Tree& tree) {
    auto* form = CreateForm<TFrmGnArbol>(nullptr, tree.Code, QStringLiteral("BI"), 1, Shared().Connection);
    form->FormShow(form);
    return form;
}

/// The picker's own level queries, each row read as the load reads it.
void Queries(benchmark::State& state, const Tree& tree) {
    TFrmGnArbol* form = NewPicker(tree);
    SClientDataSet query;
    query.SetRemoteServer(Shared().Connection);
    query.SetProviderName(QStringLiteral("DtsPTemporal"));
    // Taking the statement from the picker's own query keeps both sides on the same SQL. The form
    // is created only for this text.
    query.SQL().SetText(form->QryGnAnive->SQL().Text());
    int rows = 0;
    for (auto _ : state) {
        // Reset on each pass, so after the loop it holds the rows of the last pass and not a
        // running total.
        rows = 0;
        // Seven matches the deepest level of the large tree. For the small tree the seventh query
        // finds no rows but still costs a round trip.
        for (int nivel = 1; nivel <= 7; ++nivel) {
            query.Close();
            query.Params().ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(1);
            query.Params().ParamByName(QStringLiteral("P_COD_ARBO")).SetAsSmallInt(short(tree.Code));
            query.Params().ParamByName(QStringLiteral("P_IDE_ARBO")).SetAsString(QStringLiteral("BI"));
            query.Params().ParamByName(QStringLiteral("P_NUM_NIVE")).SetAsSmallInt(short(nivel));
            query.Open();
            // Looked up after each Open and before the row loop, so the search by name is paid
            // once per level and not once per row.
            TField* fields[] = {
                query.FieldByName(QStringLiteral("RMT_ANTE")), query.FieldByName(QStringLiteral("RMT_ANIV")),
                query.FieldByName(QStringLiteral("COD_NIVE")), query.FieldByName(QStringLiteral("NUM_NIVE"))};
            TField* nombre = query.FieldByName(QStringLiteral("NOM_NIVE"));
            for (query.First(); !query.Eof(); query.Next()) {
                qint64 sum = 0;
                for (TField* f : fields)
                    sum += f->AsInteger();
                benchmark::DoNotOptimize(sum);
                benchmark::DoNotOptimize(nombre->AsString());
                ++rows;
            }
        }
    }
    form->Free();
    // A pass that missed rows would look fast, so it is reported as an error instead of a time.
    if (rows != tree.Nodes) state.SkipWithError("the queries did not return every node");
    state.counters["nodes"] = rows;
}

void Picker(benchmark::State& state, const Tree& tree) {
    TFrmGnArbol* form = NewPicker(tree);
    for (auto _ : state)
        form->CargarArbol();
    // CargarArbol ran repeatedly on one form, so the count also shows that a reload replaces the
    // earlier nodes and does not add to them.
    const int loaded = form->vstGnArbol->TotalCount();
    form->Free();
    if (loaded != tree.Nodes) state.SkipWithError("the picker did not load every node");
    state.counters["nodes"] = loaded;
}

void BM_Queries_5000(benchmark::State& state) {
    Queries(state, kSmall);
}
void BM_Picker_5000(benchmark::State& state) {
    Picker(state, kSmall);
}
void BM_Queries_20000(benchmark::State& state) {
    Queries(state, kLarge);
}
void BM_Picker_20000(benchmark::State& state) {
    Picker(state, kLarge);
}

// main finds the results by these function names, so a rename has to be made there too.
BENCHMARK(BM_Queries_5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Picker_5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Queries_20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Picker_20000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Has to come before the first benchmark, because Fixture creates the GUI application. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double queries = reporter.Time("BM_Queries_20000"), picker = reporter.Time("BM_Picker_20000");
    const double small = reporter.Time("BM_Picker_5000");
    if (queries > 0 && picker > 0)
        std::printf("ratio load 20000 picker/queries = %.2f (aim: within 2x)\n", picker / queries);
    // With 20 ms for 5,000 nodes and 84 ms for 20,000, this is 0.0042 / 0.0040 = 1.05. The test
    // for times above zero prevents a division by zero.
    if (small > 0 && picker > 0)
        std::printf("ratio per node 20000/5000 = %.2f (aim: about 1; 4 would be quadratic)\n",
                    (picker / kLarge.Nodes) / (small / kSmall.Nodes));
    RemoveInProcessServer();
    benchmark::Shutdown();
    return 0;
}
