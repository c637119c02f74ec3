#pragma once
// Dataset filter expressions: parsed once into a tree, then evaluated record by record.
//
// Grammar (keywords in any case):
//   expr      := andExpr { OR andExpr }
//   andExpr   := notExpr { AND notExpr }
//   notExpr   := NOT notExpr | predicate
//   predicate := sum [ (= | <> | < | > | <= | >=) sum | IS [NOT] NULL
//                    | [NOT] LIKE sum | [NOT] IN ( sum { , sum } ) ]
//   sum       := term { (+ | -) term },   term := unary { (* | /) unary }
//   unary     := (- | +) unary | primary
//   primary   := number | 'text' | "text" | NULL | TRUE | FALSE | field | [field name]
//                | function ( args ) | ( expr )
// Functions: UPPER, LOWER, TRIM, TRIMLEFT, TRIMRIGHT, SUBSTRING(s, from[, count]), YEAR, MONTH, DAY.
//
// Comparing:
//  - Null (or an unassigned value) makes every comparison, LIKE and IN false; only IS NULL,
//    "= NULL" and their negations test it. Logic is two-valued, so NOT (A = 1) holds when A is Null.
//  - A number against text compares numerically when the text reads as a number.
//  - A date, time or date-time against text reads the text as one: ISO "yyyy-mm-dd[ hh:nn[:ss]]", or
//    in the order of the process's short date format ("dd/mm/yyyy" by default) with an optional time.
//    Constants are read when the filter is parsed, with the format settings of that moment.
//  - Text against text honours the case option. With partial compare on, a text constant ending in
//    '*' matches every value that starts with what precedes the '*' (for = and <> only).
//  - LIKE takes % (any run) and _ (one character).
//  - A Boolean field (or any Boolean value) stands alone as a condition.

#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

/// A key of an index for equalities of a field with a constant: a field value and a constant can
/// be equal under the filter's comparison only when they share a key.
struct TFilterKey {
    bool IsText = false;
    double Number = 0;
    QString Text;
    bool operator==(const TFilterKey&) const = default;
};
size_t qHash(const TFilterKey& key, size_t seed = 0) noexcept;

/// How a field value stands towards every equality with a constant.
enum class TFilterKeying {
    Never,  // equal to no constant, and compared without error (Null)
    Keyed,  // equal to a constant only if they share one of its keys, compared without error
    Unsure, // the comparison must be evaluated: it may hold or raise
};

class TFilterExpression {
public:
    /// A test of a field for equality with a constant.
    struct TEquality {
        int Field = -1; // in FieldNames()
        QVarLengthArray<TFilterKey, 2> Keys;
    };

    /// The equalities of a field with a constant that the expression begins with, joined by AND
    /// ("A = 1 AND B = 'x' AND ...", up to the first other condition): a record whose values are
    /// all Keyed for them (KeysOf) and that shares a key with every one is the only kind, besides
    /// those with an Unsure value, that can pass; any other record fails without an error.
    std::vector<TEquality> LeadingEqualities() const;

    /// The keys of a field value for LeadingEqualities; keys gets at most two.
    static TFilterKeying KeysOf(const QVariant& value, bool caseInsensitive, QVarLengthArray<TFilterKey, 2>& keys);

    /// Parses; raises EDatabaseError with the host's wording on bad syntax. Blank text accepts
    /// every record.
    TFilterExpression(const QString& text, bool caseInsensitive, bool partialCompare);
    ~TFilterExpression();
    TFilterExpression(const TFilterExpression&);
    TFilterExpression& operator=(const TFilterExpression&);
    TFilterExpression(TFilterExpression&&) noexcept;
    TFilterExpression& operator=(TFilterExpression&&) noexcept;

    /// Evaluates against one record; fieldValue(name) returns the value of a field (raises for
    /// unknown). Each field is asked for at most once per call, and only when it is needed.
    bool Evaluate(const std::function<QVariant(const QString& fieldName)>& fieldValue) const;

    /// The same, with fields identified by their position in FieldNames(): lets a dataset resolve
    /// names to columns once and then evaluate without any lookup by name.
    bool EvaluateByIndex(const std::function<QVariant(int fieldIndex)>& fieldValue) const;

    /// The same again for storage that can lend its values: the references must stay valid for the
    /// call. Spares copying every value a record is tested on.
    bool EvaluateByRef(const std::function<const QVariant&(int fieldIndex)>& fieldValue) const;

    /// The distinct fields the expression reads, in order of first appearance (names compared
    /// case-insensitively, first spelling kept).
    QStringList FieldNames() const;

    const QString& Text() const;
    bool CaseInsensitive() const;
    bool PartialCompare() const;

    struct Impl;

private:
    std::shared_ptr<const Impl> FImpl;
};
