/*
 * Checks the shell's text conversions: turning text into code page 950 bytes and back, with "?"
 * for what it lacks; telling whether bytes are well-formed UTF-8; and parsing encoding names from
 * settings.
 */
#include "shell/Codepage.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace rzt;

TEST(Codepage, Big5BytesAndSubstitution)
{
    // Expected bytes from iconv's CP950 table.
    EXPECT_EQ(toSystemCodepage(QStringLiteral("營收彙總表")),
              QByteArray::fromHex("c0e7a6acb74ac160aaed"));
    // Characters code page 950 lacks become one "?" each, surrogate pairs included.
    EXPECT_EQ(toSystemCodepage(QStringLiteral("aĀ😀b")), QByteArray("a??b"));
    EXPECT_EQ(fromSystemCodepage(QByteArray::fromHex("c0e7a6ac")), QStringLiteral("營收"));
    // With TextEncoding::Utf8, encodeText gives exactly the UTF-8 bytes of the text.
    EXPECT_EQ(encodeText(QStringLiteral("營"), TextEncoding::Utf8), QStringLiteral("營").toUtf8());
}

TEST(Codepage, Utf8Validity)
{
    EXPECT_TRUE(isValidUtf8(QByteArray()));
    EXPECT_TRUE(isValidUtf8(QStringLiteral("營收 ok").toUtf8()));
    EXPECT_FALSE(isValidUtf8(QByteArray::fromHex("c0e7a6ac"))); // Big5 營收
    // A multi-byte sequence that stops before its last byte is invalid.
    EXPECT_FALSE(isValidUtf8(QByteArray("abc\xE7\x87"))); // cut short
}

TEST(Codepage, EncodingNames)
{
    struct Case
    {
        const char *name;
        bool ok;
        TextEncoding encoding;
    };
    // An empty name means Big5. Names are matched with surrounding spaces trimmed and case
    // ignored, and CP950 is taken as Big5. An unknown name is refused.
    const Case cases[] = {
        {"", true, TextEncoding::Big5},       {"big5", true, TextEncoding::Big5},
        {"CP950", true, TextEncoding::Big5},  {"utf-8", true, TextEncoding::Utf8},
        {" UTF8 ", true, TextEncoding::Utf8}, {"latin1", false, TextEncoding::Big5},
    };
    for (const Case &c : cases) {
        TextEncoding encoding = TextEncoding::Big5;
        EXPECT_EQ(parseTextEncoding(QString::fromLatin1(c.name), &encoding), c.ok) << c.name;
        // On refusal the test reads no encoding, since what the out parameter holds then is not
        // asserted.
        if (c.ok) {
            EXPECT_EQ(encoding, c.encoding) << c.name;
        }
    }
}
