#include "editors/setup/SetupDlgP3.h"

#include "editors/EditorTexts.h"
#include "editors/setup/SetupApps.h"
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

constexpr std::array<int, 3> kWinding = {21402, 21403, 21404};
constexpr int kWindingFrame = 21401;
constexpr int kSequenceFrame = 21405;
constexpr int kSingleTap = 21406;
constexpr int kNominalTopBottom = 21407;
constexpr int kAllTaps = 21408;
constexpr int kFromTap = 21409;
constexpr int kDots = 21410;
constexpr int kToTap = 21411;
constexpr int kOperationFrame = 21412;
constexpr int kSetupDlgP3Manual = 21413;
constexpr int kRemote = 21414;
constexpr int kTimeOutLabel = 21415;
constexpr int kTimeOut = 21416;
constexpr int kTypeFrame = 21417;
constexpr int kOffLoad = 21418;
constexpr int kOnLoad = 21419;
constexpr int kExplain = 21420;
constexpr int kShortUnused = 21421;
constexpr int kTapsUp = 21428;
constexpr int kTapsDown = 21429;
constexpr std::array<int, 3> kPhase = {21425, 21426, 21427};
constexpr int kTriggerLabel = 21432;
constexpr int kTrigger = 21433;
constexpr int kSetupDlgP3CyclesLabel = 21430;
constexpr int kSetupDlgP3Cycles = 21431;

constexpr unsigned kTextExplainFormat = 3239;

constexpr uint32_t kSequenceApps = 0x179;  // 0, 3, 4, 5, 6, 8
constexpr uint32_t kDynamicApps = 0x80;    // 7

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
    Bind(kExplain, m_btnExplain);
    OpenOnLongPress({kTimeOut}, {kFromTap, kToTap, kTimeOutLabel});
}

bool CSetupDlgP3::ChoosesSequence() const {
    return App() == APP_RES || App() == APP_TR || App() == APP_SCI;
}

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
    SetFontOf({kDots}, g_aFont24[1]);
    m_btnExplain.Setup(582, 230, 60, 44, 1, 0, 0, 0, 0, 0, 2335, 2, CMyButton::kMarginNotSet,
                       CMyButton::kMarginNotSet, 0);
    if (App() == APP_TC) {
        MoveCtl(kWindingFrame, 11, 11, 117, 165);
        for (int w = 0; w < 3; ++w) {
            MoveCtl(kWinding[w], 26, 38 + 43 * w, 100, 43);
        }
        MoveCtl(kFromTap, 315, 57, 80, 38);
        MoveCtl(kDots, 395, 57, 30, 34);
        MoveCtl(kToTap, 425, 57, 80, 38);
        MoveCtl(kOperationFrame, 557, 11, 167, 275);
        MoveCtl(kSetupDlgP3Manual, 572, 46, 150, 50);
        MoveCtl(kRemote, 572, 96, 150, 50);
        MoveCtl(kTimeOutLabel, 592, 146, 130, 30);
        MoveCtl(kTimeOut, 592, 176, 115, 38);
    }
    LowerCtls({21401, 21405, 21412, 21417, 21423, 21424, 21430, 21432});
}

std::wstring CSetupDlgP3::TapText(int index) const {
    if (index < 0) {
        return L"?";
    }
    return theDutData->GetTapLabel(theSetupData->GetTapControlWinding(), index);
}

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
    EnableCtls({kFromTap, kDots, kToTap}, enabled);
}

