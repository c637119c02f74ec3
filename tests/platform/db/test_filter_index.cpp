// A filter that begins with equalities of fields with constants finds its rows through an index on
// those fields: the rows shown, their order and the errors raised are those of evaluating the
// filter on every row, whatever the kinds of the values, the options and the changes in between.

#include "DbTestUtil.h"

#include "platform/db/FilterExpression.h"
#include "platform/db/TIntegerField.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

/// Rows whose columns cycle through values of every kind a comparison treats apart: numbers
/// read from text, case and accents, trailing blanks, -0, exact decimals, Null, dates and Booleans.
std::unique_ptr<TClientDataSet> MakeRows(int count) {
    const QVariant codes[] = {"5", " 5",   "05", "5,0", "5.5", "abc", "ABC", "abc ", "Ábc", "ábc",
                              "",  Null(), "ß",  "SS",  "ς",   "Σ",   "σ",   "3",    "x3"};
    const QVariant amounts[] = {5.0, -0.0, 0.0, 5.5, Null(), 1e20, 3.0};
    const QVariant prices[] = {VarFromBcd(TBcd::Parse(u"5.00")), VarFromBcd(TBcd::Parse(u"5.50")), Null(),
                               VarFromBcd(TBcd::Parse(u"0"))};
    auto ds = std::make_unique<TClientDataSet>();
    ds->SetName(QStringLiteral("Cds"));
    ds->FieldDefs().Add("ID", TFieldType::ftInteger, 0, true);
    ds->FieldDefs().Add("LINK", TFieldType::ftInteger);
    ds->FieldDefs().Add("CODE", TFieldType::ftString, 10);
    ds->FieldDefs().Add("AMOUNT", TFieldType::ftFloat);
    ds->FieldDefs().Add("FEC", TFieldType::ftDate);
    ds->FieldDefs().Add("ACTIVO", TFieldType::ftBoolean);
    ds->FieldDefs().Add("PRECIO", TFieldType::ftBCD, 4);
    ds->CreateDataSet();
    for (int i = 1; i <= count; ++i)
        ds->AppendRecord({i, i % 6 == 0 ? Null() : QVariant(i % 5), codes[i % std::size(codes)],
                          amounts[i % std::size(amounts)],
                          i % 4 == 0 ? Null() : QVariant(QDate(2024, 1, 1 + i % 28)), i % 3 == 0,
                          prices[i % std::size(prices)]});
    ds->MergeChangeLog();
    return ds;
}

/// What evaluating the filter on every row gives: the IDs in order, or the error it raises.
struct Outcome {
    QList<int> Ids;
    QString Error;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    QStringList ids;
    for (int id : o.Ids)
        ids << QString::number(id);
    return os << "[" << ids.join(',').toStdString() << "] " << o.Error.toStdString();
}

using TAccept = std::function<bool(int id)>;

Outcome Evaluated(TClientDataSet& ds, const QString& filter, TFilterOptions options, const TAccept& accept) {
    ds.SetFiltered(false);
    const TFilterExpression expression(filter, bool(options & foCaseInsensitive),
                                       !(options & foNoPartialCompare));
    Outcome out;
    try {
        for (ds.First(); !ds.Eof(); ds.Next()) {
            const bool passes =
                expression.Evaluate([&](const QString& name) { return ds.FieldByName(name)->Data(); });
            const int id = ds.FieldByName("ID")->AsInteger();
            if (passes && (!accept || accept(id))) out.Ids << id;
        }
    } catch (const EDatabaseError& e) {
        return {{}, e.Message()};
    }
    return out;
}

Outcome Shown(TClientDataSet& ds, const QString& filter, TFilterOptions options, const TAccept& accept) {
    ds.SetFiltered(false);
    ds.SetFilterOptions(options);
    ds.SetFilter(filter);
    ds.OnFilterRecord = [&](TDataSet* d, bool& ok) {
        ok = !accept || accept(d->FieldByName("ID")->AsInteger());
    };
    Outcome out;
    try {
        ds.SetFiltered(true);
        for (ds.First(); !ds.Eof(); ds.Next())
            out.Ids << ds.FieldByName("ID")->AsInteger();
    } catch (const EDatabaseError& e) {
        out = {{}, e.Message()};
    }
    ds.OnFilterRecord = nullptr;
    return out;
}

