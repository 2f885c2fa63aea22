/*
 * Shows a pop-up of clock pictures under an anchor window and writes the one touched to the
 * winding's vector group in theDutData. The options given to Run decide which buttons appear and
 * whether they stand for even or odd clocks; OnInitDialog then captures the touches, places the
 * buttons and marks the stored value. A press arms the pop-up and the release after it decides,
 * closing it in every case. Run returns true when a value was stored, false when the pop-up closed
 * without a change.
 */
#include "editors/dut/VectGrpDlg.h"

#include "editors/dut/VectGrpIds.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/DialogResult.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/gfx/Dc.h"
#include "testrecord/DataGlobals.h"

namespace {

// The clock pictures: clock n is bitmap 2121 + n; 2328 the arbitrary-phase switch.
constexpr uint16_t kBitmapClock0 = 2121;
constexpr uint16_t kBitmapArbitrary = 2328;
// Buttons 0 to 5 are the regular clocks; these two follow them, and the layout and the marking
// rely on that order.
constexpr int kClock12Button = 6;
constexpr int kArbitraryButton = 7;

constexpr int kButtonWidth = 92;
constexpr int kButtonHeight = 55;
// One more than the button height, which leaves a gap of one pixel between rows.
constexpr int kPitch = 56;
constexpr int kColumnWidth = 98;
constexpr ui::Colorref kBackground = ui::Rgb(137, 137, 158);

}  // namespace

CVectGrpDlg::CVectGrpDlg(ui::WindowSystem& system) : ui::Dialog(system, kDialogId) {
    for (int k = 0; k < kButtons; ++k) {
        Bind(vect_grp_ids::kFirstButton + k, m_buttons[static_cast<size_t>(k)]);
    }
    // A switch between remote and local operation closes the pop-up as a cancel, with nothing
    // stored.
    OnMessage(WM_REMOTE_MODE_CHANGED, [this](const ui::Message&) {
        End(0);
        return intptr_t{0};
    });
}

// Gives the capture back if the window still exists and holds it, so that touches reach other
// windows again.
CVectGrpDlg::~CVectGrpDlg() {
    if (IsCreated() && HasCapture()) {
        ReleaseCapture();
    }
}

bool CVectGrpDlg::Run(const ui::Window& anchor, int winding, const CVectGrpOptions& options) {
    m_pAnchor = &anchor;
    m_nWinding = winding;
    m_bSinglePhase = options.single;
    m_bCtPt = options.ctpt;
    m_bSameFamily = options.sameFamily;
    m_bSameStar = options.sameStar;
    m_bThreePhase = options.threePhase;
    return RunModal() == IDOK;
}

bool CVectGrpDlg::OnInitDialog() {
    SetPopupStyleBorder(*this);
    TranslateDialog(kDialogId, *this);
    // Every touch comes here until the pop-up closes, also one outside it.
    SetCapture();
    LayoutButtons();
    MarkCurrent();
    return false;
}

// A single-phase winding gets buttons 0 and 3, which are clocks 0 and 6 as its clocks are even; a
// CT or PT gets clock 0 alone. Clock 12 and the arbitrary phase depend on their own options,
// whatever the winding's kind.
bool CVectGrpDlg::IsButtonOffered(int k) const {
    if (k == kArbitraryButton) {
        return m_bThreePhase;
    }
    if (k == kClock12Button) {
        return m_bSameStar;
    }
    if (m_bSinglePhase) {
        return k == 0 || k == 3;
    }
    return !m_bCtPt || k == 0;
}

bool CVectGrpDlg::UsesEvenClocks() const {
    return m_bSinglePhase || m_bCtPt || m_bSameFamily;
}

// Button 3 is clock 6 in the even family and clock 7 in the odd one. Clock 12 is fixed, since its
// button can appear in either.
int CVectGrpDlg::ClockOf(int k) const {
    if (k == kClock12Button) {
        return 12;
    }
    return UsesEvenClocks() ? 2 * k : 2 * k + 1;
}

