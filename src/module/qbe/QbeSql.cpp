/*
 * Turns the rows of a query grid, each with a column, a type letter and a typed criterion, into
 * the where and order by text of an SQL statement. QbeComponer walks the rows and asks
 * QbeCondicion for each condition; that in turn uses QbeFechasSql for dates and QbeFragmentoSeguro
 * for criteria copied as typed. A refused criterion gives the same empty text as an unused row, so
 * QbeRechazados repeats the evaluation to list the refused ones. The functions keep no state
 * between calls.
 */
#include "module/qbe/QbeSql.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"

#include <QRegularExpression>

namespace {

const QStringList kPalabrasProhibidas = {"SELECT", "INSERT", "DELETE", "UPDATE", "CREATE",
                                         "ALTER",  "MODIFY", "DROP",   "UNION"};

// The underscore counts as part of a word, so a column named LAST_UPDATE is not taken for the
// banned UPDATE.
bool EsLetraDePalabra(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

// Accepts text that can stand as one piece inside a larger condition, in a single pass that skips
// quoted literals: = 'DROP' passes, while 1) or (2 fails at the parenthesis that closes before one
// opens.
bool QbeFragmentoSeguro(const QString& text) {
    int depth = 0;
    bool quoted = false;
    QString word;
    auto wordEnds = [&]() {
        const bool bad = kPalabrasProhibidas.contains(word.toUpper());
        word.clear();
        return !bad;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('\'')) quoted = false; // a doubled apostrophe reopens at once
            continue;
        }
        if (EsLetraDePalabra(c)) {
            word += c;
            continue;
        }
        if (!wordEnds()) return false;
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        if (c == QLatin1Char('\''))
            quoted = true;
        else if (c == QLatin1Char(';') || c == QChar(0))
            return false;
        else if (c == QLatin1Char('-') && next == QLatin1Char('-'))
            return false;
        else if (c == QLatin1Char('/') && next == QLatin1Char('*'))
            return false;
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth < 0)
            return false;
    }
    // No separator follows a word at the very end, so the last one is checked here: "1 union"
    // fails.
    return wordEnds() && !quoted && depth == 0;
}

// With "/" as separator, "dd/mm/yyyy" contains "/M" and counts as a mask, while "15/03/2024" does
// not.
bool QbeEsMascaraFecha(const QString& criterio) {
    const QString k = UpperCase(criterio);
    const QString sep(FormatSettings.DateSeparator);
    for (const char* letter : {"Y", "M", "D"})
        if (k.contains(sep + letter) || k.contains(QLatin1String(letter) + sep)) return true;
    return false;
}

QString QbeComillas(const QString& text) {
    return QuotedStr(text);
}

bool EsFechaIso(const QString& value) {
    for (const char* format : {"yyyy-MM-dd", "yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss"})
        if (QDateTime::fromString(value, QLatin1String(format)).isValid()) return true;
    return false;
}

// Rewrites the quoted dates and copies the text around them, so in "between '01/02/2024' and
// '15/02/2024'" only the two literals change. A single literal that is neither in the user's
// format nor ISO sets the flag for the whole criterion.
QString QbeFechasSql(const QString& criterio, const QString& formatoFecha, bool* pBoNoEsFecha) {
    if (pBoNoEsFecha) *pBoNoEsFecha = false;
    const QString formato = formatoFecha.trimmed().isEmpty() ? FormatSettings.ShortDateFormat : formatoFecha;
    QString out;
    qsizetype i = 0;
    while (i < criterio.size()) {
        if (criterio[i] != u'\'') {
            out += criterio[i++];
            continue;
        }
        // One literal, its doubled apostrophes included.
        qsizetype end = i + 1;
        QString value;
        for (; end < criterio.size(); ++end) {
            if (criterio[end] != u'\'') {
                value += criterio[end];
            } else if (end + 1 < criterio.size() && criterio[end + 1] == u'\'') {
                value += u'\'';
                ++end;
            } else {
                break;
            }
        }
        // For a criterion with its own operator, QbeCondicion then refuses the text, because
        // QbeFragmentoSeguro sees the same open quote.
        if (end >= criterio.size()) return out + criterio.mid(i); // unbalanced: left as typed
        QDateTime fecha;
        if (TryStrToDateFormat(value, formato, fecha)) {
            out += QuotedStr(SqlDateTimeLiteral(fecha));
        } else {
            // A database either refuses such a text or compares it as text: no rows it was asked for.
            if (pBoNoEsFecha && !EsFechaIso(value)) *pBoNoEsFecha = true;
            out += criterio.mid(i, end + 1 - i);
        }
        i = end + 1;
    }
    return out;
}

