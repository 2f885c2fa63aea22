// The turns ratio screen: the settings at the top, the connection diagram with its markers,
// the value rows and the drawn value table, the touch actions, and how the screen follows the
// family's messages.
#include <string>
#include <string_view>

#include "apps/family/DialogServices.h"
#include "apps/family/WindingControls.h"
#include "apps/ratio/AppTR.h"
#include "apps/ratio/AppTRIds.h"
#include "editors/dut/DutDlg.h"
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
#include "instrument/meas/TapNames.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/Dc.h"
#include "shell/graph/WindingDiagram.h"
#include "shell/graph/WindingLayout.h"
#include "testrecord/ConnectionTypes.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "testrecord/WindingPair.h"

namespace {

// Heading texts of the drawn table, loaded at each paint of row 0 rather than kept in a member.
constexpr unsigned kTextPhase = 3300;
constexpr unsigned kTextRatioTurn = 3301;
constexpr unsigned kTextDeviation = 3302;
// Four significant digits, trailing zeros stripped.
constexpr uint32_t kRatedVoltageFormat = StrippedDigits(4);
// The page the device editor opens on when a rated voltage is tapped.
constexpr int kDutPageSpecification = 1;

// The dialog's own background: a cell in it is blank.

constexpr int kSpacerLeft = 370;
// Each column ends where the next begins, so moving one edge resizes two columns: the phase column
// runs from 380 to 505, the ratio column from 505 to 605.
constexpr int kPhaseLeft = 380;
constexpr int kRatioLeft = 505;
constexpr int kDeviationLeft = 605;
constexpr int kTableRight = 670;

// The marker points of phases 1 to 3 by diagram kind; the second-side diagram lies 180 pixels
// to the right.
constexpr std::array<std::array<ui::Point, 3>, 4> kMarkerPoints{{
    {{{60, 100}, {123, 135}, {62, 176}}},
    {{{133, 110}, {82, 154}, {30, 110}}},
    {{{74, 100}, {116, 148}, {50, 170}}},
    {{{60, 120}, {123, 135}, {62, 176}}},
}};
// Added to x only. For kind 0 the marker of phase 1 lies at (60, 100) on the first side and at
// (240, 100) on the second.
constexpr int kSecondSideShift = 180;

// The touch areas around the second-side toggle.
constexpr int kToggleGrowLeft = 70;
// Used for the three remaining edges. The area reaches much further on the first edge, by 70
// instead of 10 pixels.
constexpr int kToggleGrow = 10;

}  // namespace

// The result indexes kMarkerPoints directly and so has to stay within 0 to 3. Any connection
// without a case of its own, the arbitrary one included, falls back to 0.
int CAppTR::GetDiagramKind(int code) {
    switch (code) {
        case CONNECTION_D:
            return 1;
        case CONNECTION_Z:
        case CONNECTION_ZN:
            return 2;
        case CONNECTION_SINGLE:
        case CONNECTION_CT_PT:
            return 3;
        default:
            return 0;
    }
}

// --- Creation and layout.

bool CAppTR::OnInitDialog() {
    const bool focus = CAppDialog::OnInitDialog();
    // Has to run before ShowRecordingMode is first called, because that method overwrites the very
    // label whose text is split here.
    TranslateTexts();
    Layout();
    InitList();
    ShowViewMode();
    RefreshAll();
    ShowStoredResult();
    return focus;
}

// Splits the recording label's text into a common lead (part 0) and one part for each recording
// mode (1 to 3), from which ShowRecordingMode puts the label together. The parts are emptied
// first, so nothing of an earlier text survives the split.
void CAppTR::TranslateTexts() {
    m_strRecording = {};
    (void)SplitText(m_recordingLabel.Text(), m_strRecording, kPartSeparator);
}

