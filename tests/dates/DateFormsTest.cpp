/*
 * Checks the date conversions against tables of cases. readDate turns a stored text into a QDate.
 * DBDateDisp shows a date, date-time or date text in a DateDisplay's calendar format and
 * separator. dateAddSep puts separators into bare digits as they were typed, and DBDateSave turns
 * a field's text into the stored yyyy/MM/dd form, or an empty string. Every case sets its own
 * display through useFormat before the function under test runs, and the ROC formats (CC) count
 * years from 1911, so 2006 shows as 95. The round-trip test chains DBDateDisp, dateAddSep and
 * DBDateSave and expects the original date back.
 */
#include "dates/DateForms.h"

#include "DateCases.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

#include <ostream>

using namespace rzt;

namespace {

// Lets the case tables hold plain UTF-16 literals and turns them into QString only where a test
// uses them.
QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The display format of one test.
class DateFormsTest : public ::testing::Test
{
protected:
    // Every test sets its own format here; the separator defaults to "/" when a case gives none.
    void useFormat(const QString &calendar, const QString &dateSep = s(u"/"))
    {
        m_display = {calendar, dateSep};
    }

    // Read by each function under test. Google Test builds a fresh fixture for every test and
    // parameter, so no format carries over from one case to the next.
    DateDisplay m_display;
};

// Joins the fixture's useFormat with a parameter type, so each suite below is only a case struct,
// a PrintTo and a test body.
template<typename Case>
class DateFormsTable : public DateFormsTest, public ::testing::WithParamInterface<Case>
{
};

// --- readDate --------------------------------------------------------------

struct ReadCase
{
    const char16_t *text;
    QDate expected; // null: the text is refused
};

// Names a failing case by its text instead of by the struct's bytes.
void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << '"' << s(c.text).toStdString() << '"';
}

using ReadDateTest = DateFormsTable<ReadCase>;

TEST_P(ReadDateTest, ReadsOnlyWellFormedRealDates)
{
    const ReadCase &c = GetParam();
    const std::optional<QDate> date = readDate(s(c.text));
    if (c.expected.isNull())
        EXPECT_FALSE(date.has_value()) << date->toString(Qt::ISODate).toStdString();
    else
        EXPECT_EQ(date, std::optional<QDate>(c.expected));
}

// Real dates only: 2008 and 2000 have 29 February, while 2007 and 1900 do not. April has no 31st,
// and month 13, day 0 and year 0000 are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadDateTest,
    ::testing::Values(ReadCase {u"2006/03/15", QDate(2006, 3, 15)},
                      ReadCase {u"2006-03-15", QDate(2006, 3, 15)},
                      ReadCase {u"2008/02/29", QDate(2008, 2, 29)},
                      ReadCase {u"2000/02/29", QDate(2000, 2, 29)},
                      ReadCase {u"2007/02/29", QDate()}, ReadCase {u"1900/02/29", QDate()},
                      ReadCase {u"2006/04/31", QDate()}, ReadCase {u"2006/13/01", QDate()},
                      ReadCase {u"2006/00/10", QDate()}, ReadCase {u"2006/03/00", QDate()},
                      ReadCase {u"0000/01/01", QDate()},
                      // Only one form per separator, so what is read is always well formed.
                      ReadCase {u"2006/03-15", QDate()}, ReadCase {u"2006.03.15", QDate()},
                      ReadCase {u"2006/3/15", QDate()}, ReadCase {u"06/03/15", QDate()},
                      ReadCase {u" 2006/03/15", QDate()}, ReadCase {u"2006/03/15 18:30", QDate()},
                      ReadCase {u"2006/+3/15", QDate()}, ReadCase {u"２００６/03/15", QDate()},
                      ReadCase {u"", QDate()}));

// --- DBDateDisp --------------------------------------------------------------

struct DispCase
{
    const char16_t *calendar;
    const char16_t *dateSep;
    // May hold a QDate, a QDateTime, a text or nothing; every kind goes through the same call.
    QVariant value;
    const char16_t *expected;
};

void PrintTo(const DispCase &c, std::ostream *os)
{
    *os << s(c.calendar).toStdString() << " sep \"" << s(c.dateSep).toStdString() << "\" value "
        << (c.value.isValid() ? c.value.typeName() : "invalid") << ' '
        << c.value.toString().toStdString();
}

