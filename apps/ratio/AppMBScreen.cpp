// The magnetic balance screen: the settings at the top and bottom, the value table under the
// bar diagram of the three injections, the imbalance evaluation drawn over it, the pickers, and
// how the screen follows the family's messages.
#include <algorithm>
#include <cmath>
#include <string>

#include "apps/family/DialogServices.h"
#include "apps/family/WindingControls.h"
#include "apps/ratio/AppMB.h"
#include "apps/ratio/AppMBIds.h"
#include "foundation/ConnectionCodes.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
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
#include "shell/popups/ItemSltn2Dlg.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataMB.h"

namespace {

constexpr int kPickerVariant = 1;
constexpr int kMiddlePhaseChoices = 3;
constexpr int kMiddlePhaseButtonWidth = 200;
constexpr int kMiddlePhaseWidthPercent = 350;

constexpr ui::Colorref kSuppliedBar = ui::Rgb(198, 196, 235);
constexpr ui::Colorref kRunningBar = ui::Rgb(255, 0, 0);
constexpr ui::Colorref kInducedBar = ui::Rgb(51, 0, 153);
constexpr ui::Colorref kBalanced = kInducedBar;
constexpr ui::Colorref kImbalanced = ui::Rgb(255, 0, 0);

// The diagram: three groups side by side, each with a column per leg.
constexpr int kGroupStep = 220;
// Within a group the bars start at 33, 100 and 167 and are 30 wide, so they end at 197, inside the
// base line that runs from 20 to 210. A change of one of these widths has to keep that fit.
constexpr int kLegStep = 67;
constexpr int kBarLeft = 33;
constexpr int kBarWidth = 30;
constexpr int kBaseLineLeft = 20;
constexpr int kBaseLineWidth = 190;
// Each separator stands midway in the gap between two base lines: the first line ends at 210 and
// the second starts at 240, which gives 225; 430 and 460 give 445.
constexpr std::array<int, 2> kSeparators{225, 445};
constexpr int kSeparatorTop = 70;
constexpr int kSeparatorBottom = 320;
constexpr ui::Rect kDiagramArea{10, 50, 670, 310};

// Where the evaluation's markers rest: over the supplied bar of group 0, and between groups 1
// and 2.
constexpr ui::Point kMarker0{102, 190};
// Indexed like kComparisons: entry i is the x of the marker for comparison i. The last two share
// 434, so only the height tells them apart.
constexpr std::array<int, 3> kMarkerLeft{kMarker0.x, 434, 434};
constexpr int kMarkerHalfHeight = 10;

// The legs' leftmost columns.
int LegOf(int injection, int reading) {
    // A reading's number is not its place on the screen, because the supplied leg is always
    // reading 0. The search inverts MbPositionOfColumn by trying each leg until one maps to the
    // reading; a reading that no leg maps to lands on the left leg.
    for (int leg = 0; leg < 3; ++leg) {
        if (MbPositionOfColumn(injection, leg) == reading) {
            return leg;
        }
    }
    return 0;
}

// The x of a bar's left edge, for example injection 1 on the right leg: 33 + 220 + 2 * 67 = 387.
int BarLeft(int injection, int reading) {
    return kBarLeft + kGroupStep * injection + kLegStep * LegOf(injection, reading);
}

// The full column of a bar, from 0 to 100 %. DrawDiagram clears this whole area before it draws a
// shorter bar into it.
ui::Rect BarArea(int injection, int reading) {
    const int left = BarLeft(injection, reading);
    return {left, CAppMB::kBarFull, left + kBarWidth, CAppMB::kBarBase};
}

// Takes only the left, right and bottom edges from the area; `top` replaces the area's own top,
// which stands for 100 %. The saved state gives the caller its pen and brush back.
void DrawBar(ui::Dc& dc, const ui::Rect& area, int top, ui::Colorref colour) {
    ui::DcState keep(dc);
    dc.SelectPen(ui::Pen{ui::kBlack});
    dc.SelectBrush(ui::Brush{colour});
    dc.Rectangle({area.left, top, area.right, area.bottom});
}

void DrawBaseLines(ui::Dc& dc) {
    ui::DcState keep(dc);
    dc.SelectPen(ui::Pen{ui::kBlack});
    for (int j = 0; j < MB_INJECTIONS; ++j) {
        const int left = kBaseLineLeft + kGroupStep * j;
        dc.MoveTo(left, CAppMB::kBarBase);
        dc.LineTo(left + kBaseLineWidth, CAppMB::kBarBase);
    }
    for (const int x : kSeparators) {
        dc.MoveTo(x, kSeparatorTop);
        dc.LineTo(x, kSeparatorBottom);
    }
}

size_t At(int i) {
    return static_cast<size_t>(i);
}

// The cell is (injection, reading), the same order as in kComparisons and in the record's Ratio
// array.
float RatioOf(const CMBRecord& record, std::pair<int, int> cell) {
    return record.Ratio[At(cell.first)][At(cell.second)];
}

}  // namespace

