#include "editors/setup/SetupDlgP2.h"

#include <array>

#include "editors/setup/SetupApps.h"
#include "foundation/LangText.h"
#include "foundation/NumberText.h"
#include "foundation/UnitTexts.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/controls/Static.h"
#include "shell/popups/KeyboardNrDlg.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/SettingTable.h"
#include "testrecord/SettingText.h"

namespace {

constexpr int kAutomatic = 21302;
constexpr int kManual = 21303;
constexpr int kSetupDlgP2HighAccuracy = 21304;
constexpr int kFast = 21305;
constexpr int kUserDefined = 21306;
constexpr int kThreshold = 21307;
constexpr int kOverwrite = 21314;
constexpr int kAppend = 21313;
constexpr int kSinglePhase = 21315;
constexpr int kThreePhase = 21316;
constexpr int kPicture = 21319;
constexpr int kTimeLimit = 21317;
constexpr int kTimeLimitTitle = 21321;
constexpr int kInterval = 21309;
constexpr int kIntervalTitle = 21308;
constexpr int kPointsLabel = 21310;
constexpr int kPoints = 21311;
constexpr std::array<int, 6> kAvgTemp = {21325, 21323, 21324, 21327, 21328, 21329};
constexpr int kSetupDlgP2TurnsRatio = 21250;
constexpr int kVoltageRatio = 21251;
constexpr int kOneLeg = 21240;
constexpr int kCompleteZ = 21242;
constexpr int kPhase360 = 21331;
constexpr int kPhase180 = 21332;
constexpr int kRecordStatic = 21341;
constexpr int kUp = 21338;
constexpr int kDown = 21339;
constexpr int kUpDown = 21340;

constexpr uint16_t kBitmapSinglePhase = 2318;
constexpr uint16_t kBitmapThreePhase = 2325;

constexpr unsigned kTextStableCondition = 3210;

constexpr float kResolutionHighAccuracy = 0.0003f;
constexpr float kResolutionFast = 0.003f;

// The temperature rise and the heat run share one mask.
constexpr uint32_t SetupDlgP2VisibleMask(int app) {
    return IsRiseApp(app) ? AppBit(APP_RIS) | AppBit(APP_HR) : AppBit(app);
}

constexpr uint32_t kRecordingApps = 0x1C1;     // 0, 6, 7, 8
constexpr uint32_t kStorageApps = 0x161;       // 0, 5, 6, 8
constexpr uint32_t kStabilisationApps = 0x81;  // 0, 7
constexpr uint32_t kCoolingApps = 0x06;        // 1, 2
constexpr uint32_t kTurnsRatioApps = 0x20;     // 5
constexpr uint32_t kTapChangerApps = 0x80;     // 7

constexpr CMyPage::CtrlMask kSetupDlgP2Visibility[] = {
    {21301, kRecordingApps},     {21302, kRecordingApps},     {21303, kRecordingApps},
    {21312, kStorageApps},       {21313, kStorageApps},       {21314, kStorageApps},
    {21320, kStabilisationApps}, {21304, kStabilisationApps}, {21305, kStabilisationApps},
    {21306, kStabilisationApps}, {21307, kStabilisationApps}, {21315, kCoolingApps},
    {21316, kCoolingApps},       {21317, kCoolingApps},       {21319, kCoolingApps},
    {21309, kCoolingApps},       {21310, kCoolingApps},       {21311, kCoolingApps},
    {21322, kCoolingApps},       {21323, kCoolingApps},       {21324, kCoolingApps},
    {21325, kCoolingApps},       {21327, kCoolingApps},       {21328, kCoolingApps},
    {21329, kCoolingApps},       {21239, kTurnsRatioApps},    {21240, kTurnsRatioApps},
    {21242, kTurnsRatioApps},    {21249, kTurnsRatioApps},    {21250, kTurnsRatioApps},
    {21251, kTurnsRatioApps},    {21330, kTurnsRatioApps},    {21331, kTurnsRatioApps},
    {21332, kTurnsRatioApps},    {21336, kTapChangerApps},    {21337, kTapChangerApps},
    {21338, kTapChangerApps},    {21339, kTapChangerApps},    {21340, kTapChangerApps},
    {21341, kTapChangerApps},
};

// The stability threshold of the application's resistance measurement.
std::wstring ResolutionText(int app, float value) {
    return SettingText(app == APP_TC ? SettingId::ResolutionTC : SettingId::Resolution, value);
}

}  // namespace

