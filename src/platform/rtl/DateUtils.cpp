#include "platform/rtl/DateUtils.h"

#include "platform/rtl/SysConsts.h"

#include "platform/rtl/Exceptions.h"

#include <cmath>

namespace {

// Changing this shifts the results of DateTimeToFloat and FloatToDateTime as well as the date
// given to bare times.
const QDate kZeroDate(1899, 12, 30);

QString pad(int value, int width) {
    // Pads on the left with zeros; a longer number is not cut.
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

bool startsWithCI(const QString& s, qsizetype at, QLatin1String token) {
    return QStringView(s).mid(at).startsWith(token, Qt::CaseInsensitive);
}

// True when an am/pm token appears from `from` on, which makes the hour 12-hour.
bool hasAmPm(const QString& fmt, qsizetype from) {
    for (qsizetype i = from; i < fmt.size(); ++i) {
        const QChar c = fmt[i];
        // Quoted text is literal, so an "am/pm" inside it does not count. After an unclosed quote
        // the rest is literal too.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = fmt.indexOf(c, i + 1);
            if (end < 0) return false;
            i = end;
        } else if (startsWithCI(fmt, i, QLatin1String("am/pm")) ||
                   startsWithCI(fmt, i, QLatin1String("a/p")) ||
                   startsWithCI(fmt, i, QLatin1String("ampm"))) {
            return true;
        }
    }
    return false;
}

QString caseLike(const QString& source, const QString& text) {
    // The first letter of the token sets the case of the output: "AM/PM" gives "PM", "am/pm" gives
    // "pm". The source must not be empty.
    return source.front().isUpper() ? text.toUpper() : text.toLower();
}

// depth counts nested expansions. The tokens c, t, ddddd and longer runs of d insert a pattern
// from the settings, which may contain such a token itself; from depth 2 on they write nothing, so
// a pattern that refers to itself still ends.
void appendFormatted(QString& out, const QString& fmt, const QDateTime& dt, const TFormatSettings& fs,
                     int depth) {
    const QDate date = dt.date();
    const QTime time = dt.time();
    QChar lastToken;
    qsizetype i = 0;
    // Moves i past a run of the letter in either case and returns its length.
    const auto runOf = [&](QChar letter) {
        qsizetype n = 0;
        while (i + n < fmt.size() && fmt[i + n].toUpper() == letter)
            ++n;
        i += n;
        return int(n);
    };
    while (i < fmt.size()) {
        const QChar c = fmt[i];
        QChar token = c.toUpper();
        if (token >= QLatin1Char('A') && token <= QLatin1Char('Z')) {
            // An m that follows an hour means minutes. Separators and quoted text do not touch
            // lastToken, so in "hh:mm" the m still sees H. It is then recorded as N, so a later
            // "mm" is a month again.
            if (token == QLatin1Char('M') && lastToken == QLatin1Char('H')) token = QLatin1Char('N');
            lastToken = token;
        }
        switch (token.unicode()) {
        case '"':
        case '\'': {
            const qsizetype end = fmt.indexOf(c, i + 1);
            // An unclosed quote makes the rest of the format literal.
            const qsizetype stop = end < 0 ? fmt.size() : end;
            out += fmt.mid(i + 1, stop - i - 1);
            i = stop + 1;
            break;
        }
        case 'D': {
            // Qt numbers the days 1 for Monday to 7 for Sunday, and the remainder by 7 puts Sunday
            // at index 0, so the name lists must start on Sunday. A list that is too short yields
            // an empty name.
            const int n = runOf(QLatin1Char('D'));
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                out += pad(date.day(), 2);
            else if (n == 3)
                out += fs.ShortDayNames.value(date.dayOfWeek() % 7);
            else if (n == 4)
                out += fs.LongDayNames.value(date.dayOfWeek() % 7);
            else if (depth < 2)
                appendFormatted(out, n == 5 ? fs.ShortDateFormat : fs.LongDateFormat, dt, fs, depth + 1);
            break;
        }
        case 'M': {
            // Months count from 1 and the name lists from 0. Runs longer than four also give the
            // long name.
            const int n = runOf(QLatin1Char('M'));
            if (n == 1)
                out += QString::number(date.month());
            else if (n == 2)
                out += pad(date.month(), 2);
            else if (n == 3)
                out += fs.ShortMonthNames.value(date.month() - 1);
            else
                out += fs.LongMonthNames.value(date.month() - 1);
            break;
        }
        // The run is counted on the letter actually present, because a token turned from M to N is
        // still an "m" in the format.
        case 'N': {
            // Also "m"/"mm" right after an hour.
            const int n = runOf(fmt[i].toUpper());
            out += n == 1 ? QString::number(time.minute()) : pad(time.minute(), 2);
            break;
        }
        case 'Y': {
            const int n = runOf(QLatin1Char('Y'));
            // One or two letters give the last two digits, 2024 as "24"; three or more give four
            // digits.
            out += n <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
            break;
        }
        case 'H': {
            const int n = runOf(QLatin1Char('H'));
            int hour = time.hour();
            // The marker is looked for from the hour onward, so one placed before the hour leaves
            // it on the 24-hour clock.
            if (hasAmPm(fmt, i)) {
                // 13 becomes 1, while 0 and 12 both become 12.
                hour %= 12;
                if (hour == 0) hour = 12;
            }
            out += n == 1 ? QString::number(hour) : pad(hour, 2);
            break;
        }
        case 'S': {
            const int n = runOf(QLatin1Char('S'));
            out += n == 1 ? QString::number(time.second()) : pad(time.second(), 2);
            break;
        }
        case 'Z': {
            const int n = runOf(QLatin1Char('Z'));
            // One or two letters write the plain number, 5 as "5"; three or more pad it to "005".
            out += n < 3 ? QString::number(time.msec()) : pad(time.msec(), 3);
            break;
        }
        case 'T': {
            const int n = runOf(QLatin1Char('T'));
            if (depth < 2)
                appendFormatted(out, n == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, dt, fs, depth + 1);
            break;
        }
        case 'C':
            ++i;
            if (depth < 2) {
                appendFormatted(out, fs.ShortDateFormat, dt, fs, depth + 1);
                // At midnight the time is left out, so a value without a time prints as a bare
                // date.
                if (time != QTime(0, 0)) {
                    out += QLatin1Char(' ');
                    appendFormatted(out, fs.LongTimeFormat, dt, fs, depth + 1);
                }
            }
            break;
        case 'A': {
            const bool pm = time.hour() >= 12;
            // The first two forms write fixed letters in the case of the token; "ampm" writes the
            // configured strings. Another word starting with "a" has that letter copied as it is.
            if (startsWithCI(fmt, i, QLatin1String("am/pm"))) {
                out += caseLike(fmt.mid(i, 1), pm ? QStringLiteral("pm") : QStringLiteral("am"));
                i += 5;
            } else if (startsWithCI(fmt, i, QLatin1String("a/p"))) {
                out += caseLike(fmt.mid(i, 1), pm ? QStringLiteral("p") : QStringLiteral("a"));
                i += 3;
            } else if (startsWithCI(fmt, i, QLatin1String("ampm"))) {
                out += pm ? fs.TimePMString : fs.TimeAMString;
                i += 4;
            } else {
                out += c;
                ++i;
            }
            break;
        }
        // The slash and the colon are placeholders for the configured separators; to get the
        // characters themselves, the format must quote them.
        case '/':
            out += fs.DateSeparator;
            ++i;
            break;
        case ':':
            out += fs.TimeSeparator;
            ++i;
            break;
        // Characters without a meaning, unknown letters among them, are copied unchanged.
        default:
            out += c;
            ++i;
            break;
        }
    }
}

enum class DateOrder { DMY, MDY, YMD };

DateOrder dateOrder(const QString& fmt) {
    // The first unquoted y, m or d decides the order: "dd/mm/yyyy" gives DMY. A format without
    // such a letter counts as DMY.
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt[i].toUpper();
        if (fmt[i] == QLatin1Char('"') || fmt[i] == QLatin1Char('\'')) {
            const qsizetype end = fmt.indexOf(fmt[i], i + 1);
            if (end < 0) break;
            i = end;
        } else if (c == QLatin1Char('Y')) {
            return DateOrder::YMD;
        } else if (c == QLatin1Char('M')) {
            return DateOrder::MDY;
        } else if (c == QLatin1Char('D')) {
            return DateOrder::DMY;
        }
    }
    return DateOrder::DMY;
}