// --- The evaluation.

std::optional<int> CAppMB::BarTop(float ratio) {
    // The check comes before the conversion to int, which has no defined result for a NaN or an
    // infinite value.
    if (!IsDefinedFloat(ratio) || !std::isfinite(ratio)) {
        return std::nullopt;
    }
    // The percentage is cut, not rounded, to whole pixels: 0.456 gives 45.6, then 45, and a top of
    // 205. A ratio of 1.2 is clamped and gives 150, the top of a full bar.
    const float percent = std::clamp(ratio, 0.0f, 1.0f) * 100.0f;
    return kBarBase - static_cast<int>(percent);
}

std::optional<CAppMB::Finding> CAppMB::Compare(const CMBRecord& record,
                                               const Comparison& comparison, float threshold) {
    const float a = RatioOf(record, comparison.a);
    const float b = RatioOf(record, comparison.b);
    const std::optional<int> topA = BarTop(a);
    const std::optional<int> topB = BarTop(b);
    if (!topA || !topB) {
        return std::nullopt;
    }
    // Equal to the threshold still counts as balanced.
    return Finding{*topA, *topB, std::fabs(a - b) > threshold};
}

// --- Creation and layout.

bool CAppMB::OnInitDialog() {
    // The order matters: InitList has to set up the result list before RefreshAll, which ends by
    // refilling it, and Layout puts the markers at rest before RefreshAll may move and show them.
    const bool focus = CRatioAppDialog::OnInitDialog();
    Layout();
    InitList();
    ShowViewMode();
    RefreshAll();
    return focus;
}

void CAppMB::Layout() {
    for (ui::Static* label : {&m_voltageLabel, &m_frequencyLabel, &m_notice}) {
        label->SetFont(g_aFont16Bold[1]);
    }
    for (ui::Static* label : {&m_thresholdCaption, &m_thresholdLabel, &m_tapLabel}) {
        label->SetFont(g_aFont16[1]);
    }
    for (size_t j = 0; j < MB_INJECTIONS; ++j) {
        // The name of the supplied leg is bold in its group. The column depends on the injection
        // alone, so the fonts are set once and stay right when the phase names change.
        const size_t supplied = At(MbAppliedColumn(static_cast<int>(j)));
        for (size_t leg = 0; leg < 3; ++leg) {
            m_nameLabels[j][leg].SetFont(leg == supplied ? g_aFont16Bold[1] : g_aFont16[1]);
        }
        for (ui::Static& label : m_voltageLabels[j]) {
            label.SetFont(g_aFont16[1]);
        }
        for (ui::Static& label : m_percentLabels[j]) {
            label.SetFont(g_aFont16Bold[1]);
        }
        m_currentLabels[j].SetFont(g_aFont16[1]);
    }
    m_list.SetFont(g_aFont16[1]);
    PlaceMarkers();
}

void CAppMB::ShowViewMode() {
    m_list.SetVisible(IsListView());
}

// ApplyMiddlePhase comes before the values because it gives the store its connection and middle
// phase, and because it hides the percentages and markers, which ShowValues then shows again where
// a stored record has them.
void CAppMB::RefreshAll() {
    ShowSettings();
    ApplyMiddlePhase();
    // During a run the table shows the run.
    if (!IsRunActive()) {
        ShowValues(ValueMode::Stored);
    }
    UpdateResults();
}

// --- The settings.

void CAppMB::ShowSettings() {
    const CSetupData& setup = *theSetupData;
    m_voltageLabel.SetText(setup.FormatSetting(SettingId::Voltage));
    m_frequencyLabel.SetText(setup.FormatFrequency());
    m_thresholdLabel.SetText(setup.FormatSetting(SettingId::ImbalanceThreshold));
    // Without a tap changer on winding 0 the tap controls are hidden, and OnClickedTap ignores
    // them on the same condition. The tap name is still written, so the label is current when it
    // appears again.
    const bool taps = theDutData->HasTapChanger(0);
    m_tapPicture.SetVisible(taps);
    m_tapLabel.SetVisible(taps);
    ShowCurrentTap();
}

