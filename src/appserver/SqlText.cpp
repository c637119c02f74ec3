#include "appserver/SqlText.h"

#include <QRegularExpression>

namespace {

bool IsIdentStart(QChar c) {
    return c.isLetter() || c == u'_';
}
bool IsIdentChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

/// Calls segment(isCode, from, length) for consecutive parts of the text: code, or a literal,
/// quoted identifier or comment (passed whole, delimiters included).
void ForEachSegment(const QString& sql, const std::function<void(bool, qsizetype, qsizetype)>& segment) {
    const qsizetype n = sql.size();
    qsizetype codeStart = 0;
    qsizetype i = 0;
    auto flushCode = [&](qsizetype end) {
        if (end > codeStart) segment(true, codeStart, end - codeStart);
    };
    while (i < n) {
        const QChar c = sql[i];
        qsizetype end = -1;
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    } // doubled quote
                    break;
                }
                ++j;
            }
            end = qMin(j + 1, n);
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            qsizetype j = sql.indexOf(u'\n', i);
            end = j < 0 ? n : j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            end = j < 0 ? n : j + 2;
        }
        if (end < 0) {
            ++i;
            continue;
        }
        flushCode(i);
        segment(false, i, end - i);
        i = end;
        codeStart = end;
    }
    flushCode(n);
}

/// Words and single punctuation characters of the code, upper case; literals become one "'" token.
QStringList Tokens(const QString& sql) {
    QStringList tokens;
    ForEachSegment(sql, [&](bool code, qsizetype from, qsizetype len) {
        if (!code) {
            if (sql[from] == u'\'')
                tokens << QStringLiteral("'");
            else if (sql[from] == u'"')
                tokens << sql.mid(from + 1, len - 2).toUpper();
            return;
        }
        qsizetype i = from;
        const qsizetype end = from + len;
        while (i < end) {
            const QChar c = sql[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            if (IsIdentChar(c)) {
                qsizetype j = i;
                while (j < end && IsIdentChar(sql[j]))
                    ++j;
                tokens << sql.mid(i, j - i).toUpper();
                i = j;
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

SqlTranslation TranslateSqlParams(const QString& sql, SqlPlaceholderStyle style) {
    SqlTranslation result;
    QString& out = result.Sql;
    out.reserve(sql.size() + 16);
    bool ended = false; // a ";" was seen
    ForEachSegment(sql, [&](bool code, qsizetype from, qsizetype len) {
        if (!code) {
            const bool comment = sql[from] == u'-' || sql[from] == u'/';
            if (ended) {
                if (!comment) result.MultipleStatements = true;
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
                out += (style == SqlPlaceholderStyle::DollarNumber ? u'$' : u'?');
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

QStringList SplitSqlScript(const QString& script) {
    QStringList statements;
    QString current;
    ForEachSegment(script, [&](bool code, qsizetype from, qsizetype len) {
        if (!code) {
            // Comments are dropped so that a commented-out statement is not run.
            if (script[from] == u'\'' || script[from] == u'"')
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

QString ResolveSqlTable(const QString& sql) {
    const QStringList t = Tokens(sql);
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

QString QualifySqlTarget(const QString& sql, const QString& table, const QString& schema) {
    const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(table)),
                                  QRegularExpression::CaseInsensitiveOption);
    bool done = false;
    return MapSqlCode(sql, [&](const QString& code) {
        if (done) return code;
        const QRegularExpressionMatch m = word.match(code);
        if (!m.hasMatch()) return code;
        done = true;
        return code.left(m.capturedStart()) + schema + u'.' + code.mid(m.capturedStart());
    });
}

bool SqlMentions(const QString& sql, const QString& word) {
    return Tokens(sql).contains(word);
}

QString SqlLeadingKeyword(const QString& sql) {
    const QStringList t = Tokens(sql);
    return t.isEmpty() ? QString() : t.first();
}

bool IsSqlSchemaChange(const QString& sql) {
    const QStringList t = Tokens(sql);
    return !t.isEmpty() && (t[0] == u"CREATE" || t[0] == u"ALTER" || t[0] == u"DROP");
}

QString MapSqlCode(const QString& sql, const std::function<QString(const QString&)>& map) {
    QString out;
    out.reserve(sql.size());
    ForEachSegment(sql, [&](bool code, qsizetype from, qsizetype len) {
        const QString part = sql.mid(from, len);
        out += code ? map(part) : part;
    });
    return out;
}

TFieldDesc FieldFromDeclaredType(const QString& declaredType) {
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
        f.Size = m.captured(2).isEmpty() ? 32 : size;
        f.Precision = scale;
    } else if (name == u"DOUBLE PRECISION" || name == u"DOUBLE" || name == u"FLOAT" || name == u"REAL" ||
               name == u"FLOAT8" || name == u"FLOAT4") {
        f.DataType = ftFloat;
    } else if (name == u"DATE") {
        f.DataType = ftDate;
    } else if (name.startsWith(u"TIMESTAMP") || name == u"DATETIME") {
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
