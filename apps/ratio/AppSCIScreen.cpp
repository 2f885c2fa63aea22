// The short-circuit impedance screen: the test values at the top, the connection diagrams with
// the tap changers and rated values, the result table below them and the drawn table of the
// three-phase values, the touch actions, and how the screen follows the family's messages.
#include <string>
#include <string_view>

#include "apps/family/DialogServices.h"
#include "apps/family/WindingControls.h"
#include "apps/ratio/AppSCI.h"
#include "apps/ratio/AppSCIDiagram.h"
#include "apps/ratio/AppSCIIds.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/TextUtil.h"
#include "foundation/UnitTexts.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/TapNames.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/Dc.h"
#include "shell/graph/WindingLayout.h"
#include "shell/popups/ItemSltn1Dlg.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "testrecord/WindingPair.h"

namespace {

constexpr unsigned kTextEpsilon = 3620;
constexpr unsigned kTextVoltage = 3624;
constexpr unsigned kTextImpedance = 3625;
constexpr unsigned kTextParameters = 3626;
// Four significant digits, trailing zeros stripped.
constexpr int kAppSCIScreenPickerVariant = 1;

// The dialog's own background: the drawn table vanishes into it in the list view.

constexpr int kAppSCIScreenSpacerLeft = 400;
// The three edges continue from the spacer's left edge: spacer 400 to 410, names 410 to 535,
// values 535 to 635. InvalidateParameterTable repaints from 400 to 635, so a column moved outside
// that span would not be refreshed.
constexpr int kNameLeft = 410;
constexpr int kValueLeft = 535;
constexpr int kAppSCIScreenTableRight = 635;
// This order must match the one in which SetThreePhaseTexts fills m_strThreePhase, because
// DrawParameterTable picks the name and the value with the same index.
constexpr std::array<unsigned, 3> kParameterNames{kTextImpedance, kTextEpsilon, kTextVoltage};

// The touch area around the second-side toggle.
constexpr int kAppSCIScreenToggleGrowLeft = 70;
// Used for the top, right and bottom or other remaining sides alike; just the first margin passed
// to TouchSecondSide is the wide one.
constexpr int kAppSCIScreenToggleGrow = 10;

// What each test value picker sets.
struct PickerRow {
    SettingId setting;
    uint16_t nUnit;
    // Setter that takes the number parsed back from the picked text, in the unit given by nUnit.
    void (CSetupData::*pfnSet)(float);
    // Code and item broadcast with WM_DATA_CHANGED once the setter has run; OnDataChanged switches
    // on the code.
    uintptr_t nChanged;
    intptr_t nItem;
};

}  // namespace

// --- Creation and layout.

bool CAppSCI::OnInitDialog() {
    const bool focus = CAppDialog::OnInitDialog();
    // The texts come first because ShowRecordingMode builds its label from the parts split here.
    // The stored result comes last, so the lookup by the actual taps decides what the value rows
    // finally show.
    TranslateTexts();
    Layout();
    InitList();
    ShowViewMode();
    RefreshAll();
    ShowStoredResult();
    return focus;
}

void CAppSCI::TranslateTexts() {
    // The label's initial text carries all the parts, and ShowRecordingMode later overwrites it
    // with just two of them. Splitting again after that would lose the alternatives, so this has
    // to run while the label still holds the full text.
    m_strRecording = {};
    (void)SplitText(m_recordingLabel.Text(), m_strRecording, kPartSeparator);
    m_strThreePhase.fill(NO_VALUE_TEXT);
}

void CAppSCI::Layout() {
    m_voltageLabel.SetFont(g_aFont16Bold[1]);
    m_currentLabel.SetFont(g_aFont16Bold[1]);
    m_frequencyLabel.SetFont(g_aFont16Bold[1]);
    for (size_t i = 0; i < m_ratedVoltageLabels.size(); ++i) {
        m_ratedVoltageLabels[i].SetFont(g_aFont16[1]);
        m_ratedCurrentLabels[i].SetFont(g_aFont16[1]);
    }
    for (size_t c = 0; c < m_headings.size(); ++c) {
        m_headings[c].SetFont(g_aFont16Bold[1]);
        for (ui::Static& label : m_valueLabels[c]) {
            label.SetFont(g_aFont16[1]);
        }
    }
    m_recordingLabel.SetFont(g_aFont16[1]);
    m_list.SetFont(g_aFont16[1]);
}

