/*
 * Drives the temperature probe dialog over a sensor list held in memory, which stands where the
 * setup page's list would be and records what is written back. Tests fill the list, open the
 * dialog on one row with a range of rows to step through, touch the picture or the fields, and
 * read the list after OK or Cancel. The picture is checked by its pixels: a ring is found by its
 * colour and touched at its centre. The list belongs to the user-interface thread while the dialog
 * is open, so it is changed between dialogs and read through the driver. Live readings come from
 * the simulator's panel and need time to pass before they show.
 */
#include "editors/dut/TempProbeDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DutUiTest.h"
#include "editors/dut/SensorRows.h"
#include "editors/dut/TempProbeIds.h"
#include "foundation/KeyValueFile.h"
#include "foundation/ui/WindowMessages.h"
#include "shell/popups/KeyboardIds.h"
#include "testrecord/DataGlobals.h"

namespace editors_test {
namespace {

constexpr int kTempProbeDlgDlg = CTempProbeDlg::kDialogId;

// The position names and touch spots by position code 1..7.
struct PositionIds {
    const char* name;
    int code;
    // The control that shows the position's name; it is visible just while that position is the
    // chosen one.
    int label;
    // The control whose area takes the touch that chooses the position.
    int spot;
    std::wstring text;
    // Shared by the name and by the ring on the picture, which is how RingCentre finds the ring.
    ui::Colorref color;
};
// Kept in the order of the codes without gaps: a test looks up code c at index c - 1.
const std::vector<PositionIds> kTempProbeDlgPositions = {
    {"ambient", 1, 23916, 23920, L"Ambient", ui::Rgb(51, 102, 255)},
    {"oil", 2, 23917, 23921, L"Oil", ui::Rgb(0, 255, 0)},
    {"radiator top", 3, 23914, 23918, L"Rad. Top", ui::Rgb(232, 0, 215)},
    {"radiator bottom", 4, 23915, 23919, L"Rad. Bottom", ui::Rgb(0, 255, 255)},
    {"winding", 5, 23925, 23926, L"Winding", ui::Rgb(255, 128, 128)},
    {"core", 6, 23927, 23928, L"Core", ui::Rgb(160, 100, 255)},
    {"others", 7, 23923, 23924, L"Others", ui::Rgb(255, 255, 255)},
};

// The setup page's sensor list as the dialog sees it: one entry per row, and the rows written
// back, in order.
class SensorRowsTable : public ISensorRows {
public:
    // Hands out a copy. A row past the end throws through at(), so the list has to cover the rows
    // a test lets the dialog visit.
    SensorEntry GetSensorRow(int row) const override { return rows.at(static_cast<size_t>(row)); }
    void UpdateSensorRow(int row, const SensorEntry& entry) override {
        // Noted before the range check, so a write past the end of the list still shows up in the
        // record even though it changes nothing.
        written.push_back(row);
        if (row < static_cast<int>(rows.size())) {
            rows[static_cast<size_t>(row)] = entry;
        }
    }

    std::vector<SensorEntry> rows;
    // Row numbers in the order of the calls, repeats included; empty means nothing was written
    // back.
    std::vector<int> written;
};

// Six instrument inputs and one external box; each row described by its number.
std::vector<SensorEntry> FourteenRows() {
    std::vector<SensorEntry> rows;
    rows.reserve(14);
    for (int i = 0; i < 14; ++i) {
        // Odd rows start enabled and even ones disabled, with no position chosen. The description
        // carries the row number, so a test can tell which row it is looking at.
        rows.push_back({static_cast<uint8_t>(i % 2), L"row " + std::to_wstring(i), 0});
    }
    return rows;
}

class TempProbeDlgTest : public DutUiTest {
protected:
    // The list is filled before a test can open the dialog; a test may still change or lengthen it
    // first.
    TempProbeDlgTest() { owner.rows = FourteenRows(); }

