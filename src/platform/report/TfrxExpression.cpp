/*
 * Turns the text of a report expression into a tree and computes values from it on demand. The
 * parser reads one token ahead and descends from comparisons through sums, products and signs to
 * single values, throwing EfrxReportError at the first fault. Evaluation walks the finished tree,
 * asking the context for names, fields, function results and aggregates, while arithmetic and
 * comparison pick integer, decimal, float or text rules from the operand types. A text template
 * cuts a memo's text into literal and bracketed parts, parses each bracketed part once and joins
 * the results as text.
 */
#include "platform/report/TfrxExpression.h"

#include "platform/report/ReportTypes.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Variants.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>

// One tree node; kind decides which of the other fields carry meaning. Children are owned through
// args, so raw pointers to a node or to its aggregate stay valid as long as the root lives.
struct TfrxExpressionNode {
    enum Kind { Literal, Name, Field, Call, Aggregate, Unary, Binary };
    Kind kind = Literal;
    QVariant value; // Literal
    QString name;   // Name, Field (dataset), Call, Unary/Binary operator
    QString field;  // Field
    // Operands in reading order for operators and calls. An aggregate keeps just its value
    // argument here, and COUNT keeps nothing.
    std::vector<std::unique_ptr<TfrxExpressionNode>> args;
    TfrxAggregate aggregate;
};

namespace {

using Node = TfrxExpressionNode;
using NodePtr = std::unique_ptr<Node>;

// Single quotes give String, a text value; double quotes give Quoted, which is accepted only as a
// field name after a dot.
struct Token {
    enum Kind { End, Number, String, Quoted, Ident, Op } kind = End;
    QString text;
    int pos = 0;
};

// Recursive descent with one method per precedence level, the loosest first. On entry to each
// level tok is the first unread token, and on return it is the first token that level could not
// use.
class Parser {
public:
    explicit Parser(const QString& text) : s(text) { Advance(); }

    NodePtr ParseAll() {
        if (tok.kind == Token::End) Fail(QStringLiteral("empty expression"));
        NodePtr node = Comparison();
        if (tok.kind != Token::End) Fail(QStringLiteral("unexpected '%1'").arg(tok.text));
        return node;
    }

private:
    // A reference, not a copy: the text must outlive the parser. TfrxExpression passes its own
    // FText for this reason.
    const QString& s;
    int i = 0;
    Token tok;

    [[noreturn]] void Fail(const QString& what) const {
        throw EfrxReportError(QStringLiteral("Error in expression \"%1\": %2").arg(s, what));
    }

    // Replaces tok with the next token and moves i past it. At the end of the text tok stays End,
    // so further calls do no harm.
    void Advance() {
        while (i < s.size() && s[i].isSpace())
            ++i;
        tok = Token{};
        tok.pos = i;
        if (i >= s.size()) return;
        const QChar c = s[i];
        if (c.isDigit()) {
            int j = i;
            // Takes digits and points without counting the points, so 1.2.3 arrives as one token;
            // Primary decides whether it is a number.
            while (j < s.size() && (s[j].isDigit() || s[j] == '.'))
                ++j;
            tok = {Token::Number, s.mid(i, j - i), i};
            i = j;
        } else if (c == '\'' || c == '"') {
            QString text;
            int j = i + 1;
            for (;;) {
                if (j >= s.size()) Fail(QStringLiteral("unclosed text starting at %1").arg(i + 1));
                // A doubled quote stands for one quote inside the text: 'it''s' yields it's. A
                // single one ends the token.
                if (s[j] == c) {
                    if (j + 1 < s.size() && s[j + 1] == c) {
                        text += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += s[j++];
            }
            tok = {c == '\'' ? Token::String : Token::Quoted, text, i};
            i = j + 1;
        } else if (c.isLetter() || c == '_') {
            int j = i;
            while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == '_'))
                ++j;
            // One trailing # belongs to the name, which lets PAGE# and LINE# be read as single
            // names.
            if (j < s.size() && s[j] == '#') ++j;
            tok = {Token::Ident, s.mid(i, j - i), i};
            i = j;
        } else {
            // Two-character operators are tried first; otherwise <= would be read as < followed by
            // a stray =.
            static const QStringList twoChar = {"<>", "<=", ">="};
            const QString two = s.mid(i, 2);
            if (twoChar.contains(two)) {
                tok = {Token::Op, two, i};
                i += 2;
            } else if (QStringLiteral("+-*/(),.=<>").contains(c)) {
                tok = {Token::Op, QString(c), i};
                ++i;
            } else {
                Fail(QStringLiteral("unexpected character '%1'").arg(c));
            }
        }
    }