using DBDateDispTest = DateFormsTable<DispCase>;

TEST_P(DBDateDispTest, ShowsTheDateInTheDisplayFormat)
{
    const DispCase &c = GetParam();
    useFormat(s(c.calendar), s(c.dateSep));
    EXPECT_EQ(DBDateDisp(c.value, m_display), s(c.expected));
}

const QDate kMarch15(2006, 3, 15);

// The CC forms subtract 1911, so 2006 shows as 95. Named formats are matched exactly, and any
// other text is a pattern filled by its date letters. A ROC year below 10 is padded to two digits
// (1916 gives 05), and from 2011 it has three (100).
INSTANTIATE_TEST_SUITE_P(
    Formats, DBDateDispTest,
    ::testing::Values(DispCase {u"CC/MM/DD", u"/", kMarch15, u"95/03/15"},
                      DispCase {u"YYYY/MM/DD", u"/", kMarch15, u"2006/03/15"},
                      DispCase {u"YY/MM/DD", u"/", kMarch15, u"06/03/15"},
                      DispCase {u"CCMMDD", u"/", kMarch15, u"950315"},
                      DispCase {u"YYMMDD", u"/", kMarch15, u"060315"},
                      DispCase {u"YYYY/MM", u"/", kMarch15, u"2006/03"},
                      // The three joined formats use gDateSep ...
                      DispCase {u"CC/MM/DD", u".", kMarch15, u"95.03.15"},
                      DispCase {u"YYYY/MM/DD", u"-", kMarch15, u"2006-03-15"},
                      DispCase {u"YY/MM/DD", u".", kMarch15, u"06.03.15"},
                      // ... patterns use the system separator "/", and the format names are
                      // matched exactly: lower case makes a pattern.
                      DispCase {u"YYYY/MM", u".", kMarch15, u"2006/03"},
                      DispCase {u"yyyy/mm/dd", u".", kMarch15, u"2006/03/15"},
                      DispCase {u"dd.mm.yyyy", u"/", kMarch15, u"15.03.2006"},
                      DispCase {u"YYYY年M月D日", u"/", QDate(2006, 3, 5), u"2006年3月5日"},
                      // ROC years have at least two digits, and three from 2011 on.
                      DispCase {u"CC/MM/DD", u"/", QDate(2011, 1, 5), u"100/01/05"},
                      DispCase {u"CCMMDD", u"/", QDate(2011, 1, 5), u"1000105"},
                      DispCase {u"CC/MM/DD", u"/", QDate(1916, 1, 5), u"05/01/05"},
                      DispCase {u"YY/MM/DD", u"/", QDate(2000, 1, 5), u"00/01/05"}));

// The time of a date-time and of a date text is dropped, and blanks around a text are ignored. An
// impossible date, a time such as 24:00:00, a "T" separator, a two-digit year, an integer or a
// null date all show as an empty string.
INSTANTIATE_TEST_SUITE_P(
    Values, DBDateDispTest,
    ::testing::Values(DispCase {u"CC/MM/DD", u"/", QDateTime(kMarch15, QTime(18, 30)), u"95/03/15"},
                      DispCase {u"CC/MM/DD", u"/", QDateTime(kMarch15, QTime(0, 0)), u"95/03/15"},
                      DispCase {u"CC/MM/DD", u"/", s(u"2006/03/15"), u"95/03/15"},
                      DispCase {u"CC/MM/DD", u"/", s(u"2006-03-15"), u"95/03/15"},
                      DispCase {u"CC/MM/DD", u"/", s(u"2006/03/15 18:30:59"), u"95/03/15"},
                      DispCase {u"CC/MM/DD", u"/", s(u"2006/03/15 18:30"), u"95/03/15"},
                      DispCase {u"CC/MM/DD", u"/", s(u" 2006/03/15 18:30:00 "), u"95/03/15"},
                      DispCase {u"YYYY/MM/DD", u"/", s(u"2008/02/29"), u"2008/02/29"},
                      // Nothing else is a date.
                      DispCase {u"YYYY/MM/DD", u"/", s(u"2007/02/29"), u""},
                      DispCase {u"YYYY/MM/DD", u"/", s(u"2006/03/15 24:00:00"), u""},
                      DispCase {u"YYYY/MM/DD", u"/", s(u"2006/03/15T18:30:00"), u""},
                      DispCase {u"YYYY/MM/DD", u"/", s(u"2006/03/15 18:30:"), u""},
                      DispCase {u"YYYY/MM/DD", u"/", s(u"95/03/15"), u""},
                      DispCase {u"YYYY/MM/DD", u"/", s(u"abc"), u""},
                      DispCase {u"YYYY/MM/DD", u"/", s(u""), u""},
                      DispCase {u"YYYY/MM/DD", u"/", QVariant(), u""},
                      DispCase {u"YYYY/MM/DD", u"/", QVariant(20060315), u""},
                      DispCase {u"YYYY/MM/DD", u"/", QDate(), u""},
                      DispCase {u"YYYY/MM/DD", u"/", QDateTime(), u""}));

