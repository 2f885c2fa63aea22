/*
 * Shows a modal two-button picker beside a cell, to change a measurement's description or delete
 * the measurement. ShowWide keeps the cell, title and width in members, OnInitDialog lays the
 * window out from them, and OnChoose stores the answer and ends the dialog.
 */
#include "apps/family/ChgDelDlg.h"

#include <array>
#include <cstddef>

#include "apps/family/ChgDelIds.h"
#include "foundation/ui/DialogResult.h"
#include "foundation/ui/MyButton.h"
#include "platform/ui/gfx/Dc.h"

namespace {

// The buttons in the order of their choices.
constexpr std::array<int, 2> kButtonIds = {chg_del_ids::kChange, chg_del_ids::kDelete};

constexpr int kInnerWidth = 210;
constexpr int kInnerWidthWide = 350;
// The window is as wide as its inner part, its margins and its border.
constexpr int kFrameWidth = 6;
constexpr int kHeight = 142;
constexpr int kMargin = 2;
constexpr int kTitleHeight = 34;
constexpr int kButtonHeight = 50;
// The title ends at 2 + 34 = 36, where the first button begins. That button ends at 86, one pixel
// above the second, which ends at 137, within the height of 142.
constexpr std::array<int, 2> kButtonTops = {36, 87};

constexpr ui::Colorref kTitleText = ui::Rgb(255, 255, 255);

}  // namespace

CChgDelDlg::CChgDelDlg(ui::WindowSystem& system) : CPickerDlg(system, kDialogId, kButtonIds) {
    Bind(chg_del_ids::kTitle, m_title);
}

bool CChgDelDlg::Show(const ui::Rect& item, std::wstring_view title, Choice& choice) {
    return ShowWide(item, title, choice, Width::Narrow);
}

bool CChgDelDlg::ShowWide(const ui::Rect& item, std::wstring_view title, Choice& choice,
                          Width width) {
    // Set before RunModal, because OnInitDialog reads them while the dialog is being made.
    m_rcItem = item;
    m_strTitle = title;
    m_width = width;
    // Any result but IDOK leaves the caller's choice untouched.
    if (RunModal() != IDOK) {
        return false;
    }
    choice = m_choice;
    return true;
}

bool CChgDelDlg::OnInitDialog() {
    CPickerDlg::OnInitDialog();
    SetButtonCount(static_cast<int>(kButtonIds.size()));
    Place();
    m_title.SetText(m_strTitle);
    return true;
}

void CChgDelDlg::Place() {
    const int inner = m_width == Width::Wide ? kInnerWidthWide : kInnerWidth;
    // Beside the cell from its top, or ending at its bottom where the screen ends first.
    const int top =
        m_rcItem.top + kHeight > ui::kScreenHeight ? m_rcItem.bottom - kHeight : m_rcItem.top;
    // The outer width is 216 or 356, the inner one plus 6; the title and buttons use only the
    // inner width.
    Move({m_rcItem.right, top, m_rcItem.right + inner + kFrameWidth, top + kHeight});
    m_title.Move({kMargin, kMargin, kMargin + inner, kMargin + kTitleHeight});
    for (size_t i = 0; i < kButtonTops.size(); ++i) {
        ButtonAt(static_cast<int>(i))
            .Setup(kMargin, kButtonTops[i], inner, kButtonHeight, 1, 0, 0, 0, 0, 0, 0, 2,
                   CMyButton::kMarginNotSet, CMyButton::kMarginNotSet, 0);
    }
}

ui::Colorref CChgDelDlg::BackgroundColor() const {
    return kBackground;
}

ui::CtlColor CChgDelDlg::OnCtlColor(ui::Dc& dc, ui::Window& control) {
    if (&control == &m_title) {
        dc.SetTextColor(kTitleText);
        return ui::CtlColor::Fill(kBackground);
    }
    return {};
}

void CChgDelDlg::OnChoose(int index) {
    // The index follows kButtonIds, so 1 is the delete button; any other index means changing the
    // description.
    m_choice = index == 1 ? Choice::DeleteMeasurement : Choice::ChangeDescription;
    // The choice is stored before the dialog ends, since ShowWide copies it as soon as RunModal
    // returns IDOK.
    End(IDOK);
}