void CSetupDlgP3::LoadFromData() {
    const CSetupData& setup = *theSetupData;
    const CDutData& dut = *theDutData;
    const bool tap = dut.AnyTapChanger();
    const int app = App();
    for (int w = 0; w < 3; ++w) {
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
        EnableCtl(kWindingFrame, true);
        const int selection = setup.GetTapSelection();
        if (app == APP_DEM || app == APP_VGD || app == APP_MB) {
            SelectOption({kSingleTap, kNominalTopBottom, kAllTaps}, kSingleTap);
            EnableCtls({kSequenceFrame, kSingleTap, kNominalTopBottom, kAllTaps}, false);
        } else if (selection >= TAP_SELECTION_SINGLE && selection <= TAP_SELECTION_ALL) {
            SelectOption({kSingleTap, kNominalTopBottom, kAllTaps},
                         std::array{kSingleTap, kNominalTopBottom, kAllTaps}[selection]);
        }
        SetCtlText(kFromTap, TapText(setup.GetAllTapsFrom()));
        SetCtlText(kToTap, TapText(setup.GetAllTapsTo()));
        EnableRange(IsChecked(kAllTaps) || app == APP_TC);
        if (!ChoosesSequence()) {
            SetChecked(kShortUnused, false);
            EnableCtl(kShortUnused, false);
        } else if (setup.GetTapSelection() != TAP_SELECTION_SINGLE && setup.GetOnLoad() != 0) {
            SetChecked(kShortUnused, setup.GetShortUnusedWinding() != 0);
        } else {
            EnableCtl(kShortUnused, false);
        }
        SelectOption({kSetupDlgP3Manual, kRemote},
                     setup.GetRemoteControlled() != 0 ? kRemote : kSetupDlgP3Manual);
        EnableCtls({kTimeOutLabel, kTimeOut}, setup.GetRemoteControlled() != 0);
        SetCtlText(kTimeOut, SettingText(SettingId::TapChangeTimeOut, setup.GetTapChangeTimeOut()));
        SelectOption({kOffLoad, kOnLoad}, setup.GetOnLoad() != 0 ? kOnLoad : kOffLoad);
    } else {
        EnableCtl(kWindingFrame, false);
        EnableCtls({kSequenceFrame, kSingleTap, kNominalTopBottom, kAllTaps, kDots, kFromTap,
                    kToTap, kOperationFrame, kSetupDlgP3Manual, kRemote, kTimeOutLabel, kTimeOut,
                    kTypeFrame, kOffLoad, kOnLoad, kExplain, kShortUnused},
                   false);
        SetCtlText(kFromTap, L"");
        SetCtlText(kToTap, L"");
        SetCtlText(kTimeOut, L"");
        SetChecked(kShortUnused, false);
    }
    SetChecked(kTapsUp, setup.GetTcTapsUp() != 0);
    SetChecked(kTapsDown, setup.GetTcTapsDown() != 0);
    for (int p = 0; p < 3; ++p) {
        SetChecked(kPhase[p], setup.GetTcPhase(p) != 0);
    }
    SetCtlText(kTrigger, SettingText(SettingId::TcTriggerLevel, setup.GetTcTriggerLevel()));
    SetCtlText(kSetupDlgP3Cycles,
               SettingText(SettingId::TcCleaningCycles, setup.GetTcCleaningCycles()));
    UpdateWindingControls();
    for (int w = 0; w < 3; ++w) {
        ShowCtl(kWinding[w], dut.IsWindingUsed(w));
    }
}

