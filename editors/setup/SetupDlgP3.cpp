/*
 * Moves the tap settings between theSetupData and the controls, with theDutData deciding which
 * windings can be chosen. The use that TapUseOf gives the application (a sequence, a single tap or
 * the tap changer itself) governs what is enabled and what is stored. The range is shown as tap
 * labels but kept as tap indices, so both directions need a winding. Winding buttons must be set
 * and enabled before UpdateWindingControls runs, because it reads the selection from them. Edits
 * wait for StoreToData, except a single-phase device's phase flag.
 */
#include "editors/setup/SetupDlgP3.h"

#include "editors/EditorTexts.h"
#include "editors/setup/SetupApps.h"
#include "editors/setup/SetupP3Ids.h"
#include "foundation/ConnectionCodes.h"
#include "foundation/LangText.h"
#include "foundation/NumberText.h"
#include "foundation/UnitTexts.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/MyButton.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/base/Format.h"
#include "platform/ui/base/MessageIds.h"
#include "shell/popups/TapSltnDlg.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/SettingText.h"

namespace {

// Position in the array is the winding number, 0 to 2, as used by theDutData and the record. The
// phase buttons below are indexed by phase in the same way.
constexpr std::array<int, 3> kWinding = {21402, 21403, 21404};
constexpr std::array<int, 3> kPhase = {21425, 21426, 21427};

constexpr unsigned kTextExplainFormat = 3239;

// The single-tap applications see the sequence frame, its choice locked on a single tap.
constexpr uint32_t kSequenceApps =
    AppsUsingTaps(TapUse::Sequence) | AppsUsingTaps(TapUse::SingleTap);
constexpr uint32_t kDynamicApps = AppsUsingTaps(TapUse::TapChanger);

// The tap changer applications see a different set from the sequence applications. The phase
// buttons 21425 to 21427 are in it too, but UpdateWindingControls has the final say on them.
constexpr CMyPage::CtrlMask kSetupDlgP3Visibility[] = {
    {21405, kSequenceApps}, {21406, kSequenceApps}, {21407, kSequenceApps}, {21408, kSequenceApps},
    {21417, kSequenceApps}, {21418, kSequenceApps}, {21419, kSequenceApps}, {21420, kSequenceApps},
    {21421, kSequenceApps}, {21423, kDynamicApps},  {21424, kDynamicApps},  {21425, kDynamicApps},
    {21426, kDynamicApps},  {21427, kDynamicApps},  {21428, kDynamicApps},  {21429, kDynamicApps},
    {21430, kDynamicApps},  {21431, kDynamicApps},  {21432, kDynamicApps},  {21433, kDynamicApps},
};

}  // namespace

CSetupDlgP3::CSetupDlgP3(ui::WindowSystem& system, CSetupDlg& owner)
    : CSetupPage(system, kDialogId, owner) {
    // Ties the member to its control id; LayoutControls then sets up the button's size and look
    // through this member.
    Bind(setup_p3_ids::kExplain, m_btnExplain);
    OpenOnLongPress({setup_p3_ids::kTimeOut},
                    {setup_p3_ids::kFromTap, setup_p3_ids::kToTap, setup_p3_ids::kTimeOutLabel});
}

// False for the single-tap applications although they see the sequence frame, so their locked
// choice is neither treated as the user's nor stored.
bool CSetupDlgP3::ChoosesSequence() const {
    return TapUseOf(App()) == TapUse::Sequence;
}

bool CSetupDlgP3::FollowsTapChanger() const {
    return TapUseOf(App()) == TapUse::TapChanger;
}

// Loading must follow the mask: the mask shows all three phase buttons for a tap changer
// application, and loading then hides two of them on a single-phase device.
bool CSetupDlgP3::OnInitDialog() {
    SetPopupStyle(*this);
    TranslateDialog(kDialogId, *this);
    LayoutControls();
    ShowControlsByMask(kSetupDlgP3Visibility, AppBit(App()));
    LoadFromData();
    return false;
}

