/*
 * Shows and edits the measuring parameters of the active application on a single page that holds
 * the controls of all the settings groups. The visibility table picks the controls by application,
 * and GroupOf supplies the placement and the load and store functions of the active group.
 * LoadFromData and StoreToData handle the shared parts, test mode and winding currents, and then
 * call the group's function. Between the two the controls hold the user's choices, so the handlers
 * that keep dependent controls in step read the controls and not the record.
 */
#include "editors/setup/SetupDlgP1.h"

#include <array>
#include <span>

#include "editors/setup/SetupApps.h"
#include "editors/setup/SetupP1Ids.h"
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
// Indexed by phase, unlike the three arrays above, which are indexed by winding.
constexpr std::array<int, 3> kPhaseOption = {21219, 21220, 21221};

// These masks are computed from the registry's rows at compile time. One application can be in
// several of them, so its page is put together from several sets of controls.
constexpr uint32_t kCurrents = AppsShowing(&SetupFacts::windingCurrents);
constexpr uint32_t kTestMode = AppsShowing(&SetupFacts::resistanceMeasuring);
constexpr uint32_t kDemag = AppsOf(AppSettings::Demagnetisation);
constexpr uint32_t kSupply = AppsShowing(&SetupFacts::supply);
constexpr uint32_t kFrequencies = AppsShowing(&SetupFacts::supplyFrequency);
constexpr uint32_t kVectorGroup = AppsOf(AppSettings::VectorGroup);
constexpr uint32_t kMeasMode = AppsShowing(&SetupFacts::measuringMode);
constexpr uint32_t kTurnsRatio = AppsOf(AppSettings::TurnsRatio);
constexpr uint32_t kMagBalance = AppsOf(AppSettings::MagneticBalance);
constexpr uint32_t kTapChanger = AppsOf(AppSettings::TapChanger);
constexpr uint32_t kImpedance = AppsOf(AppSettings::Impedance);

// Pairs a control with the applications that show it. This is only the first pass:
// ShowByApplication then hides the rows of unused windings, and UpdateTestMode and LoadTapChanger
// choose between controls that the table shows together.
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

// The supply frame alone in the left half, its captions taking the gap up to their fields, so
// that "Frequency" is not cut.
constexpr CtlPlace kImpedancePlaces[] = {
    {21233, 16, 11, 260, 275},
    {setup_p1_ids::kVoltageLabel, 36, 51, 118, 30},
    {setup_p1_ids::kVoltage, 156, 51, 100, 38},
    {setup_p1_ids::kSciCurrentLabel, 36, 109, 118, 30},
    {setup_p1_ids::kFrequencyLabel, 36, 167, 118, 30},
};
constexpr CtlPlace kTapChangerPlaces[] = {
    {21252, 256, 11, 497, 275},
};

}  // namespace

// What sets one group of settings apart on this page. A null function means that the shared parts
// are all there is, as for Resistance and TemperatureRise, so callers test the pointer before
// calling through it.
struct CSetupDlgP1::Group {
    AppSettings settings = AppSettings::Resistance;
    std::span<const CtlPlace> places;
    void (CSetupDlgP1::*pfnLoad)(const CSetupData&) = nullptr;
    void (CSetupDlgP1::*pfnStore)(CSetupData&) = nullptr;
};