// --- The settings.

void CAppSCI::ShowSettings() {
    ShowTapChangers(m_tapPictures, m_tapLabels, PlaceWindingStatusAlt);
    UpdateSecondSideIcon();
    const CSetupData& setup = *theSetupData;
    m_voltageLabel.SetText(setup.FormatSetting(SettingId::SciVoltage));
    // The current the run drives, which the setting may exceed.
    m_currentLabel.SetText(
        ValueUnitFloatText(TestCurrent(), StrippedDigits(4), prefixmode::kNone, kUnitAmpere));
    m_frequencyLabel.SetText(setup.FormatSetting(SettingId::SciFrequency));
}

void CAppSCI::UpdateSecondSideIcon() {
    // The toggle is offered only when the winding with index 2 is in use, since otherwise there is
    // no other second side to switch to. It also disappears while a measurement is busy.
    m_secondSideToggle.SetVisible(theDutData->IsWindingUsed(2) && !theMeasStatus->IsBusy());
}

void CAppSCI::ShowCurrentTaps() {
    ShowActualTapNames(m_tapLabels);
}

void CAppSCI::ShowRatedValues() {
    const CDutData& dut = *theDutData;
    const bool shown = dut.GetVoltagesAvailable();
    const CWindingPair pair = GetPairWindings(g_nSecondWinding);
    const std::array<int, 2> windings{pair.First, pair.Second};
    // The store rates the pair at the actual taps as a result would be rated.
    CMeasDataSCI& store = *theMeasDataSCI;
    // This has to come before the pending ratings are copied below, otherwise the labels would
    // show those of an earlier pair or tap. Rated1 belongs to pair.First and Rated2 to
    // pair.Second, which is why one index serves both arrays.
    store.ComputeRatedValues();
    const std::array<SciRating, 2> ratings{store.GetPending().Rated1, store.GetPending().Rated2};
    for (size_t i = 0; i < windings.size(); ++i) {
        ui::Static& voltage = m_ratedVoltageLabels[i];
        ui::Static& current = m_ratedCurrentLabels[i];
        voltage.SetVisible(shown);
        current.SetVisible(shown);
        // Hidden labels keep their old text; it is rewritten on the next call that finds the
        // voltages available.
        if (!shown) {
            continue;
        }
        const int w = windings[i];
        // A negative tap means unknown only on a winding that has a tap changer. Without one the
        // tap is ignored and the rating is shown; with one, the voltage label reads the winding
        // name with "?" and the current label a bare "?".
        const bool unknownTap = dut.HasTapChanger(w) && theMeasStatus->GetTap(w) < 0;
        voltage.SetText(dut.GetWindingName(w) + L": " +
                        (unknownTap ? std::wstring(L"?")
                                    : ValueUnitFloatText(ratings[i].Voltage, StrippedDigits(4),
                                                         prefixmode::kAuto, kUnitVolt)));
        current.SetText(unknownTap ? std::wstring(L"?")
                                   : ValueUnitFloatText(ratings[i].Current, StrippedDigits(4),
                                                        prefixmode::kAuto, kUnitAmpere));
    }
}

void CAppSCI::ShowRecordingMode() {
    // Part 0 is the common prefix, part 1 the automatic wording and part 2 the manual one. Any
    // nonzero setting selects part 1.
    const size_t mode = theSetupData->GetAutoRecordingSCI() != 0 ? 1 : 2;
    m_recordingLabel.SetText(m_strRecording[0] + m_strRecording[mode]);
}

// --- The result table.

void CAppSCI::ShowConnectionTexts() {
    const CMeasDataSCI& store = *theMeasDataSCI;
    const bool single = store.IsResultModeFlagSet();
    for (size_t p = 0; p < 3; ++p) {
        // A single-phase result uses row 0 alone. The other two rows are emptied as well as
        // hidden, so no earlier connection shows up when they become visible again.
        const bool row = !single || p == 0;
        m_valueLabels[COL_CONNECTION][p].SetText(row ? store.GetPending().TerminalPairText[p]
                                                     : std::wstring());
        m_valueLabels[COL_SHORT][p].SetText(row ? store.GetName(static_cast<int>(p))
                                                : std::wstring());
    }
    ShowPhaseRows();
}