void CSetupDlgP3::LayoutControls() {
    SetFontOf({21401, 21405, 21409, 21411, 21412, 21415, 21417, 21421, 21423, 21424, 21430, 21432},
              g_aFont20[1]);
    SetFontOf({setup_p3_ids::kDots}, g_aFont24[1]);
    m_btnExplain.Setup(582, 230, 60, 44, 1, 0, 0, 0, 0, 0, 2335, 2, CMyButton::kMarginNotSet,
                       CMyButton::kMarginNotSet, 0);
    // The tap changer arrangement replaces the dialog's default positions. The range row is
    // contiguous: the first field ends at 315 + 80 = 395, where the dots start, and they end at
    // 425, where the second field starts.
    if (FollowsTapChanger()) {
        MoveCtl(setup_p3_ids::kWindingFrame, 11, 11, 117, 165);
        for (int w = 0; w < 3; ++w) {
            // Stacks the buttons without gaps at y = 38, 81 and 124. The last ends at 167, inside
            // the frame, whose lower edge is at 11 + 165 = 176; a fourth would not fit.
            MoveCtl(kWinding[w], 26, 38 + 43 * w, 100, 43);
        }
        MoveCtl(setup_p3_ids::kFromTap, 315, 57, 80, 38);
        MoveCtl(setup_p3_ids::kDots, 395, 57, 30, 34);
        MoveCtl(setup_p3_ids::kToTap, 425, 57, 80, 38);
        MoveCtl(setup_p3_ids::kOperationFrame, 557, 11, 167, 275);
        MoveCtl(setup_p3_ids::kManual, 572, 46, 150, 50);
        MoveCtl(setup_p3_ids::kRemote, 572, 96, 150, 50);
        MoveCtl(setup_p3_ids::kTimeOutLabel, 592, 146, 130, 30);
        MoveCtl(setup_p3_ids::kTimeOut, 592, 176, 115, 38);
    }
    LowerCtls({21401, 21405, 21412, 21417, 21423, 21424, 21430, 21432});
}

// Uses the winding in the record, not the button currently checked, because the indices passed in
// come from the record as well. A negative index, meaning no tap, is shown as a question mark.
std::wstring CSetupDlgP3::TapText(int index) const {
    if (index < 0) {
        return L"?";
    }
    return theDutData->GetTapLabel(theSetupData->GetTapControlWinding(), index);
}

// Returns the first winding that is used, enabled and checked, or -1. The enabled test matters
// because LoadFromData disables a winding without a tap changer but does not clear its check mark,
// which must then not count as a selection.
int CSetupDlgP3::GetSelectedWinding() const {
    for (int w = 0; w < 3; ++w) {
        const ui::Window* button = FindDescendant(kWinding[w]);
        if (theDutData->IsWindingUsed(w) && button != nullptr && button->IsEnabled() &&
            IsChecked(kWinding[w])) {
            return w;
        }
    }
    return -1;
}

void CSetupDlgP3::EnableRange(bool enabled) {
    EnableCtls({setup_p3_ids::kFromTap, setup_p3_ids::kDots, setup_p3_ids::kToTap}, enabled);
}

