// The winding resistance screen: the controls of each mode and of the windings shown, the stored
// values with their correction and mark, the phase states chosen by touch and select-all, the
// second side, the test current pickers with the 16 A warning, the temperature and recording
// texts, and the way into the settings. The heat run's screen shares the winding table: its
// test currents and resistor labels by touch.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "apps/resistance/AppHR.h"
#include "apps/resistance/AppHRIds.h"
#include "apps/resistance/AppRes.h"
#include "apps/resistance/AppResIds.h"
#include "editors/setup/SetupIds.h"
#include "foundation/ConnectionCodes.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/NumberText.h"
#include "foundation/ui/MsgDlgIds.h"
#include "platform/ui/base/Message.h"
#include "platform/ui/base/MessageIds.h"
#include "shell/ProgramState.h"
#include "shell/graph/WindingLayout.h"
#include "shell/popups/ItemSltn1Ids.h"
#include "shell/popups/KeyboardIds.h"
#include "shell/popups/KeypadIds.h"
#include "testrecord/MeasDataRes.h"
#include "tests/apps/AppRig.h"

namespace apps_test {
namespace {

// Distance from the top of the screen to the top of the dialog. Rectangles from ScreenRect have it
// subtracted before they are compared with layout positions or used for a press sent to the
// dialog, and a dialog rectangle has it added before pixels are read. No horizontal shift is
// applied anywhere, so the dialog is taken to start at x = 0.
constexpr int kResScreenDialogTop = 50;
// What a cell shows when there is no result to show: nothing stored at the actual tap, or a
// correction asked for without a temperature to start from.
const std::wstring kResScreenNoValue = L"--.-";

// A YNd transformer in automatic mode with the screen of `app` open; `settings` sets what the
// test needs before the screen is built.
class WindingTableRig : public AppRig {
protected:
    // `settings` runs last in the same step as the defaults, so it can override any of them, and
    // before MakeDialogs, so the dialogs never see the plain defaults. The closing Rebuild then
    // makes the selected screen lay itself out from these values.
    explicit WindingTableRig(
        int app, const std::function<void()>& settings = [] {}) {
        driver.Do([&settings] {
            LoadPrefixTexts();
            ResetViewGlobals();
            theSetupData->SetAutoMode(1);
            theDutData->SetConnection(0, CONNECTION_YN);
            theDutData->SetConnection(1, CONNECTION_D);
            theDutData->SetConnection(2, CONNECTION_NONE);
            settings();
        });
        MakeDialogs();
        Select(app);
        Rebuild();
    }
    // The view globals are not members of the rig and would outlive it. A test that leaves the
    // list view or the other second winding set must not hand that on to the next one.
    ~WindingTableRig() override {
        driver.Do([] { ResetViewGlobals(); });
    }

    // As the settings dialog tells every dialog after OK.
    void Rebuild() { driver.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0); }
    // Sets the stores first and rebuilds after, because changing the settings alone tells no
    // dialog. `resistors` is the number of resistor columns to show, 1 to 3 in these tests.
    void UseClassic(int resistors) {
        driver.Do([resistors] {
            theSetupData->SetAutoMode(0);
            theSetupData->SetClsMode(resistors);
        });
        Rebuild();
    }
    // A touch on the second resistor's `label` opens the keyboard on "R2", which takes an X.
    void AppendXToTheSecondLabel(ui::WindowId label) {
        // A failed ASSERT leaves only this helper, not the test that called it, so callers wrap
        // the call in ASSERT_NO_FATAL_FAILURE.
        driver.Click(label);
        ASSERT_TRUE(driver.FindTop(keyboard_ids::kDialog));
        const ui::WindowId keyboard = driver.Top(keyboard_ids::kDialog);
        // The caption starts with the resistor's number counted from one, while the control ids
        // and ResistorLabel count from zero: the second resistor is "2: " here and index 1 there.
        EXPECT_EQ(driver.Text(keyboard).substr(0, 3), L"2: ");
        EXPECT_EQ(driver.Text(driver.Ctl(keyboard, keyboard_ids::kEntry)), L"R2");
        // The typed letter goes behind the existing text instead of replacing it, so "R2" becomes
        // "R2X", which the callers check after OK.
        driver.Type(L"X");
        driver.Click(driver.Ctl(keyboard, keyboard_ids::kOk));
        EXPECT_FALSE(driver.FindTop(keyboard_ids::kDialog));
    }
};

// The rig with the resistance screen active. The helpers write records straight into the live
// store and read the phase states back from it, always through the driver, and they send touches
// as the dialog would receive them. Storing a record notifies nobody: a test has to broadcast
// WM_NEW_TEST or WM_DATA_CHANGED, or call Rebuild, before it looks at the screen.
class ResScreenTest : public WindingTableRig {
protected:
    ResScreenTest() : WindingTableRig(APP_RES) {}

    CAppRes& Res() { return dynamic_cast<CAppRes&>(dialogs->ByApp(APP_RES)); }
    ui::WindowId Ctl(int id) { return driver.Ctl(Res().Id(), id); }
    std::wstring Text(int id) { return AppRig::Text(Res(), id); }
    bool Shown(int id) { return AppRig::Shown(Res(), id); }
    // Cell ids run by winding and then by phase, three to a winding, also for a winding that shows
    // just one cell. Winding 1, phase 2 is cell + 3 * 1 + 2 = cell + 5.
    static int CellId(int w, int p) { return res_ids::kTable.cell + 3 * w + p; }

    // Writes one result into `slot`. A `tap` of -1 stands for a winding without a tap changer;
    // otherwise it is the tap's index counted from zero. The temperature is the one the correction
    // starts from, and NO_VALUE_FLOAT makes a record without any.
    void Store(int slot, int w, int tap, int p, float ohms, float temp = 20.0f) {
        driver.Do([=] {
            CResRecord& r = theMeasDataRes->GetRecord(slot);
            // Start from an empty record, so that nothing of an earlier one in the same slot
            // survives in the fields that are not set below.
            r = CResRecord{};
            r.m_time = 1000 + slot;
            r.m_nWinding = w;
            r.m_nTap = tap;
            r.m_nPhase = p;
            r.m_fMeanTemp = temp;
            r.m_fResistance = ohms;
        });
    }

    int State(int w, int p) {
        return driver.Read<int>(
            [w, p] { return theMeasDataRes->GetPhaseStates().GetPhaseState(w, p); });
    }
    std::array<int, 3> States(int w) { return {State(w, 0), State(w, 1), State(w, 2)}; }