// --- DBDateSave --------------------------------------------------------------

struct SaveCase
{
    const char16_t *calendar;
    const char16_t *dateSep;
    const char16_t *text;
    const char16_t *expected;
};

void PrintTo(const SaveCase &c, std::ostream *os)
{
    *os << s(c.calendar).toStdString() << " sep \"" << s(c.dateSep).toStdString() << "\" text \""
        << s(c.text).toStdString() << '"';
}

using DBDateSaveTest = DateFormsTable<SaveCase>;

TEST_P(DBDateSaveTest, GivesTheStorageFormOrNothing)
{
    const SaveCase &c = GetParam();
    useFormat(s(c.calendar), s(c.dateSep));
    // An empty result means the text is refused; otherwise it is the date as yyyy/MM/dd.
    EXPECT_EQ(DBDateSave(s(c.text), m_display), s(c.expected));
}

// ROC years get 1911 added before the date is checked, so 97/02/29 is 2008/02/29 while 96/02/29
// (2007) is refused. 01/01/01 gives 1912/01/01. The gDateSep, "/" and "-" are the only separators
// read.
INSTANTIATE_TEST_SUITE_P(
    Roc, DBDateSaveTest,
    ::testing::Values(SaveCase {u"CC/MM/DD", u"/", u"95/03/15", u"2006/03/15"},
                      SaveCase {u"CC/MM/DD", u"/", u"95-03-15", u"2006/03/15"},
                      SaveCase {u"CC/MM/DD", u".", u"95.03.15", u"2006/03/15"},
                      SaveCase {u"CC/MM/DD", u"/", u"95/02/30", u""},
                      SaveCase {u"CC/MM/DD", u"/", u"95/13/01", u""},
                      SaveCase {u"CC/MM/DD", u"/", u"97/02/29", u"2008/02/29"},
                      SaveCase {u"CC/MM/DD", u"/", u"96/02/29", u""},
                      SaveCase {u"CC/MM/DD", u"/", u"01/01/01", u"1912/01/01"},
                      // Only digits make a year, month or day.
                      SaveCase {u"CC/MM/DD", u"/", u"9x/03/15", u""},
                      SaveCase {u"CC/MM/DD", u"/", u"xx/03/15", u""},
                      SaveCase {u"CC/MM/DD", u"/", u" 5/03/15", u""},
                      SaveCase {u"CC/MM/DD", u"/", u"95/+3/15", u""},
                      SaveCase {u"CC/MM/DD", u"/", u"95/03/1e", u""},
                      SaveCase {u"CC/MM/DD", u"/", u"９５/03/15", u""},
                      SaveCase {u"CC/MM/DD", u"/", u"95003015", u""},
                      // Exactly 8 characters as typed, blanks included, or
                      // 9 without blanks: the program's own dates since 2011.
                      SaveCase {u"CC/MM/DD", u"/", u"5/03/15", u""},
                      SaveCase {u"CC/MM/DD", u"/", u"100/03/15", u"2011/03/15"},
                      SaveCase {u"CC/MM/DD", u"/", u"115/12/31", u"2026/12/31"},
                      SaveCase {u"CC/MM/DD", u"/", u"115/02/29", u""},
                      SaveCase {u"CC/MM/DD", u"/", u"1150/03/15", u""},
                      SaveCase {u"CC/MM/DD", u"/", u"95/03/15 ", u""},
                      SaveCase {u"CC/MM/DD", u"/", u" 95/03/15", u""},
                      SaveCase {u"CC/MM/DD", u"/", u"95/3/5", u""},
                      SaveCase {u"CC/MM/DD", u"/", u"95/3/15 ", u""},
                      SaveCase {u"CC/MM/DD", u"/", u"950315", u""},
                      SaveCase {u"CC/MM/DD", u"/", u"", u""}));

