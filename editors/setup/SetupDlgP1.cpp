#include "editors/setup/SetupDlgP1.h"

#include <array>

#include "editors/setup/SetupApps.h"
#include "foundation/NumberText.h"
#include "foundation/UnitTexts.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/controls/ComboBox.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/FrequencyText.h"
#include "testrecord/LiveTest.h"
#include "testrecord/SettingText.h"

namespace {

// Current rows: label, field and injection option of each winding.
constexpr std::array<int, 3> kRowLabel = {21202, 21203, 21204};
constexpr std::array<int, 3> kRowField = {21205, 21206, 21207};
constexpr std::array<int, 3> kInjection = {21216, 21217, 21218};
constexpr std::array<int, 3> kPhaseOption = {21219, 21220, 21221};

constexpr int kCurrentFrame = 21201;
constexpr int kAutomated = 21209;
constexpr int kClassic = 21210;
constexpr int kPhaseToPhase = 21244;
constexpr int kWithoutNeutral = 21212;
constexpr int kWithNeutral = 21211;
constexpr int kOneResistor = 21213;
constexpr int kTwoResistors = 21214;
constexpr int kThreeResistors = 21229;
constexpr int kSeparateSupply = 21230;
constexpr int kCyclesLabel = 21223;
constexpr int kCycles = 21224;
constexpr int kRelFluxLabel = 21225;
constexpr int kRelFlux = 21226;
constexpr int kAbsFluxLabel = 21227;
constexpr int kAbsFlux = 21228;
constexpr int kVoltageLabel = 21235;
constexpr int kVoltage = 21236;
constexpr int kFrequencyLabel = 21254;
constexpr int kFreq5060 = 21261;
constexpr int kFreq167 = 21262;
constexpr int kSciCurrentLabel = 21280;
constexpr int kSciCurrent = 21279;
constexpr int kSciFrequency = 21278;
constexpr int kPhaseAngleFrame = 21246;
constexpr int kPhaseAngleLabel = 21247;
constexpr int kPhaseAngle = 21248;
constexpr int kCompensated = 21266;
constexpr int kHighAccuracy = 21256;
constexpr int kClassicTr = 21265;
constexpr int kGrounded = 21267;
constexpr int kManualRecording = 21255;
constexpr int kDeviationFrame = 21234;
constexpr int kDeviationLabel = 21237;
constexpr int kDeviation = 21238;
constexpr int kDeltaConfig = 21264;
constexpr int kImbalanceFrame = 21258;
constexpr int kImbalanceLabel = 21259;
constexpr int kImbalance = 21260;
constexpr int kShortByUser = 21268;
constexpr int kShortByDevice = 21269;
constexpr int kPictureByUser = 21281;
constexpr int kPictureByDevice = 21282;

// The resistance-type applications see the same controls.
constexpr uint32_t VisibleMask(int app) {
    return IsResistanceTypeApp(app) ? AppBit(APP_RES) | AppBit(APP_RIS) | AppBit(APP_HR)
                                    : AppBit(app);
}

constexpr uint32_t kCurrents = 0x8F;     // 0, 1, 2, 3, 7
constexpr uint32_t kTestMode = 0x07;     // 0, 1, 2
constexpr uint32_t kDemag = 0x08;        // 3
constexpr uint32_t kSupply = 0x170;      // 4, 5, 6, 8
constexpr uint32_t kFrequencies = 0x70;  // 4, 5, 6
constexpr uint32_t kVectorGroup = 0x10;  // 4
constexpr uint32_t kMeasMode = 0xA0;     // 5, 7
constexpr uint32_t kTurnsRatio = 0x20;   // 5
constexpr uint32_t kMagBalance = 0x40;   // 6
constexpr uint32_t kTapChanger = 0x80;   // 7
constexpr uint32_t kImpedance = 0x100;   // 8

constexpr CMyPage::CtrlMask kVisibility[] = {
    {21201, kCurrents},    {21202, kCurrents},    {21203, kCurrents},    {21204, kCurrents},
    {21205, kCurrents},    {21206, kCurrents},    {21207, kCurrents},    {21208, kTestMode},
    {21209, kTestMode},    {21210, kTestMode},    {21211, kTestMode},    {21212, kTestMode},
    {21213, kTestMode},    {21214, kTestMode},    {21229, kTestMode},    {21230, kTestMode},
    {21231, kTestMode},    {21232, kTestMode},    {21243, kTestMode},    {21244, kTestMode},
    {21215, kDemag},       {21216, kDemag},       {21217, kDemag},       {21218, kDemag},
    {21219, kDemag},       {21220, kDemag},       {21221, kDemag},       {21222, kDemag},
    {21223, kDemag},       {21224, kDemag},       {21225, kDemag},       {21226, kDemag},
    {21227, kDemag},       {21228, kDemag},       {21233, kSupply},      {21235, kSupply},
    {21236, kSupply},      {21254, kSupply},      {21261, kFrequencies}, {21262, kFrequencies},
    {21246, kVectorGroup}, {21247, kVectorGroup}, {21248, kVectorGroup}, {21252, kMeasMode},
    {21255, kTurnsRatio},  {21256, kTurnsRatio},  {21265, kTurnsRatio},  {21266, kTurnsRatio},
    {21267, kTurnsRatio},  {21234, kTurnsRatio},  {21237, kTurnsRatio},  {21238, kTurnsRatio},
    {21258, kMagBalance},  {21259, kMagBalance},  {21260, kMagBalance},  {21263, kMagBalance},
    {21264, kMagBalance},  {21268, kTapChanger},  {21269, kTapChanger},  {21281, kTapChanger},
    {21282, kTapChanger},  {21278, kImpedance},   {21279, kImpedance},   {21280, kImpedance},
};

}  // namespace

