// The tap changer test's screen: the curves of the shown transition or of all transitions, the
// values and the shown transition below them, the result list, and what a new test, a changed
// definition or changed settings refresh.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "apps/family/DialogServices.h"
#include "apps/family/RecordIdentity.h"
#include "apps/family/ResultListStore.h"
#include "apps/resistance/AppTC.h"
#include "apps/resistance/AppTCIds.h"
#include "foundation/DateTimeText.h"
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
#include "platform/base/Format.h"
#include "platform/ui/core/WindowSystem.h"
#include "shell/MeasTempDlg.h"
#include "shell/ProgramState.h"
#include "shell/graph/GraphStyle.h"
#include "shell/popups/ItemSltn1Dlg.h"
#include "shell/popups/ItemSltn2Dlg.h"
#include "testrecord/ConnectionTypes.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "testrecord/LiveTest.h"
#include "testrecord/SetupData.h"

namespace {

// The buttons' font of upward text.
constexpr uint32_t kTcUpwardFont = 3;
// The setup's tabs of the recording and of the temperatures.
constexpr int kTcSetupTabData = 1;
constexpr int kTcSetupTabTemperature = 3;

constexpr uint16_t kTcBitmapUp = 2351;
constexpr uint16_t kTcBitmapDown = 2352;
constexpr uint16_t kTcBitmapArrowUp = 2353;
constexpr uint16_t kTcBitmapArrowDown = 2358;
constexpr uint16_t kTcBitmapZoom = 2359;
constexpr uint16_t kTcBitmapBack = 2360;
constexpr uint16_t kTcBitmapOn = 2361;
// The bitmaps of the zoom buttons 12028 to 12037; the others show their text.
constexpr std::array<uint16_t, 10> kTcZoomBitmaps{kTcBitmapBack, 0, 0, 0, kTcBitmapOn,
                                                  kTcBitmapUp,   0, 0, 0, kTcBitmapDown};

constexpr ui::Colorref kTcAxisColour = ui::Rgb(140, 140, 140);
constexpr ui::Colorref kTcGridColour = ui::Rgb(180, 180, 180);
// Indexed by phase, and shared by the curves, their phase labels, the switching times and the
// phase text below the graph, so a value can be matched to its curve by colour.
constexpr std::array<ui::Colorref, 3> kTcPhaseColours{ui::Rgb(149, 43, 0), ui::Rgb(0, 0, 0),
                                                      ui::Rgb(106, 106, 106)};

// The graph's free labels: the phase texts, then the switching times of the shown phase.
constexpr int kTcPhaseLabels = 3;
// Labels 12 to 14 hold the values and follow the fixed names 3 to 11. Code that hides or colours
// the switching times runs from kTcPhaseLabels up to the last label, so no phase text may be
// placed at 3 or above.
constexpr int kTcFallLabel = 12;
constexpr int kTcRiseLabel = 13;
constexpr int kTcDeltaLabel = 14;

// The names of the switching times before their values, "tFall =", "tRise =" and "IDelta =", the
// index in the smaller font.
struct TcFixedLabel {
    int label;
    const wchar_t* text;
    int x;
    int y;
    bool small;
};
// The rows at y 153, 170 and 187 are those of the three value labels, which TapChangerGraphStyle
// places at 153 + 17 * row. The small index texts sit 7 pixels lower.
constexpr std::array<TcFixedLabel, 9> kTcFixedLabels{{{3, L"t", 460, 153, false},
                                                      {4, L"Fall", 467, 160, true},
                                                      {5, L"=", 496, 153, false},
                                                      {6, L"t", 460, 170, false},
                                                      {7, L"Rise", 467, 177, true},
                                                      {8, L"=", 496, 170, false},
                                                      {9, L"I", 460, 187, false},
                                                      {10, L"Delta", 467, 194, true},
                                                      {11, L"=", 496, 187, false}}};

// One Y axis, all in the lighter grey with 14-pixel texts and numbers along the time, on a white
// plot; a curve of two pixels per phase; the labels of the phases and the switching times on
// white, hidden until a transition shows them.
GraphStyle TapChangerGraphStyle() {
    GraphStyle style = FamilyGraphStyle();
    style.frame = {0, 0, 639, 260};
    style.plot = {45, 10, 560, 200};
    style.plotColor = ui::Rgb(255, 255, 255);
    style.title = {.visible = false};
    for (GraphAxisStyle* axis : {&style.x, &style.y.at(0)}) {
        axis->line = kTcAxisColour;
        axis->tick = kTcAxisColour;
        axis->tickLength = 5;
        axis->tickLabels.text = kTcAxisColour;
        axis->tickLabels.font = GraphFont::Regular14;
        axis->grid = kTcGridColour;
        axis->title.text = kTcAxisColour;
        axis->title.font = GraphFont::Regular14;
    }
    style.x.steps = StepMode::Decimal;
    style.x.tickFormat = TickFormat::Number;
    style.x.titleAt = {300, 235};
    // The second and third Y axes go back to the default style, because the family's style may
    // have set them and the curves here use the first axis.
    style.y.at(1) = GraphAxisStyle{};
    style.y.at(2) = GraphAxisStyle{};
    style.yRanges.at(0) = {1.1F, 0.9F};
    style.adoptAxisRange = false;
    style.curveCount = kTcPhaseLabels;
    // A common look for the whole label array comes first; the loops below then override position,
    // font and colour where a label needs its own. Run in the other order, this loop would wipe
    // out those settings.
    for (int label = 0; label < CQMGraph::kLabels; ++label) {
        style.labels.at(static_cast<size_t>(label)).look = {.text = kTcPhaseColours[0],
                                                            .back = ui::Rgb(255, 255, 255),
                                                            .backMode = TextBack::Opaque,
                                                            .visible = false};
    }
    for (int k = 0; k < kTcPhaseLabels; ++k) {
        const ui::Colorref colour = kTcPhaseColours.at(static_cast<size_t>(k));
        style.curves.at(static_cast<size_t>(k)) = {.color = colour, .width = 2, .visible = true};
        GraphLabelStyle& label = style.labels.at(static_cast<size_t>(k));
        // The phase texts stand at y 156, 173 and 190, one row of 17 pixels per phase.
        label.at = {54, 156 + 17 * k};
        label.look.text = colour;
        label.look.font = GraphFont::Bold14;
    }
    for (const TcFixedLabel& f : kTcFixedLabels) {
        GraphLabelStyle& label = style.labels.at(static_cast<size_t>(f.label));
        label.at = {f.x, f.y};
        label.look.font = f.small ? GraphFont::Regular10 : GraphFont::Regular14;
    }
    for (int l = kTcFallLabel; l <= kTcDeltaLabel; ++l) {
        GraphLabelStyle& label = style.labels.at(static_cast<size_t>(l));
        // The values are aligned at their right edge, so texts of different length end at the same
        // x. For l = 13 the row is 153 + 17 = 170, beside the "tRise =" label.
        label.at = {580, 153 + 17 * (l - kTcFallLabel)};
        label.look.align = LabelAlign::TopRight;
        label.look.font = GraphFont::Regular14;
    }
    return style;
}

const std::wstring kTcNoValue = L"--.-";
// The order is that of m_nSingleCurveKind: 0 voltage, 1 current, 2 resistance. LoadSingleCurves
// chooses the plotted quantity by the same numbers, so both must change together.
const std::array<std::wstring, 3> kTcSingleTitles{L"Dynamic Voltage [V]", L"Dynamic Current [A]",
                                                  L"Dynamic Resistance [\u03A9]"};
// The order is that of m_nAllCurveKind: 0 static resistance, 1 dynamic resistance, 2 current, 3
// voltage. It differs from the single view's order, so the two kinds are not interchangeable.
// PlotTransition branches on these numbers.
const std::array<std::wstring, 4> kTcAllTitles{L"Static Resistance [\u03A9]",
                                               L"Dynamic Resistance  [\u03A9]",
                                               L"Dynamic Current [A]", L"Dynamic Voltage [V]"};

// The recording mode's criteria that have names of their own.
constexpr float kTcHighAccuracy = 0.0003f;
// Criteria from this value up get the fast mode's name, those up to kTcHighAccuracy the accurate
// one's; what lies between is shown as a number.
constexpr float kTcFast = 0.003f;

// The list: its columns, and the switches of columns 0, 3, 4 and 5.
enum TcColumn {
    // The values index kTcColumns and are the column numbers CellText receives, so the order here
    // must match that table.
    TC_COL_TIME,
    TC_COL_TAP,
    TC_COL_FALL,
    TC_COL_RISE,
    TC_COL_DELTA,
    TC_COL_R,
    TC_COL_TEMP
};
// The number after a column's pair is its index into kTcSwitches: columns 0, 3, 4 and 5 use
// switches 0 to 3. A column without one has a single content.
constexpr std::array<ResultColumn, 7> kTcColumns = {{
    {{99, 94}, 0},
    {{130, 130}},
    {{90, 85}},
    {{90, 85}, 1},
    {{90, 85}, 2},
    {{90, 85}, 3},
    {{90, 75}},
}};
// The time column starts with its second alternative, which CellText formats as the time instead
// of the date. The other three start with rise time, delta and the measured resistance.
constexpr std::array<ColumnAlternative, 4> kTcSwitches{
    ColumnAlternative::Second, ColumnAlternative::First, ColumnAlternative::First,
    ColumnAlternative::First};
constexpr ResultListTable kTcTable{
    .columns = kTcColumns,
    .switches = kTcSwitches,
    .nDescriptionColumn = kNoColumn,
    .nVisibleRows = 9,
    .nRowHeight = 30,
    .pFont = &g_aFont16,
};

// The result can lie outside 0 to 2, so callers test the range before using it as an index.
int TcControlWinding() {
    return theSetupData->GetTapControlWinding();
}

// Gives 0 when the control winding is out of range or has no tap changer. Callers compare with 2,
// since a transition needs two taps.
int TcTaps() {
    const int w = TcControlWinding();
    return w >= 0 && w < 3 && theDutData->HasTapChanger(w) ? theDutData->GetTapCount(w) : 0;
}

bool TcThreePhase() {
    return theDutData->IsThreePhaseDut();
}

// A three-phase device lists a record's phases row by row.
class CTCListStore final : public CResultListStore {
public:
    // The store keeps a reference to the owner, so the dialog must outlive it. The owner is needed
    // to open the temperature details.
    explicit CTCListStore(ui::Window& owner) : m_owner(owner) {}