void CAppTR::Layout() {
    m_voltageLabel.SetFont(g_aFont16Bold[1]);
    m_frequencyLabel.SetFont(g_aFont16Bold[1]);
    for (ui::Static& label : m_ratedVoltageLabels) {
        label.SetFont(g_aFont16[1]);
    }
    for (size_t c = 0; c < m_headings.size(); ++c) {
        m_headings[c].SetFont(g_aFont16Bold[1]);
        for (ui::Static& label : m_valueLabels[c]) {
            label.SetFont(g_aFont16[1]);
        }
    }
    m_recordingLabel.SetFont(g_aFont16[1]);
    m_list.SetFont(g_aFont16[1]);
    // Phase -1 only positions the markers; their visibility stays as it is.
    PlacePhaseMarkers(-1, false);
}

// --- The settings.

void CAppTR::ShowSettings() {
    ShowTapChangers(m_tapPictures, m_tapLabels, PlaceWindingStatus);
    UpdateSecondSideIcon();
    m_voltageLabel.SetText(theSetupData->FormatSetting(SettingId::Voltage));
    m_frequencyLabel.SetText(theSetupData->FormatFrequency());
}

void CAppTR::UpdateSecondSideIcon() {
    // Winding index 2 is the third winding: without it there is no other second side to switch to.
    // The toggle also goes while a run is on, when OnTouch would ignore it anyway.
    m_secondSideToggle.SetVisible(theDutData->IsWindingUsed(2) && !theMeasStatus->IsBusy());
}

void CAppTR::ShowCurrentTaps() {
    ShowActualTapNames(m_tapLabels);
}

void CAppTR::ShowRatedValues() {
    const CDutData& dut = *theDutData;
    // The first label belongs to the primary, the second to whichever winding is the second side
    // at the moment, so the labels have to be refilled when that side changes.
    const std::array<int, 2> windings{0, SecondSideWinding()};
    for (size_t i = 0; i < windings.size(); ++i) {
        ui::Static& label = m_ratedVoltageLabels[i];
        const int w = windings[i];
        // Without known voltages, or for an unused winding, the label is hidden instead of showing
        // a placeholder. The other label is still handled.
        if (!dut.GetVoltagesAvailable() || !dut.IsWindingUsed(w)) {
            label.SetVisible(false);
            continue;
        }
        // A negative tap counts as unknown only on a winding with a tap changer, which then shows
        // a question mark. Without a tap changer the voltage is worked out whatever the tap says.
        const int tap = theMeasStatus->GetTap(w);
        // A tap outside the defined ones gives no value ("--.-"), as the stored results do.
        const std::wstring voltage =
            dut.HasTapChanger(w) && tap < 0
                ? std::wstring(L"?")
                : ValueUnitFloatText(GetRatedWindingVoltage(dut, w, tap), kRatedVoltageFormat,
                                     prefixmode::kAuto, kUnitVolt);
        label.SetText(dut.GetWindingName(w) + L": " + voltage);
        label.SetVisible(true);
    }
}

void CAppTR::ShowRecordingMode() {
    const CSetupData& setup = *theSetupData;
    // Index into the split label parts: 3 manual, 1 automatic, 2 automatic with compensation. The
    // compensation setting is ignored for manual recording, just as StartMeasurement requests
    // compensation only together with automatic recording.
    size_t mode = 3;
    if (setup.GetAutoRecordingTR() != 0) {
        mode = setup.GetMeasComp() != 0 ? 2 : 1;
    }
    m_recordingLabel.SetText(m_strRecording[0] + m_strRecording[mode]);
}

// --- Connection texts and value rows.

void CAppTR::ShowConnectionTexts() {
    // Reads the names and the single-phase mark from the store, so SetupConnections calls it after
    // BuildNames and SetSinglePhase. Called earlier, it would show the texts of the previous
    // connection.
    const CMeasDataTR& store = *theMeasDataTR;
    const bool single = store.IsSinglePhase();
    auto& texts = m_valueLabels[COL_CONNECTION];
    for (size_t p = 0; p < texts.size(); ++p) {
        texts[p].SetText(single && p > 0 ? std::wstring()
                                         : store.GetWindingText(static_cast<int>(p)));
    }
    ShowPhaseRows();
}

