/*
 * Checks the helpers that set up list columns, fill lists and tabs, switch column widths and find
 * cell rectangles. The fixture adds the list view and tab control to those the UI rig registers,
 * then creates a dialog holding one of each. Most tests set up columns first, because filling rows
 * or asking for a cell needs them. The calls run inside ui.Run, where the expected sizes are
 * compared with what the controls report.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "FoundationUiFixture.h"
#include "foundation/ui/ListHelpers.h"
#include "foundation/ui/UiGlobals.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/TabControl.h"
#include "platform/ui/core/Dialog.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/gfx/Bitmap.h"
#include "platform/ui/gfx/BitmapStore.h"
#include "platform/ui/gfx/Dc.h"
#include "platform/ui/gfx/ImageList.h"
#include "tests/platform/ui/PngBytes.h"

namespace foundation_ui_test {
namespace {

constexpr int kDialogId = 720;
constexpr int kList = 721;
constexpr int kTabs = 722;
constexpr uint32_t kListHelpersShown = ui::style::kVisible;
// A picture strip for the image lists, registered under an id the program does not use.
constexpr uint16_t kStripId = 65000;

constexpr ui::ControlTemplate kControls[] = {
    {kList,
     "SysListView32",
     kListHelpersShown | ui::ListViewStyle::kReport,
     0,
     L"",
     {30, 40, 430, 300}},
    {kTabs, "SysTabControl32", kListHelpersShown, 0, L"", {450, 40, 750, 100}},
};

class ListHelpersTest : public FoundationUiTest {
protected:
    // Both control classes are registered before the dialog is created, because its template names
    // them. The casts after FindDescendant rely on the template giving each id the matching class.
    ListHelpersTest() {
        ui.Run([this] {
            ui::RegisterListView(ui.System().Controls());
            ui::RegisterTabControl(ui.System().Controls());
            ASSERT_TRUE(ui.System()
                            .Resources()
                            .Add({kDialogId, ui::style::kPopup | kListHelpersShown, 0,
                                  ui::Rect{10, 20, 790, 460}, L"Lists", kControls})
                            .ok());
        });
        dialog = &ui.Make<ui::Dialog>(ui.System(), kDialogId);
        ui.Run([this] {
            ASSERT_TRUE(dialog->Create(nullptr).ok());
            list = static_cast<ui::ListView*>(dialog->FindDescendant(kList));
            tabs = static_cast<ui::TabControl*>(dialog->FindDescendant(kTabs));
        });
    }

    // Short form for tests that care only about columns: no fonts, no image list, and a count
    // equal to the number of titles.
    void Init(std::span<const std::wstring> titles, std::span<const uint16_t> widths) {
        ui.Run([&] {
            InitListCtrl(*list, titles, widths, static_cast<int>(titles.size()), nullptr, nullptr,
                         0, 0, 0);
        });
    }

    ui::Dialog* dialog = nullptr;
    ui::ListView* list = nullptr;
    ui::TabControl* tabs = nullptr;
};

TEST_F(ListHelpersTest, InitListCtrlCentresEveryColumnAndSetsGridAndFullRowSelection) {
    const std::vector<std::wstring> titles = {L"Tap", L"Ratio", L"Deviation"};
    const std::vector<uint16_t> widths = {60, 120, 140};
    ui.Run([&] {
        // Set beforehand to show that InitListCtrl adds its bits, 0x20 and 0x01, and leaves those
        // already there.
        list->SetExtendedStyle(ui::ListViewExStyle::kCheckBoxes);
        const int before = list->HeaderHeight();
        InitListCtrl(*list, titles, widths, 3, g_aFont20[1], nullptr, 0, 0, 0);
        EXPECT_EQ(list->ExtendedStyle(), ui::ListViewExStyle::kCheckBoxes | 0x21u);
        ASSERT_EQ(list->ColumnCount(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(list->ColumnTitle(i), titles[i]);
            EXPECT_EQ(list->ColumnWidth(i), widths[i]);
            EXPECT_EQ(list->GetColumnFormat(i), ui::ColumnFormat::Center) << i;
        }
        // The first height was measured with the stock font. Comparing differences cancels the
        // header's padding, so only the change in line height remains.
        EXPECT_EQ(list->HeaderHeight() - before,
                  g_aFont20[1]->LineHeight() - ui::Dc::StockFont()->LineHeight())
            << "the header in the given font";
    });
}

TEST_F(ListHelpersTest, InitListCtrlTakesNoMoreColumnsThanItIsGiven) {
    const std::vector<std::wstring> titles = {L"A", L"B"};
    const std::vector<uint16_t> widths = {50, 60, 70};
    ui.Run([&] {
        // The count asks for 5, but there are 2 titles and 3 widths. The smallest of the three
        // numbers wins, so neither list is read past its end.
        InitListCtrl(*list, titles, widths, 5, nullptr, nullptr, 0, 0, 0);
        EXPECT_EQ(list->ColumnCount(), 2);
    });
}

TEST_F(ListHelpersTest, AnEmptyImageListSetsTheRowHeightAndABitmapFillsIt) {
    const std::vector<std::wstring> titles = {L"Name"};
    const std::vector<uint16_t> widths = {200};
    // 48 pixels wide, which makes three pictures of 16.
    ui::Bitmap strip({3 * 16, 16});
    ui.Run([&] {
        // The strip must be registered before the second InitListCtrl call, which gets only its
        // id.
        ui::BitmapStore::Shared().Register(kStripId, ui::test::PngBytes(strip));
        std::shared_ptr<const ui::ImageList> images;
        // With no picture id the image list stays empty, one pixel wide and 60 high. It serves
        // only to make each row 60 high.
        InitListCtrl(*list, titles, widths, 1, nullptr, &images, 60, 0, 0);
        ASSERT_NE(images, nullptr);
        EXPECT_EQ(images->ImageSize(), (ui::Size{1, 60}));
        EXPECT_EQ(images->Count(), 0);
        EXPECT_EQ(list->RowHeight(), 60);

        std::shared_ptr<const ui::ImageList> pictures;
        InitListCtrl(*list, titles, widths, 1, nullptr, &pictures, 16, kStripId, 16);
        ASSERT_NE(pictures, nullptr);
        EXPECT_EQ(pictures->ImageSize(), (ui::Size{16, 16}));
        EXPECT_EQ(pictures->Count(), 3);
    });
}

TEST_F(ListHelpersTest, FillListItemsFillsListsAndTabTitles) {
    const std::vector<std::wstring> texts = {L"first", L"second", L"third"};
    ui.Run([&] {
        const std::vector<std::wstring> titles = {L"Name"};
        const std::vector<uint16_t> widths = {200};
        InitListCtrl(*list, titles, widths, 1, nullptr, nullptr, 0, 0, 0);
        // The count limits the rows to the first two texts. The tab call below asks for 7 and
        // stops at the three there are.
        FillListItems(*list, texts, 2);
        ASSERT_EQ(list->ItemCount(), 2);
        EXPECT_EQ(list->ItemText(0, 0), L"first");
        EXPECT_EQ(list->ItemText(1, 0), L"second");
        FillListItems(*tabs, texts, 7);
        ASSERT_EQ(tabs->ItemCount(), 3) << "no more than the texts given";
        EXPECT_EQ(tabs->ItemText(2), L"third");
    });
}

TEST_F(ListHelpersTest, ColumnWidthsSwitchOnceWhenTheItemsOutgrowTheVisibleRows) {
    const std::vector<std::wstring> titles = {L"A", L"B"};
    const std::vector<uint16_t> start = {100, 200};
    Init(titles, start);
    // Each pair holds a column's width while the rows fit and its narrower width once there are
    // more than eight: 100 becomes 90 and 200 becomes 170.
    const std::array<ListColumnWidths, 2> pairs = {{{100, 90}, {200, 170}}};
    struct Step {
        int items;
        bool state;
        int width0;
        int width1;
    };
    // The switch lies between 8 and 9 items. The steps cross it in both directions, and 9 to 12
    // and 8 to 3 stay on one side, where nothing may change.
    const Step steps[] = {
        {8, false, 100, 200}, {9, true, 90, 170},   {12, true, 90, 170},
        {8, false, 100, 200}, {3, false, 100, 200}, {9, true, 90, 170},
    };
    // Lives outside the loop because the helper compares it with the new state to decide whether
    // to set widths. Resetting it between steps would hide a change or cause one.
    bool shown = false;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.items);
        ui.Run([&] {
            while (list->ItemCount() < s.items) {
                list->InsertItem(list->ItemCount(), L"row");
            }
            while (list->ItemCount() > s.items) {
                list->DeleteItem(list->ItemCount() - 1);
            }
            AdjustListColumnWidths(*list, shown, 8, pairs, 2);
            EXPECT_EQ(shown, s.state);
            EXPECT_EQ(list->ColumnWidth(0), s.width0);
            EXPECT_EQ(list->ColumnWidth(1), s.width1);
            // A width that neither state uses. If it survives the second call, that call did not
            // touch the columns.
            list->SetColumnWidth(1, 1);
            AdjustListColumnWidths(*list, shown, 8, pairs, 2);
            EXPECT_EQ(list->ColumnWidth(1), 1) << "a repeated call without a change does nothing";
            // Puts the width back, since a step that crosses no limit, such as 9 to 12, leaves the
            // columns as it finds them.
            list->SetColumnWidth(1, s.width1);
        });
    }
}

TEST_F(ListHelpersTest, ACellRectangleIsInScreenCoordinatesFromTheColumnWidths) {
    const std::vector<std::wstring> titles = {L"A", L"B", L"C"};
    const std::vector<uint16_t> widths = {50, 80, 110};
    Init(titles, widths);
    ui.Run([&] {
        FillListItems(*list, std::vector<std::wstring>{L"a", L"b", L"c"}, 3);
        const std::optional<ui::Rect> label = list->LabelRect(1);
        ASSERT_TRUE(label.has_value());
        const ui::Point origin = list->ScreenRect().TopLeft();
        ui::Rect cell;
        ASSERT_TRUE(GetListCellRect(*list, 1, 2, cell));
        // Column 2 starts after the first two, at 50 + 80 = 130, and ends at 130 + 110 = 240. The
        // cell begins one pixel above the label, and the list's screen corner is then added.
        EXPECT_EQ(cell,
                  (ui::Rect{130, label->top - 1, 240, label->bottom}.Offset(origin.x, origin.y)));
        ASSERT_TRUE(GetListCellRect(*list, 1, 0, cell));
        EXPECT_EQ(cell.left, origin.x);
        EXPECT_EQ(cell.Width(), 50);
        // Three rows were filled, so 3 is the first index past the end.
        EXPECT_FALSE(GetListCellRect(*list, 3, 0, cell)) << "no such item";
    });
}

TEST_F(ListHelpersTest, AColumnTitleIsCutAfter49Characters) {
    const std::wstring longTitle(60, L'x');
    const std::vector<std::wstring> titles = {L"Short", longTitle};
    const std::vector<uint16_t> widths = {50, 80};
    Init(titles, widths);
    ui.Run([&] {
        EXPECT_EQ(GetListColumnTitle(*list, 0), L"Short");
        EXPECT_EQ(GetListColumnTitle(*list, 1), std::wstring(49, L'x'));
        // There are only columns 0 and 1; asking for another gives an empty title.
        EXPECT_EQ(GetListColumnTitle(*list, 2), L"");
    });
}

}  // namespace
}  // namespace foundation_ui_test
