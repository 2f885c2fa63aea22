/*
 * Drives a list view control from outside and checks it against three kinds of evidence:
 * notifications that reach the parent dialog, properties the driver describes, and pixels on the
 * screen. The fixture opens a dialog from a control template, and the parent's handler turns
 * notifications into log lines, or passes custom draw to a hook a test can set. Each test fills a
 * list, clears the log, acts by pen or by code, and compares the log with the exact lines
 * expected. Direct access to a list goes through `driver.Do` or `driver.Read`, and cell positions
 * are computed from the live control rather than written down.
 */
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ControlTestDialog.h"
#include "platform/ui/gfx/Bitmap.h"
#include "platform/ui/gfx/FontFactory.h"
#include "platform/ui/gfx/ImageList.h"

namespace ui::testing {
namespace {

constexpr Colorref kControlListViewWhite = Rgb(255, 255, 255);
constexpr Colorref kControlListViewHighlight = Rgb(0, 0, 128);
// Serves twice: as the colour expected of grid lines, and as the background against which the ink
// of header titles is measured.
constexpr Colorref kGrid = Rgb(210, 210, 220);  // button face
constexpr Colorref kRed = Rgb(255, 0, 0);
constexpr Colorref kGreen = Rgb(0, 160, 0);
constexpr Colorref kBlue = Rgb(0, 0, 255);

constexpr uint32_t kControlListViewShown = style::kVisible;
// With `kShowSelAlways` the highlight stays without the focus, so tests can select by code and
// read highlight pixels at once.
constexpr uint32_t kReport =
    kControlListViewShown | ListViewStyle::kReport | ListViewStyle::kShowSelAlways;
// Leaves out `kShowSelAlways`, so the highlight of such a list depends on the focus.
constexpr uint32_t kFocusless = kControlListViewShown | ListViewStyle::kReport;

// The temperature page's sensor list: 657 x 243 with a thin border.
constexpr Rect kListRect{40, 40, 40 + 657, 40 + 243};
// Template positions are also screen positions in these tests. List 1201 has a thin border, so its
// client area starts at 41, 41; list 1202 has none and starts at its own corner. The button exists
// to take the focus away from a list.
constexpr ControlTemplate kControlListViewLists[] = {
    {1201, "SysListView32", kReport | style::kThinBorder, 0, L"", kListRect},
    {1202, "SysListView32", kFocusless | ListViewStyle::kNoSortHeader, 0, L"", {40, 300, 640, 470}},
    {1203, "Button", kControlListViewShown, 0, L"Focus", {700, 300, 790, 340}},
};

// The tap selection pop-up's list: icon view, one selection, always shown, labels on one line.
constexpr uint32_t kIconStyle = kControlListViewShown | ListViewStyle::kIcon |
                                ListViewStyle::kSingleSel | ListViewStyle::kShowSelAlways |
                                ListViewStyle::kNoLabelWrap | ListViewStyle::kNoColumnHeader;
// This list has no border, so its client area starts at 10, 24 and is 568 pixels wide. The
// expected icon cells below are built on these numbers.
constexpr ControlTemplate kIconLists[] = {
    {1301, "SysListView32", kIconStyle, 0, L"", {10, 24, 578, 268}},
    {1302, "Button", kControlListViewShown, 0, L"Focus", {700, 300, 790, 340}},
};

// The height is handed on negated. Expected sizes in the tests come from `LineHeight()` of the
// font returned, not from the number given here.
std::shared_ptr<const Font> FontOf(int height) {
    return FontFactory::Shared().Get(FontParams{L"Tahoma", -height});
}

// Lower case and without a prefix, so state 0x1002 is logged as "1002". Sixteen characters hold
// the eight digits of any 32-bit value and the terminator.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

class ControlListView : public ControlTest {
protected:
    // Opens the controls with the list view registered; the parent logs item changes ("changed
    // 1201 item 2 1000>2000") and column clicks ("column 1201 2"), and answers custom draw by
    // `customDraw`.
    void OpenLists(std::span<const ControlTemplate> controls,
                   const std::function<void(ParentDialog&)>& more = {}) {
        // This lambda holds `more` by reference and so must not outlive the call. The notify
        // handler keeps being called after `OpenLists` returns, and therefore captures `this`
        // alone. `more` runs after that handler is set.
        Open(controls, [&](ParentDialog& parent) {
            RegisterListView(ui.System().Controls());
            parent.OnMessage(msg::kNotify, [this](const Message& m) { return Notified(m); });
            if (more) {
                more(parent);
            }
        });
    }

    // Call this inside `driver.Do` or `driver.Read`, as the tests and helpers here do, and don't
    // carry the reference out of them.
    ListView& List(int id) { return Control<ListView>(id); }

    // What InitListCtrl does: grid and full-row selection, the header font, centred columns
    // (the first by inserting it again at 1 and deleting column 0), and an image list.
    void InitList(ListView& list, const std::vector<std::pair<std::wstring, int>>& columns,
                  std::shared_ptr<const Font> headerFont, std::shared_ptr<ImageList> images) {
        list.SetExtendedStyle(ListViewExStyle::kGridLines | ListViewExStyle::kFullRowSelect);
        list.SetHeaderFont(std::move(headerFont));
        for (size_t i = 0; i < columns.size(); ++i) {
            const int at = static_cast<int>(i);
            list.InsertColumn(at, columns[i].first, columns[i].second, ColumnFormat::Center);
            // A column inserted as the first one is left-aligned whatever format is asked for. So
            // the first title goes in twice: the copy at 1 keeps its centring, and deleting column
            // 0 moves it into first place. The next pass then inserts at 1, right behind it.
            if (i == 0) {
                list.InsertColumn(1, columns[i].first, columns[i].second, ColumnFormat::Center);
                list.DeleteColumn(0);
            }
        }
        list.SetSmallImageList(std::move(images));
    }

