/*
 * Moves the settings of one test group between the shared record theSetupData and the page's
 * controls. The table in GroupOf drives it: an entry names the getters and setters of the choices
 * its group has, and null pointers make LoadFromData and StoreToData pass over the rest. Touches
 * handled in OnCommand change controls only, so edits reach the record when StoreToData reads the
 * controls back. OnInitDialog must lay out and mask the controls before it loads them, because
 * loading decides the final state of some.
 */
#include "editors/setup/SetupDlgP2.h"

#include <array>
#include <span>

#include "editors/setup/SetupApps.h"
#include "editors/setup/SetupP2Ids.h"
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

// Indexed by temperature channel, not sorted by control id: channel 0 is 21325 and channel 1 is
// 21323. LoadRise and StoreRise share this order, so reordering it would attach the check marks to
// other channels. It needs an entry for each of the kTempChannels channels.
constexpr std::array<int, 6> kAvgTemp = {21325, 21323, 21324, 21327, 21328, 21329};
constexpr int kSetupDlgP2TurnsRatio = 21250;
constexpr int kVoltageRatio = 21251;
constexpr int kOneLeg = 21240;
constexpr int kCompleteZ = 21242;

constexpr uint16_t kBitmapSinglePhase = 2318;
constexpr uint16_t kBitmapThreePhase = 2325;

constexpr unsigned kTextStableCondition = 3210;

// The two preset thresholds, a factor of ten apart. They serve in both directions: choosing an
// option writes its preset into the field, and a loaded value that matches a preset selects that
// option again.
constexpr float kResolutionHighAccuracy = 0.0003f;
constexpr float kResolutionFast = 0.003f;

// Bit masks of applications, compared with AppBit(App()) when the page opens. These three are
// derived from the SetupFacts flags, so a change to an application's facts also changes which
// controls appear here.
constexpr uint32_t kRecordingApps = AppsShowing(&SetupFacts::recordingChoice);
constexpr uint32_t kStorageApps = AppsShowing(&SetupFacts::storageChoice);
constexpr uint32_t kStabilisationApps = AppsShowing(&SetupFacts::stabilityCriterion);
constexpr uint32_t kCoolingApps = AppsOf(AppSettings::TemperatureRise);
constexpr uint32_t kTurnsRatioApps = AppsOf(AppSettings::TurnsRatio);
constexpr uint32_t kTapChangerApps = AppsOf(AppSettings::TapChanger);

// Pairs a control id with the applications that show it. The storage frame 21312 and its two
// options share kStorageApps, for example, so they appear and vanish together; a new control of a
// frame needs the frame's mask.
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

// The Data page's storage frame where the group shows no stability criterion beside it.
constexpr CtlPlace kStorageBesideRecording[] = {
    {21312, 228, 11, 192, 275},
    {setup_p2_ids::kOverwrite, 248, 46, 170, 50},
    {setup_p2_ids::kAppend, 248, 96, 170, 50},
};
// The storage frame right of the turns ratio's print and display options.
constexpr CtlPlace kStorageBesideTurnsRatio[] = {
    {21312, 480, 11, 192, 275},
    {setup_p2_ids::kOverwrite, 500, 46, 170, 50},
    {setup_p2_ids::kAppend, 500, 96, 170, 50},
};
// The recording and the stability criterion beside the motion frame.
constexpr CtlPlace kTapChangerStatic[] = {
    {21301, 248, 46, 192, 230},
    {setup_p2_ids::kAutomatic, 268, 81, 170, 50},
    {setup_p2_ids::kManual, 268, 131, 170, 50},
    {21320, 460, 46, 242, 230},
    {setup_p2_ids::kHighAccuracy, 480, 81, 220, 50},
    {setup_p2_ids::kFast, 480, 131, 220, 50},
    {setup_p2_ids::kUserDefined, 480, 181, 23, 50},
    {setup_p2_ids::kThreshold, 503, 187, 177, 38},
};

}  // namespace

