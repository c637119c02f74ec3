// Providers over both engines: fetching a client's command text, and applying deltas with the
// conflicts a reconcile step has to see.

#include "appserver/support/SqlEngines.h"

#include "appserver/DatabaseSetup.h"
#include "appserver/Providers.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Drives ProviderFetch and ProviderApply against real databases, with the typed tests run once per
// engine. The fixture opens a database, creates this schema and stores two notes before each of
// its tests. A test then typically fetches a packet, builds delta records whose values follow the
// packet's field order, applies them and reads the table back with plain SQL. The fetch fixes the
// old values, so conflict tests change the table between fetch and apply. The last two groups work
// without the fixture, one with two connections to a single database and one with PostgreSQL
// alone.
const char* const kNotesSchema = R"(
CREATE TABLE GN_NOTAS (
  FOR_NOTA CHAR(20) NOT NULL,
  RMT_NOTA INTEGER NOT NULL,
  TEM_NOTA VARCHAR(60),
  FEC_NOTA DATE,
  NUM_NOTA NUMERIC(10,2),
  ACT_HORA TIMESTAMP,
  PRIMARY KEY (FOR_NOTA, RMT_NOTA)
);
CREATE TABLE GN_USUAR (COD_USUA CHAR(8) NOT NULL, NOM_USUA VARCHAR(40), PRIMARY KEY (COD_USUA));
CREATE TABLE GN_LOGBO (LOG_TIPO CHAR(1), LOG_USUA CHAR(8), LOG_FECH TIMESTAMP, LOG_TABL VARCHAR(30));
)";

// The star follows the order of CREATE TABLE, so index 2 is TEM_NOTA, 3 is FEC_NOTA, 4 is NUM_NOTA
// and 5 is ACT_HORA. The value lists passed to Insert and the checks by index depend on these
// positions.
const QString kNotes = QStringLiteral("SELECT * FROM GN_NOTAS");
const QString kTemporal = QStringLiteral("DtsPTemporal");
// Compared as a whole, including the table and its key columns, so a change of the provider's
// wording or of the key in the schema has to be made here too.
const QString kTakenKey = QStringLiteral(
    "Ya existe un registro con la misma clave en GN_NOTAS (FOR_NOTA, RMT_NOTA): no se guardó el registro.");

// The base class depends on the engine type, so test bodies have to reach these members through
// this->.
template <class Engine> class ProviderTest : public ::testing::Test {
protected:
    // The tables must exist before rows are loaded. NUM_NOTA and ACT_HORA are left out of the
    // column list and so start as null in both rows; note 2 has a null date as well.
    void SetUp() override {
        db = Engine::Open();
        CreateSchema(*db, QString::fromUtf8(kNotesSchema));
        LoadTableRows(
            *db, QStringLiteral("GN_NOTAS"),
            {QStringLiteral("FOR_NOTA"), QStringLiteral("RMT_NOTA"), QStringLiteral("TEM_NOTA"),
             QStringLiteral("FEC_NOTA")},
            {{QStringLiteral("ZPELMAR"), 1, QStringLiteral("Revisión de la oficina"), QDate(2024, 3, 1)},
             {QStringLiteral("ZPELMAR"), 2, QStringLiteral("Extintor"), Null()}});
    }

    TDataPacketData Fetch(const QString& sql = kNotes) { return ProviderFetch(*db, kTemporal, sql, {}); }

    /// Rows of GN_NOTAS as "number:theme", in number order.
    QStringList Notes() {
        QStringList out;
        for (const QVariantList& r :
             db->Execute(QStringLiteral("SELECT RMT_NOTA, TEM_NOTA FROM GN_NOTAS ORDER BY RMT_NOTA")).Rows)
            out << QStringLiteral("%1:%2")
                       .arg(r[0].toInt())
                       .arg(VarIsNull(r[1]) ? QStringLiteral("<null>") : r[1].toString());
        return out;
    }

    /// A modification of the fetched row number index: field name -> new value.
    static TDeltaRecord Modify(const TDataPacketData& data, int index,
                               const QMap<QString, QVariant>& changes) {
        TDeltaRecord r;
        r.Status = TUpdateStatus::usModified;
        r.OldValues = data.Rows[index];
        // The list starts with one invalid QVariant per field, which stands for "not changed"; a
        // column to be cleared needs Null() instead. Changing only TEM_NOTA in a six-field packet
        // leaves five invalid entries around index 2.
        r.NewValues = QVariantList(data.Fields.size());
        // Fields are found by exact name. A name the packet doesn't have changes nothing and
        // raises no error, so a misspelled key yields a record without that change.
        for (auto it = changes.begin(); it != changes.end(); ++it)
            for (qsizetype f = 0; f < data.Fields.size(); ++f)
                if (data.Fields[f].Name == it.key()) r.NewValues[f] = it.value();
        return r;
    }

    // The values must be in the packet's field order, one per field. OldValues stays empty because
    // there is no earlier row to match.
    static TDeltaRecord Insert(const QVariantList& values) {
        TDeltaRecord r;
        r.Status = TUpdateStatus::usInserted;
        r.NewValues = values;
        return r;
    }

    // Takes the whole row as it was fetched, since the provider compares these old values with the
    // stored row; a test passes altered values to provoke a mismatch.
    static TDeltaRecord Delete(const QVariantList& values) {
        TDeltaRecord r;
        r.Status = TUpdateStatus::usDeleted;
        r.OldValues = values;
        return r;
    }

    // The provider works out the table to write from sql, while the packet's fields say what each
    // position in a record means. A test that writes to a table other than GN_NOTAS therefore has
    // to pass its own statement. A maxErrors of -1 sets no limit, and errorCount is filled by the
    // call.
    QList<TRecordError> Apply(const TDataPacketData& data, const QList<TDeltaRecord>& records, int maxErrors,
                              int& errorCount, const QString& sql = kNotes) {
        return ProviderApply(*db, kTemporal, sql, TDeltaPacket{data.Fields, records}, maxErrors, errorCount);
    }

    std::unique_ptr<SqlBackend> db;
};