CSetupDlgP1::CSetupDlgP1(ui::WindowSystem& system, CSetupDlg& owner)
    : CSetupPage(system, kDialogId, owner) {
    OpenOnLongPress({kRowField[0], kRowField[1], kRowField[2]},
                    {kRowLabel[0], kRowLabel[1], kRowLabel[2]});
}

bool CSetupDlgP1::OnInitDialog() {
    SetPopupStyle(*this);
    TranslateDialog(kDialogId, *this);
    FillDeltaConfigCombo();
    LayoutControls();
    ShowByApplication();
    LoadFromData();
    if (IsResistanceTypeApp(App())) {
        UpdateTestMode();
    }
    return false;
}

void CSetupDlgP1::LayoutControls() {
    SetFontOf(
        {21201, 21202, 21203, 21204, 21208, 21215, 21222, 21223, 21225, 21227, 21233, 21235, 21254,
         21280, 21246, 21247, 21252, 21256, 21234, 21237, 21263, 21258, 21259, 21267, 21255},
        g_aFont20[1]);
    SetFontOf({kShortByUser, kShortByDevice}, g_aFont16Bold[1]);
    if (App() == APP_SCI) {
        MoveCtl(21233, 16, 11, 260, 275);
        // The captions take the gap up to their fields, so that "Frequency" is not cut.
        MoveCtl(kVoltageLabel, 36, 51, 118, 30);
        MoveCtl(kVoltage, 156, 51, 100, 38);
        MoveCtl(kSciCurrentLabel, 36, 109, 118, 30);
        MoveCtl(kFrequencyLabel, 36, 167, 118, 30);
    }
    if (App() == APP_TC) {
        MoveCtl(21252, 256, 11, 497, 275);
    }
    LowerCtls({21201, 21208, 21215, 21222, 21233, 21246, 21252, 21234, 21263, 21258});
}

void CSetupDlgP1::ShowByApplication() {
    ShowControlsByMask(kVisibility, VisibleMask(App()));
    for (int w = 0; w < 3; ++w) {
        const bool used = theDutData->IsWindingUsed(w);
        if (!used) {
            ShowCtl(kRowLabel[w], false);
            ShowCtl(kRowField[w], false);
        }
        ShowCtl(kInjection[w], used && App() == APP_DEM);
    }
}

