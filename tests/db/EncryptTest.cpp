#include "db/Encrypt.h"
#include "shell/GlobalSettings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace rzt;

TEST(EncryptTest, ScramblingTwiceGivesTheTextBack)
{
    for (const QString &text : {QStringLiteral("secret"), QStringLiteral("p@ss;word=1234567"),
                                QStringLiteral("密碼abc"), QString()}) {
        const QString scrambled = Encrypt(text, kPasswordKey);
        EXPECT_EQ(scrambled.size(), text.size());
        if (!text.isEmpty()) {
            EXPECT_NE(scrambled, text);
        }
        EXPECT_EQ(Encrypt(scrambled, kPasswordKey), text);
    }
}

TEST(EncryptTest, CombinesEachCharacterWithTheRepeatedKey)
{
    // 'a' ^ 'R' = 0x33, 'b' ^ 'V' = 0x34.
    EXPECT_EQ(Encrypt(QStringLiteral("ab"), kPasswordKey), QString::fromLatin1("\x33\x34"));
    // A character equal to its key character gives code 0; the seventh
    // character meets the key's first again.
    EXPECT_EQ(Encrypt(QStringLiteral("RV_QOPR"), kPasswordKey), QString(7, QChar(0)));
}

TEST(EncryptTest, AnEmptyKeyIsAFailureThatAnswersEmpty)
{
    test::ScopedRecordingUi ui;
    GlobalSettings saved = globals();
    globals().gErrFile.clear(); // nothing to write to
    EXPECT_EQ(Encrypt(QStringLiteral("abc"), QString()), QString());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains(QLatin1String("(Encrypt)")));
    globals() = saved;
}