TYPED_TEST_SUITE(ProviderTest, SqlEngines, SqlEngineNames);

TYPED_TEST(ProviderTest, KnownProvidersRunTheClientsText) {
    for (const char* name : {"DtsPTemporal", "DtsPPelmar", "DtsPSoUbiem", "DtsPInsSoUbiem", "DtsPGnNotas",
                             "DtsPDRepo", "DtsPCWord", "DtsPExiste", "dtspcargo"})
        EXPECT_TRUE(ProviderExists(QString::fromLatin1(name))) << name;
    // An unknown provider name is an exception in both calls, not an entry in the list of record
    // errors.
    EXPECT_FALSE(ProviderExists(QStringLiteral("DtsPNoExiste")));
    EXPECT_THROW(ProviderFetch(*this->db, QStringLiteral("DtsPNoExiste"), kNotes, {}), EDatabaseError);
    int errors = 0;
    EXPECT_THROW(ProviderApply(*this->db, QStringLiteral("DtsPNoExiste"), kNotes, {}, -1, errors),
                 EDatabaseError);
    // A known provider still needs a statement: empty text throws as well.
    EXPECT_THROW(ProviderFetch(*this->db, kTemporal, QString(), {}), EDatabaseError);

    // The parameter stands twice in the text but is supplied once, so its one value has to reach
    // both places. The stored numbers are 1 and 2, hence a maximum of 2.
    const TDataPacketData data =
        ProviderFetch(*this->db, QStringLiteral("DtsPGnNotas"),
                      QStringLiteral("SELECT MAX(RMT_NOTA) AS RMT_NOTA FROM GN_NOTAS  WHERE (FOR_NOTA = "
                                     ":P_FOR_NOTA or FOR_NOTA like :P_FOR_NOTA)"),
                      {{QStringLiteral("P_FOR_NOTA"), TFieldType::ftString, QStringLiteral("ZPELMAR")}});
    ASSERT_EQ(data.Rows.size(), 1);
    EXPECT_EQ(data.Fields[0].Name, QStringLiteral("RMT_NOTA"));
    EXPECT_EQ(data.Rows[0][0].toInt(), 2);
}

