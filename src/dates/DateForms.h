#pragma once

// The forms a date takes in the program.
//
// Storage form: the text "YYYY/MM/DD" with a four-digit western year. Dates
// travel in this form inside the program and into every SQL statement; the
// empty text means "no valid date".
//
// Display form: chosen by the settings (gCalendar, joined by gDateSep),
// which the forms below take as a DateDisplay. It may use the Republic of
// China (Minguo) calendar, whose year is the western year minus 1911:
//
//     gCalendar       2006-03-15 shown as (gDateSep "/")
//     "CC/MM/DD"      95/03/15     ROC year, at least two digits
//     "YYYY/MM/DD"    2006/03/15
//     "YY/MM/DD"      06/03/15
//     "CCMMDD"        950315
//     "YYMMDD"        060315
//     "YYYY/MM"       2006/03
//     anything else   formatDate() with gCalendar as the pattern
//
// The values of gCalendar are compared exactly, case included.

#include <QDate>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>

namespace rzt {

// ROC year = western year - kRocYearOffset.
inline constexpr int kRocYearOffset = 1911;

// How dates are shown and typed: the calendar (gCalendar) and the
// separator (gDateSep) of the settings file. The defaults are those of a
// settings file that names neither.
struct DateDisplay
{
    QString calendar = QStringLiteral("YYYY/MM/DD");
    QString separator = QStringLiteral("/");
};

constexpr int toRocYear(int westernYear) noexcept
{
    return westernYear - kRocYearOffset;
}
constexpr int fromRocYear(int rocYear) noexcept
{
    return rocYear + kRocYearOffset;
}

// Reads a date written as four-digit year, two-digit month and two-digit
// day, separated by "/" or by "-" (the same one in both places):
// "2006/03/15", "2006-03-15". Nothing else is read - no blanks around it,
// no one-digit month or day, no two-digit year, no time of day - so a text
// that is read is always already in a well-formed ten-character form. The
// calendar is checked for real: 2008/02/29 is read, 2007/02/29 is not.
std::optional<QDate> readDate(QStringView text);

// Formats date by pattern. The pattern is read case-insensitively: yyyy
// (four-digit year), yy (last two digits of the year), mm and dd (two-digit
// month and day), m and d (month and day without a leading zero); "/" stands
// for the system's date separator, which is "/". Every other character is
// copied as it stands. An invalid date gives "".
QString formatDate(const QDate &date, const QString &pattern);

// The display text of a date value: a QDate, a QDateTime, or a text that
// reads as a date (readDate(), optionally followed by a blank and a time of
// day "HH:MM" or "HH:MM:SS", as the database hands date columns over;
// blanks around the text are ignored). The time of day is dropped. Anything
// else gives "".
// Failures follow the failure rule under "DBDateDisp".
QString DBDateDisp(const QVariant &value, const DateDisplay &display);

// The storage text of a date typed in the display form of gCalendar, or ""
// when the text is empty or not a valid date in that form. Year, month and
// day are made of ASCII digits only (no sign, no exponent); month and day
// have two digits. Between them stands gDateSep, "/" or "-", and nothing
// else: 95'03x15, 95 03 15 and 95_03_15 are no dates.
//  - "CC/MM/DD", "CCMMDD": the ROC year has two digits, or three as the
//    program shows years since 2011 (115/12/12 is 2026/12/12).
//  - "YYYY/MM/DD": a four-digit western year.
//  - "YY/MM/DD", "YYMMDD": two digits of a year of this century ("20" is
//    put in front: 06/03/15 gives 2006/03/15).
//  - "CCMMDD" and "YYMMDD" also read their own display, the bare digits
//    (950315, 1140315; 060315).
//  - any other format is a pattern: the text is read as formatDate() shows
//    it, or else as "YY/MM/DD".
// Under "CC/MM/DD" and "YYYY/MM/DD" a text with blanks around it is refused;
// the other formats drop them. The answer is always in the storage form.
// Failures follow the failure rule under "DBDateSave".
QString DBDateSave(const QString &text, const DateDisplay &display);

// Puts gDateSep into a date typed as bare digits: six characters become
// "xx" sep "xx" sep "xx" (950315 -> 95/03/15), eight become "xxxx" sep "xx"
// sep "xx" (20060315 -> 2006/03/15), and under the ROC formats "CC/MM/DD"
// and "CCMMDD" seven become "xxx" sep "xx" sep "xx" (1140315 -> 114/03/15).
// A text that already holds gDateSep is returned unchanged, whatever its
// length, and so is a date shown by a pattern format; any other text gives
// "". The characters themselves are not checked; DBDateSave() does that.
// Failures follow the failure rule under "dateAddSep".
QString dateAddSep(const QString &text, const DateDisplay &display);

// First and last day of the month of date.
QDate firstDayOfMonth(const QDate &date);
QDate lastDayOfMonth(const QDate &date);

// True when years are entered and shown as ROC years: gCalendar begins with
// "C" or "c".
bool usesRocYears(const DateDisplay &display);

// A western year as the year field shows it: the ROC year when
// usesRocYears(), else the western year, in plain decimal (2006 -> "95").
QString yearText(int westernYear, const DateDisplay &display);

} // namespace rzt
