/*
 * Copies sensor settings, reference temperature and manual temperature between theSetupData and
 * the page's controls, and shows live probe readings beside them. LoadFromData fills the controls
 * and StoreToData writes them back; in between, the check marks and cell texts of the list are the
 * working copy that taps, the probe dialog and the timer use. OnTimer takes a probe snapshot,
 * adapts the rows to the external groups present, writes the readings and works out the mean.
 * SensorOfRow defines the row order that loading, storing and refreshing share. OnInitDialog must
 * set up the columns before LoadFromData inserts rows.
 */
#include "editors/setup/SetupDlgP4.h"

#include <algorithm>
#include <array>

#include "editors/dut/TempProbeDlg.h"
#include "editors/setup/SetupApps.h"
#include "editors/setup/SetupP4Ids.h"
#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/TextUtil.h"
#include "foundation/UnitTexts.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/ListHelpers.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "platform/base/Format.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/controls/ListView.h"
#include "shell/popups/KeyboardDlg.h"
#include "shell/popups/KeyboardNrDlg.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/SettingTable.h"
#include "testrecord/SettingText.h"

namespace {

// The two presets serve as option captions, as the values compared on loading and as the values
// stored, so a change here reaches all three.
constexpr float kReference75 = 75.0f;
constexpr float kReference85 = 85.0f;

// The column numbers index the titles, the width tables and the cells alike. Column 1, the sensor
// number, has no constant and is written with a literal in FillSensorList.
constexpr int kColumns = 5;
constexpr int kEnabledColumn = 0;
constexpr int kTempColumn = 2;
constexpr int kPositionColumn = 3;
constexpr int kDescriptionColumn = 4;
constexpr int kVisibleRows = 6;
constexpr uint16_t kBitmapChecks = 2241;
constexpr int kImageWidth = 40;
constexpr int kImageHeight = 34;

// The first width of a pair is the one the list starts with. The second set is 40 narrower in
// total: 615 against 655 here, 365 against 405 in the next table.
constexpr std::array<ListColumnWidths, kColumns> kWidthsRise = {
    {{70, 70}, {75, 75}, {130, 130}, {130, 130}, {250, 210}}};
// Position has width 0 and so stays out of sight, but its text is still filled in, because
// GetSensorRow reads the position code back from that cell.
constexpr std::array<ListColumnWidths, kColumns> kWidthsResistance = {
    {{70, 60}, {75, 65}, {130, 120}, {0, 0}, {130, 120}}};

constexpr ui::Colorref kDisabledReading = ui::Rgb(150, 150, 150);

constexpr uint32_t kSensorApps = AppsShowing(&SetupFacts::temperatureSensors);
constexpr uint32_t kCorrectionApps = AppsShowing(&SetupFacts::temperatureCorrection);

constexpr CMyPage::CtrlMask kSetupDlgP4Visibility[] = {
    {21508, kSensorApps},     {21514, kSensorApps},     {21501, kCorrectionApps},
    {21502, kCorrectionApps}, {21503, kCorrectionApps}, {21504, kCorrectionApps},
    {21505, kCorrectionApps}, {21506, kCorrectionApps}, {21507, kCorrectionApps},
    {21510, kCorrectionApps}, {21511, kCorrectionApps}, {21512, kCorrectionApps},
    {21513, kCorrectionApps},
};

// The name comparisons in the order the codes are searched.
constexpr std::array<std::pair<unsigned, int>, 7> kPositionNames = {
    {{3312, 1}, {3310, 3}, {3311, 4}, {3309, 2}, {3313, 7}, {3318, 5}, {3319, 6}}};

}  // namespace

// Inverse of SensorOfRow: group 2, slot 3 gives 6 + 8 + 3 = row 17. The slot must lie within its
// group, since a larger one yields a row of the next group.
int SensorRowOf(int group, int slot) {
    return group == 0 ? slot : CSetupData::kGroup0Slots + 8 * (group - 1) + slot;
}