    // A point inside the touch area of phase p of winding w, in the dialog.
    ui::Point PhasePoint(int w, int p) {
        return driver.Read<ui::Point>([w, p] {
            // The touch areas depend on how the winding is connected, so the connection is read
            // from the settings at the time of the call. The point has to be fetched again after a
            // test changes the connection.
            const ui::Rect r = GetWindingAreaRect(w, p, theSetupData->GetWindingConnection(w));
            return ui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        });
    }
    // Sends the button-down straight to the dialog, with `p` in the dialog's own coordinates. No
    // control lying at that point gets the touch first, and no button-up follows, so this fits
    // what the dialog handles on the press itself.
    void PressDialog(ui::Point p) {
        driver.Do([this, p] { Res().Send(ui::msg::kLButtonDown, 0, ui::PackPoint(p)); });
    }

    // Whether some pixel of the control shows exactly `colour` (the cores of its letters).
    bool Shows(int id, ui::Colorref colour) {
        // The right and bottom edges are outside the rectangle. The comparison is exact, so a
        // blended pixel at the edge of a letter does not count, and the search ends at the first
        // match.
        const ui::Rect r = driver.ScreenRect(Ctl(id));
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                if (driver.Pixel({x, y}) == colour) {
                    return true;
                }
            }
        }
        return false;
    }

    // Under RES_SCREEN_SHOTS the pictures of the screen go into that folder, to be looked at.
    void Screenshot(const std::string& name) {
        const char* folder = std::getenv("RES_SCREEN_SHOTS");
        // Without the variable the call does nothing, so ordinary runs write no files and cannot
        // fail on them.
        if (folder == nullptr) {
            return;
        }
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(driver.Screenshot(std::filesystem::path(folder) / (name + ".png")).ok());
    }
};

// --- The controls of each mode.

TEST_F(ResScreenTest, EachModeShowsItsControlsAndTheWindingsShown) {
    // `prepare` changes the stores and may be empty. The two lists are control ids that must be
    // visible or hidden after the rebuild. They are samples of the layout, not a full account of
    // it.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        // Shown controls, then hidden ones.
        std::vector<int> shown;
        std::vector<int> hidden;
    };
    const Case cases[] = {
        {"automated, star against delta",
         {},
         {CellId(0, 0), CellId(0, 2), CellId(1, 0), CellId(1, 2), res_ids::kTable.currentSetting,
          res_ids::kTable.currentSetting + 1, res_ids::kTable.currentSymbols[0],
          res_ids::kTable.currentSymbols[0] + 1, res_ids::kTable.legend},
         {CellId(2, 0), res_ids::kTable.currentSetting + 2, res_ids::kTable.liveCurrent,
          res_ids::kTable.secondSide, res_ids::kTable.resistorLabel, res_ids::kTable.resistorValue,
          res_ids::kTable.classicCurrent, res_ids::kTable.sourceCurrent, res_ids::kTable.tapName}},
        {"a single-phase winding has one cell, no delta no legend",
         [] { theDutData->SetConnection(1, CONNECTION_SINGLE); },
         {CellId(1, 0)},
         {CellId(1, 1), CellId(1, 2), res_ids::kTable.legend}},
        {"a third winding brings the toggle, shown as the second side",
         [] {
             // Winding 2 takes over the place of winding 1 because g_nSecondWinding is 1, so the
             // cells and the current of winding 1 have to disappear although it is still
             // connected.
             theDutData->SetConnection(2, CONNECTION_Y);
             g_nSecondWinding = 1;
         },
         {res_ids::kTable.secondSide, CellId(2, 0), CellId(2, 2),
          res_ids::kTable.currentSetting + 2},
         {CellId(1, 0), res_ids::kTable.currentSetting + 1}},
        {"a tap changer on a shown winding",
         [] { theDutData->SetTapChanger(0, true); },
         {res_ids::kTable.tapName, res_ids::kTable.tapPicture},
         {res_ids::kTable.tapName + 2}},
        {"classic mode, two resistors",
         [] {
             // The third winding and the tap changer of the cases before are still set. That the
             // toggle, the tap name and the tap picture are hidden now is therefore due to classic
             // mode alone. Moving this case further up would make those checks pass for the wrong
             // reason.
             theSetupData->SetAutoMode(0);
             theSetupData->SetClsMode(2);
         },
         {res_ids::kTable.resistorLabel, res_ids::kTable.resistorLabel + 1,
          res_ids::kTable.resistorValue + 1, res_ids::kTable.classicCurrent},
         {res_ids::kTable.resistorLabel + 2, res_ids::kTable.resistorValue + 2,
          res_ids::kTable.sourceCurrent, CellId(0, 0), res_ids::kTable.secondSide,
          res_ids::kTable.currentSetting, res_ids::kTable.currentSymbols[0], res_ids::kTable.legend,
          res_ids::kTable.tapName, res_ids::kTable.tapPicture}},
    };
    // Each case goes on from the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case has no preparation, and calling an empty std::function throws.
        if (c.prepare) {
            driver.Do(c.prepare);
        }
        Rebuild();
        for (int id : c.shown) {
            EXPECT_TRUE(Shown(id)) << id;
        }
        for (int id : c.hidden) {
            EXPECT_FALSE(Shown(id)) << id;
        }
    }
}

TEST_F(ResScreenTest, ClassicResistorsStandInColumnsByTheirNumber) {
    struct Case {
        int count;
        std::vector<int> offsets;
    };
    // Horizontal shifts from the middle column, by the number of resistors. With two resistors the
    // labels start at 290 - 96 = 194 and 290 + 96 = 386; with three at 98, 290 and 482. The result
    // fields use the same shifts from 273.
    const Case cases[] = {{1, {0}}, {2, {-96, 96}}, {3, {-192, 0, 192}}};
    driver.Do([] { theSetupData->SetAutoMode(0); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        driver.Do([&c] { theSetupData->SetClsMode(c.count); });
        Rebuild();
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            // Stops the test on a mismatch, since the position of a control that is wrongly shown
            // or hidden says nothing.
            ASSERT_EQ(Shown(res_ids::kTable.resistorLabel + i), i < c.count);
            if (i < c.count) {
                const int offset = c.offsets[static_cast<size_t>(i)];
                const ui::Rect label = driver.ScreenRect(Ctl(res_ids::kTable.resistorLabel + i));
                const ui::Rect result = driver.ScreenRect(Ctl(res_ids::kTable.resistorValue + i));
                // The vertical positions are the dialog's: a label at 262 on the screen is at 262
                // - 50 = 212 in the dialog.
                EXPECT_EQ((ui::Point{label.left, label.top - kResScreenDialogTop}),
                          (ui::Point{offset + 290, 212}));
                EXPECT_EQ((ui::Point{result.left, result.top - kResScreenDialogTop}),
                          (ui::Point{offset + 273, 290}));
            }
        }
    }
    // The loop ended with three resistors, so the third label is on the screen and can be read as
    // well.
    EXPECT_EQ(Text(res_ids::kTable.resistorLabel), L"R1");
    EXPECT_EQ(Text(res_ids::kTable.resistorLabel + 2), L"R3");
}