void CSetupDlgP1::FillDeltaConfigCombo() {
    auto* combo = dynamic_cast<ui::ComboBox*>(FindDescendant(kDeltaConfig));
    // Only the magnetic balance shows the list; its texts come from that application's store.
    if (combo == nullptr || App() != APP_MB || !theMeasDataMB.IsConstructed()) {
        return;
    }
    combo->ResetContent();
    for (int config = 0; config < 3; ++config) {
        combo->AddString(theMeasDataMB->BuildTableText(1, config));
    }
    combo->SetCurSel(theSetupData->GetMiddlePhase());
}

void CSetupDlgP1::LoadFromData() {
    const CSetupData& setup = *theSetupData;
    const CDutData& dut = *theDutData;
    const int app = App();
    if (IsResistanceTypeApp(App())) {
        SelectOption({kAutomated, kClassic}, setup.GetAutoMode() != 0 ? kAutomated : kClassic);
        SelectOption({kPhaseToPhase, kWithoutNeutral, kWithNeutral},
                     setup.GetYnZnMeas() != 0 ? kPhaseToPhase
                     : setup.GetYnMode() != 0 ? kWithoutNeutral
                                              : kWithNeutral);
        const int cls = setup.GetClsMode();
        if (cls >= 1 && cls <= 3) {
            SelectOption({kOneResistor, kTwoResistors, kThreeResistors},
                         std::array{kOneResistor, kTwoResistors, kThreeResistors}[cls - 1]);
        }
        SetChecked(kSeparateSupply, setup.GetClsSepSupply() != 0);
    }
    for (int w = 0; w < 3; ++w) {
        if (!dut.IsWindingUsed(w)) {
            continue;
        }
        SetCtlText(kRowLabel[w], dut.GetWindingName(w));
        SetCtlText(kRowField[w], app == APP_TC ? setup.FormatTcCurrent(w) : setup.FormatCurrent(w));
    }
    switch (app) {
        case APP_DEM: {
            const int winding = setup.GetDemagWinding();
            for (int w = 0; w < 3; ++w) {
                SetCtlText(kInjection[w], dut.GetWindingName(w));
            }
            if (winding < 3) {
                SelectOption({kInjection[0], kInjection[1], kInjection[2]}, kInjection[winding]);
                OnInjection(winding);
            }
            if (setup.GetDemagPhase() < 3) {
                SelectOption({kPhaseOption[0], kPhaseOption[1], kPhaseOption[2]},
                             kPhaseOption[setup.GetDemagPhase()]);
            }
            SetCtlText(kCycles, SettingText(SettingId::MaxCycles, setup.GetMaxCycles()));
            SetCtlText(kRelFlux,
                       SettingText(SettingId::RelResidualFlux, setup.GetRelResidualFlux()));
            SetCtlText(kAbsFlux,
                       SettingText(SettingId::AbsResidualFlux, setup.GetAbsResidualFlux()));
            break;
        }
        case APP_VGD:
        case APP_TR:
        case APP_MB:
            SetCtlText(kVoltage, setup.FormatVoltage());
            SelectOption({kFreq5060, kFreq167},
                         setup.GetFrequency() == kFrequency5060 ? kFreq5060 : kFreq167);
            if (app == APP_VGD) {
                SetCtlText(kPhaseAngle, setup.FormatPhaseAngleThreshold());
            } else if (app == APP_TR) {
                SetCtlText(kDeviation,
                           SettingText(SettingId::DevThreshold, setup.GetDevThreshold()));
                SelectOption({kCompensated, kClassicTr},
                             setup.GetMeasComp() != 0 ? kCompensated : kClassicTr);
                SetChecked(kGrounded, setup.GetGroundedDUT() != 0);
                SetChecked(kManualRecording, setup.GetAutoRecordingTR() == 0);
                UpdateMeasuringMode();
            } else {
                SetCtlText(kImbalance, SettingText(SettingId::ImbalanceThreshold,
                                                   setup.GetImbalanceThreshold()));
                if (auto* combo = dynamic_cast<ui::ComboBox*>(FindDescendant(kDeltaConfig))) {
                    combo->SetCurSel(setup.GetMiddlePhase());
                }
            }
            break;
        case APP_TC: {
            const bool byDevice = setup.GetTcLvShortMode() == 1;
            if (setup.GetTcLvShortMode() == 0 || byDevice) {
                SelectOption({kShortByUser, kShortByDevice},
                             byDevice ? kShortByDevice : kShortByUser);
            }
            ShowCtl(kPictureByUser, !byDevice);
            ShowCtl(kPictureByDevice, byDevice);
            break;
        }
        case APP_SCI:
            SetCtlText(kVoltage, setup.FormatSciVoltage());
            SetCtlText(kSciCurrent, setup.FormatSciCurrent());
            SetCtlText(kSciFrequency, setup.FormatSciFrequency());
            break;
        default:
            break;
    }
    if (IsResistanceTypeApp(App())) {
        ApplyArbitraryRule();
    }
}

