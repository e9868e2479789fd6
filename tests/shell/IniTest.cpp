/*
 * Checks ReadIni against a settings file written once in Big5 and once in UTF-8. Section and key
 * names match without regard to case, values lose surrounding blanks and one pair of matching
 * quotes, a key is looked up only in its own section, and values longer than 255 characters are
 * cut. SetUp writes the file in the encoding under test before each parameterized test reads it.
 * Two plain tests cover a missing file and a UTF-8 byte order mark.
 */
#include "shell/Ini.h"
#include "shell/Codepage.h"

#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rzt;

namespace {

// CRLF line ends throughout. SetUp fills %1 with longValue. The [other] section has a CustName
// that must not be found when [param] is asked for, and the blanks around the custname value test
// trimming.
const QString kSettings = QStringLiteral("; suite settings\r\n"
                                         "[other]\r\n"
                                         "CustName=wrong section\r\n"
                                         "[param]\r\n"
                                         "custname =  好味道烘焙坊  \r\n"
                                         "Calendar=\"CC/MM/DD\"\r\n"
                                         "DateSep='.'\r\n"
                                         "Half=\"open\r\n"
                                         "Empty=\r\n"
                                         "NoEquals\r\n"
                                         "Long=%1\r\n"
                                         "[PARAM2]\r\n"
                                         "AmtFmt=#,##0.00\r\n");

class IniTest : public ::testing::TestWithParam<TextEncoding>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("IDPARAM.INI"));
        // 300 characters with 店 at positions 0, 10, …, 290 (30 of them). In both encodings the
        // value therefore takes more bytes than characters, so the 255 limit is shown to count
        // characters.
        longValue = QString(300, QLatin1Char('x'));
        for (int i = 0; i < 300; i += 10)
            longValue[i] = QChar(u'店');
        // The whole text, long value included, is encoded in the test's encoding, so every lookup
        // below also checks the decoding.
        test::writeAll(file, encodeText(kSettings.arg(longValue), GetParam()));
    }

    QString read(const char *section, const char *key) const
    {
        // Section and key go in as Latin-1, which covers every name used by these tests.
        return ReadIni(file, QLatin1String(section), QLatin1String(key));
    }

    QTemporaryDir dir;
    QString file;
    QString longValue;
};

TEST_P(IniTest, ReadsValuesAsWritten)
{
    struct Case
    {
        const char *section;
        const char *key;
        QString expected;
    };
    const Case cases[] = {
        {"PARAM", "CustName", QStringLiteral("好味道烘焙坊")}, // lower-case names, blanks trimmed
        {"Param", "CALENDAR", QStringLiteral("CC/MM/DD")}, // double quotes removed
        {"PARAM", "DateSep", QStringLiteral(".")}, // single quotes removed
        {"PARAM", "Half", QStringLiteral("\"open")}, // an unpaired quote stays
        {"PARAM", "Empty", QString()},
        {"PARAM", "NoEquals", QString()},
        {"PARAM", "AmtFmt", QString()}, // only in [PARAM2]
        {"PARAM2", "AmtFmt", QStringLiteral("#,##0.00")},
        {"PARAM", "Missing", QString()},
        {"Nowhere", "CustName", QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(read(c.section, c.key), c.expected) << c.section << "/" << c.key;
}

TEST_P(IniTest, LongValuesAreCutTo255Characters)
{
    const QString value = read("PARAM", "Long");
    // 255 of the 300 characters remain, and the cut keeps the start: left(255) also ends on an 'x'
    // just after the 店 at position 250.
    EXPECT_EQ(value.size(), 255);
    EXPECT_EQ(value, longValue.left(255));
}

INSTANTIATE_TEST_SUITE_P(Encodings, IniTest,
                         ::testing::Values(TextEncoding::Big5, TextEncoding::Utf8),
                         [](const ::testing::TestParamInfo<TextEncoding> &param) {
                             // Gives each instance a readable name in test output
                             // (IniTest/Encodings.Big5, …/Utf8).
                             return param.param == TextEncoding::Big5 ? "Big5" : "Utf8";
                         });

TEST(Ini, MissingFileGivesEmptyText)
{
    // The folder does not exist, so the file cannot be opened; the result is an empty string, not
    // an error.
    EXPECT_EQ(ReadIni(QStringLiteral("/nonexistent/IDPARAM.INI"), QStringLiteral("PARAM"),
                      QStringLiteral("CustName")),
              QString());
}

TEST(Ini, Utf8WithByteOrderMark)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.ini"));
    // A UTF-8 byte order mark comes before the first section header, with LF line ends. The lookup
    // only succeeds if the mark is not taken into the name "[PARAM]".
    test::writeAll(file, "\xEF\xBB\xBF[PARAM]\nCustName=" + QStringLiteral("總部").toUtf8() + "\n");
    EXPECT_EQ(ReadIni(file, QStringLiteral("param"), QStringLiteral("custname")),
              QStringLiteral("總部"));
}

} // namespace