TYPED_TEST(ProviderTest, FetchMarksTheResolvedTable) {
    this->db->Execute(QStringLiteral("INSERT INTO GN_USUAR VALUES ('ADMIN', 'Administración')"));
    // The condition on GN_USUAR leaves a single user, so the join without a condition between the
    // tables still gives one row per note.
    const TDataPacketData data = this->Fetch(
        QStringLiteral("SELECT N.FOR_NOTA, N.RMT_NOTA, N.TEM_NOTA, U.NOM_USUA, UPPER(N.TEM_NOTA) AS MAYUS "
                       "FROM GN_NOTAS N, GN_USUAR U WHERE U.COD_USUA = 'ADMIN' ORDER BY N.RMT_NOTA"));
    ASSERT_EQ(data.Fields.size(), 5);
    ASSERT_EQ(data.Rows.size(), 2);
    // Key flags follow the two columns of the primary key, which keep them although they are
    // selected through an alias.
    EXPECT_TRUE(data.Fields[0].InKey && data.Fields[1].InKey && !data.Fields[2].InKey);
    EXPECT_TRUE(data.Fields[0].Required);
    EXPECT_FALSE(data.Fields[0].ReadOnly || data.Fields[2].ReadOnly);
    EXPECT_TRUE(data.Fields[3].ReadOnly); // joined table
    EXPECT_TRUE(data.Fields[4].ReadOnly); // expression
    // FOR_NOTA is CHAR(20), yet the value arrives without its padding. The two checks after it
    // need accented letters to survive storage and UPPER to turn ó into Ó on both engines.
    EXPECT_EQ(data.Rows[0][0].toString(), QStringLiteral("ZPELMAR"));
    EXPECT_EQ(data.Rows[0][3].toString(), QStringLiteral("Administración"));
    EXPECT_EQ(data.Rows[0][4].toString(), QStringLiteral("REVISIÓN DE LA OFICINA"));

    // Every column of the resolved table through its alias's star, joined on the right, as the
    // table's own statement describes it.
    auto descs = [](const QList<TFieldDesc>& fields) {
        // Each field becomes one line of text with its name, type, size and flags, so two field
        // lists can be compared in one assertion and a failure prints the differing descriptions.
        QStringList d;
        for (const TFieldDesc& f : fields)
            d << QStringLiteral("%1 %2 %3 %4 %5 %6")
                     .arg(f.Name)
                     .arg(int(f.DataType))
                     .arg(f.Size)
                     .arg(f.Required)
                     .arg(f.ReadOnly)
                     .arg(f.InKey);
        return d;
    };
    const TDataPacketData own = this->Fetch(QStringLiteral("SELECT * FROM GN_NOTAS"));
    const TDataPacketData star = this->Fetch(QStringLiteral(
        "SELECT N.*, U.NOM_USUA FROM GN_NOTAS N LEFT JOIN GN_USUAR U ON U.COD_USUA = 'ADMIN'"));
    ASSERT_EQ(star.Fields.size(), own.Fields.size() + 1);
    EXPECT_EQ(descs(star.Fields.mid(0, own.Fields.size())), descs(own.Fields));
    EXPECT_TRUE(star.Fields.last().ReadOnly);
}

TYPED_TEST(ProviderTest, AppliesInsertsUpdatesAndDeletes) {
    const TDataPacketData data = this->Fetch();
    // A starting value that no apply returns, so the later check for 0 proves that the call sets
    // the count even when nothing fails.
    int errors = -5;
    // One delta mixes all three kinds of record: note 1 is changed, note 2 deleted and note 3
    // added, which leaves notes 1 and 3.
    const QList<TRecordError> result =
        this->Apply(data,
                    {this->Modify(data, 0,
                                  {{QStringLiteral("TEM_NOTA"), QStringLiteral("Revisión anual")},
                                   {QStringLiteral("NUM_NOTA"), 12.5}}),
                     this->Delete(data.Rows[1]),
                     this->Insert({QStringLiteral("ZPELMAR"), 3, QStringLiteral("Nueva"), QDate(2025, 1, 2),
                                   Null(), QDateTime(QDate(2025, 1, 2), QTime(9, 15, 0, 250))})},
                    -1, errors);
    EXPECT_TRUE(result.isEmpty()) << result.value(0).Message.toStdString();
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(this->Notes(), (QStringList{QStringLiteral("1:Revisión anual"), QStringLiteral("3:Nueva")}));
    // In number order the rows are now notes 1 and 3, so Rows[1] is the inserted one. Its
    // timestamp must keep the 250 milliseconds.
    const SqlResult stored = this->db->Execute(
        QStringLiteral("SELECT NUM_NOTA, FEC_NOTA, ACT_HORA FROM GN_NOTAS ORDER BY RMT_NOTA"));
    EXPECT_DOUBLE_EQ(stored.Rows[0][0].toDouble(), 12.5);
    EXPECT_EQ(stored.Rows[0][1].toDate(), QDate(2024, 3, 1)); // unchanged columns are left alone
    EXPECT_EQ(stored.Rows[1][2].toDateTime(), QDateTime(QDate(2025, 1, 2), QTime(9, 15, 0, 250)));

    // A value set to null, and a changed column whose old value was null.
    const TDataPacketData again = this->Fetch();
    // Row 1 of this packet is note 3, whose NUM_NOTA was inserted as null. In SQL a comparison
    // with = NULL is never true, so the old value has to be matched as a null for the update to
    // find its row. The limit of 0 makes a single failure fatal.
    EXPECT_TRUE(this->Apply(again,
                            {this->Modify(again, 0, {{QStringLiteral("TEM_NOTA"), Null()}}),
                             this->Modify(again, 1, {{QStringLiteral("NUM_NOTA"), 1.0}})},
                            0, errors)
                    .isEmpty());
    EXPECT_EQ(this->Notes(), (QStringList{QStringLiteral("1:<null>"), QStringLiteral("3:Nueva")}));
}

