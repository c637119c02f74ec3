/*
 * Compiles a filter text into a tree once, then decides for each record whether the tree holds,
 * taking field values through a callback. The Parser pulls tokens from the Lexer and builds Nodes
 * by recursive descent, gathering the field names into the same Impl that holds the root. Each
 * evaluation makes its own Context, which fetches a field at its first use and keeps it, while
 * EvalBool and EvalValue call each other down the tree. Syntax errors are raised during
 * construction, and type errors that depend on a record during evaluation. LeadingEqualities and
 * KeysOf turn equality tests and field values into matching hash keys.
 */
#include "platform/db/FilterExpression.h"

#include "platform/rtl/Bcd.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

// The parser and the evaluator report their errors through here as EDatabaseError. Because it is
// marked noreturn, a function such as CompareTemporal can end in a call to it without returning a
// value.
[[noreturn]] void Fail(const QString& message) {
    throw EDatabaseError(message);
}

QString TypeMismatch() {
    return QStringLiteral("Tipos incompatibles en la expresión");
}

// ---------------------------------------------------------------------------------------------
// Reading text as numbers, dates and times

std::optional<double> TextToNumber(const QString& text) {
    // The whole text must be a number, apart from blanks around it. "1,5" fails the first attempt,
    // has one comma and no point, and is read again as 1.5. "1.234,5" has both signs, so it is no
    // number here.
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    double d = t.toDouble(&ok);
    if (!ok) {
        // A decimal comma, as users of the short date format "dd/mm/yyyy" tend to type it.
        QString c = t;
        if (c.count(QLatin1Char(',')) == 1 && !c.contains(QLatin1Char('.'))) {
            c.replace(QLatin1Char(','), QLatin1Char('.'));
            d = c.toDouble(&ok);
        }
    }
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

/// The text as an exact decimal, with a decimal comma read as TextToNumber reads it.
std::optional<TBcd> TextToDecimal(const QString& text) {
    const QString t = text.trimmed();
    if (const auto d = TBcd::TryParse(t)) return d;
    if (t.count(QLatin1Char(',')) == 1 && !t.contains(QLatin1Char('.'))) return TBcd::TryParse(t, QLatin1Char(','));
    return std::nullopt;
}

/// "hh:nn[:ss[.zzz]]", else a time as the format settings read it (AM/PM ...).
std::optional<QTime> TextToTime(const QString& text) {
    // Static, so the pattern is compiled once and not for each text. Groups 3 and 4, seconds and
    // fraction, may be missing, and the code below then works with empty captures.
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:[.,](\\d{1,3}))?)?$"));
    const QString t = text.trimmed();
    if (const auto m = re.match(t); m.hasMatch()) {
        int ms = 0;
        // Digits after the point are a fraction of a second, so they are padded on the right: "5"
        // becomes "500" ms and "05" becomes "050", which is 50 ms.
        if (m.capturedLength(4) > 0) ms = m.captured(4).leftJustified(3, QLatin1Char('0')).toInt();
        // A missing seconds group is an empty string, which toInt turns into 0, so "10:30" is
        // 10:30:00. A text of this shape with impossible parts, such as "25:00", is refused at
        // once and not tried with the format settings.
        const QTime time(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), ms);
        if (!time.isValid()) return std::nullopt;
        return time;
    }
    QTime time;
    if (TryStrToTime(t, time)) return time;
    return std::nullopt;
}

// A date read from text, which remembers whether a time was written. CompareTemporal needs the
// difference: a date value against text without a time is compared by day alone.
struct TDateText {
    QDate Date;
    QTime Time; // invalid when the text carries no time
    QDateTime DateTime() const { return QDateTime(Date, Time.isValid() ? Time : QTime(0, 0)); }
};

/// ISO "yyyy-mm-dd", else a date in the order of the short date format; either optionally
/// followed by a time.
std::optional<TDateText> TextToDate(const QString& text) {
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[T ](.+))?$"));
    const QString t = text.trimmed();
    TDateText r;
    QString timePart;
    if (const auto m = iso.match(t); m.hasMatch()) {
        r.Date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        timePart = m.captured(4);
    } else {
        // Everything up to the first blank is taken as the date and the rest as the time. In this
        // branch a short date format that itself contains blanks would therefore be cut at the
        // first one.
        const qsizetype blank = t.indexOf(QLatin1Char(' '));
        if (!TryStrToDate(blank < 0 ? t : t.left(blank), r.Date)) return std::nullopt;
        if (blank >= 0) timePart = t.mid(blank + 1).trimmed();
    }
    // The ISO pattern checks the number of digits, not the calendar, so "2024-02-30" matches it
    // and is turned away here as an invalid QDate.
    if (!r.Date.isValid()) return std::nullopt;
    if (!timePart.isEmpty()) {
        const auto time = TextToTime(timePart);
        // An unreadable time makes the whole text no date. It is not cut down to its date part, so
        // a mistyped time leads to an error in CompareTemporal and not to a match on the day.
        if (!time) return std::nullopt;
        r.Time = *time;
    }
    return r;
}

// Accepts just the two words, in either case. "1" or "0" as text gives no value, although a
// numeric 1 or 0 can be compared with a Boolean in CompareValues.
std::optional<bool> TextToBool(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) return false;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Value kinds

enum class VK { Null, Int, Float, Decimal, Str, Date, Time, DateTime, Bool, Bytes };

// Many storage types share one kind, and the kinds choose the rule in CompareValues and EvalArith.
// The decision rests on the type id alone, so a variant that has a type but holds a null value
// gets the kind of its type, not VK::Null.
VK KindOf(int typeId) {
    switch (typeId) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return VK::Null;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return VK::Int;
    case QMetaType::Double:
    case QMetaType::Float:
        return VK::Float;
    case QMetaType::QDate:
        return VK::Date;
    case QMetaType::QTime:
        return VK::Time;
    case QMetaType::QDateTime:
        return VK::DateTime;
    case QMetaType::Bool:
        return VK::Bool;
    case QMetaType::QByteArray:
        return VK::Bytes;
    default: {
        // The id of TBcd is given out at run time and cannot be a case label. Every type not
        // listed above and not TBcd counts as text and is read with toString.
        static const int decimal = qMetaTypeId<TBcd>();
        return typeId == decimal ? VK::Decimal : VK::Str;
    }
    }
}

VK KindOf(const QVariant& v) {
    return KindOf(v.typeId());
}

bool IsNumeric(VK k) {
    return k == VK::Int || k == VK::Float || k == VK::Decimal;
}
bool IsTemporal(VK k) {
    return k == VK::Date || k == VK::Time || k == VK::DateTime;
}

// The text form used for joining, LIKE, prefix tests and text comparison. Floats use the fewest
// digits that read back as the same double, so 0.1 gives "0.1" and not a long run of binary
// rounding digits.
QString AsText(const QVariant& v, VK k) {
    if (k == VK::Bytes) return QString::fromUtf8(v.toByteArray());
    if (k == VK::Float) return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (k == VK::Decimal) return v.value<TBcd>().Normalized().ToString();
    return v.toString();
}

// ---------------------------------------------------------------------------------------------
// The tree

enum class NK { Const, Field, And, Or, Not, Compare, IsNull, Like, In, Arith, Negate, Func };
// One enum serves two kinds of node. Eq to Ge belong to NK::Compare and are decided in Holds; Add
// to Div belong to NK::Arith and are worked out in EvalArith.
enum class Op { Eq, Ne, Lt, Gt, Le, Ge, Add, Sub, Mul, Div };
enum class Fn { Upper, Lower, Trim, TrimLeft, TrimRight, Substring, Year, Month, Day };

/// A constant with its readings as other kinds, worked out once at parse time.
struct TConstant {
    QVariant Value;
    int TypeId = QMetaType::UnknownType;
    // This and the readings below are filled for text constants only. For a number or a Boolean
    // they stay empty even though the value is usable, so callers look at the kind before they
    // trust an empty reading.
    std::optional<double> Number;
    std::optional<TBcd> Decimal;
    std::optional<TDateText> Date;
    std::optional<QTime> Time;
    std::optional<bool> Bool;
    // EvalCompare acts on this for "=" and "<>" and KeyedEquality declines such constants. Other
    // operators, IN and LIKE treat the star as an ordinary character.
    bool Partial = false; // text ending in '*' under partial compare
    QString Prefix;       // the text before the '*'
};