    bool IsOp(const char* op) const { return tok.kind == Token::Op && tok.text == QLatin1String(op); }
    void Expect(const char* op) {
        if (!IsOp(op))
            Fail(tok.kind == Token::End ? QStringLiteral("'%1' expected at the end").arg(op)
                                        : QStringLiteral("'%1' expected before '%2'").arg(op, tok.text));
        Advance();
    }

    // Takes ownership of the operands. A missing b leaves one argument, the shape EvaluateNode
    // expects of a Unary node.
    static NodePtr MakeOp(Node::Kind kind, const QString& op, NodePtr a, NodePtr b = nullptr) {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->name = op;
        n->args.push_back(std::move(a));
        if (b) n->args.push_back(std::move(b));
        return n;
    }

    // Takes at most one comparison per level, so a = b = c is refused at the second =, while (a =
    // b) = c is accepted.
    NodePtr Comparison() {
        NodePtr left = Additive();
        static const QStringList ops = {"=", "<>", "<", ">", "<=", ">="};
        if (tok.kind == Token::Op && ops.contains(tok.text)) {
            const QString op = tok.text;
            Advance();
            left = MakeOp(Node::Binary, op, std::move(left), Additive());
        }
        return left;
    }

    NodePtr Additive() {
        NodePtr left = Multiplicative();
        // Looping instead of recursing makes the operators group to the left: 10 - 4 - 3 becomes
        // (10 - 4) - 3, giving 3 and not 9.
        while (IsOp("+") || IsOp("-")) {
            const QString op = tok.text;
            Advance();
            left = MakeOp(Node::Binary, op, std::move(left), Multiplicative());
        }
        return left;
    }

    NodePtr Multiplicative() {
        NodePtr left = Unary();
        while (IsOp("*") || IsOp("/")) {
            const QString op = tok.text;
            Advance();
            left = MakeOp(Node::Binary, op, std::move(left), Unary());
        }
        return left;
    }

    // Calls itself, so signs can be stacked, as in --5. It binds tighter than * and /, and 2 * -3
    // needs no parentheses.
    NodePtr Unary() {
        if (IsOp("-")) {
            Advance();
            return MakeOp(Node::Unary, QStringLiteral("-"), Unary());
        }
        return Primary();
    }

