/*
 * Edits the settings of a temperature-rise test and keeps a list of standards in step with them.
 * The controls themselves hold the working values: LoadFromData writes them as text and
 * StoreToData parses them back, both only for a rise application. Choosing a standard fills the
 * fields through OnTestFor, while a change by hand goes through RefreshAll, which searches the
 * table for a row that fits. The search reads the controls, so they have to be filled before a row
 * is selected.
 */
#include "editors/setup/SetupDlgP6.h"

#include <array>
#include <cmath>

#include "editors/setup/SetupApps.h"
#include "editors/setup/SetupP6Ids.h"
#include "foundation/LangText.h"
#include "foundation/NumberText.h"
#include "foundation/UnitTexts.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/UiGlobals.h"
#include "platform/base/Format.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/controls/ComboBox.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/SettingText.h"

namespace {

// Stability-check channel k (0 Oil .. 5 Oil Top).
constexpr std::array<int, 6> kChannel = {24017, 24015, 24016, 24018, 24019, 24020};

// The recorder keeps this many points.
constexpr int kMaxRecordedPoints = 499;

// One row of the list. deltaT is in degrees per hour and both times are in hours, as
// FindStandardRow parses them. Bit k of channelMask stands for kChannel[k]: 0x20 is bit 5 alone,
// 0x18 is bits 3 and 4. A step2Time of zero in a standard locks the second step field.
struct RiseStandard {
    unsigned nameId;
    float deltaT;
    float step1Time;
    float step2Time;
    uint16_t channelMask;
    // Clear: not a standard; choosing it changes nothing.
    uint16_t flag;
};

// The list box is filled in this order and its selection is used directly as the index here, so
// the two must not be sorted apart. The row with the clear flag is the fallback when no standard
// fits.
constexpr std::array<RiseStandard, 4> kStandards = {{
    {3400, 1.0f, 3.0f, 1.0f, 0x20, 1},
    {3401, 0.33f, 3.0f, 1.0f, 0x20, 1},
    {3399, 1.0f, 3.0f, 0.0f, 0x18, 1},
    {3419, 0.0f, 0.0f, 0.0f, 0, 0},
}};

// A part of the longest recording time, which is no setting of its own.
std::wstring Shown(float value, uint16_t unit) {
    return ValueUnitFloatText(value, StrippedDigits(2), prefixmode::kNone, unit);
}

}  // namespace

CSetupDlgP6::CSetupDlgP6(ui::WindowSystem& system, CSetupDlg& owner)
    : CSetupPage(system, kDialogId, owner) {}

bool CSetupDlgP6::OnInitDialog() {
    SetPopupStyle(*this);
    TranslateDialog(kDialogId, *this);
    // The translated caption is the format for the longest recording time. It has to be taken
    // before LoadFromData, which overwrites that control with the finished text.
    m_strMaxTimeFormat = CtlText(setup_p6_ids::kMaxTime);
    if (auto* list = dynamic_cast<ui::ComboBox*>(FindDescendant(setup_p6_ids::kStandard))) {
        list->ResetContent();
        for (const RiseStandard& row : kStandards) {
            list->AddString(LoadLangString(row.nameId));
        }
    }
    LayoutControls();
    LoadFromData();
    return false;
}

void CSetupDlgP6::LayoutControls() {
    SetFontOf({setup_p6_ids::kTestForLabel, 24017, 24015, 24016, 24018, 24019, 24020},
              g_aFont20[1]);
    SetFontOf({24014, setup_p6_ids::kMaxTime}, g_aFont16Bold[1]);
    // Everything over the drawing, in template order.
    for (const int id : {24003, 24008, 24007, 24002, 24005, 24006, 24001, 24014, 24017, 24015,
                         24016, 24018, 24019, 24020, 24013}) {
        // Each raise puts a control above those raised before it, so the order of the ids becomes
        // the stacking order. Ids without a control are skipped.
        if (ui::Window* control = FindDescendant(id)) {
            control->Raise();
        }
    }
}