void CVectGrpDlg::LayoutButtons() {
    int shown = 0;
    for (int k = 0; k < kButtons; ++k) {
        if (IsButtonOffered(k)) {
            ++shown;
        }
    }
    // Two columns are used when all eight buttons show: six clocks on the left, clock 12 and the
    // arbitrary phase on the right. Otherwise the shown buttons close up in one column.
    const bool twoColumns = shown == kButtons;
    int row = 0;
    for (int k = 0; k < kButtons; ++k) {
        CMyButton& button = m_buttons[static_cast<size_t>(k)];
        if (!IsButtonOffered(k)) {
            button.SetVisible(false);
            continue;
        }
        int x = 2;
        int y = 2 + kPitch * row;
        if (twoColumns && k >= kClock12Button) {
            x = 95;
            y = 2 + kPitch * (k - kClock12Button);
        } else {
            ++row;
        }
        const uint16_t bitmap = k == kArbitraryButton
                                    ? kBitmapArbitrary
                                    : static_cast<uint16_t>(kBitmapClock0 + ClockOf(k));
        button.Setup(x, y, kButtonWidth, kButtonHeight, 1, 0, 0, 0, 0, 0, bitmap, 2,
                     CMyButton::kMarginNotSet, CMyButton::kMarginNotSet, 0);
        button.SetVisible(true);
    }
    const ui::Rect anchor = m_pAnchor != nullptr ? m_pAnchor->ScreenRect() : ui::Rect{};
    // Six rows of 56 plus 6 give the 342 of the two-column height; two buttons in one column need
    // 118.
    const ui::Size size =
        twoColumns ? ui::Size{191, 342} : ui::Size{kColumnWidth, kPitch * shown + 6};
    Move({anchor.left, anchor.bottom, anchor.left + size.cx, anchor.bottom + size.cy});
}

void CVectGrpDlg::MarkCurrent() {
    const int clock = theDutData->GetVectorGroup(m_nWinding, true);
    // No vector group (-1) marks the first picture.
    const int marked = clock < 0 ? 0 : clock / 2;
    for (int k = 0; k < kArbitraryButton; ++k) {
        m_buttons[static_cast<size_t>(k)].SetSelected(k == marked ? 1 : 0);
    }
    m_bArbitraryPhase = theDutData->GetArbitraryPhase(m_nWinding);
    m_buttons[kArbitraryButton].SetSelected(m_bArbitraryPhase ? 1 : 0);
}

int CVectGrpDlg::ButtonAt(ui::Point p) const {
    const ui::Point screen = ClientToScreen(p);
    for (int k = 0; k < kButtons; ++k) {
        const CMyButton& button = m_buttons[static_cast<size_t>(k)];
        // Hidden buttons are skipped, since LayoutButtons does not place them.
        if (button.IsShown() && button.ScreenRect().Contains(screen)) {
            return k;
        }
    }
    return -1;
}

void CVectGrpDlg::OnLButtonDown(ui::Point p) {
    if (ClientRect().Contains(p)) {
        if (const int k = ButtonAt(p); k >= 0) {
            m_buttons[static_cast<size_t>(k)].SetState(ui::PushState::Pushed);
        }
    }
    // Set for a press outside too, so that its release closes the pop-up.
    m_bPressed = true;
}

void CVectGrpDlg::OnLButtonUp(ui::Point p) {
    // A release that follows no press of this pop-up (the touch that opened it) is ignored.
    if (!m_bPressed) {
        return;
    }
    // Thanks to the capture, a release outside arrives here and cancels.
    if (!ClientRect().Contains(p)) {
        End(0);
        return;
    }
    // The button under the release counts, even if the press began on another.
    const int k = ButtonAt(p);
    if (k < 0) {
        End(0);
        return;
    }
    CMyButton& button = m_buttons[static_cast<size_t>(k)];
    button.SetState(ui::PushState::Released);
    // The arbitrary phase is a switch: it is toggled and stored, and the clock stays as it was.
    if (k == kArbitraryButton) {
        m_bArbitraryPhase = !m_bArbitraryPhase;
        theDutData->SetArbitraryPhase(m_nWinding, m_bArbitraryPhase);
        End(IDOK);
        return;
    }
    // Choosing the marked clock changes nothing and is reported like a cancel.
    if (button.Selected() != 0) {
        End(0);
        return;
    }
    theDutData->SetVectorGroup(m_nWinding, ClockOf(k));
    End(IDOK);
}

void CVectGrpDlg::OnPaint(ui::Dc& dc) {
    dc.FillRect(ClientRect(), kBackground);
}

// Every way out in this dialog passes here, so the capture is released before the window closes.
void CVectGrpDlg::End(int code) {
    if (HasCapture()) {
        ReleaseCapture();
    }
    EndDialog(code);
}

CVectGrpOptions VectorGroupOptionsOf(const CDutData& dut, int winding) {
    // Family and star connection are compared with winding 0. The initialisers must keep the order
    // of the struct's members.
    return {.single = dut.IsSinglePhase(winding),
            .ctpt = dut.IsCtPt(winding),
            .sameFamily = dut.IsSameConnectionFamily(winding, 0),
            .sameStar = dut.HaveSameStarConnection(winding, 0),
            .threePhase = dut.IsThreePhaseConnection(winding)};
}

bool RunVectorGroupPicker(const ui::Window& anchor, int winding) {
    CVectGrpDlg picker(*anchor.System());
    return picker.Run(anchor, winding, VectorGroupOptionsOf(*theDutData, winding));
}