    // Reads a single value, name, field, call or parenthesised expression. Fail never returns,
    // which is why the cases ending in it do not fall through.
    NodePtr Primary() {
        auto n = std::make_unique<Node>();
        switch (tok.kind) {
        case Token::Number: {
            // A number with decimals is a decimal, exact against decimals and integers.
            const std::optional<TBcd> v = TBcd::TryParse(tok.text);
            if (!v) Fail(QStringLiteral("bad number '%1'").arg(tok.text));
            n->value = tok.text.contains('.') ? VarFromBcd(*v) : QVariant(tok.text.toLongLong());
            Advance();
            return n;
        }
        case Token::String:
            n->value = tok.text;
            Advance();
            return n;
        case Token::Quoted:
            Fail(QStringLiteral("a dataset name must come before \"%1\"").arg(tok.text));
        case Token::Ident: {
            const QString name = tok.text;
            Advance();
            // A dot after a name makes it a dataset name. The field may be quoted or plain, so
            // Ds."NAME" and Ds.NAME build the same node.
            if (IsOp(".")) {
                Advance();
                if (tok.kind != Token::Quoted && tok.kind != Token::Ident)
                    Fail(QStringLiteral("field name expected after '%1.'").arg(name));
                n->kind = Node::Field;
                n->name = name;
                n->field = tok.text;
                Advance();
                return n;
            }
            if (IsOp("(")) {
                Advance();
                // Function names are upper-cased here, so the context gets one spelling whatever
                // the report text uses. Bare names keep theirs.
                n->name = name.toUpper();
                if (!IsOp(")")) {
                    // Arguments start at the loosest level, so a whole comparison can be passed as
                    // one argument.
                    n->args.push_back(Comparison());
                    while (IsOp(",")) {
                        Advance();
                        n->args.push_back(Comparison());
                    }
                }
                Expect(")");
                static const QStringList aggregates = {"COUNT", "SUM", "MIN", "MAX", "AVG"};
                if (aggregates.contains(n->name)) return MakeAggregate(std::move(n));
                n->kind = Node::Call;
                return n;
            }
            n->kind = Node::Name;
            n->name = name;
            return n;
        }
        case Token::Op:
            if (IsOp("(")) {
                Advance();
                NodePtr inner = Comparison();
                Expect(")");
                return inner;
            }
            Fail(QStringLiteral("unexpected '%1'").arg(tok.text));
        case Token::End:
            Fail(QStringLiteral("value expected at the end"));
        }
        Fail(QStringLiteral("value expected"));
    }

    // Rebuilds a parsed call as an aggregate node. For SUM(Ds."QTY" * 2, Band1) the last argument
    // gives BandName and is dropped, and the product remains as the value to sum.
    NodePtr MakeAggregate(NodePtr n) {
        const bool isCount = n->name == QLatin1String("COUNT");
        const size_t wanted = isCount ? 1 : 2;
        // The count is tested first, so back() is never called on an empty list. The band must be
        // a bare name; a quoted text or a field is refused.
        if (n->args.size() != wanted || n->args.back()->kind != Node::Name)
            Fail(isCount ? QStringLiteral("COUNT takes the name of a data band")
                         : QStringLiteral("%1 takes a value and the name of a data band").arg(n->name));
        n->kind = Node::Aggregate;
        n->aggregate.Function = n->name;
        n->aggregate.BandName = n->args.back()->name;
        n->args.pop_back();
        // Borrowed from args, which still owns the node. Whoever keeps the running value evaluates
        // it through TfrxExpression::EvaluateNode.
        n->aggregate.Argument = n->args.empty() ? nullptr : n->args.front().get();
        return n;
    }
};

// Booleans and numeric-looking texts do not count as numbers, so adding them to something
// concatenates.
bool IsNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return VarIsBcd(v);
    }
}

bool IsInteger(const QVariant& v) {
    return IsNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float && !VarIsBcd(v);
}

/// A decimal or an integer: numbers that meet each other exactly.
bool IsExact(const QVariant& v) {
    return VarIsBcd(v) || IsInteger(v);
}

// The order of the tests sets the rules: text joining, then null, then type errors, then integer,
// decimal and finally float arithmetic.
QVariant Arithmetic(const QString& op, const QVariant& a, const QVariant& b) {
    // One operand that is no number is enough to concatenate: 2 + '3' gives 23. This comes before
    // the null test, so null + 5 gives the text 5, whereas null - 5 gives null.
    if (op == QLatin1String("+") && !(IsNumber(a) && IsNumber(b)))
        return frxValueToText(a) + frxValueToText(b);
    if (VarIsClear(a) || VarIsClear(b)) return Null();
    if (!IsNumber(a) || !IsNumber(b))
        throw EfrxReportError(QStringLiteral("Operator %1 needs numbers, not '%2' and '%3'")
                                  .arg(op, frxValueToText(a), frxValueToText(b)));
    // Division skips both exact branches, so 7 / 2 gives 3.5 and not 3.
    if (IsInteger(a) && IsInteger(b) && op != QLatin1String("/")) {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return op == QLatin1String("+") ? x + y : op == QLatin1String("-") ? x - y : x * y;
    }
    // Sums, differences and products of decimals (and integers) keep every digit; a quotient is
    // a float, as the host platform divides decimals.
    if (IsExact(a) && IsExact(b) && op != QLatin1String("/")) {
        const TBcd x = *VarToBcd(a), y = *VarToBcd(b);
        return VarFromBcd(op == QLatin1String("+") ? x + y : op == QLatin1String("-") ? x - y : x * y);
    }
    const double x = a.toDouble(), y = b.toDouble();
    if (op == QLatin1String("/")) {
        if (y == 0) throw EfrxReportError(QStringLiteral("Division by zero"));
        return x / y;
    }
    return op == QLatin1String("+") ? x + y : op == QLatin1String("-") ? x - y : x * y;
}

