#pragma once

// Dates as a user types them into a date field, under every display format
// and several separators: what the field's check leaves in the field and
// the storage form the reports then read. The date forms, the field check
// and the batch mode's --from/--to each run this one table.

#include <ostream>
#include <string>

namespace rzt::test {

struct TypedDateCase
{
    const char16_t *calendar; // "Calendar" of the settings file
    const char16_t *dateSep; // "DateSep"
    const char16_t *typed;
    const char16_t *field; // the field's text after its check ("" when emptied)
    const char16_t *stored; // the storage form; "" when the check refuses the text
};

inline constexpr TypedDateCase kTypedDates[] = {
    // ROC dates, two- and three-digit years, typed with or without separators.
    {u"CC/MM/DD", u"/", u"95/03/15", u"95/03/15", u"2006/03/15"},
    {u"CC/MM/DD", u"/", u"950315", u"95/03/15", u"2006/03/15"},
    {u"CC/MM/DD", u"/", u"1140315", u"114/03/15", u"2025/03/15"},
    {u"CC/MM/DD", u"/", u"114/03/15", u"114/03/15", u"2025/03/15"},
    {u"CC/MM/DD", u"/", u"95-03-15", u"95-03-15", u"2006/03/15"},
    {u"CC/MM/DD", u".", u"95.03.15", u"95.03.15", u"2006/03/15"},
    {u"CC/MM/DD", u".", u"1140301", u"114.03.01", u"2025/03/01"},
    {u"CC/MM/DD", u".", u"95/03/15", u"95/03/15", u"2006/03/15"},
    {u"CCMMDD", u"/", u"950301", u"95/03/01", u"2006/03/01"},
    {u"CCMMDD", u"/", u"1140315", u"114/03/15", u"2025/03/15"},
    {u"CCMMDD", u".", u"1140315", u"114.03.15", u"2025/03/15"},
    {u"CCMMDD", u"-", u"95-03-01", u"95-03-01", u"2006/03/01"},
    // Western years, and years of this century.
    {u"YYYY/MM/DD", u"/", u"2025/03/01", u"2025/03/01", u"2025/03/01"},
    {u"YYYY/MM/DD", u"/", u"20250301", u"2025/03/01", u"2025/03/01"},
    {u"YYYY/MM/DD", u".", u"2025.03.01", u"2025.03.01", u"2025/03/01"},
    {u"YYYY/MM/DD", u".", u"20250301", u"2025.03.01", u"2025/03/01"},
    {u"YYYY/MM/DD", u"-", u"2025-03-01", u"2025-03-01", u"2025/03/01"},
    {u"YY/MM/DD", u"/", u"250301", u"25/03/01", u"2025/03/01"},
    {u"YY/MM/DD", u".", u"25.03.01", u"25.03.01", u"2025/03/01"},
    {u"YYMMDD", u"/", u"060315", u"06/03/15", u"2006/03/15"},
    {u"YYMMDD", u".", u"250301", u"25.03.01", u"2025/03/01"},
    // Patterns read what they show.
    {u"yyyy.mm.dd", u"/", u"2025.03.01", u"2025.03.01", u"2025/03/01"},
    {u"dd/mm/yyyy", u".", u"01/03/2025", u"01/03/2025", u"2025/03/01"},
    {u"yyyymmdd", u"/", u"20250301", u"20250301", u"2025/03/01"},
    {u"d.m.yy", u"/", u"1.3.25", u"1.3.25", u"2025/03/01"},
    // Refused: only digits make a year, month or day, and the date must be real.
    {u"CC/MM/DD", u"/", u"-5/03/15", u"-5/03/15", u""},
    {u"CC/MM/DD", u"/", u"+5/03/15", u"+5/03/15", u""},
    {u"CC/MM/DD", u"/", u"1e2/01/01", u"1e2/01/01", u""},
    {u"CC/MM/DD", u"/", u"9e9/01/01", u"9e9/01/01", u""},
    {u"CC/MM/DD", u"/", u"95/02/30", u"95/02/30", u""},
    {u"CC/MM/DD", u"/", u"9503", u"", u""},
    {u"CCMMDD", u"/", u"9e9/01/01", u"9e9/01/01", u""},
    {u"YYYY/MM/DD", u"/", u"-005/03/15", u"-005/03/15", u""},
    {u"YYYY/MM/DD", u"/", u"2025/02/29", u"2025/02/29", u""},
    {u"YY/MM/DD", u"/", u"+5/03/15", u"+5/03/15", u""},
    {u"YYMMDD", u"/", u"1e2/01/01", u"1e2/01/01", u""},
    {u"yyyy.mm.dd", u"/", u"2025/3/1", u"2025/3/1", u""},
    // Refused: only the date separator, "/" and "-" stand between the fields.
    {u"CC/MM/DD", u"/", u"114'11x01", u"", u""},
    {u"CC/MM/DD", u"/", u"114a11b01", u"", u""},
    {u"CC/MM/DD", u"/", u"114 11 01", u"", u""},
    {u"CC/MM/DD", u".", u"114_11_01", u"", u""},
    {u"YYYY/MM/DD", u"/", u"2025_03_01", u"", u""},
};

inline std::string describe(const TypedDateCase &c)
{
    const auto utf8 = [](const char16_t *text) {
        std::string out;
        for (; *text; ++text)
            out += *text < 0x80 ? static_cast<char>(*text) : '?';
        return out;
    };
    return utf8(c.calendar) + " sep \"" + utf8(c.dateSep) + "\" typed \"" + utf8(c.typed) + '"';
}

inline void PrintTo(const TypedDateCase &c, std::ostream *os)
{
    *os << describe(c);
}

} // namespace rzt::test