// Only four-digit years are read here, and the separator may be longer than one character: with ".
// " the text 2006. 03. 15 is read. A "." is accepted only when it is gDateSep.
INSTANTIATE_TEST_SUITE_P(
    Western, DBDateSaveTest,
    ::testing::Values(SaveCase {u"YYYY/MM/DD", u"/", u"2006/03/15", u"2006/03/15"},
                      SaveCase {u"YYYY/MM/DD", u"/", u"2006-03-15", u"2006/03/15"},
                      SaveCase {u"YYYY/MM/DD", u"/", u"06/03/15", u""},
                      SaveCase {u"YYYY/MM/DD", u"/", u"2008/02/29", u"2008/02/29"},
                      SaveCase {u"YYYY/MM/DD", u"/", u"2007/02/29", u""},
                      SaveCase {u"YYYY/MM/DD", u"/", u"2006/03/15 ", u""},
                      SaveCase {u"YYYY/MM/DD", u"/", u"2006/3/15 ", u""},
                      SaveCase {u"YYYY/MM/DD", u".", u"2006.03.15", u"2006/03/15"},
                      SaveCase {u"YYYY/MM/DD", u"/", u"2006.03.15", u""},
                      SaveCase {u"YYYY/MM/DD", u". ", u"2006. 03. 15", u"2006/03/15"},
                      SaveCase {u"YYYY/MM/DD", u"/", u"20060315", u""},
                      SaveCase {u"YYYY/MM/DD", u"/", u"", u""}));

// Only gDateSep, "/" and "-" separate year, month and day, in every fixed
// form: a quote, a letter, a blank or an underscore makes no date.
INSTANTIATE_TEST_SUITE_P(
    Separators, DBDateSaveTest,
    ::testing::Values(SaveCase {u"CC/MM/DD", u"/", u"95x03x15", u""},
                      SaveCase {u"CC/MM/DD", u"/", u"114'11x01", u""},
                      SaveCase {u"CC/MM/DD", u"/", u"114a11b01", u""},
                      SaveCase {u"CC/MM/DD", u"/", u"114 11 01", u""},
                      SaveCase {u"CC/MM/DD", u"/", u"114_11_01", u""},
                      SaveCase {u"CC/MM/DD", u"/", u"114.11.01", u""},
                      SaveCase {u"CC/MM/DD", u"/", u"114\t11\t01", u""},
                      SaveCase {u"CC/MM/DD", u"/", u"114/11\n01", u""},
                      SaveCase {u"CC/MM/DD", u".", u"114.11/01", u"2025/11/01"},
                      SaveCase {u"CC/MM/DD", u".", u"114-11-01", u"2025/11/01"},
                      SaveCase {u"CC/MM/DD", u".", u"114:11:01", u""},
                      SaveCase {u"CCMMDD", u"/", u"114'11'01", u""},
                      SaveCase {u"YYYY/MM/DD", u"/", u"2025 11 01", u""},
                      SaveCase {u"YYYY/MM/DD", u"/", u"2025'11'01", u""},
                      SaveCase {u"YY/MM/DD", u"/", u"25_11_01", u""},
                      SaveCase {u"YYMMDD", u"/", u"25.11.01", u""},
                      SaveCase {u"dd.mm.yyyy", u"/", u"01x11x2025", u""}));

