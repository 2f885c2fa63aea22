// The temperature rise screen: the seven temperature rows with their gradients and stability
// marks, the graph with one curve per position, and the sample list of the shown data set.
#include <string>

#include "apps/family/AppTexts.h"
#include "apps/resistance/AppRis.h"
#include "foundation/DateTimeText.h"
#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/ListHelpers.h"
#include "foundation/ui/UiGlobals.h"
#include "platform/ui/gfx/Dc.h"
#include "shell/ProgramState.h"
#include "shell/graph/GraphStyle.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "testrecord/SetupData.h"

namespace {

// Fills the dialog's rows, graph and sample list from theMeasDataRis, which holds the samples, the
// pending means and the stability flags. A row index is shared by the labels, the values, the
// curves and the list's temperature columns, so the row order has to be the same in all of them.
// OnInitDialog prepares the list columns and the graph style before the first data set is shown.
// During a run the step machine adds one sample at a time through ShowSampleValues, AddGraphPoints
// and AppendSampleRow, while a change of data set rebuilds the graph and the list from the store.
// Step state and stability flags are read again at each repaint, so a change of either needs an
// Invalidate to become visible.
constexpr unsigned kRisTextGraphTitle = 3414;
constexpr unsigned kRisTextTime = 3415;
constexpr unsigned kRisTextTemperatureAxis = 3416;
constexpr unsigned kRisTextTimeMinutes = 3417;
constexpr unsigned kRisTextTimeHours = 3418;
constexpr unsigned kRisTextDataSet = 3424;

constexpr uint16_t kRisBitmapStable = 2319;
constexpr uint16_t kRisBitmapNotStable = 2334;

constexpr ui::Colorref kRisOilTopBack = ui::Rgb(189, 192, 197);
constexpr ui::Colorref kRisBand = ui::Rgb(215, 214, 221);
constexpr ui::Colorref kRisStableText = ui::Rgb(0, 120, 0);
constexpr ui::Colorref kRisTitleBack = ui::Rgb(192, 192, 192);

// By row: Ambient, Oil, Rad. Top, Rad. Bot., Winding, Core, Oil Top. The position labels are
// the legend of the graph's curves.
constexpr std::array<ui::Colorref, 7> kRisRowColours{
    ui::Rgb(51, 102, 255),  ui::Rgb(0, 255, 0),     ui::Rgb(232, 0, 215), ui::Rgb(0, 255, 255),
    ui::Rgb(255, 128, 128), ui::Rgb(160, 100, 255), ui::Rgb(255, 255, 0)};
// Oil Top has no sensor position of its own, so the loop over the position codes stops before this
// row and its visibility is derived from two others.
constexpr size_t kRisOilTopRow = 6;
constexpr int kRisFirstBandY = 72;
constexpr int kRisBandPitch = 42;
constexpr int kRisBandHeight = 40;

// One time column, seven temperatures and six gradients: 1 + 7 + 6 = 14. The temperatures take
// columns 1 to 7, and the gradients start at column 8.
constexpr int kRisColumns = 14;
constexpr int kRisTemperatureColumns = 7;
constexpr int kRisRowHeight = 30;
constexpr float kRisHourSeconds = 3600.0f;

// The graph's labels under the plot: the data set, its number, the recording time, the count.
constexpr int kRisLabelDataSet = 0;
constexpr int kRisLabelNumber = 1;
constexpr int kRisLabelElapsed = 2;
constexpr int kRisLabelCount = 3;

// One Y axis of temperatures over the time, its texts on transparent backgrounds and its axis
// lines thin; a curve per row in the row's colour; the labels of the data set, its number, the
// recording time and the count in boxes of the rows' band under the plot. The title stays hidden.
GraphStyle TempRiseGraphStyle() {
    GraphStyle style = FamilyGraphStyle();
    style.frame = {0, 0, 479, 340};
    style.plot = {45, 25, 420, 240};
    style.titleAt = {200, 0};
    style.title = {.text = ui::kBlack, .back = kRisTitleBack, .visible = false};
    for (GraphAxisStyle* axis : {&style.x, &style.y.at(0)}) {
        axis->lineWidth = 0;
        axis->tickLabels.backMode = TextBack::Transparent;
        axis->title.backMode = TextBack::Transparent;
    }
    style.x.titleAt = {400, 300};
    style.y.at(0).titleAt = {50, 0};
    // Only the first Y axis is used; the other two go back to the default style, so nothing the
    // family style set for them remains.
    style.y.at(1) = GraphAxisStyle{};
    style.y.at(2) = GraphAxisStyle{};
    style.yRanges.at(0) = {1.03F, 0.97F};
    // Text anchor, then the box behind it.
    constexpr std::array<std::array<int, 6>, 4> kPlaces{{
        {93, 300, 91, 300, 170, 320},
        {93, 320, 91, 320, 170, 340},
        {285, 300, 170, 300, 286, 320},
        {285, 320, 170, 320, 286, 340},
    }};
    // The first two labels are anchored 2 pixels inside the left edge of their box (93 against 91)
    // and grow to the right. The last two are anchored 1 pixel inside the right edge (285 against
    // 286) and grow to the left, so a longer time or count stays in its box.
    for (int label = 0; label < static_cast<int>(kPlaces.size()); ++label) {
        const auto& place = kPlaces.at(static_cast<size_t>(label));
        style.labels.at(static_cast<size_t>(label)) = {
            .at = {place[0], place[1]},
            .look = {.text = kGraphFamilyText,
                     .back = kRisBand,
                     .backMode = TextBack::Opaque,
                     .font = GraphFont::Bold14,
                     .align =
                         label >= kRisLabelElapsed ? LabelAlign::TopRight : LabelAlign::TopLeft},
            .box = ui::Rect{place[2], place[3], place[4], place[5]}};
    }
    // Curve c belongs to row c. AddGraphPoints relies on this when it uses the row as the curve
    // number.
    style.curveCount = static_cast<int>(kRisRowColours.size());
    for (size_t c = 0; c < kRisRowColours.size(); ++c) {
        style.curves.at(c) = {.color = kRisRowColours.at(c), .width = 1, .visible = true};
    }
    return style;
}

}  // namespace

