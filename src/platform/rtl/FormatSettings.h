#pragma once
// The process-wide format settings the text and date helpers read, as the host platform keeps them.
// They are plain globals: the user-interface thread changes them (the log-in sets the short date
// format); other threads should pass their own TFormatSettings to the overloads that take one.

#include <QChar>
#include <QString>
#include <QStringList>

struct TFormatSettings {
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat = QStringLiteral("d mmmm yyyy");
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QLatin1Char('.');
    QString CurrencyString = QStringLiteral("$");
    /// Position of the currency symbol: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
    int CurrencyFormat = 0;
    int CurrencyDecimals = 2;
    /// Two-digit years fall in the hundred years starting this many years before the current one.
    int TwoDigitYearCenturyWindow = 50;
    /// Month and day names, index 0 = January / Sunday.
    QStringList ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    QStringList LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
    QStringList ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    QStringList LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
};

/// The settings every helper uses unless given others.
extern TFormatSettings FormatSettings;

/// Puts the process-wide settings back to their defaults.
void ResetFormatSettings();