// Years of this century: "20" in front. The bare formats also read their
// own display, and "CCMMDD" reads ROC years like "CC/MM/DD".
INSTANTIATE_TEST_SUITE_P(Prefixed, DBDateSaveTest,
                         ::testing::Values(SaveCase {u"YY/MM/DD", u"/", u"06/03/15", u"2006/03/15"},
                                           SaveCase {u"YY/MM/DD", u"/", u"06/02/30", u""},
                                           SaveCase {u"YY/MM/DD", u"/", u"08/02/29", u"2008/02/29"},
                                           SaveCase {u"YY/MM/DD", u"/", u"07/02/29", u""},
                                           SaveCase {u"YY/MM/DD", u"/", u"06-03-15", u"2006/03/15"},
                                           SaveCase {u"YY/MM/DD", u"/", u"  06/03/15 ",
                                                     u"2006/03/15"},
                                           SaveCase {u"YY/MM/DD", u".", u"06.03.15", u"2006/03/15"},
                                           SaveCase {u"YY/MM/DD", u"/", u"060315", u""},
                                           SaveCase {u"YYMMDD", u"/", u"06/03/15", u"2006/03/15"},
                                           SaveCase {u"YYMMDD", u"/", u"060315", u"2006/03/15"},
                                           SaveCase {u"YYMMDD", u"/", u"06031", u""},
                                           SaveCase {u"CCMMDD", u"/", u"95/03/15", u"2006/03/15"},
                                           SaveCase {u"CCMMDD", u"/", u"950315", u"2006/03/15"},
                                           SaveCase {u"CCMMDD", u"/", u"1000105", u"2011/01/05"},
                                           SaveCase {u"CCMMDD", u"/", u"97/02/29", u"2008/02/29"},
                                           SaveCase {u"CCMMDD", u"/", u"96/02/29", u""},
                                           SaveCase {u"CCMMDD", u"/", u"95x03x15", u""},
                                           SaveCase {u"YYMMDD", u"/", u"", u""}));

// Patterns read what formatDate() shows; otherwise a date of this century.
INSTANTIATE_TEST_SUITE_P(
    Patterns, DBDateSaveTest,
    ::testing::Values(SaveCase {u"yyyy/mm/dd", u".", u"2006/03/15", u"2006/03/15"},
                      SaveCase {u"dd.mm.yyyy", u"/", u"15.03.2006", u"2006/03/15"},
                      SaveCase {u"YYYY年M月D日", u"/", u"2006年3月5日", u"2006/03/05"},
                      SaveCase {u"YYYY年M月D日", u"/", u"2006年03月05日", u"2006/03/05"},
                      SaveCase {u"YYYY年M月D日", u"/", u"2006年3月5", u""},
                      SaveCase {u"dd.mm.yyyy", u"/", u"15.03.2006x", u""},
                      SaveCase {u"dd.mm.yyyy", u"/", u"31.04.2006", u""},
                      SaveCase {u"cc/mm/dd", u"/", u"95/03/15", u"2095/03/15"},
                      SaveCase {u"YYYY/MM", u"/", u"2006/03", u""},
                      SaveCase {u"YYYY/MM", u"/", u"06/03/15", u"2006/03/15"}));

// --- dateAddSep ----------------------------------------------------------------

struct AddSepCase
{
    const char16_t *dateSep;
    const char16_t *text;
    const char16_t *expected;
};

void PrintTo(const AddSepCase &c, std::ostream *os)
{
    *os << "sep \"" << s(c.dateSep).toStdString() << "\" text \"" << s(c.text).toStdString() << '"';
}

using DateAddSepTest = DateFormsTable<AddSepCase>;

// Always under CC/MM/DD; only the separator changes between cases.
TEST_P(DateAddSepTest, InsertsTheSeparatorIntoBareDigits)
{
    const AddSepCase &c = GetParam();
    useFormat(s(u"CC/MM/DD"), s(c.dateSep));
    EXPECT_EQ(dateAddSep(s(c.text), m_display), s(c.expected));
}