void CAppMB::ShowCurrentTap() {
    std::wstring name;
    GetCurrentTapName(*theMeasStatus, name, 0);
    m_tapLabel.SetText(name);
}

void CAppMB::ApplyMiddlePhase() {
    m_notice.SetVisible(!IsThreePhaseDut());
    if (!IsThreePhaseDut()) {
        HideDiagramControls();
    } else {
        // The store must know the mode before ShowPhaseNames runs, as the names shown are read
        // back from the store.
        theMeasDataMB->SetMode(theDutData->GetConnection(0), theSetupData->GetMiddlePhase());
        ShowPhaseNames();
    }
    Invalidate();
}

// --- The value table.

void CAppMB::ShowPhaseNames() {
    const CMeasDataMB& store = *theMeasDataMB;
    for (auto& group : m_nameLabels) {
        for (size_t leg = 0; leg < group.size(); ++leg) {
            // Every group gets the same three names in the order of the legs; which leg is
            // supplied shows only in the font that Layout chose.
            group[leg].SetText(store.GetName(static_cast<int>(leg)));
        }
    }
    ShowDiagramControls();
}

void CAppMB::ShowDiagramControls() {
    for (size_t j = 0; j < MB_INJECTIONS; ++j) {
        for (ui::Static& label : m_nameLabels[j]) {
            label.SetVisible(true);
        }
        m_injectionPictures[j].SetVisible(true);
        // The markers belong to the comparisons, not to the injections; one loop serves both
        // because there are three of each.
        m_markers[j].SetVisible(false);
    }
    ShowPercentLabels(false);
}

void CAppMB::HideDiagramControls() {
    for (size_t j = 0; j < MB_INJECTIONS; ++j) {
        for (size_t k = 0; k < MB_POSITIONS; ++k) {
            m_nameLabels[j][k].SetVisible(false);
            m_voltageLabels[j][k].SetVisible(false);
        }
        m_currentLabels[j].SetVisible(false);
        m_injectionPictures[j].SetVisible(false);
        m_markers[j].SetVisible(false);
    }
    ShowPercentLabels(false);
}

void CAppMB::ShowPercentLabels(bool show) {
    for (auto& group : m_percentLabels) {
        for (ui::Static& label : group) {
            label.SetVisible(show);
        }
    }
}

// Records are looked up by the tap of winding 0, so a change of tap alone can switch the table,
// the diagram and the evaluation to another record.
int CAppMB::RecordOfCurrentTap() {
    return theMeasDataMB->FindRecord(theMeasStatus->GetTap(0));
}

void CAppMB::ShowValues(ValueMode mode) {
    CMeasDataMB& store = *theMeasDataMB;
    if (mode == ValueMode::Stored) {
        const int slot = RecordOfCurrentTap();
        // FormatRecordTable fills the voltages and currents only, so the percentages are added
        // here. Their index is one less than the reading, as reading 0 has none. Without a record
        // for the tap the table is emptied instead.
        if (slot >= 0) {
            FormatRecordTable(slot);
            const CMBRecord& record = store.GetRecord(slot);
            for (int j = 0; j < MB_INJECTIONS; ++j) {
                for (int k = 1; k < MB_POSITIONS; ++k) {
                    m_percentLabels[At(j)][At(k - 1)].SetText(
                        store.FormatPercent(record, false, j, k));
                }
            }
            ShowPercentLabels(IsThreePhaseDut());
            ShowMarkers();
        } else {
            ClearValues();
        }
        return;
    }
    // A live call evaluates the readings so far into a temporary record and writes one cell,
    // leaving the others as earlier steps filled them. At step code 20 automatic recording writes
    // cell (1, 2), just finished, and manual recording cell (2, 0). At step code 0 automatic
    // recording has nothing to write yet.
    CMBRecord local;
    store.Evaluate(local, m_nStepCode);
    if (const auto cell = LiveCell(m_nStepCode, theSetupData->GetAutoRecordingMB() != 0)) {
        ShowCell(local, cell->first, cell->second);
    }
}