void SensorOfRow(int row, int& group, int& slot) {
    if (row < CSetupData::kGroup0Slots) {
        group = 0;
        slot = row;
    } else {
        // Adding 2 pads the six rows of group 0 to a full eight, so plain division works: row 6
        // gives 8 / 8 = group 1, slot 0, and row 17 gives 19 / 8 = group 2, slot 3. The 2 is right
        // only while kGroup0Slots is 6.
        group = (row + 2) / 8;
        slot = (row + 2) % 8;
    }
}

// The match is exact and the first hit wins, so if two positions shared a text in some language,
// the one earlier in kPositionNames would be returned.
int PositionCodeFromName(std::wstring_view name) {
    for (const auto& [id, code] : kPositionNames) {
        if (name == LoadLangString(id)) {
            return code;
        }
    }
    return 0;
}

CSetupDlgP4::CSetupDlgP4(ui::WindowSystem& system, CSetupDlg& owner)
    : CSetupPage(system, kDialogId, owner) {
    OpenOnLongPress({setup_p4_ids::kReference, setup_p4_ids::kManualField}, {});
}

CSetupDlgP4::~CSetupDlgP4() = default;

// Looked up anew on every call; the result is null when the control does not exist or is not a
// list view.
ui::ListView* CSetupDlgP4::List() const {
    return dynamic_cast<ui::ListView*>(FindDescendant(setup_p4_ids::kList));
}

bool CSetupDlgP4::OnInitDialog() {
    SetPopupStyle(*this);
    TranslateDialog(kDialogId, *this);
    if (HasTemperatureSensors(App())) {
        if (ui::ListView* list = List()) {
            std::array<std::wstring, kColumns> titles;
            // All titles come from the text of one control, split at kPartSeparator, so its parts
            // must stand in column order.
            SplitText(CtlText(setup_p4_ids::kColumnTitles), titles, kPartSeparator);
            const auto& widths = IsRiseApp(App()) ? kWidthsRise : kWidthsResistance;
            std::array<uint16_t, kColumns> first{};
            for (int c = 0; c < kColumns; ++c) {
                first[c] = widths[c][0];
            }
            InitListCtrl(*list, titles, first, kColumns, g_aFont20[1], &m_images, kImageHeight,
                         kBitmapChecks, kImageWidth);
            list->SetFont(g_aFont20[1]);
        }
    }
    SetCtlText(setup_p4_ids::kPreset75, SettingText(SettingId::TempRef, kReference75));
    SetCtlText(setup_p4_ids::kPreset85, SettingText(SettingId::TempRef, kReference85));
    LayoutControls();
    ShowControlsByMask(kSetupDlgP4Visibility, AppBit(App()));
    // LoadFromData sets the correction check box, and UpdateCorrectionControls derives the enabled
    // state of the reference options from it, so the two calls must keep this order.
    LoadFromData();
    UpdateCorrectionControls();
    // Started for every application; OnTimer returns at once where there are no sensors. Until the
    // first tick m_nExtGroups is 0, so the list begins with the rows of group 0 alone.
    SetTimer(kTimerId, kTimerPeriodMs);
    return false;
}

void CSetupDlgP4::LayoutControls() {
    SetFontOf({21501, 21502, 21503, 21508}, g_aFont20[1]);
    SetFontOf({21510, 21511}, g_aFont16Bold[1]);
    if (IsRiseApp(App())) {
        MoveCtl(21508, 11, 11, 750, 275);
        MoveCtl(21509, 26, 1, 16, 48);
        MoveCtl(setup_p4_ids::kList, 56, 35, 657, 243);
    }
    // Control 21508 spans the area of the list in the rise layout (11..761 by 11..286 around
    // 56..713 by 35..278), so it has to lie beneath the controls inside it.
    LowerCtls({21501, 21508});
    for (const int id : {setup_p4_ids::kCorrectTo, 21509}) {
        if (ui::Window* control = FindDescendant(id)) {
            control->Raise();
        }
    }
}

