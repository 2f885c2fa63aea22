/*
 * Keeps the names and terminal labels of the used windings as texts in a table until StoreToData
 * writes them to theDutData. LoadFromData builds the rows together with m_rowWinding, through
 * which storing, captions and renaming find the winding of a row, so the layout and the captions
 * have to come after it. A press on the table is caught in PreTranslate, resolved to a cell and
 * edited on the keyboard. A changed winding name also goes to the container at once.
 */
#include "editors/dut/DutDlgP4.h"

#include <set>

#include "editors/dut/DutDlg.h"
#include "editors/dut/DutP4Ids.h"
#include "foundation/NumberText.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/ListHelpers.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiGlobals.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/gfx/ImageList.h"
#include "shell/popups/KeyboardDlg.h"
#include "testrecord/DataGlobals.h"

namespace {

// Column 0 holds the row caption, column 1 the name, and terminal t stands in column 2 + t, so
// terminal 3 fills the last column, 5. The widths add up to 734 and fit the 736 that LayoutList
// gives the table.
constexpr int kColumns = 6;
constexpr int kNameColumn = 1;
constexpr std::array<uint16_t, kColumns> kColumnWidths = {154, 116, 116, 116, 116, 116};
constexpr int kRowHeight = 45;
constexpr int kHeaderHeight = 33;
constexpr int kDutDlgP4RowPitch = 46;

constexpr unsigned kTextInvalidNames = 3003;

}  // namespace

CDutDlgP4::CDutDlgP4(ui::WindowSystem& system, CDutDlg& container)
    : CMyPage(system, kDialogId), m_container(container) {
    Bind(dut_p4_ids::kTable, m_list);
}

CDutDlgP4::~CDutDlgP4() = default;

bool CDutDlgP4::OnInitDialog() {
    SetPopupStyle(*this);
    TranslateDialog(kDialogId, *this);
    std::array<std::wstring, kColumns> titles;
    // One control holds all the titles, separated by '¤'. It is read after TranslateDialog, so
    // that a text set there is the one split here.
    if (const ui::Window* hidden = FindDescendant(dut_p4_ids::kColumnTitles)) {
        SplitText(hidden->Text(), titles, L'¤');
    }
    InitListCtrl(m_list, titles, kColumnWidths, kColumns, g_aFont20[1], &m_imageList, kRowHeight, 0,
                 1);
    LoadFromData();
    LayoutList();
    return false;
}

// Needs the rows already loaded, as the height follows their number: three rows end at 26 + 33 + 3
// * 46 = 197.
void CDutDlgP4::LayoutList() {
    const int rows = static_cast<int>(m_rowWinding.size());
    m_list.Move({16, 26, 16 + 736, 26 + kHeaderHeight + kDutDlgP4RowPitch * rows});
}

void CDutDlgP4::LoadFromData() {
    // Table and m_rowWinding are emptied and refilled together, since entry n must name the
    // winding of row n. With windings 0 and 2 in use, row 1 belongs to winding 2. Column 0 stays
    // empty until SetRowCaptions runs.
    m_list.DeleteAllItems();
    m_rowWinding.clear();
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        if (!theDutData->IsWindingUsed(w)) {
            continue;
        }
        const int row = m_list.InsertItem(m_list.ItemCount(), L"");
        m_rowWinding.push_back(w);
        m_list.SetItemText(row, kNameColumn, theDutData->GetWindingName(w));
        for (int t = 0; t < DUT_TERMINAL_COUNT; ++t) {
            m_list.SetItemText(row, kNameColumn + 1 + t, theDutData->GetTerminalLabel(w, t));
        }
    }
}

void CDutDlgP4::StoreToData() {
    for (int row = 0; row < static_cast<int>(m_rowWinding.size()); ++row) {
        const int w = m_rowWinding[static_cast<size_t>(row)];
        theDutData->SetWindingName(w, m_list.ItemText(row, kNameColumn));
        for (int t = 0; t < DUT_TERMINAL_COUNT; ++t) {
            theDutData->SetTerminalLabel(w, t, m_list.ItemText(row, kNameColumn + 1 + t));
        }
    }
}

