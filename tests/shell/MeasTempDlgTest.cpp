/*
 * Drives the temperature pop-up as a user would and checks its list text, its paging, its place on
 * the screen and its answer. The tests fill a probe table by hand or read it from the simulated
 * instrument, open the pop-up on the user-interface thread and then touch it through the driver
 * from outside. Show returns when the pop-up closes, so the shared answer stays empty while it is
 * up. Each test closes the pop-up it opened before it opens another or ends.
 */
#include "shell/MeasTempDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "InstrumentUiTest.h"
#include "foundation/KeyValueFile.h"
#include "foundation/NoValue.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/ProbeTable.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/core/Styles.h"
#include "shell/MeasTempIds.h"
#include "testrecord/DataGlobals.h"

namespace shell_test {
namespace {

constexpr int kPopup = CMeasTempDlg::kDialogId;
// Marks an absent temperature. As the average or manual value it leaves that line out of the list;
// in a probe table it leaves out the socket.
constexpr float kNone = NO_VALUE_FLOAT;
// A result cell in the middle of the screen.
constexpr ui::Rect kCell{300, 200, 380, 230};

// Gives a table in which no socket has a reading, so a test sets just the channels it wants to
// see. Channel c of group g, both counted from 0, lies at g * PROBE_CHANNELS + c.
ProbeValues NoReadings() {
    ProbeValues values;
    CProbeTable::Clear(values);
    return values;
}

// A result list as the applications have it: a touch on it opens the pop-up at once, so the
// release of that touch goes to the pop-up.
class ResultList final : public ui::Window {
public:
    // Runs inside the press handler. It must be set before the first touch, as calling an empty
    // std::function throws.
    std::function<void()> onPress;

protected:
    void OnLButtonDown(ui::Point) override { onPress(); }
};

class MeasTempDlgTest : public InstrumentUiTest {
protected:
    // Starts the pop-up and returns while Show is still running on the user-interface thread. The
    // lambda therefore copies its arguments: a reference to a caller's temporary table would
    // dangle by then. Clearing the answer first keeps the result of an earlier pop-up from passing
    // for this one's.
    void Open(const ui::Rect& anchor, const ProbeValues& probes, float average, float manual) {
        driver.Do([=, this] {
            answer.reset();
            CMeasTempDlg popup(ui.System());
            answer = popup.Show(anchor, probes, average, manual);
        });
        ASSERT_TRUE(driver.FindTop(kPopup));
    }
    // An empty result means that Show has not returned yet; a held false means that it has
    // returned false. EXPECT_FALSE(Answer()) thus tests for an open pop-up, EXPECT_EQ(Answer(),
    // false) for a closed one.
    std::optional<bool> Answer() {
        return driver.Read<std::optional<bool>>([this] { return answer; });
    }
    // Finds the list box anew at each call, because a later pop-up has windows of its own, and
    // copies its rows on the user-interface thread. The strings stay valid after the pop-up has
    // closed.
    std::vector<std::wstring> Lines() {
        const ui::WindowId list = driver.Ctl(driver.Top(kPopup), meas_temp_ids::kList);
        return driver.Read<std::vector<std::wstring>>([&] {
            const auto* box = static_cast<const ui::ListBox*>(ui.System().Find(list));
            std::vector<std::wstring> lines;
            lines.reserve(static_cast<size_t>(box->GetCount()));
            for (int i = 0; i < box->GetCount(); ++i) {
                lines.push_back(box->GetText(i));
            }
            return lines;
        });
    }
    // Touches 20 pixels in from the top left corner of wherever the pop-up now stands, which turns
    // to the next group with readings.
    void TouchInside() {
        const ui::Rect r = driver.ScreenRect(driver.Top(kPopup));
        driver.ClickAt({r.left + 20, r.top + 20});
    }
    // The point (5, 5) is clear of each place where these tests put the pop-up; the leftmost of
    // them starts at x 380.
    void TouchOutside() { driver.ClickAt({5, 5}); }
    // The instrument's live table as a result store copies it with a record.
    ProbeValues Readings() {
        // The clock moves on first, so that changes made on the panel just before reach the probe
        // table that is then copied.
        driver.Advance(5'000);
        return driver.Read<ProbeValues>([] {
            theMeasSystem->SnapshotProbes(theMeasStatus->GetProbe());
            return theMeasStatus->GetProbe().afTemp;
        });
    }

    std::optional<bool> answer;  // UI thread
};

// A probe in socket 3 of the instrument and probe 2 of the first temperature box, heated on the
// simulator's panel.
TEST_F(MeasTempDlgTest, ShowsTheProbesTheInstrumentReadWithTheRecord) {
    // The panel counts sockets from 0 and the list from 1: probe.int.2 shows as "3:", and
    // probe.node.0.1 as "2:" under E1.
    Panel("probe.int.2=45.5");
    Panel("node.0=plugged");
    Panel("probe.node.0.1=61");
    Open(kCell, Readings(), 44.0f, kNone);
    std::vector<std::wstring> lines = Lines();
    // Stops the test before the fixed indexes below could run past a short list.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], L"Average: 44.0 \u00B0C");
    EXPECT_EQ(lines[1], L"Probes:");
    // Searches for the reading within the lines, since a line can hold two readings and the other
    // sockets of the instrument are not set here.
    bool shown = false;
    for (const std::wstring& line : lines) {
        shown = shown || line.find(L"3: 45.5 \u00B0C     ") != std::wstring::npos;
    }
    EXPECT_TRUE(shown);
    TouchInside();
    EXPECT_EQ(Lines(), (std::vector<std::wstring>{L"Average: 44.0 \u00B0C", L"Probes (E1):",
                                                  L"2: 61.0 \u00B0C     "}));
    TouchOutside();
    EXPECT_EQ(Answer(), false);

    // A second pop-up with a fresh copy of the table must show 80.0, not the 45.5 of the first.
    // With no average and no manual value the list starts at its heading.
    Panel("probe.int.2=80");
    Open(kCell, Readings(), kNone, kNone);
    lines = Lines();
    shown = false;
    for (const std::wstring& line : lines) {
        shown = shown || line.find(L"3: 80.0 \u00B0C     ") != std::wstring::npos;
    }
    EXPECT_TRUE(shown) << "the next record's reading";
    TouchOutside();
}

TEST_F(MeasTempDlgTest, ListsTheValuesTwoReadingsALine) {
    ProbeValues probes = NoReadings();
    // Group 0 gets 20.0 to 27.0 and group 2 gets -5.5 to 1.5, so the signs, the change through
    // zero and the decimals all show in the text.
    for (int channel = 0; channel < PROBE_CHANNELS; ++channel) {
        probes[static_cast<size_t>(channel)] = 20.0f + static_cast<float>(channel);
        probes[static_cast<size_t>(2 * PROBE_CHANNELS + channel)] =
            -5.5f + static_cast<float>(channel);
    }
    // Empties socket 4 of group 0. The pairs close up over the gap: 3 stands beside 5, and 6 is
    // left alone on the last line.
    probes[3] = kNone;
    // The second temperature box as the user settings name it.
    driver.Do([] {
        // The configured name takes the place of the default in the heading: "Probes (Box 2):"
        // where another test expects "Probes (E2):".
        CKeyValueFile file(L"\\Program\\testset.cfg");
        file.SetString(L"ExtTempBox2", L"Box 2");
        theUserSettings->ReadKeyValues(file);
    });
    Open(kCell, probes, 24.5f, 19.0f);
    // Group 0 has six sockets: its channels 7 and 8 never show.
    EXPECT_EQ(Lines(), (std::vector<std::wstring>{
                           L"Average: 24.5 \u00B0C",
                           L"Manual: 19.0 \u00B0C",
                           L"Probes:",
                           L"1: 20.0 \u00B0C     2: 21.0 \u00B0C     ",
                           L"3: 22.0 \u00B0C     5: 24.0 \u00B0C     ",
                           L"6: 25.0 \u00B0C     ",
                       }));
    Shoot("temperatures-23500");
    TouchInside();
    EXPECT_EQ(Lines(), (std::vector<std::wstring>{
                           L"Average: 24.5 \u00B0C",
                           L"Manual: 19.0 \u00B0C",
                           L"Probes (Box 2):",
                           L"1: -5.5 \u00B0C     2: -4.5 \u00B0C     ",
                           L"3: -3.5 \u00B0C     4: -2.5 \u00B0C     ",
                           L"5: -1.5 \u00B0C     6: -0.5 \u00B0C     ",
                           L"7: 0.5 \u00B0C     8: 1.5 \u00B0C     ",
                       }));
    const ui::WindowId list = driver.Ctl(driver.Top(kPopup), meas_temp_ids::kList);
    // The full box gives the longest list here, average, manual, heading and four lines of pairs,
    // which makes seven rows.
    EXPECT_GE(driver.Read<int>([&] {
        return static_cast<const ui::ListBox*>(ui.System().Find(list))->VisibleRows();
    }),
              7)
        << "every line shows whole";
    Shoot("temperatures-23500-full-box");
    TouchOutside();
}

TEST_F(MeasTempDlgTest, TouchesInsidePageThroughTheGroupsThatHoldReadings) {
    struct Case {
        const char* name;
        std::vector<int> groupsWithReadings;
        std::vector<std::wstring> headings;  // after each touch inside
    };
    // Paging skips groups without readings and wraps round to the instrument's own group. With
    // boxes 1 and 3 the headings run E1, E3, and then the plain one again; with no box a touch
    // stays where it is.
    const Case cases[] = {
        {"no box", {}, {L"Probes:", L"Probes:"}},
        {"boxes 1 and 3", {1, 3}, {L"Probes (E1):", L"Probes (E3):", L"Probes:"}},
        {"box 2", {2}, {L"Probes (E2):", L"Probes:", L"Probes (E2):"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeValues probes = NoReadings();
        probes[0] = 20.0f;
        for (int group : c.groupsWithReadings) {
            // One reading is enough to make a group count: box 1 gets its sixth socket, index 1 *
            // 8 + 5 = 13.
            probes[static_cast<size_t>(group * PROBE_CHANNELS + 5)] = 30.0f;
        }
        Open(kCell, probes, kNone, kNone);
        EXPECT_EQ(Lines().at(0), L"Probes:");
        for (const std::wstring& heading : c.headings) {
            TouchInside();
            EXPECT_EQ(Lines().at(0), heading);
        }
        EXPECT_FALSE(Answer());
        TouchOutside();
        EXPECT_EQ(Answer(), false);
    }
}

TEST_F(MeasTempDlgTest, StandsBesideTheCellAndStaysOnTheScreen) {
    struct Case {
        const char* name;
        ui::Rect cell;
        ui::Point at;
    };
    // The pop-up is 220 x 150 and normally starts at the cell's top right corner. For the bottom
    // row it would end at 400 + 150 = 550, so its lower edge moves to the cell's, 430 - 150 = 280.
    // For the right column it would end at 700 + 220 = 920, so it goes to the left of the cell,
    // 620 - 220 = 400.
    const Case cases[] = {
        {"right of the cell", kCell, {380, 200}},
        {"bottom row: above its lower edge", {300, 400, 380, 430}, {380, 280}},
        {"right column: to the left", {620, 100, 700, 130}, {400, 100}},
        {"bottom-right corner: above and to the left", {700, 440, 790, 470}, {480, 320}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.cell, NoReadings(), 20.0f, kNone);
        EXPECT_EQ(driver.ScreenRect(driver.Top(kPopup)),
                  (ui::Rect{c.at.x, c.at.y, c.at.x + 220, c.at.y + 150}));
        TouchOutside();
    }
}

TEST_F(MeasTempDlgTest, TheTouchThatOpenedItAndARemoteSwitch) {
    ResultList& list = ui.Make<ResultList>();
    ui.Run([&] {
        list.onPress = [this] {
            answer.reset();
            CMeasTempDlg popup(ui.System());
            answer = popup.Show(kCell, NoReadings(), 20.0f, kNone);
        };
        ASSERT_TRUE(
            list.Create(ui.System(), {.rect = {0, 100, 200, 300}, .style = ui::style::kVisible})
                .ok());
    });
    // The press opens the pop-up from within the handler, and the release then arrives at (100,
    // 200), outside the pop-up's rectangle. Taken as a touch outside, it would close the pop-up at
    // once.
    driver.ClickAt({100, 200});
    EXPECT_TRUE(driver.FindTop(kPopup)) << "the release of the opening touch is not its own";
    EXPECT_FALSE(Answer());
    // The broadcast closes the pop-up with the same answer as a touch outside it, with no touch
    // made.
    driver.Broadcast(WM_REMOTE_MODE_CHANGED, 1);
    EXPECT_EQ(Answer(), false);
    EXPECT_FALSE(driver.FindTop(kPopup));
    ui.Run([&] { list.Destroy(); });
}

}  // namespace
}  // namespace shell_test