// One row of the table behind the page. Members left at their defaults mean that the group lacks
// that choice, and the code tests the pointers instead of switching on the application.
struct CSetupDlgP2::Group {
    // A choice of two kept as 1 or 0 in the settings record; none where `get` is null.
    struct StoredChoice {
        // Give both pointers or neither: loading tests only the getter and storing only the
        // setter, so half a pair would show a value that is never kept, or keep one that was never
        // loaded.
        uint8_t (CSetupData::*get)() const = nullptr;
        void (CSetupData::*set)(uint8_t) = nullptr;
    };

    // The stability threshold of the group's resistance measurement.
    struct Resolution {
        float (CSetupData::*get)() const = nullptr;
        void (CSetupData::*set)(float) = nullptr;
        // Selects the text format of the threshold as well as the keypad's limits and unit. The
        // tap changer names its own id, while the resistance group relies on this default.
        SettingId id = SettingId::Resolution;
    };

    // Has to equal the entry's position in the table, since GroupOf uses the enum value as an
    // index.
    AppSettings settings = AppSettings::Resistance;
    // Controls to move for this group. An empty span, as for resistance, names no moves, so those
    // controls stay where the dialog puts them.
    std::span<const CtlPlace> places;
    // Automatic or manual recording; overwrite or append.
    StoredChoice recording;
    StoredChoice storage;
    Resolution resolution;
    // The fields of the group's own.
    void (CSetupDlgP2::*pfnLoad)(const CSetupData&) = nullptr;
    // Called after the shared choices have been handled, for fields that do not fit the recording,
    // storage and resolution pattern.
    void (CSetupDlgP2::*pfnStore)(CSetupData&) = nullptr;
};

// Looks the entry up by position. AppSettings::TapChanger, for example, must convert to 6 because
// its entry is the seventh. Groups without settings on this page still need an entry to keep the
// later positions right.
const CSetupDlgP2::Group& CSetupDlgP2::GroupOf(AppSettings settings) {
    static constexpr std::array<Group, 8> kGroups{{
        {.settings = AppSettings::Resistance,
         .recording = {&CSetupData::GetAutoRecordingRes, &CSetupData::SetAutoRecordingRes},
         .storage = {&CSetupData::GetOverwriteRes, &CSetupData::SetOverwriteRes},
         .resolution = {&CSetupData::GetResolution, &CSetupData::SetResolution}},
        {.settings = AppSettings::TemperatureRise,
         .pfnLoad = &CSetupDlgP2::LoadRise,
         .pfnStore = &CSetupDlgP2::StoreRise},
        {.settings = AppSettings::Demagnetisation},
        {.settings = AppSettings::VectorGroup},
        {.settings = AppSettings::TurnsRatio,
         .places = kStorageBesideTurnsRatio,
         .storage = {&CSetupData::GetOverwriteTR, &CSetupData::SetOverwriteTR},
         .pfnLoad = &CSetupDlgP2::LoadTurnsRatio,
         .pfnStore = &CSetupDlgP2::StoreTurnsRatio},
        {.settings = AppSettings::MagneticBalance,
         .places = kStorageBesideRecording,
         .recording = {&CSetupData::GetAutoRecordingMB, &CSetupData::SetAutoRecordingMB},
         .storage = {&CSetupData::GetOverwriteMB, &CSetupData::SetOverwriteMB}},
        {.settings = AppSettings::TapChanger,
         .places = kTapChangerStatic,
         .recording = {&CSetupData::GetAutoRecordingTC, &CSetupData::SetAutoRecordingTC},
         .resolution = {&CSetupData::GetResolutionTC, &CSetupData::SetResolutionTC,
                        SettingId::ResolutionTC},
         .pfnLoad = &CSetupDlgP2::LoadTapChanger,
         .pfnStore = &CSetupDlgP2::StoreTapChanger},
        {.settings = AppSettings::Impedance,
         .places = kStorageBesideRecording,
         .recording = {&CSetupData::GetAutoRecordingSCI, &CSetupData::SetAutoRecordingSCI},
         .storage = {&CSetupData::GetOverwriteSCI, &CSetupData::SetOverwriteSCI}},
    }};
    // Stops the build when an entry is inserted or moved out of enum order, which would otherwise
    // make a group read and write another group's settings. The at() call below throws on a value
    // past the table.
    static_assert(InGroupOrder(kGroups), "the groups stand in the order of AppSettings");
    return kGroups.at(static_cast<size_t>(settings));
}

