/*
 * Checks how dates and times are written, read and computed with. Writers and readers take their
 * separators and date order from the global FormatSettings, so a test may change those fields and
 * then run both directions against them. The fixture restores the defaults around each test.
 * Reading is tested both through the variant that returns a flag and through those that raise
 * EConvertError with a message in Spanish.
 */
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Resets the shared settings on both sides of a test, so a changed separator neither reaches the
// next test nor arrives from an earlier one.
class DatesTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFormatSettings(); }
    void TearDown() override { ResetFormatSettings(); }
    // A Saturday whose day, month, minute and second each have one digit, so padding shows, and
    // whose day and month differ, so swapping them shows.
    const QDateTime sample{QDate(2026, 3, 7), QTime(14, 5, 9, 42)};
};

TEST_F(DatesTest, FormatDateTimeTokens) {
    struct Case {
        QString fmt;
        QString expected;
    };
    // "mm" is the month unless it follows the hour, so "mm hh" gives "03 14". A 12-hour marker
    // also changes the hour, 14 to 2, and the letter case of am/pm carries over to the output.
    // Quoted text is copied as it stands.
    const Case cases[] = {
        {"d/m/yy", "7/3/26"},         {"dd/mm/yyyy", "07/03/2026"},
        {"DD/MM/YYYY", "07/03/2026"}, {"yyyy-mm-dd", "2026-03-07"}, // "-" is a literal
        {"ddd dddd", "Sat Saturday"}, {"mmm mmmm", "Mar March"},
        {"h:n:s", "14:5:9"},          {"hh:nn:ss.zzz", "14:05:09.042"},
        {"hh:mm", "14:05"}, // minutes right after the hour
        {"mm hh", "03 14"},           {"h:nn am/pm", "2:05 pm"},
        {"hh AM/PM", "02 PM"},        {"h a/p", "2 p"},
        {"hh ampm", "02 PM"},         {"yyyy'/'mm", "2026/03"},
        {"\"dia\" d", "dia 7"},       {"ddddd", "07/03/2026"},
        {"c", "07/03/2026 14:05:09"}, {"t", "14:05"},
        {"tt", "14:05:09"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTime(c.fmt, sample), c.expected) << c.fmt.toStdString();
    // Half past midnight is 12 on the 12-hour clock, not 0.
    EXPECT_EQ(FormatDateTime("hh am/pm", QDateTime(QDate(2026, 1, 1), QTime(0, 30))), "12 am");
    // A time of exactly midnight is left out of the text.
    EXPECT_EQ(DateTimeToStr(QDateTime(QDate(2026, 1, 2), QTime(0, 0))), "02/01/2026");
    // A null QDateTime is written as day zero of the calendar, not as an empty text.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", QDateTime()), "30/12/1899");
}

TEST_F(DatesTest, SeparatorsComeFromSettings) {
    FormatSettings.DateSeparator = '-';
    FormatSettings.TimeSeparator = '.';
    // "/" and ":" in a format stand for the configured separators and are not literals.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", sample), "07-03-2026 14.05");
    EXPECT_EQ(DateToStr(sample.date()), "07-03-2026");
    EXPECT_EQ(TimeToStr(sample.time()), "14.05.09");
}

struct Reading {
    QString text;
    QDate expected; // invalid: the text is refused
};

void expectReadings(const std::vector<Reading>& cases) {
    for (const Reading& c : cases) {
        QDate d;
        // The date is read only after success, so nothing is assumed about what a refused text
        // leaves in it.
        const bool ok = TryStrToDate(c.text, d);
        EXPECT_EQ(ok, c.expected.isValid()) << c.text.toStdString();
        if (ok) {
            EXPECT_EQ(d, c.expected) << c.text.toStdString();
        }
    }
}

TEST_F(DatesTest, StrToDateFollowsShortDateFormat) {
    // A text without a year takes the current one, so the expected date has to be computed at run
    // time.
    const int year = QDate::currentDate().year();
    expectReadings({
        {"07/03/2026", QDate(2026, 3, 7)},
        {" 7/3/2026 ", QDate(2026, 3, 7)},
        {"31/12/1999", QDate(1999, 12, 31)},
        {"7/3", QDate(year, 3, 7)},
        {"29/02/2024", QDate(2024, 2, 29)},
        {"29/02/2023", QDate()},
        {"32/01/2026", QDate()},
        {"12/13/2026", QDate()},
        {"07-03-2026", QDate()},
        {"abc", QDate()},
        {"", QDate()},
        {"07/03/2026x", QDate()},
        {"0/0/0", QDate()},
    });
    FormatSettings.ShortDateFormat = "mm/dd/yyyy";
    FormatSettings.DateSeparator = '-';
    // The order of the parts is strict: "31-12-2026" is refused as month 31 and not retried with
    // the day first.
    expectReadings({
        {"03-07-2026", QDate(2026, 3, 7)},
        {"12-31-2026", QDate(2026, 12, 31)},
        {"31-12-2026", QDate()},
        {"03/07/2026", QDate()},
        {"3-7", QDate(year, 3, 7)},
    });
    EXPECT_EQ(DateToStr(QDate(2026, 3, 7)), "03-07-2026");
    FormatSettings.ShortDateFormat = "yyyy/mm/dd";
    FormatSettings.DateSeparator = '/';
    expectReadings({{"2026/03/07", QDate(2026, 3, 7)}, {"07/03/2026", QDate()}});
    // A format that writes its own separator reads it back as well.
    FormatSettings.ShortDateFormat = "dd-mm-yyyy";
    // Both the format's own "-" and the configured "/" are accepted, but not mixed within one
    // text.
    expectReadings(
        {{"07-03-2026", QDate(2026, 3, 7)}, {"07/03/2026", QDate(2026, 3, 7)}, {"07-03/2026", QDate()}});
    EXPECT_EQ(StrToDate(DateToStr(QDate(2026, 12, 31))).date(), QDate(2026, 12, 31));
}

TEST_F(DatesTest, TwoDigitYearsAreWindowed) {
    const int year = QDate::currentDate().year();
    const int base = year - 50; // the window starts fifty years back
    // With 2026 as the current year the window runs from 1976 to 2075: "76" reads as 1976 and
    // "75", from (76 + 99) % 100, as 2075. Only these two edges are tested. The texts are padded
    // to two digits, because the number of digits typed decides whether the window applies.
    const int lowTwo = base % 100;
    QDate d;
    ASSERT_TRUE(TryStrToDate(QString("01/01/%1").arg(lowTwo, 2, 10, QLatin1Char('0')), d));
    EXPECT_EQ(d.year(), base);
    ASSERT_TRUE(TryStrToDate(QString("01/01/%1").arg((lowTwo + 99) % 100, 2, 10, QLatin1Char('0')), d));
    EXPECT_EQ(d.year(), base + 99);
    ASSERT_TRUE(TryStrToDate("01/01/0026", d)); // four digits typed: taken as written
    EXPECT_EQ(d.year(), 26);
}

TEST_F(DatesTest, InvalidTextsRaiseWithTheirMessages) {
    // Caught by hand because the message is checked as well; FAIL covers the case where nothing is
    // raised.
    try {
        StrToDate("31/02/2026");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'31/02/2026' no es una fecha válida");
    }
    try {
        StrToDateTime("x 10:00");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'x 10:00' no es una fecha y hora válida");
    }
    EXPECT_THROW(StrToTime("25:00"), EConvertError);
    // An unreadable text yields the given default instead of an exception.
    EXPECT_EQ(StrToDateDef("nada", QDateTime(QDate(2000, 1, 1), QTime(0, 0))).date(), QDate(2000, 1, 1));
    EXPECT_EQ(StrToDate("01/02/2003"), QDateTime(QDate(2003, 2, 1), QTime(0, 0)));
    EXPECT_THROW(EncodeDate(2026, 2, 30), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

TEST_F(DatesTest, DateTimeAndTimeTexts) {
    EXPECT_EQ(StrToDateTime("07/03/2026 14:05:09"), QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9)));
    EXPECT_EQ(StrToDateTime("07/03/2026"), QDateTime(QDate(2026, 3, 7), QTime(0, 0)));
    // A time without a date falls on day zero, 30/12/1899.
    EXPECT_EQ(StrToDateTime("2:30 PM"), QDateTime(QDate(1899, 12, 30), QTime(14, 30)));
    EXPECT_EQ(StrToTime("12:15 am"), QDateTime(QDate(1899, 12, 30), QTime(0, 15)));
    // The fraction is a part of a second, so .5 means 500 milliseconds and not 5.
    EXPECT_EQ(StrToTime("10:20:30.5").time(), QTime(10, 20, 30, 500));
    // An hour alone is not accepted as a time; minutes are required.
    EXPECT_THROW(StrToTime("10"), EConvertError);
}

TEST_F(DatesTest, CalendarHelpers) {
    int y = 0, m = 0, d = 0;
    DecodeDate(EncodeDate(2024, 2, 29), y, m, d);
    EXPECT_EQ(QList<int>({y, m, d}), QList<int>({2024, 2, 29}));
    EXPECT_EQ(YearOf(QDate(1999, 1, 1)), 1999);
    // 2024 is a leap year, so two days after 28 February is 1 March, and the next line goes back
    // to the 29th.
    EXPECT_EQ(IncDay(QDate(2024, 2, 28), 2), QDate(2024, 3, 1));
    EXPECT_EQ(IncDay(QDate(2024, 3, 1), -1), QDate(2024, 2, 29));
    EXPECT_EQ(DayOfWeek(QDate(2026, 3, 8)), 1); // Sunday
    // Days count from 30/12/1899 and the fraction is the part of the day: 1 January 1900 is day 2
    // and noon adds 0.5.
    EXPECT_DOUBLE_EQ(DateTimeToFloat(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
    EXPECT_EQ(FloatToDateTime(45000.25), QDateTime(QDate(2023, 3, 15), QTime(6, 0)));
    // The sample has 42 milliseconds, so the trip through a double must not lose them.
    EXPECT_EQ(FloatToDateTime(DateTimeToFloat(sample)), sample);
}

} // namespace
