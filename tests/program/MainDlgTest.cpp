// The main dialog's frame: its controls where they belong, its paint, the application column
// with its scrolling, switching the application and the messages it posts on to the
// applications.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "apps/family/AppFamily.h"
#include "apps/family/AppKeys.h"
#include "foundation/ui/WindowMessages.h"
#include "main/AppDialogs.h"
#include "main/MainDlg.h"
#include "main/MainDlgIds.h"
#include "platform/ui/core/WindowSystem.h"
#include "testrecord/DataGlobals.h"
#include "tests/program/MainDlgFixture.h"
#include "tests/program/MessageProbe.h"

namespace {

using program_test::kAppDialogs;
using program_test::MainDlgTest;
using program_test::MessageProbe;

struct Place {
    int id;
    ui::Rect rect;
};

TEST_F(MainDlgTest, ItsControlsStandWhereTheScreenHasThem) {
    const std::vector<Place> places = {
        {main_ids::kDefinitionLabel, {0, 7, 97, 29}},
        {main_ids::kTestNameLabel, {680, 3, 800, 25}},
        {main_ids::kClockLabel, {680, 25, 800, 47}},
        {main_ids::kConnection0Button, {97, 0, 195, 50}},
        {main_ids::kConnection1Button, {194, 0, 292, 50}},
        {main_ids::kVectorGroup1Button, {291, 0, 389, 50}},
        {main_ids::kConnection2Button, {388, 0, 486, 50}},
        {main_ids::kVectorGroup2Button, {485, 0, 583, 50}},
        {main_ids::kDefinitionButton, {582, 0, 680, 50}},
        {main_ids::kScrollUpButton, {680, 50, 798, 105}},
        {main_ids::kScrollDownButton, {680, 374, 798, 429}},
        {main_ids::SoftKeyId(1), {0, 430, 98, 480}},
        {main_ids::SoftKeyId(2), {97, 430, 195, 480}},
        {main_ids::SoftKeyId(3), {194, 430, 292, 480}},
        {main_ids::SoftKeyId(4), {291, 430, 389, 480}},
        {main_ids::SoftKeyId(5), {388, 430, 486, 480}},
        {main_ids::SoftKeyId(6), {485, 430, 583, 480}},
        {main_ids::SoftKeyId(7), {582, 430, 680, 480}},
        {main_ids::SoftKeyId(8), {679, 430, 800, 480}},
        {main_ids::kAppButtons[APP_RES], {679, 105, 797, 170}},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.id);
        EXPECT_EQ(d.ScreenRect(Ctl(place.id)), place.rect);
        EXPECT_TRUE(d.Visible(Ctl(place.id)));
    }
    // The definition corner shows, the memory indicator does not.
    EXPECT_TRUE(d.Visible(Ctl(main_ids::kDefinitionPicture)));
    EXPECT_FALSE(d.Visible(Ctl(main_ids::kRamLabel)));
    EXPECT_FALSE(d.Visible(Ctl(main_ids::kStorageLabel)));
    EXPECT_FALSE(d.Visible(Ctl(main_ids::kFiller)));

    EXPECT_EQ(d.Pixel({40, 2}), ui::Rgb(189, 192, 197)) << "top bar";
    EXPECT_EQ(d.Pixel({798, 200}), ui::Rgb(137, 137, 158)) << "application column";
    EXPECT_EQ(d.Pixel({10, 0}), ui::Rgb(100, 100, 100)) << "line at the top";
    EXPECT_EQ(d.Pixel({10, 49}), ui::Rgb(100, 100, 100)) << "line under the top bar";
    EXPECT_EQ(d.Pixel({679, 20}), ui::Rgb(100, 100, 100)) << "line left of the test name";
    // The winding buttons show the definition: D, Yn, clock 11, and no third winding.
    EXPECT_EQ(Bitmap(Ctl(main_ids::kConnection0Button)), 2101);
    EXPECT_EQ(Bitmap(Ctl(main_ids::kConnection1Button)), 2103);
    EXPECT_EQ(Bitmap(Ctl(main_ids::kVectorGroup1Button)), 2132);
    EXPECT_EQ(Bitmap(Ctl(main_ids::kConnection2Button)), 2100);
    EXPECT_EQ(Bitmap(Ctl(main_ids::kDefinitionButton)), 2217);
}