// Sets the check mark and its image together. The check mark is what the mean, the greying and
// GetSensorRow evaluate; the image is only what the operator sees.
void CSetupDlgP4::SetRowEnabled(int row, bool enabled) {
    if (ui::ListView* list = List()) {
        list->SetCheck(row, enabled);
        list->SetItemImage(row, enabled ? 0 : 1);
    }
}

// Matches the number of rows to the groups present without rebuilding the list, so that edits not
// yet stored survive when a probe group appears or goes.
void CSetupDlgP4::FillSensorList() {
    ui::ListView* list = List();
    if (list == nullptr) {
        return;
    }
    const int target = CSetupData::kGroup0Slots + 8 * m_nExtGroups;
    const CSetupData& setup = *theSetupData;
    for (int row = 0; row < CSetupData::kGroup0Slots + 8 * 3; ++row) {
        // Only missing rows are read from the record. Going from one external group to two raises
        // the target from 14 to 22: rows 14 to 21 are inserted and the first 14 keep what they
        // hold.
        if (row < target && row >= list->ItemCount()) {
            int group = 0;
            int slot = 0;
            SensorOfRow(row, group, slot);
            const SensorEntry& entry = setup.GetSensor(group, slot);
            const int item = list->InsertItem(row, L"");
            list->SetItemText(
                item, 1,
                group == 0 ? std::to_wstring(slot + 1) : plat::Sprintf(L"%d.%d", group, slot + 1));
            SetRowEnabled(item, entry.Act != 0);
            list->SetItemText(item, kPositionColumn, GetSensorPositionName(entry.Position));
            list->SetItemText(item, kDescriptionColumn, entry.Description);
        }
    }
    // Removing from the end keeps the remaining row numbers valid for SensorOfRow. Edits in a
    // removed group go with its rows; if the group returns, its rows are read from the record
    // again.
    while (list->ItemCount() > target) {
        list->DeleteItem(list->ItemCount() - 1);
    }
    const auto& widths = IsRiseApp(App()) ? kWidthsRise : kWidthsResistance;
    AdjustListColumnWidths(*list, m_bScrollBarShown, kVisibleRows, widths, kColumns);
}

void CSetupDlgP4::LoadFromData() {
    if (!HasTemperatureSensors(App())) {
        return;
    }
    const CSetupData& setup = *theSetupData;
    if (HasTemperatureCorrection(App())) {
        SetChecked(setup_p4_ids::kCorrectTo, setup.GetTempCorrection() != 0);
    } else {
        EnableCtls({setup_p4_ids::kCorrectTo, setup_p4_ids::kReferenceLabel}, false);
    }
    const float ref = setup.GetTempRef();
    // A stored 85 selects the second preset, while a stored 80 matches neither, selects the
    // user-defined option and appears in the typed field.
    if (SameSetting(ref, kReference75) || SameSetting(ref, kReference85)) {
        SelectOption(
            {setup_p4_ids::kPreset75, setup_p4_ids::kPreset85, setup_p4_ids::kUserDefined},
            SameSetting(ref, kReference75) ? setup_p4_ids::kPreset75 : setup_p4_ids::kPreset85);
        // A preset leaves the typed value at the next one up, ready to be taken.
        SetCtlText(setup_p4_ids::kReference, SettingText(SettingId::TempRef, 95.0f));
    } else {
        SelectOption({setup_p4_ids::kPreset75, setup_p4_ids::kPreset85, setup_p4_ids::kUserDefined},
                     setup_p4_ids::kUserDefined);
        SetCtlText(setup_p4_ids::kReference, SettingText(SettingId::TempRef, ref));
    }
    FillSensorList();
    SetChecked(setup_p4_ids::kManual, setup.GetTempManInput() != 0);
    SetCtlText(setup_p4_ids::kManualField,
               SettingText(SettingId::TempManual, setup.GetTempManual()));
    EnableCtl(setup_p4_ids::kManualField, setup.GetTempManInput() != 0);
}