void CAppSCI::ShowPhaseRows() {
    const bool single = theMeasDataSCI->IsResultModeFlagSet();
    // Every column is covered, including the connection and short-circuit texts, so a row appears
    // or vanishes as a whole. Row 0 is left alone because both result kinds use it.
    for (auto& column : m_valueLabels) {
        column[1].SetVisible(!single);
        column[2].SetVisible(!single);
    }
}

void CAppSCI::ShowStoredResult() {
    UpdateResultTable(ValueMode::Stored, -1);
}

// Stored mode looks up the record for the present second winding and the actual taps of the pair,
// and ignores lastPhase. Live mode reads the pending values of the run and leaves the three-phase
// texts untouched.
void CAppSCI::UpdateResultTable(ValueMode mode, int lastPhase) {
    const CMeasDataSCI& store = *theMeasDataSCI;
    if (mode == ValueMode::Stored) {
        const CWindingPair pair = GetPairWindings(g_nSecondWinding);
        const int found = store.FindRecord(g_nSecondWinding, theMeasStatus->GetTap(pair.First),
                                           theMeasStatus->GetTap(pair.Second));
        // No record for this combination of winding and taps: the rows are cleared, so that values
        // from other taps do not stay on the screen.
        if (found < 0) {
            ClearResultTable();
            return;
        }
        const CSCIRecord& record = store.GetRecord(found);
        for (int p = 0; p < SCI_PHASES; ++p) {
            ShowRecordValues(p, record);
        }
        SetThreePhaseTexts(record);
        return;
    }
    // With automatic recording every phase done so far shows; with manual recording the
    // operator records one phase at a time, and only its row follows the run. The drawn table
    // waits for the stored record.
    const bool everyRow = theSetupData->GetAutoRecordingSCI() != 0;
    // The automatic route counts phases only up to the one before lastPhase, the manual route
    // includes it. With lastPhase 2, automatic recording passes 1 and refreshes all rows, while
    // manual recording passes 2 and refreshes row 2 only. With lastPhase 0, automatic recording
    // passes -1.
    const int measured = everyRow ? lastPhase - 1 : lastPhase;
    for (int p = 0; p < SCI_PHASES; ++p) {
        if (everyRow || p == lastPhase) {
            CSCIRecord pending;
            store.GetPendingRecord(pending, p, measured);
            ShowRecordValues(p, pending);
        }
    }
}

// Shows a given slot without any lookup by taps. The connection texts come from the record itself,
// whereas ShowConnectionTexts takes them from the store's current setup.
void CAppSCI::FillResultTable(int slot) {
    const CMeasDataSCI& store = *theMeasDataSCI;
    const CSCIRecord& record = store.GetRecord(slot);
    // For a single-phase record rows 1 and 2 are not written and keep their text; hiding them is
    // left to ShowPhaseRows.
    const int phases = record.SinglePhase != 0 ? 1 : SCI_PHASES;
    for (int p = 0; p < phases; ++p) {
        const auto i = static_cast<size_t>(p);
        m_valueLabels[COL_CONNECTION][i].SetText(store.GetPhaseText2(record, p));
        m_valueLabels[COL_SHORT][i].SetText(store.GetPhaseText(record, p));
        ShowRecordValues(p, record);
    }
    SetThreePhaseTexts(record);
}

void CAppSCI::ShowRunResult() {
    CSCIRecord result;
    // The last phase index is passed as the measured one, so a single pending record serves all
    // rows and the three-phase texts, without needing a stored slot.
    theMeasDataSCI->GetPendingRecord(result, 0, SCI_PHASES - 1);
    for (int p = 0; p < SCI_PHASES; ++p) {
        ShowRecordValues(p, result);
    }
    SetThreePhaseTexts(result);
}

