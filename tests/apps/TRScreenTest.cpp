// The turns ratio screen: the settings it shows, the stored and live values of the three phases
// with their deviations and colours, the touch actions and the switch to the list view.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "apps/ratio/AppTR.h"
#include "apps/ratio/AppTRIds.h"
#include "apps/ratio/family/WindingPairDialog.h"
#include "editors/dut/DutIds.h"
#include "foundation/ConnectionCodes.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/NumberText.h"
#include "foundation/ui/DialogHelpers.h"
#include "platform/ui/base/Message.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/controls/ListView.h"
#include "shell/ProgramState.h"
#include "shell/popups/ItemSltn1Ids.h"
#include "shell/popups/TapSltnIds.h"
#include "tests/apps/AppRig.h"

namespace apps_test {
namespace {

// The dialog lies 50 pixels below the top of the screen.
constexpr int kDialogTop = 50;
// The drawn value table, in the dialog: x of the columns, y of the rows.
constexpr int kSpacerX = 375;
// Top and bottom stay 0 because TableCell fills them in per phase row. Taken as it stands, the
// rectangle is empty and Any finds no pixel in it.
constexpr ui::Rect kRatioColumn{505, 0, 605, 0};
constexpr ui::Rect kDeviationColumn{605, 0, 670, 0};

// Shown where a value is absent. The live-value cases keep pointers into this string, so it has to
// outlive them, which its namespace scope ensures.
const std::wstring kNoValue = L"--.-";

// One stored phase result.
struct Result {
    // The defaults describe a result that shows on a fresh screen: first pair, phase 1, and -1 for
    // windings without an actual tap. Tests override just the fields they are about.
    int pair = 0;
    int tap1 = -1;
    int tap2 = -1;
    int phase = 0;
    float ratio = 25.0f;
    // In percent, while the threshold in the setup data is a fraction: 0.1 lies within 0.005 (0.5
    // %), 0.8 or 2.0 beyond it. Raising this field alone is enough to bring the red ratio and the
    // markers. The deviation label shows voltsDeviation instead.
    float turnsDeviation = 0.1f;
    float voltsDeviation = 0.12f;
    float angle = 0.5f;
    // In amperes; 0.0125 reads as "12.5mA" in the current label.
    float current = 0.0125f;
};

// Runs the real dialog on rated voltages of 10 kV, 400 V and 6.3 kV. Tests change the records, the
// definition or the view globals inside driver.Do and then broadcast the matching message, since
// writing the data does not redraw the screen. Expectations read label texts and visibility for
// the controls, and pixels for the drawn table.
class TRScreenTest : public AppRig {
protected:
    // The voltages and the threshold are set before MakeDialogs, so the dialog is built over known
    // data. 10000 / 400 gives 25, the default ratio of Result.
    TRScreenTest() {
        driver.Do([] {
            LoadPrefixTexts();
            ResetViewGlobals();
            theDutData->SetNominalVoltage(0, 10000.0f);
            theDutData->SetNominalVoltage(1, 400.0f);
            theDutData->SetNominalVoltage(2, 6300.0f);
            theDutData->SetVoltagesAvailable(true);
            // Out of tolerance beyond 0.5 %.
            theSetupData->SetDevThreshold(0.005f);
        });
        MakeDialogs();
        Select(APP_TR);
    }
    ~TRScreenTest() override {
        // The view globals outlive the fixture, so a second side or list view left by one test
        // would otherwise reach the next.
        driver.Do([] { ResetViewGlobals(); });
    }

    // The reference cast throws if the dialog registered for the application has another type, so
    // a wrong registration stops the test here.
    CAppTR& TR() { return dynamic_cast<CAppTR&>(dialogs->ByApp(APP_TR)); }
    ui::WindowId Ctl(int id) { return driver.Ctl(TR().Id(), id); }
    // The qualification is needed: this one-argument Text hides the base overload that also takes
    // the dialog. Shown below has the same form.
    std::wstring Text(int id) { return AppRig::Text(TR(), id); }
    bool Shown(int id) { return AppRig::Shown(TR(), id); }

    // Straight into the store, slot by slot.
    void Store(int slot, const Result& r) {
        driver.Do([slot, r] {
            CTRRecord& rec = theMeasDataTR->GetRecord(slot);
            // Clearing the record first keeps fields of an earlier result in the same slot from
            // showing through.
            rec = CTRRecord{};
            // Later slots also get later times, so slot order and time order agree when two
            // results compete for one phase row.
            rec.Time = 1000 + slot;
            rec.WindingPair = r.pair;
            rec.Tap1 = r.tap1;
            rec.Tap2 = r.tap2;
            rec.PhaseIndex = r.phase;
            // The three ratios are equal, so the raw label, the voltage label and the drawn column
            // expect one number, such as 25.2 as "25.200 ".
            rec.RatioRaw = r.ratio;
            rec.RatioVolts = r.ratio;
            rec.RatioTurns = r.ratio;
            rec.TurnsRatioDeviation = r.turnsDeviation;
            rec.VoltsRatioDeviation = r.voltsDeviation;
            rec.PhaseAngle = r.angle;
            rec.Current = r.current;
        });
    }
    // The terminals of the three phases as the run names them (A-B against a-b, and so on);
    // the connection rows and the phase column of the table show them.
    void NameConnections() {
        driver.Do([this] {
            const TrTerminalCodes codes{{{0x02, 0, 0x04, 0, 0x20, 0, 0x40, 0},
                                         {0x04, 0, 0x08, 0, 0x40, 0, 0x80, 0},
                                         {0x08, 0, 0x02, 0, 0x80, 0, 0x20, 0}}};
            // The names go into the store before the dialog is asked to show them. A test that
            // wants a single row sets the single-phase flag first; the texts of phases 2 and 3
            // then come out empty although codes holds three entries.
            theMeasDataTR->BuildNames(0, codes);
            TR().ShowConnectionTexts();
        });
    }
    // As a tap change tells every dialog.
    void ShowStored() { driver.Broadcast(WM_TAP_CHANGED, 0, 0); }

