/*
 * Asks the operator about one tap and returns the answer as a bool. RunForTap stores the tap and
 * runs the dialog, and OnInitDialog then splits by the settings. When the tap is set by hand, a 50
 * ms timer blinks the output and polls the core flag; when the instrument operates the tap
 * changer, no timer runs and the tap kept in theMeasStatus is shown for checking. The Continue
 * button and the core flag both go through OnBnClickedContinue, and OnDestroy stops the timer and
 * the output however the run ends.
 */
#include "shell/popups/ResSeqStartDlg.h"

#include "foundation/LangText.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/ButtonBitmaps.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/DialogResult.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/TapNames.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/core/WindowSystem.h"
#include "shell/popups/PopupButton.h"
#include "shell/popups/ResSeqStartIds.h"
#include "shell/popups/TapSltnDlg.h"
#include "testrecord/DataGlobals.h"

namespace {

constexpr uintptr_t kTickTimer = 100;
constexpr uint32_t kTickMs = 50;
// Ticks between two changes of the signalling output and the picture: 500 ms.
constexpr int kBlinkTicks = 10;
// The tap-change signalling output among the safety board's two indicator outputs.
constexpr int kSignalOutput = 1;

constexpr uint16_t kBitmapMinimize = 2327;
constexpr uint16_t kBitmapInstrument = 2266;
// The hand turning the tap changer, in three pictures.
constexpr std::array<uint16_t, 3> kBitmapsByHand = {2268, 2269, 2270};

constexpr unsigned kTextActualTap = 3212;
constexpr unsigned kTextSetTapTo = 3213;

constexpr ui::Colorref kRed = ui::Rgb(0xFF, 0x64, 0x64);
constexpr ui::Colorref kWhite = ui::Rgb(0xFF, 0xFF, 0xFF);

// The vertical offset that puts the tap selection below this pop-up's caption.
constexpr int kTapSelectionOffset = 25;

// Indexes into m_strCaptions, so the order must match the two parts of the template's caption
// around the ¤ mark.
enum Caption { CAPTION_BY_HAND, CAPTION_BY_INSTRUMENT };

}  // namespace

CResSeqStartDlg::CResSeqStartDlg(ui::WindowSystem& system) : ui::Dialog(system, kDialogId) {
    Bind(res_seq_start_ids::kContinue, m_btnContinue);
    Bind(res_seq_start_ids::kCancel, m_btnCancel);
    Bind(res_seq_start_ids::kMinimize, m_btnMinimize);
    Bind(res_seq_start_ids::kOnWinding, m_stOnWinding);
    Bind(res_seq_start_ids::kWinding, m_stWinding);
    Bind(res_seq_start_ids::kPrompt, m_stPrompt);
    Bind(res_seq_start_ids::kTapPosition, m_stTapPosition);
    Bind(res_seq_start_ids::kPicture, m_stPicture);
    Bind(res_seq_start_ids::kHint, m_stHint);
    // No KillTimer is needed here, since OnDestroy stops the tick. The code 0 makes RunForTap
    // return false.
    OnMessage(WM_REMOTE_MODE_CHANGED, [this](const ui::Message&) {
        EndDialog(0);
        return intptr_t{0};
    });
}

// The red flag is cleared here so that a refusal in an earlier run of the same object does not
// colour this one.
bool CResSeqStartDlg::RunForTap(int tap) {
    m_nRequestedTap = tap;
    m_bRedFlag = false;
    return RunModal() == IDOK;
}

// Read from the settings at each call and not stored; the caption, texts, colours and the check in
// Continue all branch on it.
bool CResSeqStartDlg::IsInstrumentOperated() const {
    return theSetupData->GetRemoteControlled() != 0;
}

int CResSeqStartDlg::Winding() const {
    return theSetupData->GetTapControlWinding();
}

