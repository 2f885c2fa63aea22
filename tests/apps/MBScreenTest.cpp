// The magnetic balance screen: the bar tops and the imbalance evaluation of a record, the cell
// a run shows live, the table, bars and markers of a stored record, the notice for other
// connections, the pickers and when they are refused, and the result list.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "apps/ratio/AppMB.h"
#include "apps/ratio/AppMBIds.h"
#include "foundation/ConnectionCodes.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/ui/DialogHelpers.h"
#include "platform/ui/base/Message.h"
#include "platform/ui/base/MessageIds.h"
#include "shell/ProgramState.h"
#include "shell/popups/ItemSltn1Dlg.h"
#include "shell/popups/ItemSltn2Dlg.h"
#include "shell/popups/TapSltnDlg.h"
#include "testrecord/MeasDataMB.h"
#include "tests/apps/AppRig.h"

namespace apps_test {
namespace {

// --- The evaluation, without a screen.

TEST(MBEvaluation, BarTopsHaveNoBarForNoValueAndStayInsideTheirArea) {
    struct Case {
        const char* name;
        float ratio;
        std::optional<int> top;
    };
    const Case cases[] = {
        {"half", 0.5f, 200},
        {"two thirds, truncated", 0.6667f, 184},
        {"full", 1.0f, 150},
        {"zero", 0.0f, 250},
        {"above the applied voltage", 1.4f, 150},
        {"negative", -0.2f, 250},
        {"no value", NO_VALUE_FLOAT, std::nullopt},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), std::nullopt},
        {"infinite", std::numeric_limits<float>::infinity(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CAppMB::BarTop(c.ratio), c.top);
    }
}

TEST(MBEvaluation, AComparisonMarksAnImbalanceOnlyBeyondTheThreshold) {
    struct Case {
        const char* name;
        float a;
        float b;
        float threshold;
        std::optional<bool> imbalance;
    };
    const Case cases[] = {
        {"alike", 0.5f, 0.5f, 0.01f, false},
        {"0.52 against 0.50 at 1 %", 0.52f, 0.50f, 0.01f, true},
        {"equal to the threshold", 0.5f, 0.25f, 0.25f, false},
        {"the other way round", 0.50f, 0.52f, 0.01f, true},
        {"a reading without value", NO_VALUE_FLOAT, 0.5f, 0.01f, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const CAppMB::Comparison& comparison : CAppMB::kComparisons) {
            CMBRecord record;
            record.Ratio[static_cast<size_t>(comparison.a.first)]
                        [static_cast<size_t>(comparison.a.second)] = c.a;
            record.Ratio[static_cast<size_t>(comparison.b.first)]
                        [static_cast<size_t>(comparison.b.second)] = c.b;
            const auto finding = CAppMB::Compare(record, comparison, c.threshold);
            ASSERT_EQ(finding.has_value(), c.imbalance.has_value());
            if (finding) {
                EXPECT_EQ(finding->imbalance, *c.imbalance);
                EXPECT_EQ(finding->topA, CAppMB::BarTop(c.a));
                EXPECT_EQ(finding->topB, CAppMB::BarTop(c.b));
            }
        }
    }
}

// With automatic recording the reading just finished shows as the run moves on; without it the
// reading the operator is about to record.
TEST(MBEvaluation, TheLiveCellFollowsTheStepCodeAndTheRecording) {
    using Cell = std::optional<std::pair<int, int>>;
    struct Case {
        int stepCode;
        Cell automatic;
        Cell manual;
    };
    const Case cases[] = {
        {-1, std::nullopt, std::nullopt},       {0, std::nullopt, std::pair(0, 0)},
        {1, std::pair(0, 0), std::pair(0, 1)},  {2, std::pair(0, 1), std::pair(0, 2)},
        {3, std::pair(0, 2), std::nullopt},     {10, std::pair(0, 2), std::pair(1, 0)},
        {12, std::pair(1, 1), std::pair(1, 2)}, {13, std::pair(1, 2), std::nullopt},
        {20, std::pair(1, 2), std::pair(2, 0)}, {22, std::pair(2, 1), std::pair(2, 2)},
        {23, std::pair(2, 2), std::nullopt},    {24, std::nullopt, std::nullopt},
        {33, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stepCode);
        EXPECT_EQ(CAppMB::LiveCell(c.stepCode, true), c.automatic);
        EXPECT_EQ(CAppMB::LiveCell(c.stepCode, false), c.manual);
    }
}

TEST(MBEvaluation, OnlyStarAndDeltaWindingsHaveAnInjectionMode) {
    const std::pair<int, int> cases[] = {
        {CONNECTION_Y, 0},       {CONNECTION_YN, 1},    {CONNECTION_D, 2},   {CONNECTION_Z, -1},
        {CONNECTION_SINGLE, -1}, {CONNECTION_NONE, -1}, {CONNECTION_ZN, -1},
    };
    for (const auto& [code, mode] : cases) {
        EXPECT_EQ(CAppMB::MapConnectionToMbMode(code), mode) << code;
    }
}

// --- The screen.

constexpr int kDialogTop = 50;

constexpr ui::Colorref kInduced = ui::Rgb(51, 0, 153);

// Readings of a sound core with the middle leg supplied at 10 V: the readings on the legs as
// ratios of the supplied one, by injection and reading.
using Ratios = MbGrid<float>;
constexpr Ratios kSound{{{1.0f, 0.5f, 0.5f}, {1.0f, 0.66f, 0.33f}, {1.0f, 0.33f, 0.66f}}};

class MBScreenTest : public AppRig {
protected:
    MBScreenTest() {
        driver.Do([] {
            LoadPrefixTexts();
            ResetViewGlobals();
            CDutData& dut = *theDutData;
            dut.SetConnection(0, CONNECTION_YN);
            dut.SetConnection(1, CONNECTION_D);
            theSetupData->SetImbalanceThreshold(0.01f);
            theSetupData->SetMiddlePhase(1);
            theSetupData->SetAutoRecordingMB(1);
        });
        MakeDialogs();
        Select(APP_MB);
        driver.Broadcast(WM_DUT_CHANGED, 1);
    }
    ~MBScreenTest() override {
        driver.Do([] { ResetViewGlobals(); });
    }