// --- Creation.

bool CAppRis::OnInitDialog() {
    const bool focus = CAppDialog::OnInitDialog();
    for (ui::Static* label : {&m_tempHeading, &m_gradientHeading}) {
        label->SetFont(g_aFont16Bold[1]);
    }
    for (size_t i = 0; i < kRows; ++i) {
        m_rowLabels.at(i).SetFont(g_aFont16Bold[1]);
        m_values.at(i).SetFont(g_aFont16Bold[1]);
    }
    for (ui::Static& gradient : m_gradients) {
        gradient.SetFont(g_aFont16Bold[1]);
    }
    // One static control carries all the column titles in a single text. The first title holds two
    // alternatives, of which the second is the one shown; it is kept in m_strTimeHeading because
    // FillSampleList sets it again on each fill.
    std::array<std::wstring, kRisColumns> titles{};
    (void)SplitText(m_listHeadings.Text(), titles, kPartSeparator);
    std::array<std::wstring, 2> captions{};
    (void)SplitText(titles[0], captions, kAlternativeSeparator);
    m_strTimeHeading = captions[1];
    titles[0] = captions[1];
    // The time and the seven temperatures, Oil Top the last of them, fit the list beside its
    // scroll bar; the rises follow.
    constexpr size_t kRadiatorBottomColumn = 4;
    // Columns 0 to 7 add up to 84 + 6 * 76 + 86 = 626 pixels. Widening one of them pushes Oil Top
    // out of the part visible without scrolling.
    std::array<uint16_t, kRisColumns> widths{};
    for (size_t c = 0; c < widths.size(); ++c) {
        widths[c] =
            c == 0 ? 84
                   : (c == kRadiatorBottomColumn ? 86 : (c <= kRisTemperatureColumns ? 76 : 95));
    }
    m_list.SetFont(g_aFont16[1]);
    InitListCtrl(m_list, titles, widths, kRisColumns, g_aFont16[1], &m_rowHeight, kRisRowHeight, 0,
                 0);
    BuildGraph();
    ShowViewControls();
    ShowDataSet();
    SetupGraphSeries();
    return focus;
}