// Fills the page from the record and sets what is enabled to match. Without any tap changer the
// tap fields are emptied and disabled, while the trigger, cycles, direction and phase settings are
// loaded in either case.
void CSetupDlgP3::LoadFromData() {
    const CSetupData& setup = *theSetupData;
    const CDutData& dut = *theDutData;
    const bool tap = dut.AnyTapChanger();
    const int app = App();
    for (int w = 0; w < 3; ++w) {
        // An unused winding keeps its old caption and state here; the last loop hides its button.
        if (!dut.IsWindingUsed(w)) {
            continue;
        }
        SetCtlText(kWinding[w], dut.GetWindingName(w));
        if (dut.HasTapChanger(w)) {
            EnableCtl(kWinding[w], true);
            SetChecked(kWinding[w], setup.GetTapControlWinding() == w);
        } else {
            EnableCtl(kWinding[w], false);
        }
    }
    if (tap) {
        EnableCtl(setup_p3_ids::kWindingFrame, true);
        const int selection = setup.GetTapSelection();
        // Shows a single tap whatever the record holds, and locks the choice. The stored sequence
        // is not changed, so a sequence application finds it again later.
        if (TapUseOf(app) == TapUse::SingleTap) {
            SelectOption(
                {setup_p3_ids::kSingleTap, setup_p3_ids::kNominalTopBottom, setup_p3_ids::kAllTaps},
                setup_p3_ids::kSingleTap);
            EnableCtls({setup_p3_ids::kSequenceFrame, setup_p3_ids::kSingleTap,
                        setup_p3_ids::kNominalTopBottom, setup_p3_ids::kAllTaps},
                       false);
        } else if (selection >= TAP_SELECTION_SINGLE && selection <= TAP_SELECTION_ALL) {
            // The selection indexes this array directly, so the array must follow the order of the
            // TAP_SELECTION constants. The range test above keeps other values from reading past
            // it and leaves the options as they were.
            SelectOption(
                {setup_p3_ids::kSingleTap, setup_p3_ids::kNominalTopBottom, setup_p3_ids::kAllTaps},
                std::array{setup_p3_ids::kSingleTap, setup_p3_ids::kNominalTopBottom,
                           setup_p3_ids::kAllTaps}[selection]);
        }
        SetCtlText(setup_p3_ids::kFromTap, TapText(setup.GetAllTapsFrom()));
        SetCtlText(setup_p3_ids::kToTap, TapText(setup.GetAllTapsTo()));
        // The two range fields matter when all taps are measured, and for the tap changer, which
        // runs over a range without a sequence option.
        EnableRange(IsChecked(setup_p3_ids::kAllTaps) || FollowsTapChanger());
        if (!ChoosesSequence()) {
            SetChecked(setup_p3_ids::kShortUnused, false);
            EnableCtl(setup_p3_ids::kShortUnused, false);
        } else if (setup.GetTapSelection() != TAP_SELECTION_SINGLE && setup.GetOnLoad() != 0) {
            // Shorting the unused winding is shown only for a sequence of more than one tap with
            // an on-load changer. Single tap or off-load takes the branch below.
            SetChecked(setup_p3_ids::kShortUnused, setup.GetShortUnusedWinding() != 0);
        } else {
            EnableCtl(setup_p3_ids::kShortUnused, false);
        }
        SelectOption(
            {setup_p3_ids::kManual, setup_p3_ids::kRemote},
            setup.GetRemoteControlled() != 0 ? setup_p3_ids::kRemote : setup_p3_ids::kManual);
        // The time-out belongs to remote operation, so it follows that flag here just as it
        // follows the two buttons in OnCommand.
        EnableCtls({setup_p3_ids::kTimeOutLabel, setup_p3_ids::kTimeOut},
                   setup.GetRemoteControlled() != 0);
        SetCtlText(setup_p3_ids::kTimeOut,
                   SettingText(SettingId::TapChangeTimeOut, setup.GetTapChangeTimeOut()));
        SelectOption({setup_p3_ids::kOffLoad, setup_p3_ids::kOnLoad},
                     setup.GetOnLoad() != 0 ? setup_p3_ids::kOnLoad : setup_p3_ids::kOffLoad);
    } else {
        EnableCtl(setup_p3_ids::kWindingFrame, false);
        EnableCtls({setup_p3_ids::kSequenceFrame, setup_p3_ids::kSingleTap,
                    setup_p3_ids::kNominalTopBottom, setup_p3_ids::kAllTaps, setup_p3_ids::kDots,
                    setup_p3_ids::kFromTap, setup_p3_ids::kToTap, setup_p3_ids::kOperationFrame,
                    setup_p3_ids::kManual, setup_p3_ids::kRemote, setup_p3_ids::kTimeOutLabel,
                    setup_p3_ids::kTimeOut, setup_p3_ids::kTypeFrame, setup_p3_ids::kOffLoad,
                    setup_p3_ids::kOnLoad, setup_p3_ids::kExplain, setup_p3_ids::kShortUnused},
                   false);
        SetCtlText(setup_p3_ids::kFromTap, L"");
        SetCtlText(setup_p3_ids::kToTap, L"");
        SetCtlText(setup_p3_ids::kTimeOut, L"");
        SetChecked(setup_p3_ids::kShortUnused, false);
    }
    SetChecked(setup_p3_ids::kTapsUp, setup.GetTcTapsUp() != 0);
    SetChecked(setup_p3_ids::kTapsDown, setup.GetTcTapsDown() != 0);
    for (int p = 0; p < 3; ++p) {
        SetChecked(kPhase[p], setup.GetTcPhase(p) != 0);
    }
    SetCtlText(setup_p3_ids::kTrigger,
               SettingText(SettingId::TcTriggerLevel, setup.GetTcTriggerLevel()));
    SetCtlText(setup_p3_ids::kCycles,
               SettingText(SettingId::TcCleaningCycles, setup.GetTcCleaningCycles()));
    // Needs the winding buttons already enabled and checked, since the phase captions come from
    // the selected winding.
    UpdateWindingControls();
    for (int w = 0; w < 3; ++w) {
        ShowCtl(kWinding[w], dut.IsWindingUsed(w));
    }
}

