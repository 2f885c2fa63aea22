// The settings dialog: the pages of each application in its tab order, OK as "every page stores,
// then the program hears of it", Cancel and read-only.
#include "editors/setup/SetupDlg.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>

#include "editors/dut/DutIds.h"
#include "editors/setup/SetupIds.h"
#include "foundation/ui/MsgDlgIds.h"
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
    const Texts tabs[] = {
        resistance, rise,
        rise,       threeTabs,
        threeTabs,  fourTabs,
        fourTabs,   {L"Measurement", L"Static", L"Dynamic", L"Temperature", L"Miscellaneous"},
        fourTabs};
    for (int app = 0; app < 9; ++app) {
        SCOPED_TRACE(testing::Message() << "application " << app);
        Open(app);
        EXPECT_EQ(driver.Text(Dialog()), L"Setup (App)");
        const Texts shown = Tabs();
        EXPECT_EQ(shown, tabs[app]);
        for (size_t tab = 0; tab < shown.size(); ++tab) {
            SelectTab(static_cast<int>(tab));
            // The sensor readings arrive once a second.
            driver.Advance(1000);
            Shoot("setup/app" + std::to_string(app) + "_tab" + std::to_string(tab));
        }
        driver.Click(Ctl(setup_ids::kCancel));
        EXPECT_EQ(Result(), false);
    }
}