void skipBlanks(const QString& s, qsizetype& pos) {
    while (pos < s.size() && s[pos] == QLatin1Char(' '))
        ++pos;
}

bool scanNumber(const QString& s, qsizetype& pos, int& value, int& length) {
    const qsizetype start = pos;
    qint64 v = 0;
    // At most nine digits are taken, so the value fits an int. The length is returned as well
    // because callers use it to recognise short years and to scale milliseconds.
    while (pos < s.size() && s[pos] >= QLatin1Char('0') && s[pos] <= QLatin1Char('9') && pos - start < 9) {
        v = v * 10 + (s[pos].unicode() - '0');
        ++pos;
    }
    length = int(pos - start);
    value = int(v);
    return length > 0;
}

bool scanChar(const QString& s, qsizetype& pos, QChar c) {
    // The blanks stay consumed even when the character does not follow, so a caller that needs the
    // old position must save it.
    skipBlanks(s, pos);
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// The separator written literally in the short date format ("dd-mm-yyyy" gives '-'), or none.
QChar formatSeparator(const QString& fmt) {
    for (QChar c : fmt) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) return QChar();
        // A slash returns none because it stands for DateSeparator, which the caller has already
        // tried.
        if (!c.isLetterOrNumber() && c != QLatin1Char(' ')) return c == QLatin1Char('/') ? QChar() : c;
    }
    return QChar();
}