CSetupDlgP2::CSetupDlgP2(ui::WindowSystem& system, CSetupDlg& owner)
    : CSetupPage(system, kDialogId, owner) {
    OpenOnLongPress({kThreshold}, {});
}

bool CSetupDlgP2::OnInitDialog() {
    SetPopupStyle(*this);
    TranslateDialog(kDialogId, *this);
    TakeTitlePart(IsRiseApp(App()));
    LayoutControls();
    ShowControlsByMask(kSetupDlgP2Visibility, SetupDlgP2VisibleMask(App()));
    LoadFromData();
    UpdateStorageControls();
    return false;
}

void CSetupDlgP2::LayoutControls() {
    SetFontOf({21301, 21302, 21303, 21320, 21304, 21305, 21312, 21313, 21314, 21315, 21316,
               21310, 21323, 21324, 21325, 21327, 21328, 21329, 21249, 21250, 21251, 21330,
               21331, 21332, 21239, 21240, 21242, 21336, 21341, 21337, 21338, 21339, 21340},
              g_aFont20[1]);
    SetFontOf({21322}, g_aFont16Bold[1]);
    switch (App()) {
        case APP_TR:
            MoveCtl(21312, 480, 11, 192, 275);
            MoveCtl(kOverwrite, 500, 46, 170, 50);
            MoveCtl(kAppend, 500, 96, 170, 50);
            break;
        case APP_MB:
        case APP_SCI:
            MoveCtl(21312, 228, 11, 192, 275);
            MoveCtl(kOverwrite, 248, 46, 170, 50);
            MoveCtl(kAppend, 248, 96, 170, 50);
            break;
        case APP_TC:
            MoveCtl(21301, 248, 46, 192, 230);
            MoveCtl(kAutomatic, 268, 81, 170, 50);
            MoveCtl(kManual, 268, 131, 170, 50);
            MoveCtl(21320, 460, 46, 242, 230);
            MoveCtl(kSetupDlgP2HighAccuracy, 480, 81, 220, 50);
            MoveCtl(kFast, 480, 131, 220, 50);
            MoveCtl(kUserDefined, 480, 181, 23, 50);
            MoveCtl(kThreshold, 503, 187, 177, 38);
            break;
        default:
            break;
    }
    LowerCtls({21301, 21320, 21312, 21322, 21249, 21330, 21239, 21337, 21336});
    // The cooling-curve fields lie over the drawing, the static option on its frame's edge.
    for (const int id : {kTimeLimit, kInterval, kPointsLabel, kPoints, kRecordStatic}) {
        if (ui::Window* control = FindDescendant(id)) {
            control->Raise();
        }
    }
}

void CSetupDlgP2::LoadRecording(uint8_t automatic) {
    SelectOption({kAutomatic, kManual}, automatic != 0 ? kAutomatic : kManual);
}

void CSetupDlgP2::LoadStorage(uint8_t overwrite) {
    SelectOption({kOverwrite, kAppend}, overwrite != 0 ? kOverwrite : kAppend);
}

void CSetupDlgP2::LoadResolution(float resolution) {
    const int option = SameSetting(resolution, kResolutionHighAccuracy) ? kSetupDlgP2HighAccuracy
                       : SameSetting(resolution, kResolutionFast)       ? kFast
                                                                        : kUserDefined;
    SelectOption({kSetupDlgP2HighAccuracy, kFast, kUserDefined}, option);
    SetCtlText(kThreshold, ResolutionText(App(), resolution));
}

float CSetupDlgP2::StoredResolution() const {
    return TextToFloatWithPrefix(CtlText(kThreshold), kUnitPercentPerSecond);
}

void CSetupDlgP2::ShowMeasMode(bool threePhase) {
    if (auto* picture = dynamic_cast<ui::Static*>(FindDescendant(kPicture))) {
        picture->SetBitmap(threePhase ? kBitmapThreePhase : kBitmapSinglePhase);
    }
    ShowCtl(kTimeLimit, threePhase);
}