// The enum value is used directly as the index. A new AppSettings value therefore needs its row at
// the same position: the assertion stops a wrong order at compile time, and at() throws for a
// value beyond the last row.
const CSetupDlgP1::Group& CSetupDlgP1::GroupOf(AppSettings settings) {
    static constexpr std::array<Group, 8> kGroups{{
        {.settings = AppSettings::Resistance},
        {.settings = AppSettings::TemperatureRise},
        {.settings = AppSettings::Demagnetisation,
         .pfnLoad = &CSetupDlgP1::LoadDemagnetisation,
         .pfnStore = &CSetupDlgP1::StoreDemagnetisation},
        {.settings = AppSettings::VectorGroup,
         .pfnLoad = &CSetupDlgP1::LoadVectorGroup,
         .pfnStore = &CSetupDlgP1::StoreVectorGroup},
        {.settings = AppSettings::TurnsRatio,
         .pfnLoad = &CSetupDlgP1::LoadTurnsRatio,
         .pfnStore = &CSetupDlgP1::StoreTurnsRatio},
        {.settings = AppSettings::MagneticBalance,
         .pfnLoad = &CSetupDlgP1::LoadMagneticBalance,
         .pfnStore = &CSetupDlgP1::StoreMagneticBalance},
        {.settings = AppSettings::TapChanger,
         .places = kTapChangerPlaces,
         .pfnLoad = &CSetupDlgP1::LoadTapChanger,
         .pfnStore = &CSetupDlgP1::StoreTapChanger},
        {.settings = AppSettings::Impedance,
         .places = kImpedancePlaces,
         .pfnLoad = &CSetupDlgP1::LoadImpedance,
         .pfnStore = &CSetupDlgP1::StoreImpedance},
    }};
    static_assert(InGroupOrder(kGroups), "the groups stand in the order of AppSettings");
    return kGroups.at(static_cast<size_t>(settings));
}

CSetupDlgP1::CSetupDlgP1(ui::WindowSystem& system, CSetupDlg& owner)
    : CSetupPage(system, kDialogId, owner) {
    // Fields and labels are passed in the same winding order, so equal positions in the two lists
    // belong to one row.
    OpenOnLongPress({kRowField[0], kRowField[1], kRowField[2]},
                    {kRowLabel[0], kRowLabel[1], kRowLabel[2]});
}

bool CSetupDlgP1::OnInitDialog() {
    SetPopupStyle(*this);
    TranslateDialog(kDialogId, *this);
    // The list needs its entries before LoadFromData, because LoadMagneticBalance selects one of
    // them by index. ShowByApplication also has to run before loading, since LoadTapChanger sets
    // the visibility of the two pictures itself.
    FillDeltaConfigCombo();
    LayoutControls();
    ShowByApplication();
    LoadFromData();
    // Comes last because it reads the automated option, which loading sets and the
    // arbitrary-winding rule may change. It also hides controls that the visibility table has just
    // shown for both modes.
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
    SetFontOf({setup_p1_ids::kShortByUser, setup_p1_ids::kShortByDevice}, g_aFont16Bold[1]);
    MoveCtls(GroupOf(Settings()).places);
    // The frames go behind the other controls so that they do not cover what lies inside them,
    // such as the voltage field within the supply frame 21233.
    LowerCtls({21201, 21208, 21215, 21222, 21233, 21246, 21252, 21234, 21263, 21258});
}

void CSetupDlgP1::ShowByApplication() {
    ShowControlsByMask(kVisibility, AppBit(App()));
    // The table knows applications but not windings. Labels and fields are only ever hidden here,
    // since showing them would overrule the table for applications without winding currents. The
    // injection options are decided completely, from the winding and the group.
    for (int w = 0; w < 3; ++w) {
        const bool used = theDutData->IsWindingUsed(w);
        if (!used) {
            ShowCtl(kRowLabel[w], false);
            ShowCtl(kRowField[w], false);
        }
        ShowCtl(kInjection[w], used && Settings() == AppSettings::Demagnetisation);
    }
}

void CSetupDlgP1::FillDeltaConfigCombo() {
    auto* combo = dynamic_cast<ui::ComboBox*>(FindDescendant(setup_p1_ids::kDeltaConfig));
    // Only the magnetic balance shows the list; its texts come from that application's store.
    if (combo == nullptr || Settings() != AppSettings::MagneticBalance ||
        !theMeasDataMB.IsConstructed()) {
        return;
    }
    // Emptied first, so that filling the list again does not double its entries.
    combo->ResetContent();
    // Entry 0, 1 or 2 stands for the same value of the middle phase in the record, and loading and
    // storing use the list index as it is. Sorting the list or inserting an entry would change the
    // meaning of stored settings.
    for (int config = 0; config < 3; ++config) {
        combo->AddString(theMeasDataMB->BuildTableText(1, config));
    }
    combo->SetCurSel(theSetupData->GetMiddlePhase());
}