void CAppTR::ShowPhaseRows() {
    const bool single = theMeasDataTR->IsSinglePhase();
    // Row 0 is left alone, as every result has a first phase. The drawn table is not made of
    // controls and depends on the same single-phase mark, hence the repaint below.
    for (auto& column : m_valueLabels) {
        column[1].SetVisible(!single);
        column[2].SetVisible(!single);
    }
    InvalidateValueTable();
}

void CAppTR::ShowStoredResult() {
    ShowRatioValues(ValueMode::Stored, -1);
}

// Fills the rows from one of two sources. Stored looks up a record for each phase under the
// current winding pair and taps and ignores phaseCounter; any other mode formats the store's
// pending values, for the rows the recording mode allows.
void CAppTR::ShowRatioValues(ValueMode mode, int phaseCounter) {
    const CMeasDataTR& store = *theMeasDataTR;
    const CMeasStatus& status = *theMeasStatus;
    if (mode == ValueMode::Stored) {
        const int tapA = status.GetTap(0);
        const int tapB = status.GetTap(SecondSideWinding());
        for (int p = 0; p < TR_PHASES; ++p) {
            // Each phase is looked up by itself, so a tap position with only some phases recorded
            // shows those and clears the remaining rows.
            const int found = store.FindRecord(g_nSecondWinding, tapA, tapB, p, true);
            if (found >= 0) {
                ShowRecordValues(p, store.GetRecord(found), mode);
            } else {
                ClearPhaseRow(p);
            }
        }
        return;
    }
    // Automatic recording and the arbitrary route take every phase in one go; with manual
    // recording the operator records one phase at a time, and only that row follows the run.
    const bool everyRow = theSetupData->GetAutoRecordingTR() != 0 || store.IsResultModeFlagSet();
    // Highest phase index the pending record may draw on. When every row follows, the counter is
    // one ahead of it: counter 2 gives index 1. In manual recording the counter is itself the row,
    // so counter 1 fills the second row only, and a counter of 3 matches no row.
    const int lastPhase = everyRow ? phaseCounter - 1 : phaseCounter;
    for (int p = 0; p < TR_PHASES; ++p) {
        if (everyRow || p == phaseCounter) {
            CTRRecord pending;
            store.GetPendingRecord(pending, p, lastPhase);
            ShowRecordValues(p, pending, mode);
        }
    }
}

// Shows the slots AddRecord handed back. StoreRecord presets them to -1, so a phase that got no
// slot fails the range check and its row is cleared. For a single-phase result only the first row
// is touched.
void CAppTR::ShowStoredValues(int slot0, int slot1, int slot2, bool singlePhase) {
    const std::array<int, TR_PHASES> slots{slot0, slot1, slot2};
    const int phases = singlePhase ? 1 : TR_PHASES;
    for (int p = 0; p < phases; ++p) {
        const int slot = slots[static_cast<size_t>(p)];
        if (slot >= 0 && slot < TR_RECORD_COUNT) {
            ShowRecordValues(p, theMeasDataTR->GetRecord(slot), ValueMode::Stored);
        } else {
            ClearPhaseRow(p);
        }
    }
}

// Writes one row. The value labels are filled in every mode, but the drawn turns ratio and
// deviation, their flags and the markers change only for a stored record. During a run the drawn
// table therefore keeps the placeholders that ClearValues put there at the start.
void CAppTR::ShowRecordValues(int phase, const CTRRecord& record, ValueMode mode) {
    const CMeasDataTR& store = *theMeasDataTR;
    const auto p = static_cast<size_t>(phase);
    m_valueLabels[COL_RAW][p].SetText(store.FormatRatioRaw(record, false));
    m_valueLabels[COL_VOLTS][p].SetText(store.FormatRatioVolts(record, false));
    m_valueLabels[COL_CURRENT][p].SetText(store.FormatCurrent(record, false, false));
    SetPhaseFlag(phase, CMeasDataTR::IsPhaseOutOfTolerance(record));
    m_valueLabels[COL_PHASE][p].SetText(store.FormatPhase(record, false, false));
    m_valueLabels[COL_DEVIATION][p].SetText(store.FormatVoltsDeviation(record, false));
    if (mode != ValueMode::Stored) {
        return;
    }
    // One verdict colours both drawn columns and decides on the markers. The phase angle has its
    // own check above and its own flag.
    const bool out = store.IsRatioOutOfTolerance(record);
    m_strTurnsRatio[p] = store.FormatRatioTurns(record, false);
    m_abRatioOut[p] = out ? 1 : 0;
    m_strTurnsDeviation[p] = store.FormatRatioDeviation(record, false);
    m_abDeviationOut[p] = out ? 1 : 0;
    InvalidateValueTable();
    // The markers need known device voltages, the same condition under which DrawValueCell paints
    // a value red, so table and diagram agree.
    PlacePhaseMarkers(phase, out && theDutData->GetVoltagesAvailable());
}