bool scanDate(const QString& s, qsizetype& pos, QDate& date, const TFormatSettings& fs) {
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    skipBlanks(s, pos);
    if (!scanNumber(s, pos, n1, l1)) return false;
    // A date may be typed with the date separator or with the one the short date format shows,
    // so that a format such as "dd-mm-yyyy" reads back what it writes.
    QChar separator = fs.DateSeparator;
    if (!scanChar(s, pos, separator)) {
        separator = formatSeparator(fs.ShortDateFormat);
        if (separator.isNull() || !scanChar(s, pos, separator)) return false;
    }
    skipBlanks(s, pos);
    if (!scanNumber(s, pos, n2, l2)) return false;
    const DateOrder order = dateOrder(fs.ShortDateFormat);
    int year = 0, month = 0, day = 0, yearLength = 0;
    // Saved because the failed look for a second separator may skip blanks, and TryStrToDateTime
    // needs the blank between date and time: "5/3 10:30".
    const qsizetype afterTwo = pos;
    // The second separator must be the one found first; the two cannot be mixed.
    if (scanChar(s, pos, separator)) {
        skipBlanks(s, pos);
        if (!scanNumber(s, pos, n3, l3)) return false;
        switch (order) {
        case DateOrder::DMY:
            day = n1;
            month = n2;
            year = n3;
            yearLength = l3;
            break;
        case DateOrder::MDY:
            month = n1;
            day = n2;
            year = n3;
            yearLength = l3;
            break;
        case DateOrder::YMD:
            year = n1;
            month = n2;
            day = n3;
            yearLength = l1;
            break;
        }
    } else {
        pos = afterTwo;
        // With two numbers the year is the current one. DMY reads the day first; the other two
        // orders read the month first.
        year = QDate::currentDate().year();
        yearLength = 4;
        if (order == DateOrder::DMY) {
            day = n1;
            month = n2;
        } else {
            month = n1;
            day = n2;
        }
    }
    // The typed length decides, not the value, so "0030" stays year 30. If the current year were
    // 2024 and the window 50, the base would be 1974: 80 becomes 1980, while 30 becomes 1930,
    // falls below the base and moves to 2030. A window of 0 keeps the current century.
    if (yearLength <= 2) {
        const int centuryBase = QDate::currentDate().year() - fs.TwoDigitYearCenturyWindow;
        year += centuryBase / 100 * 100;
        if (fs.TwoDigitYearCenturyWindow > 0 && year < centuryBase) year += 100;
    }
    const QDate d(year, month, day);
    if (!d.isValid() || year < 1) return false;
    date = d;
    return true;
}