void CSetupDlgP1::LoadFromData() {
    const CSetupData& setup = *theSetupData;
    const CDutData& dut = *theDutData;
    if (IsResistanceTypeApp(App())) {
        SelectOption({setup_p1_ids::kAutomated, setup_p1_ids::kClassic},
                     setup.GetAutoMode() != 0 ? setup_p1_ids::kAutomated : setup_p1_ids::kClassic);
        // The phase-to-phase flag outranks the neutral mode: with GetYnZnMeas() at 1 the value of
        // GetYnMode() does not matter. With the flag at 0, a mode of 1 selects "without neutral"
        // and 0 selects "with neutral".
        SelectOption({setup_p1_ids::kPhaseToPhase, setup_p1_ids::kWithoutNeutral,
                      setup_p1_ids::kWithNeutral},
                     setup.GetYnZnMeas() != 0 ? setup_p1_ids::kPhaseToPhase
                     : setup.GetYnMode() != 0 ? setup_p1_ids::kWithoutNeutral
                                              : setup_p1_ids::kWithNeutral);
        const int cls = setup.GetClsMode();
        // The record counts resistors from 1 and the array from 0, so a mode of 2 picks index 1,
        // kTwoResistors. A value outside 1 to 3 would index past the array, so it leaves the
        // selection alone.
        if (cls >= 1 && cls <= 3) {
            SelectOption({setup_p1_ids::kOneResistor, setup_p1_ids::kTwoResistors,
                          setup_p1_ids::kThreeResistors},
                         std::array{setup_p1_ids::kOneResistor, setup_p1_ids::kTwoResistors,
                                    setup_p1_ids::kThreeResistors}[cls - 1]);
        }
        SetChecked(setup_p1_ids::kSeparateSupply, setup.GetClsSepSupply() != 0);
    }
    // Rows of unused windings are skipped here and in StoreToData alike. Neither loop asks whether
    // the application shows the rows, so hidden fields make the round trip too and must be filled
    // here before they are read back.
    for (int w = 0; w < 3; ++w) {
        if (!dut.IsWindingUsed(w)) {
            continue;
        }
        SetCtlText(kRowLabel[w], dut.GetWindingName(w));
        SetCtlText(kRowField[w], Settings() == AppSettings::TapChanger
                                     ? setup.FormatSetting(SettingId::TcCurrent, w)
                                     : setup.FormatSetting(SettingId::Current, w));
    }
    // The parentheses around the member pointer call are needed, and so is the null test: two of
    // the groups have no function of their own.
    if (const Group& group = GroupOf(Settings()); group.pfnLoad != nullptr) {
        (this->*group.pfnLoad)(setup);
    }
    // Must follow the selection of the test mode above, which would otherwise put back the
    // automated option that the rule has just replaced.
    if (IsResistanceTypeApp(App())) {
        ApplyArbitraryRule();
    }
}

// A three-phase arbitrary test object allows the classic mode only, so that mode is selected and
// the automated one locked. For other objects the option is merely unlocked: the choice made
// before the lock is not brought back.
void CSetupDlgP1::ApplyArbitraryRule() {
    if (theDutData->IsThreePhaseArbitrary(0)) {
        SelectOption({setup_p1_ids::kAutomated, setup_p1_ids::kClassic}, setup_p1_ids::kClassic);
        EnableCtl(setup_p1_ids::kAutomated, false);
    } else {
        EnableCtl(setup_p1_ids::kAutomated, true);
    }
}