bool CDutDlgP4::Validate() {
    // One set serves the whole table, so a terminal label equal to a winding name is refused as
    // well. The comparison is exact: "1U" and "1u" are different texts. The captions in column 0
    // are not checked.
    std::set<std::wstring> seen;
    for (int row = 0; row < m_list.ItemCount(); ++row) {
        for (int column = kNameColumn; column < kColumns; ++column) {
            const std::wstring text = m_list.ItemText(row, column);
            if (text.empty() || !seen.insert(text).second) {
                CMsgDlg(this).ShowMsg(msgkind::kError, kTextInvalidNames);
                return false;
            }
        }
    }
    return true;
}

void CDutDlgP4::SetRowCaptions(bool twin) {
    std::array<std::wstring, DUT_WINDING_COUNT> captions;
    if (const ui::Window* hidden = FindDescendant(dut_p4_ids::kRowCaptions)) {
        SplitText(hidden->Text(), captions, L'¤');
    }
    for (int row = 0; row < static_cast<int>(m_rowWinding.size()); ++row) {
        const int w = m_rowWinding[static_cast<size_t>(row)];
        // With the flag, windings 1 and 2 share the second caption and are told apart by number:
        // "LV" becomes "LV 1" and "LV 2". Winding 0 keeps its own caption.
        m_list.SetItemText(
            row, 0,
            twin && w > 0 ? captions[1] + L" " + IntToText(w) : captions[static_cast<size_t>(w)]);
    }
}

// Reads the table, so a name typed but not yet stored is already returned.
std::wstring CDutDlgP4::GetWindingName(int winding) const {
    const int row = RowOf(winding);
    return row >= 0 ? m_list.ItemText(row, kNameColumn) : std::wstring();
}

int CDutDlgP4::RowOf(int winding) const {
    for (size_t row = 0; row < m_rowWinding.size(); ++row) {
        if (m_rowWinding[row] == winding) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

// Takes the press before the list handles it. The press counts as used even where it hits no cell;
// OnCellClick sorts those out.
bool CDutDlgP4::PreTranslate(const ui::Message& message) {
    if (message.id != ui::msg::kLButtonDown || !m_list.IsCreated() ||
        message.target != m_list.Id()) {
        return CMyPage::PreTranslate(message);
    }
    const ui::ListHit hit = m_list.SubItemHitTest(ui::UnpackPoint(message.l));
    OnCellClick(hit.item, hit.subItem);
    return true;
}

void CDutDlgP4::OnCellClick(int row, int column) {
    if (row < 0 || row >= m_list.ItemCount() || column < kNameColumn || column >= kColumns) {
        return;
    }
    // The title names the column and the row it concerns: the row caption while the name itself is
    // edited, otherwise the winding name, as in "N (HV)".
    const std::wstring about =
        column == kNameColumn ? m_list.ItemText(row, 0) : m_list.ItemText(row, kNameColumn);
    const std::wstring caption = GetListColumnTitle(m_list, column) + L" (" + about + L")";
    std::wstring text = m_list.ItemText(row, column);
    CKeyboardDlg keyboard(*System());
    if (!keyboard.Edit(CKeyboardDlg::Mode::Line, caption, text)) {
        return;
    }
    m_list.SetItemText(row, column, text);
    // The container is given the winding, not the row, as the two differ when a winding before it
    // is unused.
    if (column == kNameColumn) {
        m_container.RenameWinding(m_rowWinding[static_cast<size_t>(row)], text);
    }
}

intptr_t CDutDlgP4::OnNotify(const ui::NotifyHeader& header) {
    if (header.code != ui::notify::kCustomDraw || header.controlId != dut_p4_ids::kTable) {
        return 0;
    }
    // The captions in the smaller font, the names and labels in the larger one.
    auto& draw = reinterpret_cast<ui::ListCustomDraw&>(const_cast<ui::NotifyHeader&>(header));
    // Custom draw goes down in stages: each answer asks for the next finer one, and without them
    // the sub-item stage that sets the font would not come.
    if (draw.drawStage == ui::CustomDraw::kPrePaint) {
        return ui::CustomDraw::kNotifyItemDraw;
    }
    if (draw.drawStage == ui::CustomDraw::kItemPrePaint) {
        return ui::CustomDraw::kNotifySubItemDraw;
    }
    if (draw.drawStage == ui::CustomDraw::kSubItemPrePaint && draw.dc != nullptr) {
        draw.dc->SelectFont(draw.subItem == 0 ? g_aFont20[1] : g_aFont24[1]);
        return ui::CustomDraw::kNewFont;
    }
    return 0;
}
