#include "appserver/SqlText.h"

#include <QRegularExpression>

namespace {

// Letters, digits, "_" and "$" continue a name on both engines, and so does every character
// beyond ASCII.
bool IsIdentStart(QChar c) {
    return c.isLetter() || c == u'_';
}
bool IsIdentChar(QChar c) {
    return c.unicode() > 127 || c.isLetterOrNumber() || c == u'_' || c == u'$';
}

enum class SegmentKind { Code, Literal, Name, Comment };

/// Where the name or number ending just before i starts (i itself when none does).
qsizetype WordStart(const QString& sql, qsizetype i) {
    while (i > 0 && IsIdentChar(sql[i - 1]))
        --i;
    return i;
}

/// True when the word before i is a number or a positional parameter, after which engine
/// versions disagree on what a quote or "$" starts.
bool FollowsNumber(const QString& sql, qsizetype i) {
    const qsizetype start = WordStart(sql, i);
    return start < i && (sql[start].isDigit() || sql[start] == u'$');
}

/// The end of a quoted part opened at i (quote doubled inside to stand for itself; with
/// backslashes, a backslash takes the next character too), or -1 when it does not end.
qsizetype QuotedEnd(const QString& sql, qsizetype i, QChar close, bool backslashes) {
    for (qsizetype j = i + 1; j < sql.size(); ++j) {
        if (backslashes && sql[j] == u'\\') {
            ++j;
        } else if (sql[j] == close) {
            if (close == u']' || j + 1 >= sql.size() || sql[j + 1] != close) return j + 1;
            ++j;
        }
    }
    return -1;
}

/// The first position from i on that is neither blank nor in a "--" comment.
qsizetype SkipBlanks(const QString& sql, qsizetype i) {
    while (i < sql.size()) {
        if (sql[i].isSpace()) {
            ++i;
        } else if (sql[i] == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
            while (i < sql.size() && sql[i] != u'\n' && sql[i] != u'\r')
                ++i;
        } else {
            break;
        }
    }
    return i;
}

/// The "$tag$" that opens a dollar-quoted string at i, or empty.
QStringView DollarTag(const QString& sql, qsizetype i) {
    qsizetype j = i + 1;
    if (j < sql.size() && sql[j] != u'$' && !(IsIdentStart(sql[j]) || sql[j].unicode() > 127)) return {};
    while (j < sql.size() && sql[j] != u'$' && IsIdentChar(sql[j]))
        ++j;
    if (j >= sql.size() || sql[j] != u'$') return {};
    return QStringView(sql).mid(i, j + 1 - i);
}

/// The end of a block comment opened at i, nested ones included where the engine nests them,
/// or -1 when it does not end.
qsizetype BlockCommentEnd(const QString& sql, qsizetype i, bool nested) {
    int depth = 0;
    for (qsizetype j = i; j + 1 < sql.size(); ++j) {
        if (sql[j] == u'/' && sql[j + 1] == u'*' && (nested || depth == 0)) {
            ++depth;
            ++j;
        } else if (sql[j] == u'*' && sql[j + 1] == u'/') {
            ++j;
            if (--depth == 0) return j + 1;
        }
    }
    return -1;
}

/// Calls segment(kind, from, length) for consecutive parts of the text as the engine reads it:
/// code, or a literal, quoted name or comment (passed whole, delimiters and prefix included).
/// Returns false when one of them does not end, or a part could be read two ways; the rest of
/// the text is then passed as code.
bool ForEachSegment(const QString& sql, SqlDialect dialect,
                    const std::function<void(SegmentKind, qsizetype, qsizetype)>& segment) {
    const bool postgres = dialect == SqlDialect::PostgreSQL;
    const qsizetype n = sql.size();
    qsizetype codeStart = 0;
    qsizetype i = 0;
    auto flushCode = [&](qsizetype end) {
        if (end > codeStart) segment(SegmentKind::Code, codeStart, end - codeStart);
    };
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        SegmentKind kind = SegmentKind::Literal;
        qsizetype end = 0; // 0: code goes on; -1: an open part
        if (c == u'\'') {
            // After a number, older engines take an "e" before the quote as an escape prefix.
            if (postgres && i > 0 && (sql[i - 1] == u'e' || sql[i - 1] == u'E') && FollowsNumber(sql, i - 1)) {
                end = -1;
            } else {
                end = QuotedEnd(sql, i, c, false);
            }
        } else if (postgres && (c == u'e' || c == u'E') && next == u'\'' && WordStart(sql, i) == i) {
            end = QuotedEnd(sql, i + 1, next, true);
            // A string continued on a later line keeps its escapes.
            while (end > 0) {
                const qsizetype more = SkipBlanks(sql, end);
                if (more >= n || sql[more] != u'\'') break;
                end = QuotedEnd(sql, more, next, true);
            }
        } else if (c == u'"') {
            kind = SegmentKind::Name;
            // A name with escapes ("U&" before it) could spell any other name.
            const bool escaped = postgres && i >= 2 && sql[i - 1] == u'&' &&
                                 (sql[i - 2] == u'u' || sql[i - 2] == u'U') && WordStart(sql, i - 2) == i - 2;
            end = escaped ? -1 : QuotedEnd(sql, i, c, false);
        } else if (!postgres && (c == u'`' || c == u'[')) {
            kind = SegmentKind::Name;
            end = QuotedEnd(sql, i, c == u'[' ? QChar(u']') : c, false);
        } else if (postgres && c == u'$' && (i == 0 || !IsIdentChar(sql[i - 1]) || FollowsNumber(sql, i))) {
            if (FollowsNumber(sql, i)) {
                end = -1;
            } else if (const QStringView tag = DollarTag(sql, i); !tag.isEmpty()) {
                const qsizetype close = sql.indexOf(tag, i + tag.size());
                end = close < 0 ? -1 : close + tag.size();
            }
        } else if (c == u'-' && next == u'-') {
            kind = SegmentKind::Comment;
            end = i + 2;
            while (end < n && sql[end] != u'\n' && !(postgres && sql[end] == u'\r'))
                ++end;
        } else if (c == u'/' && next == u'*') {
            kind = SegmentKind::Comment;
            end = BlockCommentEnd(sql, i, postgres);
        }
        if (end == 0) {
            ++i;
            continue;
        }
        if (end < 0) {
            flushCode(n);
            return false;
        }
        flushCode(i);
        segment(kind, i, end - i);
        i = end;
        codeStart = end;
    }
    flushCode(n);
    return true;
}