    // Rows are records times phases: 4 records of a three-phase device give 12 rows. CellText,
    // Identity and OnCellTouched undo this with the same factor.
    [[nodiscard]] int GetCount() const override {
        return theMeasDataTC->GetCount() * (TcThreePhase() ? 3 : 1);
    }
    [[nodiscard]] std::wstring CellText(int entry, int column,
                                        ColumnAlternative shown) const override {
        const CMeasDataTC& store = *theMeasDataTC;
        const int phases = TcThreePhase() ? 3 : 1;
        // The row number splits into record and phase. With three phases, row 7 is record 7 / 3 =
        // 2 and phase 7 % 3 = 1; with one phase the row is the record itself.
        const CTCRecord& r = store.GetRecord(entry / phases);
        const int p = entry % phases;
        const bool first = shown == ColumnAlternative::First;
        switch (column) {
            case TC_COL_TIME:
                return FormatDateOrTime(r.phaseTime.at(static_cast<size_t>(p)),
                                        first ? DateOrTime::Date : DateOrTime::Time);
            case TC_COL_TAP:
                return r.description.at(static_cast<size_t>(p));
            case TC_COL_FALL:
                return store.FormatFallTime(r, true, p);
            case TC_COL_RISE:
                return first ? store.FormatRiseTime(r, true, p)
                             : store.FormatVoltageBefore(r, true, p);
            case TC_COL_DELTA:
                return first ? store.FormatDelta(r, true, p)
                             : store.FormatCurrentBefore(r, true, p);
            case TC_COL_R:
                if (first) {
                    return store.FormatResistanceBefore(r, true, p);
                }
                // The second alternative is the resistance corrected to the reference temperature.
                // With the correction switched off there is no such value, so the cell shows
                // dashes.
                return theSetupData->GetTempCorrection() != 0
                           ? store.FormatCorrResistanceBefore(r, p, 1)
                           : std::wstring(L"--");
            case TC_COL_TEMP:
                return store.FormatTemperature(r, true, p);
            default:
                return {};
        }
    }
    // The phase is part of the identity because three rows can come from one record; without it
    // they could not be told apart. Time, winding and both taps identify the record, and the order
    // of the taps separates the two directions.
    [[nodiscard]] CRecordIdentity Identity(int entry) const override {
        const int phases = TcThreePhase() ? 3 : 1;
        const CTCRecord& r = theMeasDataTC->GetRecord(entry / phases);
        return CRecordIdentity(
            std::array<int64_t, 5>{r.time, r.winding, r.fromTap, r.toTap, entry % phases});
    }
    // The corrected resistance names its reference temperature.
    [[nodiscard]] std::wstring ColumnTitle(int column, std::wstring title) const override {
        // The title text carries an @ where the reference temperature belongs. It is replaced in
        // the resistance column alone, and a title without the mark passes unchanged.
        const size_t at = title.find(L'@');
        if (column == TC_COL_R && at != std::wstring::npos) {
            title.replace(at, 1, FormatSignificant(theSetupData->GetTempRef(), 259));
        }
        return title;
    }
    // The temperatures the row's phase was stored with.
    void OnCellTouched(int entry, int column, const ui::Rect& cell) override {
        // Touches on other columns open nothing.
        if (column != TC_COL_TEMP) {
            return;
        }
        const int phases = TcThreePhase() ? 3 : 1;
        const CTCRecord& r = theMeasDataTC->GetRecord(entry / phases);
        const auto p = static_cast<size_t>(entry % phases);
        CMeasTempDlg details(*m_owner.System());
        (void)details.Show(cell, r.sensor.at(p),
                           CMeasDataTC::GetTemperature(r, static_cast<int>(p)),
                           r.manualTemperature.at(p));
    }

private:
    ui::Window& m_owner;
};

}  // namespace