// Undoes everything ShowRecordValues can set for a phase, including the drawn texts, flags and
// markers that only a stored record sets. A new item shown there has to be reset here too, or it
// would outlive its result.
void CAppTR::ClearPhaseRow(int phase) {
    const auto p = static_cast<size_t>(phase);
    for (const ValueColumn column : {COL_RAW, COL_VOLTS, COL_CURRENT, COL_PHASE, COL_DEVIATION}) {
        m_valueLabels[column][p].SetText(NO_VALUE_TEXT);
    }
    SetPhaseFlag(phase, false);
    m_abRatioOut[p] = 0;
    m_abDeviationOut[p] = 0;
    m_strTurnsRatio[p] = NO_VALUE_TEXT;
    m_strTurnsDeviation[p] = NO_VALUE_TEXT;
    InvalidateValueTable();
    PlacePhaseMarkers(phase, false);
}

void CAppTR::SetPhaseFlag(int phase, bool out) {
    const auto p = static_cast<size_t>(phase);
    // Acts only on a change, so live updates with an unchanged verdict cause no extra repaint.
    // OnCtlColor picks the colour from this flag when the label is painted.
    if ((m_abPhaseOut[p] != 0) != out) {
        m_abPhaseOut[p] = out ? 1 : 0;
        // The text may stay the same while its colour changes.
        m_valueLabels[COL_PHASE][p].Invalidate();
    }
}

void CAppTR::ClearValues() {
    for (int p = 0; p < TR_PHASES; ++p) {
        ClearPhaseRow(p);
    }
}

void CAppTR::RefreshValues() {
    // A result just stored is on the screen already, with the list scrolled to it.
    if (m_bJustStored) {
        // Good for a single refresh: StoreRecord sets the flag, the next refresh uses it up, and
        // the one after reads the store again. Entering UI_INITIALIZE drops it as well.
        m_bJustStored = false;
        return;
    }
    ShowStoredResult();
    RefreshList();
}

// Moves all six markers at every call, because the connections or the second side may have changed
// since the last one. Visibility changes only for the given phase, on both sides at once; a phase
// outside 0 to 2 changes none.
void CAppTR::PlacePhaseMarkers(int phase, bool show) {
    const CDutData& dut = *theDutData;
    const std::array<int, 2> kinds{GetDiagramKind(dut.GetConnection(0)),
                                   GetDiagramKind(dut.GetConnection(SecondSideWinding()))};
    for (size_t side = 0; side < kinds.size(); ++side) {
        const auto& points = kMarkerPoints[static_cast<size_t>(kinds[side])];
        const int shift = side == 0 ? 0 : kSecondSideShift;
        for (size_t p = 0; p < points.size(); ++p) {
            // Markers 0 to 2 belong to the first side, 3 to 5 to the second. Side 1 with p = 1 is
            // marker 4, which for kind 0 lands at (123 + 180, 135), that is (303, 135).
            m_markers[side * 3 + p].SetPos({points[p].x + shift, points[p].y});
        }
    }
    if (phase >= 0 && phase < TR_PHASES) {
        m_markers[static_cast<size_t>(phase)].SetVisible(show);
        m_markers[static_cast<size_t>(phase) + 3].SetVisible(show);
    }
}

// --- The family's display messages.

