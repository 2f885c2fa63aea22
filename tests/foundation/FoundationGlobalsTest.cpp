/*
 * Checks which windings are shown for a given second-winding selector, and how the program-wide
 * globals are filled at start-up and emptied again. The cases set the globals directly or through
 * InitFoundationGlobals and LoadPrefixTexts. As these globals outlive a test, the fixture resets
 * them after every one.
 */
#include "foundation/FoundationGlobals.h"

#include <gtest/gtest.h>

#include "foundation/BoardServices.h"
#include "foundation/NumberText.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Registry.h"
#include "testkit/TempFolder.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace {

class FoundationGlobalsTest : public ::testing::Test {
protected:
    void TearDown() override { ResetFoundationGlobals(); }
};

TEST_F(FoundationGlobalsTest, WindingsShownFollowTheSecondWindingSelector) {
    struct Case {
        int second;
        int winding;
        bool shown;
    };
    // Selector 0 hides winding 2, selector 1 hides winding 1 and selector 2 hides both; other
    // numbers such as -1, 3 or 5 stay shown.
    const Case cases[] = {
        {0, 0, true}, {0, 1, true},  {0, 2, false}, {0, 5, true},  {1, 0, true},  {1, 1, false},
        {1, 2, true}, {1, -1, true}, {2, 0, true},  {2, 1, false}, {2, 2, false}, {2, 3, true},
    };
    for (const Case& c : cases) {
        g_nSecondWinding = c.second;
        EXPECT_EQ(IsWindingShown(c.winding), c.shown)
            << "second " << c.second << ", winding " << c.winding;
    }
}

TEST_F(FoundationGlobalsTest, StartUpFillsAndTheResetEmptiesThemAgain) {
    testkit::TempFolder dir;
    plat::DataRoot root{dir.Path()};
    plat::DataRootScope rootScope{root};
    plat::Registry registry{root.RegistryFile()};
    plat::RegistryScope registryScope{registry};
    registry.SeedBoardDefaults();
    CFileVersionTable versions;
    FileVersionTableScope versionScope{versions};
    // Must precede InitFoundationGlobals, which takes the firmware version from this table and
    // drops the fourth part: 2, 5, 1, 7 becomes "2.5.1".
    versions.Set(GetModulePath(), {2, 5, 1, 7});

    // A leftover value shows that start-up puts the selector back to 0.
    g_nSecondWinding = 1;
    InitFoundationGlobals();
    EXPECT_EQ(g_nBoardType, 2);
    EXPECT_EQ(g_strFirmwareVersion, L"2.5.1");
    EXPECT_EQ(g_nSecondWinding, 0);

    LoadPrefixTexts();
    EXPECT_EQ(g_strPrefixKilo, L"k");
    ResetFoundationGlobals();
    EXPECT_EQ(g_nBoardType, 0);
    EXPECT_EQ(g_strFirmwareVersion, L"");
    for (const std::wstring* prefix : {&g_strPrefixGiga, &g_strPrefixMega, &g_strPrefixKilo,
                                       &g_strPrefixMilli, &g_strPrefixMicro, &g_strPrefixNano}) {
        EXPECT_EQ(*prefix, L"");
    }
    EXPECT_EQ(ValueUnitFloatText(2500.0f, 0x103, 0, 0), L"2.5 ")
        << "without prefix texts an automatic prefix shows no letter";
}

}  // namespace