void CAppRis::BuildGraph() {
    ApplyGraphStyle(m_graph, TempRiseGraphStyle());
    m_graph.SetTitle(LoadLangString(kRisTextGraphTitle));
    m_graph.XAxis().SetTitle(LoadLangString(kRisTextTime));
    m_graph.YAxis(0).SetTitle(LoadLangString(kRisTextTemperatureAxis));
    m_graph.SetLabelText(kRisLabelDataSet, LoadLangString(kRisTextDataSet));
}

void CAppRis::SetupGraphSeries() {
    m_graph.ClearAll();
    m_graph.RescaleAndDraw();
    m_abPenUp.fill(0);
}

// --- The rows.

void CAppRis::ShowTimeLabel(int seconds) {
    // The seconds are signed because a step that waits for the operator goes on counting below
    // zero.
    m_frame.m_elapsedLabel.SetText(FormatSignedSecondsAsTime(0, seconds));
}

// Besides the time, this sets which rows are visible, from the sensors that are active in the
// setup, so it has to run again after a settings change.
void CAppRis::ShowStepTimes() {
    const CSetupData& setup = *theSetupData;
    ShowTimeLabel(setup.GetStep1Seconds());
    std::array<bool, kRows> shown{};
    // Position codes 1..6 are the rows Ambient .. Core; Oil Top is the mean of Oil and Rad. Top.
    for (size_t row = 0; row < kRisOilTopRow; ++row) {
        shown.at(row) = setup.HasActiveSensorAt(static_cast<int>(row) + 1);
    }
    shown.at(kRisOilTopRow) = shown.at(1) || shown.at(2);
    for (size_t row = 0; row < kRows; ++row) {
        m_rowLabels.at(row).SetVisible(shown.at(row));
        m_values.at(row).SetVisible(shown.at(row));
        // Ambient has no gradient.
        if (row > 0) {
            // The gradients are numbered from Oil, one behind the rows: row 1 has gradient 0 and
            // row 6 has gradient 5.
            m_gradients.at(row - 1).SetVisible(shown.at(row));
        }
    }
    // The marks come last because they are shown only beside a gradient that is itself shown.
    ShowStabilityMarks();
}

// Shows the pending means, which need not belong to a stored sample. The idle poll clears the
// gradients; between two samples of a run they are left alone, so those of the last sample stay
// readable.
void CAppRis::ShowChannelValues(bool clearGradients) {
    const PositionMeans& means = theMeasDataRis->GetPendingMeans();
    for (size_t row = 0; row < kRows; ++row) {
        m_values.at(row).SetText(CMeasDataRis::FormatShownMean(means, row));
    }
    if (clearGradients) {
        for (ui::Static& gradient : m_gradients) {
            gradient.SetText(NO_VALUE_TEXT);
        }
    }
}

// Reads the stored sample and not the pending means, so the rows agree with the list row and the
// graph points of the same sample.
void CAppRis::ShowSampleValues(int dataSet, int sample) {
    const CRisSample& s = theMeasDataRis->GetSample(dataSet, sample);
    for (size_t row = 0; row < kRows; ++row) {
        m_values.at(row).SetText(CMeasDataRis::FormatShownMean(s.afMean, row));
    }
    ShowGradients(s.afGradient);
}

void CAppRis::ShowGradients(const RisGradients& gradients) {
    for (size_t k = 0; k < RIS_GRADIENTS; ++k) {
        m_gradients.at(k).SetText(CMeasDataRis::FormatGradient(gradients.at(k), false));
    }
}

// Shows a mark only in STEP_1 and STEP_1_STABLE, and only for gradients the setup has activated.
// SetStepState calls this after storing the new state, and CheckStability after writing the flags;
// called earlier, it would show the previous result.
void CAppRis::ShowStabilityMarks() {
    const int state = GetUiState();
    const bool checking = state == STEP_1 || state == STEP_1_STABLE;
    const CMeasDataRis& store = *theMeasDataRis;
    for (size_t k = 0; k < RIS_GRADIENTS; ++k) {
        ui::Static& mark = m_marks.at(k);
        const bool shown = checking && m_gradients.at(k).IsShown() &&
                           theSetupData->GetActTemp(static_cast<int>(k)) != 0;
        if (shown) {
            mark.SetBitmap(store.m_abStable.at(k) != 0 ? kRisBitmapStable : kRisBitmapNotStable);
        }
        mark.SetVisible(shown);
        // The text may be unchanged while its colour is not: OnCtlColor picks the colour from the
        // state and the flag, and is asked again only on a repaint.
        m_gradients.at(k).Invalidate();
    }
}