// Six characters split 2/2/2, seven 3/2/2 and eight 4/2/2: 1140315 gives 114/03/15. Text that
// already has separators is kept as typed, and four characters give an empty string.
INSTANTIATE_TEST_SUITE_P(
    Texts, DateAddSepTest,
    ::testing::Values(
        AddSepCase {u"/", u"950315", u"95/03/15"}, AddSepCase {u"/", u"20060315", u"2006/03/15"},
        AddSepCase {u"/", u"95/03/15", u"95/03/15"}, AddSepCase {u"/", u"95/3/5", u"95/3/5"},
        AddSepCase {u"/", u"2006/3/15 ", u"2006/3/15 "}, AddSepCase {u"/", u"9503", u""},
        AddSepCase {u"/", u"1140315", u"114/03/15"}, AddSepCase {u"/", u"", u""},
        // Only the length counts here; DBDateSave judges the digits.
        AddSepCase {u"/", u"abcdef", u"ab/cd/ef"}, AddSepCase {u".", u"950315", u"95.03.15"},
        AddSepCase {u".", u"95.3.5", u"95.3.5"}, AddSepCase {u".", u"1140315", u"114.03.15"},
        // A date the format reads with another separator stays as typed.
        AddSepCase {u".", u"95-03-15", u"95-03-15"},
        AddSepCase {u".", u"95-03-1x", u"95-0.3-.1x"}));

// Seven characters are a three-digit ROC year only under the ROC formats.
TEST_F(DateFormsTest, SevenDigitsAreRocDatesOnly)
{
    useFormat(s(u"CCMMDD"));
    EXPECT_EQ(dateAddSep(s(u"1140315"), m_display), s(u"114/03/15"));
    for (const char16_t *calendar : {u"YYYY/MM/DD", u"YY/MM/DD", u"YYMMDD"}) {
        useFormat(s(calendar));
        EXPECT_EQ(dateAddSep(s(u"1140315"), m_display), QString()) << s(calendar).toStdString();
    }
}

// --- formatDate ------------------------------------------------------------------

struct FormatCase
{
    QDate date;
    const char16_t *pattern;
    const char16_t *expected;
};

void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.date.toString(Qt::ISODate).toStdString() << " pattern \"" << s(c.pattern).toStdString()
        << '"';
}

using FormatDateTest = DateFormsTable<FormatCase>;

TEST_P(FormatDateTest, ReplacesTheDateLetters)
{
    const FormatCase &c = GetParam();
    // The display is set only to show that formatDate ignores it; the pattern alone decides the
    // result.
    useFormat(s(u"CC/MM/DD"), s(u".")); // gDateSep plays no part
    EXPECT_EQ(formatDate(c.date, s(c.pattern)), s(c.expected));
}

// The letters y, m and d are replaced whatever their case. Doubled letters pad to two digits,
// single ones do not (d/m/yy gives 5/3/06), yyyy pads to four (987 gives 0987), and every other
// character is kept.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatDateTest,
    ::testing::Values(FormatCase {QDate(2006, 3, 5), u"yyyy/mm/dd", u"2006/03/05"},
                      FormatCase {QDate(2006, 3, 5), u"YyYy-Mm-dD", u"2006-03-05"},
                      FormatCase {QDate(2006, 3, 5), u"yymmdd", u"060305"},
                      FormatCase {QDate(2006, 3, 5), u"d/m/yy", u"5/3/06"},
                      FormatCase {QDate(2006, 12, 25), u"m/d", u"12/25"},
                      FormatCase {QDate(2006, 3, 5), u"yyyy年mm月", u"2006年03月"},
                      FormatCase {QDate(2006, 3, 5), u"[dd]", u"[05]"},
                      FormatCase {QDate(987, 3, 5), u"yyyy", u"0987"},
                      FormatCase {QDate(2006, 3, 5), u"", u""},
                      FormatCase {QDate(), u"yyyy/mm/dd", u""}));

// --- Together ---------------------------------------------------------------------