const ResultListTable& CAppTC::ListTable() {
    return kTcTable;
}

std::unique_ptr<CResultListStore> CAppTC::MakeListStore() {
    return std::make_unique<CTCListStore>(*this);
}

// The test needs a defined connection of the first winding and a control winding from 0 to 2. When
// this fails, LayoutView hides the graph, list and values and shows the notice instead.
bool CAppTC::IsConfigurationSupported() {
    const int w = TcControlWinding();
    return theDutData->GetConnection(0) != CONNECTION_ARBITRARY && w >= 0 && w <= 2;
}

// Places a transition on the axis of the view of all transitions: first the upward ones from the
// lowest tap, then the downward ones from the highest. With n approachable taps there are n - 1
// steps each way, so positions run from 0 to 2 * (n - 1) - 1.
int CAppTC::GetSequencePosition(const CTCRecord& record) {
    const CDutData& dut = *theDutData;
    const int w = record.winding;
    const int n = dut.GetApproachableTapCount(w);
    // Going up, the position is the start tap less the unapproachable taps below it. From tap 3 to
    // 4 with tap 2 unapproachable this gives 3 - 1 = 2, so the skipped tap leaves no gap on the
    // axis.
    if (record.toTap > record.fromTap) {
        int passed = 0;
        for (int t = 0; t < record.fromTap; ++t) {
            passed += dut.IsTapApproachable(w, t) ? 0 : 1;
        }
        return record.fromTap - passed;
    }
    // Going down, the approachable taps from the start tap upward are counted, the start included.
    // With 5 taps, all approachable, 4 to 3 gives 5 - 2 + 1 = 4, right after the last upward
    // position 3, and 1 to 0 gives 5 - 2 + 4 = 7.
    int above = 0;
    for (int t = record.fromTap; t < dut.GetTapCount(w); ++t) {
        above += dut.IsTapApproachable(w, t) ? 1 : 0;
    }
    return n - 2 + above;
}

// --- Creation.

bool CAppTC::OnInitDialog() {
    const bool focus = CAppDialog::OnInitDialog();
    // The order matters: RefreshAll needs the text parts, formats and result list made by
    // SetupControls, and its last step may draw into the graph that SetupGraph has styled.
    SetupControls();
    SetupGraph();
    RefreshAll();
    return focus;
}

void CAppTC::BindControls() {
    Bind(tc_ids::kGraph, m_graph);
    Bind(tc_ids::kRecording, m_recording);
    for (size_t i = 0; i < m_values.size(); ++i) {
        Bind(tc_ids::kValues[i], m_values[i]);
    }
    Bind(tc_ids::kLowerTap, m_lowerTap);
    Bind(tc_ids::kUpperTap, m_upperTap);
    Bind(tc_ids::kArrow, m_arrow);
    Bind(tc_ids::kPhaseText, m_phaseText);
    Bind(tc_ids::kNotAvailable, m_notAvailable);
    Bind(tc_ids::kRefTemp, m_refTemp);
    Bind(tc_ids::kActTemp, m_actTemp);
    Bind(tc_ids::kListTitles, m_listTitles);
    Bind(tc_ids::kStepUp, m_stepUp);
    Bind(tc_ids::kStepDown, m_stepDown);
    Bind(tc_ids::kCurveChoice, m_curveChoice);
    Bind(tc_ids::kZoom, m_zoom);
    // The zoom buttons have consecutive ids, so the index is simply added to the first one.
    // OnCommand relies on the same row of ids.
    for (size_t i = 0; i < m_zoomButtons.size(); ++i) {
        Bind(tc_ids::kFirstZoomButton + static_cast<int>(i), m_zoomButtons[i]);
    }
    Bind(tc_ids::kCurrentCaption, m_currentCaption);
    Bind(tc_ids::kList, m_list);
}