/// Filters with one view shown before, so that the index is in use.
void ExpectShownAsEvaluated(TClientDataSet& ds, const QString& filter, TFilterOptions options = {},
                            const TAccept& accept = nullptr) {
    const Outcome expected = Evaluated(ds, filter, options, accept);
    EXPECT_EQ(Shown(ds, QStringLiteral("LINK = 1"), {}, nullptr),
              Evaluated(ds, QStringLiteral("LINK = 1"), {}, nullptr));
    EXPECT_EQ(Shown(ds, filter, options, accept), expected) << filter.toStdString();
}

struct IndexCase {
    const char* Filter;
    TFilterOptions Options = {};
    bool EvenIdsOnly = false; // OnFilterRecord refuses the odd ones
};

void PrintTo(const IndexCase& c, std::ostream* os) {
    *os << c.Filter << (c.Options & foCaseInsensitive ? " (case-insensitive)" : "")
        << (c.Options & foNoPartialCompare ? " (no partial compare)" : "")
        << (c.EvenIdsOnly ? " (even ids)" : "");
}

class FilterIndexCases : public ::testing::TestWithParam<IndexCase> {};

TEST_P(FilterIndexCases, ShowTheRowsAndErrorsOfEvaluatingEveryRow) {
    const IndexCase& c = GetParam();
    auto ds = MakeRows(120);
    ExpectShownAsEvaluated(*ds, QString::fromUtf8(c.Filter), c.Options,
                           c.EvenIdsOnly ? TAccept([](int id) { return id % 2 == 0; }) : nullptr);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Filters, FilterIndexCases,
    ::testing::Values(
        IndexCase{"LINK = 3"}, IndexCase{"3 = LINK"}, IndexCase{"LINK = -0"}, IndexCase{"LINK = 3.0"},
        IndexCase{"LINK = 3.5"}, IndexCase{"LINK = '3'"}, IndexCase{"LINK = ' 3'"}, IndexCase{"LINK = 'x'"},
        IndexCase{"LINK = 3", {}, true},
        IndexCase{"LINK = 3 AND CODE = 'abc'"}, IndexCase{"LINK = 3 AND AMOUNT > 1"},
        IndexCase{"LINK = 2 AND CODE = 5 AND AMOUNT = 5"}, IndexCase{"CODE = 5 AND LINK = 2"},
        IndexCase{"LINK = 3 AND LINK = 4"}, IndexCase{"LINK = 3 OR LINK = 4"}, IndexCase{"LINK = NULL"},
        IndexCase{"(LINK = 3) AND NOT (CODE = 'abc')"}, IndexCase{"CODE LIKE 'a%' AND LINK = 1"},
        // Text against numbers, both ways.
        IndexCase{"CODE = 5"}, IndexCase{"CODE = '5'"}, IndexCase{"CODE = 5.5"}, IndexCase{"CODE = '5,0'"},
        IndexCase{"CODE = 3"}, IndexCase{"AMOUNT = 0"}, IndexCase{"AMOUNT = 5"}, IndexCase{"AMOUNT = '5'"},
        IndexCase{"AMOUNT = 1e20"}, IndexCase{"AMOUNT = 'abc'"}, IndexCase{"PRECIO = 5"}, IndexCase{"PRECIO = '5.5'"},
        IndexCase{"PRECIO = -0"}, IndexCase{"CODE = 5 AND PRECIO = 5"},
        // Case, partial compare and trailing blanks.
        IndexCase{"CODE = 'abc'"}, IndexCase{"CODE = 'abc'", foCaseInsensitive},
        IndexCase{"CODE = 'ÁBC'", foCaseInsensitive}, IndexCase{"CODE = 'abc '"},
        IndexCase{"CODE = 'abc '", foCaseInsensitive}, IndexCase{"CODE = 'ss'", foCaseInsensitive},
        IndexCase{"CODE = 'σ'", foCaseInsensitive}, IndexCase{"CODE = 'σ'"}, IndexCase{"CODE = ''"},
        IndexCase{"CODE = 'ab*'"}, IndexCase{"CODE = 'AB*'", foCaseInsensitive},
        IndexCase{"CODE = 'ab*'", foNoPartialCompare}, IndexCase{"LINK = 1 AND CODE = 'x*'"},
        // Dates and Booleans, and errors: raised where every row's evaluation raises, not where the
        // equalities before stop it.
        IndexCase{"FEC = '2024-01-04'"}, IndexCase{"LINK = 1 AND FEC = '2024-01-07'"}, IndexCase{"ACTIVO = 1"},
        IndexCase{"ACTIVO = 'TRUE' AND LINK = 3"}, IndexCase{"FEC = 5"}, IndexCase{"LINK = 3 AND FEC = 5"},
        IndexCase{"LINK = 9 AND FEC = 5"}, IndexCase{"LINK = 3 AND FEC = 'x'"}, IndexCase{"CODE = 5 AND FEC = 5"}));