// Reduces both operands to -1, 0 or 1 in c, then reads the operator against it. Two exact values
// compare as decimals, other number pairs as floats.
QVariant Compare(const QString& op, const QVariant& a, const QVariant& b) {
    int c;
    if (IsExact(a) && IsExact(b)) {
        const TBcd x = *VarToBcd(a), y = *VarToBcd(b);
        c = x < y ? -1 : x > y ? 1 : 0;
    } else if (IsNumber(a) && IsNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        c = x < y ? -1 : x > y ? 1 : 0;
    } else {
        // If either side is no number, both compare as displayed text, case-sensitively. So 10 <
        // '9' is true because "1" sorts before "9", and null equals ''.
        c = frxValueToText(a).compare(frxValueToText(b));
        c = c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (op == QLatin1String("=")) return c == 0;
    if (op == QLatin1String("<>")) return c != 0;
    if (op == QLatin1String("<")) return c < 0;
    if (op == QLatin1String(">")) return c > 0;
    if (op == QLatin1String("<=")) return c <= 0;
    return c >= 0;
}

// Adds a node before its children, which gives the outermost-first order. The pointers lead into
// the tree and must not outlive it.
void CollectAggregates(const Node* n, std::vector<const TfrxAggregate*>& out) {
    if (!n) return;
    if (n->kind == Node::Aggregate) out.push_back(&n->aggregate);
    for (const auto& a : n->args)
        CollectAggregates(a.get(), out);
}

// Looks at bare names only. Function names, fields and the band name of an aggregate do not match,
// the last because MakeAggregate took it out of args.
bool NamesIn(const Node* n, const QString& name) {
    if (!n) return false;
    if (n->kind == Node::Name && n->name.compare(name, Qt::CaseInsensitive) == 0) return true;
    for (const auto& a : n->args)
        if (NamesIn(a.get(), name)) return true;
    return false;
}

} // namespace

// Parses the member FText, which the parser refers to while it runs. Copies of the expression
// share the tree, so aggregate pointers taken from one copy are the same in another.
TfrxExpression::TfrxExpression(const QString& text) : FText(text) {
    Parser parser(FText);
    FRoot = parser.ParseAll();
}

QVariant TfrxExpression::Evaluate(TfrxExpressionContext& context) const {
    // A default-constructed expression has no tree and gives an invalid QVariant instead of
    // failing.
    return FRoot ? EvaluateNode(FRoot.get(), context) : QVariant();
}

