// Screens a new operator meets, in the whole program: what each shows must be whole and in view,
// neither clipped nor covered by another part of the screen.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "apps/ratio/AppSCI.h"
#include "foundation/NoValue.h"
#include "instrument/MeasSystem.h"
#include "platform/ui/controls/ListView.h"
#include "testrecord/MeasDataSCI.h"
#include "tests/program/MainDlgFixture.h"
#include "tests/program/ShortCircuitProgram.h"

namespace program_test {
namespace {

constexpr int kListViewKey = 6;

class Screens : public MainDlgTest {
protected:
    [[nodiscard]] ui::Window& Window(ui::WindowId id) { return *m_program.Root().Windows().Find(id); }
    [[nodiscard]] ui::ListView& List(ui::WindowId id) {
        return static_cast<ui::ListView&>(Window(id));
    }
};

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
    const ui::WindowId dialog = d.Ctl(Main(), kSciDialog);
    const ui::WindowId list = d.Ctl(dialog, kSciList);
    const ui::WindowId alarm = d.Ctl(dialog, kSciAlarmLabel);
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
    ASSERT_TRUE(m_program.RunUntil([] { return theMeasSystem->m_nRunState == RUN_LOCKED; },
                                   20'000));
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
    ASSERT_TRUE(m_program.RunUntil([] { return theMeasSystem->m_nRunState == RUN_STANDBY; },
                                   20'000));
    d.Advance(500);
    EXPECT_FALSE(d.Visible(alarm));
    EXPECT_EQ(d.Read<int>([&] { return List(list).CountPerPage(); }), rows);
    EXPECT_EQ(d.Read<int>([&] { return List(list).TopIndex(); }), 0);
}

}  // namespace
}  // namespace program_test