bool matchWord(const QString& s, qsizetype& pos, const QString& word) {
    // An empty word would match at every position, so it is refused; otherwise an unset AM string
    // would mark times as morning.
    if (word.isEmpty() || !QStringView(s).mid(pos).startsWith(word, Qt::CaseInsensitive)) return false;
    pos += word.size();
    return true;
}

// Reads hour, then optional minutes, seconds and milliseconds, then an optional half-day mark. The
// position may have moved even when it returns false, but time is written on success alone.
bool scanTime(const QString& s, qsizetype& pos, QTime& time, const TFormatSettings& fs) {
    int hour = 0, minute = 0, second = 0, msec = 0, len = 0;
    skipBlanks(s, pos);
    if (!scanNumber(s, pos, hour, len)) return false;
    bool hasMinutes = false;
    if (scanChar(s, pos, fs.TimeSeparator)) {
        skipBlanks(s, pos);
        if (!scanNumber(s, pos, minute, len)) return false;
        hasMinutes = true;
        if (scanChar(s, pos, fs.TimeSeparator)) {
            skipBlanks(s, pos);
            if (!scanNumber(s, pos, second, len)) return false;
            if (scanChar(s, pos, QLatin1Char('.'))) {
                if (!scanNumber(s, pos, msec, len) || len > 3) return false;
                // The digits are a decimal fraction: ".5" has length 1 and is multiplied by ten
                // twice, giving 500 ms.
                for (; len < 3; ++len)
                    msec *= 10;
            }
        }
    }
    skipBlanks(s, pos);
    int half = -1; // 0 = AM, 1 = PM
    // The plain English marks are accepted beside the configured ones, whatever the settings say.
    if (matchWord(s, pos, fs.TimeAMString) || matchWord(s, pos, QStringLiteral("AM")))
        half = 0;
    else if (matchWord(s, pos, fs.TimePMString) || matchWord(s, pos, QStringLiteral("PM")))
        half = 1;
    // A lone number is no time: "10" is refused, "10 PM" is accepted.
    if (!hasMinutes && half < 0) return false;
    if (half >= 0) {
        if (hour < 1 || hour > 12) return false;
        // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
        hour = hour % 12 + (half == 1 ? 12 : 0);
    }
    const QTime t(hour, minute, second, msec);
    if (!t.isValid()) return false;
    time = t;
    return true;
}

// Takes the position by value, so the caller's stays put; TryStrToDateTime still finds the blank
// after the date there.
bool atEnd(const QString& s, qsizetype pos) {
    skipBlanks(s, pos);
    return pos >= s.size();
}

} // namespace

QDateTime LocalDateTime(const QDate& date, const QTime& time) {
    // The same zone the C library would find by itself, named so that it reads it only once.
    static const bool zonaFijada = [] {
        // A zone already set in the environment is respected. Setting the variable affects the
        // whole process, and the static runs it on the first call.
        if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
        return true;
    }();
    (void)zonaFijada;
    return QDateTime(date, time);
}

QString FormatDateTime(const QString& fmt, const QDateTime& dt, const TFormatSettings& settings) {
    // An invalid value is written as the zero date at midnight instead of failing; an empty format
    // means "c".
    const QDateTime value = dt.isValid() ? dt : ZeroDateTime();
    QString out;
    appendFormatted(out, fmt.isEmpty() ? QStringLiteral("c") : fmt, value, settings, 0);
    return out;
}

QString FormatDateTime(const QString& fmt, const QDateTime& dt) {
    return FormatDateTime(fmt, dt, FormatSettings);
}

QString FormatDateTime(const QString& fmt, const QDate& date) {
    // An invalid date falls back to the zero date, with the time at midnight.
    return FormatDateTime(fmt, QDateTime(date.isValid() ? date : kZeroDate, QTime(0, 0)));
}