void CSetupDlgP1::StoreToData() {
    CSetupData& setup = *theSetupData;
    const CDutData& dut = *theDutData;
    if (IsResistanceTypeApp(App())) {
        const bool automated = IsChecked(setup_p1_ids::kAutomated);
        setup.SetAutoMode(automated ? 1 : 0);
        // Only the settings of the chosen mode are written. Storing in automated mode leaves the
        // resistor count and the separate supply in the record as they were, and storing in
        // classic mode does the same for the neutral settings.
        if (automated) {
            // The neutral mode keeps its old value here, which has no effect on loading because
            // the phase-to-phase flag is looked at first.
            if (IsChecked(setup_p1_ids::kPhaseToPhase)) {
                setup.SetYnZnMeas(1);
            } else {
                setup.SetYnZnMeas(0);
                setup.SetYnMode(IsChecked(setup_p1_ids::kWithoutNeutral) ? 1 : 0);
            }
        } else {
            const int resistors =
                SelectedOption({setup_p1_ids::kOneResistor, setup_p1_ids::kTwoResistors,
                                setup_p1_ids::kThreeResistors});
            // A negative index means that no option is selected, and the record then keeps its
            // value. Otherwise the index is turned back into the count from 1: the third option,
            // index 2, is stored as 3.
            if (resistors >= 0) {
                setup.SetClsMode(resistors + 1);
            }
            setup.SetClsSepSupply(IsChecked(setup_p1_ids::kSeparateSupply) ? 1 : 0);
        }
    }
    for (int w = 0; w < 3; ++w) {
        if (!dut.IsWindingUsed(w)) {
            continue;
        }
        // The value comes from the text on display, so the record receives what the field shows.
        // The tap changer has a current setting of its own, and loading and storing must choose
        // between the two by the same test.
        const float current = TextToFloatWithPrefix(CtlText(kRowField[w]), kUnitAmpere);
        if (Settings() == AppSettings::TapChanger) {
            setup.SetTcCurrent(w, current);
        } else {
            setup.SetCurrent(w, current);
        }
    }
    if (const Group& group = GroupOf(Settings()); group.pfnStore != nullptr) {
        (this->*group.pfnStore)(setup);
    }
}

void CSetupDlgP1::LoadDemagnetisation(const CSetupData& setup) {
    const CDutData& dut = *theDutData;
    const int winding = setup.GetDemagWinding();
    // All three options get their names, used or not, as ShowByApplication has already hidden
    // those of unused windings.
    for (int w = 0; w < 3; ++w) {
        SetCtlText(kInjection[w], dut.GetWindingName(w));
    }
    // A stored winding of 3 or more selects nothing, because it would index past kInjection. For a
    // valid one OnInjection is called as after a click, so that the phase captions and the enabled
    // row fit the selection.
    if (winding < 3) {
        SelectOption({kInjection[0], kInjection[1], kInjection[2]}, kInjection[winding]);
        OnInjection(winding);
    }
    if (setup.GetDemagPhase() < 3) {
        SelectOption({kPhaseOption[0], kPhaseOption[1], kPhaseOption[2]},
                     kPhaseOption[setup.GetDemagPhase()]);
    }
    SetCtlText(setup_p1_ids::kCycles, SettingText(SettingId::MaxCycles, setup.GetMaxCycles()));
    SetCtlText(setup_p1_ids::kRelFlux,
               SettingText(SettingId::RelResidualFlux, setup.GetRelResidualFlux()));
    SetCtlText(setup_p1_ids::kAbsFlux,
               SettingText(SettingId::AbsResidualFlux, setup.GetAbsResidualFlux()));
}

void CSetupDlgP1::StoreDemagnetisation(CSetupData& setup) {
    const int winding = SelectedOption({kInjection[0], kInjection[1], kInjection[2]});
    // Tested before the cast: a negative index such as -1 would become 65535 in the unsigned
    // field.
    if (winding >= 0) {
        setup.SetDemagWinding(static_cast<uint16_t>(winding));
    }
    const int phase = SelectedOption({kPhaseOption[0], kPhaseOption[1], kPhaseOption[2]});
    if (phase >= 0) {
        setup.SetDemagPhase(static_cast<uint16_t>(phase));
    }
    setup.SetMaxCycles(TextToInt(CtlText(setup_p1_ids::kCycles)));
    // The field is read in percent while the record holds a fraction, so 2 % is stored as 0.02.
    // The absolute flux below is stored in weber without scaling.
    setup.SetRelResidualFlux(TextToFloatWithPrefix(CtlText(setup_p1_ids::kRelFlux), kUnitPercent) *
                             0.01f);
    setup.SetAbsResidualFlux(TextToFloatWithPrefix(CtlText(setup_p1_ids::kAbsFlux), kUnitWeber));
}

