/*
 * Checks CriteriaMemory over a SettingsStore file in a temporary folder. CriteriaSet::of turns a
 * window's ReportCriteria into a set under one date display, and rememberLast and the preset calls
 * keep sets in the store. applyTo puts a set back into a window under any display. The first test
 * follows one set through the store and back, and the second covers preset names, how they match
 * and which are refused.
 */
#include "reports/CriteriaMemory.h"
#include "reports/ReportCriteria.h"
#include "shell/Failure.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rzt;
using namespace rzt::reports;

namespace {

// The first field is the date pattern and the second is the separator the window shows, so
// kWestern turns 2026/11/01 into 2026-11-01.
const DateDisplay kRoc {QStringLiteral("CC/MM/DD"), QStringLiteral("/")};
const DateDisplay kWestern {QStringLiteral("YYYY/MM/DD"), QStringLiteral("-")};

// What the window shows comes back after a round trip through the store,
// also under another calendar, and store codes that the value's own syntax
// uses come back whole.
TEST(CriteriaMemoryTest, ASetComesBackAsItWasKeptWhateverItHolds)
{
    QTemporaryDir dir;
    CriteriaMemory memory(SettingsStore(dir.filePath(QStringLiteral("settings.ini"))));
    ReportCriteria criteria;
    // Minguo year 115 is 2026 (115 + 1911), the form the set keeps below.
    criteria.txtDateB = QStringLiteral("115/11/01");
    criteria.txtDateE = QStringLiteral("115/11/30");
    criteria.txtYear = QStringLiteral("115");
    // Each code holds a character that fromText's percent-encoded key=value pairs joined by &
    // depend on (&, =, %, +, blank), or a non-Latin letter.
    for (const QString &code : {QStringLiteral("S01"), QStringLiteral("A&B=1"),
                                QStringLiteral("店,2%"), QStringLiteral("x+y z")}) {
        criteria.fgStore.appendRow(QString());
        criteria.fgStore.setText(criteria.fgStore.rowCount() - 1, 0, code);
    }
    criteria.chkInvDetailWithRZT = true;
    const CriteriaSet kept = CriteriaSet::of(criteria, kRoc);
    EXPECT_EQ(kept.dateB, QStringLiteral("2026/11/01"));
    EXPECT_EQ(kept.year, 2026);
    memory.rememberLast(kept);

    const std::optional<CriteriaSet> last = CriteriaMemory(memory).last();
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, kept);
    ReportCriteria shown;
    last->applyTo(shown, kWestern);
    EXPECT_EQ(shown.txtDateB, QStringLiteral("2026-11-01"));
    EXPECT_EQ(shown.txtDateE, QStringLiteral("2026-11-30"));
    EXPECT_EQ(shown.txtYear, QStringLiteral("2026"));
    // The grid keeps one row ahead of the codes, so four codes give five rows, with S01 at row 1.
    ASSERT_EQ(shown.fgStore.rowCount(), 5);
    EXPECT_EQ(shown.fgStore.text(2, 0), QStringLiteral("A&B=1"));
    EXPECT_EQ(shown.fgStore.text(3, 0), QStringLiteral("店,2%"));
    EXPECT_EQ(shown.fgStore.text(4, 0), QStringLiteral("x+y z"));
    EXPECT_FALSE(shown.chkAddFree);
    EXPECT_TRUE(shown.chkInvDetailWithRZT);

    // Empty fields stay empty; a value that is not a set gives none.
    ReportCriteria empty;
    EXPECT_EQ(CriteriaSet::of(empty, kRoc), CriteriaSet());
    EXPECT_FALSE(CriteriaSet::fromText(QStringLiteral("garbage")));
    // February 30 is no date, so the parsed set keeps dateB empty instead of giving no set.
    EXPECT_EQ(CriteriaSet::fromText(QStringLiteral("from=2026%2F02%2F30&to=x&year=0"))->dateB,
              QString());
}

TEST(CriteriaMemoryTest, PresetsAreSavedReplacedAndRemovedByName)
{
    QTemporaryDir dir;
    CriteriaMemory memory(SettingsStore(dir.filePath(QStringLiteral("settings.ini"))));
    EXPECT_TRUE(memory.presetNames().isEmpty());
    CriteriaSet night;
    night.stores = {QStringLiteral("S01")};
    CriteriaSet month;
    month.dateB = QStringLiteral("2026/11/01");
    // Blanks around a name are dropped and names match regardless of case, so the third save
    // replaces this one under its own spelling.
    memory.savePreset(QStringLiteral(" 夜間[1]=a "), night);
    memory.savePreset(QStringLiteral("月報"), month);
    memory.savePreset(QStringLiteral("夜間[1]=A"), month);
    EXPECT_EQ(memory.presetNames(),
              (QStringList {QStringLiteral("月報"), QStringLiteral("夜間[1]=A")}));
    EXPECT_EQ(memory.preset(QStringLiteral("夜間[1]=a")), month);
    // Only whole names match, so a prefix finds nothing.
    EXPECT_FALSE(memory.preset(QStringLiteral("夜間")));
    memory.removePreset(QStringLiteral("月報"));
    EXPECT_EQ(memory.presetNames(), QStringList {QStringLiteral("夜間[1]=A")});
    // The last criteria are no preset.
    memory.rememberLast(night);
    EXPECT_EQ(memory.presetNames().size(), 1);

    // The refused names are: empty, only blanks, 41 characters, and one with a line break. Each
    // gives a fault text and makes savePreset throw.
    for (const QString &bad :
         {QString(), QStringLiteral("  "), QString(41, u'x'), QStringLiteral("a\nb")}) {
        EXPECT_FALSE(CriteriaMemory::presetNameFault(bad).isEmpty());
        EXPECT_THROW(memory.savePreset(bad, night), Failure);
    }
}

} // namespace