// Which members count depends on Kind: Oper for Compare and Arith, Func for Func, Field for Field,
// Const for Const. The order of Args carries meaning: left before right in binary nodes, the
// tested value before the list in IN, and the arguments as written in functions.
struct Node {
    NK Kind;
    Op Oper = Op::Eq;
    Fn Func = Fn::Upper;
    bool Negated = false; // IS NOT NULL, NOT LIKE, NOT IN
    // Index into Impl::Fields, and also the number passed to the callbacks of EvaluateByIndex and
    // EvaluateByRef.
    int Field = -1;
    // A comparison of a field with an integer constant, the common case, has a short path:
    // the field, the constant, and whether the constant is on the left.
    int IntField = -1;
    // Meaningful only when IntField is not negative. The operands also stay in Args, because the
    // field may hold something other than an integer in a given record and the general comparison
    // then needs them.
    qint64 IntConst = 0;
    bool IntConstLeft = false;
    TConstant Const;
    std::vector<std::unique_ptr<Node>> Args;

    int Height = 1; // of the subtree, bounded so that evaluating it cannot exhaust the stack

    explicit Node(NK kind) : Kind(kind) {}
};

using PNode = std::unique_ptr<Node>;

} // namespace

struct TFilterExpression::Impl {
    QString Text;
    bool CaseInsensitive = false;
    bool PartialCompare = true;
    // Filled by the parser in order of first appearance, with names that differ only in case
    // sharing one entry. Node::Field holds positions in this list, so it must not be reordered
    // once the tree is built.
    QStringList Fields;
    PNode Root; // null for blank text
};

namespace {

// ---------------------------------------------------------------------------------------------
// Lexer

enum class Tk {
    End,
    Number,
    String,
    Name,
    // A name in brackets. It is kept apart from Name because keywords and functions are recognised
    // only in Name tokens, so [AND] or [NULL] can refer to fields with those names.
    QuotedName,
    LParen,
    RParen,
    Comma,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Plus,
    Minus,
    Star,
    Slash
};

// A fresh token has the kind End, which is what the lexer returns, as often as it is asked, once
// the text is used up.
struct Token {
    Tk Kind = Tk::End;
    QString Text;   // the value: unquoted for strings and bracketed names
    QString Source; // as written, for messages
};

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

class Lexer {
public:
    explicit Lexer(const QString& text) : FText(text) {}

    // Skips blanks, picks the kind of token by its first character and leaves FPos just behind it.
    // The value goes to Text and the exact spelling to Source, so a string keeps its quotes in
    // error messages.
    Token Next() {
        while (FPos < FText.size() && FText[FPos].isSpace())
            ++FPos;
        Token t;
        if (FPos >= FText.size()) return t;
        const qsizetype start = FPos;
        const QChar c = FText[FPos];
        auto single = [&](Tk kind) {
            ++FPos;
            t.Kind = kind;
        };
        // Single and double quotes both open a text constant. A double-quoted word is therefore a
        // text and not a field name; names that need quoting go in brackets.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            t.Kind = Tk::String;
            t.Text = Quoted(c);
        } else if (c == QLatin1Char('[')) {
            // The first closing bracket ends the name, as there is no way to escape one. An empty
            // or blank name passes here and is refused in ParsePrimary.
            const qsizetype close = FText.indexOf(QLatin1Char(']'), FPos + 1);
            if (close < 0) Fail(QStringLiteral("Nombre de campo sin cerrar"));
            t.Kind = Tk::QuotedName;
            t.Text = FText.mid(FPos + 1, close - FPos - 1);
            FPos = close + 1;
        } else if (IsDigit(c) ||
                   (c == QLatin1Char('.') && FPos + 1 < FText.size() && IsDigit(FText[FPos + 1]))) {
            // Takes digits, an optional fraction and an optional exponent, so "12", "1." and ".5"
            // are single tokens. A sign in front is a token of its own, which ParseUnary folds
            // into the constant.
            t.Kind = Tk::Number;
            while (FPos < FText.size() && IsDigit(FText[FPos]))
                ++FPos;
            if (FPos < FText.size() && FText[FPos] == QLatin1Char('.')) {
                ++FPos;
                while (FPos < FText.size() && IsDigit(FText[FPos]))
                    ++FPos;
            }
            if (FPos < FText.size() && (FText[FPos] == QLatin1Char('e') || FText[FPos] == QLatin1Char('E'))) {
                // The exponent is taken only when a digit follows it, and p looks ahead without
                // moving FPos. "2e5" is one number, while "2em" gives the number "2" and then the
                // name "em".
                qsizetype p = FPos + 1;
                if (p < FText.size() && (FText[p] == QLatin1Char('+') || FText[p] == QLatin1Char('-'))) ++p;
                if (p < FText.size() && IsDigit(FText[p])) {
                    FPos = p;
                    while (FPos < FText.size() && IsDigit(FText[FPos]))
                        ++FPos;
                }
            }
            t.Text = FText.mid(start, FPos - start);
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            t.Kind = Tk::Name;
            while (FPos < FText.size() && (FText[FPos].isLetterOrNumber() || FText[FPos] == QLatin1Char('_')))
                ++FPos;
            t.Text = FText.mid(start, FPos - start);
        } else if (c == QLatin1Char('(')) {
            single(Tk::LParen);
        } else if (c == QLatin1Char(')')) {
            single(Tk::RParen);
        } else if (c == QLatin1Char(',')) {
            single(Tk::Comma);
        } else if (c == QLatin1Char('=')) {
            single(Tk::Eq);
        } else if (c == QLatin1Char('+')) {
            single(Tk::Plus);
        } else if (c == QLatin1Char('-')) {
            single(Tk::Minus);
        } else if (c == QLatin1Char('*')) {
            single(Tk::Star);
        } else if (c == QLatin1Char('/')) {
            single(Tk::Slash);
        } else if (c == QLatin1Char('<')) {
            // The two-character operators must be tried before settling for "<". Otherwise "<>"
            // would become Lt followed by Gt, and the parser would miss an operand between them.
            ++FPos;
            t.Kind = Tk::Lt;
            if (FPos < FText.size() && FText[FPos] == QLatin1Char('>')) {
                ++FPos;
                t.Kind = Tk::Ne;
            } else if (FPos < FText.size() && FText[FPos] == QLatin1Char('=')) {
                ++FPos;
                t.Kind = Tk::Le;
            }
        } else if (c == QLatin1Char('>')) {
            ++FPos;
            t.Kind = Tk::Gt;
            if (FPos < FText.size() && FText[FPos] == QLatin1Char('=')) {
                ++FPos;
                t.Kind = Tk::Ge;
            }
        } else {
            Fail(QStringLiteral("Carácter no válido en la expresión del filtro: '%1'").arg(c));
        }
        t.Source = FText.mid(start, FPos - start);
        if (t.Kind != Tk::String && t.Kind != Tk::QuotedName && t.Kind != Tk::Number && t.Kind != Tk::Name)
            t.Text = t.Source;
        return t;
    }

private:
    // Called with FPos on the opening quote and returns with it behind the closing one. A doubled
    // quote stands for one of its kind, so 'it''s' gives it's, and the other kind of quote needs
    // no doubling. An immediate closing quote gives an empty text.
    QString Quoted(QChar quote) {
        QString value;
        ++FPos;
        for (;;) {
            if (FPos >= FText.size()) Fail(QStringLiteral("Constante de texto sin cerrar"));
            const QChar ch = FText[FPos++];
            if (ch == quote) {
                if (FPos < FText.size() && FText[FPos] == quote) {
                    value += quote;
                    ++FPos;
                    continue;
                }
                return value;
            }
            value += ch;
        }
    }

    QString FText;
    qsizetype FPos = 0;
};

// ---------------------------------------------------------------------------------------------
// Parser