void CSetupDlgP1::LoadSupply(const CSetupData& setup) {
    SetCtlText(setup_p1_ids::kVoltage, setup.FormatSetting(SettingId::Voltage));
    // Any frequency other than kFrequency5060 appears as kFreq167. Storing has the same two
    // outcomes, so a different value in the record would be replaced by kFrequency167.
    SelectOption(
        {setup_p1_ids::kFreq5060, setup_p1_ids::kFreq167},
        setup.GetFrequency() == kFrequency5060 ? setup_p1_ids::kFreq5060 : setup_p1_ids::kFreq167);
}

void CSetupDlgP1::StoreSupply(CSetupData& setup) {
    setup.SetVoltage(TextToFloatWithPrefix(CtlText(setup_p1_ids::kVoltage), kUnitVolt));
    setup.SetFrequency(IsChecked(setup_p1_ids::kFreq5060) ? kFrequency5060 : kFrequency167);
}

void CSetupDlgP1::LoadVectorGroup(const CSetupData& setup) {
    LoadSupply(setup);
    // The threshold is kept in degrees in both directions, without the factor that the percent
    // settings need.
    SetCtlText(setup_p1_ids::kPhaseAngle, setup.FormatSetting(SettingId::PhaseAngleThreshold));
}

void CSetupDlgP1::StoreVectorGroup(CSetupData& setup) {
    StoreSupply(setup);
    setup.SetPhaseAngleThreshold(
        TextToFloatWithPrefix(CtlText(setup_p1_ids::kPhaseAngle), kUnitDegree));
}

void CSetupDlgP1::LoadTurnsRatio(const CSetupData& setup) {
    LoadSupply(setup);
    SetCtlText(setup_p1_ids::kDeviation,
               SettingText(SettingId::DevThreshold, setup.GetDevThreshold()));
    SelectOption({setup_p1_ids::kCompensated, setup_p1_ids::kClassicTr},
                 setup.GetMeasComp() != 0 ? setup_p1_ids::kCompensated : setup_p1_ids::kClassicTr);
    SetChecked(setup_p1_ids::kGrounded, setup.GetGroundedDUT() != 0);
    // The box has the opposite sense of the setting: it is checked when automatic recording is 0,
    // and StoreTurnsRatio inverts it again.
    SetChecked(setup_p1_ids::kManualRecording, setup.GetAutoRecordingTR() == 0);
    // Has to come after the options and boxes are set, since it reads the compensated option and
    // may clear and lock the two boxes.
    UpdateMeasuringMode();
}

void CSetupDlgP1::StoreTurnsRatio(CSetupData& setup) {
    StoreSupply(setup);
    setup.SetDevThreshold(TextToFloatWithPrefix(CtlText(setup_p1_ids::kDeviation), kUnitPercent) *
                          0.01f);
    // In the compensated mode UpdateMeasuringMode has cleared both boxes, so the lines below store
    // a grounded setting of 0 and automatic recording of 1.
    setup.SetMeasComp(IsChecked(setup_p1_ids::kCompensated) ? 1 : 0);
    setup.SetGroundedDUT(IsChecked(setup_p1_ids::kGrounded) ? 1 : 0);
    setup.SetAutoRecordingTR(IsChecked(setup_p1_ids::kManualRecording) ? 0 : 1);
}

void CSetupDlgP1::LoadMagneticBalance(const CSetupData& setup) {
    LoadSupply(setup);
    SetCtlText(setup_p1_ids::kImbalance,
               SettingText(SettingId::ImbalanceThreshold, setup.GetImbalanceThreshold()));
    // When the dialog opens this repeats the selection of FillDeltaConfigCombo, but after a new
    // test, when the list is not filled again, it is what brings the selection up to date.
    if (auto* combo = dynamic_cast<ui::ComboBox*>(FindDescendant(setup_p1_ids::kDeltaConfig))) {
        combo->SetCurSel(setup.GetMiddlePhase());
    }
}

void CSetupDlgP1::StoreMagneticBalance(CSetupData& setup) {
    StoreSupply(setup);
    setup.SetImbalanceThreshold(
        TextToFloatWithPrefix(CtlText(setup_p1_ids::kImbalance), kUnitPercent) * 0.01f);
    if (auto* combo = dynamic_cast<ui::ComboBox*>(FindDescendant(setup_p1_ids::kDeltaConfig))) {
        // A negative index means that nothing is selected, for example in a list left empty, and
        // the stored middle phase is then kept.
        if (combo->GetCurSel() >= 0) {
            setup.SetMiddlePhase(combo->GetCurSel());
        }
    }
}