// --- Values.

TEST_F(ResScreenTest, StoredValuesOfTheActualTapShowRawOrCorrected) {
    // Winding 0 is the star and winding 1 the delta, both without a tap changer, so the records at
    // tap -1 are the ones to show. Phase 1 of winding 0 has just a record at tap 3, which is why
    // its cell stays without a value in all the cases.
    Store(0, 0, -1, 0, 0.5f);
    Store(1, 0, -1, 2, 1.25f, 40.0f);
    Store(2, 1, -1, 1, 2.0f);
    // Another winding's tap: not shown.
    Store(3, 0, 3, 1, 9.0f);
    struct Case {
        const char* name;
        std::function<void()> prepare;
        // What the broadcast names as changed. The second case sends DATA_TEMP_CORRECTION alone,
        // which must be enough to bring both the cells and the reference text up to date.
        uintptr_t change;
        std::array<std::wstring, 3> first;
        std::wstring secondMiddle;
        std::wstring ref;
        std::wstring act;
    };
    // Copper (IEC): K = 235; (235 + 75) / (235 + 20) and (235 + 75) / (235 + 40).
    const Case cases[] = {
        {"raw",
         {},
         DATA_SETTINGS,
         {L"500.00 m\u03A9", kResScreenNoValue, L"1.2500 \u03A9"},
         L"2.0000 \u03A9\u00B9",
         L"Ref.  --.-",
         L"Act.  --.-"},
        {"corrected to 75 \u00B0C",
         [] {
             // The factor comes from the temperature of the record. The two taken at 20 °C give
             // 0.5 x 310 / 255 = 0.60784 and 2.0 x 310 / 255 = 2.4314, the one taken at 40 °C
             // gives 1.25 x 310 / 275 = 1.4091. The first is below one ohm and shows in milliohms.
             theSetupData->SetTempCorrection(1);
             theSetupData->SetTempRef(75.0f);
         },
         DATA_TEMP_CORRECTION,
         {L"607.84 m\u03A9", kResScreenNoValue, L"1.4091 \u03A9"},
         L"2.4314 \u03A9\u00B9",
         L"Ref.  75.0 \u00B0C",
         L"Act.  --.-"},
        {"a manual temperature shows as the present one",
         [] {
             // The results must not move from the case before: a stored value is corrected from
             // the temperature in its record, not from the present one, which changes the "Act."
             // text alone.
             theSetupData->SetTempManInput(1);
             theSetupData->SetTempManual(21.5f);
         },
         DATA_SETTINGS,
         {L"607.84 m\u03A9", kResScreenNoValue, L"1.4091 \u03A9"},
         L"2.4314 \u03A9\u00B9",
         L"Ref.  75.0 \u00B0C",
         L"Act.  21.5 \u00B0C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.prepare) {
            driver.Do(c.prepare);
        }
        // The cases build on each other, and the setters do not redraw anything, so the broadcast
        // is what makes the new settings visible.
        driver.Broadcast(WM_DATA_CHANGED, c.change, 0);
        // As the poll shows the present temperature.
        driver.Do([this] { Res().ShowCorrectionTemperature(); });
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(Text(CellId(0, p)), c.first[static_cast<size_t>(p)]) << p;
        }
        EXPECT_EQ(Text(CellId(1, 1)), c.secondMiddle) << "a delta value carries the mark";
        EXPECT_EQ(Text(CellId(1, 0)), kResScreenNoValue) << "no mark on no value";
        EXPECT_EQ(Text(res_ids::kRefTemp), c.ref);
        EXPECT_EQ(Text(res_ids::kActTemp), c.act);
    }
}

TEST_F(ResScreenTest, ACorrectedValueWithoutATemperatureHasNone) {
    // The record has a resistance but no temperature. With the correction on, the cell must show
    // no value instead of falling back to the raw 500.00 milliohms, which could be mistaken for a
    // corrected result.
    Store(0, 0, -1, 0, 0.5f, NO_VALUE_FLOAT);
    driver.Do([] { theSetupData->SetTempCorrection(1); });
    Rebuild();
    EXPECT_EQ(Text(CellId(0, 0)), kResScreenNoValue);
}