// What the date fields do with a displayed date: separators added when it
// was shown without, then stored. Every format that shows a day reads its
// own display back, whatever the separator.
TEST_F(DateFormsTest, DisplayedDatesAreStoredAgain)
{
    // These dates cover the year 2000, a leap day and the step from ROC year 99 (2010) to 100
    // (2011), where the CC forms grow from eight characters to nine.
    const QDate dates[] = {QDate(2000, 1, 1),   kMarch15,          QDate(2008, 2, 29),
                           QDate(2010, 12, 31), QDate(2011, 1, 5), QDate(2025, 3, 1)};
    for (const char16_t *calendar :
         {u"CC/MM/DD", u"CCMMDD", u"YYYY/MM/DD", u"YY/MM/DD", u"YYMMDD", u"yyyy.mm.dd",
          u"dd/mm/yyyy", u"d.m.yy", u"yyyymmdd", u"YYYY年M月D日"}) {
        // Among the separators is 年, a non-ASCII character; the patterns take no notice of it,
        // while the joined formats use it between year, month and day.
        for (const char16_t *sep : {u"/", u"-", u".", u"年"}) {
            useFormat(s(calendar), s(sep));
            for (const QDate &date : dates) {
                SCOPED_TRACE(s(calendar).toStdString() + " sep " + s(sep).toStdString() + ' '
                             + date.toString(Qt::ISODate).toStdString());
                const QString shown = DBDateDisp(date, m_display);
                // The shown text goes through dateAddSep first, as in a field, so forms shown
                // without separators such as CCMMDD are split before they are stored.
                const QString stored = DBDateSave(dateAddSep(shown, m_display), m_display);
                EXPECT_EQ(stored, date.toString(u"yyyy/MM/dd")) << shown.toStdString();
            }
        }
    }
}

class TypedDateTest : public DateFormsTest,
                      public ::testing::WithParamInterface<test::TypedDateCase>
{
};

TEST_P(TypedDateTest, FieldTextAndStorageForm)
{
    const test::TypedDateCase &c = GetParam();
    useFormat(s(c.calendar), s(c.dateSep));
    // The field text after dateAddSep is checked too, then stored from that field text rather than
    // from the typed one.
    const QString field = dateAddSep(s(c.typed), m_display);
    EXPECT_EQ(field, s(c.field));
    EXPECT_EQ(DBDateSave(field, m_display), s(c.stored));
}

INSTANTIATE_TEST_SUITE_P(Typed, TypedDateTest, ::testing::ValuesIn(test::kTypedDates));

// --- Main-window helpers -------------------------------------------------------------

struct MonthCase
{
    const char16_t *calendar;
    QDate today;
    const char16_t *first;
    const char16_t *last;
    const char16_t *year;
};

void PrintTo(const MonthCase &c, std::ostream *os)
{
    *os << s(c.calendar).toStdString() << ' ' << c.today.toString(Qt::ISODate).toStdString();
}

using CurrentMonthTest = DateFormsTable<MonthCase>;

TEST_P(CurrentMonthTest, FillsTheCriteria)
{
    const MonthCase &c = GetParam();
    useFormat(s(c.calendar));
    // With the pattern cc/mm/dd the letters cc are not a date letter and stay in the shown text,
    // yet yearText still gives ROC year 95, because the format begins with c.
    EXPECT_EQ(DBDateDisp(firstDayOfMonth(c.today), m_display), s(c.first));
    EXPECT_EQ(DBDateDisp(lastDayOfMonth(c.today), m_display), s(c.last));
    EXPECT_EQ(yearText(c.today.year(), m_display), s(c.year));
}

// Month ends: February has 29 days in 2008 and 28 in 2007, and the last days of December and April
// are 31 and 30.
INSTANTIATE_TEST_SUITE_P(
    Days, CurrentMonthTest,
    ::testing::Values(
        MonthCase {u"CC/MM/DD", QDate(2006, 3, 15), u"95/03/01", u"95/03/31", u"95"},
        MonthCase {u"YYYY/MM/DD", QDate(2008, 2, 10), u"2008/02/01", u"2008/02/29", u"2008"},
        MonthCase {u"YYYY/MM/DD", QDate(2007, 2, 28), u"2007/02/01", u"2007/02/28", u"2007"},
        MonthCase {u"YYYY/MM/DD", QDate(2006, 12, 31), u"2006/12/01", u"2006/12/31", u"2006"},
        MonthCase {u"YYYY/MM/DD", QDate(2006, 4, 1), u"2006/04/01", u"2006/04/30", u"2006"},
        // Any format beginning with "C" or "c" takes ROC years in the year field.
        MonthCase {u"cc/mm/dd", QDate(2006, 3, 15), u"cc/03/01", u"cc/03/31", u"95"},
        MonthCase {u"CCMMDD", QDate(2011, 1, 5), u"1000101", u"1000131", u"100"},
        MonthCase {u"YY/MM/DD", QDate(2006, 3, 15), u"06/03/01", u"06/03/31", u"2006"}));

} // namespace