class Parser {
public:
    // Reads the first token at once, so from here on FTok is the next token not yet consumed. The
    // list of fields is kept as a reference and filled during Parse, so it must outlive the
    // parser.
    Parser(const QString& text, bool partialCompare, QStringList& fields)
        : FLexer(text), FPartial(partialCompare), FFields(fields) {
        Advance();
    }

    // The whole text has to be consumed: in "A = 1 B" the grammar stops before B, and the leftover
    // token is an error. Then the root itself must be able to act as a condition.
    PNode Parse() {
        PNode root = ParseOr();
        if (FTok.Kind != Tk::End) Fail(QStringLiteral("La expresión del filtro termina de forma incorrecta"));
        RequireCondition(*root);
        return root;
    }

private:
    void Advance() { FTok = FLexer.Next(); }

    QString Found() const {
        if (FTok.Kind == Tk::End) return QStringLiteral("el final");
        if (FTok.Kind == Tk::String) return FTok.Source; // quoted already
        return QLatin1Char('\'') + FTok.Source + QLatin1Char('\'');
    }

    bool IsKeyword(const char* word) const {
        return FTok.Kind == Tk::Name && FTok.Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    void Expect(Tk kind, const char* what) {
        if (FTok.Kind != kind)
            Fail(QStringLiteral("Se esperaba %1 pero se encontró %2").arg(QLatin1String(what), Found()));
        Advance();
    }

    // Nodes that can never yield a Boolean are refused where a condition is needed, so that
    // "COD_PAIS AND 1" fails when it is set, not on the first record.
    static void RequireCondition(const Node& n) {
        // A field passes because its type is known only with a record; EvalBool checks it then. A
        // NULL literal passes too, and EvalBool takes it as false.
        const bool never =
            n.Kind == NK::Arith || n.Kind == NK::Negate || n.Kind == NK::Func ||
            (n.Kind == NK::Const && n.Const.Value.typeId() != QMetaType::Bool && !VarIsNull(n.Const.Value));
        if (never) Fail(TypeMismatch());
    }

    // One limit for two separate counts: how deep the parser has called itself, and how tall the
    // finished tree is.
    static constexpr int kMaxDepth = 256;

    [[noreturn]] static void TooDeep() { Fail(QStringLiteral("La expresión del filtro tiene demasiados niveles")); }

    /// Guards the parser's own recursion (parentheses, NOT, unary minus).
    struct DepthGuard {
        int& Depth;
        explicit DepthGuard(int& depth) : Depth(depth) {
            if (++Depth > kMaxDepth) TooDeep();
        }
        ~DepthGuard() { --Depth; }
    };

    // The child must be complete, since its height is read here. This check catches depth that
    // DepthGuard does not see: "1+1+1..." is parsed in a loop, yet each plus puts the tree so far
    // under a new node. A leaf has height 1 and n terms give height n, so 257 terms are refused.
    static void Adopt(Node& n, PNode child) {
        n.Height = std::max(n.Height, child->Height + 1);
        if (n.Height > kMaxDepth) TooDeep();
        n.Args.push_back(std::move(child));
    }

    static PNode Unary(NK kind, PNode operand) {
        auto n = std::make_unique<Node>(kind);
        Adopt(*n, std::move(operand));
        return n;
    }

    static PNode Binary(NK kind, PNode l, PNode r) {
        auto n = std::make_unique<Node>(kind);
        Adopt(*n, std::move(l));
        Adopt(*n, std::move(r));
        return n;
    }

    /// A run of ANDs (or ORs) is one node with every operand, so long conditions stay shallow.
    PNode ParseChain(NK kind, const char* keyword, PNode (Parser::*operand)()) {
        // A lone operand is returned without asking for a condition. This matters because
        // parentheses come through here as well: in "(A + 1) * 2 > 5" the inner part is a number,
        // and is legal as long as no AND or OR follows it.
        PNode first = (this->*operand)();
        if (!IsKeyword(keyword)) return first;
        auto n = std::make_unique<Node>(kind);
        RequireCondition(*first);
        Adopt(*n, std::move(first));
        while (IsKeyword(keyword)) {
            Advance();
            PNode next = (this->*operand)();
            RequireCondition(*next);
            Adopt(*n, std::move(next));
        }
        return n;
    }

    // OR binds loosest, then AND, NOT, a predicate, sums, products and signs, each level calling
    // the next. "A = 1 OR B = 2 AND C = 3" is thus A = 1 or both of the others.
    PNode ParseOr() { return ParseChain(NK::Or, "OR", &Parser::ParseAnd); }
    PNode ParseAnd() { return ParseChain(NK::And, "AND", &Parser::ParseNot); }

    // NOT covers the whole predicate after it, so "NOT A = 1" means NOT (A = 1). It calls itself
    // to allow "NOT NOT X", which is why it needs the depth guard.
    PNode ParseNot() {
        if (IsKeyword("NOT")) {
            const DepthGuard guard(FDepth);
            Advance();
            PNode operand = ParseNot();
            RequireCondition(*operand);
            return Unary(NK::Not, std::move(operand));
        }
        return ParsePredicate();
    }

    static bool IsNullConst(const Node& n) { return n.Kind == NK::Const && VarIsNull(n.Const.Value); }

    // Reads a sum and at most one test on it. "A < B < C" is not chained: the second "<" is left
    // over and reported by the caller.
    PNode ParsePredicate() {
        PNode left = ParseSum();
        if (IsKeyword("IS")) {
            Advance();
            bool negated = false;
            if (IsKeyword("NOT")) {
                negated = true;
                Advance();
            }
            if (!IsKeyword("NULL")) Fail(QStringLiteral("Se esperaba NULL pero se encontró %1").arg(Found()));
            Advance();
            auto n = Unary(NK::IsNull, std::move(left));
            n->Negated = negated;
            return n;
        }
        bool negated = false;
        // This NOT stands after a value, as in "A NOT LIKE 'x'"; a NOT in front of a predicate has
        // been taken by ParseNot. Here nothing but LIKE or IN may follow.
        if (IsKeyword("NOT")) {
            Advance();
            negated = true;
            if (!IsKeyword("LIKE") && !IsKeyword("IN"))
                Fail(QStringLiteral("Se esperaba LIKE o IN pero se encontró %1").arg(Found()));
        }
        if (IsKeyword("LIKE")) {
            Advance();
            auto n = Binary(NK::Like, std::move(left), ParseSum());
            n->Negated = negated;
            return n;
        }
        if (IsKeyword("IN")) {
            Advance();
            auto n = std::make_unique<Node>(NK::In);
            n->Negated = negated;
            Adopt(*n, std::move(left));
            Expect(Tk::LParen, "'('");
            if (FTok.Kind == Tk::RParen) Fail(QStringLiteral("La lista de IN no puede estar vacía"));
            for (;;) {
                // List items are full sums, so they may be fields or calculations as well as
                // literals. They follow the tested value in Args, which is why EvalIn starts at
                // index 1.
                Adopt(*n, ParseSum());
                if (FTok.Kind == Tk::Comma) {
                    Advance();
                    continue;
                }
                if (FTok.Kind != Tk::RParen)
                    Fail(QStringLiteral("Se esperaba ')' o ',' pero se encontró %1").arg(Found()));
                Advance();
                break;
            }
            return n;
        }
        Op op;
        switch (FTok.Kind) {
        case Tk::Eq:
            op = Op::Eq;
            break;
        case Tk::Ne:
            op = Op::Ne;
            break;
        case Tk::Lt:
            op = Op::Lt;
            break;
        case Tk::Gt:
            op = Op::Gt;
            break;
        case Tk::Le:
            op = Op::Le;
            break;
        case Tk::Ge:
            op = Op::Ge;
            break;
        // No operator follows, so the sum stands on its own. It may be a Boolean field, or the
        // inside of a parenthesis that continues as arithmetic; RequireCondition or the evaluation
        // judges it later.
        default:
            return left;
        }
        Advance();
        PNode right = ParseSum();
        if (IsNullConst(*left) || IsNullConst(*right)) {
            // "X = NULL" and "X <> NULL" are the host's spelling of IS [NOT] NULL.
            if (op != Op::Eq && op != Op::Ne) Fail(QStringLiteral("NULL solo se admite con '=' y '<>'"));
            // The side that is not NULL becomes the operand. With NULL on both sides the right one
            // is tested, so "NULL = NULL" holds and "NULL <> NULL" does not.
            auto n = Unary(NK::IsNull, IsNullConst(*left) ? std::move(right) : std::move(left));
            n->Negated = op == Op::Ne;
            return n;
        }
        auto n = Binary(NK::Compare, std::move(left), std::move(right));
        n->Oper = op;
        // Tries the field on the left, then on the right. For "5 < A" the match comes at side 1,
        // so IntConstLeft is set and EvalCompare orders 5 against the field and not the other way
        // round. Other constants leave IntField at -1.
        for (int side = 0; side < 2; ++side) {
            const Node& f = *n->Args[side];
            const Node& c = *n->Args[1 - side];
            if (f.Kind == NK::Field && c.Kind == NK::Const &&
                (c.Const.TypeId == QMetaType::LongLong || c.Const.TypeId == QMetaType::Int)) {
                n->IntField = f.Field;
                n->IntConst = c.Const.Value.toLongLong();
                n->IntConstLeft = side == 1;
            }
        }
        return n;
    }

    // Each new node takes the sum so far as its left operand, so "10 - 3 - 2" is (10 - 3) - 2 = 5.
    // ParseTerm does the same for products and quotients.
    PNode ParseSum() {
        PNode left = ParseTerm();
        while (FTok.Kind == Tk::Plus || FTok.Kind == Tk::Minus) {
            const Op op = FTok.Kind == Tk::Plus ? Op::Add : Op::Sub;
            Advance();
            auto n = Binary(NK::Arith, std::move(left), ParseTerm());
            n->Oper = op;
            left = std::move(n);
        }
        return left;
    }

    PNode ParseTerm() {
        PNode left = ParseUnary();
        while (FTok.Kind == Tk::Star || FTok.Kind == Tk::Slash) {
            const Op op = FTok.Kind == Tk::Star ? Op::Mul : Op::Div;
            Advance();
            auto n = Binary(NK::Arith, std::move(left), ParseUnary());
            n->Oper = op;
            left = std::move(n);
        }
        return left;
    }

    PNode ParseUnary() {
        if (FTok.Kind == Tk::Minus || FTok.Kind == Tk::Plus) {
            const DepthGuard guard(FDepth);
            const bool minus = FTok.Kind == Tk::Minus;
            Advance();
            PNode operand = ParseUnary();
            // A plus sign leaves no node and does not convert its operand, so +'5' is still a
            // text. A minus before a text does make a number of it, in EvalValue.
            if (!minus) return operand;
            // A negative number is a constant, so "COD_PAIS = -1" keeps the short comparison path.
            if (operand->Kind == NK::Const && operand->Const.TypeId == QMetaType::LongLong &&
                operand->Const.Value.toLongLong() != std::numeric_limits<qlonglong>::min())
                return Constant(-operand->Const.Value.toLongLong());
            if (operand->Kind == NK::Const && operand->Const.TypeId == QMetaType::Double)
                return Constant(-operand->Const.Value.toDouble());
            // Whole numbers too large for qlonglong arrive here too, as ParsePrimary reads them as
            // decimals when they fit one. Their sign is folded in the same exact type.
            if (operand->Kind == NK::Const && VarIsBcd(operand->Const.Value))
                return Constant(VarFromBcd(-operand->Const.Value.value<TBcd>()));
            return Unary(NK::Negate, std::move(operand));
        }
        return ParsePrimary();
    }

    // The text readings are made here, once per constant and not once per record. '12' gets a
    // number and a decimal, 'abc' gets none, and EvalCompare later uses whichever reading the
    // other side calls for.
    PNode Constant(const QVariant& value) {
        auto n = std::make_unique<Node>(NK::Const);
        n->Const.Value = value;
        n->Const.TypeId = value.typeId();
        if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString();
            n->Const.Number = TextToNumber(s);
            n->Const.Decimal = TextToDecimal(s);
            n->Const.Date = TextToDate(s);
            n->Const.Time = TextToTime(s);
            n->Const.Bool = TextToBool(s);
            // 'AB*' gets the prefix AB. A lone '*' gets an empty prefix, which every text begins
            // with, so "X = '*'" holds for each record where X is not null.
            if (FPartial && s.endsWith(QLatin1Char('*'))) {
                n->Const.Partial = true;
                n->Const.Prefix = s.left(s.size() - 1);
            }
        }
        return n;
    }

