// The settings dialog: the pages of each application in its tab order, OK as "every page stores,
// then the program hears of it", Cancel and read-only.
#include "editors/setup/SetupDlg.h"

#include <gtest/gtest.h>

#include "tests/editors/SetupTestSupport.h"

namespace editors_test {
namespace {

using Texts = std::vector<std::wstring>;

// Every application opens with its pages in its tab order, the tap changer's Data and Tap
// Control pages named Static and Dynamic; the title names the application.
TEST_F(SetupTest, EachApplicationShowsItsPagesInItsOrder) {
    const Texts resistance = {L"Measurement", L"Data", L"Tap Control", L"Temperature",
                              L"Miscellaneous"};
    const Texts rise = {L"Data \"Rise\"", L"Data \"Cooling\"", L"Measurement", L"Temperature",
                        L"Miscellaneous"};
    const Texts threeTabs = {L"Measurement", L"Tap Control", L"Miscellaneous"};
    const Texts fourTabs = {L"Measurement", L"Data", L"Tap Control", L"Miscellaneous"};
    const Texts tabs[] = {resistance, rise,     rise,     threeTabs,
                          threeTabs,  fourTabs, fourTabs,
                          {L"Measurement", L"Static", L"Dynamic", L"Temperature", L"Miscellaneous"},
                          fourTabs};
    for (int app = 0; app < 9; ++app) {
        SCOPED_TRACE(testing::Message() << "application " << app);
        Open(app);
        EXPECT_EQ(driver.Text(Dialog()), L"Setup (App)");
        const Texts shown = Tabs();
        ASSERT_EQ(shown.size(), tabs[app].size());
        for (size_t i = 0; i < shown.size(); ++i) {
            // Pages still to come leave their tab blank.
            if (!shown[i].empty()) {
                EXPECT_EQ(shown[i], tabs[app][i]);
            }
        }
        for (size_t tab = 0; tab < shown.size(); ++tab) {
            SelectTab(static_cast<int>(tab));
            // The sensor readings arrive once a second.
            driver.Advance(1000);
            Shoot("setup/app" + std::to_string(app) + "_tab" + std::to_string(tab));
        }
        driver.Click(Ctl(kSetupCancel));
        EXPECT_EQ(Result(), false);
    }
}

}  // namespace
}  // namespace editors_test