/// Words and single punctuation characters of the code, upper case; literals become one "'"
/// token, quoted names their name.
QStringList Tokens(const QString& sql, SqlDialect dialect) {
    QStringList tokens;
    ForEachSegment(sql, dialect, [&](SegmentKind kind, qsizetype from, qsizetype len) {
        if (kind == SegmentKind::Literal) {
            tokens << QStringLiteral("'");
            return;
        }
        if (kind == SegmentKind::Name) {
            tokens << sql.mid(from + 1, len - 2).toUpper();
            return;
        }
        if (kind == SegmentKind::Comment) return;
        qsizetype i = from;
        const qsizetype end = from + len;
        while (i < end) {
            const QChar c = sql[i];
            if (IsIdentChar(c)) {
                qsizetype j = i;
                while (j < end && IsIdentChar(sql[j]))
                    ++j;
                tokens << sql.mid(i, j - i).toUpper();
                i = j;
            } else if (c.isSpace()) {
                ++i;
            } else {
                tokens << QString(c);
                ++i;
            }
        }
    });
    return tokens;
}

/// The table name at tokens[i] (a "schema.table" name resolves to its table), or empty.
QString TableAt(const QStringList& tokens, qsizetype i) {
    // Running past the end, or meeting punctuation such as the parenthesis of a sub-select, gives
    // an empty name. "public.orders" arrives as PUBLIC, "." and ORDERS, and the third token is
    // returned.
    if (i >= tokens.size() || !IsSqlIdentifier(tokens[i])) return QString();
    if (i + 2 < tokens.size() && tokens[i + 1] == u'.' && IsSqlIdentifier(tokens[i + 2]))
        return tokens[i + 2];
    return tokens[i];
}

} // namespace

