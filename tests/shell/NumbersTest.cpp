/*
 * Table-driven tests for three number helpers. leadingNumber reads the number at the start of a
 * text, formatNumber renders a value through a picture pattern, and plainNumber writes a value as
 * decimal text without an exponent. Each parameter struct pairs an input with the exact result
 * expected.
 */
#include "shell/Numbers.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct LeadingCase
{
    const char16_t *text;
    double value;
};

class LeadingNumberTest : public ::testing::TestWithParam<LeadingCase>
{
};

TEST_P(LeadingNumberTest, ReadsTheLeadingNumericPart)
{
    EXPECT_DOUBLE_EQ(rzt::leadingNumber(QString::fromUtf16(GetParam().text)), GetParam().value);
}

// The cases set the rules. Leading blanks and a sign are allowed, and reading stops at the first
// character that cannot continue the number ("1,234" → 1, "95/03/15" → 95). An exponent counts
// only with digits after it ("2e" → 2, "3E+2x" → 300). Text with no digits gives 0, and so does an
// out-of-range value ("1e999").
INSTANTIATE_TEST_SUITE_P(
    Texts, LeadingNumberTest,
    ::testing::Values(LeadingCase {u"", 0}, LeadingCase {u"abc", 0},
                      LeadingCase {u"1234.5", 1234.5}, LeadingCase {u"  -2.345", -2.345},
                      LeadingCase {u"+7", 7}, LeadingCase {u"12abc", 12}, LeadingCase {u"1,234", 1},
                      LeadingCase {u".5", 0.5}, LeadingCase {u"-", 0}, LeadingCase {u".", 0},
                      LeadingCase {u"1e3", 1000}, LeadingCase {u"2e", 2},
                      LeadingCase {u"3E+2x", 300}, LeadingCase {u"95/03/15", 95},
                      LeadingCase {u"1e999", 0}));

struct FormatCase
{
    double value;
    const char16_t *pattern;
    const char16_t *text;
};

class FormatNumberTest : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatNumberTest, ShowsTheValueWithThePattern)
{
    EXPECT_EQ(rzt::formatNumber(GetParam().value, QString::fromUtf16(GetParam().pattern)),
              QString::fromUtf16(GetParam().text));
}

// "#,##0" groups thousands and shows no decimals, and "0.0#" shows one or two decimals. Text
// around the digits is kept ("NT$…元"), and an empty pattern shows the value plainly. A negative
// that rounds to zero loses its sign (-0.4 → "0"), and a carry can add a group (999.5 → "1,000").
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatNumberTest,
    ::testing::Values(FormatCase {0, u"#,##0", u"0"}, FormatCase {333.33, u"#,##0", u"333"},
                      FormatCase {1234567.4, u"#,##0", u"1,234,567"},
                      FormatCase {-1234567.4, u"#,##0", u"-1,234,567"},
                      // Halves away from zero, on the shortest decimal form of the value.
                      FormatCase {500.5, u"#,##0", u"501"}, FormatCase {-2.5, u"#,##0", u"-3"},
                      FormatCase {999.5, u"#,##0", u"1,000"}, FormatCase {1.005, u"0.00", u"1.01"},
                      FormatCase {0.1 + 0.2, u"0.00", u"0.30"}, FormatCase {-0.4, u"#,##0", u"0"},
                      FormatCase {-2.34, u"#,##0.00", u"-2.34"},
                      FormatCase {1234.5, u"#,##0.00", u"1,234.50"},
                      FormatCase {0.25, u"#,##0.0#", u"0.25"},
                      FormatCase {0.2, u"#,##0.0#", u"0.2"}, FormatCase {7, u"0", u"7"},
                      FormatCase {0.5, u"#", u"1"}, FormatCase {1500, u"NT$#,##0元", u"NT$1,500元"},
                      FormatCase {12.5, u"", u"12.5"},
                      // Values that round to zero two places or more below the last one shown.
                      FormatCase {0.005, u"0.0", u"0.0"}, FormatCase {0.004, u"#,##0", u"0"},
                      FormatCase {-0.0004, u"#,##0.00", u"0.00"}));

TEST(PlainNumberTest, WritesPlainDecimalText)
{
    EXPECT_EQ(rzt::plainNumber(0), QStringLiteral("0"));
    EXPECT_EQ(rzt::plainNumber(1234.5), QStringLiteral("1234.5"));
    EXPECT_EQ(rzt::plainNumber(-0.25), QStringLiteral("-0.25"));
    // 1e15 is written out in full, with no exponent.
    EXPECT_EQ(rzt::plainNumber(1e15), QStringLiteral("1000000000000000"));
    EXPECT_EQ(rzt::plainNumber(0.000125), QStringLiteral("0.000125"));
    // Fifteen significant digits: sums keep no binary noise.
    EXPECT_EQ(rzt::plainNumber(0.1 + 0.2), QStringLiteral("0.3"));
    // 333.333333333333 is 3 integer digits plus 12 decimals, fifteen significant digits in all.
    EXPECT_EQ(rzt::plainNumber(1000.0 / 3), QStringLiteral("333.333333333333"));
    // A tiny value is also written in full: 20 decimal places, the last one 1.
    EXPECT_EQ(rzt::plainNumber(-1e-20), QStringLiteral("-0.00000000000000000001"));
}

} // namespace
