#include "appserver/SqlBackend.h"

#include "appserver/PostgresBackend.h"
#include "appserver/SqliteBackend.h"
#include "platform/rtl/Exceptions.h"

#include <QDateTime>

std::unique_ptr<SqlBackend> OpenSqlBackend(const QString& url) {
    if (url.startsWith(QStringLiteral("sqlite:"), Qt::CaseInsensitive))
        return std::make_unique<SqliteBackend>(url.mid(7));
    if (url.startsWith(QStringLiteral("postgresql:"), Qt::CaseInsensitive) ||
        url.startsWith(QStringLiteral("postgres:"), Qt::CaseInsensitive))
        return std::make_unique<PostgresBackend>(url);
    throw EDatabaseError(QStringLiteral("Unknown database address: %1").arg(url.section(u':', 0, 0)));
}

QString SqlDateText(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString SqlDateTimeText(const QDateTime& dateTime) {
    const QTime t = dateTime.time();
    return dateTime.toString(t.msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                      : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime SqlParseDateTime(QStringView text) {
    auto digits = [&](qsizetype from, qsizetype count, bool& ok) {
        int v = 0;
        if (from + count > text.size()) {
            ok = false;
            return 0;
        }
        for (qsizetype i = from; i < from + count; ++i) {
            const QChar c = text[i];
            if (!c.isDigit()) {
                ok = false;
                return 0;
            }
            v = v * 10 + c.digitValue();
        }
        return v;
    };
    bool ok = true;
    const int y = digits(0, 4, ok), mo = digits(5, 2, ok), d = digits(8, 2, ok);
    if (!ok || text[4] != u'-' || text[7] != u'-') return QDateTime();
    int h = 0, mi = 0, s = 0, ms = 0;
    if (text.size() > 10) {
        h = digits(11, 2, ok);
        mi = digits(14, 2, ok);
        if (text.size() > 16) s = digits(17, 2, ok);
        if (text.size() > 20 && text[19] == u'.') {
            int scale = 100;
            for (qsizetype i = 20; i < text.size() && text[i].isDigit() && scale > 0; ++i, scale /= 10)
                ms += text[i].digitValue() * scale;
        }
        if (!ok) return QDateTime();
    }
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

QString SqlPadFixed(QString text, int size) {
    if (text.size() < size) text.append(QString(size - text.size(), u' '));
    return text;
}