// An empty result means either that the row adds nothing or that it was refused; only pBoRechazado
// tells the two apart.
QString QbeCondicion(const QString& K, const QString& tipo, const QString& F, const QString& mascara,
                     bool* pBoRechazado, const QString& formatoFecha) {
    if (pBoRechazado) *pBoRechazado = false;
    const auto rechazar = [pBoRechazado] {
        if (pBoRechazado) *pBoRechazado = true;
        return QString();
    };
    QString k = K;
    const QString upper = UpperCase(k);
    if (k.isEmpty() || UpperCase(k) == UpperCase(mascara)) return QString();
    if (tipo == QLatin1String("D") && QbeEsMascaraFecha(k)) return QString();
    if (upper.contains(QLatin1String("EXPR"))) {
        // A plain substring test, stricter than the whole-word one in QbeFragmentoSeguro:
        // expr(LAST_UPDATE > 5) is refused here.
        for (const char* w : {"SELECT", "INSERT", "DELETE", "UPDATE", "CREATE", "ALTER", "MODIFY", "DROP"})
            if (upper.contains(QLatin1String(w))) return rechazar();
    }
    if (tipo == QLatin1String("S") && k.contains(QLatin1String("''")) &&
        !upper.contains(QLatin1String("EXPR")))
        return rechazar();
    if (tipo == QLatin1String("M") && UpperCase(Trim(k)).startsWith(QLatin1String("IN "))) return rechazar();

    // Whatever is written as typed must stay one condition.
    auto raw = [&rechazar](const QString& condition, const QString& typed) {
        // The typed text is checked and not the finished condition, whose own parentheses could
        // hide a break: 1) or (2 on a number row would become the balanced (F=1) or (2).
        return QbeFragmentoSeguro(typed) ? condition : rechazar();
    };
    static const QRegularExpression exprRule(QStringLiteral("\\bexpr\\b\\s*\\(.*\\)$"),
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression exprWord(QStringLiteral("\\bexpr\\b\\s*"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression passThrough(QStringLiteral("^\\s*(?:in(?=[\\s(])|=|<>)+\\s*.*$"),
                                                QRegularExpression::CaseInsensitiveOption |
                                                    QRegularExpression::DotMatchesEverythingOption);
    // "in" counts as the operator only as a word, so that a value such as "Ingeniería" stays a pattern.
    const QString trimmed = Trim(k);
    if (exprRule.match(trimmed).hasMatch()) {
        // F is not used here, as the expression names its own columns: expr (A > B) becomes (A >
        // B).
        QString condition = trimmed;
        condition.remove(exprWord);
        return raw(condition, condition);
    }
    if (tipo == QLatin1String("S")) {
        if (k.contains(QLatin1String("NULL"))) return raw("(UPPER(" + F + ") " + k + ")", k);
        if (passThrough.match(trimmed).hasMatch()) return raw("(" + F + " " + k + ")", k);
        // Anything else is a pattern compared without regard to case: ana% is matched as
        // UPPER('ana%'). QbeComillas makes it one literal, so it does not go through raw.
        return "(UPPER(" + F + ") like UPPER(" + QbeComillas(k) + "))";
    }
    if (tipo == QLatin1String("M")) {
        if (k.contains(QLatin1String("NULL"))) return raw("(" + F + " " + k + ")", k);
        return "(" + F + " like " + QbeComillas(k) + ")";
    }
    // Number and date rows: a criterion of blanks only adds nothing.
    if (trimmed.isEmpty()) return QString();
    if (tipo == QLatin1String("D")) {
        // Dates go in the order every backend compares, whatever the user's format.
        bool noEsFecha = false;
        // A criterion that does not start with a digit brings its own operator, as in >=
        // '01/02/2024', with its dates already quoted. A bare 15/03/2024 is quoted below and
        // compared with =.
        if (!trimmed.at(0).isDigit()) {
            const QString condition = "(" + F + " " + QbeFechasSql(trimmed, formatoFecha, &noEsFecha) + ")";
            return noEsFecha ? rechazar() : raw(condition, trimmed);
        }
        const QString condition = "(" + F + " = " + QbeFechasSql(QbeComillas(trimmed), formatoFecha, &noEsFecha) + ")";
        return noEsFecha ? rechazar() : condition;
    }
    if (!trimmed.at(0).isDigit()) return raw("(" + F + " " + trimmed + ")", trimmed);
    return raw("(" + F + "=" + trimmed + ")", trimmed);
}

QString QbePrefijo(const QString& tabla) {
    if (Trim(tabla).isEmpty()) return QString();
    // "EMP" becomes "EMP.", while "EMP." is kept and a lone dot counts as no prefix.
    if (tabla.contains(QLatin1Char('.'))) return tabla == QLatin1String(".") ? QString() : tabla;
    return tabla + ".";
}

QStringList QbeRechazados(const QList<TQbeFila>& filas, const QString& mascara) {
    QStringList rechazados;
    for (const TQbeFila& fila : filas) {
        bool rechazado = false;
        // Run for the flag alone. The column goes in without a prefix, which has no bearing on
        // whether a criterion is refused.
        QbeCondicion(fila.Criterio, fila.Tipo, fila.Columna, mascara, &rechazado);
        if (rechazado) rechazados << fila.Descripcion + QStringLiteral(": ") + Trim(fila.Criterio);
    }
    return rechazados;
}

QString QbeComponer(TArCamposList& campos, bool clauswhere, const QList<TQbeFila>& filas,
                    const QStringList& orden, const QString& tabla, const QString& mascara,
                    const QString& formatoFecha) {
    const QString P = QbePrefijo(tabla);
    QString T;
    bool escrita = false;
    QStringList columnas;
    for (int r = 0; r < filas.size(); ++r) {
        const TQbeFila& fila = filas.at(r);
        // Rows without a criterion are collected too, so the result can be ordered by a column
        // that has no condition.
        columnas << fila.Columna;
        // Stored before the criterion is judged, so even refused text is kept as typed.
        if (r < campos.size()) campos[r].lStValoCampo = fila.Criterio;
        const QString F = fila.Columna.contains(QLatin1Char('.')) ? fila.Columna : P + fila.Columna;
        const QString condition = QbeCondicion(fila.Criterio, fila.Tipo, F, mascara, nullptr, formatoFecha);
        if (condition.isEmpty()) continue;
        QString connector = QStringLiteral(" and ");
        // Without clauswhere each condition starts with " and ", ready to follow a where the
        // caller already has. escrita changes only after a condition was found, so empty first
        // rows do not leave a stray "and".
        if (clauswhere && !escrita) {
            T += QStringLiteral(" where ");
            connector = QStringLiteral(" ");
        }
        escrita = true;
        T += connector + condition;
    }
    QStringList items;
    for (const QString& item : orden) {
        QString text = item;
        QString direction;
        if (item.contains(QLatin1String("- ASC"))) {
            // Six characters are the blank plus "- ASC", so "NOMBRE - ASC" leaves "NOMBRE"; the
            // longer "- DESC" takes seven.
            text = Copy(item, 1, Length(item) - 6);
            direction = QStringLiteral(" ASC");
        } else if (item.contains(QLatin1String("- DESC"))) {
            text = Copy(item, 1, Length(item) - 7);
            direction = QStringLiteral(" DESC");
        }
        // Items come from the grid or from a saved file: only the grid's own columns are orderable.
        if (!columnas.contains(text)) continue;
        items << (text.contains(QLatin1Char('.')) ? text : P + text) + direction;
    }
    if (!items.isEmpty()) T += " order by " + items.join(QLatin1Char(','));
    return T;
}