void CAppTC::SetupControls() {
    for (size_t i = 0; i < m_values.size(); ++i) {
        m_values[i].SetFont(g_aFont16Bold[1]);
    }
    for (ui::Static* label :
         {&m_lowerTap, &m_upperTap, &m_phaseText, &m_notAvailable, &m_refTemp, &m_actTemp}) {
        label->SetFont(g_aFont16Bold[1]);
    }
    m_recording.SetFont(g_aFont16[1]);
    m_stepUp.SetupSize(40, 40, 1, 0, 0, 0, 0, 0, kTcBitmapUp, 2, 0, 0, 0);
    m_stepDown.SetupSize(40, 40, 1, 0, 0, 0, 0, 0, kTcBitmapDown, 2, 0, 0, 0);
    m_zoom.SetupSize(40, 40, 1, 0, 0, 0, 0, 0, kTcBitmapZoom, 2, 0, 0, 0);
    // Its title runs upward along the button.
    m_curveChoice.SetupSize(30, 195, 1, 0, 0, kTcUpwardFont, 0, 0, 0, 0, 0, 0, 0);
    for (size_t i = 0; i < m_zoomButtons.size(); ++i) {
        const uint16_t bitmap = kTcZoomBitmaps.at(i);
        // A button without a bitmap gets 0 for both bitmap arguments and keeps its text.
        m_zoomButtons[i].SetupSize(40, 40, 1, 0, 0, 0, 0, 0, bitmap, bitmap != 0 ? 2 : 0, 0, 0, 0);
    }
    (void)SplitText(m_recording.Text(), m_astrRecording, kPartSeparator);
    // The two temperature labels start out holding format strings. They must be read here, before
    // ShowTemperatures first overwrites them with formatted text, or the formats would be lost.
    m_strRefFormat = m_refTemp.Text();
    m_strActFormat = m_actTemp.Text();
    // The list gets its rows from the store made by MakeListStore and calls back into AutoSave.
    // The callback captures this dialog, which owns the list through m_results.
    m_results = std::make_unique<CResultList>(*this, m_list, ListTable(), MakeListStore(),
                                              [this] { return AutoSave(); });
    m_results->Init(m_listTitles.Text());
    SetResultList(*m_results);
}

void CAppTC::SetupGraph() {
    ApplyGraphStyle(m_graph, TapChangerGraphStyle());
    m_graph.SetTitle(L"");
    m_graph.XAxis().SetTitle(L"Time");
    // The style set only position and look of the fixed names; their texts are given here once.
    // Later code changes just their colour and visibility.
    for (const TcFixedLabel& f : kTcFixedLabels) {
        m_graph.SetLabelText(f.label, f.text);
    }
    m_graph.ClearAll();
    m_graph.RescaleAndDraw();
}

// Brings the whole screen in line with the setup, the device and the stored records. The tap pair
// is corrected first because the stored values and curves are looked up by it. LayoutView comes
// last, since it decides what is visible and draws the curves.
void CAppTC::RefreshAll() {
    NormalizeTapPair();
    ShowTestCurrent();
    ShowRecordingMode();
    ShowTemperatures();
    ShowPhaseText();
    ShowStoredValues();
    m_results->Refresh();
    LayoutView();
}

// --- The visible controls.

void CAppTC::LayoutView() {
    const bool supported = IsConfigurationSupported();
    const bool list = g_nViewMode == VIEW_LIST;
    const bool all = g_nViewMode == VIEW_CURVE;
    // The list has nothing to zoom, so zoom mode has no effect there even while m_bZoomMode is
    // set.
    const bool zoom = m_bZoomMode != 0 && !list;
    // Zoom mode puts its buttons where the curve choice, the values and the transition stand.
    const bool normal = supported && !zoom;
    // The step buttons need at least one transition, hence two taps. They also serve to step the
    // phase in the view of all transitions.
    const bool taps = normal && TcTaps() >= 2;
    m_notAvailable.SetVisible(!supported);
    m_list.SetVisible(supported && list);
    m_graph.SetVisible(supported && !list);
    m_curveChoice.SetVisible(normal && !list);
    m_zoom.SetVisible(supported && !list);
    m_zoom.SetSelected(zoom ? 1 : 0);
    for (CMyButton& button : m_zoomButtons) {
        button.SetVisible(supported && zoom);
    }
    m_recording.SetVisible(supported);
    // Symbols and values are paired by index, so kSymbols must not be longer than m_values. A
    // symbol missing from the dialog is skipped.
    for (size_t i = 0; i < tc_ids::kSymbols.size(); ++i) {
        if (ui::Window* symbol = FindDescendant(tc_ids::kSymbols[i])) {
            symbol->SetVisible(normal);
        }
        m_values[i].SetVisible(normal);
    }
    m_stepUp.SetVisible(taps);
    m_stepDown.SetVisible(taps);
    m_lowerTap.SetVisible(taps && !list && !all);
    m_upperTap.SetVisible(taps && !list && !all);
    m_arrow.SetVisible(taps && !list && !all);
    m_phaseText.SetVisible(normal && all);
    UpdateTapButtons();
    // The run steps the shown phase without the text: entering the view names the phase its
    // curves are drawn for.
    if (all) {
        ShowPhaseText();
    }
    // Curves are drawn only when the graph is on screen. A switch from the list to a graph view
    // comes through here and so draws the current state.
    if (supported && !list) {
        ShowCurves();
    }
    Invalidate();
}

void CAppTC::UpdateTapButtons() {
    ShowTapNames();
    // The same two buttons step the phase in the view of all transitions and the tap pair in the
    // single view. In the list both stay disabled, and in each view a running measurement blocks
    // them.
    const bool busy = theMeasStatus->IsBusy();
    if (g_nViewMode == VIEW_CURVE) {
        m_stepUp.SetEnabled(TcThreePhase() && !busy && m_nShownPhase < 2);
        m_stepDown.SetEnabled(TcThreePhase() && !busy && m_nShownPhase > 0);
        return;
    }
    const bool single = g_nViewMode != VIEW_LIST;
    // The pair can go down until its lower tap is the lowest approachable one, and up until its
    // upper tap is the highest.
    m_stepDown.SetEnabled(single && !busy && m_nLowerTap != LowestPairTap());
    m_stepUp.SetEnabled(single && !busy && m_nUpperTap < HighestPairTap());
}

// --- The labels.

void CAppTC::ShowTapNames() {
    const int w = TcControlWinding();
    const CDutData& dut = *theDutData;
    // With fewer than two taps there is no pair to name, so both texts are emptied and no label is
    // requested from the device.
    m_lowerTap.SetText(TcTaps() >= 2 ? dut.GetTapLabel(w, m_nLowerTap) : std::wstring());
    m_upperTap.SetText(TcTaps() >= 2 ? dut.GetTapLabel(w, m_nUpperTap) : std::wstring());
    m_arrow.SetBitmap(m_bDirectionUp != 0 ? kTcBitmapArrowUp : kTcBitmapArrowDown);
}