TEST_F(ResScreenTest, TheRecordingModeTellsHowValuesAreTaken) {
    struct Case {
        uint8_t automatic;
        float resolution;
        std::wstring text;
    };
    // With automatic recording off the resolution does not matter: 0.003 reads "Manual" in the
    // first case and "Fast" in the third. 0.0003 and 0.003 have names of their own, and 0.001
    // shows how another resolution is written out as a number.
    const Case cases[] = {
        {0, 0.003f, L"Data Recording: Manual"},
        {1, 0.0003f, L"Data Recording: Automatic / High Accuracy"},
        {1, 0.003f, L"Data Recording: Automatic / Fast"},
        {1, 0.001f, L"Data Recording: Automatic @ 0.001 %/sec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution);
        driver.Do([&c] {
            theSetupData->SetAutoRecordingRes(c.automatic);
            theSetupData->SetResolution(c.resolution);
        });
        Rebuild();
        EXPECT_EQ(Text(res_ids::kRecording), c.text);
    }
}

// --- Phase states.

TEST_F(ResScreenTest, TouchingAPhaseTogglesItsSelection) {
    // The new-test message derives the phase states from the store: the phase with a record gets
    // PHASE_HAS_DATA and the two without one start out selected.
    Store(0, 0, -1, 1, 0.5f);
    driver.Broadcast(WM_NEW_TEST);
    ASSERT_EQ(States(0), (std::array<int, 3>{PHASE_SELECTED, PHASE_HAS_DATA, PHASE_SELECTED}));
    struct Case {
        const char* name;
        std::function<void()> touch;
        std::array<int, 3> states;
    };
    // The states carry over from case to case, so the order matters. A touch switches a phase
    // without data between selected and not selected, and one with data between selected and
    // showing its data. The last three touches are refused and must leave the states of the third
    // case standing.
    const Case cases[] = {
        {"a selected phase without data",
         [&] { PressDialog(PhasePoint(0, 0)); },
         {PHASE_NOT_SELECTED, PHASE_HAS_DATA, PHASE_SELECTED}},
        {"a phase with data",
         [&] { PressDialog(PhasePoint(0, 1)); },
         {PHASE_NOT_SELECTED, PHASE_SELECTED, PHASE_SELECTED}},
        {"selected again: it shows its data",
         [&] { PressDialog(PhasePoint(0, 1)); },
         {PHASE_NOT_SELECTED, PHASE_HAS_DATA, PHASE_SELECTED}},
        {"in remote mode",
         [&] {
             // The flag goes back at once, or the cases after this one would be refused for being
             // remote and would no longer test their own reason.
             remote = true;
             PressDialog(PhasePoint(0, 0));
             remote = false;
         },
         {PHASE_NOT_SELECTED, PHASE_HAS_DATA, PHASE_SELECTED}},
        {"while busy",
         [&] {
             // The point is fetched beforehand, so that the busy flag is raised and lowered around
             // the press alone, within one step of the driver.
             const ui::Point at = PhasePoint(0, 0);
             driver.Do([&] {
                 theMeasStatus->SetBusy(true);
                 Res().Send(ui::msg::kLButtonDown, 0, ui::PackPoint(at));
                 theMeasStatus->SetBusy(false);
             });
         },
         {PHASE_NOT_SELECTED, PHASE_HAS_DATA, PHASE_SELECTED}},
        {"in the list view",
         [&] {
             // The global alone is switched, without WM_VIEW_MODE_CHANGED. The touch has to be
             // refused because of the mode itself.
             driver.Do([] { g_nViewMode = VIEW_LIST; });
             PressDialog(PhasePoint(0, 0));
             driver.Do([] { g_nViewMode = VIEW_DEFAULT; });
         },
         {PHASE_NOT_SELECTED, PHASE_HAS_DATA, PHASE_SELECTED}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.touch();
        EXPECT_EQ(States(0), c.states);
    }
    // The broadcast names the results as changed and the touched winding, here 0, so that
    // listeners know which winding to look at again.
    const auto changes = Broadcasts(WM_DATA_CHANGED);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().w, DATA_RES_RESULTS);
    EXPECT_EQ(changes.back().l, 0);
}

TEST_F(ResScreenTest, TheCellsTakeTheColourOfTheirPhaseState) {
    driver.Do([] {
        CPhaseStates& states = theMeasDataRes->GetPhaseStates();
        // The states are written directly, without records behind them. The predicate answers that
        // no phase has data, and the fourth call still asks for PHASE_HAS_DATA, so the colour is
        // tested apart from any stored value.
        const PhaseHasData none = [](int, int) { return false; };
        states.SetPhaseState(0, 0, PHASE_NOT_SELECTED, none);
        states.SetPhaseState(0, 1, PHASE_SELECTED, none);
        states.SetPhaseState(0, 2, PHASE_ACTIVE, none);
        states.SetPhaseState(1, 0, PHASE_HAS_DATA, none);
    });
    // With -1 in place of a winding the message covers them all, which is needed here because
    // cells of winding 0 and of winding 1 have changed.
    driver.Broadcast(WM_DATA_CHANGED, DATA_RES_RESULTS, -1);
    struct Case {
        int w;
        int p;
        ui::Colorref colour;
    };
    // As COLORREF, 0x00BBGGRR.
    const Case cases[] = {{0, 0, 0xC5C0BD}, {0, 1, 0x990099}, {0, 2, 0x0000FF}, {1, 0, 0x990033}};
    // The blue part comes first in these numbers: 0x990033 is red 33, green 00, blue 99, and
    // 0x0000FF is pure red.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "," << c.p);
        EXPECT_TRUE(Shows(CellId(c.w, c.p), c.colour));
        // Finding its own colour is not enough. A cell must show none of the other states' colours
        // either, or a leftover from an earlier drawing would go unnoticed.
        for (const Case& other : cases) {
            if (other.colour != c.colour) {
                EXPECT_FALSE(Shows(CellId(c.w, c.p), other.colour));
            }
        }
    }
}

TEST_F(ResScreenTest, AMeasuredPhaseOfADeltaLightsItsNeighbours) {
    // The layout gives the symbol's rectangle within the dialog, and the pixels are read from the
    // screen, so the dialog's top is added here.
    const ui::Rect symbol = driver.Read<ui::Rect>([] { return GetWindingSymbolRect(1); })
                                .Offset(0, kResScreenDialogTop);
    auto count = [&](ui::Colorref colour) {
        int n = 0;
        for (int y = symbol.top; y < symbol.bottom; ++y) {
            for (int x = symbol.left; x < symbol.right; ++x) {
                n += driver.Pixel({x, y}) == colour ? 1 : 0;
            }
        }
        return n;
    };
    // The light red must be absent beforehand, or finding it after the change would prove nothing.
    EXPECT_EQ(count(ui::Rgb(0xFF, 0xA0, 0xA0)), 0);
    driver.Do([] {
        // Just phase 0 is set active; the states of the other two are left alone. In a closed
        // delta the other two phases form a path parallel to the measured one, so the symbol marks
        // them too, in the lighter red.
        theMeasDataRes->GetPhaseStates().SetPhaseState(1, 0, PHASE_ACTIVE,
                                                       [](int, int) { return false; });
    });
    driver.Broadcast(WM_DATA_CHANGED, DATA_RES_RESULTS, 1);
    EXPECT_GT(count(ui::Rgb(0xFF, 0, 0)), 0) << "the measured phase";
    EXPECT_GT(count(ui::Rgb(0xFF, 0xA0, 0xA0)), 0) << "its two neighbours";
    Screenshot("res-auto-delta-measured");
}

TEST_F(ResScreenTest, SelectAllSelectsEveryPhaseOrNone) {
    // Winding 1 gets one phase with data, so that clearing the selection can be seen to treat it
    // differently from the phases without data.
    Store(0, 1, -1, 2, 0.5f);
    driver.Broadcast(WM_NEW_TEST);
    const CAppRes& res = Res();
    auto unselected = [&] { return driver.Read<bool>([&] { return res.HasUnselectedPhases(); }); };
    // All of winding 0 is selected after the new test. Taking one phase out makes sure that the
    // first toggle finds something left to select.
    PressDialog(PhasePoint(0, 0));
    ASSERT_TRUE(unselected());
    struct Case {
        std::array<int, 3> first;
        std::array<int, 3> second;
        bool unselected;
    };
    // 0 is not selected, 1 selected and 3 has data. While a phase is unselected the toggle selects
    // everything, including the phase with data. Once all are selected it clears them, and the
    // phase with data goes back to 3 instead of 0. The third toggle selects all again.
    const Case cases[] = {
        {{1, 1, 1}, {1, 1, 1}, false},
        {{0, 0, 0}, {0, 0, 3}, true},
        {{1, 1, 1}, {1, 1, 1}, false},
    };
    for (const Case& c : cases) {
        driver.Broadcast(WM_RES_TOGGLE_SELECT_ALL);
        EXPECT_EQ(States(0), c.first);
        EXPECT_EQ(States(1), c.second);
        EXPECT_EQ(unselected(), c.unselected);
    }
    // Only the active application selects.
    Select(APP_TR);
    // All phases are selected at this point, so a screen that still listened would clear them to
    // 0, 0, 0.
    driver.Broadcast(WM_RES_TOGGLE_SELECT_ALL);
    EXPECT_EQ(States(0), (std::array<int, 3>{1, 1, 1}));
}