CSetupDlgP2::CSetupDlgP2(ui::WindowSystem& system, CSetupDlg& owner)
    : CSetupPage(system, kDialogId, owner) {
    OpenOnLongPress({setup_p2_ids::kThreshold}, {});
}

// The order matters. The mask first shows what the application uses, then LoadFromData may hide
// the time limit again for a single-phase heat run, and UpdateStorageControls comes last because
// it reads the check box that loading has just set.
bool CSetupDlgP2::OnInitDialog() {
    SetPopupStyle(*this);
    TranslateDialog(kDialogId, *this);
    TakeTitlePart(IsRiseApp(App()));
    LayoutControls();
    ShowControlsByMask(kSetupDlgP2Visibility, AppBit(App()));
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
    // Only the groups whose entry lists places are rearranged; the tap changer, for instance, gets
    // its recording and stability frames shifted right to make room for the motion frame.
    MoveCtls(OwnGroup().places);
    // Puts the frames behind the controls that lie inside them, so that they do not cover them. It
    // runs before the loop below raises the controls that must stay on top.
    LowerCtls({21301, 21320, 21312, 21322, 21249, 21330, 21239, 21337, 21336});
    // The cooling-curve fields lie over the drawing, the static option on its frame's edge.
    for (const int id :
         {setup_p2_ids::kTimeLimit, setup_p2_ids::kInterval, setup_p2_ids::kPointsLabel,
          setup_p2_ids::kPoints, setup_p2_ids::kRecordStatic}) {
        if (ui::Window* control = FindDescendant(id)) {
            control->Raise();
        }
    }
}

// Derives the option from the number, since the record keeps only the threshold and not which
// option was chosen. A stored 0.0003 selects high accuracy, 0.003 selects fast, and 0.001 matches
// neither and selects user-defined. The field shows the value in all three cases.
void CSetupDlgP2::LoadResolution(float resolution) {
    const int option = SameSetting(resolution, kResolutionHighAccuracy)
                           ? setup_p2_ids::kHighAccuracy
                       : SameSetting(resolution, kResolutionFast) ? setup_p2_ids::kFast
                                                                  : setup_p2_ids::kUserDefined;
    SelectOption({setup_p2_ids::kHighAccuracy, setup_p2_ids::kFast, setup_p2_ids::kUserDefined},
                 option);
    SetCtlText(setup_p2_ids::kThreshold, ResolutionText(resolution));
}

std::wstring CSetupDlgP2::ResolutionText(float value) const {
    return SettingText(OwnGroup().resolution.id, value);
}

// Reads the threshold back from the field's text, whichever option is checked. This works because
// choosing a preset also rewrites the field, so the text has to stay in step with the options.
float CSetupDlgP2::StoredResolution() const {
    return TextToFloatWithPrefix(CtlText(setup_p2_ids::kThreshold), kUnitPercentPerSecond);
}

// Swaps the drawing and shows the time limit only for three phases. If the picture control is
// absent or of another type, the cast gives null and only the time limit is switched.
void CSetupDlgP2::ShowMeasMode(bool threePhase) {
    if (auto* picture = dynamic_cast<ui::Static*>(FindDescendant(setup_p2_ids::kPicture))) {
        picture->SetBitmap(threePhase ? kBitmapThreePhase : kBitmapSinglePhase);
    }
    ShowCtl(setup_p2_ids::kTimeLimit, threePhase);
}