void CAppTC::ShowPhaseText() {
    CMeasDataTC& store = *theMeasDataTC;
    const int w = TcControlWinding();
    const bool supported = IsConfigurationSupported();
    if (supported) {
        // The store prepares the phase texts for this winding and its connection first;
        // GetPhaseText below then picks the one of the shown phase.
        store.GetPhaseTexts(w, theDutData->GetConnection(w));
    }
    m_phaseText.SetText(supported ? store.GetPhaseText(m_nShownPhase) : std::wstring());
}

void CAppTC::ShowTestCurrent() {
    const int w = TcControlWinding();
    // The first value is the set test current and not a result. That is why the methods that clear
    // or fill results start at index 1.
    m_values[0].SetText(w >= 0 && w < 3 ? theSetupData->FormatSetting(SettingId::TcCurrent, w)
                                        : kTcNoValue);
}

void CAppTC::ShowRecordingMode() {
    const CSetupData& setup = *theSetupData;
    // The parts come from the control's own text, split in SetupControls: 0 is the lead, 1 and 2
    // the named criteria, 3 the lead of a free criterion, and 4 the text when automatic recording
    // is off. A criterion of 0.001 lies between the limits and is shown as a number with part 3.
    std::wstring text = m_astrRecording[0];
    const float criterion = setup.GetResolutionTC();
    if (setup.GetAutoRecordingTC() == 0) {
        text += m_astrRecording[4];
    } else if (criterion <= kTcHighAccuracy) {
        text += m_astrRecording[1];
    } else if (criterion >= kTcFast) {
        text += m_astrRecording[2];
    } else {
        text += m_astrRecording[3] + FormatSignificant(criterion, StrippedDigits(2)) + L" %/sec";
    }
    m_recording.SetText(text);
}

void CAppTC::ShowTemperatures() {
    const CSetupData& setup = *theSetupData;
    // Without temperature correction no reference applies, so the placeholder goes into the format
    // instead of the set temperature.
    const std::wstring reference =
        setup.GetTempCorrection() != 0 ? setup.FormatTempRef(true, true) : kTcNoValue;
    m_refTemp.SetText(plat::Sprintf(m_strRefFormat, reference.c_str()));
    m_actTemp.SetText(
        plat::Sprintf(m_strActFormat, theMeasDataTC->FormatCorrectionTemperature().c_str()));
}

void CAppTC::ShowStoredValues() {
    const CMeasDataTC& store = *theMeasDataTC;
    // The lookup uses start and end tap in the shown direction, so up and down between the same
    // taps are separate records. A negative result means that this transition has not been stored.
    const int record = store.FindRecord(TcControlWinding(), FromTap(), ToTap());
    if (record < 0) {
        for (size_t i = 1; i < m_values.size(); ++i) {
            m_values[i].SetText(kTcNoValue);
        }
        return;
    }
    const CTCRecord& r = store.GetRecord(record);
    m_values[1].SetText(store.FormatVoltageBefore(r, false, m_nShownPhase));
    m_values[2].SetText(store.FormatCurrentBefore(r, false, m_nShownPhase));
    m_values[3].SetText(store.FormatResistanceBefore(r, false, m_nShownPhase));
}

void CAppTC::ShowLastTransitionTaken() {
    const CMeasDataTC& store = *theMeasDataTC;
    const int w = TcControlWinding();
    // The view moves only if the shown transition has no record while the last one taken has one.
    // A transition with stored results is therefore not taken away from the user.
    if (!m_lastTaken || store.FindRecord(w, FromTap(), ToTap()) >= 0 ||
        store.FindRecord(w, m_lastTaken->first, m_lastTaken->second) < 0) {
        return;
    }
    // The pair is kept as lower and upper tap plus a direction. A transition from 5 to 4 becomes
    // lower 4, upper 5, direction 0. Only these members change here; the caller has to redraw.
    const auto [from, to] = *m_lastTaken;
    m_nLowerTap = std::min(from, to);
    m_nUpperTap = std::max(from, to);
    m_bDirectionUp = to > from ? 1 : 0;
}

// Empties the result values and hides the switching times, leaving the test current as it is. With
// clearGraph the curves and phase labels go too; otherwise the drawn curves stay.
void CAppTC::ClearRunDisplay(bool clearGraph) {
    for (size_t i = 1; i < m_values.size(); ++i) {
        m_values[i].SetText(kTcNoValue);
    }
    CQMGraph& g = m_graph;
    for (int label = kTcPhaseLabels; label < CQMGraph::kLabels; ++label) {
        g.SetLabelVisible(label, false);
    }
    if (clearGraph) {
        g.ClearAll();
        for (int label = 0; label < kTcPhaseLabels; ++label) {
            g.SetLabelVisible(label, false);
        }
        g.RescaleAndDraw();
    }
    Invalidate();
}

void CAppTC::ShowLiveValues() {
    const CMeasDataTC& store = *theMeasDataTC;
    const int w = TcControlWinding();
    // No live channel belongs to a winding outside 0 to 2, so the values are emptied before any
    // index is formed.
    if (w < 0 || w > 2) {
        for (size_t i = 1; i < m_values.size(); ++i) {
            m_values[i].SetText(L"");
        }
        return;
    }
    // Winding 2 shares the second channel's voltage and current and has the third resistance.
    const int channel = w == 2 ? 1 : w;
    m_values[1].SetText(store.FormatLiveVoltage(channel));
    m_values[2].SetText(store.FormatLiveCurrent(channel));
    m_values[3].SetText(store.FormatLiveResistance(w));
}

// --- The curves.