    // The standard list of these tests: three centred columns of 150, 200 and 100 pixels, the
    // 20-pixel header font, rows 30 high by an empty image list, and `rows` items "r<i>" with
    // sub-items "r<i>c1" and "r<i>c2".
    void FillStandard(int id, int rows) {
        driver.Do([&] {
            ListView& list = List(id);
            // The image list holds no image, but its size still counts: 30 becomes the row height,
            // and the width of 1 moves the first column's label to the right.
            InitList(list, {{L"Time", 150}, {L"Description", 200}, {L"R", 100}}, FontOf(20),
                     std::make_shared<ImageList>(Size{1, 30}));
            // With `rows` at 0 the list gets its columns and row height but no items.
            for (int i = 0; i < rows; ++i) {
                const std::wstring text = L"r" + std::to_wstring(i);
                list.InsertItem(i, text);
                list.SetItemText(i, 1, text + L"c1");
                list.SetItemText(i, 2, text + L"c2");
            }
        });
    }

    // The cell's rectangle on the screen, as GetListCellRect makes it from the label rectangle
    // and the column widths.
    Rect Cell(int id, int item, int column) {
        // The label supplies just the top and bottom; left and right are summed from the column
        // widths. With the standard columns, column 2 runs from 150 + 200 = 350 to 450 in client
        // coordinates. Vertical scrolling is included, because the label rectangle moves with its
        // row. An item without a label rectangle gives a cell of height 0 at the top of the client
        // area.
        return driver.Read<Rect>([&] {
            ListView& list = List(id);
            const Rect label = list.LabelRect(item).value_or(Rect{});
            int left = 0;
            for (int c = 0; c < column; ++c) {
                left += list.ColumnWidth(c);
            }
            return list.ClientToScreen(
                Rect{left, label.top, left + list.ColumnWidth(column), label.bottom});
        });
    }
    Point Middle(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // A point of the cell far from its centred text.
    Point Blank(const Rect& r) { return {r.left + 8, (r.top + r.bottom) / 2}; }
    // A title's rectangle on the screen.
    Rect HeaderCell(int id, int column) {
        // The header occupies the top of the client area, so its titles start at y = 0 and share
        // their left and right edges with the cells below them.
        return driver.Read<Rect>([&] {
            ListView& list = List(id);
            int left = 0;
            for (int c = 0; c < column; ++c) {
                left += list.ColumnWidth(c);
            }
            return list.ClientToScreen(
                Rect{left, 0, left + list.ColumnWidth(column), list.HeaderHeight()});
        });
    }
    Rect LabelOnScreen(int id, int item) {
        return driver.Read<Rect>([&] {
            ListView& list = List(id);
            return list.ClientToScreen(list.LabelRect(item).value_or(Rect{}));
        });
    }
    std::wstring Prop(int id, const std::string& name) { return driver.Describe(Ctl(id)).at(name); }
    // How many pixels in `area` are mostly red (glyph edges are grey-antialiased).
    int Reddish(const Rect& area) {
        // The whole scan happens inside one `Read`, not one call per pixel.
        return driver.Read<int>([&] {
            int count = 0;
            for (int y = area.top; y < area.bottom; ++y) {
                for (int x = area.left; x < area.right; ++x) {
                    // A point that has no shown pixel counts as black, and so not as red.
                    const Colorref c = ui.System().GetScreen().ShownPixel({x, y}).value_or(0);
                    // Red is in the lowest byte of a colour, then green, then blue.
                    const int r = static_cast<int>(c & 0xFF);
                    const int g = static_cast<int>((c >> 8) & 0xFF);
                    const int b = static_cast<int>((c >> 16) & 0xFF);
                    // All three limits are needed: white has enough red but fails on green and
                    // blue, and the highlight colour fails on red.
                    count += r > 150 && g < 100 && b < 100 ? 1 : 0;
                }
            }
            return count;
        });
    }
    // A cell without its grid lines (the last column and row of pixels).
    static Rect Inside(const Rect& cell) {
        // Grid lines differ from the white background, so `Ink` would take them for text and
        // stretch its result to the cell's edge. Two pixels are cut on the right and at the
        // bottom, one more than the line itself takes.
        return {cell.left, cell.top, cell.right - 2, cell.bottom - 2};
    }

    // Called for custom draw from every list on the dialog, so a handler has to look at the
    // control id itself. While it is empty the parent answers 0.
    std::function<intptr_t(ListCustomDraw&)> customDraw;  // UI thread

private:
    // `m.l` points to a notify header that begins a larger structure. The code in the header
    // decides which one, so the cast must stay inside the matching case.
    intptr_t Notified(const Message& m) {
        auto* header = reinterpret_cast<NotifyHeader*>(m.l);
        const std::string id = std::to_string(header->controlId);
        switch (header->code) {
            case notify::kListItemChanged: {
                const auto& info = *reinterpret_cast<const ListViewNotify*>(header);
                // Holds for every test of the fixture: a list that reports an item change of
                // another kind fails whichever test is running.
                EXPECT_EQ(info.changed, ListViewNotify::kChangedState);
                // The states are logged as old>new. In the expected lines, 1000 against 2000 is an
                // unchecked against a checked item, and the added 2 is the selection, so
                // "1000>1002" is an unchecked item becoming selected.
                log.push_back("changed " + id + " item " + std::to_string(info.item) + " " +
                              Hex(info.oldState) + ">" + Hex(info.newState));
                return 0;
            }
            case notify::kColumnClick: {
                const auto& info = *reinterpret_cast<const ListViewNotify*>(header);
                log.push_back("column " + id + " " + std::to_string(info.subItem) + " item " +
                              std::to_string(info.item));
                return 0;
            }
            case notify::kCustomDraw:
                // Custom draw is left out of the log here, since otherwise each repaint would add
                // lines to logs that are compared exactly.
                return customDraw ? customDraw(*reinterpret_cast<ListCustomDraw*>(header)) : 0;
            default:
                // A notification of any other kind still leaves a line, so it breaks the exact
                // comparison instead of passing unnoticed.
                log.push_back("notify " + id + "/" + std::to_string(header->code));
                return 0;
        }
    }
};

// --- Report view: columns, header, rows.

TEST_F(ControlListView, TheHelpersSetUpCentredColumnsUnderAHeaderInItsOwnFont) {
    OpenLists(kControlListViewLists);
    FillStandard(1201, 2);
    driver.Do([&] {
        // This list gets its column by a plain insert at 0, without the second insert of
        // `InitList`, to show the alignment that the helper works around.
        ListView& plain = List(1202);
        plain.InsertColumn(0, L"Description", 200, ColumnFormat::Center);
        plain.InsertItem(0, L"abc");
    });
    // A column is described as title|width|alignment, where 2 stands for centred and 0 for
    // left-aligned.
    EXPECT_EQ(Prop(1201, "column0"), L"Time|150|2");
    EXPECT_EQ(Prop(1201, "column2"), L"R|100|2");
    EXPECT_EQ(Prop(1201, "item1"), L"r1|r1c1|r1c2");
    EXPECT_EQ(Prop(1202, "column0"), L"Description|200|0") << "a first column is never centred";

    const int header = driver.Read<int>([&] { return List(1201).HeaderHeight(); });
    // The header is as high as a line of its font plus 8 pixels.
    EXPECT_EQ(header, FontOf(20)->LineHeight() + 8);
    EXPECT_EQ(driver.Read<int>([&] { return List(1201).RowHeight(); }), 30)
        << "the empty image list sets the row height";
    const int top = kListRect.top + 1 + header;  // inside the thin border
    EXPECT_EQ(Cell(1201, 0, 0), (Rect{41, top, 41 + 150, top + 30}));
    // Column 2 starts after 150 + 200 = 350 pixels and is 100 wide; row 1 starts one row height of
    // 30 below row 0.
    EXPECT_EQ(Cell(1201, 1, 2), (Rect{41 + 350, top + 30, 41 + 450, top + 60}));
    EXPECT_EQ(LabelOnScreen(1201, 0).left, 41 + 1 + 2) << "after the image and its gap";

    for (const int column : {0, 1, 2}) {
        SCOPED_TRACE(column);
        const Rect cell = Cell(1201, 1, column);
        const Rect ink = Ink(Inside(cell), kControlListViewWhite);
        ASSERT_FALSE(ink.IsEmpty());
        EXPECT_NEAR((ink.left + ink.right) / 2.0, (cell.left + cell.right) / 2.0, 3) << "centred";
    }
    // List 1202 has no extended style here and so no grid lines, which is why the whole cell can
    // be measured without `Inside`.
    const Rect plainInk = Ink(Cell(1202, 0, 0), kControlListViewWhite);
    ASSERT_FALSE(plainInk.IsEmpty());
    EXPECT_LE(plainInk.left - Cell(1202, 0, 0).left, 8) << "left-aligned";

    // Titles in the header font: a 30-pixel header font draws taller titles than the list's
    // own 16-pixel font does.
    driver.Do([&] { List(1201).SetHeaderFont(FontOf(30)); });
    EXPECT_EQ(driver.Read<int>([&] { return List(1201).HeaderHeight(); }),
              FontOf(30)->LineHeight() + 8);
    // Shrinking by 2 on each side keeps the title's edges out, so that the height measured is that
    // of the letters.
    const Rect big = Ink(HeaderCell(1201, 1).Inflate(-2, -2), kGrid);
    const Rect small = Ink(HeaderCell(1202, 0).Inflate(-2, -2), kGrid);
    EXPECT_GE(big.Height(), small.Height() + 5);
    EXPECT_EQ(Cell(1201, 0, 0).top, 41 + FontOf(30)->LineHeight() + 8) << "rows start below it";
}

// A cell whose text is wider than the cell shows the text's start, whatever the column's
// alignment; a text that fits keeps it.
TEST_F(ControlListView, ATextWiderThanItsCellShowsItsStart) {
    OpenLists(kControlListViewLists);
    FillStandard(1201, 2);
    // Ink only at the start: cut about its middle, such a text would show none.
    const std::wstring wide = L"W" + std::wstring(80, L'\u00A0');
    driver.Do([&] {
        List(1201).SetItemText(0, 1, wide);
        // The four columns end at 150 + 200 + 100 + 100 = 550, within the 655 pixels inside the
        // border, so the new column is fully on the screen.
        List(1201).InsertColumn(3, L"Right", 100, ColumnFormat::Right);
        List(1201).SetItemText(0, 3, wide);
    });
    struct Case {
        const char* name;
        int item;
        int column;
        bool atStart;
    };
    const Case cases[] = {
        {"centred, too wide", 0, 1, true},
        {"right-aligned, too wide", 0, 3, true},
        {"centred, fits", 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect cell = Inside(Cell(1201, c.item, c.column));
        const Rect ink = Ink(cell, kControlListViewWhite);
        ASSERT_FALSE(ink.IsEmpty()) << "the text shows";
        const int indent = ink.left - cell.left;
        if (c.atStart) {
            EXPECT_LE(indent, 6);
        } else {
            // "r1c1" is short for a column 200 pixels wide: a text of about 30 pixels, for
            // example, would start near 85.
            EXPECT_GT(indent, 40);
        }
    }
}

TEST_F(ControlListView, GridLinesAndFullRowSelectionFollowTheExtendedStyle) {
    OpenLists(kControlListViewLists);
    FillStandard(1201, 3);
    driver.Do([&] { List(1201).SetSelected(1, true); });
    struct Case {
        uint32_t exStyle;
        bool grid;
        bool fullRow;
    };
    // 0x01 is the grid and 0x20 the full-row selection, so the four cases cover each style alone,
    // both, and neither.
    const Case cases[] = {
        {0x21, true, true}, {0x01, true, false}, {0x20, false, true}, {0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exStyle);
        // Replaces the whole set of styles, so a case does not inherit anything from the one
        // before it on the same list.
        driver.Do([&] { List(1201).SetExtendedStyle(c.exStyle); });
        EXPECT_EQ(driver.Pixel(Blank(Cell(1201, 1, 0))), kControlListViewHighlight)
            << "the first column's label";
        EXPECT_EQ(driver.Pixel(Blank(Cell(1201, 1, 2))),
                  c.fullRow ? kControlListViewHighlight : kControlListViewWhite);
        const Rect cell = Cell(1201, 0, 1);
        // A vertical grid line is the last pixel column of its cell. Going down 5 pixels keeps the
        // point clear of the horizontal lines.
        EXPECT_EQ(driver.Pixel({cell.right - 1, cell.top + 5}),
                  c.grid ? kGrid : kControlListViewWhite);
        EXPECT_EQ(driver.Pixel({cell.left + 20, cell.bottom - 1}),
                  c.grid ? kGrid : kControlListViewWhite);
        // Row 0 ends at `cell.bottom`, and 90 pixels are three more rows of 30. The point
        // therefore lies on the bottom line of row 3, which does not exist, as the list has rows 0
        // to 2.
        EXPECT_EQ(driver.Pixel({cell.left + 20, cell.bottom + 90 - 1}),
                  c.grid ? kGrid : kControlListViewWhite)
            << "the grid goes on below the rows";
    }
}

TEST_F(ControlListView, SmallImagesSetTheRowHeightAndDrawWithTheWhiteMask) {
    OpenLists(kControlListViewLists);
    driver.Do([&] {
        // The strip added below is twice as wide as one image, so it supplies two: columns 0 to 39
        // with the red square and 40 to 79 with the blue one.
        auto images = std::make_shared<ImageList>(Size{40, 34});
        Bitmap strip(Size{80, 34});
        {
            // The inner block ends the life of the drawing context before the bitmap goes to the
            // image list.
            Dc dc = strip.Dc();
            dc.FillRect({0, 0, 80, 34}, kControlListViewWhite);
            dc.FillRect({15, 12, 25, 22}, kRed);
            // 55 is 40 + 15, so the blue square has the same place in its image as the red one has
            // in the first.
            dc.FillRect({55, 12, 65, 22}, kBlue);
        }
        // On a failure `ASSERT_EQ` returns from this lambda, not from the test, so the checks
        // after it would still run on an unfilled list.
        ASSERT_EQ(images->Add(strip), 0);
        ListView& list = List(1201);
        InitList(list, {{L"", 70}, {L"#", 75}}, FontOf(20), images);
        list.InsertItem(0, L"");
        list.InsertItem(1, L"");
        // Item 0 gets no such call and is still expected to show the first image, at index 0.
        list.SetItemImage(1, 1);
        list.SetSelected(0, true);
    });
    EXPECT_EQ(driver.Read<int>([&] { return List(1201).RowHeight(); }), 34);
    const Rect first = Cell(1201, 0, 0);
    const Rect second = Cell(1201, 1, 0);
    EXPECT_EQ(second.top, first.top + 34);
    // Point 20, 17 is inside the square, which spans 15 to 24 across and 12 to 21 down; point 5, 5
    // below is in the white around it.
    EXPECT_EQ(driver.Pixel({first.left + 20, first.top + 17}), kRed);
    EXPECT_EQ(driver.Pixel({first.left + 5, first.top + 5}), kControlListViewHighlight)
        << "white lets the selected row through";
    EXPECT_EQ(driver.Pixel({second.left + 20, second.top + 17}), kBlue);
    EXPECT_EQ(driver.Pixel({second.left + 5, second.top + 5}), kControlListViewWhite);
}

TEST_F(ControlListView, ATapSelectsTheRowAloneAndTellsTheParent) {
    OpenLists(kControlListViewLists);
    FillStandard(1201, 4);
    ClearLog();
    // The tap lands in the last column, so it also shows that full-row selection makes every
    // column a place to select from.
    driver.ClickAt(Middle(Cell(1201, 1, 2)));
    EXPECT_EQ(Read(), Log{"changed 1201 item 1 1000>1002"});
    EXPECT_EQ(driver.Focus(), Ctl(1201));
    ClearLog();
    driver.ClickAt(Blank(Cell(1201, 3, 0)));
    // The order matters: the old row is reported as deselected before the new one is reported as
    // selected.
    EXPECT_EQ(Read(), (Log{"changed 1201 item 1 1002>1000", "changed 1201 item 3 1000>1002"}));
    EXPECT_EQ(Prop(1201, "selected"), L"3");
    ClearLog();
    driver.ClickAt(Blank(Cell(1201, 3, 0)));
    EXPECT_EQ(Read(), Log{}) << "the selected row again";
    const Rect last = Cell(1201, 3, 1);
    // This point is 20 pixels under the last row but still inside the list, and a tap there clears
    // the selection.
    driver.ClickAt({last.left + 10, last.bottom + 20});
    EXPECT_EQ(Read(), Log{"changed 1201 item 3 1002>1000"}) << "beside the rows";
    EXPECT_EQ(Prop(1201, "selected"), L"");
    ClearLog();
    // Unlike a tap, `SetSelected` leaves other selected rows alone in a list without the
    // single-selection style.
    driver.Do([&] {
        List(1201).SetSelected(0, true);
        List(1201).SetSelected(2, true);
    });
    EXPECT_EQ(Read(), (Log{"changed 1201 item 0 1000>1002", "changed 1201 item 2 1000>1002"}))
        << "changes by code are told too; without the single-selection style both stay";
    EXPECT_EQ(Prop(1201, "selected"), L"0,2");
    // The search starts after the given index; starting at it would return 0, which is itself
    // selected.
    EXPECT_EQ(driver.Read<int>([&] { return List(1201).NextSelected(0); }), 2);
}

TEST_F(ControlListView, WithoutShowSelAlwaysTheSelectionShowsOnlyWithTheFocus) {
    OpenLists(kControlListViewLists);
    FillStandard(1202, 2);
    driver.Do([&] { List(1202).SetSelected(0, true); });
    // The pixel watched is in column 2 while the tap below is in column 1, so the change seen
    // there comes from the row being repainted.
    const Point blank = Blank(Cell(1202, 0, 2));
    EXPECT_EQ(driver.Pixel(blank), kControlListViewWhite);
    driver.ClickAt(Blank(Cell(1202, 0, 1)));
    EXPECT_EQ(driver.Pixel(blank), kControlListViewHighlight);
    // Clicking the button moves the focus away. The highlight goes, but the item remains selected,
    // as the last check shows.
    driver.Click(Ctl(1203));
    EXPECT_EQ(driver.Pixel(blank), kControlListViewWhite);
    EXPECT_EQ(Prop(1202, "selected"), L"0");
}

TEST_F(ControlListView, CheckBoxesToggleOnATapOnTheBox) {
    OpenLists(kControlListViewLists);
    FillStandard(1201, 3);
    // 0x25 is the usual 0x21 with 0x04 added, which turns the check boxes on.
    driver.Do([&] { List(1201).SetExtendedStyle(0x25); });
    // The box is centred in a strip of `kCheckAreaWidth` at the left of the first column.
    const auto box = [&](int item) {
        const Rect cell = Cell(1201, item, 0);
        return Point{cell.left + ListView::kCheckAreaWidth / 2, (cell.top + cell.bottom) / 2};
    };
    // A square of 12 pixels around the middle of the box. An unticked box must show no black
    // inside it, or the checks for the tick would mean nothing.
    const auto inBox = [&](int item) {
        const Point p = box(item);
        return Rect{p.x - 6, p.y - 6, p.x + 6, p.y + 6};
    };
    constexpr Colorref kTick = Rgb(0, 0, 0);
    EXPECT_FALSE(Shows(inBox(2), kTick));
    ClearLog();
    driver.ClickAt(box(2));
    EXPECT_EQ(Read(), Log{"changed 1201 item 2 1000>2000"});
    // One digit for each item in order, so "001" says that item 2 alone is checked.
    EXPECT_EQ(Prop(1201, "checks"), L"001");
    EXPECT_EQ(Prop(1201, "selected"), L"") << "the box does not select";
    EXPECT_TRUE(Shows(inBox(2), kTick));
    EXPECT_FALSE(Shows(inBox(1), kTick));
    ClearLog();
    driver.ClickAt(box(2));
    EXPECT_EQ(Read(), Log{"changed 1201 item 2 2000>1000"});
    ClearLog();
    driver.ClickAt(Middle(Cell(1201, 2, 1)));
    EXPECT_EQ(Read(), Log{"changed 1201 item 2 1000>1002"}) << "beside the box the row selects";
    ClearLog();
    driver.Do([&] { List(1201).SetCheck(0, true); });
    EXPECT_EQ(Read(), Log{"changed 1201 item 0 1000>2000"});
    EXPECT_TRUE(Shows(inBox(0), kTick));

    // Without the style the check is kept but not shown, and the box's place selects.
    driver.Do([&] { List(1201).SetExtendedStyle(0x21); });
    EXPECT_FALSE(Shows(inBox(0), kTick));
    ClearLog();
    driver.ClickAt(box(1));
    // Item 2 is still selected from the tap beside its box, so selecting item 1 first reports item
    // 2 as deselected. No check changes.
    EXPECT_EQ(Read(), (Log{"changed 1201 item 2 1002>1000", "changed 1201 item 1 1000>1002"}));
    EXPECT_EQ(Prop(1201, "checks"), L"100");
}

TEST_F(ControlListView, ATitlePressedAndReleasedIsAColumnClick) {
    OpenLists(kControlListViewLists);
    FillStandard(1201, 2);
    FillStandard(1202, 2);
    ClearLog();
    // Press and release are sent apart, because the click must be reported at the release and not
    // before.
    Press(Middle(HeaderCell(1201, 2)));
    EXPECT_EQ(Read(), Log{}) << "on the release";
    Release(Middle(HeaderCell(1201, 2)));
    // A title belongs to no item, so the item number is -1.
    EXPECT_EQ(Read(), Log{"column 1201 2 item -1"});
    ClearLog();
    Press(Middle(HeaderCell(1201, 0)));
    MovePen(Middle(HeaderCell(1201, 1)));
    Release(Middle(HeaderCell(1201, 1)));
    EXPECT_EQ(Read(), Log{}) << "released on another title";
    // List 1202 has `kNoSortHeader`, so even a complete tap on its title is silent. The log was
    // just found empty and needs no clearing.
    driver.ClickAt(Middle(HeaderCell(1202, 1)));
    EXPECT_EQ(Read(), Log{}) << "titles that do not sort";
    EXPECT_EQ(Prop(1201, "selected"), L"");
    EXPECT_EQ(Prop(1202, "selected"), L"");
}

TEST_F(ControlListView, SortedRowsShowInTheirNewOrderWithTheirSelection) {
    OpenLists(kControlListViewLists);
    FillStandard(1201, 3);
    driver.Do([&] {
        ListView& list = List(1201);
        // The sort function receives item data, not indices or texts, so each item first gets its
        // own index to be sorted by.
        for (int i = 0; i < list.ItemCount(); ++i) {
            list.SetItemData(i, static_cast<uintptr_t>(i));
        }
        list.SetSelected(0, true);
    });
    // Both points are taken before the sort. The cells stay where they are while rows change
    // places, so the highlight should move from the first point to the last.
    const Point firstRow = Blank(Cell(1201, 0, 2));
    const Point lastRow = Blank(Cell(1201, 2, 2));
    EXPECT_EQ(driver.Pixel(firstRow), kControlListViewHighlight);
    ClearLog();
    driver.Do([&] {
        // Sorts downwards: for a = 0 and b = 2 the result is 2, which is positive and puts b
        // first. Row r0 thus goes from index 0 to 2 and takes its selection along.
        List(1201).SortItems(
            [](uintptr_t a, uintptr_t b) { return static_cast<int>(b) - static_cast<int>(a); });
    });
    EXPECT_EQ(Prop(1201, "item0"), L"r2|r2c1|r2c2");
    EXPECT_EQ(Prop(1201, "item2"), L"r0|r0c1|r0c2");
    EXPECT_EQ(Prop(1201, "selected"), L"2");
    EXPECT_EQ(Read(), Log{}) << "a new order is no change of state";
    EXPECT_EQ(driver.Pixel(firstRow), kControlListViewWhite) << "repainted";
    EXPECT_EQ(driver.Pixel(lastRow), kControlListViewHighlight);
}

TEST_F(ControlListView, CustomDrawLetsTheParentColourRowsAndCellsAndChangeTheFont) {
    OpenLists(kControlListViewLists, [&](ParentDialog&) {
        customDraw = [&](ListCustomDraw& cd) -> intptr_t {
            // The other list on the dialog sends custom draw to the same parent; without this test
            // its painting would mix into the expected log.
            if (cd.header.controlId != 1201) {
                return CustomDraw::kDoDefault;
            }
            const std::string item = std::to_string(cd.item);
            switch (cd.drawStage) {
                case CustomDraw::kPrePaint:
                    log.push_back("pre");
                    // Each level has to be asked for. This answer brings the item stage, and the
                    // answer for item 2 below brings the sub-item stage for that row alone.
                    return CustomDraw::kNotifyItemDraw;
                case CustomDraw::kItemPrePaint:
                    log.push_back("item " + item);
                    if (cd.item == 1) {
                        cd.textBkColor = kGreen;
                    } else if (cd.item == 2) {
                        return CustomDraw::kNotifySubItemDraw;
                    } else if (cd.item == 3) {
                        cd.textColor = kRed;
                        // Removes the selected look from this drawing of the row, so that the
                        // white background and red text can show.
                        cd.itemState &= ~CustomDraw::kStateSelected;
                    }
                    return CustomDraw::kDoDefault;
                case CustomDraw::kSubItemPrePaint:
                    log.push_back("sub " + item + "/" + std::to_string(cd.subItem));
                    if (cd.subItem == 1) {
                        cd.textColor = kRed;
                    } else if (cd.subItem == 2) {
                        // The font goes into the drawing context, and the answer `kNewFont` tells
                        // the list that it was changed.
                        cd.dc->SelectFont(FontOf(30));
                        return CustomDraw::kNewFont;
                    }
                    return CustomDraw::kDoDefault;
                default:
                    return CustomDraw::kDoDefault;
            }
        };
    });
    FillStandard(1201, 5);
    // Both rows are selected, but the handler changes just row 3. Row 4 is the counterpart that
    // must keep its highlight.
    driver.Do([&] {
        List(1201).SetSelected(3, true);
        List(1201).SetSelected(4, true);
    });
    // Clearing after the fill drops the lines of earlier paintings, so what remains belongs to the
    // one caused by `Invalidate`.
    ClearLog();
    driver.Do([&] { List(1201).Invalidate(); });
    EXPECT_EQ(Read(), (Log{"pre", "item 0", "item 1", "item 2", "sub 2/0", "sub 2/1", "sub 2/2",
                           "item 3", "item 4"}));

    for (const int column : {0, 1, 2}) {
        SCOPED_TRACE(column);
        EXPECT_EQ(driver.Pixel(Blank(Cell(1201, 1, column))), kGreen) << "an item's colours";
        EXPECT_EQ(driver.Pixel(Blank(Cell(1201, 3, column))), kControlListViewWhite)
            << "the parent took the selected look away";
        EXPECT_EQ(driver.Pixel(Blank(Cell(1201, 4, column))), kControlListViewHighlight);
        EXPECT_GT(Reddish(Cell(1201, 3, column)), 0);
    }
    EXPECT_EQ(Reddish(Cell(1201, 2, 0)), 0) << "a column's colour holds for that column only";
    EXPECT_GT(Reddish(Cell(1201, 2, 1)), 0);
    EXPECT_EQ(Reddish(Cell(1201, 2, 2)), 0);
    // Row 0 has the same column in the list's own font and serves as the measure for the larger
    // one.
    const Rect big = Ink(Inside(Cell(1201, 2, 2)), kControlListViewWhite);
    const Rect normal = Ink(Inside(Cell(1201, 0, 2)), kControlListViewWhite);
    EXPECT_GE(big.Height(), normal.Height() + 5) << "the parent's font";
}

TEST_F(ControlListView, SubItemHitTestNamesTheCellUnderThePoint) {
    OpenLists(kControlListViewLists);
    FillStandard(1201, 3);
    // Hit testing takes client coordinates, in which the rows start directly under the header.
    const int header = driver.Read<int>([&] { return List(1201).HeaderHeight(); });
    struct Case {
        const char* name;
        Point point;  // client coordinates
        int item;
        int subItem;
    };
    // Columns cover 0 to 149, 150 to 349 and 350 to 449; rows cover 0 to 29, 30 to 59 and 60 to 89
    // below the header. The cases take the last pixel of a cell and points just outside on each
    // side.
    const Case cases[] = {
        {"the header", {10, 5}, -1, -1},
        {"row 0, column 0", {10, header}, 0, 0},
        {"row 1, the last pixel of column 0", {149, header + 59}, 1, 0},
        {"row 2, column 2", {360, header + 75}, 2, 2},
        {"beside the columns", {460, header + 5}, -1, -1},
        {"below the rows", {10, header + 95}, -1, -1},
        {"left of the list", {-1, header + 5}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ListHit hit =
            driver.Read<ListHit>([&] { return List(1201).SubItemHitTest(c.point); });
        EXPECT_EQ(hit.item, c.item);
        EXPECT_EQ(hit.subItem, c.subItem);
    }
    // With column 1 at width 0, columns 1 and 2 both start at x = 150, and the hit must go to the
    // one that can be seen.
    driver.Do([&] { List(1201).SetColumnWidth(1, 0); });
    const ListHit hidden = driver.Read<ListHit>([&] {
        return List(1201).SubItemHitTest({150, header + 5});
    });
    EXPECT_EQ(hidden.subItem, 2) << "a column of width 0 is never hit";

    // Item data and the refusals of items that do not exist.
    driver.Do([&] { EXPECT_TRUE(List(1201).SetItemData(2, 0xC0FFEE)); });
    EXPECT_EQ(driver.Read<uintptr_t>([&] { return List(1201).ItemData(2); }), 0xC0FFEEu);
    // The list has items 0 to 2, so 3 is the first index that does not exist.
    EXPECT_FALSE(driver.Read<bool>([&] { return List(1201).LabelRect(3).has_value(); }));
    EXPECT_FALSE(driver.Read<bool>([&] { return List(1201).EnsureVisible(-1); }));
    EXPECT_FALSE(driver.Read<bool>([&] { return List(1201).SetSelected(3, true); }));
}

TEST_F(ControlListView, RowsThatDoNotFitScrollUnderAScrollBarOfTheScreensMetrics) {
    OpenLists(kControlListViewLists);
    // The temperature page: rows 34 high under a 20-pixel header show six rows.
    driver.Do([&] {
        ListView& list = List(1201);
        // The widths add up to 655, the list's full width inside its border. Its inner height is
        // 241: six rows take 204, while seven would take 238 and leave no room for the header.
        InitList(list, {{L"", 70}, {L"#", 75}, {L"Temp.", 130}, {L"Position", 130}, {L"Text", 250}},
                 FontOf(20), std::make_shared<ImageList>(Size{40, 34}));
        for (int i = 0; i < 6; ++i) {
            list.InsertItem(i, std::to_wstring(i));
        }
    });
    const auto barShown = [&] {
        return driver.Read<bool>([&] { return List(1201).VerticalScrollBar()->IsShown(); });
    };
    const auto top = [&] { return driver.Read<int>([&] { return List(1201).TopIndex(); }); };
    EXPECT_EQ(driver.Read<int>([&] { return List(1201).CountPerPage(); }), 6);
    EXPECT_FALSE(barShown());
    driver.Do([&] {
        for (int i = 6; i < 12; ++i) {
            List(1201).InsertItem(i, std::to_wstring(i));
        }
        List(1201).SetSelected(1, true);
    });
    ASSERT_TRUE(barShown());
    // The id is read once and used up to the end of the resizing steps, so the bar must stay the
    // same window while it is hidden and shown again.
    const WindowId bar =
        driver.Read<WindowId>([&] { return List(1201).VerticalScrollBar()->Id(); });
    // The bar stands inside the thin border and runs the full inner height, beside the header as
    // well as the rows.
    EXPECT_EQ(driver.ScreenRect(bar),
              (Rect{kListRect.right - 1 - ScrollBar::kThickness, kListRect.top + 1,
                    kListRect.right - 1, kListRect.bottom - 1}));

    ClearLog();
    const Rect down = driver.Read<Rect>([&] {
        ScrollBar& b = *List(1201).VerticalScrollBar();
        return b.ClientToScreen(b.PartRect(ScrollBar::Part::ForwardArrow));
    });
    driver.ClickAt(Middle(down));
    EXPECT_EQ(top(), 1);
    EXPECT_EQ(Prop(1201, "top"), L"1");
    EXPECT_EQ(Read(), Log{}) << "the list's own bar tells the list, not the dialog";
    const int header = driver.Read<int>([&] { return List(1201).HeaderHeight(); });
    // The first line under the header now belongs to item 1, so hit testing has to add the scroll
    // position.
    EXPECT_EQ(driver.Read<int>([&] { return List(1201).SubItemHitTest({10, header}).item; }), 1);
    EXPECT_EQ(driver.Pixel(Blank(Cell(1201, 1, 1))), kControlListViewHighlight)
        << "item 1 now heads the rows";
    EXPECT_EQ(Cell(1201, 1, 0).top, kListRect.top + 1 + header);

    struct Step {
        int item;
        int top;
    };
    // The list scrolls no further than needed. Item 11 becomes the last of six rows, with 6 on
    // top; item 7 is already in view; items 2 and 0 lie above and become the top row.
    for (const Step& s : {Step{11, 6}, Step{7, 6}, Step{2, 2}, Step{0, 0}}) {
        SCOPED_TRACE(s.item);
        driver.Do([&] { EXPECT_TRUE(List(1201).EnsureVisible(s.item)); });
        EXPECT_EQ(top(), s.top);
        EXPECT_EQ(driver.Describe(bar).at("position"), std::to_wstring(s.top));
    }
    const Rect thumb = driver.Read<Rect>([&] {
        ScrollBar& b = *List(1201).VerticalScrollBar();
        return b.ClientToScreen(b.PartRect(ScrollBar::Part::Thumb));
    });
    // The drag ends below the list, past the end of the bar's track. The top must stop at 12 - 6 =
    // 6, the last full page.
    driver.Drag(Middle(thumb), {Middle(thumb).x, kListRect.bottom + 30});
    EXPECT_EQ(top(), 6) << "the thumb dragged to the end shows the last page";
    driver.Do([&] { List(1201).EnsureVisible(0); });

    // The bar follows the list's size.
    driver.Do([&] { List(1201).SetSize({657, 460}); });
    EXPECT_EQ(driver.Read<int>([&] { return List(1201).CountPerPage(); }), 12);
    EXPECT_FALSE(barShown());
    driver.Do([&] { List(1201).SetSize({657, 400}); });
    EXPECT_TRUE(barShown());
    EXPECT_EQ(driver.ScreenRect(bar).bottom, kListRect.top + 400 - 1);
    // `down` was measured at the original size, so that size must be back before the arrow is
    // clicked there again.
    driver.Do([&] { List(1201).SetSize({kListRect.Width(), kListRect.Height()}); });
    driver.Do([&] { List(1201).SetEnabled(false); });
    driver.ClickAt(Middle(down));
    EXPECT_EQ(top(), 0) << "a disabled list does not scroll";
    driver.Do([&] {
        List(1201).SetEnabled(true);
        // Scrolls to the end first, so that deleting from the front leaves a top index that is too
        // large and has to come back to 0.
        List(1201).EnsureVisible(11);
        while (List(1201).ItemCount() > 6) {
            List(1201).DeleteItem(0);
        }
    });
    EXPECT_FALSE(barShown()) << "everything fits again";
    EXPECT_EQ(top(), 0);
}

TEST_F(ControlListView, RedrawOffHoldsThePaintingUntilItIsOnAgain) {
    OpenLists(kControlListViewLists);
    // Starts with columns but no rows, so the row area is white until the held changes are
    // painted.
    FillStandard(1201, 0);
    driver.Do([&] {
        List(1201).SetRedraw(false);
        List(1201).InsertItem(0, L"held");
        List(1201).SetSelected(0, true);
    });
    // Positions and item count are already up to date while painting is held; just the pixels lag
    // behind.
    const Point blank = Blank(Cell(1201, 0, 1));
    EXPECT_EQ(driver.Pixel(blank), kControlListViewWhite);
    EXPECT_EQ(Prop(1201, "count"), L"1");
    // Switching it on must repaint by itself: no `Invalidate` follows.
    driver.Do([&] { List(1201).SetRedraw(true); });
    EXPECT_EQ(driver.Pixel(blank), kControlListViewHighlight);
}

// --- Icon view.

TEST_F(ControlListView, TheIconViewSetsTextItemsOnAGridAndTapsSelectOne) {
    OpenLists(kIconLists);
    // No-break spaces on both sides widen the labels of items 1 to 6 without adding ink. Item 0
    // goes without them to have a narrow label for the hit test.
    const std::wstring pad(3, L'\u00A0');
    driver.Do([&] {
        ListView& list = List(1301);
        list.SetFont(FontOf(36));
        list.SetIconSpacing({100, 50});
        list.InsertItem(0, L"1");
        for (int i = 1; i < 7; ++i) {
            list.InsertItem(i, pad + std::to_wstring(i + 1) + pad);
        }
        list.InsertItem(7, L"Tap with a long name");
    });
    // 568 pixels hold five cells a line.
    const Rect cell6{10 + 100, 24 + 50, 10 + 200, 24 + 100};
    // Item 6 is the second cell of the second line, since five cells of 100 fit into 568 pixels
    // and a sixth does not.
    const Rect label6 = LabelOnScreen(1301, 6);
    EXPECT_NEAR((label6.left + label6.right) / 2.0, (cell6.left + cell6.right) / 2.0, 1);
    EXPECT_NEAR((label6.top + label6.bottom) / 2.0, (cell6.top + cell6.bottom) / 2.0, 1);
    const Rect long7 = LabelOnScreen(1301, 7);
    EXPECT_EQ(long7.Width(), 100) << "cut to the cell";
    EXPECT_EQ(long7.Height(), FontOf(36)->LineHeight() + 4) << "one line";
    EXPECT_LE(Ink(long7, kControlListViewWhite).left - long7.left, 8) << "its start shows";

    // An item is hit on its label, not anywhere in its cell: 50, 25 is the middle of the first
    // cell, while 10, 25 is in the same cell but outside the narrow label.
    const auto hit = [&](Point client) {
        return driver.Read<int>([&] { return List(1301).SubItemHitTest(client).item; });
    };
    EXPECT_EQ(hit({50, 25}), 0);
    EXPECT_EQ(hit({10, 25}), -1) << "beside a short label";
    EXPECT_EQ(hit({150, 75}), 6);

    ClearLog();
    driver.ClickAt(Middle(label6));
    EXPECT_EQ(Read(), Log{"changed 1301 item 6 1000>1002"});
    ClearLog();
    driver.ClickAt(Middle(LabelOnScreen(1301, 2)));
    EXPECT_EQ(Read(), (Log{"changed 1301 item 6 1002>1000", "changed 1301 item 2 1000>1002"}));
    ClearLog();
    // With `kSingleSel` selecting by code first deselects the other item, unlike in the report
    // list above.
    driver.Do([&] { List(1301).SetSelected(4, true); });
    EXPECT_EQ(Read(), (Log{"changed 1301 item 2 1002>1000", "changed 1301 item 4 1000>1002"}))
        << "one selection, by code too";
    driver.Click(Ctl(1302));
    const Rect label4 = LabelOnScreen(1301, 4);
    // One pixel in from the corner is label background and clear of the digits.
    EXPECT_EQ(driver.Pixel({label4.left + 1, label4.top + 1}), kControlListViewHighlight)
        << "always shown";
    EXPECT_EQ(Prop(1301, "selected"), L"4");

    // At 120 pixels four cells fit into 568, so item 6 moves to the third cell of the second line,
    // with its middle at x = 10 + 240 + 60 = 310 and y = 24 + 60 + 30 = 114.
    driver.Do([&] { List(1301).SetIconSpacing({120, 60}); });
    const Rect moved = LabelOnScreen(1301, 6);
    EXPECT_NEAR((moved.left + moved.right) / 2.0, 10 + 2 * 120 + 60, 1) << "four cells a line";
    EXPECT_NEAR((moved.top + moved.bottom) / 2.0, 24 + 60 + 30, 1);
}

}  // namespace
}  // namespace ui::testing
