#pragma once
// Expressions of report texts: literals ('text', 12, 1.5), names (variables, DATE, TIME, PAGE#,
// TOTALPAGES#, LINE#), dataset fields (Ds."FIELD"), function calls, the aggregates COUNT(Band) and
// SUM(expr, Band), parentheses, + (numbers add, anything else concatenates), - * / and the
// comparisons = <> < > <= >=. Parsing happens once; evaluation asks a context for every value.

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

struct TfrxExpressionNode;

/// An aggregate call inside an expression; the engine keeps its running value.
struct TfrxAggregate {
    QString Function;                             // COUNT, SUM, MIN, MAX, AVG (upper case)
    QString BandName;                             // the data band whose rows it takes
    const TfrxExpressionNode* Argument = nullptr; // the value summed (null for COUNT)
};

/// Where an expression takes its values from.
class TfrxExpressionContext {
public:
    virtual ~TfrxExpressionContext() = default;
    virtual QVariant FieldValue(const QString& dataSet, const QString& field) = 0;
    /// A bare name: variable, system value or a name the report's handler answers.
    virtual QVariant NameValue(const QString& name) = 0;
    virtual QVariant CallFunction(const QString& name, const QVariantList& args) = 0;
    virtual QVariant AggregateValue(const TfrxAggregate& aggregate) = 0;
};

class TfrxExpression {
public:
    TfrxExpression() = default;
    /// Parses; raises EfrxReportError naming the expression and the fault.
    explicit TfrxExpression(const QString& text);

    const QString& Text() const { return FText; }
    bool IsEmpty() const { return !FRoot; }
    QVariant Evaluate(TfrxExpressionContext& context) const;
    /// Evaluates an aggregate's argument (SUM's expression).
    static QVariant EvaluateNode(const TfrxExpressionNode* node, TfrxExpressionContext& context);
    /// The aggregate calls inside, outermost first.
    std::vector<const TfrxAggregate*> Aggregates() const;
    /// True when the expression names `name` (case-insensitive) as a bare name.
    bool UsesName(const QString& name) const;

private:
    QString FText;
    std::shared_ptr<const TfrxExpressionNode> FRoot;
};

/// A memo's text: literal parts and [expression] parts.
class TfrxTextTemplate {
public:
    TfrxTextTemplate() = default;
    /// Raises EfrxReportError for an unclosed bracket or a faulty expression.
    explicit TfrxTextTemplate(const QString& text);

    QString Evaluate(TfrxExpressionContext& context) const;
    const std::vector<TfrxExpression>& Expressions() const { return FExpressions; }
    bool UsesName(const QString& name) const;

private:
    struct Part {
        QString Literal;
        int Expression = -1; // index into FExpressions, or -1 for a literal
    };
    std::vector<Part> FParts;
    std::vector<TfrxExpression> FExpressions;
};

/// The text a value shows in a report (null as empty, dates in the short date format).
QString frxValueToText(const QVariant& value);