struct ColumnStep {
    int press;  // 0: none, else the scroll button
    std::vector<int> shown;
    bool upEnabled;
    bool downEnabled;
};

// Four applications show at a time; the scroll buttons move the column by up to three and stop
// at its ends.
TEST_F(MainDlgTest, TheApplicationColumnScrollsToItsEndsAndNoFurther) {
    const std::vector<ColumnStep> steps = {
        {0, {APP_RES, APP_TR, APP_DEM, APP_VGD}, false, true},
        {main_ids::kScrollDownButton, {APP_VGD, APP_RIS, APP_HR, APP_MB}, true, true},
        {main_ids::kScrollDownButton, {APP_HR, APP_MB, APP_TC, APP_SCI}, true, false},
        {main_ids::kScrollDownButton, {APP_HR, APP_MB, APP_TC, APP_SCI}, true, false},
        {main_ids::kScrollUpButton, {APP_DEM, APP_VGD, APP_RIS, APP_HR}, true, true},
        {main_ids::kScrollUpButton, {APP_RES, APP_TR, APP_DEM, APP_VGD}, false, true},
        {main_ids::kScrollUpButton, {APP_RES, APP_TR, APP_DEM, APP_VGD}, false, true},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        const ColumnStep& step = steps[i];
        if (step.press != 0) {
            // A disabled scroll button passes the press on: pressed where it is all the same.
            const ui::Rect r = d.ScreenRect(Ctl(step.press));
            d.ClickAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        }
        std::vector<std::pair<int, int>> shown;  // top, application
        for (int app = 0; app < APP_COUNT; ++app) {
            const ui::WindowId button = Ctl(main_ids::kAppButtons[static_cast<size_t>(app)]);
            if (d.Visible(button)) {
                const ui::Rect r = d.ScreenRect(button);
                EXPECT_EQ(r.left, 679);
                shown.emplace_back(r.top, app);
            }
        }
        std::sort(shown.begin(), shown.end());
        std::vector<int> apps;
        std::vector<int> tops;
        for (const auto& [top, app] : shown) {
            apps.push_back(app);
            tops.push_back(top);
        }
        EXPECT_EQ(apps, step.shown);
        EXPECT_EQ(tops, (std::vector<int>{105, 173, 241, 309}));
        EXPECT_EQ(d.Enabled(Ctl(main_ids::kScrollUpButton)), step.upEnabled);
        EXPECT_EQ(d.Enabled(Ctl(main_ids::kScrollDownButton)), step.downEnabled);
    }
}

TEST_F(MainDlgTest, AnApplicationButtonMakesItsApplicationTheOneShown) {
    MessageProbe probe(d, m_program.Root().Windows(), {WM_APP_SELECTED});
    d.Click(Ctl(main_ids::kAppButtons[APP_RES]));
    EXPECT_EQ(probe.Count(WM_APP_SELECTED), 0) << "the active application again posts nothing";

    d.Click(Ctl(main_ids::kAppButtons[APP_TR]));
    EXPECT_EQ(probe.Count(WM_APP_SELECTED), 1);
    EXPECT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_TR);
    for (int app = 0; app < APP_COUNT; ++app) {
        SCOPED_TRACE(app);
        EXPECT_EQ(d.Visible(Ctl(kAppDialogs[static_cast<size_t>(app)])), app == APP_TR);
    }
    // The active button joins the working area: selected, its active picture, open on the left.
    const auto tr = d.Describe(Ctl(main_ids::kAppButtons[APP_TR]));
    EXPECT_EQ(tr.at("selected"), L"1");
    EXPECT_EQ(tr.at("bitmap"), L"2006");
    const auto res = d.Describe(Ctl(main_ids::kAppButtons[APP_RES]));
    EXPECT_EQ(res.at("selected"), L"0");
    EXPECT_EQ(res.at("bitmap"), L"2001");
}

struct SelectCase {
    uint32_t message;
    uintptr_t w;
    intptr_t l;
    int expectedApp;
};