    // Repeated mentions of a field share one index, so the Context fetches its value once per
    // record. The spelling of the first mention is the one passed to a callback that works by
    // name.
    PNode FieldRef(const QString& name) {
        int index = -1;
        for (int i = 0; i < FFields.size(); ++i)
            if (FFields[i].compare(name, Qt::CaseInsensitive) == 0) {
                index = i;
                break;
            }
        if (index < 0) {
            FFields.append(name);
            index = int(FFields.size()) - 1;
        }
        auto n = std::make_unique<Node>(NK::Field);
        n->Field = index;
        return n;
    }

    static std::optional<Fn> FunctionNamed(const QString& name) {
        static const struct {
            const char* Name;
            Fn Func;
        } table[] = {{"UPPER", Fn::Upper},       {"LOWER", Fn::Lower},         {"TRIM", Fn::Trim},
                     {"TRIMLEFT", Fn::TrimLeft}, {"TRIMRIGHT", Fn::TrimRight}, {"SUBSTRING", Fn::Substring},
                     {"YEAR", Fn::Year},         {"MONTH", Fn::Month},         {"DAY", Fn::Day}};
        for (const auto& e : table)
            if (name.compare(QLatin1String(e.Name), Qt::CaseInsensitive) == 0) return e.Func;
        return std::nullopt;
    }

    PNode ParsePrimary() {
        switch (FTok.Kind) {
        case Tk::Number: {
            // The text is copied before Advance, which overwrites FTok. The other branches that
            // need the text of their token do the same.
            const QString text = FTok.Text;
            Advance();
            bool ok = false;
            // Tried from the most exact type to the least: "10" becomes a qlonglong, "10.5" a
            // decimal and "1e3" a double. The type matters later, since a double on either side
            // turns a decimal comparison into one of doubles.
            const qlonglong i = text.toLongLong(&ok);
            if (ok) return Constant(i);
            // Without an exponent a number is a decimal, exact against decimals and integers.
            if (!text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
                if (const auto decimal = TBcd::TryParse(text)) return Constant(VarFromBcd(*decimal));
            const double d = text.toDouble(&ok);
            if (!ok || !std::isfinite(d)) Fail(QStringLiteral("Constante fuera de rango"));
            return Constant(d);
        }
        case Tk::String: {
            const QString text = FTok.Text;
            Advance();
            return Constant(text);
        }
        case Tk::QuotedName: {
            const QString name = FTok.Text;
            if (name.trimmed().isEmpty())
                Fail(QStringLiteral("Se esperaba una expresión pero se encontró %1").arg(Found()));
            Advance();
            return FieldRef(name);
        }
        case Tk::LParen: {
            const DepthGuard guard(FDepth);
            Advance();
            PNode inner = ParseOr();
            Expect(Tk::RParen, "')'");
            return inner;
        }
        case Tk::Name: {
            if (IsKeyword("NULL")) {
                Advance();
                return Constant(Null());
            }
            if (IsKeyword("TRUE") || IsKeyword("FALSE")) {
                const bool value = IsKeyword("TRUE");
                Advance();
                return Constant(value);
            }
            // Without this check "A = AND" would quietly take AND for a field name. Brackets
            // remain the way to name such a field.
            for (const char* word : {"AND", "OR", "NOT", "IS", "LIKE", "IN"})
                if (IsKeyword(word)) Fail(QStringLiteral("Se esperaba una expresión pero se encontró %1").arg(Found()));
            const QString name = FTok.Text;
            Advance();
            // Only a following parenthesis makes a name a function, so a field called YEAR can be
            // used without brackets.
            if (FTok.Kind != Tk::LParen) return FieldRef(name);
            const auto fn = FunctionNamed(name);
            if (!fn) Fail(QStringLiteral("La función '%1' no se admite en una expresión de filtro").arg(name));
            Advance();
            auto n = std::make_unique<Node>(NK::Func);
            n->Func = *fn;
            if (FTok.Kind != Tk::RParen) {
                for (;;) {
                    Adopt(*n, ParseSum());
                    if (FTok.Kind != Tk::Comma) break;
                    Advance();
                }
            }
            Expect(Tk::RParen, "')'");
            const qsizetype argc = n->Args.size();
            // EvalFunc indexes Args without checking, so the counts have to be settled here: two
            // or three for SUBSTRING, one for the rest. A new function with other needs must be
            // added to this test.
            const bool ok = *fn == Fn::Substring ? (argc == 2 || argc == 3) : argc == 1;
            if (!ok) Fail(QStringLiteral("Número de argumentos incorrecto para '%1'").arg(name.toUpper()));
            return n;
        }
        default:
            Fail(QStringLiteral("Se esperaba una expresión pero se encontró %1").arg(Found()));
        }
    }

    Lexer FLexer;
    Token FTok;
    int FDepth = 0;
    bool FPartial;
    QStringList& FFields;
};

// ---------------------------------------------------------------------------------------------
// Evaluation

/// One evaluation: where field values come from, and the values asked for so far.
struct Context {
    // Exactly one of the three callbacks is set by the Evaluate methods before evaluation starts.
    // ByRef is tried first, then ByIndex, and ByName is used when neither is set.
    const TFilterExpression::Impl& E;
    const std::function<QVariant(const QString&)>* ByName = nullptr;
    const std::function<QVariant(int)>* ByIndex = nullptr;
    const std::function<const QVariant&(int)>* ByRef = nullptr;
    QVarLengthArray<const QVariant*, 8> Fields; // null until asked for
    QVarLengthArray<QVariant, 8> Values;        // storage for values returned by value