    CAppMB& MB() { return dynamic_cast<CAppMB&>(dialogs->ByApp(APP_MB)); }
    ui::WindowId Ctl(int id) { return driver.Ctl(MB().Id(), id); }
    std::wstring Text(int id) { return AppRig::Text(MB(), id); }
    bool Shown(int id) { return AppRig::Shown(MB(), id); }

    // A record of the current tap (none: -1) with these ratios of a 10 V injection, straight
    // into the store at `slot`.
    void Store(int slot, const Ratios& ratios, int tap = -1) {
        driver.Do([slot, ratios, tap] {
            CMeasDataMB& store = *theMeasDataMB;
            CMBRecord& r = store.GetRecord(slot);
            r = CMBRecord{};
            r.Time = 1'700'000'000 + slot;
            r.TapIndex = tap;
            r.TapText = L"HV";
            r.ColumnText = {store.GetName(0), store.GetName(1), store.GetName(2)};
            for (size_t j = 0; j < MB_INJECTIONS; ++j) {
                for (size_t k = 0; k < MB_POSITIONS; ++k) {
                    r.StepTime[j][k] = r.Time;
                    r.Ratio[j][k] = ratios[j][k];
                    r.Reading[j][k] = {10.0f * ratios[j][k], 0.0f};
                    r.Current[j][k] = 0.0125f * static_cast<float>(j + 1);
                }
            }
        });
        // As a change of the test tells every dialog.
        driver.Broadcast(WM_NEW_TEST, 0, 0);
    }
    // The label of reading k of injection j: the voltage labels run left to right over the legs.
    static int VoltageLabel(int j, int k) {
        for (int leg = 0; leg < 3; ++leg) {
            if (MbPositionOfColumn(j, leg) == k) {
                return mb_ids::kFirstVoltage + 3 * j + leg;
            }
        }
        return 0;
    }
    static int PercentLabel(int j, int k) { return mb_ids::kFirstPercent + 2 * j + k - 1; }

    ui::Colorref Pixel(int x, int y) { return driver.Pixel({x, y + kDialogTop}); }
    // The middle of the induced bar column of reading k of injection j, at height y.
    ui::Colorref BarPixel(int j, int k, int y) {
        int leg = 0;
        while (MbPositionOfColumn(j, leg) != k) {
            ++leg;
        }
        return Pixel(33 + 220 * j + 67 * leg + 15, y);
    }
    static bool IsRed(ui::Colorref c) {
        return ui::RedOf(c) >= 200 && ui::GreenOf(c) <= 60 && ui::BlueOf(c) <= 60;
    }
    // Whether a pixel of the dialog's rectangle has the colour.
    bool Any(const ui::Rect& r, const std::function<bool(ui::Colorref)>& test) {
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                if (test(Pixel(x, y))) {
                    return true;
                }
            }
        }
        return false;
    }
    void PressWhileBusy(int id) {
        driver.Do([this, id] {
            theMeasStatus->SetBusy(true);
            MB().FindDescendant(id)->Send(ui::msg::kLButtonDown, 0, ui::PackPoint({1, 1}));
            theMeasStatus->SetBusy(false);
        });
    }
};