TEST_F(MainDlgTest, SelectionMessagesTakeOnlyTheApplicationsTheyMayName) {
    const std::vector<SelectCase> cases = {
        {WM_SELECT_APP, 9, 0, APP_RES},
        {WM_SELECT_APP, static_cast<uintptr_t>(-1), 0, APP_RES},
        {WM_SWITCH_TO_APP, 0, APP_TC, APP_RES},
        {WM_SWITCH_TO_APP, 0, kNoHandOver, APP_RES},
        {WM_SWITCH_TO_APP, 0, APP_HR, APP_HR},
        {WM_SELECT_APP, APP_SCI, 0, APP_SCI},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.message << " " << c.w << " " << c.l);
        d.Broadcast(c.message, c.w, c.l);
        EXPECT_EQ(d.Read<int>([] { return g_nActiveApp; }), c.expectedApp);
    }
}

// Counts how often each of the nine application dialogs, the hidden ones too, takes each of the
// messages broadcast (with wParam 1, or 0 for WM_TEMP_MEAS_RUNNING).
class PostedOnTest : public MainDlgTest {
protected:
    void Broadcast(const std::vector<uint32_t>& messages) {
        std::array<ui::WindowId, APP_COUNT> dialogs;
        for (int app = 0; app < APP_COUNT; ++app) {
            dialogs[static_cast<size_t>(app)] = Ctl(kAppDialogs[static_cast<size_t>(app)]);
        }
        d.Do([&] {
            for (int app = 0; app < APP_COUNT; ++app) {
                ui::Window* dialog =
                    m_program.Root().Windows().Find(dialogs[static_cast<size_t>(app)]);
                ASSERT_NE(dialog, nullptr);
                for (const uint32_t message : messages) {
                    dialog->OnMessage(message, [this, app, message](const ui::Message&) {
                        ++m_counts[static_cast<size_t>(app)][message];
                        return intptr_t{0};
                    });
                }
            }
        });
        for (const uint32_t message : messages) {
            d.Broadcast(message, message == WM_TEMP_MEAS_RUNNING ? 0 : 1, 0);
        }
    }

    [[nodiscard]] int Count(int app, uint32_t message) {
        return d.Read<int>([&] { return m_counts[static_cast<size_t>(app)][message]; });
    }

private:
    std::array<std::map<uint32_t, int>, APP_COUNT> m_counts;
};

// The broadcasts the applications follow reach each of the nine once, the hidden ones too; the
// ones the main dialog keeps to itself reach none.
TEST_F(PostedOnTest, PostsOnToEveryApplicationExactlyTheMessagesTheyFollow) {
    const std::vector<uint32_t> messages = {WM_RIS_DATASET_CHANGED,     WM_RES_TOGGLE_SELECT_ALL,
                                            WM_TEST_NAME_CHANGED,       WM_FILE_COMMAND,
                                            WM_REFRESH_WINDING_BUTTONS, WM_TEMP_MEAS_RUNNING};
    Broadcast(messages);
    for (int app = 0; app < APP_COUNT; ++app) {
        for (const uint32_t message : messages) {
            SCOPED_TRACE(testing::Message() << "application " << app << " message " << message);
            EXPECT_EQ(Count(app, message), IsRepostedToApps(message) ? 1 : 0);
        }
    }
}

// The main dialog routes each request that a row of the family names: while an
// application without requests of its own is active, each reaches every application dialog once.
TEST_F(PostedOnTest, RoutesEveryRequestTheRowsName) {
    std::vector<uint32_t> messages;
    for (const CAppFamilyMember* member : AppFamily()) {
        for (const AppRequest& request : member->keys.requests) {
            messages.push_back(request.message);
        }
    }
    ASSERT_FALSE(messages.empty());
    d.Do([] { g_pMainDlg->SelectApp(APP_VGD); });
    Broadcast(messages);
    for (int app = 0; app < APP_COUNT; ++app) {
        for (const uint32_t message : messages) {
            SCOPED_TRACE(testing::Message() << "application " << app << " message " << message);
            EXPECT_EQ(Count(app, message), 1);
        }
    }
}

}  // namespace