TYPED_TEST(ProviderTest, ChangedMeanwhileIsARecordErrorWithTheCurrentRow) {
    // This packet serves both applies and is out of date after the direct update. The first apply
    // changes TEM_NOTA, whose old value no longer matches; the second changes only FEC_NOTA, so
    // the outdated theme must not count against it.
    const TDataPacketData data = this->Fetch();
    this->db->Execute(
        QStringLiteral("UPDATE GN_NOTAS SET TEM_NOTA = 'Cambiada por otro' WHERE RMT_NOTA = 1"));
    int errors = 0;
    const QList<TRecordError> result = this->Apply(
        data, {this->Modify(data, 0, {{QStringLiteral("TEM_NOTA"), QStringLiteral("Mía")}})}, -1, errors);
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(result[0].RecordIndex, 0);
    EXPECT_FALSE(result[0].Message.isEmpty());
    // The row comes back complete and in the packet's field order, so the values now stored can be
    // set beside the client's own.
    ASSERT_EQ(result[0].CurrentValues.size(), data.Fields.size());
    EXPECT_EQ(result[0].CurrentValues[2].toString(), QStringLiteral("Cambiada por otro"));
    EXPECT_EQ(this->Notes(),
              (QStringList{QStringLiteral("1:Cambiada por otro"), QStringLiteral("2:Extintor")}));

    // A change of another column of the same row does not conflict.
    EXPECT_TRUE(this->Apply(data, {this->Modify(data, 0, {{QStringLiteral("FEC_NOTA"), QDate(2024, 4, 4)}})},
                            -1, errors)
                    .isEmpty());
}

// Another program wrote the dates as text of its own spelling; the row still matches what
// was fetched from it, and the change is stored.
TYPED_TEST(ProviderTest, DatesSpelledByAnotherProgramMatchTheirFetchedValues) {
    // An engine that keeps dates as text would hold these spellings as given, so comparing the old
    // values as text would miss the row. FEC_NOTA also gets a time part, though it is a plain
    // date.
    this->db->Execute(QStringLiteral("UPDATE GN_NOTAS SET ACT_HORA = '2024-05-01 00:00:00', "
                                     "FEC_NOTA = '2024-03-01 00:00:00' WHERE RMT_NOTA = 1"));
    this->db->Execute(
        QStringLiteral("UPDATE GN_NOTAS SET ACT_HORA = '2024-05-01T08:30:00.000' WHERE RMT_NOTA = 2"));
    const TDataPacketData data = this->Fetch();
    // The fetched values become the old values of the records below, so the test stops here if a
    // spelling was not read as the right moment.
    ASSERT_EQ(data.Rows[0][5].toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    ASSERT_EQ(data.Rows[1][5].toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(8, 30)));
    const QDateTime stamp(QDate(2024, 6, 2), QTime(10, 0));
    int errors = 0;
    const QList<TRecordError> result = this->Apply(
        data,
        {this->Modify(data, 0, {{QStringLiteral("ACT_HORA"), stamp}, {QStringLiteral("FEC_NOTA"), QDate(2024, 3, 2)}}),
         this->Modify(data, 1, {{QStringLiteral("ACT_HORA"), stamp}})},
        -1, errors);
    EXPECT_TRUE(result.isEmpty()) << result.value(0).Message.toStdString();
    const SqlResult stored =
        this->db->Execute(QStringLiteral("SELECT FEC_NOTA, ACT_HORA FROM GN_NOTAS ORDER BY RMT_NOTA"));
    EXPECT_EQ(stored.Rows[0][0].toDate(), QDate(2024, 3, 2));
    EXPECT_EQ(stored.Rows[0][1].toDateTime(), stamp);
    EXPECT_EQ(stored.Rows[1][1].toDateTime(), stamp);
}

TYPED_TEST(ProviderTest, VanishedRowsAndDuplicateKeysAreRecordErrors) {
    const TDataPacketData data = this->Fetch();
    // Deleted after the fetch, so the packet still holds a row that the table has lost.
    this->db->Execute(QStringLiteral("DELETE FROM GN_NOTAS WHERE RMT_NOTA = 2"));
    int errors = 0;
    QList<TRecordError> result = this->Apply(data, {this->Delete(data.Rows[1])}, -1, errors);
    ASSERT_EQ(result.size(), 1);
    // Empty current values mean that there is no longer a row to show, unlike a conflict, where
    // the present row comes back.
    EXPECT_TRUE(result[0].CurrentValues.isEmpty());

    result = this->Apply(data, {this->Modify(data, 1, {{QStringLiteral("TEM_NOTA"), QStringLiteral("x")}})},
                         -1, errors);
    ASSERT_EQ(result.size(), 1);
    EXPECT_TRUE(result[0].CurrentValues.isEmpty());

    // The key as fetched (padded), with other text: the row that holds the key comes back.
    result = this->Apply(
        data, {this->Insert({QStringLiteral("ZPELMAR"), 1, QStringLiteral("Otra"), Null(), Null(), Null()})},
        -1, errors);
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(result[0].Message.isEmpty());
    ASSERT_EQ(result[0].CurrentValues.size(), data.Fields.size());
    EXPECT_EQ(result[0].CurrentValues[2].toString(), QStringLiteral("Revisión de la oficina"));
    // The refused insert neither added a row nor overwrote the theme of the one holding the key.
    EXPECT_EQ(this->Notes(), QStringList{QStringLiteral("1:Revisión de la oficina")});
}