// Copies the record into the controls the group has. It does not clear options first: a choice the
// group lacks keeps the state it had.
void CSetupDlgP2::LoadFromData() {
    const CSetupData& setup = *theSetupData;
    const Group& group = OwnGroup();
    if (group.recording.get != nullptr) {
        // Any stored value other than 0 counts as automatic; StoreToData writes back exactly 1 or
        // 0.
        SelectOption(
            {setup_p2_ids::kAutomatic, setup_p2_ids::kManual},
            (setup.*group.recording.get)() != 0 ? setup_p2_ids::kAutomatic : setup_p2_ids::kManual);
    }
    if (group.resolution.get != nullptr) {
        LoadResolution((setup.*group.resolution.get)());
    }
    if (group.storage.get != nullptr) {
        SelectOption(
            {setup_p2_ids::kOverwrite, setup_p2_ids::kAppend},
            (setup.*group.storage.get)() != 0 ? setup_p2_ids::kOverwrite : setup_p2_ids::kAppend);
    }
    if (group.pfnLoad != nullptr) {
        (this->*group.pfnLoad)(setup);
    }
}

// The reverse of LoadFromData, writing only what the group owns so that the settings of other
// groups in the same record stay untouched.
void CSetupDlgP2::StoreToData() {
    CSetupData& setup = *theSetupData;
    const Group& group = OwnGroup();
    if (group.recording.set != nullptr) {
        (setup.*group.recording.set)(IsChecked(setup_p2_ids::kAutomatic) ? 1 : 0);
    }
    if (group.resolution.set != nullptr) {
        (setup.*group.resolution.set)(StoredResolution());
    }
    if (group.storage.set != nullptr) {
        (setup.*group.storage.set)(IsChecked(setup_p2_ids::kOverwrite) ? 1 : 0);
    }
    if (group.pfnStore != nullptr) {
        (this->*group.pfnStore)(setup);
    }
}

void CSetupDlgP2::LoadRise(const CSetupData& setup) {
    const int mode = setup.GetHeatRunMeasMode();
    // A mode other than 0 or 1 leaves the options, the drawing and the visibility of the time
    // limit as they are; the remaining fields are still filled.
    if (mode == 0 || mode == 1) {
        SelectOption({setup_p2_ids::kSinglePhase, setup_p2_ids::kThreePhase},
                     mode == 1 ? setup_p2_ids::kThreePhase : setup_p2_ids::kSinglePhase);
        ShowMeasMode(mode == 1);
    }
    SetCtlText(setup_p2_ids::kTimeLimit, setup.FormatSetting(SettingId::HeatRunTimeLimit));
    for (int k = 0; k < CSetupData::kTempChannels; ++k) {
        SetChecked(kAvgTemp[k], setup.GetAvgTemp(k) != 0);
    }
    SetCtlText(setup_p2_ids::kInterval,
               SettingText(SettingId::HeatRunInterval, setup.GetHeatRunInterval()));
    SetCtlText(setup_p2_ids::kPoints,
               SettingText(SettingId::HeatRunPoints, setup.GetHeatRunPoints()));
}

void CSetupDlgP2::StoreRise(CSetupData& setup) {
    // Everything except a checked single-phase option is stored as mode 1, including the case
    // where neither option is checked.
    const int mode = IsChecked(setup_p2_ids::kSinglePhase) ? 0 : 1;
    setup.SetHeatRunMeasMode(mode);
    // The time limit is hidden in single-phase mode, so its text is not read there and the record
    // keeps the earlier limit for a later return to three phases.
    if (mode == 1) {
        setup.SetHeatRunTimeLimit(
            TextToFloatWithPrefix(CtlText(setup_p2_ids::kTimeLimit), kUnitMinute));
    }
    for (int k = 0; k < CSetupData::kTempChannels; ++k) {
        setup.SetAvgTemp(k, IsChecked(kAvgTemp[k]) ? 1 : 0);
    }
    // The picked text carries its unit, so the number is parsed against seconds before it is
    // narrowed to the record's 16 bits. The point count below has no unit and is parsed as a plain
    // integer.
    setup.SetHeatRunInterval(
        static_cast<uint16_t>(TextToIntWithPrefix(CtlText(setup_p2_ids::kInterval), kUnitSecond)));
    setup.SetHeatRunPoints(static_cast<uint16_t>(TextToInt(CtlText(setup_p2_ids::kPoints))));
}