TEST_F(MBScreenTest, WithoutARecordTheTableShowsNoValuesAndTheDiagramNoInducedBars) {
    for (int j = 0; j < MB_INJECTIONS; ++j) {
        for (int k = 0; k < MB_POSITIONS; ++k) {
            EXPECT_EQ(Text(VoltageLabel(j, k)), NO_VALUE_TEXT);
            EXPECT_TRUE(Shown(VoltageLabel(j, k)));
            if (k > 0) {
                EXPECT_FALSE(Shown(PercentLabel(j, k)));
                EXPECT_EQ(BarPixel(j, k, 245), kDialogBackground) << j << k;
            }
        }
        EXPECT_EQ(Text(mb_ids::kFirstCurrent + j), NO_VALUE_TEXT);
        EXPECT_FALSE(Shown(mb_ids::kFirstMarker + j));
    }
    EXPECT_EQ(BarPixel(0, 0, 200), ui::Rgb(198, 196, 235)) << "the supplied bars stand";
    EXPECT_FALSE(Shown(mb_ids::kNotice));
    // The star winding's phases on the legs, from left to right.
    EXPECT_EQ(Text(mb_ids::kFirstName), L"A-N");
    EXPECT_EQ(Text(mb_ids::kFirstName + 1), L"B-N");
    EXPECT_EQ(Text(mb_ids::kFirstName + 5), L"C-N");
}

TEST_F(MBScreenTest, AStoredRecordShowsItsValuesBarsAndBalance) {
    Store(0, kSound);
    EXPECT_EQ(Text(VoltageLabel(0, 0)), L"10 V");
    EXPECT_EQ(Text(VoltageLabel(0, 1)), L"5 V");
    EXPECT_EQ(Text(VoltageLabel(1, 1)), L"6.6 V");
    EXPECT_EQ(Text(mb_ids::kFirstCurrent + 1), L"25.0mA");
    EXPECT_TRUE(Shown(PercentLabel(1, 1)));
    EXPECT_EQ(Text(PercentLabel(1, 1)), L"66.0%");
    EXPECT_EQ(Text(PercentLabel(2, 1)), L"33.0%");
    // One pixel per percent above the base line at 250.
    EXPECT_EQ(BarPixel(0, 1, 245), kInduced);
    EXPECT_EQ(BarPixel(0, 1, 199), kDialogBackground);
    EXPECT_EQ(BarPixel(1, 1, 186), kInduced);
    EXPECT_EQ(BarPixel(1, 2, 215), kDialogBackground);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Shown(mb_ids::kFirstMarker + i)) << "balanced " << i;
    }
    EXPECT_FALSE(Any({63, 150, 167, 250}, IsRed)) << "no red line";
}

// Threshold 1 %: the middle leg reads 52 % supplied from the left, 50 % from the right. The
// comparison of the two middle bars marks it; a reading without value has no bar and no
// comparison, and a reading above the supplied one stays inside its area.
TEST_F(MBScreenTest, AnImbalanceBeyondTheThresholdIsMarkedInRed) {
    Ratios ratios{{{1.0f, NO_VALUE_FLOAT, 0.5f}, {1.0f, 0.52f, 0.33f}, {1.0f, 0.33f, 0.50f}}};
    Store(0, ratios);
    EXPECT_FALSE(Shown(mb_ids::kFirstMarker)) << "no value, no comparison";
    EXPECT_TRUE(Shown(mb_ids::kFirstMarker + 1));
    EXPECT_FALSE(Shown(mb_ids::kFirstMarker + 2));
    EXPECT_TRUE(Any({350, 195, 540, 202}, IsRed)) << "the line between the middle bars";
    EXPECT_EQ(BarPixel(0, 1, 245), kDialogBackground) << "no bar for no value";
    // The marker sits between the two tops.
    EXPECT_EQ(driver.ScreenRect(Ctl(mb_ids::kFirstMarker + 1)).top,
              (198 + 200) / 2 - 10 + kDialogTop);

    ratios[1][1] = 0.51f;
    ratios[2][2] = 0.50f;
    ratios[0][1] = 1.3f;
    driver.Do([] { theSetupData->SetImbalanceThreshold(0.02f); });
    Store(0, ratios);
    EXPECT_FALSE(Shown(mb_ids::kFirstMarker + 1)) << "within 2 %";
    EXPECT_TRUE(Shown(mb_ids::kFirstMarker)) << "130 % against 50 %";
    EXPECT_EQ(BarPixel(0, 1, 151), kInduced);
    EXPECT_EQ(BarPixel(0, 1, 150), ui::Rgb(0, 0, 0)) << "the bar's top edge, clamped at 100 %";
}

