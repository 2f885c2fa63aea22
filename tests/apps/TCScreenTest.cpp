// The tap changer test's graph: the tap names under the positions of the all-transitions view,
// zoom mode with its buttons, the zoom and pan rules of both axes and the position window, and
// the curve and test current pickers.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "apps/resistance/AppTC.h"
#include "apps/resistance/AppTCIds.h"
#include "editors/setup/SetupIds.h"
#include "platform/ui/base/Message.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/TabControl.h"
#include "shell/MeasTempDlg.h"
#include "shell/MeasTempIds.h"
#include "shell/ProgramState.h"
#include "shell/popups/ItemSltn2Ids.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/MeasDataTC.h"
#include "tests/apps/TCRig.h"

namespace apps_test {
namespace {

constexpr float kTestCurrent = 4.0f;
constexpr int kTcTemperatureColumn = 6;
constexpr int kTemperatures = CMeasTempDlg::kDialogId;

class TCScreen : public TCRig {
protected:
    // The view is the program's, kept from test to test.
    void SetUp() override {
        TCRig::SetUp();
        ShowView(VIEW_DEFAULT);
    }
    ui::WindowId Ctl(int id) { return driver.Ctl(App().Id(), id); }
    // Each transition captured with a current that dips to half its level for 40 ms; `before`
    // runs first, in the same step of the user-interface thread.
    void StoreTransitions(const std::vector<std::pair<int, int>>& transitions,
                          const std::function<void()>& before = {}) {
        driver.Do([&transitions, &before] {
            if (before) {
                before();
            }
            CMeasDataTC& store = *theMeasDataTC;
            TcLiveValues live;
            live.Resistance = {1.0f, 1.0f, 1.0f};
            live.Current = {kTestCurrent, kTestCurrent};
            live.Voltage = {kTestCurrent, kTestCurrent};
            TcTraces traces{};
            for (int j = 0; j < TC_POINTS; ++j) {
                const bool dip = j >= 1000 && j < 1260;
                traces[0][static_cast<size_t>(j)] = kTestCurrent;
                traces[2][static_cast<size_t>(j)] = dip ? kTestCurrent / 2 : kTestCurrent;
            }
            for (const auto& [from, to] : transitions) {
                store.StartPending(0, from, to, 0, L"", L"", L"", kTestCurrent);
                store.TakeBeforeValues(live);
                store.SetTraces(traces);
                store.TakeAfterValues(live);
                store.StampTime();
                ASSERT_TRUE(store.Evaluate(nullptr, true));
            }
        });
        driver.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
    }
    bool Visible(int id) { return driver.Visible(Ctl(id)); }
    // A zoom button clicked; it must show and be enabled.
    void Press(int id) {
        ASSERT_TRUE(Visible(id)) << id;
        ASSERT_TRUE(Enabled(id)) << id;
        driver.Click(Ctl(id));
    }
    // An entry of the item picker that a touch opened.
    void ChooseItem(int item) {
        const ui::WindowId picker = driver.FindTop(item_sltn2_ids::kDialog);
        ASSERT_TRUE(picker);
        const std::optional<ui::Point> point = driver.ClickPoint(driver.Ctl(picker, item));
        ASSERT_TRUE(point);
        driver.ClickAt(*point);
    }
    bool Enabled(int id) { return driver.Enabled(Ctl(id)); }
    std::pair<float, float> XRange() {
        return driver.Read<std::pair<float, float>>([this] {
            return std::pair{App().Graph().GetXMin(), App().Graph().GetXMax()};
        });
    }
    std::pair<float, float> YRange() {
        return driver.Read<std::pair<float, float>>([this] {
            return std::pair{App().Graph().GetYMin(0), App().Graph().GetYMax(0)};
        });
    }
    std::deque<int> Window() {
        return driver.Read<std::deque<int>>([this] { return App().GetPositionWindow(); });
    }
};

// Each position is labelled with the from tap of its transition: up the range, then back down
// from the highest tap; a tap that the tap changer passes over has no position.
TEST_F(TCScreen, PositionsAreLabelledWithTheirFromTap) {
    struct Case {
        float value;
        int passedOver;
        const wchar_t* label;
    };
    const std::vector<Case> cases{
        {0.0f, -1, L"1"}, {0.7f, -1, L"1"},  {7.0f, -1, L"8"},  {8.0f, -1, L"9"},
        {9.0f, -1, L"8"}, {15.0f, -1, L"2"}, {16.0f, -1, L"1"}, {17.0f, -1, L""},
        {2.0f, 2, L"4"},  {7.0f, 2, L"9"},   {8.0f, 2, L"8"},   {14.0f, 2, L"1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " passing over " << c.passedOver);
        driver.Do([&c] {
            for (int t = 0; t < kTcTaps; ++t) {
                theDutData->SetTap(
                    0, t,
                    CDutTap{std::to_wstring(t + 1), t == c.passedOver ? kTcPassedOver : 0, 1e4f});
            }
        });
        EXPECT_EQ(driver.Read<std::wstring>([&c] { return CAppTC::FormatPositionLabel(c.value); }),
                  c.label);
    }
}

// Zoom mode puts the zoom row and column in place of the curve choice, the values and the
// transition; leaving it, or another view, brings them back.
TEST_F(TCScreen, ZoomModeSwapsTheControls) {
    const std::vector<int> zoomButtons{tc_ids::TC_ZOOM_X_BACK, tc_ids::TC_ZOOM_X_OUT,
                                       tc_ids::TC_ZOOM_X_AUTO, tc_ids::TC_ZOOM_X_IN,
                                       tc_ids::TC_ZOOM_X_ON,   tc_ids::TC_ZOOM_Y_UP,
                                       tc_ids::TC_ZOOM_Y_IN,   tc_ids::TC_ZOOM_Y_AUTO,
                                       tc_ids::TC_ZOOM_Y_OUT,  tc_ids::TC_ZOOM_Y_DOWN};
    const std::vector<int> normal{tc_ids::kCurveChoice, tc_ids::kValues[1], tc_ids::kStepUp};
    const auto expectShown = [this](const std::vector<int>& ids, bool shown) {
        for (int id : ids) {
            EXPECT_EQ(Visible(id), shown) << id;
        }
    };
    expectShown(zoomButtons, false);
    expectShown(normal, true);
    driver.Click(Ctl(tc_ids::kZoom));
    EXPECT_TRUE(driver.Read<bool>([this] { return App().IsZoomMode(); }));
    expectShown(zoomButtons, true);
    expectShown(normal, false);
    driver.Click(Ctl(tc_ids::kZoom));
    expectShown(zoomButtons, false);
    expectShown(normal, true);
    driver.Click(Ctl(tc_ids::kZoom));
    ShowView(VIEW_CURVE);
    EXPECT_FALSE(driver.Read<bool>([this] { return App().IsZoomMode(); }));
    expectShown(zoomButtons, false);
}

// The time axis of one capture: zoomed into its middle, panned and kept inside 0 to 0.5 s,
// zoomed out and back to the whole capture.
TEST_F(TCScreen, TimeZoomStaysInsideTheCapture) {
    StoreTransitions({{0, 1}});
    driver.Click(Ctl(tc_ids::kZoom));
    EXPECT_EQ(XRange(), (std::pair{0.0f, 0.5f}));
    EXPECT_FALSE(Enabled(tc_ids::TC_ZOOM_X_BACK));
    EXPECT_FALSE(Enabled(tc_ids::TC_ZOOM_X_ON));
    EXPECT_FALSE(Enabled(tc_ids::TC_ZOOM_X_OUT));
    struct Step {
        int button;
        float from;
        float to;
    };
    const std::vector<Step> steps{
        {tc_ids::TC_ZOOM_X_IN, 0.125f, 0.375f},   {tc_ids::TC_ZOOM_X_IN, 0.1875f, 0.3125f},
        {tc_ids::TC_ZOOM_X_ON, 0.2125f, 0.3375f}, {tc_ids::TC_ZOOM_X_BACK, 0.1875f, 0.3125f},
        {tc_ids::TC_ZOOM_X_OUT, 0.125f, 0.375f},  {tc_ids::TC_ZOOM_X_OUT, 0.0f, 0.5f},
        {tc_ids::TC_ZOOM_X_IN, 0.125f, 0.375f},   {tc_ids::TC_ZOOM_X_BACK, 0.075f, 0.325f},
        {tc_ids::TC_ZOOM_X_BACK, 0.025f, 0.275f}, {tc_ids::TC_ZOOM_X_BACK, 0.0f, 0.25f},
        {tc_ids::TC_ZOOM_X_OUT, 0.0f, 0.5f},      {tc_ids::TC_ZOOM_X_IN, 0.125f, 0.375f},
        {tc_ids::TC_ZOOM_X_AUTO, 0.0f, 0.5f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        Press(s.button);
        const auto [from, to] = XRange();
        EXPECT_NEAR(from, s.from, 1e-6f);
        EXPECT_NEAR(to, s.to, 1e-6f);
    }
    while (Enabled(tc_ids::TC_ZOOM_X_IN)) {
        Press(tc_ids::TC_ZOOM_X_IN);
    }
    EXPECT_EQ(driver.Read<int>([this] { return App().GetTimeZoom(); }), 4);
}

// The Y axis: zoomed to the middle half up to four times, panned by a fifth while the window
// still reaches the data, and back to the data's range.
TEST_F(TCScreen, YZoomKeepsTheWindowOnTheData) {
    StoreTransitions({{0, 1}});
    driver.Click(Ctl(tc_ids::kZoom));
    const auto [low, high] = YRange();
    ASSERT_LT(low, high);
    const float w = high - low;
    EXPECT_FALSE(Enabled(tc_ids::TC_ZOOM_Y_OUT));
    Press(tc_ids::TC_ZOOM_Y_IN);
    EXPECT_NEAR(YRange().first, low + w / 4, 1e-5f);
    EXPECT_NEAR(YRange().second, high - w / 4, 1e-5f);
    Press(tc_ids::TC_ZOOM_Y_UP);
    EXPECT_NEAR(YRange().first, low + w / 4 + w / 10, 1e-5f);
    Press(tc_ids::TC_ZOOM_Y_DOWN);
    Press(tc_ids::TC_ZOOM_Y_DOWN);
    EXPECT_NEAR(YRange().first, low + w / 4 - w / 10, 1e-5f);
    Press(tc_ids::TC_ZOOM_Y_OUT);
    EXPECT_NEAR(YRange().second - YRange().first, w, 1e-5f);
    while (Enabled(tc_ids::TC_ZOOM_Y_IN)) {
        Press(tc_ids::TC_ZOOM_Y_IN);
    }
    EXPECT_EQ(driver.Read<int>([this] { return App().GetYZoom(); }), 4);
    Press(tc_ids::TC_ZOOM_Y_AUTO);
    EXPECT_EQ(YRange(), (std::pair{low, high}));
    EXPECT_EQ(driver.Read<int>([this] { return App().GetYZoom(); }), 1);
}

// The window over the sixteen positions of nine taps: narrowed from its end and start in turn,
// panned, widened, and the X axis always spans the window.
TEST_F(TCScreen, PositionWindowNarrowsPansAndWidens) {
    StoreTransitions({{0, 1}, {1, 2}, {8, 7}});
    ASSERT_EQ(driver.Read<int>([] { return theMeasDataTC->GetCount(); }), 3);
    ShowView(VIEW_CURVE);
    driver.Click(Ctl(tc_ids::kZoom));
    struct Step {
        int button;
        int first;
        int last;
    };
    const std::vector<Step> steps{
        {tc_ids::TC_ZOOM_X_AUTO, 0, 15}, {tc_ids::TC_ZOOM_X_IN, 4, 11},
        {tc_ids::TC_ZOOM_X_IN, 6, 9},    {tc_ids::TC_ZOOM_X_BACK, 5, 8},
        {tc_ids::TC_ZOOM_X_ON, 6, 9},    {tc_ids::TC_ZOOM_X_OUT, 4, 11},
        {tc_ids::TC_ZOOM_X_IN, 6, 9},    {tc_ids::TC_ZOOM_X_IN, 7, 8},
        {tc_ids::TC_ZOOM_X_IN, 7, 7},    {tc_ids::TC_ZOOM_X_BACK, 6, 6},
        {tc_ids::TC_ZOOM_X_OUT, 6, 7},   {tc_ids::TC_ZOOM_X_AUTO, 0, 15},
    };

    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        Press(s.button);
        const std::deque<int> window = Window();
        ASSERT_FALSE(window.empty());
        EXPECT_EQ(window.front(), s.first);
        EXPECT_EQ(window.back(), s.last);
        EXPECT_EQ(static_cast<int>(window.size()), s.last - s.first + 1) << "consecutive";
        EXPECT_EQ(XRange(), (std::pair{static_cast<float>(s.first), s.last + 1.0f}));
    }
    EXPECT_FALSE(Enabled(tc_ids::TC_ZOOM_X_BACK));
    EXPECT_FALSE(Enabled(tc_ids::TC_ZOOM_X_ON));
    EXPECT_FALSE(Enabled(tc_ids::TC_ZOOM_X_OUT));
    EXPECT_TRUE(Enabled(tc_ids::TC_ZOOM_X_IN));
}

// The curve button offers the quantities of the view shown; a choice draws it.
TEST_F(TCScreen, CurvePickerChoosesTheQuantityOfTheView) {
    StoreTransitions({{0, 1}});
    driver.Click(Ctl(tc_ids::kCurveChoice));
    ChooseItem(item_sltn2_ids::kFirstButton);
    EXPECT_EQ(driver.Read<int>([this] { return App().GetSingleCurveKind(); }), 0);
    EXPECT_EQ(driver.Text(Ctl(tc_ids::kCurveChoice)), L"Dynamic Voltage [V]");
    ShowView(VIEW_CURVE);
    driver.Click(Ctl(tc_ids::kCurveChoice));
    ChooseItem(item_sltn2_ids::kFirstButton);
    EXPECT_EQ(driver.Read<int>([this] { return App().GetAllCurveKind(); }), 0);
    EXPECT_EQ(driver.Text(Ctl(tc_ids::kCurveChoice)), L"Static Resistance [\u03A9]");
}

// The recording mode opens the setup at its recording tab, the temperature symbol and labels at
// the temperature tab; not while a measurement is busy, and the recording mode not while the
// taps are cleaned.
TEST_F(TCScreen, TheRecordingAndTheTemperaturesOpenTheirSetupTabs) {
    struct Case {
        int control;
        int tab;
    };
    for (const Case c : {Case{tc_ids::kRecording, 1}, Case{tc_ids::kTempSymbol, 3},
                         Case{tc_ids::kRefTemp, 3}, Case{tc_ids::kActTemp, 3}}) {
        SCOPED_TRACE(c.control);
        // A touch while busy, and busy no longer when the start would follow.
        driver.Do([this, c] {
            theMeasStatus->SetBusy(true);
            ui::Window& control = *App().FindDescendant(c.control);
            control.Send(ui::msg::kLButtonDown, 0, ui::PackPoint({1, 1}));
            control.Send(ui::msg::kLButtonUp, 0, ui::PackPoint({1, 1}));
            theMeasStatus->SetBusy(false);
        });
        EXPECT_FALSE(driver.FindTop(setup_ids::kDialog)) << "busy";
        driver.Click(Ctl(c.control));
        const ui::WindowId setup = driver.FindTop(setup_ids::kDialog);
        ASSERT_TRUE(setup);
        const ui::WindowId tabs = driver.Ctl(setup, setup_ids::kTab);
        EXPECT_EQ(driver.Read<int>([this, tabs] {
            return static_cast<const ui::TabControl*>(ui.System().Find(tabs))->GetCurSel();
        }),
                  c.tab);
        driver.Click(driver.Ctl(setup, setup_ids::kCancel));
        EXPECT_FALSE(driver.FindTop(setup_ids::kDialog));
    }
    driver.Do([this] { App().SetCleaningTaps(true); });
    driver.Click(Ctl(tc_ids::kRecording));
    EXPECT_FALSE(driver.FindTop(setup_ids::kDialog)) << "the taps are cleaned";
    driver.Do([this] { App().SetCleaningTaps(false); });
}

// A touch on a temperature of the list shows the readings that row's phase was stored with,
// beside the cell; a phase the test did not measure has no mean temperature (0.0 holds none)
// and shows no average, as its cell shows none.
TEST_F(TCScreen, ATouchOnATemperatureShowsTheRowsOwnReadings) {
    // The three-phase device lists each record's phases row by row.
    constexpr int kRowOfRecord1Phase0 = 3;
    constexpr int kRowOfRecord1Phase1 = 4;
    // Two probes of the first socket count when the transitions are stored.
    StoreTransitions({{0, 1}, {1, 2}}, [] {
        CSetupData& setup = *theSetupData;
        for (int g = 0; g < PROBE_GROUPS; ++g) {
            for (int c = 0; c < PROBE_CHANNELS; ++c) {
                SensorEntry entry = setup.GetSensor(g, c);
                entry.Act = g == 0 && c < 2 ? 1 : 0;
                setup.SetSensor(g, c, entry);
            }
        }
        setup.SetTempManInput(0);
        ProbeLive& table = theMeasStatus->GetProbe();
        table.afTemp.fill(NO_VALUE_FLOAT);
        table.afTemp[0] = 41.0f;
        table.afTemp[1] = 43.0f;
    });
    ShowView(VIEW_LIST);
    const ui::WindowId list = Ctl(tc_ids::kList);
    struct Case {
        const char* name;
        int row;
        std::wstring cell;
        std::wstring first;
        std::wstring last;
    };
    const Case cases[] = {
        {"a mean temperature", kRowOfRecord1Phase0, L"42.0", L"Average: 42.0 \u00B0C",
         L"1: 41.0 \u00B0C"},
        {"none", kRowOfRecord1Phase1, L"--.-", L"Probes:", L"Probes:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(driver.Read<std::wstring>([this, list, &c] {
            return static_cast<ui::ListView*>(ui.System().Find(list))
                ->ItemText(c.row, kTcTemperatureColumn);
        }),
                  c.cell);
        const ui::Rect cell = driver.Read<ui::Rect>([this, list, &c] {
            const auto& view = *static_cast<ui::ListView*>(ui.System().Find(list));
            return ScreenCellRect(view, c.row, kTcTemperatureColumn);
        });
        driver.ClickAt({(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
        const ui::WindowId popup = driver.FindTop(kTemperatures);
        ASSERT_TRUE(popup);
        const ui::WindowId lines = driver.Ctl(popup, meas_temp_ids::kList);
        const std::vector<std::wstring> texts =
            driver.Read<std::vector<std::wstring>>([this, lines] {
                const auto* box = static_cast<const ui::ListBox*>(ui.System().Find(lines));
                std::vector<std::wstring> out;
                for (int i = 0; i < box->GetCount(); ++i) {
                    out.push_back(box->GetText(i));
                }
                return out;
            });
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front(), c.first);
        EXPECT_NE(texts.back().find(c.last), std::wstring::npos)
            << testing::PrintToString(texts.back());
        driver.ClickAt({5, 5});
        EXPECT_FALSE(driver.FindTop(kTemperatures));
    }
    ShowView(VIEW_DEFAULT);
}

}  // namespace
}  // namespace apps_test