// Three independent pairs of options, each kept as one flag. The flags name the option for a
// non-zero value: a print flag of 0 therefore selects the voltage ratio.
void CSetupDlgP2::LoadTurnsRatio(const CSetupData& setup) {
    SelectOption({kOneLeg, kCompleteZ}, setup.GetCompleteZ() != 0 ? kCompleteZ : kOneLeg);
    SelectOption({kSetupDlgP2TurnsRatio, kVoltageRatio},
                 setup.GetPrintTurnsRatio() != 0 ? kSetupDlgP2TurnsRatio : kVoltageRatio);
    SelectOption(
        {setup_p2_ids::kPhase360, setup_p2_ids::kPhase180},
        setup.GetPhaseDisplacement360() != 0 ? setup_p2_ids::kPhase360 : setup_p2_ids::kPhase180);
}

void CSetupDlgP2::StoreTurnsRatio(CSetupData& setup) {
    setup.SetCompleteZ(IsChecked(kCompleteZ) ? 1 : 0);
    setup.SetPrintTurnsRatio(IsChecked(kSetupDlgP2TurnsRatio) ? 1 : 0);
    setup.SetPhaseDisplacement360(IsChecked(setup_p2_ids::kPhase360) ? 1 : 0);
}

// Turns two flags into one choice of three. Up 1 and down 1 give both directions, 1 and 0 give up,
// and 0 and 1 give down. With both flags 0 the choice falls to down as well.
void CSetupDlgP2::LoadTapChanger(const CSetupData& setup) {
    const bool up = setup.GetTcAtMotionUp() != 0;
    const bool down = setup.GetTcAtMotionDown() != 0;
    SelectOption({setup_p2_ids::kUp, setup_p2_ids::kDown, setup_p2_ids::kUpDown},
                 up && down ? setup_p2_ids::kUpDown
                 : up       ? setup_p2_ids::kUp
                            : setup_p2_ids::kDown);
    SetChecked(setup_p2_ids::kRecordStatic, setup.GetTcRecordStaticSimultaneous() != 0);
}

void CSetupDlgP2::StoreTapChanger(CSetupData& setup) {
    // Both directions have to be handled apart: with this option checked, neither kUp nor kDown
    // is, and reading those two alone would store 0 and 0.
    if (IsChecked(setup_p2_ids::kUpDown)) {
        setup.SetTcAtMotionUp(1);
        setup.SetTcAtMotionDown(1);
    } else {
        setup.SetTcAtMotionUp(IsChecked(setup_p2_ids::kUp) ? 1 : 0);
        setup.SetTcAtMotionDown(IsChecked(setup_p2_ids::kDown) ? 1 : 0);
    }
    setup.SetTcRecordStaticSimultaneous(IsChecked(setup_p2_ids::kRecordStatic) ? 1 : 0);
}

// Clears the shared options only. The turns-ratio, heat-run and motion options are not touched
// here and change with the next load of their group.
void CSetupDlgP2::ResetControls() {
    for (const int id :
         {setup_p2_ids::kAutomatic, setup_p2_ids::kManual, setup_p2_ids::kHighAccuracy,
          setup_p2_ids::kFast, setup_p2_ids::kUserDefined, setup_p2_ids::kOverwrite,
          setup_p2_ids::kAppend}) {
        SetChecked(id, false);
    }
}

// A new test can bring another state of the static recording box, so the dependent controls are
// switched again after the reload.
intptr_t CSetupDlgP2::OnNewTest(uintptr_t, intptr_t) {
    LoadFromData();
    UpdateStorageControls();
    return 0;
}

// Disables by control id without asking for the group, which also covers controls the current
// application hides. A control added to the page outside these lists and runs would stay live in
// read-only mode.
void CSetupDlgP2::SetReadOnly() {
    EnableCtls({21239, 21240, 21242, 21249, 21250, 21251, 21330, 21331, 21332}, false);
    for (int id = 21301; id <= 21317; ++id) {
        EnableCtl(id, false);
    }
    for (int id = 21336; id <= 21341; ++id) {
        EnableCtl(id, false);
    }
}