void CAppMB::ShowCell(const CMBRecord& record, int injection, int reading) {
    const CMeasDataMB& store = *theMeasDataMB;
    const size_t j = At(injection);
    m_voltageLabels[j][At(reading)].SetText(
        store.FormatVoltage(record, false, injection, reading, 0));
    // The supplied phase is the reference of the percentages, so its reading fills the current
    // label of the injection in place of a percentage.
    if (reading == 0) {
        m_currentLabels[j].SetText(store.FormatCurrent(record, false, injection, 0));
    } else {
        m_percentLabels[j][At(reading - 1)].SetText(
            store.FormatPercent(record, false, injection, reading));
    }
}

void CAppMB::FormatRecordTable(int slot) {
    const CMeasDataMB& store = *theMeasDataMB;
    const CMBRecord& record = store.GetRecord(slot);
    // The texts are set for every connection but shown only for those the test applies to.
    // StoreRecord also calls this for a new record, which is why visibility is settled here and
    // not left to ShowValues.
    const bool shown = IsThreePhaseDut();
    for (int j = 0; j < MB_INJECTIONS; ++j) {
        for (int k = 0; k < MB_POSITIONS; ++k) {
            ui::Static& label = m_voltageLabels[At(j)][At(k)];
            label.SetText(store.FormatVoltage(record, false, j, k, 0));
            label.SetVisible(shown);
        }
        m_currentLabels[At(j)].SetText(store.FormatCurrent(record, false, j, 0));
        m_currentLabels[At(j)].SetVisible(shown);
    }
}

void CAppMB::ClearValues() {
    const bool shown = IsThreePhaseDut();
    for (size_t j = 0; j < MB_INJECTIONS; ++j) {
        for (ui::Static& label : m_voltageLabels[j]) {
            label.SetText(NO_VALUE_TEXT);
            label.SetVisible(shown);
        }
        for (ui::Static& label : m_percentLabels[j]) {
            label.SetText(NO_VALUE_TEXT);
        }
        m_currentLabels[j].SetText(NO_VALUE_TEXT);
        m_currentLabels[j].SetVisible(shown);
    }
    PlaceMarkers();
    ShowPercentLabels(false);
    // Both codes go back to -1 so that step 0 of the next run differs from the last one shown;
    // otherwise OnProgress could take it for a step already on the screen. StartRun relies on this
    // call.
    m_nStepCode = -1;
    m_nShownStepCode = -1;
    Invalidate();
}

// ShowMarkers moves a marker to the height of its finding; this undoes the move, so a cleared
// screen keeps no trace of the last evaluation.
void CAppMB::PlaceMarkers() {
    for (size_t i = 0; i < m_markers.size(); ++i) {
        m_markers[i].SetPos({kMarkerLeft[i], kMarker0.y});
        m_markers[i].SetVisible(false);
    }
}

void CAppMB::RefreshValues() {
    ShowValues(ValueMode::Stored);
    // With a stored record ShowValues changes controls only; the bars and the evaluation lines are
    // painted, so they need this repaint to follow.
    Invalidate();
}

// --- Painting.

void CAppMB::OnPaint(ui::Dc& dc) {
    // The evaluation is drawn second because DrawDiagram fills the columns of the induced bars and
    // would wipe out lines drawn before it.
    DrawDiagram(dc);
    DrawResults(dc);
}

void CAppMB::DrawDiagram(ui::Dc& dc) {
    const bool busy = IsRunActive();
    if (!IsThreePhaseDut()) {
        if (!busy) {
            dc.FillRect(kDiagramArea, kDialogBackground);
        }
        return;
    }
    // Declared out here because `record` may point to it until the bars are drawn. With neither a
    // run nor a stored record the pointer stays null, and the diagram shows the supplied bars at
    // full height and no induced ones.
    CMBRecord local;
    const CMBRecord* record = nullptr;
    if (busy) {
        theMeasDataMB->Evaluate(local, m_nStepCode);
        record = &local;
    } else if (const int slot = RecordOfCurrentTap(); slot >= 0) {
        record = &theMeasDataMB->GetRecord(slot);
    }
    for (int j = 0; j < MB_INJECTIONS; ++j) {
        // The injection in progress shows its supplied bar red.
        const bool running = busy && m_nStepCode >= 10 * j && m_nStepCode <= 10 * j + 9 &&
                             m_nStepCode <= kLastShownStep;
        // The supplied bar is 100 % by definition and needs no reading. At step code 12 the bar of
        // group 1 is red. The limit of kLastShownStep keeps the code left by a run's end, 24, from
        // marking group 2.
        DrawBar(dc, BarArea(j, 0), kBarFull, running ? kRunningBar : kSuppliedBar);
        for (int k = 1; k < MB_POSITIONS; ++k) {
            const ui::Rect area = BarArea(j, k);
            // The diagram is repainted without erasing as the run goes on: every column paints
            // its own area first.
            dc.FillRect(area, kDialogBackground);
            // In a run a bar appears once its reading is under way: at step code 11 both induced
            // bars of group 0 and the first of group 1 may be drawn, and group 2 has none. A
            // stored record has no such limit.
            const bool reached = !busy || m_nStepCode >= 10 * j + k;
            const std::optional<int> top =
                record != nullptr && reached ? BarTop(record->Ratio[At(j)][At(k)]) : std::nullopt;
            if (top) {
                DrawBar(dc, area, *top, kInducedBar);
            }
        }
    }
    DrawBaseLines(dc);
}