TEST_F(ResScreenTest, TheSecondSideToggleKeepsTheSelectionOfTheHiddenWinding) {
    // The toggle exists only with a third winding, so the connection has to be set before the
    // rebuild that lays out the controls.
    driver.Do([] { theDutData->SetConnection(2, CONNECTION_Y); });
    Store(0, 1, -1, 0, 0.5f);
    driver.Broadcast(WM_NEW_TEST);
    Rebuild();
    ASSERT_TRUE(Shown(res_ids::kTable.secondSide));
    // Winding 1 now has one phase in each of three states: with data, taken out by hand, and
    // selected. The checks below can then tell a restored selection from a fresh one, which would
    // select phase 1 again.
    PressDialog(PhasePoint(1, 1));
    ASSERT_EQ(States(1), (std::array<int, 3>{PHASE_HAS_DATA, PHASE_NOT_SELECTED, PHASE_SELECTED}));
    const ui::Rect toggle =
        driver.ScreenRect(Ctl(res_ids::kTable.secondSide)).Offset(0, -kResScreenDialogTop);
    // Above the toggle, inside the touch area that reaches up.
    const ui::Point touch{toggle.left + 5, toggle.top - 60};

    PressDialog(touch);
    // The global counts within the second side: 0 shows winding 1 and 1 shows winding 2. Phase 2
    // of the hidden winding loses its selection for as long as it is not on the screen.
    EXPECT_EQ(driver.Read<int>([] { return g_nSecondWinding; }), 1);
    EXPECT_TRUE(Shown(CellId(2, 0)));
    EXPECT_FALSE(Shown(CellId(1, 0)));
    EXPECT_EQ(States(1),
              (std::array<int, 3>{PHASE_HAS_DATA, PHASE_NOT_SELECTED, PHASE_NOT_SELECTED}))
        << "hidden, winding 1 shows its data";
    Screenshot("res-auto-third-winding");

    // The same point is touched again, since the toggle keeps its place. The selection of phase 2
    // has to come back, while phase 1, which the operator took out, stays out.
    PressDialog(touch);
    EXPECT_EQ(driver.Read<int>([] { return g_nSecondWinding; }), 0);
    EXPECT_EQ(States(1), (std::array<int, 3>{PHASE_HAS_DATA, PHASE_NOT_SELECTED, PHASE_SELECTED}))
        << "shown again with its selection";
    EXPECT_EQ(Broadcasts(WM_SECOND_WINDING_TOGGLED).size(), 2u);

    // Busy only while the screen is rebuilt: no run starts here that would keep the flag.
    const bool shownWhileBusy = driver.Read<bool>([this] {
        theMeasStatus->SetBusy(true);
        // Sent to this dialog alone and within the step that holds the busy flag, so the
        // visibility is read before the flag is lowered again.
        Res().Send(WM_DATA_CHANGED, DATA_SETTINGS, 0);
        const bool shown = Res().FindDescendant(res_ids::kTable.secondSide)->IsShown();
        theMeasStatus->SetBusy(false);
        return shown;
    });
    EXPECT_FALSE(shownWhileBusy) << "no toggle while busy";
}

TEST_F(ResScreenTest, ANewTapShowsItsNameItsValuesAndTheStatesOfItsData) {
    // Five taps named "1" to "5" at the indexes 0 to 4, so the name is always one above the index:
    // tap 1 shows as "2" and tap 3 as "4".
    driver.Do([] {
        theDutData->SetTapChanger(0, true);
        for (int t = 0; t < 5; ++t) {
            theDutData->SetTap(0, t, CDutTap{std::to_wstring(t + 1), 0, 10000.0f});
        }
        theMeasStatus->SetTap(0, 1);
    });
    // Phase 0 has a record at tap 1 and phase 1 has one at tap 3. Changing the tap therefore takes
    // the value away from one cell and gives one to another.
    Store(0, 0, 1, 0, 0.5f);
    Store(1, 0, 3, 1, 0.75f);
    driver.Broadcast(WM_NEW_TEST);
    Rebuild();
    ASSERT_EQ(Text(res_ids::kTable.tapName), L"2");
    ASSERT_EQ(States(0), (std::array<int, 3>{PHASE_HAS_DATA, PHASE_SELECTED, PHASE_SELECTED}));
    PressDialog(PhasePoint(0, 2));
    ASSERT_EQ(State(0, 2), PHASE_NOT_SELECTED);

    // As the operator's choice of the actual tap tells every dialog.
    driver.Do([] { theMeasStatus->SetTap(0, 3); });
    // The message carries the winding and then the source of the change, 0 for the operator. Phase
    // 0 had shown data and ends up not selected, because nothing is stored for it at tap 3. Phase
    // 1 was selected and stays so, although a value now shows in its cell.
    driver.Broadcast(WM_TAP_CHANGED, 0, 0);
    EXPECT_EQ(Text(res_ids::kTable.tapName), L"4");
    EXPECT_EQ(Text(CellId(0, 0)), kResScreenNoValue);
    EXPECT_EQ(Text(CellId(0, 1)), L"750.00 m\u03A9");
    EXPECT_EQ(States(0),
              (std::array<int, 3>{PHASE_NOT_SELECTED, PHASE_SELECTED, PHASE_NOT_SELECTED}))
        << "the data of the old tap is gone, the choices stay";
    Screenshot("res-auto-tap");
}