void CSetupDlgP1::ApplyArbitraryRule() {
    if (theDutData->IsThreePhaseArbitrary(0)) {
        SelectOption({kAutomated, kClassic}, kClassic);
        EnableCtl(kAutomated, false);
    } else {
        EnableCtl(kAutomated, true);
    }
}

void CSetupDlgP1::StoreToData() {
    CSetupData& setup = *theSetupData;
    const CDutData& dut = *theDutData;
    const int app = App();
    if (IsResistanceTypeApp(App())) {
        const bool automated = IsChecked(kAutomated);
        setup.SetAutoMode(automated ? 1 : 0);
        if (automated) {
            if (IsChecked(kPhaseToPhase)) {
                setup.SetYnZnMeas(1);
            } else {
                setup.SetYnZnMeas(0);
                setup.SetYnMode(IsChecked(kWithoutNeutral) ? 1 : 0);
            }
        } else {
            const int resistors = SelectedOption({kOneResistor, kTwoResistors, kThreeResistors});
            if (resistors >= 0) {
                setup.SetClsMode(resistors + 1);
            }
            setup.SetClsSepSupply(IsChecked(kSeparateSupply) ? 1 : 0);
        }
    }
    for (int w = 0; w < 3; ++w) {
        if (!dut.IsWindingUsed(w)) {
            continue;
        }
        const float current = TextToFloatWithPrefix(CtlText(kRowField[w]), kUnitAmpere);
        if (app == APP_TC) {
            setup.SetTcCurrent(w, current);
        } else {
            setup.SetCurrent(w, current);
        }
    }
    switch (app) {
        case APP_DEM: {
            const int winding = SelectedOption({kInjection[0], kInjection[1], kInjection[2]});
            if (winding >= 0) {
                setup.SetDemagWinding(static_cast<uint16_t>(winding));
            }
            const int phase = SelectedOption({kPhaseOption[0], kPhaseOption[1], kPhaseOption[2]});
            if (phase >= 0) {
                setup.SetDemagPhase(static_cast<uint16_t>(phase));
            }
            setup.SetMaxCycles(TextToInt(CtlText(kCycles)));
            setup.SetRelResidualFlux(TextToFloatWithPrefix(CtlText(kRelFlux), kUnitPercent) *
                                     0.01f);
            setup.SetAbsResidualFlux(TextToFloatWithPrefix(CtlText(kAbsFlux), kUnitWeber));
            break;
        }
        case APP_VGD:
        case APP_TR:
        case APP_MB:
            setup.SetVoltage(TextToFloatWithPrefix(CtlText(kVoltage), kUnitVolt));
            setup.SetFrequency(IsChecked(kFreq5060) ? kFrequency5060 : kFrequency167);
            if (app == APP_VGD) {
                setup.SetPhaseAngleThreshold(
                    TextToFloatWithPrefix(CtlText(kPhaseAngle), kUnitDegree));
            } else if (app == APP_TR) {
                setup.SetDevThreshold(TextToFloatWithPrefix(CtlText(kDeviation), kUnitPercent) *
                                      0.01f);
                setup.SetMeasComp(IsChecked(kCompensated) ? 1 : 0);
                setup.SetGroundedDUT(IsChecked(kGrounded) ? 1 : 0);
                setup.SetAutoRecordingTR(IsChecked(kManualRecording) ? 0 : 1);
            } else {
                setup.SetImbalanceThreshold(
                    TextToFloatWithPrefix(CtlText(kImbalance), kUnitPercent) * 0.01f);
                if (auto* combo = dynamic_cast<ui::ComboBox*>(FindDescendant(kDeltaConfig))) {
                    if (combo->GetCurSel() >= 0) {
                        setup.SetMiddlePhase(combo->GetCurSel());
                    }
                }
            }
            break;
        case APP_TC: {
            const int mode = SelectedOption({kShortByUser, kShortByDevice});
            if (mode >= 0) {
                setup.SetTcLvShortMode(mode);
            }
            break;
        }
        case APP_SCI:
            setup.SetSciVoltage(TextToFloatWithPrefix(CtlText(kVoltage), kUnitVolt));
            setup.SetSciCurrent(TextToFloatWithPrefix(CtlText(kSciCurrent), kUnitAmpere));
            setup.SetSciFrequency(TextToFloatWithPrefix(CtlText(kSciFrequency), kUnitHertz));
            break;
        default:
            break;
    }
}

