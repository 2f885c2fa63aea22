/*
 * Turns pen presses and releases into one choice among up to sixteen bound buttons. OnInitDialog
 * takes the capture, so Press and Release also see touches outside the pop-up. Press arms the
 * release, and Release then goes by the point where the pen comes up: it ends the run with 0 or
 * calls OnChoose or OnReleaseElsewhere. The ends made here pass through End, which lets the first
 * one count. SetButtonCount limits the buttons that FindButton searches.
 */
#include "shell/popups/PickerDlg.h"

#include <algorithm>

#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/ui/gfx/Dc.h"

namespace {

// The result is a temporary that the other constructor sees through a span. It lives until that
// constructor has finished, and the ids are read there and not kept.
std::array<int, CPickerDlg::kMaxButtons> ConsecutiveIds(int firstId) {
    std::array<int, CPickerDlg::kMaxButtons> ids{};
    for (int i = 0; i < CPickerDlg::kMaxButtons; ++i) {
        ids.at(i) = firstId + i;
    }
    return ids;
}

}  // namespace

CPickerDlg::CPickerDlg(ui::WindowSystem& system, int templateId, int firstButtonId)
    : CPickerDlg(system, templateId, ConsecutiveIds(firstButtonId)) {}

CPickerDlg::CPickerDlg(ui::WindowSystem& system, int templateId, std::span<const int> buttonIds)
    : ui::Dialog(system, templateId),
      m_nBoundButtons(static_cast<int>(std::min<size_t>(buttonIds.size(), kMaxButtons))) {
    for (int i = 0; i < m_nBoundButtons; ++i) {
        Bind(buttonIds[static_cast<size_t>(i)], m_buttons.at(i));
    }
    OnMessage(WM_REMOTE_MODE_CHANGED, [this](const ui::Message&) {
        End(0);
        return intptr_t{0};
    });
}

// Pairs with the SetCapture in OnInitDialog; End itself does not give the pen back.
CPickerDlg::~CPickerDlg() {
    ReleaseCapture();
}

bool CPickerDlg::OnInitDialog() {
    SetPopupStyleBorder(*this);
    TranslateDialog(static_cast<unsigned>(TemplateId()), *this);
    m_bPressed = false;
    m_bEnded = false;
    // From now on every touch on the screen comes here, so that one outside closes the pop-up.
    SetCapture();
    return true;
}

void CPickerDlg::OnPaint(ui::Dc& dc) {
    dc.FillRect(ClientRect(), BackgroundColor());
}

ui::Colorref CPickerDlg::BackgroundColor() const {
    return kBackground;
}

void CPickerDlg::OnReleaseElsewhere(ui::Point) {
    End(0);
}

void CPickerDlg::End(int code) {
    if (m_bEnded) {
        return;
    }
    m_bEnded = true;
    EndDialog(code);
}

// The count is held between 0 and the number of bound buttons, so with nine bound, a count of 12
// shows nine.
void CPickerDlg::SetButtonCount(int count) {
    m_nButtonCount = std::clamp(count, 0, m_nBoundButtons);
    for (int i = 0; i < m_nBoundButtons; ++i) {
        m_buttons.at(i).SetVisible(i < m_nButtonCount);
    }
}

int CPickerDlg::AutoColumns(int count) {
    if (count < 3) {
        return 1;
    }
    if (count < 7) {
        return 2;
    }
    return count < 13 ? 3 : 4;
}

// Rounds up: 7 entries in 3 columns give (7 + 2) / 3 = 3 rows. `columns` must not be 0.
int CPickerDlg::RowsFor(int count, int columns) {
    return (count + columns - 1) / columns;
}

// With 3 rows, index 5 falls in column 5 / 3 = 1 and row 5 % 3 = 2. `rows` must not be 0.
ui::Point CPickerDlg::CellOrigin(int index, int rows, ui::Size cell, int margin) {
    return {(cell.cx + 1) * (index / rows) + margin, (cell.cy + 1) * (index % rows) + margin};
}

void CPickerDlg::PlaceBeside(const ui::Rect& anchor, ui::Size size, TopEdge topEdge) {
    int x = anchor.left;
    if (x + size.cx > ui::kScreenWidth) {
        x = anchor.right - size.cx;
    }
    if (x < 0) {
        x = ui::kScreenWidth - size.cx;
    }
    int y = anchor.bottom;
    if (y + size.cy > ui::kScreenHeight) {
        y = anchor.top - size.cy;
        if (y < 0 && topEdge == TopEdge::KeptOnScreen) {
            y = ui::kScreenHeight - size.cy;
        }
    }
    Move({x, y, x + size.cx, y + size.cy});
}

void CPickerDlg::OnLButtonDown(ui::Point p) {
    Press(p);
}

void CPickerDlg::OnLButtonUp(ui::Point p) {
    Release(p);
}

void CPickerDlg::OnRButtonDown(ui::Point p) {
    Press(p);
}

void CPickerDlg::OnRButtonUp(ui::Point p) {
    Release(p);
}

// A long press starts with cancel-mode before its right press; the push it shows again.
void CPickerDlg::OnCancelMode() {
    ReleaseAllButtons();
}

// A press outside arms the release too, which is how a touch beside the pop-up closes it.
void CPickerDlg::Press(ui::Point p) {
    if (ClientRect().Contains(p)) {
        if (const int index = FindButton(p); index >= 0) {
            m_buttons.at(index).SetState(ui::PushState::Pushed);
        }
    }
    m_bPressed = true;
}

void CPickerDlg::Release(ui::Point p) {
    if (!m_bPressed || m_bEnded) {
        return;
    }
    if (!ClientRect().Contains(p)) {
        End(0);
        return;
    }
    const int index = FindButton(p);
    if (index < 0) {
        OnReleaseElsewhere(p);
        return;
    }
    CMyButton& button = m_buttons.at(index);
    button.SetState(ui::PushState::Released);
    if (button.Selected() != 0) {
        End(0);
        return;
    }
    OnChoose(index);
}

// IsShown is asked as well as the count, so a button hidden on its own inside the count is passed
// over.
int CPickerDlg::FindButton(ui::Point p) const {
    for (int i = 0; i < m_nButtonCount; ++i) {
        const CMyButton& button = m_buttons.at(i);
        if (button.IsShown() && button.WindowRect().Contains(p)) {
            return i;
        }
    }
    return -1;
}

// Walks the whole array, where buttons beyond the bound ones may have no window, hence the
// IsCreated test.
void CPickerDlg::ReleaseAllButtons() {
    for (CMyButton& button : m_buttons) {
        if (button.IsCreated()) {
            button.SetState(ui::PushState::Released);
        }
    }
}