TYPED_TEST(ProviderTest, ErrorLimitDecidesBetweenCommitAndRollback) {
    struct Case {
        int MaxErrors;
        int Failing; // records of the delta that fail (the others would succeed)
        bool Committed;
    };
    // A limit of n accepts n failures and the next one rolls everything back; -1 accepts any
    // number. With limit 1, one failure commits and two do not.
    const Case cases[] = {{-1, 2, true}, {0, 1, false}, {1, 1, true},
                          {1, 2, false}, {2, 2, true},  {0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "maxErrors " << c.MaxErrors << ", failing " << c.Failing);
        // All cases share one database. A committed case leaves notes 10 and 11 behind, which
        // would make the good inserts of the next case fail as duplicates.
        this->db->Execute(QStringLiteral("DELETE FROM GN_NOTAS WHERE RMT_NOTA > 2"));
        const TDataPacketData data = this->Fetch();
        // A good record stands before the failing ones and another after them, so failures begin
        // at index 1. A commit must keep both good records, and a rollback must also undo the
        // first, which had already succeeded.
        QList<TDeltaRecord> records{
            this->Insert({QStringLiteral("ZPELMAR"), 10, QStringLiteral("a"), Null(), Null(), Null()})};
        // The numbers 1 and 2 are the only notes stored at this point, so a case can ask for at
        // most two failures.
        for (int f = 0; f < c.Failing; ++f) // duplicates of existing keys
            records << this->Insert(
                {QStringLiteral("ZPELMAR"), f + 1, QStringLiteral("dup"), Null(), Null(), Null()});
        records << this->Insert({QStringLiteral("ZPELMAR"), 11, QStringLiteral("b"), Null(), Null(), Null()});
        int errors = 0;
        const QList<TRecordError> result = this->Apply(data, records, c.MaxErrors, errors);
        // For limit 1 with two failures this gives 2: the error that breaks the limit is itself
        // counted and reported.
        const int expectedErrors =
            c.Committed ? c.Failing : c.MaxErrors + 1; // stops at the first error too many
        EXPECT_EQ(errors, expectedErrors);
        ASSERT_EQ(result.size(), expectedErrors);
        for (int e = 0; e < expectedErrors; ++e) { // each with its own record, message and current row
            EXPECT_EQ(result[e].RecordIndex, e + 1);
            EXPECT_EQ(result[e].Message, kTakenKey);
            // The first duplicate hits note 1 and the second note 2, so each error has to carry
            // the row of its own key, not that of the failure before it.
            EXPECT_EQ(result[e].CurrentValues.value(2).toString(),
                      e == 0 ? QStringLiteral("Revisión de la oficina") : QStringLiteral("Extintor"));
        }
        QStringList expected{QStringLiteral("1:Revisión de la oficina"), QStringLiteral("2:Extintor")};
        if (c.Committed) expected << QStringLiteral("10:a") << QStringLiteral("11:b");
        EXPECT_EQ(this->Notes(), expected);
    }
}