void CSetupDlgP2::LoadFromData() {
    const CSetupData& setup = *theSetupData;
    switch (App()) {
        case APP_RES:
            LoadRecording(setup.GetAutoRecordingRes());
            LoadResolution(setup.GetResolution());
            LoadStorage(setup.GetOverwriteRes());
            break;
        case APP_RIS:
        case APP_HR: {
            const int mode = setup.GetHeatRunMeasMode();
            if (mode == 0 || mode == 1) {
                SelectOption({kSinglePhase, kThreePhase}, mode == 1 ? kThreePhase : kSinglePhase);
                ShowMeasMode(mode == 1);
            }
            SetCtlText(kTimeLimit, setup.FormatHeatRunTimeLimit());
            for (int k = 0; k < CSetupData::kTempChannels; ++k) {
                SetChecked(kAvgTemp[k], setup.GetAvgTemp(k) != 0);
            }
            SetCtlText(kInterval,
                       SettingText(SettingId::HeatRunInterval, setup.GetHeatRunInterval()));
            SetCtlText(kPoints, SettingText(SettingId::HeatRunPoints, setup.GetHeatRunPoints()));
            break;
        }
        case APP_TR:
            LoadStorage(setup.GetOverwriteTR());
            SelectOption({kOneLeg, kCompleteZ}, setup.GetCompleteZ() != 0 ? kCompleteZ : kOneLeg);
            SelectOption({kSetupDlgP2TurnsRatio, kVoltageRatio},
                         setup.GetPrintTurnsRatio() != 0 ? kSetupDlgP2TurnsRatio : kVoltageRatio);
            SelectOption({kPhase360, kPhase180},
                         setup.GetPhaseDisplacement360() != 0 ? kPhase360 : kPhase180);
            break;
        case APP_MB:
            LoadRecording(setup.GetAutoRecordingMB());
            LoadStorage(setup.GetOverwriteMB());
            break;
        case APP_TC: {
            LoadRecording(setup.GetAutoRecordingTC());
            LoadResolution(setup.GetResolutionTC());
            const bool up = setup.GetTcAtMotionUp() != 0;
            const bool down = setup.GetTcAtMotionDown() != 0;
            SelectOption({kUp, kDown, kUpDown}, up && down ? kUpDown : up ? kUp : kDown);
            SetChecked(kRecordStatic, setup.GetTcRecordStaticSimultaneous() != 0);
            break;
        }
        case APP_SCI:
            LoadRecording(setup.GetAutoRecordingSCI());
            LoadStorage(setup.GetOverwriteSCI());
            break;
        default:
            break;
    }
}

void CSetupDlgP2::StoreToData() {
    CSetupData& setup = *theSetupData;
    const uint8_t automatic = IsChecked(kAutomatic) ? 1 : 0;
    const uint8_t overwrite = IsChecked(kOverwrite) ? 1 : 0;
    switch (App()) {
        case APP_RES:
            setup.SetAutoRecordingRes(automatic);
            setup.SetResolution(StoredResolution());
            setup.SetOverwriteRes(overwrite);
            break;
        case APP_RIS:
        case APP_HR: {
            const int mode = IsChecked(kSinglePhase) ? 0 : 1;
            setup.SetHeatRunMeasMode(mode);
            if (mode == 1) {
                setup.SetHeatRunTimeLimit(TextToFloatWithPrefix(CtlText(kTimeLimit), kUnitMinute));
            }
            for (int k = 0; k < CSetupData::kTempChannels; ++k) {
                setup.SetAvgTemp(k, IsChecked(kAvgTemp[k]) ? 1 : 0);
            }
            setup.SetHeatRunInterval(
                static_cast<uint16_t>(TextToIntWithPrefix(CtlText(kInterval), kUnitSecond)));
            setup.SetHeatRunPoints(static_cast<uint16_t>(TextToInt(CtlText(kPoints))));
            break;
        }
        case APP_TR:
            setup.SetOverwriteTR(overwrite);
            setup.SetCompleteZ(IsChecked(kCompleteZ) ? 1 : 0);
            setup.SetPrintTurnsRatio(IsChecked(kSetupDlgP2TurnsRatio) ? 1 : 0);
            setup.SetPhaseDisplacement360(IsChecked(kPhase360) ? 1 : 0);
            break;
        case APP_MB:
            setup.SetAutoRecordingMB(automatic);
            setup.SetOverwriteMB(overwrite);
            break;
        case APP_TC:
            setup.SetAutoRecordingTC(automatic);
            setup.SetResolutionTC(StoredResolution());
            if (IsChecked(kUpDown)) {
                setup.SetTcAtMotionUp(1);
                setup.SetTcAtMotionDown(1);
            } else {
                setup.SetTcAtMotionUp(IsChecked(kUp) ? 1 : 0);
                setup.SetTcAtMotionDown(IsChecked(kDown) ? 1 : 0);
            }
            setup.SetTcRecordStaticSimultaneous(IsChecked(kRecordStatic) ? 1 : 0);
            break;
        case APP_SCI:
            setup.SetAutoRecordingSCI(automatic);
            setup.SetOverwriteSCI(overwrite);
            break;
        default:
            break;
    }
}