// A run moves the tap changer to each tap of its sequence: there the phases the operator chose at
// the start are selected again, while a tap the operator gives shows what is stored at it.
TEST_F(ResScreenTest, ARunsTapSelectsAgainThePhasesChosenAtItsStart) {
    driver.Do([] {
        theDutData->SetTapChanger(0, true);
        for (int t = 0; t < 5; ++t) {
            theDutData->SetTap(0, t, CDutTap{std::to_wstring(t + 1), 0, 10000.0f});
        }
    });
    struct Case {
        const char* name;
        // Sent as the second argument of WM_TAP_CHANGED: 0 for a tap the operator gives, 1 for a
        // tap that comes from a sequence or from the answer to a tap question.
        intptr_t source;
        bool busy;
        std::array<int, 3> states;
    };
    // The chosen phases come back only when both conditions hold, a source of 1 and a run in
    // progress. Each of the other two cases drops one of them, and the phases then end up not
    // selected, because nothing is stored at the new tap.
    const Case cases[] = {
        {"a sequence's tap in the run",
         1,
         true,
         {PHASE_NOT_SELECTED, PHASE_SELECTED, PHASE_SELECTED}},
        {"the operator's tap",
         0,
         true,
         {PHASE_NOT_SELECTED, PHASE_NOT_SELECTED, PHASE_NOT_SELECTED}},
        {"a tap question's answer outside a run",
         1,
         false,
         {PHASE_NOT_SELECTED, PHASE_NOT_SELECTED, PHASE_NOT_SELECTED}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver.Do([] {
            // Clears the records of the case before and goes back to tap 1. Otherwise the states
            // checked below would come from old data.
            theMeasDataRes->Reset();
            theMeasStatus->SetTap(0, 1);
        });
        Store(0, 0, 1, 0, 0.5f);
        driver.Broadcast(WM_NEW_TEST);
        ASSERT_EQ(States(0), (std::array<int, 3>{PHASE_HAS_DATA, PHASE_SELECTED, PHASE_SELECTED}));
        // The run starts with phases 1 and 2 and measures them at tap 1.
        driver.Do([] { theMeasDataRes->GetPhaseStates().InitNewPhaseStates(); });
        Store(1, 0, 1, 1, 0.5f);
        Store(2, 0, 1, 2, 0.5f);
        driver.Broadcast(WM_NEW_TEST);
        ASSERT_EQ(States(0), (std::array<int, 3>{PHASE_HAS_DATA, PHASE_HAS_DATA, PHASE_HAS_DATA}));

        // Tap, busy flag and message go together in one step, and the message goes to this dialog
        // alone, so no other dialog reacts to a run that does not exist.
        driver.Do([this, &c] {
            theMeasStatus->SetTap(0, 2);
            theMeasStatus->SetBusy(c.busy);
            Res().Send(WM_TAP_CHANGED, 0, c.source);
            theMeasStatus->SetBusy(false);
        });
        EXPECT_EQ(States(0), c.states);
        // The name follows the tap whatever the source: index 2 is the tap named "3".
        EXPECT_EQ(Text(res_ids::kTable.tapName), L"3");
    }
}

// The actual temperature follows the sensors and the typed-in temperature twice a second, also
// while no run polls.
TEST_F(ResScreenTest, TheActualTemperatureIsShownOutsideARun) {
    ASSERT_EQ(Text(res_ids::kActTemp), L"Act.  --.-");
    // Nothing is broadcast after this change, so the text can be updated only by the screen's own
    // timer.
    driver.Do([] {
        theSetupData->SetTempManInput(1);
        theSetupData->SetTempManual(42.0f);
    });
    // Somewhat more than the half second between two updates, so at least one of them falls into
    // the interval.
    driver.Advance(600);
    ASSERT_FALSE(IsBusy());
    EXPECT_EQ(Text(res_ids::kActTemp), L"Act.  42.0 \u00B0C");
}

TEST_F(ResScreenTest, AResistorLabelIsEditedOnTheKeyboard) {
    UseClassic(2);
    ASSERT_NO_FATAL_FAILURE(AppendXToTheSecondLabel(Ctl(res_ids::kTable.resistorLabel + 1)));
    EXPECT_EQ(Text(res_ids::kTable.resistorLabel + 1), L"R2X");
    // The label is checked in the control and through the dialog's own accessor, since other code
    // can ask the dialog for it.
    EXPECT_EQ(driver.Read<std::wstring>([this] { return Res().ResistorLabel(1); }), L"R2X");
}

// --- Test currents.

TEST_F(ResScreenTest, ACurrentAbove16AIsKeptOnlyAfterTheWarning) {
    // `answer` is the button pressed in the warning. An empty one also states that the warning
    // must not appear, which is checked before anything is answered.
    struct Case {
        const char* name;
        bool classic;
        // The button of the warning, none when it must not come.
        std::optional<int> answer;
        float stored;
        std::wstring shown;
    };
    const Case cases[] = {
        {"OK keeps it", false, msg_dlg_ids::kButton1, 32.0f, L"32 A"},
        {"Reduce to 16A", false, msg_dlg_ids::kButton2, 16.0f, L"16 A"},
        {"the classic current takes no warning", true, std::nullopt, 32.0f, L"32 A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver.Do([&c] {
            // Back to 1 A, so that the value checked at the end is sure to come from this case.
            // The classic current is kept in the place of winding 0, so one reset serves both
            // modes.
            theSetupData->SetCurrent(0, 1.0f);
            theSetupData->SetAutoMode(c.classic ? 0 : 1);
        });
        Rebuild();
        const int label =
            c.classic ? res_ids::kTable.classicCurrent : res_ids::kTable.currentSetting;
        if (c.classic) {
            // The label of the classic current lets touches through, so the press goes to the
            // dialog, a little below the label and still within its touch area.
            const ui::Rect r = driver.ScreenRect(Ctl(label)).Offset(0, -kResScreenDialogTop);
            PressDialog({r.left + 5, r.bottom + 20});
        } else {
            driver.Click(Ctl(label));
        }
        ASSERT_TRUE(driver.FindTop(item_sltn1_ids::kDialog));
        const std::optional<ui::Point> user = driver.ClickPoint(
            driver.Ctl(driver.Top(item_sltn1_ids::kDialog), item_sltn1_ids::kUserDefinedLabel));
        ASSERT_TRUE(user);
        driver.ClickAt(*user);
        ASSERT_TRUE(driver.FindTop(keypad_ids::kDialog));
        driver.Type(L"32");
        driver.Click(driver.Ctl(driver.Top(keypad_ids::kDialog), keypad_ids::kOk));
        // Compares the presence of the warning with what the case expects, so both a missing
        // warning and an unwanted one fail.
        EXPECT_EQ(driver.FindTop(msg_dlg_ids::kDialog) != ui::WindowId{}, c.answer.has_value());
        if (c.answer) {
            driver.Answer(*c.answer);
        }
        EXPECT_FALSE(driver.FindTop(msg_dlg_ids::kDialog));
        EXPECT_FLOAT_EQ(driver.Read<float>([] { return theSetupData->GetCurrent(0); }), c.stored);
        EXPECT_EQ(Text(label), c.shown);
        const auto changes = Broadcasts(WM_DATA_CHANGED);
        ASSERT_FALSE(changes.empty());
        EXPECT_EQ(changes.back().w, DATA_CURRENT);
        // The change names winding 0 in automatic mode and -1 for the classic current, which
        // belongs to no winding, although both are read back from the same place.
        EXPECT_EQ(changes.back().l, c.classic ? -1 : 0);
    }
}

