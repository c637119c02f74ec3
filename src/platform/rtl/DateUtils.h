#pragma once
// Dates and times with the host platform's formats: FormatDateTime tokens, StrToDate reading the
// day/month/year order of the short date format, two-digit years windowed. A QDate or QDateTime
// stands for the platform's date-time; an invalid QDateTime formats as the platform's zero date,
// 30/12/1899 00:00.

#include "platform/rtl/FormatSettings.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

/// Tokens (letters in any case): d dd ddd dddd ddddd (short date) dddddd (long date), m mm
/// (minutes right after an hour token) mmm mmmm, yy yyyy, h hh (12-hour when an am/pm token is
/// present), n nn, s ss, z zzz, t (short time) tt (long time), c, am/pm a/p ampm, "/" the date
/// separator, ":" the time separator, '...' and "..." literals.
QString FormatDateTime(const QString& fmt, const QDateTime& dt);
QString FormatDateTime(const QString& fmt, const QDateTime& dt, const TFormatSettings& settings);
QString FormatDateTime(const QString& fmt, const QDate& date);

/// The wall time of this computer's zone (what the databases store and the wire carries). The
/// zone is read once for the process: left unset, the C library would look at the zone file
/// again for every value.
QDateTime LocalDateTime(const QDate& date, const QTime& time);

QString DateToStr(const QDate& date);
QString DateToStr(const QDateTime& dt);
QString TimeToStr(const QTime& time);
QString TimeToStr(const QDateTime& dt);
/// The short date, then " " and the long time when the time is not midnight.
QString DateTimeToStr(const QDateTime& dt);

/// Reads day, month and year in the order of the short date format, separated by the date
/// separator (or by the separator the short date format itself writes, such as '-' in
/// "dd-mm-yyyy"); a missing year is the current one. The result is at midnight.
/// Raises EConvertError "'x' is not a valid date".
QDateTime StrToDate(const QString& s);
QDateTime StrToDate(const QString& s, const TFormatSettings& settings);
bool TryStrToDate(const QString& s, QDate& date);
bool TryStrToDate(const QString& s, QDate& date, const TFormatSettings& settings);
bool TryStrToDate(const QString& s, QDateTime& date);
QDateTime StrToDateDef(const QString& s, const QDateTime& defaultValue);
/// Hours[:minutes[:seconds[.milliseconds]]] with an optional AM/PM; a bare hour needs AM/PM.
/// The result is on the zero date. Raises EConvertError "'x' is not a valid time".
QDateTime StrToTime(const QString& s);
bool TryStrToTime(const QString& s, QTime& time);
bool TryStrToTime(const QString& s, QTime& time, const TFormatSettings& settings);
/// A date, optionally followed by blanks and a time; or a time alone (on the zero date).
/// Raises EConvertError "'x' is not a valid date and time".
QDateTime StrToDateTime(const QString& s);
bool TryStrToDateTime(const QString& s, QDateTime& dt);
bool TryStrToDateTime(const QString& s, QDateTime& dt, const TFormatSettings& settings);
QDateTime StrToDateTimeDef(const QString& s, const QDateTime& defaultValue);

/// A date as SQL text reads it on every backend: "yyyy-mm-dd", with " hh:nn:ss[.zzz]" when the
/// time is not midnight (ISO order compares as the dates do, also as text).
QString SqlDateTimeLiteral(const QDateTime& dt);
/// Reads `s` as written with the date format `fmt` ("dd/mm/yyyy", "yyyy-mmm-dd", "yyyymmdd" ...:
/// runs of y, m and d, three or more m for a month name of the settings, anything else literal),
/// optionally followed by blanks and a time.
bool TryStrToDateFormat(const QString& s, const QString& fmt, QDateTime& dt,
                        const TFormatSettings& settings = FormatSettings);

QDateTime Now();
QDate Date();
QTime Time();

/// Raises EConvertError "Invalid argument to date encode" for an impossible date.
QDate EncodeDate(int year, int month, int day);
/// Raises EConvertError "Invalid argument to time encode".
QTime EncodeTime(int hour, int minute, int second, int msec);
void DecodeDate(const QDate& date, int& year, int& month, int& day);
void DecodeTime(const QTime& time, int& hour, int& minute, int& second, int& msec);
int YearOf(const QDate& date);
int YearOf(const QDateTime& dt);
int MonthOf(const QDate& date);
int DayOf(const QDate& date);
/// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(const QDate& date);
QDate IncDay(const QDate& date, int days = 1);
QDateTime IncDay(const QDateTime& dt, int days = 1);
QDate IncMonth(const QDate& date, int months = 1);
QDate DateOf(const QDateTime& dt);
QTime TimeOf(const QDateTime& dt);

/// The platform's numeric date-time: days since 30/12/1899, the time as the fraction.
double DateTimeToFloat(const QDateTime& dt);
QDateTime FloatToDateTime(double value);
/// The zero date-time (30/12/1899 00:00).
QDateTime ZeroDateTime();