// DrawResults and ShowMarkers both take their record from here, so lines and markers appear under
// the same conditions. A run has no evaluation, as its readings are still incomplete.
int CAppMB::EvaluatedRecord() const {
    return IsRunActive() || !IsThreePhaseDut() ? -1 : RecordOfCurrentTap();
}

void CAppMB::ShowMarkers() {
    const int slot = EvaluatedRecord();
    const float threshold = theSetupData->GetImbalanceThreshold();
    for (size_t i = 0; i < kComparisons.size(); ++i) {
        ui::Static& marker = m_markers[i];
        const std::optional<Finding> finding =
            slot < 0 ? std::nullopt
                     : Compare(theMeasDataMB->GetRecord(slot), kComparisons[i], threshold);
        if (finding) {
            // The marker is centred on the middle of the line that DrawResults draws: tops of 200
            // and 210 give 205, and the marker's upper edge goes to 195. Without a finding it
            // stays where it is and is hidden.
            const int mid = (finding->topA + finding->topB) / 2;
            marker.SetPos({kMarkerLeft[i], mid - kMarkerHalfHeight});
        }
        marker.SetVisible(finding && finding->imbalance);
    }
}

void CAppMB::DrawResults(ui::Dc& dc) {
    const int slot = EvaluatedRecord();
    if (slot < 0) {
        return;
    }
    const CMBRecord& record = theMeasDataMB->GetRecord(slot);
    const float threshold = theSetupData->GetImbalanceThreshold();
    ui::DcState keep(dc);
    // The bars stay visible through the gaps of the dashed lines; an opaque background would fill
    // the gaps with its colour.
    dc.SetBkMode(ui::BkMode::Transparent);
    for (const Comparison& comparison : kComparisons) {
        const std::optional<Finding> finding = Compare(record, comparison, threshold);
        if (!finding) {
            continue;
        }
        // From the inner edge of one bar to the inner edge of the other.
        const int fromX = BarLeft(comparison.a.first, comparison.a.second) + kBarWidth;
        // This edge is the inner one only because each comparison names its left bar first. For
        // the first comparison the line runs from 63 to 167, across the supplied bar between them.
        const int toX = BarLeft(comparison.b.first, comparison.b.second);
        dc.SelectPen(ui::Pen{finding->imbalance ? kImbalanced : kBalanced, 1, ui::PenStyle::Dash});
        dc.MoveTo(fromX, finding->topA);
        dc.LineTo(toX, finding->topB);
    }
}

ui::CtlColor CAppMB::OnCtlColor(ui::Dc& dc, ui::Window& control) {
    // The base class goes first, so that the percentages' text colour set below is not replaced by
    // its own choice.
    const ui::CtlColor colour = CRatioAppDialog::OnCtlColor(dc, control);
    if (&control == &m_markers[0]) {
        // It sits on the supplied bar of group 0.
        return ui::CtlColor::Fill(kSuppliedBar);
    }
    for (auto& group : m_percentLabels) {
        for (ui::Static& label : group) {
            if (&control == &label) {
                dc.SetTextColor(kInducedBar);
            }
        }
    }
    return colour;
}

// --- The family's display messages.

void CAppMB::OnNewTest(int kind) {
    CRatioAppDialog::OnNewTest(kind);
    RefreshAll();
    ShowViewMode();
    Invalidate();
}

void CAppMB::OnDutChanged(uintptr_t what, intptr_t /*item*/) {
    if (what == 1 || what == 2) {
        RefreshAll();
    }
}