// Writes the controls back, limited to what the device and the application use. The order of the
// steps counts: the tap selection is stored before the shorting flag is worked out from it.
void CSetupDlgP3::StoreToData() {
    CSetupData& setup = *theSetupData;
    const CDutData& dut = *theDutData;
    const bool tap = dut.AnyTapChanger();
    const int winding = GetSelectedWinding();
    // The winding is written even when no button counts as selected; the record then holds -1.
    setup.SetTapControlWinding(winding);
    // Only applications that let the user choose write the selection. The single tap forced on the
    // others would otherwise overwrite the stored sequence.
    if (tap && ChoosesSequence()) {
        if (IsChecked(setup_p3_ids::kAllTaps)) {
            setup.SetTapSelection(TAP_SELECTION_ALL);
        } else if (IsChecked(setup_p3_ids::kSingleTap)) {
            setup.SetTapSelection(TAP_SELECTION_SINGLE);
        } else if (IsChecked(setup_p3_ids::kNominalTopBottom)) {
            setup.SetTapSelection(TAP_SELECTION_NOMINAL_ENDS);
        }
    }
    const bool rangeStored =
        (ChoosesSequence() && IsChecked(setup_p3_ids::kAllTaps)) || FollowsTapChanger();
    // The labels can be turned into indices only with a winding, so with winding -1 the stored
    // range stays as it was.
    if (tap && rangeStored && winding >= 0) {
        setup.SetAllTapsFrom(dut.FindTapByLabel(winding, CtlText(setup_p3_ids::kFromTap)));
        setup.SetAllTapsTo(dut.FindTapByLabel(winding, CtlText(setup_p3_ids::kToTap)));
    }
    if (tap && (ChoosesSequence() || FollowsTapChanger())) {
        // Reads the selection back from the record, which the lines above have just updated for a
        // sequence application. All taps, on-load and a checked box give 1; the same box with a
        // single tap gives 0. For the tap changer the selection is the one already stored.
        const bool keep = IsChecked(setup_p3_ids::kShortUnused) &&
                          IsChecked(setup_p3_ids::kOnLoad) &&
                          setup.GetTapSelection() != TAP_SELECTION_SINGLE;
        setup.SetShortUnusedWinding(keep ? 1 : 0);
    }
    if (tap) {
        setup.SetRemoteControlled(IsChecked(setup_p3_ids::kRemote) ? 1 : 0);
        // With manual operation the time-out field is disabled, so its text is not read and the
        // earlier time-out survives.
        if (IsChecked(setup_p3_ids::kRemote)) {
            setup.SetTapChangeTimeOut(static_cast<uint16_t>(
                TextToIntWithPrefix(CtlText(setup_p3_ids::kTimeOut), kUnitSecond)));
        }
        setup.SetOnLoad(IsChecked(setup_p3_ids::kOnLoad) ? 1 : 0);
    }
    setup.SetTcTapsUp(IsChecked(setup_p3_ids::kTapsUp) ? 1 : 0);
    setup.SetTcTapsDown(IsChecked(setup_p3_ids::kTapsDown) ? 1 : 0);
    for (int p = 0; p < 3; ++p) {
        // The flag comes first and the phase second. Both are integers, so swapping them would
        // still compile.
        setup.SetTcPhase(IsChecked(kPhase[p]) ? 1 : 0, p);
    }
    // The field is in percent and the record keeps a fraction: a parsed 50 becomes 0.5.
    setup.SetTcTriggerLevel(TextToFloatWithPrefix(CtlText(setup_p3_ids::kTrigger), kUnitPercent) *
                            0.01f);
    setup.SetTcCleaningCycles(TextToInt(CtlText(setup_p3_ids::kCycles)));
}