void CAppTC::ShowCurves(std::optional<std::pair<int, int>> window) {
    // Redraws the graph for the current view. The optional window limits the view of all
    // transitions to a range of positions and is ignored in the single view. Both branches set the
    // same axis properties, because the graph keeps what the other view left behind.
    CQMGraph& g = m_graph;
    CMeasDataTC& store = *theMeasDataTC;
    const bool supported = IsConfigurationSupported();
    if (supported) {
        store.GetPhaseTexts(TcControlWinding(), theDutData->GetConnection(TcControlWinding()));
    }
    for (int p = 0; p < kTcPhaseLabels; ++p) {
        g.SetLabelText(p, supported ? store.GetPhaseText(p) : std::wstring());
    }
    // Labels start hidden; the load methods show those for which they find a valid curve. Labels
    // of the transition shown before would otherwise remain.
    for (int label = 0; label < CQMGraph::kLabels; ++label) {
        g.SetLabelVisible(label, false);
    }
    // Releasing the Y limits lets the rescaling below fit the axis to the new data, so an earlier
    // vertical zoom does not survive a redraw.
    g.SetYMinFixed(0, false);
    g.SetYMaxFixed(0, false);
    CGraphAxis& x = g.XAxis();
    if (g_nViewMode == VIEW_CURVE) {
        const int n = theDutData->GetApproachableTapCount(TcControlWinding());
        // The full range matches the positions of GetSequencePosition: 5 approachable taps give 0
        // to 8, with the last transition drawn from 7 to 8. The lower bound of 1 keeps the axis
        // from having no width when there is no transition.
        const auto [from, to] = window.value_or(std::pair{0, std::max(2 * (n - 1), 1)});
        g.SetXMinFixed(true);
        g.SetXMaxFixed(true);
        g.SetXMinValue(static_cast<float>(from));
        g.SetXMaxValue(static_cast<float>(to));
        // A single transition is spread over the whole width.
        g.SetXMinTicks(to - from == 1 ? 1 : 2);
        g.SetXMaxTicks(to - from == 1 ? 4 : 18);
        x.SetTitle(L"Tap Changer Position");
        x.SetTickLabelFormat(8);
        x.SetStepMode(2);
        // The numbers on this axis are positions, so a callback turns them into labels. The single
        // view resets it to null to get plain times again.
        x.m_pfnTickLabel = &CAppTC::FormatPositionLabel;
        m_curveChoice.SetText(kTcAllTitles.at(static_cast<size_t>(m_nAllCurveKind)));
        LoadAllCurves(window);
    } else {
        g.SetXMinFixed(false);
        g.SetXMaxFixed(true);
        // The axis ends at the recording's full length, samples divided by the sampling rate, even
        // if a curve holds fewer points. Transitions can so be compared at the same scale.
        g.SetXMaxValue(static_cast<float>(TC_POINTS) / TC_SAMPLE_RATE);
        g.SetXMinTicks(4);
        g.SetXMaxTicks(18);
        x.SetTitle(L"Time");
        x.SetTickLabelFormat(7);
        x.SetStepMode(1);
        x.m_pfnTickLabel = nullptr;
        m_curveChoice.SetText(kTcSingleTitles.at(static_cast<size_t>(m_nSingleCurveKind)));
        LoadSingleCurves(store.FindRecord(TcControlWinding(), FromTap(), ToTap()));
    }
    g.RescaleAndDraw();
}

void CAppTC::LoadSingleCurves(int record) {
    CQMGraph& g = m_graph;
    const CMeasDataTC& store = *theMeasDataTC;
    // Clearing comes before the test of the record, so a transition without a result shows an
    // empty graph and not the previous curves.
    g.ClearAll();
    if (record < 0) {
        return;
    }
    const CTCRecord& r = store.GetRecord(record);
    for (int k = 0; k < TC_PHASES; ++k) {
        const auto pk = static_cast<size_t>(k);
        // A phase without a valid curve gets neither points nor its phase label.
        if (r.curveValid[pk] == 0) {
            continue;
        }
        g.SetLabelVisible(k, true);
        // A raised pen starts a new line at the next point. It is up at the start of each phase
        // and again after a gap, so points on both sides of a gap are not joined.
        bool penUp = true;
        for (size_t j = 0; j < r.curve[pk].Held(); ++j) {
            const CTCPoint& point = r.curve[pk][j];
            // Where the current has stopped the resistance is not defined: a gap.
            if (m_nSingleCurveKind == 2 && IsCurrentStopped(point.current, r.testCurrent)) {
                penUp = true;
                continue;
            }
            // Resistance is voltage divided by current. The gap test above runs for this kind
            // alone, since voltage and current remain plottable when the current has stopped.
            const float y = m_nSingleCurveKind == 0   ? point.voltage
                            : m_nSingleCurveKind == 1 ? point.current
                                                      : point.voltage / point.current;
            // The time comes from the sample's index and not from the number of points drawn, so
            // gaps keep their true width.
            g.AddPoint(k, static_cast<float>(j) / TC_SAMPLE_RATE, y, penUp);
            penUp = false;
        }
    }
    // The curves of all valid phases are drawn, but the switching times belong to the shown phase
    // and take its colour. If that phase has no valid curve, names and values are hidden together.
    const int p = m_nShownPhase;
    const bool captured = r.curveValid.at(static_cast<size_t>(p)) != 0;
    g.SetLabelText(kTcFallLabel, captured ? store.FormatFallTime(r, false, p) : std::wstring());
    g.SetLabelText(kTcRiseLabel, captured ? store.FormatRiseTime(r, false, p) : std::wstring());
    g.SetLabelText(kTcDeltaLabel, captured ? store.FormatDelta(r, false, p) : std::wstring());
    for (int label = kTcPhaseLabels; label < CQMGraph::kLabels; ++label) {
        g.SetLabelTextColor(label, kTcPhaseColours.at(static_cast<size_t>(p)));
        g.SetLabelVisible(label, captured);
    }
}

void CAppTC::LoadAllCurves(std::optional<std::pair<int, int>> window) {
    CQMGraph& g = m_graph;
    const CMeasDataTC& store = *theMeasDataTC;
    g.ClearAll();
    const int count = store.GetCount();
    // Thinned so that the points of all transitions fit into one curve of the graph.
    const int step = window ? window->second - window->first : count + 1;
    for (int i = 0; i < count; ++i) {
        const CTCRecord& r = store.GetRecord(i);
        // The store also holds results of other windings, whose taps have no place on this axis.
        if (r.winding == TcControlWinding()) {
            PlotTransition(r, step, window);
        }
    }
}