    // The four value labels of a phase row: raw ratio, voltage ratio, deviation, phase, current.
    std::vector<std::wstring> Row(int phase) {
        std::vector<std::wstring> texts;
        // The labels of one kind have consecutive ids by phase, so first + phase picks the row:
        // phase 2 of the deviation is kDeviationLabels + 2.
        for (int first : {tr_ids::kRawRatioLabels, tr_ids::kVoltsRatioLabels,
                          tr_ids::kDeviationLabels, tr_ids::kPhaseLabels, tr_ids::kCurrentLabels}) {
            texts.push_back(Text(first + phase));
        }
        return texts;
    }
    // The count has to match the number of label kinds Row collects, or the comparison fails on
    // length alone.
    std::vector<std::wstring> EmptyRow() { return std::vector<std::wstring>(5, kNoValue); }

    // Whether any pixel of the dialog's rectangle is plainly red or plainly dark (text).
    bool Any(const ui::Rect& r, const std::function<bool(ui::Colorref)>& test) {
        // Right and bottom edges are excluded. The scan stops at the first hit, so a negative
        // answer costs a read of every pixel, 2000 for a ratio cell of 100 by 20. Adding
        // kDialogTop turns dialog coordinates into screen ones.
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                if (test(driver.Pixel({x, y + kDialogTop}))) {
                    return true;
                }
            }
        }
        return false;
    }
    static bool IsRed(ui::Colorref c) {
        // The limits leave out pixels blended with the background: red mixed half with white has
        // green and blue near 128 and does not count. Red and dark cannot overlap, as one needs a
        // red part of 200 or more and the other 60 or less.
        return ui::RedOf(c) >= 200 && ui::GreenOf(c) <= 60 && ui::BlueOf(c) <= 60;
    }
    static bool IsDark(ui::Colorref c) {
        return ui::RedOf(c) <= 60 && ui::GreenOf(c) <= 60 && ui::BlueOf(c) <= 60;
    }
    // A cell of the drawn table: phase row 0..2 of a column.
    static ui::Rect TableCell(const ui::Rect& column, int phase) {
        // Rows are 20 pixels high from y 100, so phase 1 (the second row) covers 120 up to but not
        // including 140.
        return {column.left, 100 + 20 * phase, column.right, 120 + 20 * phase};
    }
    // Moves the control's screen rectangle into dialog coordinates, the form Any and PressDialog
    // take. Callers of ClickAt have to add kDialogTop back.
    ui::Rect LabelRect(int id) { return driver.ScreenRect(Ctl(id)).Offset(0, -kDialogTop); }

    // Presses the dialog at a point of its own, as a touch that reaches it.
    void PressDialog(ui::Point p) {
        // The message goes straight to the dialog, past the search for the control under the
        // point. It therefore tests the dialog's own touch areas, with p in dialog coordinates.
        driver.Do([this, p] { TR().Send(ui::msg::kLButtonDown, 0, ui::PackPoint(p)); });
    }

    void Screenshot(const std::string& name) {
        const std::filesystem::path shot =
            std::filesystem::current_path() / "artefacts" / (name + ".png");
        // The folder has to exist before the picture is written; creating one that is already
        // there is no error.
        std::filesystem::create_directories(shot.parent_path());
        EXPECT_TRUE(driver.Screenshot(shot).ok());
    }
};

// Winding w with a tap changer of five taps named 1 to 5, tap t rated 10 kV + t x 250 V.
void GiveTaps(int w) {
    // Call it inside driver.Do, as it writes the definition directly. Tap indices start at 0 and
    // names at 1, so index 2 is named "3" and rated 10000 + 2 x 250 = 10.5 kV. The actual tap is
    // left alone: a winding without one shows "?".
    theDutData->SetTapChanger(w, true);
    for (int t = 0; t < 5; ++t) {
        theDutData->SetTap(w, t, CDutTap{std::to_wstring(t + 1), 0, 10000.0f + 250.0f * t});
    }
}

// --- Settings.