QVariant TfrxExpression::EvaluateNode(const TfrxExpressionNode* n, TfrxExpressionContext& context) {
    switch (n->kind) {
    case Node::Literal:
        return n->value;
    case Node::Name:
        return context.NameValue(n->name);
    case Node::Field:
        return context.FieldValue(n->name, n->field);
    case Node::Aggregate:
        // The aggregate's argument is not evaluated here; the context answers with the value it
        // has gathered.
        return context.AggregateValue(n->aggregate);
    case Node::Call: {
        QVariantList args;
        for (const auto& a : n->args)
            args.append(EvaluateNode(a.get(), context));
        return context.CallFunction(n->name, args);
    }
    case Node::Unary: {
        const QVariant v = EvaluateNode(n->args[0].get(), context);
        // Negation is 0 - v, so it follows the subtraction rules: null stays null, a decimal stays
        // exact and a text raises an error.
        return Arithmetic(QStringLiteral("-"), QVariant(qlonglong(0)), v);
    }
    case Node::Binary: {
        // Both sides are always evaluated, the left one first.
        const QVariant a = EvaluateNode(n->args[0].get(), context);
        const QVariant b = EvaluateNode(n->args[1].get(), context);
        if (n->name.size() == 1 && QStringLiteral("+-*/").contains(n->name)) return Arithmetic(n->name, a, b);
        return Compare(n->name, a, b);
    }
    }
    return QVariant();
}

std::vector<const TfrxAggregate*> TfrxExpression::Aggregates() const {
    std::vector<const TfrxAggregate*> out;
    CollectAggregates(FRoot.get(), out);
    return out;
}

bool TfrxExpression::UsesName(const QString& name) const {
    return NamesIn(FRoot.get(), name);
}

// Cuts "Total: [1 + 2] pcs" into the literal "Total: ", expression 0 and the literal " pcs", which
// evaluates to "Total: 3 pcs". An empty pair of brackets raises the parser's empty expression
// error.
TfrxTextTemplate::TfrxTextTemplate(const QString& text) {
    int i = 0;
    QString literal;
    while (i < text.size()) {
        if (text[i] != '[') {
            literal += text[i++];
            continue;
        }
        // The closing bracket is the first one outside quotes.
        int j = i + 1;
        // Holds the quote character that is open, or null outside quotes. A ] inside quotes, as in
        // [Ds."A]B"], thus does not end the expression, and a doubled quote closes and reopens
        // without effect.
        QChar quote;
        while (j < text.size() && (!quote.isNull() || text[j] != ']')) {
            if (quote.isNull() && (text[j] == '\'' || text[j] == '"'))
                quote = text[j];
            else if (!quote.isNull() && text[j] == quote)
                quote = QChar();
            ++j;
        }
        if (j >= text.size())
            throw EfrxReportError(
                QStringLiteral("Error in text \"%1\": '[' at %2 is not closed").arg(text).arg(i + 1));
        // Flushes the text gathered before the bracket, keeping FParts in reading order; an empty
        // literal adds no part.
        if (!literal.isEmpty()) FParts.push_back({literal, -1});
        literal.clear();
        FExpressions.emplace_back(text.mid(i + 1, j - i - 1).trimmed());
        FParts.push_back({QString(), int(FExpressions.size()) - 1});
        i = j + 1;
    }
    if (!literal.isEmpty()) FParts.push_back({literal, -1});
}

QString TfrxTextTemplate::Evaluate(TfrxExpressionContext& context) const {
    QString out;
    for (const Part& p : FParts)
        out += p.Expression < 0 ? p.Literal : frxValueToText(FExpressions[p.Expression].Evaluate(context));
    return out;
}

bool TfrxTextTemplate::UsesName(const QString& name) const {
    for (const auto& e : FExpressions)
        if (e.UsesName(name)) return true;
    return false;
}

QString frxValueToText(const QVariant& value) {
    if (VarIsClear(value)) return QString();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Whole floats print without exponent: 3.0 gives 3 and 1000000.0 gives 1000000. The 1e15
        // limit also keeps the cast within the range of qlonglong.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qlonglong(d));
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 held as floats prints
        // 0.3.
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QDate:
        return DateToStr(value.toDate());
    case QMetaType::QTime:
        return TimeToStr(value.toTime());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A time of exactly midnight is taken as a plain date and left out of the text.
        return dt.time() == QTime(0, 0) ? DateToStr(dt) : DateTimeToStr(dt);
    }
    default:
        if (VarIsBcd(value)) return value.value<TBcd>().Normalized().ToString();
        return value.toString();
    }
}