    explicit Context(const TFilterExpression::Impl& e) : E(e), Fields(e.Fields.size(), nullptr) {}

    const QVariant& Field(int i) {
        // Fetches a field at most once per evaluation. With ByRef the address of the caller's
        // value is kept, so that value must stay in place until the evaluation ends.
        if (!Fields[i]) {
            if (ByRef) {
                Fields[i] = &(*ByRef)(i);
            } else {
                // The storage gets its full size before any pointer into it is taken. Growing it
                // field by field could move the values and leave the pointers in Fields and in
                // open Operands dangling.
                if (Values.isEmpty()) Values.resize(E.Fields.size());
                Values[i] = ByIndex ? (*ByIndex)(i) : (*ByName)(E.Fields[i]);
                Fields[i] = &Values[i];
            }
        }
        return *Fields[i];
    }
};

Qt::CaseSensitivity Sensitivity(const Context& ctx) {
    return ctx.E.CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

QVariant EvalValue(const Node& n, Context& ctx);
bool EvalBool(const Node& n, Context& ctx);

/// Integral and floating values read straight from the variant's storage: the generic conversion
/// costs more than the rest of a comparison.
qint64 IntOf(const QVariant& v, int typeId) {
    // The storage is cast by typeId, so this must be the type of that same variant; callers pass
    // it in to save asking again. Types not listed take the generic conversion.
    switch (typeId) {
    case QMetaType::Int:
        return *static_cast<const int*>(v.constData());
    case QMetaType::LongLong:
        return *static_cast<const qlonglong*>(v.constData());
    case QMetaType::Short:
        return *static_cast<const short*>(v.constData());
    case QMetaType::UShort:
        return *static_cast<const ushort*>(v.constData());
    case QMetaType::UInt:
        return *static_cast<const uint*>(v.constData());
    default:
        return v.toLongLong();
    }
}

double DoubleOf(const QVariant& v, int typeId) {
    if (typeId == QMetaType::Double) return *static_cast<const double*>(v.constData());
    if (KindOf(typeId) == VK::Int) return double(IntOf(v, typeId));
    return v.toDouble();
}

/// An evaluated operand: its value (a field's cached value or a literal, never copied), its kind,
/// and its constant readings when it is a literal.
struct Operand {
    // Points to the literal in the tree, the value cached in the Context, or Temp below. The node
    // and the Context must therefore outlive the operand.
    const QVariant* P = nullptr;
    const TConstant* Const = nullptr;
    std::optional<QVariant> Temp; // holds a computed value
    int TypeId = QMetaType::UnknownType;
    VK Kind = VK::Null;

    Operand(const Node& n, Context& ctx) {
        if (n.Kind == NK::Const) {
            P = &n.Const.Value;
            Const = &n.Const;
            TypeId = n.Const.TypeId;
        } else {
            if (n.Kind == NK::Field) {
                P = &ctx.Field(n.Field);
            } else {
                Temp = EvalValue(n, ctx);
                P = &*Temp;
            }
            TypeId = P->typeId();
        }
        Kind = KindOf(TypeId);
    }
    // Copying is forbidden because P may point into the operand's own Temp, and a copy would still
    // point into the original.
    Operand(const Operand&) = delete;
    Operand& operator=(const Operand&) = delete;

    const QVariant& Value() const { return *P; }
};

// Booleans, dates, times and bytes have no number, so arithmetic on them ends in a type mismatch
// unless EvalArith handled them earlier. A literal text uses the reading made at parse time.
std::optional<double> NumberOf(const Operand& o) {
    if (IsNumeric(o.Kind)) return DoubleOf(o.Value(), o.TypeId);
    if (o.Kind == VK::Str) return o.Const ? o.Const->Number : TextToNumber(o.Value().toString());
    return std::nullopt;
}

/// The exact decimal of a decimal, an integer or a text that reads as one; nothing for a float.
std::optional<TBcd> DecimalOf(const Operand& o) {
    if (o.Kind == VK::Decimal) return o.Value().value<TBcd>();
    if (o.Kind == VK::Int) return TBcd(IntOf(o.Value(), o.TypeId));
    if (o.Kind == VK::Str) return o.Const ? o.Const->Decimal : TextToDecimal(o.Value().toString());
    return std::nullopt;
}

/// Decimals meet decimals, integers and numeric text exactly; a float on either side makes it a
/// comparison of doubles.
bool ExactlyDecimal(VK a, VK b) {
    return (a == VK::Decimal && b != VK::Float) || (b == VK::Decimal && a != VK::Float);
}

std::optional<TDateText> DateOf(const Operand& o) {
    // Meant for text operands. A constant of another type has no Date reading and would give
    // nothing, so CompareTemporal checks the kind first.
    return o.Const ? o.Const->Date : TextToDate(o.Value().toString());
}

std::optional<QTime> TimeOf(const Operand& o) {
    return o.Const ? o.Const->Time : TextToTime(o.Value().toString());
}

// Gives exactly -1, 0 or 1 and needs only "<". CompareValues also passes the result of
// QString::compare through it, which may be any positive or negative number.
template <typename T> int Order(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

QDateTime AsDateTime(const QVariant& v, VK k) {
    return k == VK::Date ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
}

/// Orders two non-null values; raises when they cannot be compared at all.
int CompareTemporal(const Operand& t, const Operand& other) {
    // The first operand must be the temporal one. CompareValues swaps the two when the date or
    // time is on the right, and turns the sign of the result.
    const VK kt = t.Kind, ko = other.Kind;
    if (kt == VK::Time) {
        if (ko == VK::Time) return Order(t.Value().toTime(), other.Value().toTime());
        if (ko == VK::Str) {
            const auto time = TimeOf(other);
            if (!time) Fail(QStringLiteral("'%1' no es una hora válida").arg(other.Value().toString()));
            return Order(t.Value().toTime(), *time);
        }
        Fail(TypeMismatch());
    }
    if (ko == VK::Date || ko == VK::DateTime) {
        // Two dates are compared by day. As soon as one side has a time, a plain date counts as
        // midnight, so 2024-03-05 is less than 2024-03-05 10:30 and not equal to it.
        if (kt == VK::Date && ko == VK::Date) return Order(t.Value().toDate(), other.Value().toDate());
        return Order(AsDateTime(t.Value(), kt), AsDateTime(other.Value(), ko));
    }
    if (ko == VK::Str) {
        const auto date = DateOf(other);
        if (!date) Fail(QStringLiteral("'%1' no es una fecha válida").arg(other.Value().toString()));
        // Only a date value ignores the missing time. A date-time of 10:30 on some day is greater
        // than the text of that day alone, which is read as midnight.
        if (kt == VK::Date && !date->Time.isValid()) return Order(t.Value().toDate(), date->Date);
        return Order(AsDateTime(t.Value(), kt), date->DateTime());
    }
    Fail(TypeMismatch());
}

// Both operands must be non-null, which EvalCompare and EvalIn check first. The order of the tests
// is the rule: numbers, numbers against text, dates and times, Booleans, and last everything as
// text.
int CompareValues(const Operand& a, const Operand& b, Context& ctx) {
    const VK ka = a.Kind, kb = b.Kind;
    if (IsNumeric(ka) && IsNumeric(kb)) {
        // Integers are compared as 64-bit values because doubles cannot tell large ones apart:
        // 9007199254740993 and 9007199254740992 become the same double.
        if (ka == VK::Int && kb == VK::Int)
            return Order(IntOf(a.Value(), a.TypeId), IntOf(b.Value(), b.TypeId));
        // Both decimals can be read without a check: the two sides are numeric and neither is a
        // float here, and DecimalOf covers decimals and integers.
        if (ExactlyDecimal(ka, kb)) return Order(*DecimalOf(a), *DecimalOf(b));
        return Order(DoubleOf(a.Value(), a.TypeId), DoubleOf(b.Value(), b.TypeId));
    }
    if ((IsNumeric(ka) && kb == VK::Str) || (ka == VK::Str && IsNumeric(kb))) {
        if (ExactlyDecimal(ka, kb)) {
            const auto x = DecimalOf(a);
            const auto y = DecimalOf(b);
            if (x && y) return Order(*x, *y);
        }
        // Reached for integers and floats, and for decimals whose text partner has no exact
        // reading. The number 10 against the text '9' is compared as 10 and 9 and is greater; as
        // texts, "10" would come before "9".
        const auto x = NumberOf(a);
        const auto y = NumberOf(b);
        if (x && y) return Order(*x, *y);
        // Text that is no number is ordered as text against the number's digits.
        return Order(QString::compare(AsText(a.Value(), ka), AsText(b.Value(), kb), Sensitivity(ctx)), 0);
    }
    if (IsTemporal(ka)) return CompareTemporal(a, b);
    if (IsTemporal(kb)) return -CompareTemporal(b, a);
    if (ka == VK::Bool || kb == VK::Bool) {
        // A Boolean can meet a number, where anything but 0 is true, or the words TRUE and FALSE.
        // False orders before true. Other text and bytes have no truth value and raise an error.
        auto truth = [](const Operand& o) -> std::optional<bool> {
            if (o.Kind == VK::Bool) return o.Value().toBool();
            if (IsNumeric(o.Kind)) return DoubleOf(o.Value(), o.TypeId) != 0;
            if (o.Kind == VK::Str) return o.Const ? o.Const->Bool : TextToBool(o.Value().toString());
            return std::nullopt;
        };
        const auto x = truth(a);
        const auto y = truth(b);
        if (!x || !y) Fail(TypeMismatch());
        return Order(int(*x), int(*y));
    }
    // Text, and binary values read as UTF-8 text.
    return Order(QString::compare(AsText(a.Value(), ka), AsText(b.Value(), kb), Sensitivity(ctx)), 0);
}

bool Holds(Op op, int c) {
    switch (op) {
    case Op::Eq:
        return c == 0;
    case Op::Ne:
        return c != 0;
    case Op::Lt:
        return c < 0;
    case Op::Gt:
        return c > 0;
    case Op::Le:
        return c <= 0;
    case Op::Ge:
        return c >= 0;
    default:
        return false;
    }
}

bool EvalCompare(const Node& n, Context& ctx) {
    // The short path holds only if this record's value is an integer. Null, text and other types
    // go on to the general comparison below, and the value already fetched is served from the
    // Context again.
    if (n.IntField >= 0) {
        const QVariant& v = ctx.Field(n.IntField);
        const int typeId = v.typeId();
        if (KindOf(typeId) == VK::Int) {
            const qint64 x = IntOf(v, typeId);
            return Holds(n.Oper, n.IntConstLeft ? Order(n.IntConst, x) : Order(x, n.IntConst));
        }
    }
    const Operand a(*n.Args[0], ctx);
    const Operand b(*n.Args[1], ctx);
    const VK ka = a.Kind;
    const VK kb = b.Kind;
    // Null makes every comparison false, "<>" included, so "A <> 5" leaves out records where A is
    // null. The test also keeps nulls away from the prefix test and CompareValues.
    if (ka == VK::Null || kb == VK::Null) return false;
    if (n.Oper == Op::Eq || n.Oper == Op::Ne) {
        // The star may be on either side, and the left one is taken if both have it. The other
        // value is tested by its text form, so the number 123 equals '12*'. "<", ">" and the
        // others skip this and see the star as a plain character.
        const Operand* pattern =
            a.Const && a.Const->Partial ? &a : (b.Const && b.Const->Partial ? &b : nullptr);
        if (pattern) {
            const Operand& other = pattern == &a ? b : a;
            const bool match =
                AsText(other.Value(), other.Kind).startsWith(pattern->Const->Prefix, Sensitivity(ctx));
            return n.Oper == Op::Eq ? match : !match;
        }
    }
    return Holds(n.Oper, CompareValues(a, b, ctx));
}

/// SQL LIKE with % and _, backtracking only to the last %.
bool LikeMatch(QStringView s, QStringView p, Qt::CaseSensitivity cs) {
    auto same = [cs](QChar x, QChar y) {
        return x == y || (cs == Qt::CaseInsensitive && x.toCaseFolded() == y.toCaseFolded());
    };
    // si and pi walk through text and pattern. starP is the position of the last % seen, or -1,
    // and starS is where the text after that % was last tried.
    qsizetype si = 0, pi = 0, starP = -1, starS = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == QLatin1Char('%')) {
            starP = pi++;
            starS = si;
        } else if (pi < p.size() && (p[pi] == QLatin1Char('_') || same(p[pi], s[si]))) {
            ++si;
            ++pi;
        } else if (starP >= 0) {
            // Lets the last % swallow one more character and tries again. For "aab" against "%ab",
            // the first a matches but the second is no b; starS goes from 0 to 1, and from there
            // "ab" matches to the end.
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    // The text is used up, and only % can match nothing, so any other rest of the pattern means
    // failure.
    while (pi < p.size() && p[pi] == QLatin1Char('%'))
        ++pi;
    return pi == p.size();
}

// The pattern may be any expression, a field for instance, and is read anew for each record. Null
// on either side gives false for NOT LIKE as well, because the test stands before the negation.
bool EvalLike(const Node& n, Context& ctx) {
    const QVariant value = EvalValue(*n.Args[0], ctx);
    const QVariant pattern = EvalValue(*n.Args[1], ctx);
    const VK kv = KindOf(value);
    const VK kp = KindOf(pattern);
    if (kv == VK::Null || kp == VK::Null) return false;
    const bool match = LikeMatch(AsText(value, kv), AsText(pattern, kp), Sensitivity(ctx));
    return n.Negated ? !match : match;
}

bool EvalIn(const Node& n, Context& ctx) {
    const Operand a(*n.Args[0], ctx);
    if (a.Kind == VK::Null) return false;
    bool found = false;
    // Stops at the first equal item, so later ones are not evaluated. A null item is skipped: "5
    // NOT IN (1, NULL)" is true here, whereas SQL leaves it unknown. A null tested value has
    // already returned false for both forms.
    for (size_t i = 1; i < n.Args.size() && !found; ++i) {
        const Operand b(*n.Args[i], ctx);
        if (b.Kind != VK::Null && CompareValues(a, b, ctx) == 0) found = true;
    }
    return n.Negated ? !found : found;
}

QVariant EvalArith(const Node& n, Context& ctx) {
    const Operand a(*n.Args[0], ctx);
    const Operand b(*n.Args[1], ctx);
    const VK ka = a.Kind;
    const VK kb = b.Kind;
    if (ka == VK::Null || kb == VK::Null) return Null();
    // Plus joins texts only when neither side is a number: '2' + '3' is '23', while '2' + 3 goes
    // on to the addition below and gives 5.
    if (n.Oper == Op::Add && (ka == VK::Str || kb == VK::Str) && !(IsNumeric(ka) || IsNumeric(kb)))
        return AsText(a.Value(), ka) + AsText(b.Value(), kb);
    // Dates move by whole days.
    if ((n.Oper == Op::Add || n.Oper == Op::Sub) && (ka == VK::Date || ka == VK::DateTime) && IsNumeric(kb)) {
        const double days =
            n.Oper == Op::Add ? DoubleOf(b.Value(), b.TypeId) : -DoubleOf(b.Value(), b.TypeId);
        // A date moved by an integer stays a date. Any other number gives a date-time, counted in
        // milliseconds: half a day is 0.5 * 86400000 = 43200000, which makes noon of that day. The
        // date must be the left operand.
        if (ka == VK::Date && kb == VK::Int) return a.Value().toDate().addDays(qint64(days));
        return AsDateTime(a.Value(), ka).addMSecs(qint64(std::llround(days * 86400000.0)));
    }
    if (n.Oper == Op::Sub && (ka == VK::Date || ka == VK::DateTime) && (kb == VK::Date || kb == VK::DateTime))
        return AsDateTime(b.Value(), kb).msecsTo(AsDateTime(a.Value(), ka)) / 86400000.0;
    // Division is left out because a quotient must keep its fraction: 7 / 2 is 3.5.
    if (ka == VK::Int && kb == VK::Int && n.Oper != Op::Div) {
        const qint64 x = IntOf(a.Value(), a.TypeId), y = IntOf(b.Value(), b.TypeId);
        qint64 r = 0;
        const bool overflow = n.Oper == Op::Add   ? __builtin_add_overflow(x, y, &r)
                              : n.Oper == Op::Sub ? __builtin_sub_overflow(x, y, &r)
                                                  : __builtin_mul_overflow(x, y, &r);
        // On overflow the computed r is dropped. Two integers do not count as ExactlyDecimal, so
        // the sum is then done again in doubles, and the result is large but approximate.
        if (!overflow) return QVariant(r);
    }
    // A quotient is a float, as the host platform divides decimals.
    if (n.Oper != Op::Div && ExactlyDecimal(ka, kb)) {
        const auto x = DecimalOf(a);
        const auto y = DecimalOf(b);
        if (x && y) return VarFromBcd(n.Oper == Op::Add ? *x + *y : n.Oper == Op::Sub ? *x - *y : *x * *y);
    }
    // The last resort, in doubles, for division, floats, overflowed integers and text without an
    // exact decimal. Text that is no number ends here in a type mismatch.
    const auto x = NumberOf(a);
    const auto y = NumberOf(b);
    if (!x || !y) Fail(TypeMismatch());
    switch (n.Oper) {
    case Op::Add:
        return *x + *y;
    case Op::Sub:
        return *x - *y;
    case Op::Mul:
        return *x * *y;
    default:
        // A record whose divisor is zero has no value, so it compares false like Null.
        if (*y == 0) return Null();
        return *x / *y;
    }
}

QVariant EvalFunc(const Node& n, Context& ctx) {
    const QVariant v = EvalValue(*n.Args[0], ctx);
    const VK k = KindOf(v);
    // A null first argument gives null before the other arguments are looked at.
    if (k == VK::Null) return Null();
    switch (n.Func) {
    case Fn::Upper:
        return AsText(v, k).toUpper();
    case Fn::Lower:
        return AsText(v, k).toLower();
    case Fn::Trim:
        return AsText(v, k).trimmed();
    case Fn::TrimLeft: {
        const QString s = AsText(v, k);
        qsizetype i = 0;
        while (i < s.size() && s[i].isSpace())
            ++i;
        return s.mid(i);
    }
    case Fn::TrimRight: {
        const QString s = AsText(v, k);
        qsizetype i = s.size();
        while (i > 0 && s[i - 1].isSpace())
            --i;
        return s.left(i);
    }
    case Fn::Substring: {
        const QVariant from = EvalValue(*n.Args[1], ctx);
        if (KindOf(from) == VK::Null) return Null();
        // A start below 1 counts as 1 and does not shorten the count. SUBSTRING('abcdef', 2, 3)
        // becomes mid(1, 3), which is 'bcd'. Without a third argument count stays -1, which mid
        // takes as "to the end".
        const qsizetype start = qMax<qsizetype>(1, from.toLongLong()); // 1-based
        qsizetype count = -1;
        if (n.Args.size() == 3) {
            const QVariant c = EvalValue(*n.Args[2], ctx);
            if (KindOf(c) == VK::Null) return Null();
            count = qMax<qsizetype>(0, c.toLongLong());
        }
        return AsText(v, k).mid(start - 1, count);
    }
    case Fn::Year:
    case Fn::Month:
    case Fn::Day: {
        QDate d;
        if (k == VK::Date || k == VK::DateTime)
            d = AsDateTime(v, k).date();
        else if (k == VK::Str) {
            // The value comes from EvalValue without its constant readings, so a text is parsed
            // anew at each evaluation, even when it is a literal. A text that is no date raises an
            // error and does not count as null.
            const auto parsed = TextToDate(v.toString());
            if (!parsed) Fail(QStringLiteral("'%1' no es una fecha válida").arg(v.toString()));
            d = parsed->Date;
        } else
            Fail(TypeMismatch());
        return n.Func == Fn::Year ? d.year() : (n.Func == Fn::Month ? d.month() : d.day());
    }
    }
    return Null();
}

// Conditions fall to EvalBool and come back as Booleans, so "(A = 1) = TRUE" works. EvalBool in
// turn sends the kinds named here back to this function. Each kind must therefore have its own
// case in one of the two, or they would call each other without end.
QVariant EvalValue(const Node& n, Context& ctx) {
    switch (n.Kind) {
    case NK::Const:
        return n.Const.Value;
    case NK::Field:
        return ctx.Field(n.Field);
    case NK::Arith:
        return EvalArith(n, ctx);
    case NK::Negate: {
        const Operand o(*n.Args[0], ctx);
        if (o.Kind == VK::Null) return Null();
        if (o.Kind == VK::Int) return QVariant(-IntOf(o.Value(), o.TypeId));
        if (o.Kind == VK::Decimal) return VarFromBcd(-o.Value().value<TBcd>());
        // Floats and text come this way, so -'5' is the number -5. Booleans and dates have no
        // number and raise an error.
        const auto x = NumberOf(o);
        if (!x) Fail(TypeMismatch());
        return -*x;
    }
    case NK::Func:
        return EvalFunc(n, ctx);
    default:
        return EvalBool(n, ctx);
    }
}

bool EvalBool(const Node& n, Context& ctx) {
    switch (n.Kind) {
    case NK::And:
        // Stops at the first false operand, and OR at the first true one. Later operands are then
        // not evaluated, so their fields are not fetched and their type errors are not raised.
        for (const PNode& a : n.Args)
            if (!EvalBool(*a, ctx)) return false;
        return true;
    case NK::Or:
        for (const PNode& a : n.Args)
            if (EvalBool(*a, ctx)) return true;
        return false;
    case NK::Not:
        // Plain two-valued logic: a comparison with null is false, so its NOT is true. "NOT (A =
        // 5)" accepts a record where A is null, while "A <> 5" does not.
        return !EvalBool(*n.Args[0], ctx);
    case NK::Compare:
        return EvalCompare(n, ctx);
    case NK::IsNull: {
        const bool isNull = VarIsClear(EvalValue(*n.Args[0], ctx));
        return n.Negated ? !isNull : isNull;
    }
    case NK::Like:
        return EvalLike(n, ctx);
    case NK::In:
        return EvalIn(n, ctx);
    default: {
        // A value used as a condition. Null counts as false, but a number or a text raises an
        // error even if it is 0, 1 or 'TRUE'; for a field the message gives its name.
        const QVariant v = EvalValue(n, ctx);
        const VK k = KindOf(v);
        if (k == VK::Null) return false;
        if (k == VK::Bool) return v.toBool();
        if (n.Kind == NK::Field)
            Fail(QStringLiteral("El campo '%1' no es de tipo lógico").arg(ctx.E.Fields[n.Field]));
        Fail(TypeMismatch());
    }
    }
}

} // namespace

// A faulty text throws from here, so no object with a half-built tree comes into being. A blank
// text leaves Root null, which the Evaluate methods take as a filter that lets everything through.
TFilterExpression::TFilterExpression(const QString& text, bool caseInsensitive, bool partialCompare) {
    auto impl = std::make_shared<Impl>();
    impl->Text = text;
    impl->CaseInsensitive = caseInsensitive;
    impl->PartialCompare = partialCompare;
    if (!text.trimmed().isEmpty()) impl->Root = Parser(text, partialCompare, impl->Fields).Parse();
    FImpl = std::move(impl);
}

TFilterExpression::~TFilterExpression() = default;
// Copies share one Impl, so copying does not parse again. That is sound because evaluation writes
// to its Context and leaves the tree alone.
TFilterExpression::TFilterExpression(const TFilterExpression&) = default;
TFilterExpression& TFilterExpression::operator=(const TFilterExpression&) = default;
// The source gives up its Impl, and the other methods use FImpl without checking it. After a move
// it may only be assigned to or destroyed.
TFilterExpression::TFilterExpression(TFilterExpression&&) noexcept = default;
TFilterExpression& TFilterExpression::operator=(TFilterExpression&&) noexcept = default;

bool TFilterExpression::Evaluate(const std::function<QVariant(const QString& fieldName)>& fieldValue) const {
    if (!FImpl->Root) return true;
    // A new Context for each call, so values kept for one record cannot reach the next.
    Context ctx(*FImpl);
    ctx.ByName = &fieldValue;
    return EvalBool(*FImpl->Root, ctx);
}

bool TFilterExpression::EvaluateByIndex(const std::function<QVariant(int fieldIndex)>& fieldValue) const {
    if (!FImpl->Root) return true;
    Context ctx(*FImpl);
    ctx.ByIndex = &fieldValue;
    return EvalBool(*FImpl->Root, ctx);
}

bool TFilterExpression::EvaluateByRef(
    const std::function<const QVariant&(int fieldIndex)>& fieldValue) const {
    if (!FImpl->Root) return true;
    Context ctx(*FImpl);
    // The callback returns references whose addresses are kept, so it must not hand out one shared
    // buffer for several fields. The other two methods copy each value into the Context.
    ctx.ByRef = &fieldValue;
    return EvalBool(*FImpl->Root, ctx);
}

// Hashes just the member that IsText selects; the other has its default value and plays no part.
size_t qHash(const TFilterKey& key, size_t seed) noexcept {
    return key.IsText ? qHash(key.Text, seed) : qHash(key.Number, seed);
}

namespace {

TFilterKey NumberKey(double number) {
    TFilterKey key;
    key.Number = number == 0 ? 0.0 : number; // -0 equals 0
    return key;
}

TFilterKey TextKey(const QString& text, bool caseInsensitive) {
    TFilterKey key;
    key.IsText = true;
    // Case-insensitive comparison of text is equality of the case-folded texts.
    key.Text = caseInsensitive ? text.toCaseFolded() : text;
    return key;
}

/// The field and constant of "field = constant" (either way round) whose outcome only keys decide:
/// numbers, and text that is no partial-compare pattern.
std::optional<std::pair<int, const TConstant*>> KeyedEquality(const Node& n) {
    // Only "=" can be answered by looking up a key. NULL constants do not get this far, as the
    // parser has made them IsNull nodes.
    if (n.Kind != NK::Compare || n.Oper != Op::Eq) return std::nullopt;
    for (int side = 0; side < 2; ++side) {
        const Node& f = *n.Args[side];
        const Node& c = *n.Args[1 - side];
        // Two fields, or a calculation on either side, give nothing to look up before a record is
        // known, so such a comparison is passed over.
        if (f.Kind != NK::Field || c.Kind != NK::Const) continue;
        const int type = c.Const.TypeId;
        const bool number = type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Double ||
                            VarIsBcd(c.Const.Value);
        if (number || (type == QMetaType::QString && !c.Const.Partial)) return std::pair{f.Field, &c.Const};
    }
    return std::nullopt;
}

} // namespace

std::vector<TFilterExpression::TEquality> TFilterExpression::LeadingEqualities() const {
    std::vector<TEquality> equalities;
    const Node* root = FImpl->Root.get();
    if (!root) return equalities;
    std::vector<const Node*> terms;
    // The parser keeps a run of ANDs in one node, so its operands are the terms. An AND in
    // parentheses inside it is a single term, and ends the run below because it is no equality.
    if (root->Kind == NK::And)
        for (const PNode& a : root->Args)
            terms.push_back(a.get());
    else
        terms.push_back(root);
    for (const Node* term : terms) {
        const auto equality = KeyedEquality(*term);
        // Only the unbroken run at the start is returned: "A = 1 AND B > 2 AND C = 3" yields A
        // alone. EvalBool works through the operands in the same order.
        if (!equality) break;
        TEquality e;
        e.Field = equality->first;
        const TConstant& c = *equality->second;
        if (c.TypeId == QMetaType::QString) {
            // Text meets text as text, and a number as a number when it reads as one.
            e.Keys.append(TextKey(c.Value.toString(), FImpl->CaseInsensitive));
            // '12' gets the text key "12" and the number key 12, so it can meet both a text and a
            // number. A shared key means a possible match, not a proven one: the text "12.0" also
            // has the number key 12, but differs from '12' as text.
            if (c.Number) e.Keys.append(NumberKey(*c.Number));
        } else {
            e.Keys.append(NumberKey(DoubleOf(c.Value, c.TypeId)));
        }
        equalities.push_back(std::move(e));
    }
    return equalities;
}

TFilterKeying TFilterExpression::KeysOf(const QVariant& value, bool caseInsensitive,
                                        QVarLengthArray<TFilterKey, 2>& keys) {
    keys.clear();
    const int type = value.typeId();
    switch (KindOf(type)) {
    case VK::Null:
        // EvalCompare is false for a null operand, so no equality can hold for this value.
        return TFilterKeying::Never;
    case VK::Int:
    case VK::Float:
    case VK::Decimal: {
        // A number's text always reads as a number, so it never equals text that does not.
        const double number = DoubleOf(value, type);
        // Infinity and NaN get no key, since NumberKey values stand for finite numbers like those
        // TextToNumber returns. The caller is told that keys cannot decide.
        if (!std::isfinite(number)) return TFilterKeying::Unsure;
        keys.append(NumberKey(number));
        return TFilterKeying::Keyed;
    }
    case VK::Str: {
        const QString text = value.toString();
        keys.append(TextKey(text, caseInsensitive));
        // A text that reads as a number also needs the number key, because a numeric constant is
        // compared with it by value: "007" equals 7. This mirrors the pair of keys made in
        // LeadingEqualities.
        if (const auto number = TextToNumber(text)) keys.append(NumberKey(*number));
        return TFilterKeying::Keyed;
    }
    default:
        // Booleans, dates and bytes compare by readings of their own.
        return TFilterKeying::Unsure;
    }
}

// The position of a name in this list is the index used by EvaluateByIndex, EvaluateByRef and
// TEquality::Field. Each name is spelled as at its first mention.
QStringList TFilterExpression::FieldNames() const {
    return FImpl->Fields;
}
const QString& TFilterExpression::Text() const {
    return FImpl->Text;
}
bool TFilterExpression::CaseInsensitive() const {
    return FImpl->CaseInsensitive;
}
bool TFilterExpression::PartialCompare() const {
    return FImpl->PartialCompare;
}