// clang-format on

// Between views the rows change: the index follows every kind of change, and the rows keep their
// order wherever they were put.
TEST(FilterIndexChanges, EveryChangeOfTheRowsIsSeenByTheNextFilter) {
    auto ds = MakeRows(60);
    const struct {
        const char* Name;
        std::function<void(TClientDataSet&)> Change;
    } steps[] = {
        {"appended",
         [](TClientDataSet& d) {
             d.AppendRecord({100, 3, "abc", 1.0, Null(), false, 1});
         }},
        {"inserted in the middle",
         [](TClientDataSet& d) {
             d.Locate("ID", 20, {});
             d.InsertRecord({101, 3, "abc", 1.0, Null(), false, 1});
         }},
        {"link edited",
         [](TClientDataSet& d) {
             d.Locate("ID", 3, {});
             d.Edit();
             d.FieldByName("LINK")->SetAsInteger(4);
             d.Post();
         }},
        {"code edited",
         [](TClientDataSet& d) {
             d.Locate("ID", 8, {});
             d.Edit();
             d.FieldByName("CODE")->SetAsString("ABC");
             d.Post();
         }},
        {"deleted",
         [](TClientDataSet& d) {
             d.Locate("ID", 13, {});
             d.Delete();
         }},
        {"last change undone", [](TClientDataSet& d) { d.UndoLastChange(true); }},
        {"record reverted",
         [](TClientDataSet& d) {
             d.Locate("ID", 3, {});
             d.RevertRecord();
         }},
        {"every change cancelled", [](TClientDataSet& d) { d.CancelUpdates(); }},
        {"emptied and filled again",
         [](TClientDataSet& d) {
             d.EmptyDataSet();
             d.AppendRecord({1, 4, "abc", 1.0, Null(), false});
             d.AppendRecord({2, 3, "ABC", 1.0, Null(), false});
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        ds->SetFiltered(false);
        step.Change(*ds);
        for (const char* filter : {"LINK = 3", "LINK = 4", "CODE = 'abc'", "LINK = 3 AND CODE = 'abc'"})
            ExpectShownAsEvaluated(*ds, QString::fromLatin1(filter), foCaseInsensitive);
    }
}

// What the index is for: a detail whose filter follows the master evaluates only its own rows.
TEST(FilterIndexCost, AFilterChangedPerMasterRowEvaluatesOnlyTheRowsItFinds) {
    TComponent owner;
    auto* ds = new TClientDataSet(&owner);
    ds->FieldDefs().Add("ID", TFieldType::ftInteger);
    ds->FieldDefs().Add("LINK", TFieldType::ftInteger);
    for (const char* name : {"ID", "LINK"}) {
        auto* f = new TIntegerField(&owner);
        f->SetFieldName(name);
        f->SetDataSet(ds);
    }
    auto* calc = new TIntegerField(&owner);
    calc->SetFieldName("DtfDoble");
    calc->SetFieldKind(fkCalculated);
    calc->SetDataSet(ds);
    int evaluated = 0;
    ds->OnCalcFields = [&](TDataSet* d) {
        ++evaluated;
        d->FieldByName("DtfDoble")->SetAsInteger(d->FieldByName("ID")->AsInteger() * 2);
    };
    ds->CreateDataSet();
    for (int i = 0; i < 3000; ++i)
        ds->AppendRecord({i, i / 3});
    ds->SetFiltered(true);
    ds->SetFilter("LINK = 0");
    for (int link = 1; link <= 200; ++link) {
        evaluated = 0;
        ds->SetFilter(QStringLiteral("LINK = %1").arg(link));
        EXPECT_EQ(ds->RecordCount(), 3);
        // Its three rows and the current one computed again; none of the other 2,997.
        EXPECT_LE(evaluated, 4) << link;
        EXPECT_EQ(calc->AsInteger(), link * 6);
    }
}

} // namespace