void CSetupDlgP3::StoreToData() {
    CSetupData& setup = *theSetupData;
    const CDutData& dut = *theDutData;
    const bool tap = dut.AnyTapChanger();
    const int app = App();
    const int winding = GetSelectedWinding();
    setup.SetTapControlWinding(winding);
    if (tap && ChoosesSequence()) {
        if (IsChecked(kAllTaps)) {
            setup.SetTapSelection(TAP_SELECTION_ALL);
        } else if (IsChecked(kSingleTap)) {
            setup.SetTapSelection(TAP_SELECTION_SINGLE);
        } else if (IsChecked(kNominalTopBottom)) {
            setup.SetTapSelection(TAP_SELECTION_NOMINAL_ENDS);
        }
    }
    const bool rangeStored = (ChoosesSequence() && IsChecked(kAllTaps)) || app == APP_TC;
    if (tap && rangeStored && winding >= 0) {
        setup.SetAllTapsFrom(dut.FindTapByLabel(winding, CtlText(kFromTap)));
        setup.SetAllTapsTo(dut.FindTapByLabel(winding, CtlText(kToTap)));
    }
    if (tap && (ChoosesSequence() || app == APP_TC)) {
        const bool keep = IsChecked(kShortUnused) && IsChecked(kOnLoad) &&
                          setup.GetTapSelection() != TAP_SELECTION_SINGLE;
        setup.SetShortUnusedWinding(keep ? 1 : 0);
    }
    if (tap) {
        setup.SetRemoteControlled(IsChecked(kRemote) ? 1 : 0);
        if (IsChecked(kRemote)) {
            setup.SetTapChangeTimeOut(
                static_cast<uint16_t>(TextToIntWithPrefix(CtlText(kTimeOut), kUnitSecond)));
        }
        setup.SetOnLoad(IsChecked(kOnLoad) ? 1 : 0);
    }
    setup.SetTcTapsUp(IsChecked(kTapsUp) ? 1 : 0);
    setup.SetTcTapsDown(IsChecked(kTapsDown) ? 1 : 0);
    for (int p = 0; p < 3; ++p) {
        setup.SetTcPhase(IsChecked(kPhase[p]) ? 1 : 0, p);
    }
    setup.SetTcTriggerLevel(TextToFloatWithPrefix(CtlText(kTrigger), kUnitPercent) * 0.01f);
    setup.SetTcCleaningCycles(TextToInt(CtlText(kSetupDlgP3Cycles)));
}

void CSetupDlgP3::ResetControls() {
    for (const int id : {kWinding[0], kWinding[1], kWinding[2], kSingleTap, kNominalTopBottom,
                         kAllTaps, kOffLoad, kOnLoad, kSetupDlgP3Manual, kRemote}) {
        SetChecked(id, false);
        EnableCtl(id, true);
    }
    EnableCtls({kTimeOutLabel, kTimeOut, kFromTap, kToTap, kDots}, true);
    SetChecked(kShortUnused, false);
    EnableCtl(kShortUnused, false);
}

intptr_t CSetupDlgP3::OnNewTest(uintptr_t, intptr_t) {
    LoadFromData();
    return 0;
}

intptr_t CSetupDlgP3::OnDutChanged(uintptr_t, intptr_t) {
    RefreshTapTexts();
    return 0;
}

intptr_t CSetupDlgP3::OnDataChanged(uintptr_t wParam, intptr_t) {
    if (wParam == DATA_TAP_RANGE_START) {
        SetCtlText(kFromTap, TapText(theSetupData->GetAllTapsFrom()));
    } else if (wParam == DATA_TAP_RANGE_END) {
        SetCtlText(kToTap, TapText(theSetupData->GetAllTapsTo()));
    }
    return 0;
}

void CSetupDlgP3::RefreshTapTexts() {
    const CDutData& dut = *theDutData;
    const bool tap = dut.AnyTapChanger();
    const bool sequence = ChoosesSequence() || App() == APP_TC;
    EnableCtl(kWindingFrame, tap);
    for (int w = 0; w < 3; ++w) {
        if (dut.IsWindingUsed(w)) {
            SetCtlText(kWinding[w], dut.GetWindingName(w));
            EnableCtl(kWinding[w], dut.HasTapChanger(w));
        }
    }
    EnableCtls({kSingleTap, kNominalTopBottom, kAllTaps, kDots, kFromTap, kToTap}, tap);
    EnableCtl(kSequenceFrame, tap && sequence);
    SetCtlText(kFromTap, tap ? TapText(theSetupData->GetAllTapsFrom()) : std::wstring());
    SetCtlText(kToTap, tap ? TapText(theSetupData->GetAllTapsTo()) : std::wstring());
    EnableCtls({kOperationFrame, kSetupDlgP3Manual, kRemote, kTimeOutLabel, kTimeOut, kTypeFrame,
                kOffLoad, kOnLoad, kExplain},
               tap);
    EnableCtl(kShortUnused, tap && sequence);
    UpdateWindingControls();
    for (int w = 0; w < 3; ++w) {
        ShowCtl(kWinding[w], dut.IsWindingUsed(w));
    }
}