void CSetupDlgP2::ResetControls() {
    for (const int id :
         {kAutomatic, kManual, kSetupDlgP2HighAccuracy, kFast, kUserDefined, kOverwrite, kAppend}) {
        SetChecked(id, false);
    }
}

intptr_t CSetupDlgP2::OnNewTest(uintptr_t, intptr_t) {
    LoadFromData();
    UpdateStorageControls();
    return 0;
}

void CSetupDlgP2::SetReadOnly() {
    EnableCtls({21239, 21240, 21242, 21249, 21250, 21251, 21330, 21331, 21332}, false);
    for (int id = 21301; id <= 21317; ++id) {
        EnableCtl(id, false);
    }
    for (int id = 21336; id <= 21341; ++id) {
        EnableCtl(id, false);
    }
}

void CSetupDlgP2::UpdateStorageControls() {
    if (App() != APP_TC) {
        return;
    }
    EnableCtls({21337, 21338, 21339, 21340, 21301, 21302, 21303, 21320, 21304, 21305, 21306, 21307},
               IsChecked(kRecordStatic));
}

void CSetupDlgP2::EditStabilityThreshold() {
    const CSettingRow& row =
        SettingRowOf(App() == APP_TC ? SettingId::ResolutionTC : SettingId::Resolution);
    float value = StoredResolution();
    CKeyboardNrDlg keypad(*System());
    if (keypad.EditFloat(LoadLangString(kTextStableCondition), value, row.screen.low,
                         row.screen.high, row.prefixMode, row.format, {}, row.unitId)) {
        SetCtlText(kThreshold, ResolutionText(App(), value));
    }
}

void CSetupDlgP2::OnCommand(int controlId, int code, ui::WindowId) {
    const bool click = code == ui::notify::kClicked;
    const bool touch = click || code == ui::notify::kEditSetFocus;
    if (!touch) {
        return;
    }
    switch (controlId) {
        case kInterval:
            (void)PickValue(SettingId::HeatRunInterval, kIntervalTitle, kInterval);
            break;
        case kPoints:
        case kPointsLabel:
            (void)PickValue(SettingId::HeatRunPoints, kPointsLabel, kPoints);
            break;
        case kTimeLimit:
            (void)PickValue(SettingId::HeatRunTimeLimit, kTimeLimitTitle, kTimeLimit);
            break;
        case kSetupDlgP2HighAccuracy:
            SetFocus();
            SetCtlText(kThreshold, ResolutionText(App(), kResolutionHighAccuracy));
            break;
        case kFast:
            SetFocus();
            SetCtlText(kThreshold, ResolutionText(App(), kResolutionFast));
            break;
        case kUserDefined:
            RefreshTypedValueField(kThreshold);
            break;
        case kThreshold:
            if (TouchTypedValueField(kUserDefined)) {
                EditStabilityThreshold();
            }
            break;
        case kSinglePhase:
            SetFocus();
            ShowMeasMode(false);
            break;
        case kThreePhase:
            SetFocus();
            ShowMeasMode(true);
            break;
        case kRecordStatic:
            SetFocus();
            UpdateStorageControls();
            break;
        default:
            break;
    }
}

ui::CtlColor CSetupDlgP2::OnCtlColor(ui::Dc& dc, ui::Window& control) {
    return TypedValueFieldColor(dc, control, kThreshold, kUserDefined);
}
