#include "shell/popups/ItemSltn2Dlg.h"
#include "foundation/ui/DialogResult.h"
#include "shell/popups/ItemSltn2Ids.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kButtonHeight = 40;
constexpr int kItemSltn2DlgCellMargin = 1;
// The pop-up's width beyond its buttons' when the column is as wide as the pop-up, and beyond
// its columns' otherwise; and its height beyond its rows'.
constexpr int kColumnInset = 4;
constexpr int kWidthMargin = 3;
constexpr int kItemSltn2DlgHeightMargin = 3;

// Font indexes of the program's buttons: 16 pixels, and 16 pixels in SimSun.
constexpr uint32_t kFont16 = 0;
constexpr uint32_t kFontSimSun16 = 4;

}  // namespace

CItemSltn2Dlg::CItemSltn2Dlg(ui::WindowSystem& system)
    : CPickerDlg(system, kDialogId, item_sltn2_ids::kFirstButton) {}

bool CItemSltn2Dlg::Pick(const ui::Window& anchor, PickerFont font,
                         std::span<const std::wstring> texts, int count, int& index, int columns,
                         int buttonWidth, int widthPercent, int specialFontIndex) {
    m_nCount = std::min({count, static_cast<int>(texts.size()), kMaxButtons});
    if (m_nCount < 1) {
        return false;
    }
    std::copy_n(texts.begin(), m_nCount, m_strTexts.begin());
    m_pAnchor = &anchor;
    m_font = font;
    m_nIndex = index;
    m_nColumns = columns;
    m_nButtonWidth = buttonWidth;
    m_nWidthPercent = widthPercent;
    m_nSpecialFont = specialFontIndex;
    if (RunModal() != IDOK) {
        return false;
    }
    index = m_nIndex;
    return true;
}

bool CItemSltn2Dlg::OnInitDialog() {
    CPickerDlg::OnInitDialog();
    SetButtonCount(m_nCount);
    PlaceButtons();
    FillItems();
    return true;
}

void CItemSltn2Dlg::PlaceButtons() {
    const ui::Rect anchorRect = m_pAnchor->ScreenRect();
    ui::Rect anchor = anchorRect;
    int columns = m_nColumns;
    int rows = 0;
    int buttonWidth = m_nButtonWidth;
    int width = 0;
    if (columns == 1) {
        rows = m_nCount;
        if (m_nWidthPercent != kAnchorWidth && m_nWidthPercent != 0) {
            width = anchorRect.Width() * std::abs(m_nWidthPercent) / 100;
            // A column that grows left from the anchor's right edge starts where it begins. One
            // that grows right keeps the anchor's right edge to stand by: where it does not fit,
            // it ends there like any list, rather than past the screen's edge.
            if (m_nWidthPercent < 0) {
                anchor.left = anchorRect.right - width;
            }
        } else {
            width = anchorRect.Width();
        }
        buttonWidth = width - kColumnInset;
    } else {
        if (columns < 1) {
            columns = AutoColumns(m_nCount);
        }
        rows = RowsFor(m_nCount, columns);
        width = (buttonWidth + 1) * columns + kWidthMargin;
    }
    PlaceBeside(anchor, {width, (kButtonHeight + 1) * rows + kItemSltn2DlgHeightMargin},
                TopEdge::KeptOnScreen);

    const uint8_t tahoma = m_font == PickerFont::Tahoma ? 1 : 0;
    for (int i = 0; i < m_nCount; ++i) {
        const ui::Point at =
            CellOrigin(i, rows, {buttonWidth, kButtonHeight}, kItemSltn2DlgCellMargin);
        const uint32_t fontIndex = i == m_nSpecialFont ? kFontSimSun16 : kFont16;
        ButtonAt(i).Setup(at.x, at.y, buttonWidth, kButtonHeight, 1, 0, 0, fontIndex, tahoma, 0, 0,
                          0, CMyButton::kMarginNotSet, CMyButton::kMarginNotSet, 0);
    }
}

void CItemSltn2Dlg::FillItems() {
    for (int i = 0; i < m_nCount; ++i) {
        ButtonAt(i).SetText(m_strTexts.at(static_cast<size_t>(i)));
        if (i == m_nIndex) {
            ButtonAt(i).SetSelected(1);
        }
    }
}

void CItemSltn2Dlg::OnChoose(int index) {
    m_nIndex = index;
    End(IDOK);
}