    // Rows count from 0, and first and last both belong to the range the step buttons may visit.
    // The dialog works on owner itself, not on a copy, so what OK writes appears in it.
    void OpenProbe(int index, int first, int last) {
        Open([this, index, first,
              last] { return RunTempProbeDialog(ui.System(), index, first, last, owner); },
             kTempProbeDlgDlg);
    }
    ui::WindowId Ctl(int id) { return DutUiTest::Ctl(kTempProbeDlgDlg, id); }
    // Copies the list on the user-interface thread, so it can be read while the dialog is open.
    std::vector<SensorEntry> Rows() {
        return driver.Read<std::vector<SensorEntry>>([this] { return owner.rows; });
    }
    std::vector<int> Written() {
        return driver.Read<std::vector<int>>([this] { return owner.written; });
    }
    // The names that show, by position code.
    std::vector<int> ShownPositions() {
        // Collects all the names that show instead of stopping at the first, so a second name left
        // visible makes the comparison fail.
        std::vector<int> shown;
        for (const PositionIds& p : kTempProbeDlgPositions) {
            if (driver.Visible(Ctl(p.label))) {
                shown.push_back(p.code);
            }
        }
        return shown;
    }
    // Touches the spot's centre, or a point given in the dialog's client coordinates.
    void TouchSpot(int spot) {
        const ui::Rect r = driver.ScreenRect(Ctl(spot));
        driver.ClickAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    void TouchAt(ui::Point client) {
        const ui::WindowId dialog = driver.Top(kTempProbeDlgDlg);
        // Client coordinates depend on where the dialog stands, so they are converted through its
        // window before the touch.
        const ui::Point at = driver.Read<ui::Point>(
            [&] { return ui.System().Find(dialog)->ClientToScreen(client); });
        driver.ClickAt(at);
    }
    // Whether a pixel of the colour shows inside the window.
    bool ShowsColor(ui::WindowId window, ui::Colorref color) {
        // The right and bottom edges lie outside the window and are not read. The colour has to
        // match exactly.
        const ui::Rect r = driver.ScreenRect(window);
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                if (driver.Pixel({x, y}) == color) {
                    return true;
                }
            }
        }
        return false;
    }
    // The centre of the ring drawn in `color` on the picture's part of the dialog (right of the
    // enabled box, above the reading), in screen coordinates; none when no pixel has the colour.
    std::optional<ui::Point> RingCentre(ui::Colorref color) {
        const ui::WindowId dialog = driver.Top(kTempProbeDlgDlg);
        const auto [from, to] = driver.Read<std::pair<ui::Point, ui::Point>>([&] {
            const ui::Window* w = ui.System().Find(dialog);
            // These corners keep the search on the picture, so the same colour elsewhere in the
            // dialog does not stretch the box.
            return std::pair{w->ClientToScreen(ui::Point{100, 60}),
                             w->ClientToScreen(ui::Point{540, 270})};
        });
        // The box starts inside out, with left at the far right and right at the far left. The
        // first matching pixel sets all four sides, and later ones widen it. If left is still
        // beyond right afterwards, no pixel matched.
        ui::Rect box{to.x, to.y, from.x, from.y};
        for (int y = from.y; y < to.y; ++y) {
            for (int x = from.x; x < to.x; ++x) {
                if (driver.Pixel({x, y}) == color) {
                    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                           std::max(box.bottom, y)};
                }
            }
        }
        if (box.left > box.right) {
            return std::nullopt;
        }
        // The middle of the bounding box is the ring's centre as long as nothing else in the area
        // has its colour, so callers look for a ring while that position's name is hidden.
        return ui::Point{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    }
    // Lets the instrument read its probes after a change on the simulator's panel.
    void LetProbesSettle() { driver.Advance(5'000); }

    SensorRowsTable owner;  // UI thread while the dialog is open
};

TEST_F(TempProbeDlgTest, TheTitleAndTheStepButtonsFollowTheSensorAndTheRowsItMayVisit) {
    driver.Do([] {
        CKeyValueFile file(L"\\Program\\testset.cfg");
        // Gives the third box a name of its own; the first box keeps its default E1 in the titles
        // below.
        file.SetString(L"ExtTempBox3", L"Tank");
        theUserSettings->ReadKeyValues(file);
    });
    // The usual fourteen rows end at index 13, and asking for row 22 or 29 would throw.
    owner.rows.resize(CTempProbeDlg::kMaxSensors);
    struct Case {
        const char* name;
        int index;
        int first;
        int last;
        std::wstring title;
        bool previous;
        bool next;
    };
    // Rows 0 to 5 are numbered 1 to 6, then the boxes follow with eight rows each. Row 13 is 13 -
    // 6 = 7, the eighth of the first box; row 22 is 22 - 6 = 16, the first of the third. The
    // buttons depend on the range given, so row 5 has no next when last is 5.
    const std::vector<Case> cases = {
        {"first of the list", 0, 0, 13, L"     Sensor #1", false, true},
        {"last input", 5, 0, 5, L"     Sensor #6", true, false},
        {"first of the first box", 6, 0, 13, L"     Sensor #E1_1", true, true},
        {"last of the first box", 13, 0, 29, L"     Sensor #E1_8", true, true},
        {"the third box by its own name", 22, 0, 29, L"     Sensor #Tank_1", true, true},
        {"a list of one", 3, 3, 3, L"     Sensor #4", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenProbe(c.index, c.first, c.last);
        EXPECT_EQ(driver.Text(driver.Top(kTempProbeDlgDlg)), L"Temperature Probe Definition");
        EXPECT_EQ(driver.Text(Ctl(temp_probe_ids::kSensorGroup)), c.title);
        EXPECT_EQ(driver.Enabled(Ctl(temp_probe_ids::kPrevious)), c.previous);
        EXPECT_EQ(driver.Enabled(Ctl(temp_probe_ids::kNext)), c.next);
        driver.Click(Ctl(temp_probe_ids::kCancel));
        EXPECT_EQ(Outcome(), std::optional<bool>(false));
    }
}

// Both buttons have to be worked out anew after a step: the Next button starts disabled on the
// last row and must come back once the dialog has moved off it, and the same holds for Previous at
// the other end.
TEST_F(TempProbeDlgTest, SteppingBackFromTheLastOfTwoSensorsLetsTheOperatorStepForwardAgain) {
    OpenProbe(1, 0, 1);
    EXPECT_FALSE(driver.Enabled(Ctl(temp_probe_ids::kNext)));
    driver.Click(Ctl(temp_probe_ids::kPrevious));
    EXPECT_EQ(driver.Text(Ctl(temp_probe_ids::kSensorGroup)), L"     Sensor #1");
    EXPECT_FALSE(driver.Enabled(Ctl(temp_probe_ids::kPrevious)));
    EXPECT_TRUE(driver.Enabled(Ctl(temp_probe_ids::kNext)));
    driver.Click(Ctl(temp_probe_ids::kNext));
    EXPECT_EQ(driver.Text(Ctl(temp_probe_ids::kSensorGroup)), L"     Sensor #2");
    EXPECT_TRUE(driver.Enabled(Ctl(temp_probe_ids::kPrevious)));
    EXPECT_FALSE(driver.Enabled(Ctl(temp_probe_ids::kNext)));
    driver.Click(Ctl(temp_probe_ids::kCancel));
}

TEST_F(TempProbeDlgTest, ATouchOnASpotShowsThatPositionInItsColourAndOkStoresItsCode) {
    for (const PositionIds& p : kTempProbeDlgPositions) {
        SCOPED_TRACE(p.name);
        // The round before stored its position here with OK; without the reset a name would
        // already show before the touch.
        owner.rows[2].Position = 0;
        OpenProbe(2, 0, 5);
        EXPECT_EQ(ShownPositions(), std::vector<int>{});
        TouchSpot(p.spot);
        EXPECT_EQ(ShownPositions(), std::vector<int>{p.code});
        EXPECT_EQ(driver.Text(Ctl(p.label)), p.text);
        if (p.code == 6) {
            EXPECT_TRUE(ShowsColor(Ctl(p.label), p.color)) << "violet letters";
            EXPECT_TRUE(ShowsColor(Ctl(p.label), ui::Rgb(0, 0, 0))) << "on black";
            Shoot("tempprobe_core");
        }
        if (p.code == 4) {
            // Below the picture, beside the reading.
            Shoot("tempprobe_radiator_bottom");
        }
        driver.Click(Ctl(temp_probe_ids::kOk));
        EXPECT_EQ(Outcome(), std::optional<bool>(true));
        EXPECT_EQ(Rows()[2].Position, p.code);
    }
}

// Each position is a ring in its colour on its part of the picture; a touch inside the ring
// chooses it, and its name then covers none of the other rings.
TEST_F(TempProbeDlgTest, EachPositionIsTouchedWhereItIsDrawn) {
    struct Case {
        int code;
        // More than one colour where the centre may fall on either, as on the radiator's fins and
        // the gaps between them.
        std::vector<ui::Colorref> inside;  // what the picture shows within the ring
    };
    const std::vector<ui::Colorref> radiator = {ui::Rgb(190, 190, 200), ui::Rgb(128, 128, 128)};
    const ui::Colorref background = ui::Rgb(230, 230, 240);
    const std::vector<Case> cases = {
        {1, {background}},              // the air beside the tank
        {2, {ui::Rgb(222, 196, 120)}},  // the oil under the cover
        {3, radiator},                  // the radiator's fins, at its top
        {4, radiator},                  // and at its bottom
        {5, {ui::Rgb(190, 100, 40)}},   // a winding
        {6, {ui::Rgb(96, 96, 108)}},    // the core
        {7, {ui::Rgb(210, 30, 30)}},    // the arrow of other places
    };
    for (const Case& c : cases) {
        // Codes start at 1 and the table at 0.
        const PositionIds& p = kTempProbeDlgPositions.at(static_cast<size_t>(c.code - 1));
        SCOPED_TRACE(p.name);
        // No position means no name on the picture, so the colour searched for next can come from
        // the ring alone.
        owner.rows[1].Position = 0;
        OpenProbe(1, 0, 5);
        const std::optional<ui::Point> centre = RingCentre(p.color);
        ASSERT_TRUE(centre) << "a ring in the position's colour";
        // Read before the touch, while the picture is still as first drawn; afterwards the chosen
        // position's name appears.
        EXPECT_TRUE(std::ranges::find(c.inside, driver.Pixel(*centre)) != c.inside.end())
            << "the ring lies on its part of the picture";
        driver.ClickAt(*centre);
        EXPECT_EQ(ShownPositions(), std::vector<int>{p.code});
        for (const PositionIds& other : kTempProbeDlgPositions) {
            // The chosen position is left out because its name now shows in the same colour. The
            // names of the others are hidden, so a match in their colour is their ring.
            if (other.code != p.code) {
                EXPECT_TRUE(RingCentre(other.color)) << other.name << "'s ring still shows";
            }
        }
        if (p.code == 5) {
            Shoot("tempprobe_rings");
        }
        driver.Click(Ctl(temp_probe_ids::kOk));
        EXPECT_EQ(Rows()[1].Position, p.code);
    }
}

TEST_F(TempProbeDlgTest, ATouchOutsideEverySpotKeepsThePosition) {
    // What the list held, where the touch lands, and what must show and be stored afterwards.
    struct Case {
        const char* name;
        int stored;
        ui::Point touch;  // client coordinates
        std::vector<int> shown;
        int kept;
    };
    // The touch changes nothing, yet OK still writes the row. A known code goes back as it was,
    // while 9, which belongs to no position, shows no name and is stored as 0.
    const std::vector<Case> cases = {
        {"no position, a touch on the frame", 0, {30, 300}, {}, 0},
        {"oil, a touch on the frame", 2, {30, 300}, {2}, 2},
        {"a code of no position from an old file", 9, {30, 300}, {}, 0},
        {"between the winding's and the core's rings", 2, {272, 186}, {2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before opening, because the dialog reads the row when it opens and the list must not
        // be changed from here while it is open.
        owner.rows[0].Position = c.stored;
        OpenProbe(0, 0, 5);
        TouchAt(c.touch);
        EXPECT_EQ(ShownPositions(), c.shown);
        driver.Click(Ctl(temp_probe_ids::kOk));
        EXPECT_EQ(Rows()[0].Position, c.kept);
    }
}

TEST_F(TempProbeDlgTest, EditsOfEachSensorAreKeptWhileSteppingAndGoBackOnlyWithOk) {
    owner.rows[2] = {0, L"old two", 0};
    owner.rows[3] = {1, L"old three", 4};
    // Serves both rounds: the rows Cancel must leave alone, and the base for what OK should store.
    const std::vector<SensorEntry> before = owner.rows;
    // Cancel has to come first. It leaves the list untouched, so the second round starts from the
    // same rows; after OK the descriptions would no longer be the old ones.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "OK" : "Cancel");
        OpenProbe(2, 0, 13);
        EXPECT_FALSE(Checked(Ctl(temp_probe_ids::kEnabled)));
        EXPECT_EQ(driver.Text(Ctl(temp_probe_ids::kDescription)), L"old two");
        // Row 2 starts disabled, so one click enables it.
        driver.Click(Ctl(temp_probe_ids::kEnabled));
        driver.Click(Ctl(temp_probe_ids::kDescription));
        EXPECT_EQ(KeyboardCaption(), L"Description");
        TypeOnKeyboard(L"top oil");
        // The oil spot, which stores code 2.
        TouchSpot(23921);

        driver.Click(Ctl(temp_probe_ids::kNext));
        EXPECT_EQ(driver.Text(Ctl(temp_probe_ids::kSensorGroup)), L"     Sensor #4");
        EXPECT_TRUE(Checked(Ctl(temp_probe_ids::kEnabled)));
        EXPECT_EQ(driver.Text(Ctl(temp_probe_ids::kDescription)), L"old three");
        EXPECT_EQ(ShownPositions(), std::vector<int>{4});
        // A touch on the caption opens the keyboard just as one on the field does.
        driver.Click(Ctl(temp_probe_ids::kDescriptionCaption));
        TypeOnKeyboard(L"radiator");

        // Stepping back must bring up the edits made before, although nothing has been written to
        // the list yet.
        driver.Click(Ctl(temp_probe_ids::kPrevious));
        EXPECT_TRUE(Checked(Ctl(temp_probe_ids::kEnabled)));
        EXPECT_EQ(driver.Text(Ctl(temp_probe_ids::kDescription)), L"top oil");
        EXPECT_EQ(ShownPositions(), std::vector<int>{2});
        driver.Click(Ctl(confirm ? temp_probe_ids::kOk : temp_probe_ids::kCancel));
        EXPECT_EQ(Outcome(), std::optional<bool>(confirm));
        if (!confirm) {
            EXPECT_EQ(Rows(), before);
            // Equal rows alone would not prove it, since rows written back unchanged look the
            // same; the record shows that no write took place.
            EXPECT_EQ(Written(), std::vector<int>{});
            continue;
        }
        std::vector<SensorEntry> expected = before;
        expected[2] = {1, L"top oil", 2};
        // Just the description was edited here, so the enabled state and position 4 must come
        // through unchanged.
        expected[3] = {1, L"radiator", 4};
        EXPECT_EQ(Rows(), expected);
        // Every row it might visit goes back, in order, the unvisited ones as they were.
        std::vector<int> all;
        for (int i = 0; i <= 13; ++i) {
            all.push_back(i);
        }
        // The record has one entry for each of the fourteen rows, so a row written twice, left out
        // or out of turn fails.
        EXPECT_EQ(Written(), all);
    }
}

TEST_F(TempProbeDlgTest, TheKeyboardsCancelLeavesTheDescription) {
    OpenProbe(0, 0, 5);
    driver.Click(Ctl(temp_probe_ids::kDescription));
    // Puts the text straight into the entry without confirming it, so Cancel has something to
    // throw away.
    SetText(DutUiTest::Ctl(keyboard_ids::kDialog, keyboard_ids::kEntry), L"lost");
    driver.Click(DutUiTest::Ctl(keyboard_ids::kDialog, keyboard_ids::kCancel));
    EXPECT_EQ(driver.Text(Ctl(temp_probe_ids::kDescription)), L"row 0");
    // The dialog's own OK follows, to show that the abandoned text is not waiting to be stored
    // either.
    driver.Click(Ctl(temp_probe_ids::kOk));
    EXPECT_EQ(Rows()[0].Description, L"row 0");
}

TEST_F(TempProbeDlgTest, TheLiveReadingOfTheSensorShownRefreshesOnceASecond) {
    // The panel counts from 0: input 0 is sensor 1, and probe 2 of node 0 is the third sensor of
    // the first box. The box is plugged in before its probe is given a temperature.
    Panel("probe.int.0=45");
    Panel("probe.int.1=unplugged");
    Panel("node.0=plugged");
    Panel("probe.node.0.2=61.5");
    // The instrument must have read the probes before the dialog opens, because the first reading
    // is expected without further waiting.
    LetProbesSettle();
    OpenProbe(0, 0, 13);
    EXPECT_EQ(driver.Text(Ctl(temp_probe_ids::kTemperature)), L"45.0 \u00B0C");
    Shoot("tempprobe_sensor1");
    // The sensor now shown, at once.
    driver.Click(Ctl(temp_probe_ids::kNext));
    EXPECT_EQ(driver.Text(Ctl(temp_probe_ids::kTemperature)), L"--.-")
        << "a sensor without reading";
    // One step has been made already, so seven more lead from row 1 to row 8, which is 6 + 2, the
    // third sensor of the first box.
    for (int i = 0; i < 7; ++i) {
        driver.Click(Ctl(temp_probe_ids::kNext));
    }
    EXPECT_EQ(driver.Text(Ctl(temp_probe_ids::kSensorGroup)), L"     Sensor #E1_3");
    EXPECT_EQ(driver.Text(Ctl(temp_probe_ids::kTemperature)), L"61.5 \u00B0C");

    // The panel changes the probe at once, but the dialog still shows the old value because no
    // time has passed.
    Panel("probe.node.0.2=70");
    EXPECT_EQ(driver.Text(Ctl(temp_probe_ids::kTemperature)), L"61.5 \u00B0C")
        << "until the next refresh";
    // Five seconds cover both waits: the instrument reading its probes again and the dialog's
    // refresh once a second.
    LetProbesSettle();
    EXPECT_EQ(driver.Text(Ctl(temp_probe_ids::kTemperature)), L"70.0 \u00B0C");
    driver.Click(Ctl(temp_probe_ids::kCancel));
}

TEST_F(TempProbeDlgTest, ASwitchToRemoteOperationLeavesTheDialogOpen) {
    OpenProbe(0, 0, 5);
    driver.Broadcast(WM_REMOTE_MODE_CHANGED, 1);
    EXPECT_TRUE(driver.FindTop(kTempProbeDlgDlg));
    // No outcome yet, neither true nor false: the dialog is still waiting for the operator.
    EXPECT_EQ(Outcome(), std::nullopt);
    driver.Click(Ctl(temp_probe_ids::kCancel));
    EXPECT_EQ(Outcome(), std::optional<bool>(false));
}

TEST_F(TempProbeDlgTest, SensorIndexesOutsideTheListOpenNothing) {
    struct Case {
        const char* name;
        int index;
        int first;
        int last;
    };
    // Row 30 is the first one past the third box, since 6 + 3 * 8 = 30 rows are numbered 0 to 29.
    const std::vector<Case> cases = {
        {"before the first", 2, 3, 5},  {"after the last", 6, 0, 5},
        {"negative first", -1, -1, 5},  {"beyond the third box", 30, 0, 30},
        {"last before first", 4, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forty rows make sure that row 30 exists in the list, so the refusal comes from the
        // dialog's own limit and not from a missing row.
        owner.rows.resize(40);
        // Called directly, as no dialog is expected to appear. The refusal has to return false at
        // once, without writing a row.
        driver.Do(
            [&] { outcome = RunTempProbeDialog(ui.System(), c.index, c.first, c.last, owner); });
        EXPECT_FALSE(driver.FindTop(kTempProbeDlgDlg));
        EXPECT_EQ(Outcome(), std::optional<bool>(false));
        EXPECT_EQ(Written(), std::vector<int>{});
    }
}

}  // namespace
}  // namespace editors_test