void CAppSCI::ShowRecordValues(int phase, const CSCIRecord& record) {
    const CMeasDataSCI& store = *theMeasDataSCI;
    const auto p = static_cast<size_t>(phase);
    m_valueLabels[COL_VOLTAGE][p].SetText(store.FormatVoltage(record, false, phase));
    m_valueLabels[COL_CURRENT][p].SetText(store.FormatCurrent(record, false, phase, false));
    // The frequency formatter takes no phase, unlike the others here, so the check for a measured
    // phase has to be made at this point. Without it an unmeasured row would show the record's
    // frequency.
    m_valueLabels[COL_FREQUENCY][p].SetText(
        record.IsPhaseMeasured(phase) ? store.FormatFrequency(record, false) : NO_VALUE_TEXT);
    m_valueLabels[COL_IMPEDANCE][p].SetText(store.FormatImpedance(record, false, phase));
    m_valueLabels[COL_EPSILON][p].SetText(store.FormatEpsilon(record, false, phase));
}

// Only measured values are blanked. The connection and short-circuit texts stay, as they describe
// the setup and not a result.
void CAppSCI::ClearPhaseRow(int phase) {
    const auto p = static_cast<size_t>(phase);
    for (const ResultColumn column :
         {COL_VOLTAGE, COL_CURRENT, COL_FREQUENCY, COL_IMPEDANCE, COL_EPSILON}) {
        m_valueLabels[column][p].SetText(NO_VALUE_TEXT);
    }
}

void CAppSCI::ClearResultTable() {
    for (int p = 0; p < SCI_PHASES; ++p) {
        ClearPhaseRow(p);
    }
    m_strThreePhase.fill(NO_VALUE_TEXT);
    InvalidateParameterTable();
}

void CAppSCI::SetThreePhaseTexts(const CSCIRecord& record) {
    const CMeasDataSCI& store = *theMeasDataSCI;
    // The strings are painted by DrawParameterTable and are not held in controls, so a change
    // becomes visible only through the invalidation that follows.
    m_strThreePhase = {store.FormatThreePhaseImpedance(record, false),
                       store.FormatThreePhaseEpsilon(record, false),
                       store.FormatThreePhaseVoltage(record, false)};
    InvalidateParameterTable();
}

void CAppSCI::ClearValues() {
    ClearResultTable();
}

void CAppSCI::RefreshValues() {
    // The run's result is on the screen already: stored, with the list scrolled to it, or
    // refused by a full store.
    if (m_bResultShown) {
        // The flag works once: this call skips both the table and the list, and the next one
        // refreshes them normally. Leaving it set would freeze the screen on the old result.
        m_bResultShown = false;
        return;
    }
    ShowStoredResult();
    RefreshList();
}

// --- The family's display messages.

void CAppSCI::OnDataChanged(uintptr_t what, intptr_t /*item*/) {
    switch (what) {
        case DATA_SETTINGS:
            ShowChangedSettings();
            break;
        // The current label shows what the run drives, not always what was picked.
        case DATA_VOLTAGE:
        case DATA_CURRENT:
        case DATA_FREQUENCY:
            ShowSettings();
            break;
        default:
            break;
    }
}

void CAppSCI::OnViewModeChanged() {
    ShowViewMode();
    // This precedes the list view exit because the table must be repainted in both directions:
    // into the background when the list opens, and in black on white when it closes.
    InvalidateParameterTable();
    if (IsListView()) {
        return;
    }
    // Pending values are shown only while the system is busy with this application's own run. In
    // any other case the stored record for the actual taps is looked up.
    if (theMeasStatus->IsBusy() && IsRunActive()) {
        UpdateResultTable(ValueMode::Live, m_nPhase);
    } else {
        ShowStoredResult();
    }
    ShowRatedValues();
}

// --- Painting.

void CAppSCI::OnPaint(ui::Dc& dc) {
    for (int w = 0; w < 3; ++w) {
        if (theDutData->IsWindingUsed(w)) {
            const ui::Colorref colour = ValueColour(w);
            // The diagram takes one colour per phase; here all three phases of a winding share the
            // winding's value colour.
            const std::array<ui::Colorref, 3> colours{colour, colour, colour};
            DrawWindingDiagramSCI(dc, w, colours);
        }
    }
    DrawParameterTable(dc);
}

void CAppSCI::InvalidateParameterTable() {
    InvalidateTable(kAppSCIScreenSpacerLeft, kAppSCIScreenTableRight);
}