void CSetupDlgP1::ResetControls() {
    for (const int id : {kAutomated, kClassic, kPhaseToPhase, kWithoutNeutral, kWithNeutral,
                         kOneResistor, kTwoResistors, kThreeResistors, kInjection[0], kInjection[1],
                         kInjection[2], kPhaseOption[0], kPhaseOption[1], kPhaseOption[2]}) {
        SetChecked(id, false);
    }
    for (int w = 0; w < 3; ++w) {
        EnableCtl(kRowLabel[w], true);
        EnableCtl(kRowField[w], true);
    }
}

intptr_t CSetupDlgP1::OnNewTest(uintptr_t, intptr_t) {
    LoadFromData();
    return 0;
}

intptr_t CSetupDlgP1::OnDutChanged(uintptr_t, intptr_t) {
    RefreshFromDut();
    return 0;
}

void CSetupDlgP1::RefreshFromDut() {
    const CDutData& dut = *theDutData;
    for (int w = 0; w < 3; ++w) {
        if (dut.IsWindingUsed(w)) {
            SetCtlText(kRowLabel[w], dut.GetWindingName(w));
        }
    }
    if (IsResistanceTypeApp(App())) {
        ApplyArbitraryRule();
    }
    if (App() == APP_DEM) {
        for (int w = 0; w < 3; ++w) {
            if (dut.IsWindingUsed(w)) {
                SetCtlText(kInjection[w], dut.GetWindingName(w));
            }
        }
        const int winding = SelectedOption({kInjection[0], kInjection[1], kInjection[2]});
        if (winding >= 0) {
            for (int p = 0; p < 3; ++p) {
                SetCtlText(kPhaseOption[p], dut.FormatTerminalPair(winding, p, false, false));
            }
        }
    }
    if (HasWindingCurrents(App())) {
        for (int w = 0; w < 3; ++w) {
            const bool used = dut.IsWindingUsed(w);
            ShowCtl(kRowLabel[w], used);
            ShowCtl(kRowField[w], used);
            ShowCtl(kInjection[w], used && App() == APP_DEM);
        }
    }
}

void CSetupDlgP1::SetReadOnly() {
    for (int id = 21201; id <= 21214; ++id) {
        EnableCtl(id, false);
    }
    for (int id = 21216; id <= 21222; ++id) {
        EnableCtl(id, false);
    }
    for (int id = 21228; id <= 21238; ++id) {
        EnableCtl(id, false);
    }
    EnableCtls({21224, 21226, 21243, 21244, 21246, 21247, 21248, 21252, 21254, 21256, 21261, 21262,
                21267, 21268, 21269},
               false);
}

void CSetupDlgP1::UpdateTestMode() {
    const bool automated = IsChecked(kAutomated);
    for (const int id : {kPhaseToPhase, kWithoutNeutral, kWithNeutral, 21243, 21232, 21231}) {
        ShowCtl(id, automated);
    }
    for (const int id : {kOneResistor, kTwoResistors, kThreeResistors, kSeparateSupply}) {
        ShowCtl(id, !automated);
    }
}