const TParamValue* FindSqlParam(const QList<TParamValue>& params, const QString& name, qsizetype position) {
    // The parameter at the same place, spelled the same, is by far the most common case.
    if (position >= 0 && position < params.size() &&
        (params[position].Name == name || params[position].Name.compare(name, Qt::CaseInsensitive) == 0))
        return &params[position];
    for (const TParamValue& p : params)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

bool IsSqlIdentifier(const QString& name) {
    if (name.isEmpty() || !IsIdentStart(name[0])) return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_') || c.unicode() > 127) return false;
    return true;
}

SqlTranslation TranslateSqlParams(const QString& sql, SqlDialect dialect) {
    SqlTranslation result;
    QString& out = result.Sql;
    out.reserve(sql.size() + 16);
    bool ended = false; // a ";" was seen
    ForEachSegment(sql, dialect, [&](SegmentKind kind, qsizetype from, qsizetype len) {
        if (kind != SegmentKind::Code) {
            if (ended) {
                if (kind != SegmentKind::Comment) result.MultipleStatements = true;
            } else {
                out += QStringView(sql).mid(from, len);
            }
            return;
        }
        const qsizetype end = from + len;
        qsizetype i = from;
        while (i < end) {
            const QChar c = sql[i];
            if (ended) {
                if (!c.isSpace() && c != u';') result.MultipleStatements = true;
                ++i;
                continue;
            }
            if (c == u';') {
                ended = true;
                ++i;
                continue;
            }
            if (c == u':' && i + 1 < end && sql[i + 1] == u':') { // a cast, not a placeholder
                out += QStringLiteral("::");
                i += 2;
                continue;
            }
            if (c == u':' && i + 1 < end && IsIdentStart(sql[i + 1])) {
                qsizetype j = i + 1;
                while (j < end && IsIdentChar(sql[j]))
                    ++j;
                const QString name = sql.mid(i + 1, j - i - 1).toUpper();
                qsizetype index = result.ParamNames.indexOf(name);
                if (index < 0) {
                    result.ParamNames << name;
                    index = result.ParamNames.size() - 1;
                }
                out += (dialect == SqlDialect::PostgreSQL ? u'$' : u'?');
                out += QString::number(index + 1);
                i = j;
                continue;
            }
            out += c;
            ++i;
        }
    });
    return result;
}

QStringList SplitSqlScript(const QString& script, SqlDialect dialect) {
    QStringList statements;
    QString current;
    ForEachSegment(script, dialect, [&](SegmentKind kind, qsizetype from, qsizetype len) {
        if (kind != SegmentKind::Code) {
            // Comments are dropped so that a commented-out statement is not run.
            if (kind != SegmentKind::Comment)
                current += QStringView(script).mid(from, len);
            else
                current += u' ';
            return;
        }
        for (qsizetype i = from; i < from + len; ++i) {
            if (script[i] == u';') {
                if (!current.trimmed().isEmpty()) statements << current.trimmed();
                current.clear();
            } else {
                current += script[i];
            }
        }
    });
    if (!current.trimmed().isEmpty()) statements << current.trimmed();
    return statements;
}

QString ResolveSqlTable(const QString& sql, SqlDialect dialect) {
    const QStringList t = Tokens(sql, dialect);
    if (t.isEmpty()) return QString();
    const QString& first = t[0];
    if (first == u"INSERT") {
        const qsizetype into = t.indexOf(QStringLiteral("INTO"));
        return into == 1 ? TableAt(t, 2) : QString();
    }
    if (first == u"UPDATE") return TableAt(t, 1);
    if (first == u"DELETE") return t.size() > 1 && t[1] == u"FROM" ? TableAt(t, 2) : TableAt(t, 1);
    if (first != u"SELECT" && first != u"WITH" && first != u"(") return QString();
    // The outer FROM: the first FROM at parenthesis depth 0.
    int depth = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'(')
            ++depth;
        else if (t[i] == u')')
            --depth;
        else if (depth == 0 && t[i] == u"FROM")
            return TableAt(t, i + 1);
    }
    return QString();
}

QString QualifySqlTarget(const QString& sql, const QString& table, const QString& schema, SqlDialect dialect) {
    const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(table)),
                                  QRegularExpression::CaseInsensitiveOption);
    bool done = false;
    return MapSqlCode(sql, dialect, [&](const QString& code) {
        if (done) return code;
        const QRegularExpressionMatch m = word.match(code);
        if (!m.hasMatch()) return code;
        done = true;
        return code.left(m.capturedStart()) + schema + u'.' + code.mid(m.capturedStart());
    });
}