// Clears the choices and enables them again, since an earlier load may have disabled them and not
// every path of LoadFromData turns them back on. The shorting box alone is left disabled. Until
// the next load no winding is selected.
void CSetupDlgP3::ResetControls() {
    for (const int id :
         {kWinding[0], kWinding[1], kWinding[2], setup_p3_ids::kSingleTap,
          setup_p3_ids::kNominalTopBottom, setup_p3_ids::kAllTaps, setup_p3_ids::kOffLoad,
          setup_p3_ids::kOnLoad, setup_p3_ids::kManual, setup_p3_ids::kRemote}) {
        SetChecked(id, false);
        EnableCtl(id, true);
    }
    EnableCtls({setup_p3_ids::kTimeOutLabel, setup_p3_ids::kTimeOut, setup_p3_ids::kFromTap,
                setup_p3_ids::kToTap, setup_p3_ids::kDots},
               true);
    SetChecked(setup_p3_ids::kShortUnused, false);
    EnableCtl(setup_p3_ids::kShortUnused, false);
}

intptr_t CSetupDlgP3::OnNewTest(uintptr_t, intptr_t) {
    LoadFromData();
    return 0;
}

// Only captions, range texts and enabled states are refreshed; the chosen options keep their check
// marks.
intptr_t CSetupDlgP3::OnDutChanged(uintptr_t, intptr_t) {
    RefreshTapTexts();
    return 0;
}

// Follows a range end that was changed in the record elsewhere. Each notification rewrites its own
// field, so an edit of the other end that is not stored yet is kept, and other kinds of change are
// ignored.
intptr_t CSetupDlgP3::OnDataChanged(uintptr_t wParam, intptr_t) {
    if (wParam == DATA_TAP_RANGE_START) {
        SetCtlText(setup_p3_ids::kFromTap, TapText(theSetupData->GetAllTapsFrom()));
    } else if (wParam == DATA_TAP_RANGE_END) {
        SetCtlText(setup_p3_ids::kToTap, TapText(theSetupData->GetAllTapsTo()));
    }
    return 0;
}

// Adapts the page to a changed device. The range fields are filled from the record again, which
// replaces range edits not stored yet, and they are emptied when the device has no tap changer.
void CSetupDlgP3::RefreshTapTexts() {
    const CDutData& dut = *theDutData;
    const bool tap = dut.AnyTapChanger();
    const bool sequence = ChoosesSequence() || FollowsTapChanger();
    EnableCtl(setup_p3_ids::kWindingFrame, tap);
    for (int w = 0; w < 3; ++w) {
        if (dut.IsWindingUsed(w)) {
            SetCtlText(kWinding[w], dut.GetWindingName(w));
            // Has to happen before UpdateWindingControls below, as a winding that has just lost
            // its tap changer must no longer count as selected.
            EnableCtl(kWinding[w], dut.HasTapChanger(w));
        }
    }
    EnableCtls({setup_p3_ids::kSingleTap, setup_p3_ids::kNominalTopBottom, setup_p3_ids::kAllTaps,
                setup_p3_ids::kDots, setup_p3_ids::kFromTap, setup_p3_ids::kToTap},
               tap);
    EnableCtl(setup_p3_ids::kSequenceFrame, tap && sequence);
    SetCtlText(setup_p3_ids::kFromTap,
               tap ? TapText(theSetupData->GetAllTapsFrom()) : std::wstring());
    SetCtlText(setup_p3_ids::kToTap, tap ? TapText(theSetupData->GetAllTapsTo()) : std::wstring());
    EnableCtls({setup_p3_ids::kOperationFrame, setup_p3_ids::kManual, setup_p3_ids::kRemote,
                setup_p3_ids::kTimeOutLabel, setup_p3_ids::kTimeOut, setup_p3_ids::kTypeFrame,
                setup_p3_ids::kOffLoad, setup_p3_ids::kOnLoad, setup_p3_ids::kExplain},
               tap);
    EnableCtl(setup_p3_ids::kShortUnused, tap && sequence);
    UpdateWindingControls();
    for (int w = 0; w < 3; ++w) {
        ShowCtl(kWinding[w], dut.IsWindingUsed(w));
    }
}