void CSetupDlgP6::LoadFromData() {
    if (!IsRiseApp(App())) {
        return;
    }
    const CSetupData& setup = *theSetupData;
    SetCtlText(setup_p6_ids::kInterval,
               SettingText(SettingId::TemperatureRiseInterval, setup.GetTemperatureRiseInterval()));
    SetCtlText(setup_p6_ids::kDeltaT, setup.FormatSetting(SettingId::DeltaT));
    SetCtlText(setup_p6_ids::kStep1, setup.FormatSetting(SettingId::Step1Time));
    SetCtlText(setup_p6_ids::kStep2, setup.FormatSetting(SettingId::Step2Time));
    for (int k = 0; k < CSetupData::kTempChannels; ++k) {
        SetChecked(kChannel[k], setup.GetActTemp(k) != 0);
    }
    // This order matters: FindStandardRow reads the fields and check boxes set above, and
    // UpdateRatedCurrentControls reads the row selected here.
    SelectRow(FindStandardRow());
    UpdateRatedCurrentControls();
    UpdateMaxRecordingTime();
}

void CSetupDlgP6::StoreToData() {
    if (!IsRiseApp(App())) {
        return;
    }
    CSetupData& setup = *theSetupData;
    // The field is in minutes and the setting in whole seconds: 2.5 minutes become 150. The
    // setting has 16 bits, so the interval must not exceed 65535 seconds, about 1092 minutes; a
    // fraction of a second is dropped.
    const float seconds =
        TextToFloatWithPrefix(CtlText(setup_p6_ids::kInterval), kUnitMinute) * 60.0f;
    setup.SetTemperatureRiseInterval(static_cast<uint16_t>(static_cast<uint32_t>(seconds)));
    setup.SetDeltaT(TextToFloatWithPrefix(CtlText(setup_p6_ids::kDeltaT), kUnitDegreePerHour));
    setup.SetStep1Time(TextToFloatWithPrefix(CtlText(setup_p6_ids::kStep1), kUnitHour));
    setup.SetStep2Time(TextToFloatWithPrefix(CtlText(setup_p6_ids::kStep2), kUnitHour));
    for (int k = 0; k < CSetupData::kTempChannels; ++k) {
        setup.SetActTemp(k, IsChecked(kChannel[k]) ? 1 : 0);
    }
}

intptr_t CSetupDlgP6::OnNewTest(uintptr_t, intptr_t) {
    LoadFromData();
    return 0;
}

void CSetupDlgP6::SetReadOnly() {
    EnableCtls({24001, 24002, 24003, 24004, 24005, 24006, setup_p6_ids::kStandard}, false);
}

// Works from what the page shows, not from the stored data, so edits not yet stored count. With 1
// degree per hour, steps of 3 and 1 hours and only channel 5 ticked, the mask is 0x20 and row 0
// fits. With 0.33 it is row 1, and with 0.5 none fits and row 3 is returned. One channel more or
// less also breaks the match.
int CSetupDlgP6::FindStandardRow() const {
    const float deltaT = TextToFloatWithPrefix(CtlText(setup_p6_ids::kDeltaT), kUnitDegreePerHour);
    const float step1 = TextToFloatWithPrefix(CtlText(setup_p6_ids::kStep1), kUnitHour);
    const float step2 = TextToFloatWithPrefix(CtlText(setup_p6_ids::kStep2), kUnitHour);
    uint16_t mask = 0;
    for (int k = 0; k < CSetupData::kTempChannels; ++k) {
        if (IsChecked(kChannel[k])) {
            mask |= static_cast<uint16_t>(1u << k);
        }
    }
    // Starts at the last row, and a row with a clear flag replaces it without ending the search,
    // so a standard further down could still win.
    int found = static_cast<int>(kStandards.size()) - 1;
    for (size_t row = 0; row < kStandards.size(); ++row) {
        const RiseStandard& s = kStandards[row];
        if (s.flag == 0) {
            found = static_cast<int>(row);
            continue;
        }
        if (SameSetting(s.deltaT, deltaT) && SameSetting(s.step1Time, step1) &&
            SameSetting(s.step2Time, step2) && s.channelMask == mask) {
            return static_cast<int>(row);
        }
    }
    return found;
}

// Gives -1 if the list is not found, so callers check the range before using the row as an index.
int CSetupDlgP6::SelectedRow() const {
    const auto* list = dynamic_cast<const ui::ComboBox*>(FindDescendant(setup_p6_ids::kStandard));
    return list != nullptr ? list->GetCurSel() : -1;
}

void CSetupDlgP6::SelectRow(int row) {
    if (auto* list = dynamic_cast<ui::ComboBox*>(FindDescendant(setup_p6_ids::kStandard))) {
        list->SetCurSel(row);
    }
}