// Long deltas are written in batches; failures at the first record, well past the first batch
// and at the last leave every good record stored once, each failure reported as it happened.
TYPED_TEST(ProviderTest, FailuresInALongDeltaAreReportedWhereTheyHappened) {
    constexpr int kGood = 1300;
    for (const int maxErrors : {-1, 1}) {
        SCOPED_TRACE(testing::Message() << "maxErrors " << maxErrors);
        this->db->Execute(QStringLiteral("DELETE FROM GN_NOTAS WHERE RMT_NOTA > 2"));
        // Puts back the theme before the fetch, so the packet holds 'Extintor' as the old value.
        // The update after the fetch then makes that value outdated in both rounds.
        this->db->Execute(QStringLiteral("UPDATE GN_NOTAS SET TEM_NOTA = 'Extintor' WHERE RMT_NOTA = 2"));
        const TDataPacketData data = this->Fetch();
        this->db->Execute(QStringLiteral("UPDATE GN_NOTAS SET TEM_NOTA = 'Cambiada por otro' WHERE RMT_NOTA = 2"));
        const auto insert = [&](int number) {
            return this->Insert({QStringLiteral("ZPELMAR"), number, QStringLiteral("n"), Null(), Null(), Null()});
        };
        QList<TDeltaRecord> records{insert(1)};
        // Index 0 is the duplicate of note 1 and the loop's first insert is index 1. By n = 900
        // the list holds 1 + 900 records, so the outdated change lands at index 901. After all
        // 1300 inserts the final duplicate is at 1 + 1300 + 1 = 1302, which is kGood + 2.
        for (int n = 0; n < kGood; ++n) {
            if (n == 900) records << this->Modify(data, 1, {{QStringLiteral("TEM_NOTA"), QStringLiteral("Mía")}});
            records << insert(100 + n);
        }
        records << insert(2);
        int errors = 0;
        const QList<TRecordError> result = this->Apply(data, records, maxErrors, errors);
        // Without a limit all three failures are reported. With limit 1 the second one, at index
        // 901, ends the apply, so the last duplicate is never reached.
        const int expected = maxErrors < 0 ? 3 : 2;
        EXPECT_EQ(errors, expected);
        ASSERT_EQ(result.size(), expected);
        // The last two entries expect the same theme for different reasons: the change at 901
        // fails on note 2's altered value, while the last insert fails on note 2's key.
        const struct {
            int Index;
            QString Message;
            QString Theme;
        } failures[] = {{0, kTakenKey, QStringLiteral("Revisión de la oficina")},
                        {901, QStringLiteral("Registro no encontrado o modificado por otro usuario"),
                         QStringLiteral("Cambiada por otro")},
                        {kGood + 2, kTakenKey, QStringLiteral("Cambiada por otro")}};
        for (int e = 0; e < expected; ++e) {
            EXPECT_EQ(result[e].RecordIndex, failures[e].Index);
            EXPECT_EQ(result[e].Message, failures[e].Message);
            EXPECT_EQ(result[e].CurrentValues.value(2).toString(), failures[e].Theme);
        }
        // Equal total and distinct counts show that no record was stored twice, as could happen if
        // a failed batch were written again. With 1300 distinct whole numbers between 100 and
        // 1399, none is missing either.
        const SqlResult stored =
            this->db->Execute(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT RMT_NOTA), MIN(RMT_NOTA), MAX(RMT_NOTA) "
                                             "FROM GN_NOTAS WHERE RMT_NOTA >= 100"));
        EXPECT_EQ(stored.Rows[0][0].toInt(), maxErrors < 0 ? kGood : 0);
        EXPECT_EQ(stored.Rows[0][1].toInt(), maxErrors < 0 ? kGood : 0);
        // After a rollback no row matches the condition, so MIN and MAX are null and only the
        // counts of 0 can be checked.
        if (maxErrors < 0) {
            EXPECT_EQ(stored.Rows[0][2].toInt(), 100);
            EXPECT_EQ(stored.Rows[0][3].toInt(), 100 + kGood - 1);
        }
        EXPECT_EQ(this->Notes().mid(0, 2),
                  (QStringList{QStringLiteral("1:Revisión de la oficina"), QStringLiteral("2:Cambiada por otro")}));
    }
}

TYPED_TEST(ProviderTest, FieldsOutsideTheTableAreIgnored) {
    // A dataset with a joined column and a calculated one; the client changed both and a real one.
    TDataPacketData data =
        this->Fetch(QStringLiteral("SELECT N.*, 'x' AS DTF_NOMB FROM GN_NOTAS N ORDER BY RMT_NOTA"));
    // This field's name is a piece of SQL. Pasted into an UPDATE with the value 99, it would read
    // TEM_NOTA = 'hack', RMT_NOTA = 99 and renumber the note. It matches no column of the table,
    // so it has to be ignored.
    TFieldDesc evil;
    evil.Name = QStringLiteral("TEM_NOTA = 'hack', RMT_NOTA");
    data.Fields << evil;
    // Each row gets a value for the added field, keeping rows as wide as the field list; Modify
    // copies the row as old values and sizes the new ones by the fields.
    for (QVariantList& row : data.Rows)
        row << QStringLiteral("y");
    TDeltaRecord r = this->Modify(data, 0,
                                  {{QStringLiteral("DTF_NOMB"), QStringLiteral("nombre")},
                                   {QStringLiteral("TEM_NOTA"), QStringLiteral("Bien")}});
    r.NewValues.last() = 99;
    int errors = 0;
    const QList<TRecordError> result = this->Apply(data, {r}, -1, errors);
    EXPECT_TRUE(result.isEmpty()) << result.value(0).Message.toStdString();
    // Only the real column is stored. The note keeping number 1 shows that the added field had no
    // effect.
    EXPECT_EQ(this->Notes(), (QStringList{QStringLiteral("1:Bien"), QStringLiteral("2:Extintor")}));
}

