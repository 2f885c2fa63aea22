/*
 * Lets the operator touch one of a winding's approachable taps in a modal list and hands that tap
 * back. Run stores its arguments in members, OnInitDialog lays out and fills the list from them,
 * and PreTranslate turns a touch into the end of the dialog. The result travels through m_nTap,
 * which keeps the preset until a different tap is touched and reaches the caller only after IDOK.
 * SelectTapRangeIfUndefined uses the same dialog to complete a stored range before a sequence
 * runs.
 */
#include "shell/popups/TapSltnDlg.h"

#include "foundation/TextUtil.h"
#include "foundation/ui/ButtonBitmaps.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/DialogResult.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/base/Format.h"
#include "platform/base/NoCase.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/WindowSystem.h"
#include "shell/popups/PopupButton.h"
#include "shell/popups/TapSltnIds.h"
#include "testrecord/DataGlobals.h"

namespace {

constexpr int kWidth = 570;
constexpr int kHeight = 340;
constexpr int kTop = 70;
constexpr ui::Size kIconSpacing{100, 50};

constexpr uint16_t kBitmapDefine = 2276;

constexpr unsigned kTextUndefinedTapChanger = 3010;

// The tap-definition message of WM_DUT_CHANGED.
constexpr uintptr_t kDutTapsStored = 3;

// The caption part (0 actual, 1 from, 2 to) and the left edge of each mode.
struct ModeLook {
    int caption;
    int left;
};
// Indexed by mode. Modes 1 and 3 share caption 1 and differ only in place: mode 3 with no vertical
// offset puts the window at 115, 70 to 685, 410.
constexpr std::array<ModeLook, 5> kModeLooks = {{{0, 54}, {1, 54}, {2, 54}, {1, 115}, {2, 115}}};

// The range test comes before the cast, as a negative mode cast to size_t would become a huge
// index.
ModeLook LookOf(int mode) {
    return mode >= 0 && mode < static_cast<int>(kModeLooks.size())
               ? kModeLooks[static_cast<size_t>(mode)]
               : kModeLooks[0];
}

// Short names stand in the middle of their icon cell: padded with no-break spaces to the width
// of four characters, of three in the wider Chinese font.
std::wstring CentredLabel(std::wstring label) {
    const size_t width = plat::EqualsNoCase(theUserSettings->GetLanguage(), L"ZH") ? 3 : 4;
    // The test also keeps the subtraction from wrapping below zero. The pad goes on both sides: a
    // one-character name gets three blanks left and right, or two each in Chinese, while names of
    // full width pass unchanged.
    if (label.size() < width) {
        const std::wstring pad(width - label.size(), L'\u00A0');
        label = pad + label + pad;
    }
    return label;
}

}  // namespace

CTapSltnDlg::CTapSltnDlg(ui::WindowSystem& system) : ui::Dialog(system, kDialogId) {
    Bind(tap_sltn_ids::kList, m_list);
    Bind(tap_sltn_ids::kDefine, m_btnDefine);
    Bind(tap_sltn_ids::kCancel, m_btnCancel);
    // The refill keeps m_nTap, so the preset tap is selected again if the new definitions still
    // list it.
    OnMessage(WM_DUT_CHANGED, [this](const ui::Message& m) {
        if (m.w == kDutTapsStored) {
            FillList();
        }
        return intptr_t{0};
    });
    // Ending with 0 rather than IDOK makes Run return false and leaves the caller's tap alone.
    OnMessage(WM_REMOTE_MODE_CHANGED, [this](const ui::Message&) {
        EndDialog(0);
        return intptr_t{0};
    });
}

bool CTapSltnDlg::Run(int mode, int winding, int& tap, int verticalOffset, Define define) {
    m_nMode = mode;
    m_nWinding = winding;
    m_nTap = tap;
    m_nVerticalOffset = verticalOffset;
    m_define = define;
    if (RunModal() != IDOK) {
        return false;
    }
    tap = m_nTap;
    return true;
}

bool CTapSltnDlg::OnInitDialog() {
    SetPopupStyleBorder(*this);
    TranslateDialog(kDialogId, *this);
    // The dialog text carries three captions parted by the separator. The one chosen by the mode
    // is a format string that takes the winding's name.
    SplitText(Text(), m_strCaptions, L'¤');
    SetText(plat::Sprintf(m_strCaptions.at(LookOf(m_nMode).caption),
                          theDutData->GetWindingName(m_nWinding)));
    LayoutControls();
    FillList();
    // The list is empty for a winding without a tap changer, but also when none of its taps is
    // approachable. Either way Run ends up false after the message.
    if (m_list.ItemCount() == 0) {
        CMsgDlg(this).ShowMsg(msgkind::kError, kTextUndefinedTapChanger);
        EndDialog(0);
        return false;
    }
    m_btnDefine.SetEnabled(m_define == Define::Enabled);
    m_list.SetFocus();
    return false;
}

void CTapSltnDlg::LayoutControls() {
    const int left = LookOf(m_nMode).left;
    const int top = kTop + m_nVerticalOffset;
    Move({left, top, left + kWidth, top + kHeight});
    const ui::Rect client = ClientRect();
    const int w = client.Width();
    const int h = client.Height();
    m_list.Move({0, kCaptionBarHeight, w, kCaptionBarHeight + h - 94});
    m_list.SetIconSpacing(kIconSpacing);
    m_list.SetFont(g_aFont36[1]);
    SetupPopupButton(m_btnCancel, w - 160, h - 60, kBitmapCancel);
    SetupPopupButton(m_btnDefine, w - 320, h - 60, kBitmapDefine);
}