TEST_F(TRScreenTest, TheSettingsLinesFollowTheSettingsAndTheDefinition) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        // The broadcast that follows prepare, with w as its first parameter. It stands for
        // whatever normally announces such a change to the dialogs.
        uint32_t message;
        uintptr_t w;
        // Control and its text; no text: hidden.
        std::vector<std::pair<int, std::optional<std::wstring>>> expected;
    };
    // The order of the cases matters, because settings and definition carry over. The
    // third-winding case, for example, still expects "HV: 10.5 kV" from the tap set in the case
    // before it.
    const Case cases[] = {
        {"manual recording",
         [] { theSetupData->SetAutoRecordingTR(0); },
         WM_DATA_CHANGED,
         DATA_SETTINGS,
         {{tr_ids::kRecording, L"Data Recording: Manual"}}},
        {"automatic recording, compensated",
         [] {
             theSetupData->SetAutoRecordingTR(1);
             theSetupData->SetMeasComp(1);
         },
         WM_DATA_CHANGED,
         DATA_SETTINGS,
         {{tr_ids::kRecording, L"Data Recording: Automatic / High Accuracy"}}},
        {"automatic recording, fast",
         [] {
             theSetupData->SetAutoRecordingTR(1);
             theSetupData->SetMeasComp(0);
         },
         WM_DATA_CHANGED,
         DATA_SETTINGS,
         {{tr_ids::kRecording, L"Data Recording: Automatic / Fast"}}},
        {"test voltage and 50/60 Hz",
         [] {
             theSetupData->SetVoltage(100.0f);
             // The setting 55 is displayed as "50/60 Hz", not as its own number, while 16.7 is
             // shown as it stands.
             theSetupData->SetFrequency(55.0f);
         },
         WM_DATA_CHANGED,
         DATA_VOLTAGE,
         {{tr_ids::kVoltage, L"100 V"}, {tr_ids::kFrequency, L"50/60 Hz"}}},
        {"16.7 Hz",
         [] { theSetupData->SetFrequency(16.7f); },
         WM_DATA_CHANGED,
         DATA_SETTINGS,
         {{tr_ids::kFrequency, L"16.7 Hz"}}},
        {"nominal voltages of windings without taps",
         {},
         WM_DUT_CHANGED,
         1,
         {{tr_ids::kFirstRatedVoltage, L"HV: 10 kV"},
          {tr_ids::kFirstRatedVoltage + 1, L"LV: 400 V"}}},
        {"a tapped winding without its actual tap",
         [] { GiveTaps(0); },
         WM_DUT_CHANGED,
         1,
         {{tr_ids::kFirstRatedVoltage, L"HV: ?"}, {tr_ids::kFirstRatedVoltage + 1, L"LV: 400 V"}}},
        {"a tapped winding at its actual tap",
         [] {
             GiveTaps(0);
             // Index 2 of the taps from GiveTaps, rated 10.5 kV. The rated voltage line follows
             // the actual tap rather than the winding's nominal 10 kV.
             theMeasStatus->SetTap(0, 2);
         },
         WM_TAP_CHANGED,
         0,
         {{tr_ids::kFirstRatedVoltage, L"HV: 10.5 kV"}}},
        {"the third winding as the second side",
         [] {
             // The third winding needs a connection before it can serve as the second side. The
             // global then holds 1, meaning winding index 2, so the line changes from LV to TV.
             theDutData->SetConnection(2, CONNECTION_Y);
             g_nSecondWinding = 1;
         },
         WM_SECOND_WINDING_TOGGLED,
         0,
         {{tr_ids::kFirstRatedVoltage, L"HV: 10.5 kV"},
          {tr_ids::kFirstRatedVoltage + 1, L"TV: 6.3 kV"}}},
        {"no rated voltages",
         [] { theDutData->SetVoltagesAvailable(false); },
         WM_DUT_CHANGED,
         1,
         {{tr_ids::kFirstRatedVoltage, std::nullopt},
          {tr_ids::kFirstRatedVoltage + 1, std::nullopt}}},
    };
    // Each case goes on from the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case without preparation holds an empty function, and calling that would throw.
        if (c.prepare) {
            driver.Do(c.prepare);
        }
        driver.Broadcast(c.message, c.w, 0);
        for (const auto& [id, text] : c.expected) {
            SCOPED_TRACE(id);
            // An expected text also means visible. For a hidden control the leftover text is of no
            // interest and is not compared.
            EXPECT_EQ(Shown(id), text.has_value());
            if (text) {
                EXPECT_EQ(Text(id), *text);
            }
        }
    }
}