// --- The graph.

void CAppRis::AddGraphPoints(int dataSet, int sample, bool redraw) {
    const CRisSample& s = theMeasDataRis->GetSample(dataSet, sample);
    const auto x = static_cast<float>(s.nElapsed);
    for (size_t c = 0; c < kRows; ++c) {
        // RIS_SHOWN_MEANS translates the row into the index of its mean, as the two orders need
        // not be the same.
        const float mean = s.afMean.at(static_cast<size_t>(RIS_SHOWN_MEANS.at(c)));
        // A missing value leaves a gap: the next value starts a new line.
        if (!IsDefinedFloat(mean)) {
            // With the values 40, missing, 42 the flag is set at the second sample, 42 then starts
            // a new line, and the flag is cleared for the points after it.
            m_abPenUp.at(c) = 1;
            continue;
        }
        m_graph.AddPoint(static_cast<int>(c), x, mean, m_abPenUp.at(c) != 0);
        m_abPenUp.at(c) = 0;
    }
    // The title follows the time of the point just added: 3599 seconds still gives minutes, 3600
    // gives hours.
    m_graph.XAxis().SetTitle(
        LoadLangString(x < kRisHourSeconds ? kRisTextTimeMinutes : kRisTextTimeHours));
    if (redraw) {
        m_graph.RescaleAndDraw();
    }
}

void CAppRis::RebuildGraph(int dataSet) {
    m_graph.ClearAll();
    // A gap at the end of the curves drawn before must not break the first line of this data set.
    m_abPenUp.fill(0);
    const int count = theMeasDataRis->GetSampleCount(dataSet);
    for (int j = 0; j < count; ++j) {
        // Points are added without drawing, and the graph is scaled and drawn once after the loop.
        AddGraphPoints(dataSet, j, false);
    }
    m_graph.RescaleAndDraw();
}

void CAppRis::ShowGraphLabels(int dataSet) {
    const CMeasDataRis& store = *theMeasDataRis;
    // The number is asked for without dataSet, unlike the other two texts. The callers pass the
    // store's m_nDataSet, which keeps the three labels on the same data set; set it before
    // calling.
    m_graph.SetLabelText(kRisLabelNumber, store.FormatRecordNumber());
    m_graph.SetLabelText(
        kRisLabelElapsed,
        store.FormatElapsedTime(dataSet, theSetupData->GetTemperatureRiseInterval()));
    m_graph.SetLabelText(kRisLabelCount, store.FormatSampleCount(dataSet));
    m_graph.Invalidate();
}

// --- The sample list.

void CAppRis::FormatSampleRow(int row, const CRisSample& sample) {
    (void)m_list.SetItemText(row, 0, CMeasDataRis::FormatSampleTime(sample));
    for (size_t c = 0; c < kRows; ++c) {
        (void)m_list.SetItemText(row, static_cast<int>(c) + 1,
                                 CMeasDataRis::FormatShownMean(sample.afMean, c));
    }
    // Gradient 0 goes to column 7 + 1 + 0 = 8 and gradient 5 to column 13, the last one.
    for (size_t k = 0; k < RIS_GRADIENTS; ++k) {
        (void)m_list.SetItemText(row, kRisTemperatureColumns + 1 + static_cast<int>(k),
                                 CMeasDataRis::FormatGradient(sample.afGradient.at(k), false));
    }
}

void CAppRis::FillSampleList(int dataSet) {
    const CMeasDataRis& store = *theMeasDataRis;
    (void)m_list.SetColumnTitle(0, m_strTimeHeading);
    m_list.DeleteAllItems();
    if (store.GetCount() > 0) {
        // Redrawing is off while the rows go in, so a long data set does not repaint the list for
        // each row. It has to be switched on again before leaving the block.
        m_list.SetRedraw(false);
        const int count = store.GetSampleCount(dataSet);
        for (int j = 0; j < count; ++j) {
            const int row = m_list.InsertItem(j, L"");
            FormatSampleRow(row, store.GetSample(dataSet, j));
        }
        m_list.SetRedraw(true);
    }
    (void)m_list.EnsureVisible(m_list.ItemCount() - 1);
}