// A row outside the list gives a default SensorEntry. The position is recovered from the displayed
// name, so a text that is not a known name comes back as code 0.
SensorEntry CSetupDlgP4::GetSensorRow(int row) const {
    SensorEntry entry;
    if (const ui::ListView* list = List(); list != nullptr && row >= 0 && row < list->ItemCount()) {
        entry.Act = list->GetCheck(row) ? 1 : 0;
        entry.Description = list->ItemText(row, kDescriptionColumn);
        entry.Position = PositionCodeFromName(list->ItemText(row, kPositionColumn));
    }
    return entry;
}

void CSetupDlgP4::UpdateSensorRow(int row, const SensorEntry& entry) {
    ui::ListView* list = List();
    if (list == nullptr || row < 0 || row >= list->ItemCount()) {
        return;
    }
    SetRowEnabled(row, entry.Act != 0);
    list->SetItemText(row, kDescriptionColumn, entry.Description);
    list->SetItemText(row, kPositionColumn, GetSensorPositionName(entry.Position));
}

void CSetupDlgP4::StoreToData() {
    if (!HasTemperatureSensors(App())) {
        return;
    }
    CSetupData& setup = *theSetupData;
    if (HasTemperatureCorrection(App())) {
        setup.SetTempCorrection(IsChecked(setup_p4_ids::kCorrectTo) ? 1 : 0);
    }
    // The typed field is parsed only when neither preset is checked, so the value LoadFromData
    // places there beside a preset is not stored by accident.
    if (IsChecked(setup_p4_ids::kPreset75)) {
        setup.SetTempRef(kReference75);
    } else if (IsChecked(setup_p4_ids::kPreset85)) {
        setup.SetTempRef(kReference85);
    } else {
        setup.SetTempRef(
            TextToFloatWithPrefix(CtlText(setup_p4_ids::kReference), kUnitDegreeCelsius));
    }
    // Only listed rows are written, so the record keeps its entries for external groups that are
    // not present now.
    if (const ui::ListView* list = List()) {
        for (int row = 0; row < list->ItemCount(); ++row) {
            int group = 0;
            int slot = 0;
            SensorOfRow(row, group, slot);
            setup.SetSensor(group, slot, GetSensorRow(row));
        }
    }
    setup.SetTempManInput(IsChecked(setup_p4_ids::kManual) ? 1 : 0);
    setup.SetTempManual(
        TextToFloatWithPrefix(CtlText(setup_p4_ids::kManualField), kUnitDegreeCelsius));
}

// Also enables the controls that LoadFromData may have disabled for an application without
// correction, so that state does not carry over.
void CSetupDlgP4::ResetControls() {
    SetChecked(setup_p4_ids::kCorrectTo, false);
    EnableCtls({setup_p4_ids::kCorrectTo, setup_p4_ids::kReferenceLabel}, true);
    for (const int id : {setup_p4_ids::kPreset75, setup_p4_ids::kPreset85,
                         setup_p4_ids::kUserDefined, setup_p4_ids::kManual}) {
        SetChecked(id, false);
    }
    EnableCtl(setup_p4_ids::kManualField, true);
}

intptr_t CSetupDlgP4::OnNewTest(uintptr_t, intptr_t) {
    LoadFromData();
    UpdateCorrectionControls();
    return 0;
}

// The timer keeps running, so readings and mean are still refreshed in read-only mode.
void CSetupDlgP4::SetReadOnly() {
    EnableCtls({21502, 21504, 21505, 21506, 21507, 21508, 21509, 21511, 21512, 21513, 21514},
               false);
}

void CSetupDlgP4::UpdateCorrectionControls() {
    const bool on = IsChecked(setup_p4_ids::kCorrectTo);
    EnableCtls({setup_p4_ids::kPreset75, setup_p4_ids::kPreset85, setup_p4_ids::kUserDefined,
                setup_p4_ids::kReference},
               on);
}