QString DateToStr(const QDate& date) {
    return FormatDateTime(FormatSettings.ShortDateFormat, date);
}
QString DateToStr(const QDateTime& dt) {
    return FormatDateTime(FormatSettings.ShortDateFormat, dt);
}
QString TimeToStr(const QTime& time) {
    // The date is needed to build the value and shows up if the time format contains date tokens.
    return FormatDateTime(FormatSettings.LongTimeFormat,
                          QDateTime(kZeroDate, time.isValid() ? time : QTime(0, 0)));
}
QString TimeToStr(const QDateTime& dt) {
    return FormatDateTime(FormatSettings.LongTimeFormat, dt);
}
QString DateTimeToStr(const QDateTime& dt) {
    return FormatDateTime(QStringLiteral("c"), dt);
}

QString SqlDateTimeLiteral(const QDateTime& dt) {
    const QTime t = dt.time();
    // Uses fixed ISO patterns whatever the settings are. Midnight gives the date alone, and
    // milliseconds appear when they are not zero. The result carries no quotes.
    if (t == QTime(0, 0)) return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    return dt.toString(t.msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool TryStrToDateFormat(const QString& s, const QString& fmt, QDateTime& dt, const TFormatSettings& settings) {
    const QString text = s.trimmed();
    // Fields are as wide as the format writes them when nothing separates them ("yyyymmdd").
    bool separated = false;
    // One character other than y, m or d anywhere in the format makes the widths upper limits
    // instead of exact counts.
    for (QChar c : fmt)
        if (!QStringLiteral("yYmMdD").contains(c)) separated = true;
    int year = -1, month = -1, day = -1, yearDigits = 0;
    qsizetype pos = 0;
    for (qsizetype i = 0; i < fmt.size();) {
        const QChar c = fmt[i].toLower();
        qsizetype run = 1;
        // Equal characters are handled as one run, letters without regard to case; i then already
        // points past the run.
        while (i + run < fmt.size() && fmt[i + run].toLower() == c)
            ++run;
        i += run;
        if (c == u'm' && run >= 3) {
            // Three letters mean the short month names, more mean the long ones. The first name
            // that matches at this position wins, and the text advances by its length.
            const QStringList& names = run == 3 ? settings.ShortMonthNames : settings.LongMonthNames;
            month = -1;
            for (int m = 0; m < names.size() && month < 0; ++m)
                if (QStringView(text).mid(pos).startsWith(names[m], Qt::CaseInsensitive)) {
                    month = m + 1;
                    pos += names[m].size();
                }
            if (month < 0) return false;
        } else if (c == u'y' || c == u'm' || c == u'd') {
            // With separators a year takes up to 4 digits and the rest up to 2. Without them the
            // run sets the width: "yyyymmdd" splits "20240315" into 2024, 03 and 15. A year of one
            // or two letters takes 2 digits.
            const qsizetype most = separated ? (c == u'y' ? 4 : 2) : (c == u'y' && run < 3 ? 2 : run);
            qsizetype digits = 0;
            int value = 0;
            while (pos < text.size() && digits < most && text[pos].isDigit()) {
                value = value * 10 + text[pos].digitValue();
                ++pos;
                ++digits;
            }
            // At least one digit is needed, and the full width when nothing separates the fields.
            if (digits == 0 || (!separated && digits < most)) return false;
            if (c == u'y') {
                year = value;
                yearDigits = int(digits);
            } else if (c == u'm') {
                month = value;
            } else {
                day = value;
            }
        } else {
            // Literal characters must match exactly, case included. A slash is an ordinary
            // character here, not the configured separator as in FormatDateTime.
            for (qsizetype k = 0; k < run; ++k, ++pos)
                if (pos >= text.size() || text[pos] != fmt[i - run + k]) return false;
        }
    }
    // The format has to supply year, month and day; a field it lacks is still -1.
    if (year < 0 || month < 0 || day < 0) return false;
    // The same century rule as in scanDate, based on the digits typed: "24" under "yyyy" with
    // separators also gets a century.
    if (yearDigits <= 2) {
        const int centuryBase = QDate::currentDate().year() - settings.TwoDigitYearCenturyWindow;
        year += centuryBase / 100 * 100;
        if (settings.TwoDigitYearCenturyWindow > 0 && year < centuryBase) year += 100;
    }
    const QDate date(year, month, day);
    if (!date.isValid()) return false;
    QTime time(0, 0);
    const QString rest = text.mid(pos).trimmed();
    // A time may follow the date, but a blank must come directly after it: "2024-03-15 10:30"
    // passes, a "T" between the two does not.
    if (!rest.isEmpty() && (pos == text.size() || text[pos] != u' ' || !TryStrToTime(rest, time, settings)))
        return false;
    dt = QDateTime(date, time);
    return true;
}

bool TryStrToDate(const QString& s, QDate& date, const TFormatSettings& settings) {
    qsizetype pos = 0;
    QDate d;
    // Text left over after the date makes the whole input invalid, and date then keeps its old
    // value.
    if (!scanDate(s, pos, d, settings) || !atEnd(s, pos)) return false;
    date = d;
    return true;
}

bool TryStrToDate(const QString& s, QDate& date) {
    return TryStrToDate(s, date, FormatSettings);
}

bool TryStrToDate(const QString& s, QDateTime& date) {
    QDate d;
    if (!TryStrToDate(s, d)) return false;
    date = QDateTime(d, QTime(0, 0));
    return true;
}

QDateTime StrToDate(const QString& s, const TFormatSettings& settings) {
    QDate d;
    // Unlike the Try form, a text that is no date raises a conversion error carrying that text.
    if (!TryStrToDate(s, d, settings)) throw ConvertError(SysConsts::SInvalidDate, s);
    return QDateTime(d, QTime(0, 0));
}

QDateTime StrToDate(const QString& s) {
    return StrToDate(s, FormatSettings);
}

QDateTime StrToDateDef(const QString& s, const QDateTime& defaultValue) {
    QDateTime d;
    // Empty or malformed text gives the default; no error is raised.
    return TryStrToDate(s, d) ? d : defaultValue;
}

bool TryStrToTime(const QString& s, QTime& time, const TFormatSettings& settings) {
    qsizetype pos = 0;
    QTime t;
    if (!scanTime(s, pos, t, settings) || !atEnd(s, pos)) return false;
    time = t;
    return true;
}

bool TryStrToTime(const QString& s, QTime& time) {
    return TryStrToTime(s, time, FormatSettings);
}

QDateTime StrToTime(const QString& s) {
    QTime t;
    if (!TryStrToTime(s, t)) throw ConvertError(SysConsts::SInvalidTime, s);
    // A bare time is placed on the zero date, so its floating-point form is the day fraction
    // alone.
    return QDateTime(kZeroDate, t);
}

bool TryStrToDateTime(const QString& s, QDateTime& dt, const TFormatSettings& settings) {
    qsizetype pos = 0;
    QDate d;
    // The date is tried first. When the scan fails, as for "10:30" with "/" as separator, the text
    // is read again from the start as a time.
    if (scanDate(s, pos, d, settings)) {
        if (atEnd(s, pos)) {
            dt = QDateTime(d, QTime(0, 0));
            return true;
        }
        QTime t;
        // The blank must stand where the date ended, which keeps a time from running into the
        // date.
        if (pos < s.size() && s[pos] == QLatin1Char(' ') && scanTime(s, pos, t, settings) && atEnd(s, pos)) {
            dt = QDateTime(d, t);
            return true;
        }
        // Once a date has been read, a bad remainder fails outright, with no second try as a bare
        // time.
        return false;
    }
    QTime t;
    if (!TryStrToTime(s, t, settings)) return false;
    dt = QDateTime(kZeroDate, t);
    return true;
}

bool TryStrToDateTime(const QString& s, QDateTime& dt) {
    return TryStrToDateTime(s, dt, FormatSettings);
}

QDateTime StrToDateTime(const QString& s) {
    QDateTime dt;
    if (!TryStrToDateTime(s, dt))
        throw ConvertError(SysConsts::SInvalidDateTime, s);
    return dt;
}

QDateTime StrToDateTimeDef(const QString& s, const QDateTime& defaultValue) {
    QDateTime dt;
    return TryStrToDateTime(s, dt) ? dt : defaultValue;
}

QDateTime Now() {
    return QDateTime::currentDateTime();
}
QDate Date() {
    return QDate::currentDate();
}
QTime Time() {
    return QTime::currentTime();
}

QDate EncodeDate(int year, int month, int day) {
    const QDate d(year, month, day);
    // QDate accepts years beyond this range, so the limits of 1 to 9999 are tested separately.
    if (!d.isValid() || year < 1 || year > 9999)
        throw ConvertError(SysConsts::SDateEncodeError);
    return d;
}

QTime EncodeTime(int hour, int minute, int second, int msec) {
    const QTime t(hour, minute, second, msec);
    if (!t.isValid()) throw ConvertError(SysConsts::STimeEncodeError);
    return t;
}

void DecodeDate(const QDate& date, int& year, int& month, int& day) {
    // An invalid date is split as the zero date: 1899, 12, 30. YearOf, MonthOf and DayOf use the
    // same fallback.
    const QDate d = date.isValid() ? date : kZeroDate;
    year = d.year();
    month = d.month();
    day = d.day();
}

void DecodeTime(const QTime& time, int& hour, int& minute, int& second, int& msec) {
    // An invalid time is split as midnight.
    const QTime t = time.isValid() ? time : QTime(0, 0);
    hour = t.hour();
    minute = t.minute();
    second = t.second();
    msec = t.msec();
}

int YearOf(const QDate& date) {
    return date.isValid() ? date.year() : kZeroDate.year();
}
int YearOf(const QDateTime& dt) {
    return YearOf(dt.date());
}
int MonthOf(const QDate& date) {
    return date.isValid() ? date.month() : kZeroDate.month();
}
int DayOf(const QDate& date) {
    return date.isValid() ? date.day() : kZeroDate.day();
}
int DayOfWeek(const QDate& date) {
    // Counts from 1 for Sunday to 7 for Saturday: Qt's 7 for Sunday becomes 7 % 7 + 1 = 1, and its
    // 1 for Monday becomes 2.
    return (date.isValid() ? date : kZeroDate).dayOfWeek() % 7 + 1;
}
QDate IncDay(const QDate& date, int days) {
    return date.addDays(days);
}
QDateTime IncDay(const QDateTime& dt, int days) {
    return dt.addDays(days);
}
QDate IncMonth(const QDate& date, int months) {
    // A day the target month lacks is moved to that month's last day: January 31 plus one month is
    // the end of February.
    return date.addMonths(months);
}
QDate DateOf(const QDateTime& dt) {
    return dt.date();
}
QTime TimeOf(const QDateTime& dt) {
    return dt.time();
}

QDateTime ZeroDateTime() {
    return QDateTime(kZeroDate, QTime(0, 0));
}

double DateTimeToFloat(const QDateTime& dt) {
    // An invalid value gives 0, the same number as the zero date at midnight.
    if (!dt.isValid()) return 0;
    // The whole part counts days from the zero date and the fraction is the share of the day:
    // 1899-12-31 at noon is 1.5. For 1899-12-29 at 06:00, days is -1 and the fraction 0.25, so the
    // result is -1.25.
    const double days = double(kZeroDate.daysTo(dt.date()));
    const double fraction = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the zero date the fraction still counts forward from midnight.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime FloatToDateTime(double value) {
    // Truncation toward zero, with the absolute fraction below, mirrors DateTimeToFloat: -1.25
    // gives day -1 and 21600000 ms, that is 1899-12-29 at 06:00. Rounding down instead would give
    // day -2.
    const double days = std::trunc(value);
    const qint64 msecs = qRound64(std::fabs(value - days) * 86400000.0);
    QDate date = kZeroDate.addDays(qint64(days));
    // Rounding to milliseconds can reach a full day, which QTime cannot hold: 1.999999999999
    // rounds to 86400000 ms and becomes midnight of day 2.
    if (msecs >= 86400000) return QDateTime(date.addDays(1), QTime(0, 0));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecs)));
}