bool CResSeqStartDlg::OnInitDialog() {
    SetPopupStyleBorder(*this);
    TranslateDialog(kDialogId, *this);
    // The template's caption carries the texts for both ways of working, so it is split before
    // SetText replaces it with one of them.
    SplitText(Text(), m_strCaptions, L'¤');
    SetText(m_strCaptions[IsInstrumentOperated() ? CAPTION_BY_INSTRUMENT : CAPTION_BY_HAND]);
    LayoutControls();
    ShowTapTexts();
    // The instrument's way leaves here, before the timer starts: nothing blinks, and the core flag
    // is not polled.
    if (IsInstrumentOperated()) {
        m_stPicture.SetBitmap(kBitmapInstrument);
        return true;
    }
    // With the counter at 0 the first tick already toggles: the output goes on now, off after 50
    // ms, and then changes every ten ticks.
    m_nBlinkCounter = 0;
    m_bBlinkState = true;
    m_nPictureIndex = 0;
    m_stPicture.SetBitmap(kBitmapsByHand[0]);
    theMeasSystem->InitSafety();
    theMeasSystem->SetIndicator(kSignalOutput, true);
    SetTimer(kTickTimer, kTickMs);
    return true;
}

void CResSeqStartDlg::LayoutControls() {
    Move({20, 80, 20 + 639, 80 + 370});
    // Read after Move, because the button places hang on the new client size. Cancel covers w -
    // 160 to w - 20 and Continue w - 320 to w - 180, which leaves 20 pixels between them and at
    // the right edge.
    const ui::Rect client = ClientRect();
    const int w = client.Width();
    const int h = client.Height();
    SetupPopupButton(m_btnMinimize, 20, h - 60, kBitmapMinimize);
    SetupPopupButton(m_btnCancel, w - 160, h - 60, kBitmapCancel);
    SetupPopupButton(m_btnContinue, w - 320, h - 60, kBitmapContinue);
    m_stOnWinding.Move({168, 64, 168 + 230, 64 + 34});
    m_stWinding.Move({398, 59, 398 + 160, 59 + 44});
    m_stWinding.SetFont(g_aFont32[1]);
    m_stPicture.SetPos({60, 137});
    m_stPrompt.Move({168, 154, 168 + 230, 154 + 34});
    m_stTapPosition.Move({398, 137, 398 + 160, 137 + 68});
    m_stTapPosition.SetFont(g_aFont50[1]);
    m_stHint.Move({168, 228, 168 + 390, 228 + 26});
    m_stHint.SetFont(g_aFont16[1]);
}

// The tap shown comes from two sources: the recorded state when the instrument operates the tap
// changer, or the label of the requested tap in the definition when it is moved by hand.
void CResSeqStartDlg::ShowTapTexts() {
    const int winding = Winding();
    m_stWinding.SetText(theDutData->GetWindingName(winding));
    if (IsInstrumentOperated()) {
        m_stPrompt.SetText(LoadLangString(kTextActualTap));
        std::wstring name;
        GetCurrentTapName(*theMeasStatus, name, winding);
        m_stTapPosition.SetText(name);
    } else {
        m_stPrompt.SetText(LoadLangString(kTextSetTapTo));
        m_stTapPosition.SetText(theDutData->GetTapLabel(winding, m_nRequestedTap));
        // The operator sets this tap; it is nothing to touch.
        m_stTapPosition.ModifyExStyle(ui::exstyle::kClientEdge, 0);
    }
    UpdateHint();
}

// A negative tap means that none is recorded, so there is nothing to confirm and the hint stays
// hidden. Tap 0 is a valid index and shows it.
void CResSeqStartDlg::UpdateHint() {
    m_stHint.SetVisible(IsInstrumentOperated() && theMeasStatus->GetTap(Winding()) >= 0);
}

// The flag changes nothing on the screen by itself; the repaint makes OnCtlColor choose the colour
// again.
void CResSeqStartDlg::SetRedFlag(bool on) {
    m_bRedFlag = on;
    m_stTapPosition.Invalidate();
}

void CResSeqStartDlg::OnDestroy() {
    KillTimer(kTickTimer);
    theMeasSystem->SetIndicator(kSignalOutput, false);
}

void CResSeqStartDlg::OnTimer(uintptr_t id) {
    if (id != kTickTimer) {
        return;
    }
    // The picture moves on once per toggle, so its three frames come round every 3 * 500 ms = 1.5
    // s.
    if (--m_nBlinkCounter < 1) {
        m_nBlinkCounter = kBlinkTicks;
        m_bBlinkState = !m_bBlinkState;
        theMeasSystem->SetIndicator(kSignalOutput, m_bBlinkState);
        m_nPictureIndex = (m_nPictureIndex + 1) % static_cast<int>(kBitmapsByHand.size());
        m_stPicture.SetBitmap(kBitmapsByHand[static_cast<size_t>(m_nPictureIndex)]);
    }
    // Polled on each tick and not just on a toggle, so a finished step is noticed within about 50
    // ms.
    if (theMeasSystem->GetCoreFlag()) {
        OnBnClickedContinue();
    }
}