// Builds the three captions in m_strPhaseLabels from the winding's terminal labels. The connection
// decides whether a phase is measured between two line terminals or against terminal 3.
void CSetupDlgP3::BuildPhaseLabels(int winding) {
    const CDutData& dut = *theDutData;
    const auto terminal = [&](int k) {
        // A winding number above 2 yields empty labels and no connection instead of a lookup.
        // Negative numbers are not covered, so the caller replaces -1 with 0.
        return winding <= 2 ? dut.GetTerminalLabel(winding, k) : std::wstring();
    };
    switch (winding <= 2 ? dut.GetConnection(winding) : CONNECTION_NONE) {
        case CONNECTION_D:
        case CONNECTION_Y:
        case CONNECTION_Z:
            // Without a neutral the terminals are paired in a ring: labels A, B and C give A-B,
            // B-C and C-A.
            m_strPhaseLabels = {terminal(0) + L"-" + terminal(1), terminal(1) + L"-" + terminal(2),
                                terminal(2) + L"-" + terminal(0)};
            break;
        case CONNECTION_YN:
        case CONNECTION_ZN:
        case CONNECTION_SINGLE:
        case CONNECTION_CT_PT:
            // Here terminal 3 is the common side: labels A, B, C and N give A-N, B-N and C-N.
            m_strPhaseLabels = {terminal(0) + L"-" + terminal(3), terminal(1) + L"-" + terminal(3),
                                terminal(2) + L"-" + terminal(3)};
            break;
        // An unlisted connection leaves the captions of the previous call in place.
        default:
            break;
    }
}

// Brings the phase buttons in line with the selected winding and the device. The captions are set
// even when the buttons are then hidden, and winding 0 supplies them while none is selected.
void CSetupDlgP3::UpdateWindingControls() {
    const int selected = GetSelectedWinding();
    BuildPhaseLabels(selected >= 0 ? selected : 0);
    for (int p = 0; p < 3; ++p) {
        SetCtlText(kPhase[p], m_strPhaseLabels[p]);
    }
    // The phases belong to the tap changer's own test, so other applications hide the buttons.
    if (!FollowsTapChanger()) {
        for (const int id : kPhase) {
            ShowCtl(id, false);
        }
        return;
    }
    if (theDutData->IsThreePhaseDut()) {
        for (const int id : kPhase) {
            ShowCtl(id, true);
        }
        return;
    }
    // A single-phase device has one phase to test; the flag goes into the record at once.
    EnableCtl(kPhase[0], false);
    SetChecked(kPhase[0], true);
    ShowCtl(kPhase[0], true);
    // Sets flag 1 for phase 0. The button is disabled and checked, so storing the page later
    // writes the same value.
    theSetupData->SetTcPhase(1, 0);
    ShowCtl(kPhase[1], false);
    ShowCtl(kPhase[2], false);
}

// Allows the shorting box only for an on-load changer with more than one tap. On-load with all
// taps enables it; changing to off-load or to a single tap clears and disables it, so no hidden
// choice lingers. Going back does not restore the mark.
void CSetupDlgP3::UpdateSequenceControls() {
    const bool allowed =
        IsChecked(setup_p3_ids::kOnLoad) &&
        (IsChecked(setup_p3_ids::kNominalTopBottom) || IsChecked(setup_p3_ids::kAllTaps));
    if (!allowed) {
        SetChecked(setup_p3_ids::kShortUnused, false);
    }
    EnableCtl(setup_p3_ids::kShortUnused, allowed);
}

// Works from label to index and back: the field's text is looked up in the selected winding, the
// tap dialog may change the index, and the new label goes into the field. The mode tells the
// dialog which end is picked. Nothing happens without a winding or when the dialog is not
// confirmed.
void CSetupDlgP3::PickRangeTap(int labelId, int mode) {
    const int winding = GetSelectedWinding();
    if (winding < 0) {
        return;
    }
    int tap = theDutData->FindTapByLabel(winding, CtlText(labelId));
    CTapSltnDlg taps(*System());
    if (taps.Run(mode, winding, tap, 30, CTapSltnDlg::Define::Enabled)) {
        SetCtlText(labelId, theDutData->GetTapLabel(winding, tap));
    }
}