// The groups of controls each application's pages show, each group by one of its controls,
// looked for on every tab: the controls a page shares between applications appear for those
// that use them and for no other.
TEST_F(SetupTest, EachApplicationShowsTheGroupsItUses) {
    struct Group {
        int nCtrl;
        const char* name;
        std::array<bool, 9> shownBy;  // by application id
    };
    constexpr Group kGroups[] = {
        {21201, "winding currents", {1, 1, 1, 1, 0, 0, 0, 1, 0}},
        {21208, "test mode", {1, 1, 1, 0, 0, 0, 0, 0, 0}},
        {21215, "demagnetisation", {0, 0, 0, 1, 0, 0, 0, 0, 0}},
        {21233, "supply", {0, 0, 0, 0, 1, 1, 1, 0, 1}},
        {21261, "supply frequency", {0, 0, 0, 0, 1, 1, 1, 0, 0}},
        {21246, "vector group", {0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {21252, "measuring mode", {0, 0, 0, 0, 0, 1, 0, 1, 0}},
        {21258, "imbalance", {0, 0, 0, 0, 0, 0, 1, 0, 0}},
        {21268, "short circuit by user", {0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {21279, "impedance current", {0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {21301, "automatic recording", {1, 0, 0, 0, 0, 0, 1, 1, 1}},
        {21312, "overwrite or append", {1, 0, 0, 0, 0, 1, 1, 0, 1}},
        {21320, "stability criterion", {1, 0, 0, 0, 0, 0, 0, 1, 0}},
        {21315, "cooling", {0, 1, 1, 0, 0, 0, 0, 0, 0}},
        {21239, "turns ratio data", {0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {21336, "tap changer data", {0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {21405, "tap sequence", {1, 0, 0, 1, 1, 1, 1, 0, 1}},
        {21423, "tap changer motion", {0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {21508, "temperature sensors", {1, 1, 1, 0, 0, 0, 0, 1, 0}},
        {21501, "temperature correction", {1, 0, 0, 0, 0, 0, 0, 1, 0}},
    };
    for (int app = 0; app < 9; ++app) {
        SCOPED_TRACE(testing::Message() << "application " << app);
        Open(app);
        std::array<bool, std::size(kGroups)> seen{};
        const size_t tabs = Tabs().size();
        for (size_t tab = 0; tab < tabs; ++tab) {
            SelectTab(static_cast<int>(tab));
            for (size_t g = 0; g < std::size(kGroups); ++g) {
                const ui::WindowId control = driver.FindCtl(Dialog(), kGroups[g].nCtrl);
                seen[g] = seen[g] || (control != ui::WindowId{} && driver.Visible(control));
            }
        }
        for (size_t g = 0; g < std::size(kGroups); ++g) {
            EXPECT_EQ(seen[g], kGroups[g].shownBy[static_cast<size_t>(app)]) << kGroups[g].name;
        }
        driver.Click(Ctl(setup_ids::kCancel));
    }
}

// OK stores every page and tells the program twice (settings, user settings); Cancel and a
// switch to remote operation store nothing; a reboot asked for elsewhere closes the dialog as
// OK, without storing.
TEST_F(SetupTest, OkStoresCancelAndOtherEndsDoNot) {
    constexpr int kCurrentField = 21205;
    const auto current = [this] {
        return driver.Read<float>([] { return theSetupData->GetCurrent(0); });
    };
    const auto typeCurrent = [this](const std::wstring& amps) {
        OpenKeypad(kCurrentField);
        ASSERT_TRUE(TypeOnKeypad(amps));
    };
    driver.Do([] { theSetupData->SetCurrent(0, 4.0f); });

    struct End {
        const char* name;
        std::function<void()> end;
        std::optional<bool> result;
    };
    const End ends[] = {
        {"Cancel", [this] { driver.Click(Ctl(setup_ids::kCancel)); }, false},
        {"remote switch", [this] { driver.Broadcast(WM_REMOTE_MODE_CHANGED, 1); }, false},
        {"reboot request", [this] { driver.Broadcast(WM_REBOOT_REQUEST); }, true},
    };
    for (const End& e : ends) {
        SCOPED_TRACE(e.name);
        Open(0);
        typeCurrent(L"2");
        e.end();
        EXPECT_EQ(Result(), e.result);
        EXPECT_FLOAT_EQ(current(), 4.0f);
        EXPECT_TRUE(Broadcasts(WM_DATA_CHANGED).empty());
    }

    Open(0);
    typeCurrent(L"2");
    driver.Click(Ctl(setup_ids::kOk));
    EXPECT_EQ(Result(), true);
    EXPECT_FLOAT_EQ(current(), 2.0f);
    ASSERT_EQ(Broadcasts(WM_DATA_CHANGED).size(), 1u);
    EXPECT_EQ(Broadcasts(WM_DATA_CHANGED)[0].w, uintptr_t{DATA_SETTINGS});
    ASSERT_EQ(Broadcasts(WM_USERSETTINGS_CHANGED).size(), 1u);
    EXPECT_EQ(Broadcasts(WM_USERSETTINGS_CHANGED)[0].w, 1u);
    EXPECT_FALSE(driver.FindTop(msg_dlg_ids::kDialog))
        << "no reboot question without a network change";
}

// Read-only (a temperature-rise measurement runs): OK is disabled and the fields are locked,
// the Tap Control page stays operable; Cancel leaves the record as it was.
TEST_F(SetupTest, ReadOnlyLocksTheFieldsAndOk) {
    Open(0, 0, true);
    EXPECT_FALSE(driver.Enabled(Ctl(setup_ids::kOk)));
    EXPECT_TRUE(driver.Enabled(Ctl(setup_ids::kDefineDut)));
    EXPECT_FALSE(driver.Enabled(PageCtl(21205)));
    EXPECT_FALSE(driver.Enabled(PageCtl(21302)));
    EXPECT_TRUE(driver.Enabled(PageCtl(21431))) << "the Tap Control page has no lock";
    EXPECT_FALSE(driver.Enabled(PageCtl(21601)));
    driver.Click(Ctl(setup_ids::kCancel));
    EXPECT_EQ(Result(), false);
}

// Define DUT opens the definition dialog on its first page, in read-only mode too; a definition
// changed while the settings are open reaches every page.
TEST_F(SetupTest, DefineDutOpensTheDefinitionAndPagesFollowIt) {
    Open(0, 0, true);
    driver.Click(Ctl(setup_ids::kDefineDut));
    ASSERT_TRUE(driver.FindTop(dut_ids::kDialog));
    driver.Click(driver.Ctl(driver.Top(dut_ids::kDialog), dut_ids::kCancel));
    EXPECT_FALSE(driver.FindTop(dut_ids::kDialog));
    driver.Do([] { theDutData->SetWindingName(0, L"W1"); });
    driver.Broadcast(WM_DUT_CHANGED, 2, 0);
    EXPECT_EQ(Text(21202), L"W1");
    driver.Click(Ctl(setup_ids::kCancel));
}

// The applications that jump to a page: tab 3 is the Temperature page for the resistance, the
// heat run, the temperature rise and the tap changer; the heat run opens on Rise, then Data.
TEST_F(SetupTest, InitialTabShowsItsPage) {
    for (const int app : {0, 1, 2, 7}) {
        SCOPED_TRACE(testing::Message() << "application " << app);
        Open(app, 3);
        EXPECT_TRUE(driver.Visible(PageCtl(21514))) << "the sensor list";
        driver.Click(Ctl(setup_ids::kCancel));
    }
    Open(2, 1);
    EXPECT_TRUE(driver.Visible(PageCtl(21325))) << "the averaged temperatures";
    driver.Click(Ctl(setup_ids::kCancel));
}

}  // namespace
}  // namespace editors_test