TEST_F(TRScreenTest, TapChangersShowBesideTheWindingsOfThePairAndMoveWithTheSecondSide) {
    struct Case {
        const char* name;
        // A selector, not a winding index: 0 pairs winding 0 with winding 1, and 1 pairs it with
        // winding 2.
        int secondWinding;
        // Per winding 0..2: the left edge of its tap picture, -1 hidden.
        std::array<int, 3> pictureX;
        bool toggle;
    };
    const Case cases[] = {
        {"windings 0 and 1", 0, {26, 206, -1}, true},
        {"windings 0 and 2", 1, {26, -1, 206}, true},
    };
    driver.Do([] {
        theDutData->SetConnection(2, CONNECTION_Y);
        for (int w = 0; w < 3; ++w) {
            GiveTaps(w);
            // Winding w stands at tap index w, so the three name labels read "1", "2" and "3" and
            // a label attached to the wrong winding is noticed.
            theMeasStatus->SetTap(w, w);
        }
    });
    driver.Broadcast(WM_TAP_CHANGED, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver.Do([&c] { g_nSecondWinding = c.secondWinding; });
        driver.Broadcast(WM_SECOND_WINDING_TOGGLED);
        for (size_t w = 0; w < 3; ++w) {
            SCOPED_TRACE(w);
            // The first side's picture is at x 26 and the second side's at 206. Whichever winding
            // forms the second side moves to 206, and the winding left out is hidden.
            const int x = c.pictureX[w];
            ASSERT_EQ(Shown(tr_ids::kTapPictures[w]), x >= 0);
            ASSERT_EQ(Shown(13058 + static_cast<int>(w)), x >= 0);
            if (x >= 0) {
                EXPECT_EQ(driver.ScreenRect(Ctl(tr_ids::kTapPictures[w])).left, x);
                EXPECT_EQ(driver.ScreenRect(Ctl(tr_ids::kTapPictures[w])).top, 210 + kDialogTop);
                // The tap name belongs to the picture and keeps a distance of 68 pixels from it on
                // either side.
                EXPECT_EQ(driver.ScreenRect(Ctl(13058 + static_cast<int>(w))).left, x + 68);
                EXPECT_EQ(Text(13058 + static_cast<int>(w)), std::to_wstring(w + 1));
            }
        }
        EXPECT_EQ(Shown(tr_ids::kSecondSideToggle), c.toggle);
    }
    // Connection 0 takes the third winding out of the definition again, and the toggle goes with
    // it once the change is broadcast.
    driver.Do([] { theDutData->SetConnection(2, 0); });
    driver.Broadcast(WM_DUT_CHANGED, 1);
    EXPECT_FALSE(Shown(tr_ids::kSecondSideToggle)) << "no third winding, no toggle";
}

// --- Values.

TEST_F(TRScreenTest, StoredResultsOfTheActualTapsShowWithTheirDeviationsAndColours) {
    // This 20.0 must not survive. Slot 3 holds the same phase with the default ratio, so the first
    // row is expected to read "25.000 ".
    Store(0, {.phase = 0, .ratio = 20.0f});
    // Beyond the 0.5 % tolerance.
    Store(1, {.phase = 1, .ratio = 25.2f, .turnsDeviation = 0.8f, .voltsDeviation = 0.75f});
    // A phase displacement of exactly 3 degrees is out of tolerance.
    Store(2, {.phase = 2, .angle = 3.0f});
    // A later result of the same phase replaces the first one on the screen.
    Store(3, {.phase = 0});
    // Another pair and other taps are not shown.
    Store(4, {.pair = 1, .phase = 1});
    // If this record were shown, phase 3 would fall back from 3.00 to 0.50 degrees. Likewise the
    // record of the other pair would turn the 25.200 of phase 2 into 25.000.
    Store(5, {.tap1 = 2, .phase = 2});

    struct Case {
        const char* name;
        bool voltages;
        std::vector<std::vector<std::wstring>> rows;
        // Applies to phase 2 in both drawn columns. Without rated voltages there is nothing to
        // deviate from, so the stored 0.8 colours nothing.
        bool ratioRed;
        bool markers;
    };
    const Case cases[] = {
        {"rated voltages known",
         true,
         {{L"25.000 ", L"25.000 ", L"0.12%", L"0.50\u00B0", L"12.5mA"},
          {L"25.200 ", L"25.200 ", L"0.75%", L"0.50\u00B0", L"12.5mA"},
          {L"25.000 ", L"25.000 ", L"0.12%", L"3.00\u00B0", L"12.5mA"}},
         true,
         true},
        {"no rated voltages: no deviation, nothing red",
         false,
         {{L"25.000 ", L"25.000 ", kNoValue, L"0.50\u00B0", L"12.5mA"},
          {L"25.200 ", L"25.200 ", kNoValue, L"0.50\u00B0", L"12.5mA"},
          {L"25.000 ", L"25.000 ", kNoValue, L"3.00\u00B0", L"12.5mA"}},
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No separate definition message is sent: the tap change broadcast in ShowStored makes the
        // dialog read the flag again.
        driver.Do([&c] { theDutData->SetVoltagesAvailable(c.voltages); });
        ShowStored();
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(Row(p), c.rows[static_cast<size_t>(p)]) << "phase " << p + 1;
        }
        for (const ui::Rect& column : {kRatioColumn, kDeviationColumn}) {
            EXPECT_FALSE(Any(TableCell(column, 0), IsRed));
            // Without this check an empty cell would also pass as "not red".
            EXPECT_TRUE(Any(TableCell(column, 0), IsDark)) << "the value is drawn in black";
            EXPECT_EQ(Any(TableCell(column, 1), IsRed), c.ratioRed);
            // The angle of phase 3 is out of tolerance but its ratio is not, and the angle must
            // not colour the ratio or the deviation.
            EXPECT_FALSE(Any(TableCell(column, 2), IsRed));
        }
        // Marker ids run by phase, first side then second side: + 1 is phase 2 in the first
        // diagram, + 3 + 1 the same phase in the second.
        EXPECT_EQ(Shown(tr_ids::kFirstMarker + 1), c.markers);
        EXPECT_EQ(Shown(tr_ids::kFirstMarker + 3 + 1), c.markers);
        for (int marker : {tr_ids::kFirstMarker, tr_ids::kFirstMarker + 2, tr_ids::kFirstMarker + 3,
                           tr_ids::kFirstMarker + 3 + 2}) {
            EXPECT_FALSE(Shown(marker)) << marker;
        }
        // Only the phase displacement of phase 3 is red, with or without rated voltages.
        EXPECT_FALSE(Any(LabelRect(tr_ids::kPhaseLabels), IsRed));
        EXPECT_FALSE(Any(LabelRect(tr_ids::kPhaseLabels + 1), IsRed));
        // Tests that the limit itself counts: the stored angle is exactly 3.0.
        EXPECT_TRUE(Any(LabelRect(tr_ids::kPhaseLabels + 2), IsRed));
    }
}