void CSetupDlgP3::ShowExplanation() {
    // The translated format receives three texts in this order: the captions of the all-taps and
    // on-load options, then the explanation. Taking the captions from the controls keeps the
    // message in the wording seen on the page.
    const std::wstring text =
        plat::Sprintf(LoadLangString(kTextExplainFormat), CtlText(setup_p3_ids::kAllTaps),
                      CtlText(setup_p3_ids::kOnLoad), LoadLangString(kTextExplainAllTapsOnLoad));
    CMsgDlg(this).ShowMsgText(msgkind::kInformation, text);
}

// Reacts to clicks and to edit fields gaining focus. Winding buttons are handled first because
// they come from an array, and the switch needs constant labels.
void CSetupDlgP3::OnCommand(int controlId, int code, ui::WindowId) {
    const bool click = code == ui::notify::kClicked;
    const bool touch = click || code == ui::notify::kEditSetFocus;
    if (!touch) {
        return;
    }
    for (int w = 0; w < 3; ++w) {
        if (controlId == kWinding[w]) {
            SetFocus();
            // The old range labels belong to another winding, so the range is reset to all taps of
            // the new one. With 17 taps the last index is 16, and the fields show the labels of
            // taps 0 and 16.
            const int last = theDutData->GetTapCount(w) - 1;
            SetCtlText(setup_p3_ids::kFromTap, theDutData->GetTapLabel(w, 0));
            SetCtlText(setup_p3_ids::kToTap, theDutData->GetTapLabel(w, last));
            // Runs after the click has moved the check mark, so the phase captions change to the
            // new winding.
            UpdateWindingControls();
            return;
        }
    }
    switch (controlId) {
        case setup_p3_ids::kSingleTap:
        case setup_p3_ids::kNominalTopBottom:
        case setup_p3_ids::kAllTaps:
            SetFocus();
            // Only the all-taps option uses the two range fields. Each of the three options also
            // affects whether shorting is possible, hence the second call.
            EnableRange(IsChecked(setup_p3_ids::kAllTaps));
            UpdateSequenceControls();
            break;
        case setup_p3_ids::kFromTap:
            PickRangeTap(setup_p3_ids::kFromTap, CTapSltnDlg::MODE_SETUP_FROM);
            break;
        case setup_p3_ids::kToTap:
            PickRangeTap(setup_p3_ids::kToTap, CTapSltnDlg::MODE_SETUP_TO);
            break;
        case setup_p3_ids::kManual:
            SetFocus();
            EnableCtls({setup_p3_ids::kTimeOutLabel, setup_p3_ids::kTimeOut}, false);
            break;
        case setup_p3_ids::kRemote:
            SetFocus();
            EnableCtls({setup_p3_ids::kTimeOutLabel, setup_p3_ids::kTimeOut}, true);
            break;
        case setup_p3_ids::kTimeOutLabel:
        case setup_p3_ids::kTimeOut:
            (void)PickValue(SettingId::TapChangeTimeOut, setup_p3_ids::kTimeOutLabel,
                            setup_p3_ids::kTimeOut);
            break;
        case setup_p3_ids::kOffLoad:
        case setup_p3_ids::kOnLoad:
            SetFocus();
            // The other half of the shorting condition: the changer type has changed while the
            // sequence stayed the same.
            UpdateSequenceControls();
            break;
        case setup_p3_ids::kExplain:
            ShowExplanation();
            break;
        case setup_p3_ids::kTrigger:
            (void)PickValue(SettingId::TcTriggerLevel, setup_p3_ids::kTriggerLabel,
                            setup_p3_ids::kTrigger);
            break;
        case setup_p3_ids::kCycles:
            (void)PickValue(SettingId::TcCleaningCycles, setup_p3_ids::kCyclesLabel,
                            setup_p3_ids::kCycles);
            break;
        default:
            break;
    }
}