TEST_F(ResScreenTest, ACurrentIsPickedPerWindingUnlessRefused) {
    remote = true;
    // The control is touched with remote control on first, so the picker that opens below is known
    // to depend on the flag and not on the control.
    driver.Click(Ctl(res_ids::kTable.currentSetting + 1));
    EXPECT_FALSE(driver.FindTop(item_sltn1_ids::kDialog)) << "remote mode";
    remote = false;

    // The arrow beside the value opens the picker for the same winding, here winding 1. The preset
    // of 4 A lies below the limit, so no warning may follow.
    driver.Click(Ctl(res_ids::kTable.currentSymbols[0] + 1));
    ASSERT_TRUE(driver.FindTop(item_sltn1_ids::kDialog));
    // The presets run 0.1, 0.25, 0.5, 1, 2, 4 A, ...
    const std::optional<ui::Point> preset = driver.ClickPoint(
        driver.Ctl(driver.Top(item_sltn1_ids::kDialog), item_sltn1_ids::kFirstButton + 5));
    ASSERT_TRUE(preset);
    driver.ClickAt(*preset);
    EXPECT_FALSE(driver.FindTop(msg_dlg_ids::kDialog));
    EXPECT_FLOAT_EQ(driver.Read<float>([] { return theSetupData->GetCurrent(1); }), 4.0f);
    EXPECT_EQ(Text(res_ids::kTable.currentSetting + 1), L"4 A");
}

// --- The ways into the settings.

TEST_F(ResScreenTest, TheTemperaturesAndTheRecordingModeOpenTheirSettings) {
    for (int id : {res_ids::kRefTemp, res_ids::kActTemp, res_ids::kRecording}) {
        SCOPED_TRACE(id);
        driver.Do([this, id] {
            // A whole click, down and up, is sent within the step that holds the busy flag. The
            // same control is then clicked normally, which shows that it does open the settings
            // once the flag is down.
            theMeasStatus->SetBusy(true);
            Res().FindDescendant(id)->Send(ui::msg::kLButtonDown, 0, ui::PackPoint({1, 1}));
            Res().FindDescendant(id)->Send(ui::msg::kLButtonUp, 0, ui::PackPoint({1, 1}));
            theMeasStatus->SetBusy(false);
        });
        EXPECT_FALSE(driver.FindTop(setup_ids::kDialog)) << "busy";
        driver.Click(Ctl(id));
        ASSERT_TRUE(driver.FindTop(setup_ids::kDialog));
        // Cancelled, so that the settings are the same for the next control.
        driver.Click(driver.Ctl(driver.Top(setup_ids::kDialog), setup_ids::kCancel));
        EXPECT_FALSE(driver.FindTop(setup_ids::kDialog));
    }
}

// --- Views.

TEST_F(ResScreenTest, TheViewSwitchShowsTheListOrTheGraphicView) {
    Store(0, 0, -1, 0, 0.5f);
    Store(1, 1, -1, 2, 0.75f);
    driver.Broadcast(WM_NEW_TEST);
    Screenshot("res-auto-graphic");
    for (const uint32_t view : {VIEW_LIST, VIEW_DEFAULT}) {
        // The global alone moves nothing on the screen; the broadcast makes it switch. The loop
        // ends with the default view, which the classic picture below relies on.
        driver.Do([view] { g_nViewMode = view; });
        driver.Broadcast(WM_VIEW_MODE_CHANGED);
        EXPECT_EQ(Shown(res_ids::kList), view == VIEW_LIST);
        if (view == VIEW_LIST) {
            Screenshot("res-list");
        }
    }
    UseClassic(3);
    Screenshot("res-classic");
}

// --- The heat run's winding table.

constexpr int kHrScreenDialogTop = 50;
// The sixth preset of the windings' currents.
constexpr int kPreset4A = item_sltn1_ids::kFirstButton + 5;

class HeatRunTableTest : public WindingTableRig {
protected:
    HeatRunTableTest()
        : WindingTableRig(APP_HR, [] {
              // Known currents before the screen is built: a picked 4 A or 5 A is then sure to
              // differ from the start, and the first text can be checked as "1 A".
              for (int w = 0; w < 3; ++w) {
                  theSetupData->SetCurrent(w, 1.0f);
              }
          }) {}

    CAppHR& HR() { return dynamic_cast<CAppHR&>(dialogs->ByApp(APP_HR)); }
    ui::WindowId Ctl(int id) { return driver.Ctl(HR().Id(), id); }
    std::wstring Text(int id) { return AppRig::Text(HR(), id); }

    // A touch on the control itself, or, for a control that lets touches through, just below
    // it, where the dialog takes them.
    void Touch(int id) {
        if (id == hr_ids::kTable.classicCurrent) {
            // Worked out before the step that sends the press, since finding the rectangle goes
            // through the driver as well.
            const ui::Point p = BelowClassicCurrent();
            driver.Do([this, p] { HR().Send(ui::msg::kLButtonDown, 0, ui::PackPoint(p)); });
        } else {
            driver.Click(Ctl(id));
        }
    }
    // In the dialog, within the touch area of the classic current.
    ui::Point BelowClassicCurrent() {
        const ui::Rect r =
            driver.ScreenRect(Ctl(hr_ids::kTable.classicCurrent)).Offset(0, -kHrScreenDialogTop);
        return {r.left + 5, r.bottom + 20};
    }
    [[nodiscard]] bool PickerOpen() {
        return driver.FindTop(item_sltn1_ids::kDialog) != ui::WindowId{};
    }
    // The picker's button `item` touched.
    void Choose(int item) {
        // The ASSERT leaves this helper only. If the button cannot be touched, the picker stays
        // open and the caller's next check fails.
        const std::optional<ui::Point> point =
            driver.ClickPoint(driver.Ctl(driver.Top(item_sltn1_ids::kDialog), item));
        ASSERT_TRUE(point);
        driver.ClickAt(*point);
    }
    float Current(int w) {
        return driver.Read<float>([w] { return theSetupData->GetCurrent(w); });
    }
};