void CSetupDlgP4::OnTimer(uintptr_t) {
    if (!HasTemperatureSensors(App()) || List() == nullptr || !theMeasSystem.IsConstructed() ||
        !theMeasStatus.IsConstructed()) {
        return;
    }
    ProbeLive& live = theMeasStatus->GetProbe();
    // The snapshot must come first: the group count, the texts and the values below are all read
    // from this one copy and therefore belong together.
    theMeasSystem->SnapshotProbes(live);
    // Capped at 3, the number of external groups FillSensorList has rows for. A change in the
    // count adjusts the rows before readings are written to them.
    const int groups = std::min<int>(CProbeTable::GetWord(live), 3);
    if (groups != m_nExtGroups) {
        m_nExtGroups = groups;
        FillSensorList();
    }
    ui::ListView& list = *List();
    float sum = 0;
    int count = 0;
    for (int row = 0; row < list.ItemCount(); ++row) {
        int group = 0;
        int slot = 0;
        SensorOfRow(row, group, slot);
        list.SetItemText(row, kTempColumn, CProbeTable::FormatValue(live, group, slot));
        const float value = CProbeTable::GetValue(live, group, slot);
        // An enabled sensor without a reading is left out of both sum and count, so it does not
        // pull the mean down as a zero would.
        if (list.GetCheck(row) && IsDefinedFloat(value)) {
            sum += value;
            ++count;
        }
    }
    // The manual temperature weighs as much as one sensor: readings of 20 and 22 with a manual 24
    // give 66 / 3 = 22. An empty field is not counted.
    if (IsChecked(setup_p4_ids::kManual) && !CtlText(setup_p4_ids::kManualField).empty()) {
        sum += TextToFloatWithPrefix(CtlText(setup_p4_ids::kManualField), kUnitDegreeCelsius);
        ++count;
    }
    // With nothing to average, the no-value text is shown, which also avoids a division by zero.
    SetCtlText(setup_p4_ids::kMean,
               count > 0 ? SettingText(SettingId::TempManual, sum / static_cast<float>(count))
                         : std::wstring(NO_VALUE_TEXT));
}

void CSetupDlgP4::OnDestroy() {
    KillTimer(kTimerId);
}

// Taps outside the rows are ignored. The probe dialog receives this page as its row source, so its
// changes land in the list and reach the record only through StoreToData.
void CSetupDlgP4::OnSensorCellClick(int row, int column) {
    ui::ListView* list = List();
    if (list == nullptr || row < 0 || row >= list->ItemCount()) {
        return;
    }
    if (column == kEnabledColumn) {
        SetRowEnabled(row, !list->GetCheck(row));
    } else if (column == kDescriptionColumn) {
        EditSensorDescription(row);
    } else {
        // Number, reading and position: the probe dialog, which steps through the whole list.
        (void)RunTempProbeDialog(*System(), row, 0, list->ItemCount() - 1, *this);
    }
}

// Uses the list and the row unchecked; OnSensorCellClick has tested both before calling. If the
// keyboard is not confirmed, the cell stays as it was.
void CSetupDlgP4::EditSensorDescription(int row) {
    ui::ListView* list = List();
    std::wstring text = list->ItemText(row, kDescriptionColumn);
    CKeyboardDlg keyboard(*System());
    if (keyboard.Edit(CKeyboardDlg::Mode::Line, GetListColumnTitle(*list, kDescriptionColumn),
                      text)) {
        list->SetItemText(row, kDescriptionColumn, text);
    }
}

// The field's text is both the starting value and the place of the result. The limits come from
// the setting's screen range, and the field changes only when the keypad is confirmed.
void CSetupDlgP4::EditTemperature(int fieldId, int titleId, SettingId setting) {
    const CSettingRow& row = SettingRowOf(setting);
    float value = TextToFloatWithPrefix(CtlText(fieldId), kUnitDegreeCelsius);
    CKeyboardNrDlg keypad(*System());
    if (keypad.EditFloat(CtlText(titleId), value, row.screen.low, row.screen.high,
                         prefixmode::kNone, row.format, {}, kUnitDegreeCelsius)) {
        SetCtlText(fieldId, SettingText(setting, value));
    }
}