// Copies the chosen standard into the fields and check boxes. The row with the clear flag leaves
// them as they are, but the second step field is still updated, since the row before may have
// locked it.
void CSetupDlgP6::OnTestFor() {
    const int row = SelectedRow();
    if (row >= 0 && row < static_cast<int>(kStandards.size()) && kStandards[row].flag != 0) {
        const RiseStandard& s = kStandards[row];
        SetCtlText(setup_p6_ids::kDeltaT, SettingText(SettingId::DeltaT, s.deltaT));
        SetCtlText(setup_p6_ids::kStep1, SettingText(SettingId::Step1Time, s.step1Time));
        SetCtlText(setup_p6_ids::kStep2, SettingText(SettingId::Step2Time, s.step2Time));
        for (int k = 0; k < CSetupData::kTempChannels; ++k) {
            SetChecked(kChannel[k], (s.channelMask & (1u << k)) != 0);
        }
    }
    UpdateRatedCurrentControls();
}

// Called after a value or channel was touched. If row 2 was selected and the threshold is changed
// to 0.5, the search gives row 3; the list moves there and the second step field, locked by row 2,
// opens again. Without a change of row nothing is done.
void CSetupDlgP6::RefreshAll() {
    const int row = FindStandardRow();
    if (row != SelectedRow()) {
        SelectRow(row);
        UpdateRatedCurrentControls();
    }
}

// Despite the name it only locks or opens the second step field. Of the present rows only row 2
// locks it.
void CSetupDlgP6::UpdateRatedCurrentControls() {
    const int row = SelectedRow();
    const bool noStep2 = row >= 0 && row < static_cast<int>(kStandards.size()) &&
                         kStandards[row].flag != 0 && kStandards[row].step2Time == 0.0f;
    EnableCtl(setup_p6_ids::kStep2, !noStep2);
}

void CSetupDlgP6::UpdateMaxRecordingTime() {
    // An interval of 1 minute gives 499 minutes, shown as 8 hours and 19 minutes; 0.5 gives 249.5,
    // cut to 249, or 4 hours and 9 minutes. Zero, negative or non-finite values are shown as 0.
    const float minutes =
        TextToFloatWithPrefix(CtlText(setup_p6_ids::kInterval), kUnitMinute) * kMaxRecordedPoints;
    // Held within range, so that a wild entry cannot overflow the conversion.
    const int total =
        std::isfinite(minutes) && minutes < 1e9f && minutes > 0.0f ? static_cast<int>(minutes) : 0;
    const int hours = total / 60;
    const int rest = total - 60 * hours;
    const std::wstring text = plat::Sprintf(L"%s %s", Shown(static_cast<float>(hours), kUnitHour),
                                            Shown(static_cast<float>(rest), kUnitMinute));
    SetCtlText(setup_p6_ids::kMaxTime, plat::Sprintf(m_strMaxTimeFormat, text));
}

void CSetupDlgP6::OnCommand(int controlId, int code, ui::WindowId) {
    if (controlId == setup_p6_ids::kStandard && code == ui::notify::kComboSelectionChange) {
        SetFocus();
        OnTestFor();
        return;
    }
    const bool touch = code == ui::notify::kClicked || code == ui::notify::kEditSetFocus;
    if (!touch) {
        return;
    }
    switch (controlId) {
        case setup_p6_ids::kTestForLabel:
            if (auto* list = dynamic_cast<ui::ComboBox*>(FindDescendant(setup_p6_ids::kStandard))) {
                list->ShowDropDown(true);
            }
            break;
        case setup_p6_ids::kInterval:
            // Only an accepted interval changes the recording time. No standard contains an
            // interval, so the list needs no new search here.
            if (PickValue(SettingId::TemperatureRiseInterval, setup_p6_ids::kIntervalTitle,
                          setup_p6_ids::kInterval)) {
                UpdateMaxRecordingTime();
            }
            break;
        case setup_p6_ids::kStep1:
            (void)PickValue(SettingId::Step1Time, setup_p6_ids::kStep1Title, setup_p6_ids::kStep1);
            RefreshAll();
            break;
        case setup_p6_ids::kStep2:
            (void)PickValue(SettingId::Step2Time, setup_p6_ids::kStep2Title, setup_p6_ids::kStep2);
            RefreshAll();
            break;
        case setup_p6_ids::kDeltaT:
            (void)PickValue(SettingId::DeltaT, setup_p6_ids::kDeltaTTitle, setup_p6_ids::kDeltaT);
            RefreshAll();
            break;
        default:
            // The channel ids do not follow the channel order, so the id is looked up in the
            // table. The box already shows its new state, and only the matching standard has to be
            // found again.
            for (const int id : kChannel) {
                if (controlId == id) {
                    SetFocus();
                    RefreshAll();
                }
            }
            break;
    }
}