// Inserts that assign different columns, in one apply: each row keeps exactly its own values,
// nothing left over from the record before it.
TYPED_TEST(ProviderTest, InsertsOfDifferentShapesKeepEachRowsOwnValues) {
    const TDataPacketData data = this->Fetch();
    // An invalid QVariant rather than Null(): the insert doesn't assign the column at all. The
    // schema gives these columns no default, so they must read back as null.
    const QVariant unassigned;
    QList<TDeltaRecord> records;
    // Even rows assign a theme and no number, odd rows the reverse. For i = 1 that is no theme,
    // the date 2025-01-02, the number 1.25 and the time 08:01:00.125. A value kept from the
    // previous record would show up in a column that should be null.
    for (int i = 0; i < 6; ++i) {
        const bool full = i % 2 == 0;
        records << this->Insert({QStringLiteral("ZPELMAR"), 10 + i,
                                 full ? QVariant(QStringLiteral("Tema %1 ñandú").arg(i)) : unassigned,
                                 QDate(2025, 1, 1 + i), full ? unassigned : QVariant(i + 0.25),
                                 QDateTime(QDate(2025, 2, 1), QTime(8, i, 0, full ? 0 : 125))});
    }
    int errors = 0;
    const QList<TRecordError> result = this->Apply(data, records, -1, errors);
    ASSERT_TRUE(result.isEmpty()) << result.value(0).Message.toStdString();
    const SqlResult stored = this->db->Execute(QStringLiteral(
        "SELECT TEM_NOTA, FEC_NOTA, NUM_NOTA, ACT_HORA FROM GN_NOTAS WHERE RMT_NOTA >= 10 ORDER BY RMT_NOTA"));
    ASSERT_EQ(stored.Rows.size(), 6);
    for (int i = 0; i < 6; ++i) {
        const QVariantList& row = stored.Rows[i];
        const bool full = i % 2 == 0;
        SCOPED_TRACE(i);
        if (full) {
            EXPECT_EQ(row[0].toString(), QStringLiteral("Tema %1 ñandú").arg(i));
            EXPECT_TRUE(VarIsNull(row[2]));
        } else {
            EXPECT_TRUE(VarIsNull(row[0]));
            EXPECT_DOUBLE_EQ(row[2].toDouble(), i + 0.25);
        }
        EXPECT_EQ(row[1].toDate(), QDate(2025, 1, 1 + i));
        EXPECT_EQ(row[3].toDateTime(), QDateTime(QDate(2025, 2, 1), QTime(8, i, 0, full ? 0 : 125)));
    }
}

TYPED_TEST(ProviderTest, AppendsWithAPartialColumnList) {
    // The change log appends through the generic provider with a column subset and no key.
    const TDataPacketData data =
        this->Fetch(QStringLiteral("SELECT LOG_TIPO,LOG_USUA,LOG_FECH,LOG_TABL FROM GN_LOGBO WHERE 1 = 0"));
    EXPECT_TRUE(data.Rows.isEmpty());
    EXPECT_EQ(data.Fields[1].DataType, TFieldType::ftFixedChar);
    int errors = 0;
    const QDateTime when(QDate(2025, 5, 5), QTime(5, 5, 5));
    // Has to go with every apply in this test, because the helper's default statement would direct
    // the records to GN_NOTAS.
    const QString sql =
        QStringLiteral("SELECT LOG_TIPO,LOG_USUA,LOG_FECH,LOG_TABL FROM GN_LOGBO WHERE 1 = 0");
    EXPECT_TRUE(this->Apply(data,
                            {this->Insert({QStringLiteral("E"), QStringLiteral("ADMIN"), when,
                                           QStringLiteral("SO_UBIFI")})},
                            -1, errors, sql)
                    .isEmpty());
    const SqlResult stored = this->db->Execute(QStringLiteral("SELECT LOG_USUA, LOG_FECH FROM GN_LOGBO"));
    ASSERT_EQ(stored.Rows.size(), 1);
    EXPECT_EQ(stored.Rows[0][0].toString(), QStringLiteral("ADMIN"));
    EXPECT_EQ(stored.Rows[0][1].toDateTime(), when);
    // Without a key, a delete must match every old value.
    const TDataPacketData logged = this->Fetch(QStringLiteral("SELECT * FROM GN_LOGBO"));
    // Only LOG_TABL differs from the stored row, 'OTRA' against 'SO_UBIFI'. That is enough for the
    // delete to be refused and the row to stay.
    QVariantList stale = logged.Rows[0];
    stale[3] = QStringLiteral("OTRA");
    EXPECT_EQ(this->Apply(logged, {this->Delete(stale)}, -1, errors, sql).size(), 1);
    // The statement's condition 1 = 0 selects nothing, yet the delete finds its row: the text
    // serves to name the table and its WHERE doesn't limit what can be changed.
    EXPECT_TRUE(this->Apply(logged, {this->Delete(logged.Rows[0])}, -1, errors, sql).isEmpty());
    EXPECT_TRUE(this->db->Execute(QStringLiteral("SELECT * FROM GN_LOGBO")).Rows.isEmpty());
}

TYPED_TEST(ProviderTest, UnresolvableStatementsAreRefused) {
    const TDataPacketData data = this->Fetch();
    int errors = 0;
    // A derived table, no table at all and a table that doesn't exist. In each case there is
    // nothing to write to, so the whole apply throws instead of returning record errors.
    for (const char* sql : {"SELECT * FROM (SELECT 1 AS A) X", "SELECT 1", "SELECT * FROM NO_TABLA"}) {
        EXPECT_THROW(this->Apply(data, {this->Delete(data.Rows[0])}, -1, errors, QString::fromLatin1(sql)),
                     EDatabaseError)
            << sql;
    }
    // The delete named an existing row, so two remaining notes show that nothing was written
    // before the refusal.
    EXPECT_EQ(this->Notes().size(), 2);
}

} // namespace