bool SqlMentions(const QString& sql, const QString& word, SqlDialect dialect) {
    return Tokens(sql, dialect).contains(word);
}

QString SqlLeadingKeyword(const QString& sql, SqlDialect dialect) {
    const QStringList t = Tokens(sql, dialect);
    return t.isEmpty() ? QString() : t.first();
}

bool IsSqlSchemaChange(const QString& sql, SqlDialect dialect) {
    const QStringList t = Tokens(sql, dialect);
    return !t.isEmpty() && (t[0] == u"CREATE" || t[0] == u"ALTER" || t[0] == u"DROP");
}

QString MapSqlCode(const QString& sql, SqlDialect dialect, const std::function<QString(const QString&)>& map) {
    QString out;
    out.reserve(sql.size());
    ForEachSegment(sql, dialect, [&](SegmentKind kind, qsizetype from, qsizetype len) {
        const QString part = sql.mid(from, len);
        out += kind == SegmentKind::Code ? map(part) : part;
    });
    return out;
}

bool SqlTextIsClosed(const QString& sql, SqlDialect dialect) {
    return ForEachSegment(sql, dialect, [](SegmentKind, qsizetype, qsizetype) {});
}

QString SqlUnreadableMessage() {
    return QStringLiteral("No se puede leer la sentencia: un literal, un nombre entre comillas o un comentario no "
                          "se cierra o se lee de más de una forma");
}

TFieldDesc FieldFromDeclaredType(const QString& declaredType) {
    // Captures the type words, then an optional length and scale. There is no end anchor, so
    // "TIMESTAMP(6) WITH TIME ZONE" matches as TIMESTAMP with size 6 and the rest is ignored.
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*([A-Z][A-Z0-9_]*(?:\s+[A-Z][A-Z0-9_]*)*)\s*(?:\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))?)"));
    TFieldDesc f;
    const auto m = re.match(declaredType.toUpper());
    if (!m.hasMatch()) return f;
    const QString name = m.captured(1).simplified();
    const int size = m.captured(2).toInt();
    const int scale = m.captured(3).toInt();
    using enum TFieldType;
    if (name == u"CHAR" || name == u"CHARACTER" || name == u"NCHAR" || name == u"BPCHAR") {
        f.DataType = ftFixedChar;
        f.Size = m.captured(2).isEmpty() ? 1 : size;
    } else if (name == u"VARCHAR" || name == u"CHARACTER VARYING" || name == u"NVARCHAR" ||
               name == u"VARCHAR2") {
        f.DataType = ftString;
        f.Size = size;
    } else if (name == u"SMALLINT" || name == u"INT2") {
        f.DataType = ftSmallint;
    } else if (name == u"INTEGER" || name == u"INT" || name == u"INT4") {
        f.DataType = ftInteger;
    } else if (name == u"BIGINT" || name == u"INT8") {
        f.DataType = ftLargeint;
    } else if (name == u"NUMERIC" || name == u"DECIMAL") {
        f.DataType = ftFMTBcd;
        // Size holds the total digits and Precision the decimals: NUMERIC(12,2) gives 12 and 2, a
        // bare NUMERIC 32 and 0.
        f.Size = m.captured(2).isEmpty() ? 32 : size;
        f.Precision = scale;
    } else if (name == u"DOUBLE PRECISION" || name == u"DOUBLE" || name == u"FLOAT" || name == u"REAL" ||
               name == u"FLOAT8" || name == u"FLOAT4") {
        f.DataType = ftFloat;
    } else if (name == u"DATE") {
        f.DataType = ftDate;
    } else if (name.startsWith(u"TIMESTAMP") || name == u"DATETIME") {
        // The prefix test also covers "TIME WITHOUT TIME ZONE" below, since WITHOUT begins with
        // WITH.
        f.DataType = ftDateTime;
    } else if (name == u"TIME" || name.startsWith(u"TIME WITH")) {
        f.DataType = ftTime;
    } else if (name == u"TEXT" || name == u"CLOB") {
        f.DataType = ftMemo;
    } else if (name == u"BLOB" || name == u"BYTEA") {
        f.DataType = ftBlob;
    } else if (name == u"BOOLEAN" || name == u"BOOL") {
        f.DataType = ftBoolean;
    }
    return f;
}