void CAppSCI::DrawParameterTable(ui::Dc& dc) {
    const bool shown = !IsListView();
    const ui::Colorref fore = shown ? ui::kBlack : kDialogBackground;
    const ui::Colorref back = shown ? ui::kWhite : kDialogBackground;
    for (int row = 0; row < kTableRows; ++row) {
        DrawTableCell(dc, TableCell(kAppSCIScreenSpacerLeft, kNameLeft, row), {}, fore, back);
        // Row 0 is the heading and spans the name and value columns. Rows 1 to 3 show parameters 0
        // to 2, and any further rows are drawn as empty cells.
        if (row == 0) {
            DrawTableCell(dc, TableCell(kNameLeft, kAppSCIScreenTableRight, row),
                          LoadLangString(kTextParameters), fore, back);
            continue;
        }
        const bool value = row <= static_cast<int>(kParameterNames.size());
        const auto i = static_cast<size_t>(row - 1);
        DrawTableCell(dc, TableCell(kNameLeft, kValueLeft, row),
                      value ? LoadLangString(kParameterNames[i]) : std::wstring(), fore, back);
        DrawTableCell(dc, TableCell(kValueLeft, kAppSCIScreenTableRight, row),
                      value ? m_strThreePhase[i] : std::wstring(), fore, back);
    }
}

// --- Touch actions.

void CAppSCI::OnLButtonDown(ui::Point p) {
    // The conditions are evaluated left to right, so the tap areas get the touch first and the
    // second-side toggle is tried only if they did not take it. The base class receives the touch
    // in every case.
    if (!IsRemoteMode() && !IsListView() && !theMeasStatus->IsBusy() &&
        !TouchActualTap(*System(), p, m_tapPictures, m_tapLabels)) {
        (void)TouchSecondSide(*System(), p, m_secondSideToggle,
                              {kAppSCIScreenToggleGrowLeft, kAppSCIScreenToggleGrow,
                               kAppSCIScreenToggleGrow, kAppSCIScreenToggleGrow});
    }
    CAppDialog::OnLButtonDown(p);
}

void CAppSCI::OnCommand(int controlId, int code, ui::WindowId from) {
    switch (controlId) {
        case sci_ids::kVoltage:
        case sci_ids::kPickerPicture:
            OnClickedPicker(Picker::Voltage);
            return;
        case sci_ids::kCurrent:
            OnClickedPicker(Picker::Current);
            return;
        case sci_ids::kFrequency:
            OnClickedPicker(Picker::Frequency);
            return;
        default:
            CAppDialog::OnCommand(controlId, code, from);
            return;
    }
}

void CAppSCI::OnClickedPicker(Picker which) {
    // Test values stay fixed during a measurement and under remote control, so no picker opens
    // then.
    if (IsRemoteMode() || theMeasStatus->IsBusy()) {
        return;
    }
    // The rows, the anchors and the value labels below are all indexed by the Picker value, so the
    // three arrays must keep the same order.
    static constexpr std::array<PickerRow, 3> kPickers{{
        {SettingId::Voltage, kUnitVolt, &CSetupData::SetSciVoltage, DATA_VOLTAGE, -1},
        {SettingId::SciCurrent, kUnitAmpere, &CSetupData::SetSciCurrent, DATA_CURRENT, 0},
        {SettingId::SciFrequency, kUnitHertz, &CSetupData::SetSciFrequency, DATA_FREQUENCY, -1},
    }};
    // The frequency picker is anchored to the heading of the frequency column; the other two have
    // anchor controls of their own.
    const std::array<const ui::Static*, 3> anchors{&m_voltageAnchor, &m_currentAnchor,
                                                   &m_headings[COL_FREQUENCY]};
    const std::array<ui::Static*, 3> values{&m_voltageLabel, &m_currentLabel, &m_frequencyLabel};
    const auto i = static_cast<size_t>(which);
    const PickerRow& row = kPickers[i];
    CItemSltn1Dlg picker(*System());
    // The choice is read back from the value label after a successful pick. Otherwise the method
    // returns with the setting unchanged and nothing broadcast.
    if (!picker.Pick(row.setting, anchors[i], values[i], PickerFont::Language,
                     kAppSCIScreenPickerVariant)) {
        return;
    }
    ((*theSetupData).*row.pfnSet)(TextToFloatWithPrefix(values[i]->Text(), row.nUnit));
    // The setting must be stored before this message, because ShowSettings answers it by rereading
    // the settings and replacing the label text, for the current with what TestCurrent returns.
    System()->Broadcast(WM_DATA_CHANGED, row.nChanged, row.nItem);
}