void CAppMB::OnDataChanged(uintptr_t what, intptr_t /*item*/) {
    // The threshold and middle phase pickers only store their value and broadcast it; the screen
    // catches up here. Other kinds of change leave it alone.
    switch (what) {
        case DATA_SETTINGS:
        case DATA_VOLTAGE:
        case DATA_THRESHOLD:
        case DATA_MIDDLE_PHASE:
            RefreshAll();
            break;
        default:
            break;
    }
}

void CAppMB::OnTapChanged(int /*winding*/, TapSource /*source*/) {
    ShowCurrentTap();
    // A run keeps its live values in the table when the tap changes; only the tap name follows at
    // once.
    if (!IsRunActive()) {
        ShowValues(ValueMode::Stored);
    }
    Invalidate();
}

void CAppMB::OnViewModeChanged() {
    ShowViewMode();
}

// --- The pickers.

bool CAppMB::PickersLocked() {
    return IsRemoteMode() || theMeasStatus->IsBusy();
}

void CAppMB::OnCommand(int controlId, int code, ui::WindowId from) {
    switch (controlId) {
        case mb_ids::kVoltage:
        case mb_ids::kFrequency:
        case mb_ids::kVoltagePicture:
            PickTestVoltage(m_voltageCaption, m_voltageLabel);
            return;
        case mb_ids::kThresholdCaption:
        case mb_ids::kThreshold:
            PickThreshold();
            return;
        case mb_ids::kTapPicture:
        case mb_ids::kTapLabel:
            OnClickedTap();
            return;
        default:
            // The nine name labels have consecutive ids, three per injection, from kFirstName up
            // to the id before kFirstVoltage. A touch on any of them opens the same choice.
            if (controlId >= mb_ids::kFirstName &&
                controlId < mb_ids::kFirstName + 3 * MB_INJECTIONS) {
                PickMiddlePhase(controlId);
                return;
            }
            CRatioAppDialog::OnCommand(controlId, code, from);
            return;
    }
}

void CAppMB::PickThreshold() {
    if (PickersLocked()) {
        return;
    }
    CItemSltn1Dlg picker(*System());
    if (!picker.Pick(SettingId::ImbalanceThreshold, &m_thresholdCaption, &m_thresholdLabel,
                     PickerFont::Language, kPickerVariant)) {
        return;
    }
    // The label's text is in percent, while the setting is the fraction that Compare expects: 5 %
    // is stored as 0.05. A cancelled picker has returned before this point and leaves the setting
    // as it was.
    theSetupData->SetImbalanceThreshold(
        TextToFloatWithPrefix(m_thresholdLabel.Text(), kUnitPercent) * 0.01f);
    System()->Broadcast(WM_DATA_CHANGED, DATA_THRESHOLD, -1);
}

void CAppMB::PickMiddlePhase(int controlId) {
    // A run keeps the middle phase it started with; its record would take the names of another.
    if (PickersLocked() || theDutData->GetConnection(0) != CONNECTION_D) {
        return;
    }
    const CMeasDataMB& store = *theMeasDataMB;
    std::array<std::wstring, kMiddlePhaseChoices> texts;
    for (int choice = 0; choice < kMiddlePhaseChoices; ++choice) {
        // Each choice is shown as the text the store builds for a delta winding with that choice
        // as middle phase, so the position in the list is the value to be stored.
        texts[At(choice)] = store.BuildTableText(CONNECTION_D, choice);
    }
    // The touched label decides only which group the picker is given: the fifth label has offset
    // 4, and 4 / 3 gives group 1. The choice itself applies to all three groups.
    const int group = (controlId - mb_ids::kFirstName) / 3;
    int index = theSetupData->GetMiddlePhase();
    CItemSltn2Dlg picker(*System());
    if (!picker.Pick(m_nameLabels[At(group)][0], PickerFont::Language, texts, kMiddlePhaseChoices,
                     index, 1, kMiddlePhaseButtonWidth, kMiddlePhaseWidthPercent,
                     CItemSltn2Dlg::kNoSpecialFont) ||
        index < 0 || index >= kMiddlePhaseChoices) {
        return;
    }
    theSetupData->SetMiddlePhase(index);
    System()->Broadcast(WM_DATA_CHANGED, DATA_MIDDLE_PHASE, 0);
}

void CAppMB::OnClickedTap() {
    // The same lock as for the other pickers: a new tap would select another record while a
    // measurement is busy.
    if (PickersLocked() || !theDutData->HasTapChanger(0)) {
        return;
    }
    (void)PickActualTap(*System(), 0);
}