void CAppTR::OnDataChanged(uintptr_t what, intptr_t item) {
    switch (what) {
        case DATA_SETTINGS:
            ShowChangedSettings();
            break;
        case DATA_RES_RESULTS:
            // The item is used as a winding index here, so its range is checked before
            // IsWindingShown sees it.
            if (item >= 0 && item < 3 && IsWindingShown(static_cast<int>(item))) {
                Invalidate(GetWindingSymbolRect(static_cast<int>(item)));
            }
            break;
        case DATA_VOLTAGE:
            ShowSettings();
            break;
        default:
            break;
    }
}

void CAppTR::OnViewModeChanged() {
    ShowViewMode();
    InvalidateValueTable();
    // The rows and rated voltages are refilled only on leaving the list view; the repaint above is
    // needed both ways, as the table is blanked in the list view.
    if (!IsListView()) {
        ShowStoredResult();
        ShowRatedValues();
    }
}

// --- Painting.

void CAppTR::OnPaint(ui::Dc& dc) {
    for (int w = 0; w < 3; ++w) {
        if (theDutData->IsWindingUsed(w)) {
            const ui::Colorref colour = ValueColour(w);
            const std::array<ui::Colorref, 3> colours{colour, colour, colour};
            DrawWindingDiagramTR(dc, w, colours);
        }
    }
    // Called even when the table is hidden: its cells are then filled with the dialog's
    // background, which wipes whatever was drawn there before.
    DrawValueTable(dc);
    m_arbitraryPicture.SetVisible(theDutData->IsThreePhaseArbitrary(0));
}

// Decides between real and blank cells for the whole table. Besides the list view, a device that
// needs the arbitrary-phase route hides it.
bool CAppTR::IsValueTableShown() {
    return !IsListView() && !theDutData->NeedsArbitraryPhase();
}

// Needed after each change of a drawn text or flag, since these cells have no control that would
// repaint itself.
void CAppTR::InvalidateValueTable() {
    InvalidateTable(kSpacerLeft, kTableRight);
}

void CAppTR::DrawValueTable(ui::Dc& dc) {
    // Row 0 holds the headings and row n the phase with index n - 1, which is why the cell methods
    // subtract one.
    for (int row = 0; row < kTableRows; ++row) {
        DrawSpacerCell(dc, row);
        DrawPhaseCell(dc, row);
        DrawRatioCell(dc, row);
        DrawDeviationCell(dc, row);
    }
}

void CAppTR::DrawSpacerCell(ui::Dc& dc, int row) {
    const bool shown = IsValueTableShown();
    DrawTableCell(dc, TableCell(kSpacerLeft, kPhaseLeft, row), {},
                  shown ? ui::kBlack : kDialogBackground, shown ? ui::kWhite : kDialogBackground);
}

void CAppTR::DrawPhaseCell(ui::Dc& dc, int row) {
    // In a single-phase result the rows of the other phases lose only their text here; the cell
    // itself stays white. DrawValueCell, in contrast, blanks such rows completely.
    const bool shown = IsValueTableShown();
    std::wstring text;
    if (row == 0) {
        text = LoadLangString(kTextPhase);
    } else if (row <= TR_PHASES && (row == 1 || !theMeasDataTR->IsSinglePhase())) {
        text = theMeasDataTR->GetPhaseText(row - 1);
    }
    DrawTableCell(dc, TableCell(kPhaseLeft, kRatioLeft, row), text,
                  shown ? ui::kBlack : kDialogBackground, shown ? ui::kWhite : kDialogBackground);
}

