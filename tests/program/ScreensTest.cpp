// Screens a new operator meets, in the whole program: what each shows must be whole and in view,
// neither clipped nor covered by another part of the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apps/ratio/AppSCI.h"
#include "apps/ratio/AppSCIIds.h"
#include "apps/resistance/AppHRIds.h"
#include "apps/resistance/AppRisIds.h"
#include "editors/files/FileIds.h"
#include "editors/files/FileSltnIds.h"
#include "foundation/NoValue.h"
#include "foundation/ui/UiGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "main/MainDlgIds.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/ScrollBar.h"
#include "platform/ui/gfx/TextLayout.h"
#include "resources/dialogs/AppFrames.h"
#include "shell/ProgramState.h"
#include "shell/graph/QMGraph.h"
#include "shell/popups/KeyboardIds.h"
#include "testrecord/MeasDataHR.h"
#include "testrecord/MeasDataRis.h"
#include "testrecord/MeasDataSCI.h"
#include "tests/program/MainDlgFixture.h"
#include "tests/program/ShortCircuitProgram.h"

namespace program_test {
namespace {

constexpr int kListViewKey = 6;
constexpr int kDateColumn = 3;
constexpr int kRisOilTopColumn = 7;

class Screens : public MainDlgTest {
protected:
    [[nodiscard]] ui::Window& Window(ui::WindowId id) {
        return *m_program.Root().Windows().Find(id);
    }
    [[nodiscard]] ui::ListView& List(ui::WindowId id) {
        return static_cast<ui::ListView&>(Window(id));
    }
    // The width the text takes in the window's font, and the window's width.
    [[nodiscard]] std::pair<int, int> TextAndRoom(ui::WindowId id) {
        return d.Read<std::pair<int, int>>([&] {
            const ui::Window& w = Window(id);
            const std::shared_ptr<const ui::Font> font =
                w.GetFont() ? w.GetFont() : ui::Dc::StockFont();
            return std::pair{ui::MeasureLine(*font, w.Text()).cx, w.ClientRect().Width()};
        });
    }
    void SaveAs(const std::wstring& name) {
        d.Click(Key(kFileKey));
        d.ClickAt(*d.ClickPoint(d.Ctl(d.Top(file_ids::kDialog), file_ids::kSaveAs)));
        const ui::WindowId keyboard = d.Top(keyboard_ids::kDialog);
        ASSERT_TRUE(keyboard);
        d.Click(d.Ctl(keyboard, keyboard_ids::kClear));
        d.Type(name);
        d.Click(d.Ctl(keyboard, keyboard_ids::kOk));
        ASSERT_EQ(BoxText(), L"");
    }
};

// A name of sixteen characters, the longest the keyboard takes, shows whole in the top bar and
// in the Load list, where each column is wide enough for what it shows.
TEST_F(Screens, ATestNameOfSixteenCharactersShowsWholeInTheTopBarAndTheLoadList) {
    const std::wstring name = L"T40MVA-YNd11-007";
    ASSERT_EQ(name.size(), 16u);
    SaveAs(name);
    const ui::WindowId label = Ctl(main_ids::kTestNameLabel);
    ASSERT_EQ(d.Text(label), name);
    const auto [text, room] = TextAndRoom(label);
    EXPECT_LE(text, room) << "the name fits the top bar";
    Shoot("screens-top-bar-long-name");
    // Another test in hand, so that the Load list offers this one.
    SaveAs(L"Other");

    d.Click(Key(kFileKey));
    d.ClickAt(*d.ClickPoint(d.Ctl(d.Top(file_ids::kDialog), file_ids::kLoad)));
    const ui::WindowId list = d.Ctl(d.Top(file_sltn_ids::kDialog), file_sltn_ids::kList);
    Shoot("screens-load-list-long-name");
    const std::vector<std::string> clipped = d.Read<std::vector<std::string>>([&] {
        const ui::ListView& view = List(list);
        const std::shared_ptr<const ui::Font> font =
            view.GetFont() ? view.GetFont() : ui::Dc::StockFont();
        std::vector<std::string> out;
        for (int row = 0; row < view.ItemCount(); ++row) {
            for (int column = 0; column < view.ColumnCount(); ++column) {
                const std::wstring cell = view.ItemText(row, column);
                // The date is drawn in the small font; a cell's text stands a few pixels in
                // from each edge.
                const ui::Font& drawn = column == kDateColumn ? *g_aFont16[1] : *font;
                if (ui::MeasureLine(drawn, cell).cx + 12 > view.ColumnWidth(column)) {
                    out.push_back(std::to_string(row) + "/" + std::to_string(column) + " " +
                                  plat::EncodeUtf8(cell));
                }
            }
        }
        return out;
    });
    EXPECT_EQ(clipped, std::vector<std::string>{});
}

// Sixteen of the widest capitals, a name as long as the keyboard takes, show whole in the top
// bar.
TEST_F(Screens, SixteenOfTheWidestCapitalsShowWholeInTheTopBar) {
    const ui::WindowId label = Ctl(main_ids::kTestNameLabel);
    for (const std::wstring& name : {std::wstring(16, L'W'), std::wstring(16, L'M')}) {
        SCOPED_TRACE(plat::EncodeUtf8(name));
        SaveAs(name);
        ASSERT_EQ(d.Text(label), name);
        const auto [text, room] = TextAndRoom(label);
        EXPECT_LE(text, room) << "the name fits the top bar";
        Shoot("screens-top-bar-" + plat::EncodeUtf8(name.substr(0, 1)));
    }
}

// A three-phase short-circuit record at `time`.
CSCIRecord SciRecord(int64_t time) {
    CSCIRecord r;
    r.Time = time;
    r.WindingName1 = L"HV";
    r.WindingName2 = L"LV";
    r.Tap1 = -1;
    r.Tap2 = -1;
    r.Frequency = 50.0f;
    for (size_t p = 0; p < SCI_PHASES; ++p) {
        r.PhaseTime[p] = time;
        r.PhaseDescription[p] = L"phase " + std::to_wstring(p + 1);
        r.ConnectionText[p] = L"1U1V-2U2V";
        r.ShortText[p] = L"LV";
        r.Voltage[p] = 60.0f;
        r.Current[p] = 0.5f;
        r.Impedance[p] = 120.0f;
        r.Epsilon[p] = 12.0f;
    }
    return r;
}

// The short-circuit list full (three records of three phases: nine rows, all it shows), then the
// instrument locked: the red line tells why, and the list's last row stays above it, in view.
TEST_F(Screens, TheAlarmLineLeavesTheLastRowOfAFullListInView) {
    SetTap(-1);
    ChooseOnItsButton(d, APP_SCI);
    const ui::WindowId dialog = d.Ctl(Main(), resources::kSCIFrame.nDialog);
    const ui::WindowId list = d.Ctl(dialog, sci_ids::kList);
    const ui::WindowId alarm = d.Ctl(dialog, resources::kSCIFrame.nAlarm);
    d.Do([&] {
        theMeasDataSCI->Reset();
        for (int i = 0; i < 3; ++i) {
            theMeasDataSCI->GetRecord(i) = SciRecord(1709287200 + 60 * i);
        }
        static_cast<CAppSCI&>(Window(dialog)).RefreshList();
    });
    d.Click(Key(kListViewKey));
    ASSERT_TRUE(d.Visible(list));
    const int rows = d.Read<int>([&] { return List(list).ItemCount(); });
    ASSERT_EQ(rows, 9);
    ASSERT_EQ(d.Read<int>([&] { return List(list).CountPerPage(); }), rows) << "a full list";

    m_program.Switch("interlock=open");
    ASSERT_TRUE(
        m_program.RunUntil([] { return theMeasSystem->GetRunState() == RUN_LOCKED; }, 20'000));
    d.Advance(500);
    ASSERT_TRUE(d.Visible(alarm));
    EXPECT_FALSE(d.Text(alarm).empty());
    Shoot("screens-alarm-over-full-list");
    const ui::Rect line = d.ScreenRect(alarm);
    const auto [lastRow, shown] = d.Read<std::pair<ui::Rect, ui::Rect>>([&] {
        const ui::ListView& view = List(list);
        const ui::Rect label = *view.LabelRect(rows - 1);
        const ui::Point topLeft = view.ClientToScreen(ui::Point{label.left, label.top});
        const ui::Point bottomRight = view.ClientToScreen(ui::Point{label.right, label.bottom});
        return std::pair{ui::Rect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y},
                         view.ScreenRect()};
    });
    EXPECT_LE(lastRow.bottom, line.top) << "the last row lies above the red line";
    EXPECT_GE(lastRow.top, shown.top);
    EXPECT_LE(lastRow.bottom, shown.bottom) << "and inside the list";
    // Once the lock is gone, the list is as long as before, the rows all shown again.
    m_program.Switch("interlock=closed");
    ASSERT_TRUE(
        m_program.RunUntil([] { return theMeasSystem->GetRunState() == RUN_STANDBY; }, 20'000));
    d.Advance(500);
    EXPECT_FALSE(d.Visible(alarm));
    EXPECT_EQ(d.Read<int>([&] { return List(list).CountPerPage(); }), rows);
    EXPECT_EQ(d.Read<int>([&] { return List(list).TopIndex(); }), 0);
}

// A cooling curve of the first winding alone: its axis carries a scale and the winding's name,
// the axes of the other windings none.
TEST_F(Screens, TheHeatRunGraphLabelsOnlyTheAxesThatCarryCurves) {
    ChooseOnItsButton(d, APP_HR);
    d.Do([] {
        CMeasDataHR& store = *theMeasDataHR;
        store.Reset();
        CHRSeries& series = store.GetRecord(0);
        series.nTime = 1709287200;
        series.nWinding = 0;
        series.nTap = theMeasStatus->GetTap(0);
        series.nPhase = 0;
        series.strName = L"A-N";
        series.nInterval = 10;
        for (int j = 0; j < 6; ++j) {
            CHRSample& sample = series.aSamples.at(j);
            sample.nElapsed = 10 * j;
            sample.nNumber = j + 1;
            sample.fCurrent = 5.0f;
            sample.fResistance = 0.6f + 0.01f * static_cast<float>(j);
        }
    });
    d.Broadcast(WM_NEW_TEST, 0);
    const ui::WindowId graph = d.Ctl(d.Ctl(Main(), resources::kHRFrame.nDialog), hr_ids::kGraph);
    // The view key goes round the views to the graph's.
    for (int press = 0; press < 3 && !d.Visible(graph); ++press) {
        d.Click(Key(kListViewKey));
    }
    ASSERT_TRUE(d.Visible(graph));
    Shoot("screens-heat-run-graph-one-winding");
    const std::vector<bool> labelled = d.Read<std::vector<bool>>([&] {
        auto& g = static_cast<CQMGraph&>(Window(graph));
        std::vector<bool> out;
        for (int w = 0; w < 3; ++w) {
            out.push_back(g.YAxis(w).IsTitleVisible());
            out.push_back(g.YAxis(w).IsTickLabelVisible());
        }
        return out;
    });
    EXPECT_EQ(labelled, (std::vector<bool>{true, true, false, false, false, false}));
}

// The heat run's red line, here the lock's reason, covers nothing of its views: not the
// phase-phase legend of the graphic view, not the series buttons and the interval of the list
// view.
TEST_F(Screens, TheHeatRunsRedLineCoversNoControlOfItsViews) {
    ChooseOnItsButton(d, APP_HR);
    const ui::WindowId dialog = d.Ctl(Main(), resources::kHRFrame.nDialog);
    const ui::WindowId alarm = d.Ctl(dialog, resources::kHRFrame.nAlarm);
    m_program.Switch("interlock=open");
    ASSERT_TRUE(
        m_program.RunUntil([] { return theMeasSystem->GetRunState() == RUN_LOCKED; }, 20'000));
    d.Advance(500);
    ASSERT_TRUE(d.Visible(alarm));
    const ui::Rect line = d.ScreenRect(alarm);
    struct Case {
        uint32_t view;
        std::vector<int> controls;
    };
    const std::vector<Case> cases = {
        {VIEW_DEFAULT, {hr_ids::kTable.legendPicture, hr_ids::kTable.legend, hr_ids::kTable.mark}},
        {VIEW_LIST, {hr_ids::kPreviousSet, hr_ids::kNextSet, hr_ids::kInterval}},
    };
    for (const Case& c : cases) {
        d.Do([&] { g_nViewMode = c.view; });
        d.Broadcast(WM_VIEW_MODE_CHANGED, 0, 0);
        Shoot("screens-heat-run-red-line-" + std::to_string(c.view));
        for (const int id : c.controls) {
            const ui::WindowId control = d.Ctl(dialog, id);
            ASSERT_TRUE(d.Visible(control)) << c.view << " " << id;
            EXPECT_LE(d.ScreenRect(control).bottom, line.top) << c.view << " " << id;
        }
    }
}

// A temperature rise of twelve samples in its list view: the time and the seven temperatures,
// Oil Top the last of them, lie inside the list beside its scroll bar, each value whole.
TEST_F(Screens, TheTemperatureRiseListShowsTheOilTopColumn) {
    ChooseOnItsButton(d, APP_RIS);
    d.Do([] {
        CMeasDataRis& store = *theMeasDataRis;
        store.Reset();
        CRisDataSet& set = store.GetRecord(0);
        set.nStartTime = 1709287200;
        set.nInterval = 600;
        for (int j = 0; j < 12; ++j) {
            CRisSample& sample = store.GetSample(0, j);
            sample.nElapsed = 600 * j;
            sample.nNumber = j + 1;
            for (size_t k = 0; k < sample.afMean.size(); ++k) {
                sample.afMean[k] = 100.0f + 2.5f * static_cast<float>(k) + 0.1f * j;
            }
        }
    });
    d.Broadcast(WM_NEW_TEST, 0);
    d.Click(Key(kListViewKey));
    const ui::WindowId list = d.Ctl(d.Ctl(Main(), resources::kRisFrame.nDialog), ris_ids::kList);
    ASSERT_TRUE(d.Visible(list));
    Shoot("screens-temperature-rise-list");
    struct Seen {
        int rows = 0;
        int room = 0;
        int oilTopRight = 0;
        std::vector<std::string> clipped;
    };
    const Seen seen = d.Read<Seen>([&] {
        const ui::ListView& view = List(list);
        const std::shared_ptr<const ui::Font> font =
            view.GetFont() ? view.GetFont() : ui::Dc::StockFont();
        Seen out;
        out.rows = view.ItemCount();
        out.room = view.ClientRect().Width() - ui::ScrollBar::kThickness;
        for (int column = 0; column <= kRisOilTopColumn; ++column) {
            out.oilTopRight += view.ColumnWidth(column);
            for (int row = 0; row < view.ItemCount(); ++row) {
                const std::wstring cell = view.ItemText(row, column);
                if (ui::MeasureLine(*font, cell).cx + 8 > view.ColumnWidth(column)) {
                    out.clipped.push_back(std::to_string(row) + "/" + std::to_string(column) + " " +
                                          plat::EncodeUtf8(cell));
                }
            }
        }
        return out;
    });
    ASSERT_EQ(seen.rows, 12);
    EXPECT_LE(seen.oilTopRight, seen.room);
    EXPECT_EQ(seen.clipped, std::vector<std::string>{});
}

}  // namespace
}  // namespace program_test