namespace {

template <class Engine> class TwoUsersTest : public ::testing::Test {};

TYPED_TEST_SUITE(TwoUsersTest, SqlEngines, SqlEngineNames);

TYPED_TEST(TwoUsersTest, SecondWriterOfARowGetsTheFirstWritersValues) {
    // Two connections to one database, as two server sessions have.
    const QString url = TypeParam::NewUrl();
    // Both connections open the same URL. The table and its row are created through the first
    // before the second is opened.
    std::unique_ptr<SqlBackend> ana = TypeParam::Open(url);
    CreateSchema(
        *ana, QStringLiteral("CREATE TABLE GN_NOTAS (FOR_NOTA CHAR(20) NOT NULL, RMT_NOTA INTEGER NOT NULL, "
                             "TEM_NOTA VARCHAR(60), PRIMARY KEY (FOR_NOTA, RMT_NOTA))"));
    ana->Execute(QStringLiteral("INSERT INTO GN_NOTAS VALUES ('ZPELMAR', 1, 'Original')"));
    std::unique_ptr<SqlBackend> luis = TypeParam::Open(url);

    const QString sql = QStringLiteral("SELECT * FROM GN_NOTAS");
    // Both fetches come before either write, so both packets hold 'Original' as the old theme.
    const TDataPacketData seenByAna = ProviderFetch(*ana, QStringLiteral("DtsPGnNotas"), sql, {});
    const TDataPacketData seenByLuis = ProviderFetch(*luis, QStringLiteral("DtsPGnNotas"), sql, {});
    // Builds a one-record delta for the first row. Index 2 is TEM_NOTA, and the other new values
    // stay invalid, meaning unchanged.
    auto change = [](const TDataPacketData& data, const QString& theme) {
        TDeltaRecord r;
        r.Status = TUpdateStatus::usModified;
        r.OldValues = data.Rows[0];
        r.NewValues = QVariantList(data.Fields.size());
        r.NewValues[2] = theme;
        return TDeltaPacket{data.Fields, {r}};
    };
    int errors = 0;
    EXPECT_TRUE(ProviderApply(*luis, QStringLiteral("DtsPGnNotas"), sql,
                              change(seenByLuis, QStringLiteral("De Luis")), -1, errors)
                    .isEmpty());
    // The apply has to compare with what the table holds now, not with this connection's earlier
    // fetch. 'Original' no longer matches, so the second writer gets 'De Luis' back and that value
    // stays stored.
    const QList<TRecordError> result = ProviderApply(*ana, QStringLiteral("DtsPGnNotas"), sql,
                                                     change(seenByAna, QStringLiteral("De Ana")), -1, errors);
    ASSERT_EQ(result.size(), 1);
    EXPECT_EQ(result[0].CurrentValues.value(2).toString(), QStringLiteral("De Luis"));
    EXPECT_EQ(luis->Execute(QStringLiteral("SELECT TEM_NOTA FROM GN_NOTAS")).Rows[0][0].toString(),
              QStringLiteral("De Luis"));
}

} // namespace

namespace {

TEST(PostgresResolver, RowsStampedByTheServerMatchTheirFetchedValues) {
    // now() keeps microseconds; the fetched value has milliseconds.
    std::unique_ptr<SqlBackend> db = PostgresEngine::Open();
    CreateSchema(*db, QStringLiteral("CREATE TABLE GN_LOGBO (LOG_TIPO CHAR(1), LOG_FECH TIMESTAMP)"));
    // The table has no key, so the timestamp takes part in finding the row. The stored .123456
    // seconds arrive as .123, and an exact comparison of the two would never match.
    db->Execute(QStringLiteral("INSERT INTO GN_LOGBO VALUES ('D', TIMESTAMP '2024-05-06 07:08:09.123456')"));
    const QString sql = QStringLiteral("SELECT * FROM GN_LOGBO");
    const TDataPacketData data = ProviderFetch(*db, QStringLiteral("DtsPTemporal"), sql, {});
    EXPECT_EQ(data.Rows[0][1].toDateTime(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123)));
    TDeltaRecord r;
    r.Status = TUpdateStatus::usDeleted;
    r.OldValues = data.Rows[0];
    int errors = 0;
    // With a limit of 0 a single mismatch would be reported and nothing deleted, so the empty
    // result and the empty table together show that the row was matched at millisecond precision.
    EXPECT_TRUE(
        ProviderApply(*db, QStringLiteral("DtsPTemporal"), sql, TDeltaPacket{data.Fields, {r}}, 0, errors)
            .isEmpty());
    EXPECT_TRUE(db->Execute(sql).Rows.isEmpty());
}

} // namespace