void CAppTC::PlotTransition(const CTCRecord& r, int step,
                            std::optional<std::pair<int, int>> window) {
    CQMGraph& g = m_graph;
    const int p = m_nShownPhase;
    const auto pp = static_cast<size_t>(p);
    const int position = GetSequencePosition(r);
    const auto x = static_cast<float>(position);
    // Static resistance is a stair of four points: the value before up to the middle of the
    // position, then a vertical step to the value after. At position 3 the step is at 3.5. Both
    // values must be valid, or nothing is drawn for the transition.
    if (m_nAllCurveKind == 0) {
        if (r.beforeValid[pp] != 0 && r.afterValid[pp] != 0) {
            g.AddPoint(p, x, r.rBefore[pp], true);
            g.AddPoint(p, x + 0.5f, r.rBefore[pp], false);
            g.AddPoint(p, x + 0.5f, r.rAfter[pp], false);
            g.AddPoint(p, x + 1.0f, r.rAfter[pp], false);
        }
        return;
    }
    // The window is half open: from 2 to 5 the positions 2, 3 and 4 are drawn. Position 5 begins
    // at the right edge and would only use up points.
    if (window && (position < window->first || position >= window->second)) {
        return;
    }
    bool penUp = true;
    const TcCurve& curve = r.curve[pp];
    // Samples are skipped by the given step, which must be above 0. A curve holding no samples
    // adds no point.
    for (size_t j = 0; j < curve.Held(); j += static_cast<size_t>(step)) {
        const CTCPoint& point = curve[j];
        if (m_nAllCurveKind == 1 && IsCurrentStopped(point.current, r.testCurrent)) {
            penUp = true;
            continue;
        }
        const float y = m_nAllCurveKind == 1   ? point.voltage / point.current
                        : m_nAllCurveKind == 2 ? point.current
                                               : point.voltage;
        // A full recording fills exactly one position: the sample at half of TC_POINTS in position
        // 3 lands at 3.5. The index counts skipped samples too, so thinning does not compress the
        // curve.
        g.AddPoint(p, x + static_cast<float>(j) / static_cast<float>(TC_POINTS), y, penUp);
        penUp = false;
    }
}

void CAppTC::PickCurveKind() {
    const bool all = g_nViewMode == VIEW_CURVE;
    const std::span<const std::wstring> titles =
        all ? std::span<const std::wstring>(kTcAllTitles) : kTcSingleTitles;
    // The reference binds to the kind of the current view, so the picker's choice goes into that
    // member and the other view keeps its own.
    int& kind = all ? m_nAllCurveKind : m_nSingleCurveKind;
    CItemSltn2Dlg picker(*System());
    if (picker.Pick(m_curveChoice, PickerFont::Language, titles, static_cast<int>(titles.size()),
                    kind, 1, 200, 700, CItemSltn2Dlg::kNoSpecialFont)) {
        ShowCurves();
    }
}

void CAppTC::PickTestCurrent() {
    const int w = TcControlWinding();
    // The current cannot be changed by hand in remote mode or during a measurement, and without a
    // valid winding there is no setting to write.
    if (IsRemoteMode() || theMeasStatus->IsBusy() || w < 0 || w > 2) {
        return;
    }
    // The picker works on the value label itself, so the choice is read back from the label's
    // text. A cancelled picker ends the method without touching the setting.
    ui::Static& label = m_values[0];
    CItemSltn1Dlg picker(*System());
    if (!picker.Pick(SettingId::TcCurrent, &m_currentCaption, &label, PickerFont::Language, 0)) {
        return;
    }
    const float current = TextToFloatWithPrefix(label.Text(), kUnitAmpere);
    // A text that reads as no number changes nothing.
    if (!IsDefinedFloat(current)) {
        ShowTestCurrent();
        return;
    }
    theSetupData->SetTcCurrent(w, current);
    // The setting is stored before the broadcast, so receivers that read the setup find the new
    // current. The message carries the winding it applies to.
    System()->Broadcast(WM_DATA_CHANGED, DATA_CURRENT, w);
}

// --- The shown transition.

int CAppTC::LowestPairTap() {
    // If tap 0 cannot be approached, tap 1 is taken without a further test. This assumes that two
    // neighbouring taps are not both unapproachable, as do the other steps over a tap here.
    return theDutData->IsTapApproachable(TcControlWinding(), 0) ? 0 : 1;
}

int CAppTC::HighestPairTap() {
    const int n = TcTaps();
    return theDutData->IsTapApproachable(TcControlWinding(), n - 1) ? n - 1 : n - 2;
}

void CAppTC::NormalizeTapPair() {
    if (TcTaps() < 2) {
        return;
    }
    const int low = LowestPairTap();
    const int high = HighestPairTap();
    const auto approachable = [](int tap) {
        return theDutData->IsTapApproachable(TcControlWinding(), tap);
    };
    // The lower tap stays at least one below the highest, to leave room for the upper. The inner
    // max keeps the bounds in order, which std::clamp requires.
    m_nLowerTap = std::clamp(m_nLowerTap, low, std::max(low, high - 1));
    if (!approachable(m_nLowerTap)) {
        --m_nLowerTap;
    }
    m_nLowerTap = std::max(m_nLowerTap, low);
    // The upper tap is the next one, or the one after if that cannot be approached. With tap 2
    // unapproachable, a lower tap of 2 first becomes 1, and the upper then 1 + 1 + 1 = 3.
    m_nUpperTap = m_nLowerTap + 1 + (approachable(m_nLowerTap + 1) ? 0 : 1);
    if (m_nUpperTap > high) {
        m_nUpperTap = high;
        m_nLowerTap = high - 1 - (approachable(high - 1) ? 0 : 1);
    }
}