// Adds only the newest sample, so the list must already hold the earlier ones. A new run fills it
// in BeginDataSet; a resumed run does not and continues the rows already there.
void CAppRis::AppendSampleRow(int dataSet) {
    const CMeasDataRis& store = *theMeasDataRis;
    const int count = store.GetSampleCount(dataSet);
    if (count < 1) {
        return;
    }
    const int row = m_list.InsertItem(m_list.ItemCount(), L"");
    FormatSampleRow(row, store.GetSample(dataSet, count - 1));
    (void)m_list.EnsureVisible(row);
}

// --- The data set shown.

void CAppRis::ShowDataSet() {
    // Goes back to the first data set. m_nDataSet is set before the labels are written, and the
    // pending values are cleared so that none from the data shown before remain.
    CMeasDataRis& store = *theMeasDataRis;
    ShowStepTimes();
    store.ClearPending();
    store.m_nDataSet = 0;
    FillSampleList(0);
    ShowGraphLabels(0);
    RebuildGraph(0);
}

// Keeps the chosen data set and reloads what depends on it. PrepareStart also calls it after
// deleting a record, to remove the old curves and rows.
void CAppRis::OnDataSetChanged() {
    const int i = theMeasDataRis->m_nDataSet;
    ShowGraphLabels(i);
    RebuildGraph(i);
    FillSampleList(i);
}

void CAppRis::ShowViewControls() {
    // Only the list and its bar are switched here; the graph's own visibility is not touched.
    const bool list = g_nViewMode == VIEW_LIST;
    m_list.SetVisible(list);
    m_blankBar.SetVisible(list);
}

// --- The display handlers.

void CAppRis::OnNewTest(int /*kind*/) {
    SetStateText(LoadLangString(kTextStandby));
    ShowDataSet();
    ShowViewControls();
    Invalidate();
}

void CAppRis::OnDataChanged(uintptr_t what, intptr_t /*item*/) {
    if (what != DATA_SETTINGS) {
        return;
    }
    // Settings decide the step time, the visible rows and marks, and the interval behind the
    // elapsed time label. The samples do not change, so the list and the curves' points are kept.
    ShowStepTimes();
    ShowGraphLabels(theMeasDataRis->m_nDataSet);
    m_graph.RescaleAndDraw();
    Invalidate();
}

void CAppRis::OnViewModeChanged() {
    ShowViewControls();
}

ui::CtlColor CAppRis::OnCtlColor(ui::Dc& dc, ui::Window& control) {
    // The base class is asked first; its answer stands for each control that is not a row label, a
    // value or a gradient.
    const ui::CtlColor colour = CAppDialog::OnCtlColor(dc, control);
    for (size_t row = 0; row < kRows; ++row) {
        if (&control == &m_rowLabels.at(row)) {
            dc.SetTextColor(kRisRowColours.at(row));
            return ui::CtlColor::Fill(row == kRisOilTopRow ? kRisOilTopBack : ui::kBlack);
        }
        if (&control == &m_values.at(row)) {
            return ui::CtlColor::Fill(kRisBand);
        }
    }
    const int state = GetUiState();
    const bool checking = state == STEP_1 || state == STEP_1_STABLE;
    for (size_t k = 0; k < RIS_GRADIENTS; ++k) {
        if (&control == &m_gradients.at(k)) {
            // The flags keep their last values after the check has ended, so the state is tested
            // too; otherwise a gradient would stay green in later steps.
            const bool stable = checking && theMeasDataRis->m_abStable.at(k) != 0;
            dc.SetTextColor(stable ? kRisStableText : ui::kBlack);
            return ui::CtlColor::Fill(kRisBand);
        }
    }
    return colour;
}

void CAppRis::OnPaint(ui::Dc& dc) {
    for (size_t row = 0; row < kRows; ++row) {
        // Row 0 covers 72 to 112 and row 6 covers 324 to 364, with 2 pixels between bands. The
        // fill colour is the one OnCtlColor gives the values and gradients, so they blend into
        // their band.
        const int top = kRisFirstBandY + kRisBandPitch * static_cast<int>(row);
        dc.FillRect({10, top, 200, top + kRisBandHeight}, kRisBand);
    }
}