// Each winding's arrow and value pick its test current; the heat run reduces a current above
// 16 A as a run opens, so no warning comes here.
TEST_F(HeatRunTableTest, ATouchOnATestCurrentPicksIt) {
    struct Case {
        const char* name;
        int control;
        int winding;
    };
    const Case cases[] = {
        {"the arrow of HV", hr_ids::kTable.currentSymbols[0], 0},
        {"the value of HV", hr_ids::kTable.currentSetting, 0},
        {"the arrow of LV", hr_ids::kTable.currentSymbols[1], 1},
        {"the value of LV", hr_ids::kTable.currentSetting + 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver.Do([] {
            // Both windings go back to 1 A in each case, so that a current written to the wrong
            // winding shows up in the check of the other one. The broadcast brings the texts back
            // in line with the store.
            theSetupData->SetCurrent(0, 1.0f);
            theSetupData->SetCurrent(1, 1.0f);
        });
        driver.Broadcast(WM_DATA_CHANGED, DATA_CURRENT, 3);
        Touch(c.control);
        ASSERT_TRUE(PickerOpen());
        Choose(kPreset4A);
        EXPECT_FALSE(PickerOpen());
        EXPECT_FLOAT_EQ(Current(c.winding), 4.0f);
        // 1 - winding is the other of the two: 1 for winding 0 and 0 for winding 1. It must have
        // kept its 1 A.
        EXPECT_FLOAT_EQ(Current(1 - c.winding), 1.0f);
        EXPECT_EQ(Text(hr_ids::kTable.currentSetting + c.winding), L"4 A");
        const auto changes = Broadcasts(WM_DATA_CHANGED);
        ASSERT_FALSE(changes.empty());
        EXPECT_EQ(changes.back().w, DATA_CURRENT);
        EXPECT_EQ(changes.back().l, c.winding);
    }

    Touch(hr_ids::kTable.currentSetting);
    ASSERT_TRUE(PickerOpen());
    Choose(item_sltn1_ids::kUserDefinedLabel);
    ASSERT_TRUE(driver.FindTop(keypad_ids::kDialog));
    driver.Type(L"32");
    driver.Click(driver.Ctl(driver.Top(keypad_ids::kDialog), keypad_ids::kOk));
    // 32 A is above the limit and is still stored and shown unchanged, with no question asked.
    EXPECT_FALSE(driver.FindTop(msg_dlg_ids::kDialog));
    EXPECT_FLOAT_EQ(Current(0), 32.0f);
    EXPECT_EQ(Text(hr_ids::kTable.currentSetting), L"32 A");
}

TEST_F(HeatRunTableTest, TheClassicCurrentIsPickedBesideItsValue) {
    UseClassic(2);
    EXPECT_EQ(Text(hr_ids::kTable.classicCurrent), L"1 A");
    Touch(hr_ids::kTable.classicCurrent);
    ASSERT_TRUE(PickerOpen());
    Choose(item_sltn1_ids::kUserDefinedLabel);
    ASSERT_TRUE(driver.FindTop(keypad_ids::kDialog));
    driver.Type(L"5");
    driver.Click(driver.Ctl(driver.Top(keypad_ids::kDialog), keypad_ids::kOk));
    EXPECT_FALSE(PickerOpen());
    // The classic current is stored as that of winding 0, yet the broadcast carries -1, as on the
    // resistance screen.
    EXPECT_FLOAT_EQ(Current(0), 5.0f);
    EXPECT_EQ(Text(hr_ids::kTable.classicCurrent), L"5 A");
    const auto changes = Broadcasts(WM_DATA_CHANGED);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().w, DATA_CURRENT);
    EXPECT_EQ(changes.back().l, -1);
}

// The label names the series the next run records the resistor into.
TEST_F(HeatRunTableTest, AResistorLabelIsEditedOnTheKeyboard) {
    UseClassic(2);
    ASSERT_NO_FATAL_FAILURE(AppendXToTheSecondLabel(Ctl(hr_ids::kTable.resistorLabel + 1)));
    EXPECT_EQ(Text(hr_ids::kTable.resistorLabel + 1), L"R2X");

    // The edit has given its focus up: the next touch opens the keyboard again.
    driver.Click(Ctl(hr_ids::kTable.resistorLabel + 1));
    // Cancelling this second keyboard must leave the label as the first edit made it.
    ASSERT_TRUE(driver.FindTop(keyboard_ids::kDialog));
    driver.Click(driver.Ctl(driver.Top(keyboard_ids::kDialog), keyboard_ids::kCancel));
    EXPECT_EQ(Text(hr_ids::kTable.resistorLabel + 1), L"R2X");
}

TEST_F(HeatRunTableTest, NothingIsPickedWhileBusyOrUnderRemoteControl) {
    struct Case {
        const char* name;
        bool classic;
        int control;
    };
    // The classic case has to stay last: it switches the mode for good, and the check of the
    // resistor label after the loop needs the classic controls on the screen.
    const Case cases[] = {
        {"a winding's value", false, hr_ids::kTable.currentSetting},
        {"a winding's arrow", false, hr_ids::kTable.currentSymbols[0]},
        {"the classic current", true, hr_ids::kTable.classicCurrent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.classic) {
            UseClassic(2);
        }
        remote = true;
        Touch(c.control);
        EXPECT_FALSE(PickerOpen()) << "remote mode";
        remote = false;
        // Busy for the touch alone: the run it would open is not the test's.
        const ui::Point below = BelowClassicCurrent();
        driver.Do([this, &c, below] {
            // The flag is up just for the press. A winding's control gets its click directly,
            // while the classic current is touched through the dialog, as in Touch.
            theMeasStatus->SetBusy(true);
            if (c.classic) {
                HR().Send(ui::msg::kLButtonDown, 0, ui::PackPoint(below));
            } else {
                ui::Window* control = HR().FindDescendant(c.control);
                control->Send(ui::msg::kLButtonDown, 0, ui::PackPoint({1, 1}));
                control->Send(ui::msg::kLButtonUp, 0, ui::PackPoint({1, 1}));
            }
            theMeasStatus->SetBusy(false);
        });
        EXPECT_FALSE(PickerOpen()) << "busy";
    }
    remote = true;
    // The labels follow the same rule as the currents: under remote control a touch must not open
    // the keyboard.
    driver.Click(Ctl(hr_ids::kTable.resistorLabel));
    EXPECT_FALSE(driver.FindTop(keyboard_ids::kDialog)) << "remote mode";
    remote = false;
}

}  // namespace
}  // namespace apps_test