void CSetupDlgP3::BuildPhaseLabels(int winding) {
    const CDutData& dut = *theDutData;
    const auto terminal = [&](int k) {
        return winding <= 2 ? dut.GetTerminalLabel(winding, k) : std::wstring();
    };
    switch (winding <= 2 ? dut.GetConnection(winding) : CONNECTION_NONE) {
        case CONNECTION_D:
        case CONNECTION_Y:
        case CONNECTION_Z:
            m_strPhaseLabels = {terminal(0) + L"-" + terminal(1), terminal(1) + L"-" + terminal(2),
                                terminal(2) + L"-" + terminal(0)};
            break;
        case CONNECTION_YN:
        case CONNECTION_ZN:
        case CONNECTION_SINGLE:
        case CONNECTION_CT_PT:
            m_strPhaseLabels = {terminal(0) + L"-" + terminal(3), terminal(1) + L"-" + terminal(3),
                                terminal(2) + L"-" + terminal(3)};
            break;
        default:
            break;
    }
}

void CSetupDlgP3::UpdateWindingControls() {
    const int selected = GetSelectedWinding();
    BuildPhaseLabels(selected >= 0 ? selected : 0);
    for (int p = 0; p < 3; ++p) {
        SetCtlText(kPhase[p], m_strPhaseLabels[p]);
    }
    if (App() != APP_TC) {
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
    theSetupData->SetTcPhase(1, 0);
    ShowCtl(kPhase[1], false);
    ShowCtl(kPhase[2], false);
}

void CSetupDlgP3::UpdateSequenceControls() {
    const bool allowed =
        IsChecked(kOnLoad) && (IsChecked(kNominalTopBottom) || IsChecked(kAllTaps));
    if (!allowed) {
        SetChecked(kShortUnused, false);
    }
    EnableCtl(kShortUnused, allowed);
}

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
    const std::wstring text =
        plat::Sprintf(LoadLangString(kTextExplainFormat), CtlText(kAllTaps), CtlText(kOnLoad),
                      LoadLangString(kTextExplainAllTapsOnLoad));
    CMsgDlg(this).ShowMsgText(msgkind::kInformation, text);
}

void CSetupDlgP3::OnCommand(int controlId, int code, ui::WindowId) {
    const bool click = code == ui::notify::kClicked;
    const bool touch = click || code == ui::notify::kEditSetFocus;
    if (!touch) {
        return;
    }
    for (int w = 0; w < 3; ++w) {
        if (controlId == kWinding[w]) {
            SetFocus();
            const int last = theDutData->GetTapCount(w) - 1;
            SetCtlText(kFromTap, theDutData->GetTapLabel(w, 0));
            SetCtlText(kToTap, theDutData->GetTapLabel(w, last));
            UpdateWindingControls();
            return;
        }
    }
    switch (controlId) {
        case kSingleTap:
        case kNominalTopBottom:
        case kAllTaps:
            SetFocus();
            EnableRange(IsChecked(kAllTaps));
            UpdateSequenceControls();
            break;
        case kFromTap:
            PickRangeTap(kFromTap, CTapSltnDlg::MODE_SETUP_FROM);
            break;
        case kToTap:
            PickRangeTap(kToTap, CTapSltnDlg::MODE_SETUP_TO);
            break;
        case kSetupDlgP3Manual:
            SetFocus();
            EnableCtls({kTimeOutLabel, kTimeOut}, false);
            break;
        case kRemote:
            SetFocus();
            EnableCtls({kTimeOutLabel, kTimeOut}, true);
            break;
        case kTimeOutLabel:
        case kTimeOut:
            (void)PickValue(SettingId::TapChangeTimeOut, kTimeOutLabel, kTimeOut);
            break;
        case kOffLoad:
        case kOnLoad:
            SetFocus();
            UpdateSequenceControls();
            break;
        case kExplain:
            ShowExplanation();
            break;
        case kTrigger:
            (void)PickValue(SettingId::TcTriggerLevel, kTriggerLabel, kTrigger);
            break;
        case kSetupDlgP3Cycles:
            (void)PickValue(SettingId::TcCleaningCycles, kSetupDlgP3CyclesLabel, kSetupDlgP3Cycles);
            break;
        default:
            break;
    }
}