void CSetupDlgP4::OnCommand(int controlId, int code, ui::WindowId) {
    const bool click = code == ui::notify::kClicked;
    const bool touch = click || code == ui::notify::kEditSetFocus;
    if (!touch) {
        return;
    }
    switch (controlId) {
        case setup_p4_ids::kCorrectTo:
            SetFocus();
            UpdateCorrectionControls();
            break;
        case setup_p4_ids::kReferenceLabel:
            // A tap on the label does not switch the check box by itself, so the state is inverted
            // here before the dependent controls follow it.
            SetChecked(setup_p4_ids::kCorrectTo, !IsChecked(setup_p4_ids::kCorrectTo));
            UpdateCorrectionControls();
            break;
        case setup_p4_ids::kPreset75:
        case setup_p4_ids::kPreset85:
        case setup_p4_ids::kUserDefined:
            RefreshTypedValueField(setup_p4_ids::kReference);
            break;
        case setup_p4_ids::kReference:
            if (TouchTypedValueField(setup_p4_ids::kUserDefined)) {
                EditTemperature(setup_p4_ids::kReference, setup_p4_ids::kReferenceLabel,
                                SettingId::TempRef);
            }
            break;
        case setup_p4_ids::kManual:
            SetFocus();
            EnableCtl(setup_p4_ids::kManualField, IsChecked(setup_p4_ids::kManual));
            break;
        case setup_p4_ids::kManualField:
            // Moving the focus from the field to the page lets the next tap on the field raise a
            // new focus notification and open the keypad again.
            SetFocus();
            EditTemperature(setup_p4_ids::kManualField, setup_p4_ids::kManual,
                            SettingId::TempManual);
            break;
        default:
            break;
    }
}

intptr_t CSetupDlgP4::OnNotify(const ui::NotifyHeader& header) {
    if (header.controlId != setup_p4_ids::kList || header.code != ui::notify::kCustomDraw) {
        return 0;
    }
    // The cast is valid only because the code was tested for custom draw above. The const is
    // removed because the text colour is returned by writing it into this structure.
    auto& draw =
        const_cast<ui::ListCustomDraw&>(reinterpret_cast<const ui::ListCustomDraw&>(header));
    if (draw.drawStage == ui::CustomDraw::kPrePaint) {
        return ui::CustomDraw::kNotifyItemDraw;
    }
    const ui::ListView* list = List();
    if (draw.drawStage == ui::CustomDraw::kItemPrePaint) {
        // Asks for drawing by cell only in disabled rows, so the cell stage below need not test
        // the check mark again.
        return list != nullptr && !list->GetCheck(draw.item) ? ui::CustomDraw::kNotifySubItemDraw
                                                             : ui::CustomDraw::kDoDefault;
    }
    // A disabled sensor's reading is greyed: it does not count for the mean.
    if (draw.drawStage == ui::CustomDraw::kSubItemPrePaint && draw.subItem == kTempColumn) {
        draw.textColor = kDisabledReading;
    }
    return ui::CustomDraw::kDoDefault;
}

// Takes the press before the list sees it and reports it as handled, so the list's own click
// handling cannot also act on the cell. The point can go straight to the hit test because the
// message is addressed to the list.
bool CSetupDlgP4::PreTranslate(const ui::Message& message) {
    ui::ListView* list = List();
    if (message.id != ui::msg::kLButtonDown || list == nullptr || message.target != list->Id()) {
        return CSetupPage::PreTranslate(message);
    }
    const ui::ListHit hit = list->SubItemHitTest(ui::UnpackPoint(message.l));
    OnSensorCellClick(hit.item, hit.subItem);
    return true;
}

ui::CtlColor CSetupDlgP4::OnCtlColor(ui::Dc& dc, ui::Window& control) {
    return TypedValueFieldColor(dc, control, setup_p4_ids::kReference, setup_p4_ids::kUserDefined);
}