namespace {

// A value cell of the ratio or deviation column: blank where the table is not shown and in the
// rows a single-phase result has not; red for a phase out of tolerance when the device's
// voltages are known.
void DrawValueCell(ui::Dc& dc, const ui::Rect& rect, int row, unsigned headerId,
                   const std::array<std::wstring, 3>& texts, const std::array<uint8_t, 3>& flags,
                   bool tableShown) {
    bool shown = tableShown;
    std::wstring text;
    bool out = false;
    if (row == 0) {
        text = LoadLangString(headerId);
    } else if (row <= TR_PHASES) {
        const auto p = static_cast<size_t>(row - 1);
        shown = shown && (row == 1 || !theMeasDataTR->IsSinglePhase());
        text = texts[p];
        // The flag alone is not enough: it is kept even when the device's voltages are unknown,
        // and the value is then drawn in black.
        out = flags[p] != 0 && theDutData->GetVoltagesAvailable();
    }
    if (!shown) {
        // Text and fill share the background colour, so the text need not be emptied to disappear.
        CWindingPairDialog::DrawTableCell(dc, rect, text, kDialogBackground, kDialogBackground);
        return;
    }
    CWindingPairDialog::DrawTableCell(dc, rect, text, out ? ui::kRed : ui::kBlack, ui::kWhite);
}

}  // namespace

void CAppTR::DrawRatioCell(ui::Dc& dc, int row) {
    DrawValueCell(dc, TableCell(kRatioLeft, kDeviationLeft, row), row, kTextRatioTurn,
                  m_strTurnsRatio, m_abRatioOut, IsValueTableShown());
}

void CAppTR::DrawDeviationCell(ui::Dc& dc, int row) {
    DrawValueCell(dc, TableCell(kDeviationLeft, kTableRight, row), row, kTextDeviation,
                  m_strTurnsDeviation, m_abDeviationOut, IsValueTableShown());
}

ui::CtlColor CAppTR::OnCtlColor(ui::Dc& dc, ui::Window& control) {
    // The base class goes first so that the text colour set below is the last one and holds. Its
    // result is returned unchanged, and controls other than the three phase labels keep the base
    // class's colours.
    const ui::CtlColor colour = CAppDialog::OnCtlColor(dc, control);
    for (size_t p = 0; p < m_abPhaseOut.size(); ++p) {
        if (&control == &m_valueLabels[COL_PHASE][p]) {
            dc.SetTextColor(m_abPhaseOut[p] != 0 ? ui::kRed : ui::kBlack);
        }
    }
    return colour;
}

// --- Touch actions.

void CAppTR::OnLButtonDown(ui::Point p) {
    OnTouch(p);
    CAppDialog::OnLButtonDown(p);
}

void CAppTR::OnRButtonDown(ui::Point p) {
    OnTouch(p);
    CAppDialog::OnRButtonDown(p);
}

void CAppTR::OnTouch(ui::Point p) {
    // Taps and second side stay fixed under remote control, in the list view and during a run. The
    // callers pass the touch on to the base class regardless.
    if (IsRemoteMode() || IsListView() || theMeasStatus->IsBusy()) {
        return;
    }
    // One touch triggers at most one of the two actions: the toggle is tried only if the tap
    // pictures did not take the point.
    if (!TouchActualTap(*System(), p, m_tapPictures, m_tapLabels)) {
        (void)TouchSecondSide(*System(), p, m_secondSideToggle,
                              {kToggleGrowLeft, kToggleGrow, kToggleGrow, kToggleGrow});
    }
}

// A tap on the voltage, the frequency or the picture opens the same choice. The two rated voltage
// labels need consecutive ids, as the second case is the first id plus one.
void CAppTR::OnCommand(int controlId, int code, ui::WindowId from) {
    switch (controlId) {
        case tr_ids::kVoltage:
        case tr_ids::kFrequency:
        case tr_ids::kVoltagePicture:
            PickTestVoltage(m_voltageCaption, m_voltageLabel);
            return;
        case tr_ids::kFirstRatedVoltage:
        case tr_ids::kFirstRatedVoltage + 1:
            OnClickedRatedVoltage();
            return;
        default:
            CAppDialog::OnCommand(controlId, code, from);
            return;
    }
}

void CAppTR::OnClickedRatedVoltage() {
    // The definition may not change under a running measurement: the main dialog keeps its
    // definition buttons disabled while busy, and this way in is held to the same rule.
    if (IsRemoteMode() || theMeasStatus->IsBusy()) {
        return;
    }
    CDutDlg editor(*System());
    (void)editor.Run(kDutPageSpecification);
}