void CResSeqStartDlg::OnCommand(int controlId, int code, ui::WindowId) {
    if (code != ui::notify::kClicked) {
        return;
    }
    switch (controlId) {
        case res_seq_start_ids::kContinue:
            OnBnClickedContinue();
            break;
        case res_seq_start_ids::kCancel:
            // The tick is stopped first, so that a core flag seen while the dialog closes cannot
            // turn the cancel into a Continue.
            KillTimer(kTickTimer);
            OnBnClickedCancel(*this);
            break;
        case res_seq_start_ids::kMinimize:
            OnBnClickedMinimize();
            break;
        case res_seq_start_ids::kTapPosition:
            OnClickedTapPosition();
            break;
        default:
            break;
    }
}

// A touch on the pop-up's own area takes back the red left by a refused Continue.
void CResSeqStartDlg::OnLButtonDown(ui::Point) {
    SetRedFlag(false);
}

ui::CtlColor CResSeqStartDlg::OnCtlColor(ui::Dc&, ui::Window& control) {
    if (&control != &m_stTapPosition) {
        return {};
    }
    // Red goes before white, so a refusal shows on the field that is otherwise white when the
    // instrument operates the tap changer.
    if (m_bRedFlag) {
        return ui::CtlColor::Fill(kRed);
    }
    return IsInstrumentOperated() ? ui::CtlColor::Fill(kWhite) : ui::CtlColor{};
}

void CResSeqStartDlg::OnPaint(ui::Dc& dc) {
    CDlgOnPaintFill(dc, *this);
}

void CResSeqStartDlg::OnBnClickedContinue() {
    // With a recorded tap of -1 the dialog stays open and turns the field red; from 0 up it ends
    // with IDOK. A tap set by hand is not checked, as the operator's word or the core flag stands
    // for it.
    if (IsInstrumentOperated() && theMeasStatus->GetTap(Winding()) < 0) {
        // The sequence cannot know where it starts: the operator has to say.
        SetRedFlag(true);
        return;
    }
    KillTimer(kTickTimer);
    EndDialog(IDOK);
}

// Folding does not touch the timer, so blinking and polling go on in the bar. Nothing in this
// class unfolds it again.
void CResSeqStartDlg::OnBnClickedMinimize() {
    Move({0, 430, 679, 480});
    const int w = ClientRect().Width();
    // The buttons are 140 wide but stand 139 apart, so Continue and Cancel share one pixel column,
    // and Cancel's last column lies just past the client's right edge.
    m_btnCancel.SetPos({w - 139, -1});
    m_btnContinue.SetPos({w - 278, -1});
    m_stWinding.Move({50, 24, 50 + 80, 24 + 26});
    m_stWinding.SetFont(g_aFont16Bold[1]);
    m_stTapPosition.Move({130, 24, 130 + 80, 24 + 26});
    m_stTapPosition.SetFont(g_aFont16Bold[1]);
    for (ui::Static* hidden : {&m_stOnWinding, &m_stPrompt, &m_stPicture, &m_stHint}) {
        hidden->SetVisible(false);
    }
    m_btnMinimize.SetVisible(false);
}

void CResSeqStartDlg::OnClickedTapPosition() {
    SetRedFlag(false);
    if (!IsInstrumentOperated()) {
        return;
    }
    const int winding = Winding();
    // The recorded tap goes in as the present choice, and the same variable holds the new one when
    // Run returns true. When it returns false the record stays as it was.
    int tap = theMeasStatus->GetTap(winding);
    CTapSltnDlg selection(*System());
    if (!selection.Run(CTapSltnDlg::MODE_ACTUAL, winding, tap, kTapSelectionOffset,
                       CTapSltnDlg::Define::Disabled)) {
        return;
    }
    // Stored before the name is fetched and the hint updated, since both read theMeasStatus.
    theMeasStatus->SetTap(winding, tap);
    std::wstring name;
    GetCurrentTapName(*theMeasStatus, name, winding);
    m_stTapPosition.SetText(name);
    UpdateHint();
    // Sent last, so that a window reading the tap on this message finds the new one.
    System()->Broadcast(WM_TAP_CHANGED, static_cast<uintptr_t>(winding), 1);
}
