// The soft keys as the family gives them: the tests' own member of the family shows, allows and
// does on its keys what its row says, and offers Start as its start check answers.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "shell/ProgramState.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/SetupData.h"
#include "tests/apps/AppRig.h"
#include "tests/apps/FamilyTestMember.h"

namespace apps_test {
namespace {

constexpr int kFamilyKeysStatusMeasuring = 104;

using Enabled = std::array<bool, 6>;

class FamilyKeys : public AppRig {
protected:
    // The application of `member` made and active, in the default view.
    CFamilyTestApp& Make(const CAppFamilyMember& member = kFamilyTestMember) {
        CFamilyTestApp& app = MakeProbe<CFamilyTestApp>(member);
        driver.Do([] { g_nViewMode = VIEW_DEFAULT; });
        Select(kFamilyTestApp);
        return app;
    }
    [[nodiscard]] KeyFunction Function(const CAppDialog& app, int key) {
        return driver.Read<KeyFunction>([&] { return app.FunctionOfKey(key); });
    }
    [[nodiscard]] Enabled EnabledIn(CAppDialog& app, const KeyContext& context) {
        return driver.Read<Enabled>([&] { return app.EnabledKeys(context); });
    }
    [[nodiscard]] uint32_t ViewMode() {
        return driver.Read<uint32_t>([] { return g_nViewMode; });
    }
};

// Idle, the keys are the row's: its start, the family's Stop, its key 3, the tap keys and the
// view key of its first view.
TEST_F(FamilyKeys, IdleTheKeysAreTheRowsOwn) {
    CFamilyTestApp& app = Make();
    constexpr KeyFunction kToTheCurve{{2, kKeyBmpCurve}, WM_VIEW_MODE_CHANGED, KeyAction::NextView};
    const std::array<KeyFunction, 6> expected = {kKeyStartTimer, kKeyStop,  kKeyStopOnKey3,
                                                 kKeyTapDown,    kKeyTapUp, kToTheCurve};
    for (int key = 1; key <= 6; ++key) {
        EXPECT_EQ(Function(app, key), expected[static_cast<size_t>(key - 1)]) << "key " << key;
    }
    EXPECT_EQ(Function(app, 7), kKeyNone);
}

// Other rows, other keys: the data-set keys, no key 3 and no view key.
TEST_F(FamilyKeys, TheRowChoosesTheSideKeysAndWhetherThereIsAViewKey) {
    static constexpr CAppFamilyMember kMember =
        WithKeys({.sideKeys = SideKeys::DataSets, .views = {}});
    CFamilyTestApp& app = Make(kMember);
    EXPECT_EQ(Function(app, 1), kKeyStart);
    EXPECT_EQ(Function(app, 3), kKeyNone);
    EXPECT_EQ(Function(app, 4), kKeyDataSetDown);
    EXPECT_EQ(Function(app, 5), kKeyDataSetUp);
    EXPECT_EQ(Function(app, 6), kKeyNone);
    EXPECT_EQ(driver.Read<uint32_t>([&] { return app.NextViewMode(); }), VIEW_DEFAULT);
    const Enabled enabled = EnabledIn(app, {});
    EXPECT_FALSE(enabled[3]) << "the data sets are the application's own to step";
    EXPECT_FALSE(enabled[4]);
    EXPECT_FALSE(enabled[5]) << "no view key";
}

// The view key in one view mode: its face, the mode once the key was asked (a mode the
// application lacks becomes its first), and the mode a press goes to.
struct ViewRow {
    uint32_t mode;
    KeyFace face;
    uint32_t modeAfter;
    uint32_t next;
};

struct ViewCase {
    const char* name;
    CAppFamilyMember member;
    std::vector<ViewRow> rows;
};

class ViewKey : public FamilyKeys, public ::testing::WithParamInterface<ViewCase> {};

// Each view shows the key to the next: round the views backwards from the default one.
TEST_P(ViewKey, ShowsAndGoesToTheNextView) {
    const ViewCase& c = GetParam();
    CFamilyTestApp& app = Make(c.member);
    for (const ViewRow& row : c.rows) {
        SCOPED_TRACE(row.mode);
        driver.Do([&] { g_nViewMode = row.mode; });
        EXPECT_EQ(Function(app, 6).face, row.face);
        EXPECT_EQ(ViewMode(), row.modeAfter);
        EXPECT_EQ(driver.Read<uint32_t>([&] { return app.NextViewMode(); }), row.next);
    }
}

INSTANTIATE_TEST_SUITE_P(FamilyKeys, ViewKey,
                         ::testing::ValuesIn(std::vector<ViewCase>{
                             {"TwoViews",
                              WithKeys({.views = kTwoViews}),
                              {{VIEW_DEFAULT, {1, kKeyBmpList}, VIEW_DEFAULT, VIEW_LIST},
                               {VIEW_LIST, {0, kKeyBmpGraphic}, VIEW_LIST, VIEW_DEFAULT},
                               {VIEW_CURVE, {1, kKeyBmpList}, VIEW_DEFAULT, VIEW_LIST}}},
                             {"WithCurve",
                              WithKeys({.views = kViewsWithCurve}),
                              {{VIEW_DEFAULT, {2, kKeyBmpCurve}, VIEW_DEFAULT, VIEW_CURVE},
                               {VIEW_LIST, {0, kKeyBmpGraphic}, VIEW_LIST, VIEW_DEFAULT},
                               {VIEW_CURVE, {1, kKeyBmpList}, VIEW_CURVE, VIEW_LIST}}},
                             {"WithPhaseCurves",
                              WithKeys({.views = kViewsWithPhaseCurves}),
                              {{VIEW_DEFAULT, {3, kKeyBmpCurve}, VIEW_DEFAULT, VIEW_CURVE},
                               {VIEW_LIST, {4, kKeyBmpCurve}, VIEW_LIST, VIEW_DEFAULT},
                               {VIEW_CURVE, {1, kKeyBmpList}, VIEW_CURVE, VIEW_LIST}}},
                         }),
                         [](const auto& row) { return std::string(row.param.name); });

struct EnableCase {
    const char* name;
    KeyContext context;
    Enabled enabled;
};

class Enabling : public FamilyKeys, public ::testing::WithParamInterface<EnableCase> {};

// Start needs a ready start check and neither a run nor the lock; a Stop key, on key 2 or 3,
// needs a run that was neither stopped nor failed; the view key is always there.
TEST_P(Enabling, FollowsTheRunState) {
    const EnableCase& c = GetParam();
    CFamilyTestApp& app = Make();
    EXPECT_EQ(EnabledIn(app, c.context), c.enabled);
}

INSTANTIATE_TEST_SUITE_P(
    FamilyKeys, Enabling,
    ::testing::ValuesIn(std::vector<EnableCase>{
        {"Idle", {}, {true, false, false, false, false, true}},
        {"Locked", {.locked = true}, {false, false, false, false, false, true}},
        {"Busy", {.busy = true}, {false, true, true, false, false, true}},
        {"Stopped", {.busy = true, .aborted = true}, {false, false, false, false, false, true}},
        {"Failed", {.busy = true, .error = true}, {false, false, false, false, false, true}},
    }),
    [](const auto& row) { return std::string(row.param.name); });

// Which start codes count, and whether the lock holds the application, are the row's.
TEST_F(FamilyKeys, TheRowSaysWhatCountsAsReady) {
    static constexpr CAppFamilyMember kWarningsOnly = WithKeys({.readyCodes = {3}});
    static constexpr CAppFamilyMember kLockIgnored = WithKeys({.lock = LockCheck::No});
    const struct {
        const CAppFamilyMember& member;
        KeyContext context;
        bool start;
    } cases[] = {
        {kWarningsOnly, {}, false},
        {kLockIgnored, {.locked = true}, true},
    };
    for (const auto& c : cases) {
        CFamilyTestApp& app = Make(c.member);
        EXPECT_EQ(EnabledIn(app, c.context)[0], c.start) << &c - cases;
    }
}

// The member's start check decides Start through the row's ready codes, and its hint shows while
// the cause lasts: a tap changer without an actual tap holds the start, a full store only warns.
TEST_F(FamilyKeys, StartFollowsTheMembersStartCheck) {
    CFamilyTestApp& app = Make();
    const std::wstring noTap = L"No actual tap defined !";
    const std::wstring noSpace =
        L"No enough space for saving ! The measured data will not be stored !";
    const struct {
        const char* name;
        void (*change)();
        bool start;
        std::wstring hint;
    } steps[] = {
        {"nothing missing", [] {}, true, L""},
        {"a tap changer without an actual tap",
         [] {
             GiveTapChanger(0, {kTapNormal, kTapNormal});
         },
         false, noTap},
        {"its actual tap given", [] { theMeasStatus->SetTap(0, 1); }, true, L""},
        {"the store full",
         [] { TheFamilyTestStore().records.resize(static_cast<size_t>(kFamilyTestCapacity)); },
         true, noSpace},
        {"a record deleted", [] { TheFamilyTestStore().records.pop_back(); }, true, L""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        driver.Do(step.change);
        EXPECT_EQ(EnabledIn(app, {})[0], step.start);
        EXPECT_EQ(Text(app, kFamilyTestFrame.nAlarm), step.hint);
        EXPECT_EQ(Shown(app, kFamilyTestFrame.nAlarm), !step.hint.empty());
    }
}

struct MeasuringCase {
    const char* name;
    CAppFamilyMember member;
    KeyFunction key1;
    bool enabledWhileBusy;
};

class WhileMeasuring : public FamilyKeys, public ::testing::WithParamInterface<MeasuringCase> {};

// While the application measures, a row that records turns its start into Record, which takes
// on the run without a start check (but not under the lock); without recording the key stays a
// start, off while busy.
TEST_P(WhileMeasuring, Key1RecordsWhereTheRowSaysSo) {
    const MeasuringCase& c = GetParam();
    CFamilyTestApp& app = Make(c.member);
    SetStatus(kFamilyKeysStatusMeasuring);
    driver.Advance(50);
    ASSERT_TRUE(driver.Read<bool>([&] { return app.IsMeasuring(); }));
    EXPECT_EQ(Function(app, 1), c.key1);
    EXPECT_EQ(EnabledIn(app, {.busy = true})[0], c.enabledWhileBusy);
    EXPECT_FALSE(EnabledIn(app, {.busy = true, .locked = true})[0]);
}

INSTANTIATE_TEST_SUITE_P(FamilyKeys, WhileMeasuring,
                         ::testing::ValuesIn(std::vector<MeasuringCase>{
                             {"Recording", kFamilyTestMember, kKeyRecord, true},
                             {"NotRecording", WithKeys({}), kKeyStart, false},
                         }),
                         [](const auto& row) { return std::string(row.param.name); });

// The tap keys step the tap-control winding's tap while nothing runs, and rest at its ends.
TEST_F(FamilyKeys, TheTapKeysFollowTheTapOfTheTapControlWinding) {
    CFamilyTestApp& app = Make();
    const auto tapKeys = [&](const KeyContext& context) {
        const Enabled enabled = EnabledIn(app, context);
        return std::array<bool, 2>{enabled[3], enabled[4]};
    };
    EXPECT_EQ(tapKeys({}), (std::array<bool, 2>{false, false})) << "no tap-control winding";
    driver.Do([] {
        GiveTapChanger(0, {kTapNormal, kTapNormal, kTapNormal});
        theSetupData->SetTapControlWinding(0);
    });
    EXPECT_EQ(tapKeys({}), (std::array<bool, 2>{false, false})) << "no actual tap";
    const struct {
        int tap;
        std::array<bool, 2> enabled;
    } taps[] = {{0, {false, true}}, {1, {true, true}}, {2, {true, false}}};
    for (const auto& t : taps) {
        driver.Do([&] { theMeasStatus->SetTap(0, t.tap); });
        EXPECT_EQ(tapKeys({}), t.enabled) << "tap " << t.tap;
        EXPECT_EQ(tapKeys({.busy = true}), (std::array<bool, 2>{false, false})) << t.tap;
    }
}

struct FamilyKeysRequestCase {
    const char* name;
    CAppFamilyMember member;
    void (CAppDialog::*request)();
    // Busy set, and cleared again as the instrument refuses the run.
    bool placesStart;
    bool pausedAfter;
};

class Requests : public FamilyKeys, public ::testing::WithParamInterface<FamilyKeysRequestCase> {};

// A start clears the operator's stop and the pause and sets busy, on which the active application
// starts its run; a resume does so only where the row resumes, and keeps the pause where it says.
TEST_P(Requests, PlaceTheStartAsTheRowSays) {
    const FamilyKeysRequestCase& c = GetParam();
    CFamilyTestApp& app = Make(c.member);
    driver.Do([&] {
        app.runs = CFamilyTestApp::Runs::Refused;
        theMeasStatus->SetAborted(true);
        theMeasStatus->SetPaused(true);
        (app.*c.request)();
    });
    EXPECT_EQ(Broadcasts(WM_BUSY_CHANGED).size(), c.placesStart ? 2u : 0u);
    EXPECT_EQ(driver.Read<bool>([] { return theMeasStatus->IsAborted(); }), !c.placesStart);
    EXPECT_EQ(driver.Read<bool>([] { return theMeasStatus->IsPaused(); }), c.pausedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    FamilyKeys, Requests,
    ::testing::ValuesIn(std::vector<FamilyKeysRequestCase>{
        {"Start", kFamilyTestMember, &CAppDialog::OnStartRequested, true, false},
        {"NoResume", kFamilyTestMember, &CAppDialog::OnResumeRequested, false, true},
        {"ResumeClearingThePause", WithKeys({.resume = ResumeStart::PauseCleared}),
         &CAppDialog::OnResumeRequested, true, false},
        {"ResumeKeepingThePause", WithKeys({.resume = ResumeStart::PauseKept}),
         &CAppDialog::OnResumeRequested, true, true},
    }),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace apps_test