void CAppTC::StepShownTransition(int direction) {
    if (theMeasStatus->IsBusy() || TcTaps() < 2) {
        return;
    }
    const auto approachable = [](int tap) {
        return theDutData->IsTapApproachable(TcControlWinding(), tap);
    };
    // The old pair is kept so that a step which would pass the end of the range can be taken back
    // whole.
    const int lower = m_nLowerTap;
    const int upper = m_nUpperTap;
    if (direction > 0 && m_nUpperTap < HighestPairTap()) {
        // Pairs follow each other without a gap: the old upper tap becomes the new lower one.
        // After 1 and 2 comes 2 and 3, or 2 and 4 if tap 3 is unapproachable.
        m_nLowerTap = m_nUpperTap;
        m_nUpperTap += approachable(m_nUpperTap + 1) ? 1 : 2;
        if (m_nUpperTap > HighestPairTap()) {
            m_nLowerTap = lower;
            m_nUpperTap = upper;
        }
    } else if (direction < 0 && m_nLowerTap > LowestPairTap()) {
        // Downward the old lower tap becomes the upper one, and an unapproachable tap below is
        // skipped likewise: from 4 and 5 with tap 3 unapproachable to 2 and 4.
        m_nUpperTap = m_nLowerTap;
        m_nLowerTap -= approachable(m_nLowerTap - 1) ? 1 : 2;
        if (m_nLowerTap < LowestPairTap()) {
            m_nLowerTap = lower;
            m_nUpperTap = upper;
        }
    }
    // The store is told the transition before the redraw. This also happens when the pair is
    // already at the end and has not moved.
    theMeasDataTC->SetTransition(FromTap(), ToTap());
    UpdateTapButtons();
    ShowCurves();
    ShowStoredValues();
}

void CAppTC::ReverseShownTransition() {
    if (theMeasStatus->IsBusy()) {
        return;
    }
    // The direction decides which tap is start and which is end, so it must change before FromTap
    // and ToTap are read below. The pair itself stays, so the step buttons keep their state and
    // only names and arrow are refreshed.
    ToggleDirection();
    theMeasDataTC->SetTransition(FromTap(), ToTap());
    ShowTapNames();
    ShowCurves();
    ShowStoredValues();
}

// --- The messages.

void CAppTC::OnCommand(int controlId, int code, ui::WindowId from) {
    switch (controlId) {
        case tc_ids::kStepUp:
        case tc_ids::kStepDown:
            if (g_nViewMode == VIEW_CURVE) {
                if (!theMeasStatus->IsBusy()) {
                    // The upper limit is phase 2 for a three-phase device and 0 otherwise, so the
                    // shown phase remains a valid index into the record's phases.
                    m_nShownPhase =
                        std::clamp(m_nShownPhase + (controlId == tc_ids::kStepUp ? 1 : -1), 0,
                                   TcThreePhase() ? 2 : 0);
                    ShowPhaseText();
                    UpdateTapButtons();
                    ShowCurves();
                    ShowStoredValues();
                }
            } else {
                StepShownTransition(controlId == tc_ids::kStepUp ? 1 : -1);
            }
            return;
        case tc_ids::kCurveChoice:
            PickCurveKind();
            return;
        case tc_ids::kZoom:
            ToggleZoomMode();
            return;
        // Touching the test current's symbol has the same effect as touching its value.
        case tc_ids::kValues[0]:
        case tc_ids::kSymbols[0]:
            PickTestCurrent();
            return;
        case tc_ids::kLowerTap:
        case tc_ids::kUpperTap:
        case tc_ids::kArrow:
            ReverseShownTransition();
            return;
        case tc_ids::kRecording:
            // The recording settings stay closed while taps are being cleaned; the temperature
            // settings below have no such condition.
            if (!IsCleaningTaps()) {
                OpenSetupTab(*this, kTcSetupTabData);
            }
            return;
        case tc_ids::kTempSymbol:
        case tc_ids::kRefTemp:
        case tc_ids::kActTemp:
            OpenSetupTab(*this, kTcSetupTabTemperature);
            return;
        default:
            if (controlId >= tc_ids::kFirstZoomButton && controlId <= tc_ids::kLastZoomButton) {
                // Of the ten zoom buttons the last five act on the Y axis. The first five act on
                // the X axis, which counts positions in the view of all transitions and time in
                // the single view.
                if (controlId >= tc_ids::kFirstZoomButton + 5) {
                    ZoomY(controlId);
                } else if (g_nViewMode == VIEW_CURVE) {
                    ZoomPositions(controlId);
                } else {
                    ZoomTime(controlId);
                }
                return;
            }
            CAppDialog::OnCommand(controlId, code, from);
            return;
    }
}

ui::CtlColor CAppTC::OnCtlColor(ui::Dc& dc, ui::Window& control) {
    if (&control == &m_phaseText) {
        // The phase text takes the colour of its curve, so stepping the phase changes text and
        // colour together.
        dc.SetTextColor(kTcPhaseColours.at(static_cast<size_t>(m_nShownPhase)));
        return {};
    }
    return CAppDialog::OnCtlColor(dc, control);
}

void CAppTC::OnNewTest(int kind) {
    CAppDialog::OnNewTest(kind);
    // The pair starts at the lowest taps, upward. If tap 0 is unapproachable, RefreshAll corrects
    // the pair, for instance to 1 and 2.
    m_nLowerTap = 0;
    m_nUpperTap = 1;
    m_bDirectionUp = 1;
    m_nShownPhase = 0;
    SetResumable(false);
    RefreshAll();
}

void CAppTC::OnDutChanged(uintptr_t what, intptr_t item) {
    // A changed device can have other taps or phases, so everything is refreshed, including the
    // correction of the tap pair.
    RefreshAll();
}

void CAppTC::OnDataChanged(uintptr_t what, intptr_t item) {
    // Changed settings end the possibility of resuming a test; other changes, such as the test
    // current, leave it as it was. The refresh follows in either case.
    if (what == DATA_SETTINGS) {
        SetResumable(false);
    }
    RefreshAll();
}

void CAppTC::OnViewModeChanged() {
    // Zoom mode ends with a change of view and must be reset before LayoutView, which reads it to
    // choose the visible controls.
    m_bZoomMode = 0;
    LayoutView();
}

// A smaller refresh than RefreshAll: list, values, buttons and curves follow the records, while
// the setup texts and the layout stay. With the list in view the curves are left out, as
// LayoutView draws them when the view changes.
void CAppTC::RefreshValues() {
    m_results->RefreshAndScroll();
    ShowStoredValues();
    UpdateTapButtons();
    if (g_nViewMode != VIEW_LIST && IsConfigurationSupported()) {
        ShowCurves();
    }
}

void CAppTC::AfterBusyChanged() {
    // A running measurement locks the zoom button along with the step buttons, and its end
    // releases them again within their limits.
    m_zoom.SetEnabled(!theMeasStatus->IsBusy());
    UpdateTapButtons();
}