void CTapSltnDlg::FillList() {
    m_list.SetRedraw(false);
    m_list.DeleteAllItems();
    // A winding without a tap changer has no taps to offer, whatever its table holds.
    const int count =
        theDutData->HasTapChanger(m_nWinding) ? theDutData->GetTapCount(m_nWinding) : 0;
    for (int tap = 0; tap < count; ++tap) {
        if (!theDutData->IsTapApproachable(m_nWinding, tap)) {
            continue;
        }
        // Item and tap indexes drift apart once a tap is skipped: without tap 2, tap 3 becomes
        // item 2. The item data therefore carries the tap index, which PreTranslate reads back.
        const int item = m_list.InsertItem(m_list.ItemCount(),
                                           CentredLabel(theDutData->GetTapLabel(m_nWinding, tap)));
        m_list.SetItemData(item, static_cast<uintptr_t>(tap));
        if (tap == m_nTap) {
            m_list.SetSelected(item, true);
        }
    }
    m_list.SetRedraw(true);
}

bool CTapSltnDlg::PreTranslate(const ui::Message& message) {
    // A press on the list is taken here, before the list handles it, so a single touch both
    // selects and closes. Everything else goes on to the base class.
    if (message.id != ui::msg::kLButtonDown || !m_list.IsCreated() ||
        message.target != m_list.Id()) {
        return Dialog::PreTranslate(message);
    }
    const ui::ListHit hit = m_list.SubItemHitTest(ui::UnpackPoint(message.l));
    m_list.SetFocus();
    // A touch beside the items is consumed and the dialog stays open.
    if (hit.item < 0 || hit.item >= m_list.ItemCount()) {
        return true;
    }
    m_list.SetSelected(hit.item, true);
    // The item's own tap: names need not be unique.
    const int tap = static_cast<int>(m_list.ItemData(hit.item));
    // Touching the preset tap is no change, so it ends like Cancel and Run gives false.
    if (tap == m_nTap) {
        EndDialog(0);
        return true;
    }
    m_nTap = tap;
    EndDialog(IDOK);
    return true;
}

void CTapSltnDlg::OnCommand(int controlId, int code, ui::WindowId) {
    if (code != ui::notify::kClicked) {
        return;
    }
    if (controlId == tap_sltn_ids::kCancel) {
        OnBnClickedCancel(*this);
    } else if (controlId == tap_sltn_ids::kDefine) {
        OnClickedDefine();
    }
}

void CTapSltnDlg::OnPaint(ui::Dc& dc) {
    CDlgOnPaintFill(dc, *this);
}

void CTapSltnDlg::OnClickedDefine() {
    // Both tests are needed: there may be no hook, and calling an empty std::function would throw.
    if (const CTapDefineHook* hook = TapDefineScope::Current(); hook != nullptr && hook->run) {
        hook->run(m_nWinding);
    }
}

namespace {

// One bound of the range: true when it is valid or the operator chose one, which is then stored
// and announced.
bool EnsureTapBound(ui::WindowSystem& system, int mode, int winding, int tapCount, int bound,
                    void (CSetupData::*store)(int32_t), DataChange change) {
    // `bound` is a copy, so a choice reaches the record only through `store`. With 17 taps, 0 to
    // 16 pass, while -1 and 17 open the pop-up.
    if (bound >= 0 && bound < tapCount) {
        return true;
    }
    CTapSltnDlg popup(system);
    // The bound lies outside the winding's taps here, so no item equals it and a touch on any item
    // counts as a choice.
    if (!popup.Run(mode, winding, bound, 0, CTapSltnDlg::Define::Disabled)) {
        return false;
    }
    ((*theSetupData).*store)(bound);
    // Sent after the store, so receivers that read the record find the new bound.
    system.Broadcast(WM_DATA_CHANGED, change, 0);
    return true;
}

}  // namespace

bool SelectTapRangeIfUndefined(ui::Window& window) {
    ui::WindowSystem& system = *window.System();
    const int winding = theSetupData->GetTapControlWinding();
    const int count = theDutData->GetTapCount(winding);
    // The first bound is settled before the second is asked for. Cancelling the second leaves a
    // newly chosen first bound stored and announced, though the function returns false.
    if (!EnsureTapBound(system, CTapSltnDlg::MODE_FROM, winding, count,
                        theSetupData->GetAllTapsFrom(), &CSetupData::SetAllTapsFrom,
                        DATA_TAP_RANGE_START) ||
        !EnsureTapBound(system, CTapSltnDlg::MODE_TO, winding, count, theSetupData->GetAllTapsTo(),
                        &CSetupData::SetAllTapsTo, DATA_TAP_RANGE_END)) {
        return false;
    }
    // Both bounds are read again, as the pop-ups may have changed them. A range from 9 to 3 is
    // turned round, and both ends are announced since both have changed.
    if (theSetupData->GetAllTapsTo() < theSetupData->GetAllTapsFrom()) {
        theSetupData->SwapTapRange();
        system.Broadcast(WM_DATA_CHANGED, DATA_TAP_RANGE_START, 0);
        system.Broadcast(WM_DATA_CHANGED, DATA_TAP_RANGE_END, 0);
    }
    return true;
}