// For the tap changer, the recording and stability controls and those in the list from 21337 to
// 21340 follow the static recording box. Other groups have no such box, so the early return keeps
// their recording controls enabled.
void CSetupDlgP2::UpdateStorageControls() {
    if (Settings() != AppSettings::TapChanger) {
        return;
    }
    EnableCtls({21337, 21338, 21339, 21340, 21301, 21302, 21303, 21320, 21304, 21305, 21306, 21307},
               IsChecked(setup_p2_ids::kRecordStatic));
}

// Starts from the number in the field and takes limits, format and unit from the setting row of
// the group's own id. The field is rewritten only if the keypad is confirmed; the record is left
// alone.
void CSetupDlgP2::EditStabilityThreshold() {
    const CSettingRow& row = SettingRowOf(OwnGroup().resolution.id);
    float value = StoredResolution();
    CKeyboardNrDlg keypad(*System());
    if (keypad.EditFloat(LoadLangString(kTextStableCondition), value, row.screen.low,
                         row.screen.high, row.prefixMode, row.format, {}, row.unitId)) {
        SetCtlText(setup_p2_ids::kThreshold, ResolutionText(value));
    }
}

void CSetupDlgP2::OnCommand(int controlId, int code, ui::WindowId) {
    const bool click = code == ui::notify::kClicked;
    // Edit fields announce a touch by gaining focus and buttons by a click. Both count, and other
    // notifications are dropped before the switch.
    const bool touch = click || code == ui::notify::kEditSetFocus;
    if (!touch) {
        return;
    }
    switch (controlId) {
        case setup_p2_ids::kInterval:
            (void)PickValue(SettingId::HeatRunInterval, setup_p2_ids::kIntervalTitle,
                            setup_p2_ids::kInterval);
            break;
        case setup_p2_ids::kPoints:
        // The label beside the field works as a second touch target for the same value.
        case setup_p2_ids::kPointsLabel:
            (void)PickValue(SettingId::HeatRunPoints, setup_p2_ids::kPointsLabel,
                            setup_p2_ids::kPoints);
            break;
        case setup_p2_ids::kTimeLimit:
            (void)PickValue(SettingId::HeatRunTimeLimit, setup_p2_ids::kTimeLimitTitle,
                            setup_p2_ids::kTimeLimit);
            break;
        case setup_p2_ids::kHighAccuracy:
            SetFocus();
            // Writing the preset into the field is what makes the choice count, since the field is
            // what gets stored.
            SetCtlText(setup_p2_ids::kThreshold, ResolutionText(kResolutionHighAccuracy));
            break;
        case setup_p2_ids::kFast:
            SetFocus();
            SetCtlText(setup_p2_ids::kThreshold, ResolutionText(kResolutionFast));
            break;
        case setup_p2_ids::kUserDefined:
            RefreshTypedValueField(setup_p2_ids::kThreshold);
            break;
        case setup_p2_ids::kThreshold:
            // The helper decides, from the user-defined option, whether this touch may open the
            // keypad. With a false result the field is left as it is.
            if (TouchTypedValueField(setup_p2_ids::kUserDefined)) {
                EditStabilityThreshold();
            }
            break;
        case setup_p2_ids::kSinglePhase:
            SetFocus();
            ShowMeasMode(false);
            break;
        case setup_p2_ids::kThreePhase:
            SetFocus();
            ShowMeasMode(true);
            break;
        case setup_p2_ids::kRecordStatic:
            SetFocus();
            UpdateStorageControls();
            break;
        default:
            break;
    }
}

ui::CtlColor CSetupDlgP2::OnCtlColor(ui::Dc& dc, ui::Window& control) {
    return TypedValueFieldColor(dc, control, setup_p2_ids::kThreshold, setup_p2_ids::kUserDefined);
}