void CSetupDlgP1::LoadTapChanger(const CSetupData& setup) {
    const bool byDevice = setup.GetTcLvShortMode() == 1;
    // Modes other than 0 and 1 leave both options as they are. The picture has no such third
    // state: anything but 1 shows the one for shorting by the user.
    if (setup.GetTcLvShortMode() == 0 || byDevice) {
        SelectOption({setup_p1_ids::kShortByUser, setup_p1_ids::kShortByDevice},
                     byDevice ? setup_p1_ids::kShortByDevice : setup_p1_ids::kShortByUser);
    }
    ShowCtl(setup_p1_ids::kPictureByUser, !byDevice);
    ShowCtl(setup_p1_ids::kPictureByDevice, byDevice);
}

void CSetupDlgP1::StoreTapChanger(CSetupData& setup) {
    const int mode = SelectedOption({setup_p1_ids::kShortByUser, setup_p1_ids::kShortByDevice});
    // The index is stored as the mode itself, so the order of the two ids in the list fixes the
    // meaning: 0 is by user and 1 is by device.
    if (mode >= 0) {
        setup.SetTcLvShortMode(mode);
    }
}

// The voltage field is shared with the supply of other applications, but here it stands for
// SciVoltage. That is why this group does not go through LoadSupply, which would fill the field
// from the other setting.
void CSetupDlgP1::LoadImpedance(const CSetupData& setup) {
    SetCtlText(setup_p1_ids::kVoltage, setup.FormatSetting(SettingId::SciVoltage));
    SetCtlText(setup_p1_ids::kSciCurrent, setup.FormatSciCurrent());
    SetCtlText(setup_p1_ids::kSciFrequency, setup.FormatSetting(SettingId::SciFrequency));
}

void CSetupDlgP1::StoreImpedance(CSetupData& setup) {
    setup.SetSciVoltage(TextToFloatWithPrefix(CtlText(setup_p1_ids::kVoltage), kUnitVolt));
    setup.SetSciCurrent(TextToFloatWithPrefix(CtlText(setup_p1_ids::kSciCurrent), kUnitAmpere));
    setup.SetSciFrequency(TextToFloatWithPrefix(CtlText(setup_p1_ids::kSciFrequency), kUnitHertz));
}