void CSetupDlgP1::OnInjection(int winding) {
    for (int p = 0; p < 3; ++p) {
        SetCtlText(kPhaseOption[p], theDutData->FormatTerminalPair(winding, p, false, false));
    }
    for (int w = 0; w < 3; ++w) {
        EnableCtl(kRowLabel[w], w == winding);
        EnableCtl(kRowField[w], w == winding);
    }
}

void CSetupDlgP1::UpdateMeasuringMode() {
    if (theDutData->IsCtPt(0)) {
        EnableCtls({kCompensated, kHighAccuracy}, false);
        SelectOption({kCompensated, kClassicTr}, kClassicTr);
        return;
    }
    if (IsChecked(kCompensated)) {
        SetChecked(kGrounded, false);
        SetChecked(kManualRecording, false);
        EnableCtls({kGrounded, kManualRecording}, false);
    } else {
        SelectOption({kCompensated, kClassicTr}, kClassicTr);
        EnableCtls({kGrounded, kManualRecording}, true);
    }
}

void CSetupDlgP1::PickCurrent(int winding) {
    const int variant = IsChecked(kAutomated) ? 0 : 1;
    (void)PickValue(App() == APP_TC ? SettingId::TcCurrent : SettingId::Current, kCurrentFrame,
                    kRowField[winding], variant);
}

void CSetupDlgP1::OnCommand(int controlId, int code, ui::WindowId) {
    const bool click = code == ui::notify::kClicked;
    const bool touch = click || code == ui::notify::kEditSetFocus;
    for (int w = 0; w < 3; ++w) {
        if ((controlId == kRowLabel[w] || controlId == kRowField[w]) && touch) {
            PickCurrent(w);
            return;
        }
        if (controlId == kInjection[w] && click) {
            SetFocus();
            OnInjection(w);
            return;
        }
    }
    if (!touch) {
        return;
    }
    switch (controlId) {
        case kAutomated:
        case kClassic:
            SetFocus();
            UpdateTestMode();
            break;
        case kCyclesLabel:
        case kCycles:
            (void)PickValue(SettingId::MaxCycles, kCyclesLabel, kCycles);
            break;
        case kRelFluxLabel:
        case kRelFlux:
            (void)PickValue(SettingId::RelResidualFlux, kRelFluxLabel, kRelFlux);
            break;
        case kAbsFluxLabel:
        case kAbsFlux:
            (void)PickValue(SettingId::AbsResidualFlux, kAbsFluxLabel, kAbsFlux);
            break;
        case kVoltageLabel:
        case kVoltage:
            (void)PickValue(SettingId::Voltage, kVoltageLabel, kVoltage);
            break;
        case kDeviationLabel:
        case kDeviation:
            (void)PickValue(SettingId::DevThreshold, kDeviationFrame, kDeviation);
            break;
        case kPhaseAngleLabel:
        case kPhaseAngle:
            (void)PickValue(SettingId::PhaseAngleThreshold, kPhaseAngleFrame, kPhaseAngle);
            break;
        case kImbalanceLabel:
        case kImbalance:
            (void)PickValue(SettingId::ImbalanceThreshold, kImbalanceFrame, kImbalance);
            break;
        case kSciCurrentLabel:
        case kSciCurrent:
            (void)PickValue(SettingId::SciCurrent, kSciCurrentLabel, kSciCurrent);
            break;
        case kFrequencyLabel:
        case kSciFrequency:
            if (App() == APP_SCI) {
                (void)PickValue(SettingId::SciFrequency, kFrequencyLabel, kSciFrequency);
            }
            break;
        case kCompensated:
        case kHighAccuracy:
            SetFocus();
            SelectOption({kCompensated, kClassicTr}, kCompensated);
            UpdateMeasuringMode();
            break;
        case kClassicTr:
        case kGrounded:
            SetFocus();
            UpdateMeasuringMode();
            break;
        case kShortByUser:
            ShowCtl(kPictureByUser, true);
            ShowCtl(kPictureByDevice, false);
            break;
        case kShortByDevice:
            ShowCtl(kPictureByUser, false);
            ShowCtl(kPictureByDevice, true);
            break;
        default:
            break;
    }
}