TEST_F(MBScreenTest, OtherConnectionsShowTheNoticeInPlaceOfTheDiagram) {
    Store(0, kSound);
    driver.Do([] { theDutData->SetConnection(0, CONNECTION_Z); });
    driver.Broadcast(WM_DUT_CHANGED, 1);
    EXPECT_TRUE(Shown(mb_ids::kNotice));
    for (int id : {mb_ids::kFirstName, VoltageLabel(0, 0), PercentLabel(1, 1),
                   mb_ids::kFirstCurrent, mb_ids::kFirstMarker}) {
        EXPECT_FALSE(Shown(id)) << id;
    }
    EXPECT_EQ(BarPixel(0, 0, 200), kDialogBackground);
    EXPECT_FALSE(driver.Read<bool>([this] { return MB().IsStartReady(); }));

    driver.Do([] { theDutData->SetConnection(0, CONNECTION_D); });
    driver.Broadcast(WM_DUT_CHANGED, 1);
    EXPECT_FALSE(Shown(mb_ids::kNotice));
    EXPECT_TRUE(Shown(VoltageLabel(0, 0)));
    EXPECT_TRUE(Shown(PercentLabel(1, 1)));
}

TEST_F(MBScreenTest, SettingsArePickedByTouchUnlessBusyOrRemote) {
    struct Case {
        const char* name;
        int control;
        int popup;
    };
    driver.Do([] {
        theDutData->SetConnection(0, CONNECTION_D);
        theDutData->SetTapChanger(0, true);
        for (int t = 0; t < 3; ++t) {
            theDutData->SetTap(0, t, CDutTap{std::to_wstring(t + 1), 0, 10000.0f});
        }
        theMeasStatus->SetTap(0, 1);
    });
    driver.Broadcast(WM_DUT_CHANGED, 1);
    ASSERT_TRUE(Shown(mb_ids::kTapLabel));
    EXPECT_EQ(Text(mb_ids::kTapLabel), L"2");
    const Case cases[] = {
        {"test voltage", mb_ids::kVoltage, CItemSltn1Dlg::kDialogId},
        {"threshold", mb_ids::kThreshold, CItemSltn1Dlg::kDialogId},
        {"middle phase", mb_ids::kFirstName + 4, CItemSltn2Dlg::kDialogId},
        {"actual tap", mb_ids::kTapLabel, CTapSltnDlg::kDialogId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remote = true;
        driver.Click(Ctl(c.control));
        EXPECT_FALSE(driver.FindTop(c.popup)) << "remote mode";
        remote = false;
        PressWhileBusy(c.control);
        EXPECT_FALSE(driver.FindTop(c.popup)) << "busy";
        driver.Click(Ctl(c.control));
        ASSERT_TRUE(driver.FindTop(c.popup));
        // A change between remote and local operation closes the pop-ups.
        driver.Broadcast(WM_REMOTE_MODE_CHANGED);
        EXPECT_FALSE(driver.FindTop(c.popup));
    }
}

// Only a delta winding has a middle phase to choose: each choice names the three delta windings
// on the legs, and the names above the bars follow it.
TEST_F(MBScreenTest, TheMiddlePhaseOfADeltaWindingIsChosenOnItsNames) {
    driver.Click(Ctl(mb_ids::kFirstName + 1));
    EXPECT_FALSE(driver.FindTop(CItemSltn2Dlg::kDialogId)) << "a star winding has none";

    driver.Do([] { theDutData->SetConnection(0, CONNECTION_D); });
    driver.Broadcast(WM_DUT_CHANGED, 1);
    EXPECT_EQ(Text(mb_ids::kFirstName + 1), L"B-C");
    driver.Click(Ctl(mb_ids::kFirstName + 7));
    const ui::WindowId picker = driver.FindTop(CItemSltn2Dlg::kDialogId);
    ASSERT_TRUE(picker);
    const std::optional<ui::Point> first =
        driver.ClickPoint(driver.Ctl(picker, CItemSltn2Dlg::kDialogId + 1));
    ASSERT_TRUE(first);
    driver.ClickAt(*first);
    EXPECT_FALSE(driver.FindTop(CItemSltn2Dlg::kDialogId));
    EXPECT_EQ(driver.Read<int>([] { return theSetupData->GetMiddlePhase(); }), 0);
    EXPECT_EQ(Text(mb_ids::kFirstName), L"C-A");
    EXPECT_EQ(Text(mb_ids::kFirstName + 1), L"A-B");
    EXPECT_EQ(Text(mb_ids::kFirstName + 2), L"B-C");
}

}  // namespace
}  // namespace apps_test
