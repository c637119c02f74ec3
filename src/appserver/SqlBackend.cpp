#include "appserver/SqlBackend.h"

#include "platform/remote/WireFormat.h"

#include "appserver/PostgresBackend.h"
#include "appserver/SqliteBackend.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"

#include <QDateTime>

std::unique_ptr<SqlBackend> OpenSqlBackend(const QString& url, const SqlLimits& limits) {
    if (url.startsWith(QStringLiteral("sqlite:"), Qt::CaseInsensitive))
        return std::make_unique<SqliteBackend>(url.mid(7), limits);
    if (url.startsWith(QStringLiteral("postgresql:"), Qt::CaseInsensitive) ||
        url.startsWith(QStringLiteral("postgres:"), Qt::CaseInsensitive))
        return std::make_unique<PostgresBackend>(url, limits);
    throw EDatabaseError(QStringLiteral("Unknown database address: %1").arg(url.section(u':', 0, 0)));
}

QString SqlTimeoutMessage(int timeoutMs) {
    return QStringLiteral("La sentencia excedió el tiempo máximo de %1 segundos y fue cancelada")
        .arg(timeoutMs / 1000.0, 0, 'f', 1);
}

QString SqlCancelledMessage() {
    return QStringLiteral("La sentencia fue cancelada");
}

QString SqlLockTimeoutMessage(int timeoutMs) {
    return QStringLiteral("Los datos están bloqueados por otro usuario; se esperó %1 segundos")
        .arg(timeoutMs / 1000.0, 0, 'f', 1);
}

namespace {

/// Appends value as count decimal digits, zero-padded.
void AppendDigits(QChar*& out, int value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        out[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
    out += count;
}

} // namespace

// Written by hand: formatting through the calendar is slow, and fetches and applies format every date.
QString SqlDateText(const QDate& date) {
    if (!date.isValid()) return QString();
    int y, m, d;
    date.getDate(&y, &m, &d);
    if (y < 0 || y > 9999) return date.toString(Qt::ISODate);
    QString text(10, Qt::Uninitialized);
    QChar* out = text.data();
    AppendDigits(out, y, 4);
    *out++ = u'-';
    AppendDigits(out, m, 2);
    *out++ = u'-';
    AppendDigits(out, d, 2);
    return text;
}

QString SqlDateTimeText(const QDateTime& dateTime) {
    const QString date = SqlDateText(dateTime.date());
    if (date.size() != 10) return date;
    const QTime t = dateTime.time();
    QString text(t.msec() ? 23 : 19, Qt::Uninitialized);
    QChar* out = text.data();
    for (QChar c : date)
        *out++ = c;
    *out++ = u' ';
    AppendDigits(out, t.hour(), 2);
    *out++ = u':';
    AppendDigits(out, t.minute(), 2);
    *out++ = u':';
    AppendDigits(out, t.second(), 2);
    if (t.msec()) {
        *out++ = u'.';
        AppendDigits(out, t.msec(), 3);
    }
    return text;
}

namespace {

template <class Char> int CharDigit(Char c) {
    unsigned int u;
    if constexpr (std::is_same_v<Char, QChar>)
        u = c.unicode();
    else
        u = static_cast<unsigned char>(c);
    return u >= '0' && u <= '9' ? int(u - '0') : -1;
}

/// Reads the ISO date-time of text (QChar or char), without building intermediate strings: fetches
/// convert every date of a result this way.
template <class Char> QDateTime ParseDateTime(const Char* text, qsizetype size) {
    bool ok = true;
    auto digits = [&](qsizetype from, qsizetype count) {
        int v = 0;
        if (from + count > size) {
            ok = false;
            return 0;
        }
        for (qsizetype i = from; i < from + count; ++i) {
            const int d = CharDigit(text[i]);
            if (d < 0) {
                ok = false;
                return 0;
            }
            v = v * 10 + d;
        }
        return v;
    };
    const int y = digits(0, 4), mo = digits(5, 2), d = digits(8, 2);
    if (!ok || text[4] != '-' || text[7] != '-') return QDateTime();
    int h = 0, mi = 0, s = 0, ms = 0;
    if (size > 10) {
        h = digits(11, 2);
        mi = digits(14, 2);
        if (size > 16) s = digits(17, 2);
        if (size > 20 && text[19] == '.') {
            int scale = 100;
            for (qsizetype i = 20; i < size && CharDigit(text[i]) >= 0 && scale > 0; ++i, scale /= 10)
                ms += CharDigit(text[i]) * scale;
        }
        if (!ok) return QDateTime();
    }
    return LocalDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

} // namespace

QDateTime SqlParseDateTime(QStringView text) {
    return ParseDateTime(text.data(), text.size());
}

QDateTime SqlParseDateTime(const char* text, qsizetype size) {
    return ParseDateTime(text, size);
}

QDate SqlParseDate(const char* text, qsizetype size) {
    int v[3] = {0, 0, 0};
    const qsizetype at[3] = {0, 5, 8}, len[3] = {4, 2, 2};
    if (size < 10 || text[4] != '-' || text[7] != '-') return SqlParseDateTime(text, size).date();
    for (int part = 0; part < 3; ++part)
        for (qsizetype i = at[part]; i < at[part] + len[part]; ++i) {
            const int d = CharDigit(text[i]);
            if (d < 0) return QDate();
            v[part] = v[part] * 10 + d;
        }
    return QDate(v[0], v[1], v[2]);
}

QString SqlTrimFixed(QString text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    text.truncate(end);
    return text;
}

QString DuplicateKeyMessage(const QString& table, const QStringList& columns) {
    return kDuplicateKeyText + QStringLiteral(" en %1 (%2): no se guardó el registro.")
                                   .arg(table.toUpper(), columns.join(QStringLiteral(", ")).toUpper());
}