// With no option checked, SelectedOption finds nothing and a store would keep the recorded values.
// The rows are enabled again because OnInjection disables all but one of them. Texts and check
// boxes keep their contents.
void CSetupDlgP1::ResetControls() {
    for (const int id :
         {setup_p1_ids::kAutomated, setup_p1_ids::kClassic, setup_p1_ids::kPhaseToPhase,
          setup_p1_ids::kWithoutNeutral, setup_p1_ids::kWithNeutral, setup_p1_ids::kOneResistor,
          setup_p1_ids::kTwoResistors, setup_p1_ids::kThreeResistors, kInjection[0], kInjection[1],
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
    // Only what depends on the test object is renewed. A full load, as after a new test, would
    // overwrite values that the user has entered but not yet stored.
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
    if (Settings() == AppSettings::Demagnetisation) {
        for (int w = 0; w < 3; ++w) {
            if (dut.IsWindingUsed(w)) {
                SetCtlText(kInjection[w], dut.GetWindingName(w));
            }
        }
        // The winding is taken from the options and not from the record, since the user may have
        // changed it without storing.
        const int winding = SelectedOption({kInjection[0], kInjection[1], kInjection[2]});
        if (winding >= 0) {
            for (int p = 0; p < 3; ++p) {
                SetCtlText(kPhaseOption[p], dut.FormatTerminalPair(winding, p, false, false));
            }
        }
    }
    // Unlike ShowByApplication this shows rows as well as hiding them, because a winding may just
    // have come into use. The test keeps the rows hidden for applications that have no winding
    // currents.
    if (HasWindingCurrents(App())) {
        for (int w = 0; w < 3; ++w) {
            const bool used = dut.IsWindingUsed(w);
            ShowCtl(kRowLabel[w], used);
            ShowCtl(kRowField[w], used);
            ShowCtl(kInjection[w], used && Settings() == AppSettings::Demagnetisation);
        }
    }
}

void CSetupDlgP1::SetReadOnly() {
    // The locking goes by id: a new control inside one of the ranges is covered without a change
    // here, while one outside them has to be added to the list below.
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
    // The two sets of controls exclude each other. As one of them is always shown, a call for an
    // application without the test mode would bring up controls that the table hides, hence the
    // condition in OnInitDialog.
    const bool automated = IsChecked(setup_p1_ids::kAutomated);
    for (const int id : {setup_p1_ids::kPhaseToPhase, setup_p1_ids::kWithoutNeutral,
                         setup_p1_ids::kWithNeutral, 21243, 21232, 21231}) {
        ShowCtl(id, automated);
    }
    for (const int id : {setup_p1_ids::kOneResistor, setup_p1_ids::kTwoResistors,
                         setup_p1_ids::kThreeResistors, setup_p1_ids::kSeparateSupply}) {
        ShowCtl(id, !automated);
    }
}

void CSetupDlgP1::OnInjection(int winding) {
    // The winding must be 0 to 2. The phase options are captioned with its terminal pairs, and
    // only its current row stays enabled: winding 1 leaves 21203 and 21206 usable and disables the
    // other four.
    for (int p = 0; p < 3; ++p) {
        SetCtlText(kPhaseOption[p], theDutData->FormatTerminalPair(winding, p, false, false));
    }
    for (int w = 0; w < 3; ++w) {
        EnableCtl(kRowLabel[w], w == winding);
        EnableCtl(kRowField[w], w == winding);
    }
}

void CSetupDlgP1::UpdateMeasuringMode() {
    // For a CT or PT the classic mode is the only choice. The early return leaves the grounded and
    // manual recording boxes untouched.
    if (theDutData->IsCtPt(0)) {
        EnableCtls({setup_p1_ids::kCompensated, setup_p1_ids::kHighAccuracy}, false);
        SelectOption({setup_p1_ids::kCompensated, setup_p1_ids::kClassicTr},
                     setup_p1_ids::kClassicTr);
        return;
    }
    if (IsChecked(setup_p1_ids::kCompensated)) {
        // Cleared as well as locked, because storing reads the boxes whether or not they are
        // enabled. Switching back to classic enables them again but does not restore their ticks.
        SetChecked(setup_p1_ids::kGrounded, false);
        SetChecked(setup_p1_ids::kManualRecording, false);
        EnableCtls({setup_p1_ids::kGrounded, setup_p1_ids::kManualRecording}, false);
    } else {
        SelectOption({setup_p1_ids::kCompensated, setup_p1_ids::kClassicTr},
                     setup_p1_ids::kClassicTr);
        EnableCtls({setup_p1_ids::kGrounded, setup_p1_ids::kManualRecording}, true);
    }
}

void CSetupDlgP1::PickCurrent(int winding) {
    // The variant follows the option on the page, so a change of test mode counts before it is
    // stored. An unchecked automated option gives variant 1.
    const int variant = IsChecked(setup_p1_ids::kAutomated) ? 0 : 1;
    (void)PickValue(
        Settings() == AppSettings::TapChanger ? SettingId::TcCurrent : SettingId::Current,
        setup_p1_ids::kCurrentFrame, kRowField[winding], variant);
}

void CSetupDlgP1::OnCommand(int controlId, int code, ui::WindowId) {
    const bool click = code == ui::notify::kClicked;
    // A label reports a click and an edit field reports that it got the focus. Taking both as a
    // touch lets either of them open the same value picker.
    const bool touch = click || code == ui::notify::kEditSetFocus;
    for (int w = 0; w < 3; ++w) {
        if ((controlId == kRowLabel[w] || controlId == kRowField[w]) && touch) {
            PickCurrent(w);
            return;
        }
        if (controlId == kInjection[w] && click) {
            // The page takes the focus away from any edit field that has it. A field that kept the
            // focus would not report getting it when touched again.
            SetFocus();
            OnInjection(w);
            return;
        }
    }
    if (!touch) {
        return;
    }
    switch (controlId) {
        case setup_p1_ids::kAutomated:
        case setup_p1_ids::kClassic:
            SetFocus();
            UpdateTestMode();
            break;
        case setup_p1_ids::kCyclesLabel:
        case setup_p1_ids::kCycles:
            (void)PickValue(SettingId::MaxCycles, setup_p1_ids::kCyclesLabel,
                            setup_p1_ids::kCycles);
            break;
        case setup_p1_ids::kRelFluxLabel:
        case setup_p1_ids::kRelFlux:
            (void)PickValue(SettingId::RelResidualFlux, setup_p1_ids::kRelFluxLabel,
                            setup_p1_ids::kRelFlux);
            break;
        case setup_p1_ids::kAbsFluxLabel:
        case setup_p1_ids::kAbsFlux:
            (void)PickValue(SettingId::AbsResidualFlux, setup_p1_ids::kAbsFluxLabel,
                            setup_p1_ids::kAbsFlux);
            break;
        case setup_p1_ids::kVoltageLabel:
        case setup_p1_ids::kVoltage:
            (void)PickValue(SettingId::Voltage, setup_p1_ids::kVoltageLabel,
                            setup_p1_ids::kVoltage);
            break;
        case setup_p1_ids::kDeviationLabel:
        case setup_p1_ids::kDeviation:
            (void)PickValue(SettingId::DevThreshold, setup_p1_ids::kDeviationFrame,
                            setup_p1_ids::kDeviation);
            break;
        case setup_p1_ids::kPhaseAngleLabel:
        case setup_p1_ids::kPhaseAngle:
            (void)PickValue(SettingId::PhaseAngleThreshold, setup_p1_ids::kPhaseAngleFrame,
                            setup_p1_ids::kPhaseAngle);
            break;
        case setup_p1_ids::kImbalanceLabel:
        case setup_p1_ids::kImbalance:
            (void)PickValue(SettingId::ImbalanceThreshold, setup_p1_ids::kImbalanceFrame,
                            setup_p1_ids::kImbalance);
            break;
        case setup_p1_ids::kSciCurrentLabel:
        case setup_p1_ids::kSciCurrent:
            (void)PickValue(SettingId::SciCurrent, setup_p1_ids::kSciCurrentLabel,
                            setup_p1_ids::kSciCurrent);
            break;
        case setup_p1_ids::kFrequencyLabel:
        case setup_p1_ids::kSciFrequency:
            // The caption is shared, but only the impedance group enters the frequency as a
            // number. The other supply groups choose it with two options, so a touch on the
            // caption does nothing there.
            if (Settings() == AppSettings::Impedance) {
                (void)PickValue(SettingId::SciFrequency, setup_p1_ids::kFrequencyLabel,
                                setup_p1_ids::kSciFrequency);
            }
            break;
        case setup_p1_ids::kCompensated:
        case setup_p1_ids::kHighAccuracy:
            SetFocus();
            // Touching kHighAccuracy counts as choosing the compensated mode. The selection is
            // made before the update, which reads it and, for a CT or PT, turns it back to
            // classic.
            SelectOption({setup_p1_ids::kCompensated, setup_p1_ids::kClassicTr},
                         setup_p1_ids::kCompensated);
            UpdateMeasuringMode();
            break;
        case setup_p1_ids::kClassicTr:
        case setup_p1_ids::kGrounded:
            SetFocus();
            UpdateMeasuringMode();
            break;
        case setup_p1_ids::kShortByUser:
            // Only the picture changes here. The mode itself is read from the options when the
            // page is stored.
            ShowCtl(setup_p1_ids::kPictureByUser, true);
            ShowCtl(setup_p1_ids::kPictureByDevice, false);
            break;
        case setup_p1_ids::kShortByDevice:
            ShowCtl(setup_p1_ids::kPictureByUser, false);
            ShowCtl(setup_p1_ids::kPictureByDevice, true);
            break;
        default:
            break;
    }
}