TEST_F(TRScreenTest, MarkersSitOnTheDiagramsOfBothSides) {
    struct Case {
        const char* name;
        int first;
        int second;
        // Phase 2's marker in the first-side and the second-side diagram.
        ui::Point firstAt;
        // Written as the place in a first-side diagram plus 180, the distance between the two
        // diagrams. Delta's phase 2 is at x 82 on the first side and at 262 on the second.
        ui::Point secondAt;
    };
    const Case cases[] = {
        {"delta against star", 1, CONNECTION_Y, {82, 154}, {123 + 180, 135}},
        {"zigzag against delta", 4, 1, {116, 148}, {82 + 180, 154}},
        {"single phase against star",
         CONNECTION_SINGLE,
         CONNECTION_Y,
         {123, 135},
         {123 + 180, 135}},
    };
    // One result is enough for the three cases, since the connections change where the marker sits
    // and not whether it shows.
    Store(0, {.phase = 1, .turnsDeviation = 2.0f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver.Do([&c] {
            theDutData->SetConnection(0, c.first);
            theDutData->SetConnection(1, c.second);
        });
        ShowStored();
        // A hidden marker's position says nothing about the diagram, so the case stops here if it
        // is not shown.
        ASSERT_TRUE(Shown(tr_ids::kFirstMarker + 1));
        const ui::Rect first = driver.ScreenRect(Ctl(tr_ids::kFirstMarker + 1));
        const ui::Rect second = driver.ScreenRect(Ctl(tr_ids::kFirstMarker + 3 + 1));
        EXPECT_EQ((ui::Point{first.left, first.top - kDialogTop}), c.firstAt);
        EXPECT_EQ((ui::Point{second.left, second.top - kDialogTop}), c.secondAt);
    }
}

TEST_F(TRScreenTest, LiveValuesFollowThePhasesTheRunHasMeasured) {
    struct Case {
        const char* name;
        uint8_t automatic;
        // With automatic recording this is the number of finished phases: 2 shows phases 1 and 2
        // live and blanks the third. With manual recording it is the index of the phase being
        // measured: 1 updates the second row and leaves the others as they were.
        int counter;
        // Per phase: shows the live value, keeps what it showed, or shows no value.
        std::array<const wchar_t*, 3> rawRatio;
    };
    // Before the run shows its values, every row holds the stored "25.000".
    const Case cases[] = {
        {"automatic, two phases done", 1, 2, {L"30.000 ", L"31.000 ", kNoValue.c_str()}},
        {"automatic, none done yet", 1, 0, {kNoValue.c_str(), kNoValue.c_str(), kNoValue.c_str()}},
        {"manual, the second phase measured", 0, 1, {L"25.000 ", L"31.000 ", L"25.000 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int p = 0; p < 3; ++p) {
            // Refilled for each case, because the previous one left live values and blanks in the
            // labels. The manual case needs the stored 25.000 to tell "kept" from "cleared".
            Store(p, {.phase = p});
        }
        ShowStored();
        driver.Do([this, &c] {
            theSetupData->SetAutoRecordingTR(c.automatic);
            TrLiveBlock block;
            // Three different values, so a value shown in the wrong phase row is detected.
            block.RatioRaw = {30.0f, 31.0f, 32.0f};
            block.RatioVolts = block.RatioRaw;
            block.RatioTurns = block.RatioRaw;
            block.Current = {0.01f, 0.01f, 0.01f};
            // The store has to take the block before the dialog shows it: ShowRatioValues is given
            // just the mode and the counter, not the values.
            theMeasDataTR->TakeLiveValues(block);
            TR().ShowRatioValues(CAppTR::ValueMode::Live, c.counter);
        });
        for (int p = 0; p < 3; ++p) {
            // Text returns a string object, so this compares characters and not the pointers held
            // in the case.
            EXPECT_EQ(Text(tr_ids::kRawRatioLabels + p), c.rawRatio[static_cast<size_t>(p)])
                << "phase " << p + 1;
        }
    }
}

TEST_F(TRScreenTest, ANewTestClearsTheValuesAndShowsItsOwn) {
    Store(0, {.phase = 0, .turnsDeviation = 2.0f});
    Store(1, {.phase = 1});
    ShowStored();
    // Values and marker must be there first, or the checks after the new test would pass without
    // anything having been cleared.
    ASSERT_NE(Row(0), EmptyRow());
    ASSERT_TRUE(Shown(tr_ids::kFirstMarker));

    // The store is emptied before the broadcast because the dialog fills its rows from the store
    // on this message, as the last step of the test shows.
    driver.Do([] { theMeasDataTR->Reset(); });
    driver.Broadcast(WM_NEW_TEST);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(Row(p), EmptyRow()) << "phase " << p + 1;
    }
    EXPECT_FALSE(Shown(tr_ids::kFirstMarker));
    EXPECT_FALSE(Any(TableCell(kRatioColumn, 0), IsRed));
    EXPECT_EQ(Text(13015), L"Standby ...");
    EXPECT_EQ(Text(13049), L"00:00:00");

    // A test that holds results shows them at once.
    Store(0, {.phase = 2, .ratio = 40.0f});
    // No ShowStored here: the new-test message alone must bring the stored result up. Its phase
    // index 2 puts it in the third row.
    driver.Broadcast(WM_NEW_TEST);
    EXPECT_EQ(Text(tr_ids::kRawRatioLabels + 2), L"40.000 ");
}

TEST_F(TRScreenTest, ASinglePhaseResultHasOneRow) {
    driver.Do([] {
        theDutData->SetConnection(0, CONNECTION_SINGLE);
        // Normally a run's request sets this flag. Without a run the test sets it, ahead of
        // NameConnections, which needs it to name a single row.
        theMeasDataTR->SetSinglePhase(true);
    });
    NameConnections();
    EXPECT_EQ(Text(tr_ids::kConnectionLabels), L"A-B:a-b");
    EXPECT_EQ(Text(tr_ids::kConnectionLabels + 1), L"");
    EXPECT_EQ(Text(tr_ids::kConnectionLabels + 2), L"");
    Store(0, {.phase = 0});
    ShowStored();
    for (int first : {tr_ids::kConnectionLabels, tr_ids::kRawRatioLabels, tr_ids::kVoltsRatioLabels,
                      tr_ids::kDeviationLabels, tr_ids::kPhaseLabels, tr_ids::kCurrentLabels}) {
        SCOPED_TRACE(first);
        EXPECT_TRUE(Shown(first));
        EXPECT_FALSE(Shown(first + 1));
        EXPECT_FALSE(Shown(first + 2));
    }
    EXPECT_TRUE(Any(TableCell(kRatioColumn, 0), IsDark));
    // The top line of a cell lies above its text.
    EXPECT_EQ(driver.Pixel({kRatioColumn.left + 2, 121 + kDialogTop}), kDialogBackground);
    // One pixel below the third row's top edge at 140 and two inside the column, clear of the
    // text. Background colour there means that the row is not drawn at all, rather than drawn
    // empty.
    EXPECT_EQ(driver.Pixel({kDeviationColumn.left + 2, 141 + kDialogTop}), kDialogBackground);

    driver.Do([] {
        theDutData->SetConnection(0, CONNECTION_Y);
        theMeasDataTR->SetSinglePhase(false);
    });
    NameConnections();
    EXPECT_TRUE(Shown(tr_ids::kRawRatioLabels + 2));
    EXPECT_EQ(Text(tr_ids::kConnectionLabels + 2), L"C-A:c-a");
    // The same point in the second row turns white once three phases are back, so the earlier
    // background reading came from the missing row.
    EXPECT_EQ(driver.Pixel({kRatioColumn.left + 2, 121 + kDialogTop}), ui::kWhite);
}

TEST_F(TRScreenTest, AnArbitraryPhaseDeviceBlanksTheTableAndShowsItsPicture) {
    // Establishes that the table is drawn at this point of the first row; the same pixel must turn
    // to background below.
    EXPECT_EQ(driver.Pixel({kSpacerX, 105 + kDialogTop}), ui::kWhite);
    EXPECT_FALSE(Shown(tr_ids::kArbitraryPicture));
    driver.Do([] { theDutData->SetConnection(0, CONNECTION_ARBITRARY); });
    driver.Broadcast(WM_DUT_CHANGED, 1);
    EXPECT_EQ(driver.Pixel({kSpacerX, 105 + kDialogTop}), kDialogBackground);
    // The area reaches from above the first row, where the headings are, to below the third row's
    // end at 160.
    EXPECT_FALSE(Any({380, 70, 670, 170}, IsDark)) << "even the headings are blank";
    EXPECT_TRUE(Shown(tr_ids::kArbitraryPicture));
}

// --- Touch actions.

TEST_F(TRScreenTest, TouchingATapAreaChoosesTheActualTapAndShowsItsResults) {
    driver.Do([] {
        GiveTaps(0);
        theMeasStatus->SetTap(0, 1);
    });
    // Two results of the same phase at taps 1 and 3. With tap 1 actual the row must show 21, and
    // changing the tap must bring 23 without another measurement.
    Store(0, {.tap1 = 1, .phase = 0, .ratio = 21.0f});
    Store(1, {.tap1 = 3, .phase = 0, .ratio = 23.0f});
    driver.Broadcast(WM_DUT_CHANGED, 1);
    ShowStored();
    ASSERT_EQ(Text(tr_ids::kRawRatioLabels), L"21.000 ");

    // Beside the tap name, inside the grown touch area.
    const ui::Rect label = LabelRect(13058);
    // 10 pixels right of the label and 5 above it, so the touch misses the label itself. ClickAt
    // takes screen coordinates, hence kDialogTop is added back.
    driver.ClickAt({label.right + 10, label.top + kDialogTop - 5});
    ASSERT_TRUE(driver.FindTop(tap_sltn_ids::kDialog)) << "the tap selection opened";
    const ui::WindowId list = driver.Ctl(driver.Top(tap_sltn_ids::kDialog), tap_sltn_ids::kList);
    const ui::Point item = driver.Read<ui::Point>([&] {
        // The row's place is asked from the list itself, so the test does not depend on its row
        // height. Row 3 is tap index 3, named "4".
        const auto* view = static_cast<const ui::ListView*>(ui.System().Find(list));
        const ui::Rect r = view->ClientToScreen(view->LabelRect(3).value());
        return ui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    });
    driver.ClickAt(item);
    EXPECT_FALSE(driver.FindTop(tap_sltn_ids::kDialog));
    EXPECT_EQ(driver.Read<int>([] { return theMeasStatus->GetTap(0); }), 3);
    const auto taps = Broadcasts(WM_TAP_CHANGED);
    ASSERT_FALSE(taps.empty());
    // The message carries the winding whose tap changed, here winding 0.
    EXPECT_EQ(taps.back().w, 0u);
    EXPECT_EQ(taps.back().l, 0);
    EXPECT_EQ(Text(tr_ids::kRawRatioLabels), L"23.000 ") << "the results of the new tap at once";
    EXPECT_EQ(Text(13058), L"4");
}

TEST_F(TRScreenTest, TheSecondSideToggleSwapsTheThirdWindingInUnlessTouchesAreRefused) {
    driver.Do([] { theDutData->SetConnection(2, CONNECTION_Y); });
    driver.Broadcast(WM_DUT_CHANGED, 1);
    ASSERT_TRUE(Shown(tr_ids::kSecondSideToggle));
    const ui::Rect toggle = LabelRect(tr_ids::kSecondSideToggle);
    // Left of the toggle, inside the wider touch area on that side.
    const ui::Point touch{toggle.left - 60, toggle.top + 5};
    struct Case {
        const char* name;
        std::function<void()> touch;
        int secondWinding;
    };
    // The cases run in order. The first two swap to 1 and back to 0; the rest start from 0, where
    // a touch wrongly accepted would show as 1.
    const Case cases[] = {
        {"a touch", [&] { PressDialog(touch); }, 1},
        {"a right press swaps back",
         [&] { driver.Do([&] { TR().Send(ui::msg::kRButtonDown, 0, ui::PackPoint(touch)); }); }, 0},
        {"in remote mode",
         [&] {
             // Remote mode is lifted again within the case, so the cases after it are refused for
             // their own reason.
             remote = true;
             PressDialog(touch);
             remote = false;
         },
         0},
        {"while busy",
         [&] {
             // Busy only for the touch: the press arrives before the dialog hears of it.
             driver.Do([&] {
                 theMeasStatus->SetBusy(true);
                 TR().Send(ui::msg::kLButtonDown, 0, ui::PackPoint(touch));
                 theMeasStatus->SetBusy(false);
             });
         },
         0},
        {"in the list view",
         [&] {
             // Just the global changes and no view message is sent. The graphic layout stays up,
             // and the refusal has to come from the view mode itself.
             driver.Do([] { g_nViewMode = VIEW_LIST; });
             PressDialog(touch);
             driver.Do([] { g_nViewMode = VIEW_DEFAULT; });
         },
         0},
        {"beside the touch area",
         [&] {
             // The touch area is lopsided: 60 pixels to the left of the toggle still count, 15 to
             // the right do not.
             PressDialog({toggle.right + 15, toggle.top});
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.touch();
        EXPECT_EQ(driver.Read<int>([] { return g_nSecondWinding; }), c.secondWinding);
    }
    // The left and the right press each send one message. A refused touch must not announce a
    // change either.
    EXPECT_EQ(Broadcasts(WM_SECOND_WINDING_TOGGLED).size(), 2u) << "one per swap";
    EXPECT_EQ(Text(tr_ids::kFirstRatedVoltage + 1), L"LV: 400 V");
}

TEST_F(TRScreenTest, TheTestVoltageIsPickedByTouchUnlessRefused) {
    driver.Do([] { theSetupData->SetVoltage(100.0f); });
    driver.Broadcast(WM_DATA_CHANGED, DATA_VOLTAGE);

    remote = true;
    driver.Click(Ctl(tr_ids::kVoltage));
    EXPECT_FALSE(driver.FindTop(item_sltn1_ids::kDialog)) << "remote mode";
    remote = false;
    driver.Do([this] {
        // Busy is set, used and cleared in a single step, so the picker is refused for the touch
        // alone and later touches find the system idle.
        theMeasStatus->SetBusy(true);
        TR().FindDescendant(tr_ids::kFrequency)
            ->Send(ui::msg::kLButtonDown, 0, ui::PackPoint({1, 1}));
        theMeasStatus->SetBusy(false);
    });
    EXPECT_FALSE(driver.FindTop(item_sltn1_ids::kDialog)) << "busy";

    driver.Click(Ctl(13051));
    ASSERT_TRUE(driver.FindTop(item_sltn1_ids::kDialog));
    // The presets run 0.25, 0.5, 1, 2.5, 5, 10 V, ...
    // The picker holds the pen: the touch goes to it, which presses the button under it.
    const std::optional<ui::Point> preset = driver.ClickPoint(
        driver.Ctl(driver.Top(item_sltn1_ids::kDialog), item_sltn1_ids::kFirstButton + 5));
    // The point may be absent, and using it then would be undefined. kFirstButton + 5 is the sixth
    // preset, 10 V.
    ASSERT_TRUE(preset);
    driver.ClickAt(*preset);
    EXPECT_FALSE(driver.FindTop(item_sltn1_ids::kDialog));
    EXPECT_FLOAT_EQ(driver.Read<float>([] { return theSetupData->GetVoltage(); }), 10.0f);
    const auto changes = Broadcasts(WM_DATA_CHANGED);
    ASSERT_FALSE(changes.empty());
    // The message names the voltage as what changed, which lets the dialogs refresh the matching
    // lines; the label read below has followed it.
    EXPECT_EQ(changes.back().w, DATA_VOLTAGE);
    EXPECT_EQ(changes.back().l, -1);
    EXPECT_EQ(Text(tr_ids::kVoltage), L"10 V");
}

TEST_F(TRScreenTest, ARatedVoltageOpensTheDefinitionButNotUnderARun) {
    // The definition message brings up the rated voltage labels, which the touches below need as
    // targets.
    driver.Broadcast(WM_DUT_CHANGED, 1);
    ASSERT_TRUE(Shown(tr_ids::kFirstRatedVoltage + 1));
    driver.Do([this] {
        theMeasStatus->SetBusy(true);
        TR().FindDescendant(tr_ids::kFirstRatedVoltage + 1)
            ->Send(ui::msg::kLButtonDown, 0, ui::PackPoint({1, 1}));
        theMeasStatus->SetBusy(false);
    });
    EXPECT_FALSE(driver.FindTop(dut_ids::kDialog)) << "busy";

    driver.Click(Ctl(tr_ids::kFirstRatedVoltage));
    ASSERT_TRUE(driver.FindTop(dut_ids::kDialog));
    // Closing by cancel leaves the definition as it was and shows that the editor goes away again.
    driver.Click(driver.Ctl(driver.Top(dut_ids::kDialog), dut_ids::kCancel));
    EXPECT_FALSE(driver.FindTop(dut_ids::kDialog));
}

// --- Views.

TEST_F(TRScreenTest, TheViewSwitchShowsTheListOrTheGraphicView) {
    driver.Do([] {
        theDutData->SetConnection(2, CONNECTION_Y);
        GiveTaps(0);
        theMeasStatus->SetTap(0, 2);
    });
    driver.Broadcast(WM_DUT_CHANGED, 1);
    driver.Broadcast(WM_TAP_CHANGED);
    NameConnections();
    Store(0, {.tap1 = 2, .phase = 0, .turnsDeviation = 2.0f});
    Store(1, {.tap1 = 2, .phase = 1, .ratio = 25.01f});
    // A negative displacement, larger in size than the 3 degree limit. Together with the deviating
    // phase 1 and the ordinary phase 2 it gives the screenshot varied rows.
    Store(2, {.tap1 = 2, .phase = 2, .angle = -3.5f});
    ShowStored();
    Screenshot("tr-graphic");
    // List, graphic, list: both directions of the switch are covered, and the list is entered a
    // second time after having been hidden.
    for (const uint32_t view : {VIEW_LIST, VIEW_DEFAULT, VIEW_LIST}) {
        SCOPED_TRACE(view);
        // The message carries no view, so the global has to be set before it is sent.
        driver.Do([view] { g_nViewMode = view; });
        driver.Broadcast(WM_VIEW_MODE_CHANGED);
        const bool list = view == VIEW_LIST;
        EXPECT_EQ(Shown(tr_ids::kList), list);
        EXPECT_EQ(Shown(tr_ids::kCover), list);
    }
    // Back in the graphic view, the values show again.
    driver.Do([] { g_nViewMode = VIEW_DEFAULT; });
    driver.Broadcast(WM_VIEW_MODE_CHANGED);
    EXPECT_EQ(Text(tr_ids::kRawRatioLabels), L"25.000 ");
    // The drawn table must return as well as the labels. The turns deviation of 2.0 makes phase 1
    // red, which proves that the cell was painted again.
    EXPECT_TRUE(Any(TableCell(kRatioColumn, 0), IsRed));
}

// The values and diagrams of the shown pair are purple, those of the other winding grey.
TEST(WindingPairColourTest, ShownWindingsArePurple) {
    // Runs without the fixture, so it sets the global directly; no dialog is needed for the
    // colour. Value 1 shows windings 0 and 2, which leaves winding 1 grey.
    g_nSecondWinding = 1;
    EXPECT_EQ(CWindingPairDialog::ValueColour(0), 0x00990099u);
    EXPECT_EQ(CWindingPairDialog::ValueColour(1), 0x00C5C0BDu);
    EXPECT_EQ(CWindingPairDialog::ValueColour(2), 0x00990099u);
    // With the first pair chosen again winding 1 turns purple. The test also ends with the global
    // at 0.
    g_nSecondWinding = 0;
    EXPECT_EQ(CWindingPairDialog::ValueColour(1), 0x00990099u);
}

}  // namespace
}  // namespace apps_test
