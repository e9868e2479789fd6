/*
 * Checks how InitRZT reads the head office's xxPARAM table through globals().gCnn. A filled
 * ProdAPP ends up upper-cased in gProdAPP, and a filled LogoFile becomes a path into the DAT
 * folder beside the program folder. Empty values, or a dropped table, leave the defaults in place.
 * A dropped table only adds an entry to the error log and shows no message box.
 */
#include "startup/ProgramParameters.h"
#include "db/Connection.h"
#include "db/Dialect.h"

#include "DbTestSupport.h"

#include <gtest/gtest.h>

using namespace rzt;

namespace {

class ProgramParametersTest : public ::testing::Test
{
protected:
    void openHeadOffice(const QString &rows)
    {
        // The head office lives in the suite folder. openHeadOffice must run before InitRZT,
        // because InitRZT reads its parameters through the connection stored here in
        // globals().gCnn.
        const QString file = suite.path(QStringLiteral("HQ.MDB"));
        test::makeSqliteFile(
            file,
            QStringLiteral("create table xxPARAM (ParamID varchar(20), ParamValue varchar(50));")
                + rows);
        globals().gCnn = std::make_shared<db::Connection>(
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file);
        globals().gCnn->open();
        // SetDBType runs only after the connection is open. gLogoFile is set afterwards so that a
        // test can tell whether InitRZT replaced it.
        SetDBType();
        globals().gLogoFile = QStringLiteral("from-settings.bmp");
    }

    test::ScopedRecordingUi ui;
    test::SuiteFolder suite;
};

TEST_F(ProgramParametersTest, ParametersSetProductionFlagAndLogo)
{
    openHeadOffice(
        QStringLiteral("insert into xxPARAM values ('ProdAPP', 'y'), ('LogoFile', 'logo.bmp');"));
    InitRZT(globals());
    // The table holds 'y' and the result is 'Y', so the value is upper-cased.
    EXPECT_EQ(globals().gProdAPP, QStringLiteral("Y"));
    EXPECT_EQ(globals().gLogoFile, suite.programFolder() + QStringLiteral("/../DAT/logo.bmp"));
}

TEST_F(ProgramParametersTest, MissingOrEmptyParametersKeepTheDefaults)
{
    openHeadOffice(QStringLiteral("insert into xxPARAM values ('ProdAPP', ''), ('LogoFile', '');"));
    InitRZT(globals());
    // An empty ProdAPP leaves 'N', and an empty LogoFile keeps the value that openHeadOffice set.
    EXPECT_EQ(globals().gProdAPP, QStringLiteral("N"));
    EXPECT_EQ(globals().gLogoFile, QStringLiteral("from-settings.bmp"));

    // Without a parameter table the lookups only log.
    globals().gCnn->execute(QStringLiteral("drop table xxPARAM"));
    InitRZT(globals());
    EXPECT_EQ(globals().gProdAPP, QStringLiteral("N"));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(suite.errorLog().contains(QLatin1String("(getParamValue)")));
}

} // namespace
