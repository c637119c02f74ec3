/*
 * Picks the backend from the prefix of the address, words the messages of failed statements, and
 * converts dates between Qt values and ISO text. Writing goes through one template for QString and
 * UTF-8, and reading date-times through another for QChar and char, so both encodings keep the
 * same rules. SqlParseDate has its own shorter path, since it needs no time.
 */
#include "appserver/SqlBackend.h"

#include "platform/remote/WireFormat.h"

#include "appserver/PostgresBackend.h"
#include "appserver/SqliteBackend.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"

#include <QDateTime>
#include <type_traits>

std::unique_ptr<SqlBackend> OpenSqlBackend(const QString& url, const SqlLimits& limits) {
    // The SQLite backend gets the bare path, without the seven characters of "sqlite:"; PostgreSQL
    // gets the whole address, because its prefix is part of the URI.
    if (url.startsWith(QStringLiteral("sqlite:"), Qt::CaseInsensitive))
        return std::make_unique<SqliteBackend>(url.mid(7), limits);
    if (url.startsWith(QStringLiteral("postgresql:"), Qt::CaseInsensitive) ||
        url.startsWith(QStringLiteral("postgres:"), Qt::CaseInsensitive))
        return std::make_unique<PostgresBackend>(url, limits);
    // Only the part before the first colon is quoted, which keeps a user or password further on
    // out of the message.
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
template <class Char> void AppendDigits(Char*& out, int value, int count) {
    // Fills the field from its last place backwards, so 7 in two places becomes "07". Since out is
    // a reference, the caller's position moves past the field.
    for (int i = count - 1; i >= 0; --i) {
        out[i] = Char(char16_t(u'0' + value % 10));
        value /= 10;
    }
    out += count;
}

/// "yyyy-MM-dd", followed by " HH:mm:ss[.zzz]" when withTime, as a QString or as UTF-8.
// Written by hand: formatting through the calendar is slow, and fetches and applies format every date.
template <class Text> Text DateText(const QDate& date, const QTime& time, bool withTime) {
    if (!date.isValid()) return Text();
    int y, m, d;
    date.getDate(&y, &m, &d);
    // The fixed layout below has room for four year digits only, so other years are left to Qt.
    if (y < 0 || y > 9999) {
        const QString iso = date.toString(Qt::ISODate);
        if constexpr (std::is_same_v<Text, QString>)
            return iso;
        else
            return iso.toUtf8();
    }
    const bool msec = withTime && time.msec();
    // The buffer starts uninitialized, so its length must match exactly what is written below: 10
    // for the date, 9 more for " HH:mm:ss" and 4 more for ".zzz".
    Text text(withTime ? (msec ? 23 : 19) : 10, Qt::Uninitialized);
    using Char = std::remove_pointer_t<decltype(text.data())>;
    Char* out = text.data();
    AppendDigits(out, y, 4);
    *out++ = Char(u'-');
    AppendDigits(out, m, 2);
    *out++ = Char(u'-');
    AppendDigits(out, d, 2);
    if (!withTime) return text;
    *out++ = Char(u' ');
    AppendDigits(out, time.hour(), 2);
    *out++ = Char(u':');
    AppendDigits(out, time.minute(), 2);
    *out++ = Char(u':');
    AppendDigits(out, time.second(), 2);
    if (msec) {
        *out++ = Char(u'.');
        AppendDigits(out, time.msec(), 3);
    }
    return text;
}

} // namespace

QString SqlDateText(const QDate& date) {
    return DateText<QString>(date, QTime(), false);
}

QString SqlDateTimeText(const QDateTime& dateTime) {
    return DateText<QString>(dateTime.date(), dateTime.time(), true);
}

QByteArray SqlDateUtf8(const QDate& date) {
    return DateText<QByteArray>(date, QTime(), false);
}

QByteArray SqlDateTimeUtf8(const QDateTime& dateTime) {
    return DateText<QByteArray>(dateTime.date(), dateTime.time(), true);
}

namespace {

template <class Char> int CharDigit(Char c) {
    unsigned int u;
    if constexpr (std::is_same_v<Char, QChar>)
        u = c.unicode();
    else
        u = static_cast<unsigned char>(c);
    // Accepts ASCII digits only; -1 marks anything else, including digits of other scripts.
    return u >= '0' && u <= '9' ? int(u - '0') : -1;
}

/// Reads the ISO date-time of text (QChar or char), without building intermediate strings: fetches
/// convert every date of a result this way.
template <class Char> QDateTime ParseDateTime(const Char* text, qsizetype size) {
    bool ok = true;
    auto digits = [&](qsizetype from, qsizetype count) {
        int v = 0;
        // A field that runs past the end clears ok instead of reading there. Nothing sets ok
        // again, so several fields can be read before one check.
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
    // Testing ok first matters: it proves that ten characters exist, so positions 4 and 7 can be
    // read.
    if (!ok || text[4] != '-' || text[7] != '-') return QDateTime();
    int h = 0, mi = 0, s = 0, ms = 0;
    // Position 10 is not examined, so a blank and "T" both serve as separator. Once anything
    // follows the date, hours and minutes are required, while seconds may be absent.
    if (size > 10) {
        h = digits(11, 2);
        mi = digits(14, 2);
        if (size > 16) s = digits(17, 2);
        if (size > 20 && text[19] == '.') {
            // The scale runs 100, 10, 1 and then 0, which ends the loop: ".25" gives 200 + 50 =
            // 250 ms, and ".1239" is cut to 123.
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
    // The length is tested before the dashes are read. Text after the tenth character is ignored,
    // so a timestamp yields its date.
    if (size < 10 || text[4] != '-' || text[7] != '-') return SqlParseDateTime(text, size).date();
    for (int part = 0; part < 3; ++part)
        for (qsizetype i = at[part]; i < at[part] + len[part]; ++i) {
            const int d = CharDigit(text[i]);
            if (d < 0) return QDate();
            v[part] = v[part] * 10 + d;
        }
    // QDate itself rejects impossible days: "2023-02-30" passes the digit checks and still comes
    // out invalid.
    return QDate(v[0], v[1], v[2]);
}

QString SqlTrimFixed(QString text) {
    qsizetype end = text.size();
    // Only the blank is stripped, not tabs or line ends; text made of blanks alone becomes empty.
    while (end > 0 && text[end - 1] == u' ')
        --end;
    text.truncate(end);
    return text;
}

QString DuplicateKeyMessage(const QString& table, const QStringList& columns) {
    // The arguments are filled into the second literal before the two are joined: table t with
    // columns a and b ends in " en T (A, B): no se guardó el registro."
    return kDuplicateKeyText + QStringLiteral(" en %1 (%2): no se guardó el registro.")
                                   .arg(table.toUpper(), columns.join(QStringLiteral(", ")).toUpper());
}
