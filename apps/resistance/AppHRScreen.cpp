// The heat run's screen: the point counter and temperature, the winding table of the automated
// mode and the resistors of the classic mode, the cooling curves, and the sample list of one
// series at a time.
#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <utility>

#include "apps/family/AppTexts.h"
#include "apps/family/ChgDelDlg.h"
#include "apps/family/DialogServices.h"
#include "apps/family/WindingControls.h"
#include "apps/resistance/AppHR.h"
#include "apps/resistance/AppHRIds.h"
#include "foundation/DateTimeText.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/TextUtil.h"
#include "foundation/UnitTexts.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/ListHelpers.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "instrument/meas/TapNames.h"
#include "platform/base/Format.h"
#include "platform/ui/core/WindowSystem.h"
#include "shell/MeasTempDlg.h"
#include "shell/ProgramState.h"
#include "shell/graph/GraphStyle.h"
#include "shell/graph/WindingDiagram.h"
#include "shell/graph/WindingLayout.h"
#include "shell/popups/KeyboardDlg.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "testrecord/LiveTest.h"
#include "testrecord/SetupData.h"

namespace {

const std::wstring kNoEntry = L"--";

constexpr unsigned kTextGraphTitle = 3500;
constexpr unsigned kTextResistanceAxis = 3502;
constexpr unsigned kTextTimeMinutes = 3503;
constexpr unsigned kTextTimeHours = 3504;
constexpr unsigned kTextDescription = 3320;
constexpr int kIntervalPrefixMode = prefixmode::kNone;
constexpr uint16_t kBitmapPrevious = 2254;
constexpr uint16_t kBitmapNext = 2255;

constexpr ui::Colorref kTickLabelColour = 0x949494;
// The index is the curve number axis + 3 * slot, so the first three colours belong to the first
// curve of each axis, the next three to the second curves and the last three to the third.
constexpr std::array<ui::Colorref, CQMGraph::kCurves> kCurveColours{
    0x00FF00, 0xFFCC00, 0x3300FF, 0x009900, 0xFF3300, 0x0099FF, 0x00FFFF, 0xFF00FF, 0x3366FF};
// Labels 0 to 8 are the legends and share their index with the curve they name. Labels 9 to 11 are
// the headings of the three axes, 12 is the resistance axis title and 13 the list of series left
// out. HeatRunGraphStyle and RebuildGraph both rely on this numbering, so a change here must keep
// the ranges apart.
constexpr int kLegendLabels = 9;
constexpr int kFirstHeadingLabel = 9;
constexpr int kAxisTitleLabel = 12;
constexpr int kNotDrawnLabel = 13;
// The program's own text: the series the graph leaves out, by name.
constexpr unsigned kTextNotDrawn = 3505;
constexpr float kHourSeconds = 3600.0f;

constexpr int kVisibleRows = 9;
constexpr int kAppHRScreenColumns = 5;
// Each column has a pair of widths. The first of each pair is used when the list is created and
// adds up to 489; the second adds up to 449, which leaves 40 less. AdjustListColumns hands both
// sets on so that the choice can follow the number of rows.
constexpr std::array<ListColumnWidths, kAppHRScreenColumns> kColumnWidths{
    {{109, 109}, {75, 65}, {105, 95}, {95, 85}, {105, 95}}};
constexpr int kTemperatureColumn = 3;

constexpr ui::Rect kToggleGrow{10, 80, 10, 10};

// Three windings on three Y axes, each with up to three cooling curves: a row of legends per
// curve slot above the plot, the windings' headings over them, the title under the time axis and
// the series left out under it, both above the dialog's red line.
GraphStyle HeatRunGraphStyle() {
    GraphStyle style = FamilyGraphStyle();
    style.frame = {0, 0, 679, 328};
    style.plot = {160, 50, 490, 190};
    style.titleAt = {5, 265};
    style.x.titleAt = {50, 250};
    style.xFixedMin = 0.0F;
    for (int w = 0; w < CQMGraph::kYAxes; ++w) {
        GraphAxisStyle& y = style.y.at(static_cast<size_t>(w));
        // The three axes stand side by side to the left of the plot: their titles are at x 130, 80
        // and 30, and the label gaps are 1, 50 and 100, so that each scale moves outwards together
        // with its title.
        y.titleAt = {130 - 50 * w, 20};
        y.title.align = LabelAlign::TopCentre;
        y.labelGap = w == 0 ? 1 : 50 * w;
        y.ticksVisible = false;
        y.tickLabels.text = kTickLabelColour;
        // With three scales over one plot, grid lines of more than one axis could not be told
        // apart. RebuildGraph later moves the grid to the axis of the first curve it draws.
        y.gridVisible = w == 0;
        style.yRanges.at(static_cast<size_t>(w)) = {1.01F, 0.99F};
    }
    style.yAxisCount = CQMGraph::kYAxes;
    style.yMaxTicks = 7;
    style.yMinTicks = 2;
    style.curveCount = CQMGraph::kCurves;
    // Curve k lies on axis k % 3 in slot k / 3, and its legend sits in the column of its axis and
    // the row of its slot. Curve 5, for example, is the second curve of axis 2, with its legend at
    // x 450, y 15. RebuildGraph computes the same number the other way round as axis + 3 * slot.
    for (int k = 0; k < CQMGraph::kCurves; ++k) {
        const ui::Colorref colour = kCurveColours.at(static_cast<size_t>(k));
        style.curves.at(static_cast<size_t>(k)) = {
            .color = colour, .width = 1, .markers = true, .visible = true, .axis = k % 3};
        style.labels.at(static_cast<size_t>(k)) = {.at = {250 + 100 * (k % 3), 15 * (k / 3)},
                                                   .look = {.text = colour,
                                                            .back = kGraphFamilyBack,
                                                            .backMode = TextBack::Opaque,
                                                            .font = GraphFont::Bold14}};
    }
    // The headings are right-aligned at x 246, 346 and 446, four units before the legend columns
    // at 250, 350 and 450, so heading and first legend read as one line.
    for (int w = 0; w < CQMGraph::kYAxes; ++w) {
        style.labels.at(static_cast<size_t>(kFirstHeadingLabel + w)) = {
            .at = {246 + 100 * w, 0},
            .look = {.text = kGraphFamilyText,
                     .back = kGraphFamilyBack,
                     .font = GraphFont::Bold14,
                     .align = LabelAlign::TopRight}};
    }
    style.labels.at(kAxisTitleLabel) = {
        .at = {35, 0},
        .look = {.text = kGraphFamilyText, .back = kGraphFamilyBack, .font = GraphFont::Regular16}};
    style.labels.at(kNotDrawnLabel) = {
        .at = {5, 284},
        .look = {.text = kGraphFamilyText, .back = kGraphFamilyBack, .font = GraphFont::Regular14}};
    return style;
}

// Builds the test that the phase states use to ask whether a phase has a stored series. It
// captures nothing and reads the store and the actual tap when it is called, so the answer follows
// a tap change. A negative index from FindRecord counts as no data.
PhaseHasData AppHRScreenSeriesAtActualTap() {
    return
        [](int w, int p) { return theMeasDataHR->FindRecord(w, theMeasStatus->GetTap(w), p) >= 0; };
}

// Shared by the graph title and the list page, so that both show the sampling interval in the same
// form.
std::wstring IntervalText(const CHRSeries& series) {
    return ValueUnitIntText(series.nInterval, kIntervalPrefixMode, kUnitSecond);
}

}  // namespace

CAppHR::ScreenControls::ScreenControls(CAppHR& dialog) {
    dialog.Bind(hr_ids::kPoints, points);
    dialog.Bind(hr_ids::kTemperature, temperature);
}

CAppHR::ListPage::ListPage(CAppHR& dialog) {
    dialog.Bind(hr_ids::kPanel, panel);
    dialog.Bind(hr_ids::kSeparator, separator);
    dialog.Bind(hr_ids::kCounter, counter);
    dialog.Bind(hr_ids::kDescription, description);
    dialog.Bind(hr_ids::kStartCaption, startCaption);
    dialog.Bind(hr_ids::kStartDate, startDate);
    dialog.Bind(hr_ids::kStartTime, startTime);
    dialog.Bind(hr_ids::kIntervalCaption, intervalCaption);
    dialog.Bind(hr_ids::kInterval, interval);
    dialog.Bind(hr_ids::kPreviousSet, previous);
    dialog.Bind(hr_ids::kNextSet, next);
    dialog.Bind(hr_ids::kColumnTitles, columnTitles);
}

// --- Creation.

bool CAppHR::OnInitDialog() {
    const bool focus = CAppDialog::OnInitDialog();
    // The labels arrive with their format strings as text. Both must be copied before the first
    // SetText, because ShowPointCounter and ShowTemperature overwrite the labels and format from
    // these copies from then on.
    m_strPointFormat = m_screen.points.Text();
    m_strTempFormat = m_screen.temperature.Text();
    m_table.LoadResistorLabels();
    m_table.SetFonts();
    m_screen.points.SetFont(g_aFont16Bold[1]);
    m_screen.temperature.SetFont(g_aFont16Bold[1]);
    // The label holds its format until the first poll fills it.
    ShowTemperature();
    for (ui::Static* label : {&m_page.startCaption, &m_page.startDate, &m_page.startTime,
                              &m_page.intervalCaption, &m_page.interval}) {
        label->SetFont(g_aFont20[1]);
    }
    m_page.counter.SetFont(g_aFont16Bold[1]);
    m_page.description.SetFont(g_aFont16[1]);
    m_page.previous.SetupSize(85, 50, 1, 0, 0, 0, 0, 0, kBitmapPrevious, 2, 10, 10, 0);
    m_page.next.SetupSize(85, 50, 1, 0, 0, 0, 0, 0, kBitmapNext, 2, 10, 10, 0);
    // One label carries all five column titles, divided by kPartSeparator, and is split here into
    // the titles of the list.
    std::array<std::wstring, kAppHRScreenColumns> titles{};
    (void)SplitText(m_page.columnTitles.Text(), titles, kPartSeparator);
    std::array<uint16_t, kAppHRScreenColumns> widths{};
    for (size_t i = 0; i < widths.size(); ++i) {
        widths[i] = kColumnWidths[i][0];
    }
    m_list.SetFont(g_aFont16[1]);
    InitListCtrl(m_list, titles, widths, kAppHRScreenColumns, g_aFont16[1], nullptr, 0, 0, 0);
    // The graph needs its style, axes and labels before ResetDisplay, which ends up in
    // RebuildGraph and addresses curves and labels by number.
    ConfigureGraph();
    ShowViewControls();
    ResetDisplay();
    return focus;
}

void CAppHR::ConfigureGraph() {
    ApplyGraphStyle(m_graph, HeatRunGraphStyle());
    // The resistance title is set just here. RebuildGraph rewrites labels 0 to 11 and 13 but
    // leaves number 12 alone, so the title survives each rebuild.
    m_graph.SetLabelText(kAxisTitleLabel, LoadLangString(kTextResistanceAxis));
    m_graph.XAxis().SetTitle(LoadLangString(kTextTimeMinutes));
    m_graph.ClearAll();
    m_graph.RescaleAndDraw();
}

// --- The cooling curves.

void CAppHR::RebuildGraph() {
    // Redraws everything from the store, holding no curve over from before. Series are taken from
    // the last stored to the first, each is given the next free slot of its axis, and
    // m_anCurvePhase records the result so that AppendToGraph can add live samples to the right
    // curve.
    CQMGraph& g = m_graph;
    const CMeasDataHR& store = *theMeasDataHR;
    const CDutData& dut = *theDutData;
    g.ClearAll();
    for (int w = 0; w < 3; ++w) {
        g.YAxis(w).SetGridVisible(false);
    }
    for (int k = 0; k < kLegendLabels; ++k) {
        g.SetLabelText(k, L"");
    }
    // The value -1 marks a slot without a curve. Without this reset, AppendToGraph could match a
    // phase from an earlier build and add points to a curve that now belongs to another series. In
    // classic mode the entries stay at -1, as the legends are matched there instead.
    for (auto& slot : m_anCurvePhase) {
        slot.fill(-1);
    }
    const bool automated = CResWindingTable::IsAutomated();
    for (int w = 0; w < 3; ++w) {
        g.YAxis(w).SetTitle(automated ? dut.GetWindingName(w) : m_table.ResistorLabel(w));
        g.SetLabelText(kFirstHeadingLabel + w, automated ? dut.GetWindingName(w) + L":" : L"");
    }
    bool first = true;
    float longest = 0.0f;
    std::array<int, 3> taken{};
    // What a winding's curves were measured at: the phase and the tap.
    std::array<std::array<std::pair<int, int>, 3>, 3> drawn{};
    std::wstring notDrawn;
    // Collects the names for the line under the plot, divided by commas. It is called for series
    // of another tap and for those that find no free slot, but not for a series replaced by a
    // later one of the same phase and tap.
    const auto leaveOut = [&notDrawn](const CHRSeries& series) {
        notDrawn += (notDrawn.empty() ? L"" : L", ") + series.strName;
    };
    // Going backwards gives the latest series the first slots. If an axis has more candidates than
    // its three slots, it is the older ones that are left out.
    for (int i = store.GetCount() - 1; i >= 0; --i) {
        const CHRSeries& series = store.GetRecord(i);
        // In classic mode nPhase holds the resistor and so selects the axis directly; in automated
        // mode the winding selects it, and the phase tells the curves within an axis apart.
        int axis = series.nPhase;
        if (automated) {
            axis = series.nWinding;
            if (axis < 0 || axis > 2) {
                continue;
            }
            // A winding with a tap changer shows the curves of its actual tap. One without has
            // no tap to choose by, as after a remote hand-over, whose definition has no tap
            // changer: its curves are drawn whatever tap they were measured at.
            if (dut.HasTapChanger(axis) && series.nTap != theMeasStatus->GetTap(axis)) {
                leaveOut(series);
                continue;
            }
            // A later series of the same phase and tap measured it again.
            const auto& seen = drawn.at(static_cast<size_t>(axis));
            // The search must end at the slots already filled. The unfilled ones hold the pair {0,
            // 0}, which would match a real series of phase 0 at tap 0 and drop it before it was
            // ever drawn.
            const auto end = seen.begin() + taken.at(static_cast<size_t>(axis));
            if (std::find(seen.begin(), end, std::pair{series.nPhase, series.nTap}) != end) {
                continue;
            }
        }
        if (axis < 0 || axis > 2) {
            continue;
        }
        // This comes after the check for repeats, so a series that was measured again neither uses
        // up a slot nor appears in the list of those left out. In classic mode there is no such
        // check, and a fourth series of the same resistor ends here.
        if (taken.at(static_cast<size_t>(axis)) >= 3) {
            leaveOut(series);
            continue;
        }
        // The title gives date, time and interval of the first series that is really drawn, which
        // is the last stored one that passed the checks above. Its axis also gets the grid, so the
        // grid lines belong to the curve the title describes.
        if (first) {
            first = false;
            g.SetTitle(plat::Sprintf(
                LoadLangString(kTextGraphTitle), FormatDateOrTime(series.nTime, DateOrTime::Date),
                FormatDateOrTime(series.nTime, DateOrTime::Time), IntervalText(series)));
            g.YAxis(axis).SetGridVisible(true);
        }
        const int slot = taken.at(static_cast<size_t>(axis))++;
        // The second series on axis 1 gets slot 1 and so curve 4, whose colour, axis and legend
        // were set up under the same number in HeatRunGraphStyle.
        const int curve = axis + 3 * slot;
        if (automated) {
            drawn.at(static_cast<size_t>(axis)).at(static_cast<size_t>(slot)) = {series.nPhase,
                                                                                 series.nTap};
            // The order of the indexes is slot first, then winding, the reverse of drawn above.
            // AppendToGraph reads it in this order.
            m_anCurvePhase.at(static_cast<size_t>(slot)).at(static_cast<size_t>(axis)) =
                series.nPhase;
            std::wstring label;
            // A tap the definition no longer knows is named only in the series' name.
            if (series.nTap >= 0 && !dut.HasTapChanger(axis)) {
                label = series.strName;
            } else {
                BuildTapName(*theMeasStatus, label, axis, series.nPhase, series.strName);
            }
            g.SetLabelText(curve, label);
        } else {
            g.SetLabelText(curve, series.strName);
        }
        AddSeriesToGraph(i, curve);
        // The longest elapsed time over all drawn series decides whether the time axis is titled
        // in minutes or hours.
        for (int j = 0; j < store.GetSampleCount(i); ++j) {
            longest = std::max(longest, static_cast<float>(store.GetSample(i, j).nElapsed));
        }
    }
    // No series was drawn, so the title of an earlier build would otherwise remain.
    if (first) {
        g.SetTitle(L"");
    }
    g.SetLabelText(kNotDrawnLabel, notDrawn.empty()
                                       ? std::wstring()
                                       : plat::Sprintf(LoadLangString(kTextNotDrawn), notDrawn));
    // Only an axis that carries a curve is labelled: a winding the transformer does not have, or
    // one without a stored curve, shows no scale and no heading.
    for (int w = 0; w < 3; ++w) {
        const bool carries = taken.at(static_cast<size_t>(w)) > 0;
        g.YAxis(w).SetTitleVisible(carries);
        g.YAxis(w).SetTickLabelVisible(carries);
        if (!carries) {
            g.SetLabelText(kFirstHeadingLabel + w, L"");
        }
    }
    // The times are held in seconds. A longest time of 3599 keeps the title in minutes, while 3600
    // changes it to hours. AppendToGraph uses the same limit for live samples, so a rebuild during
    // a run does not change the title back.
    g.XAxis().SetTitle(LoadLangString(longest >= kHourSeconds ? kTextTimeHours : kTextTimeMinutes));
    g.Rescale();
    g.Draw();
}

void CAppHR::AddSeriesToGraph(int series, int curve) {
    const CMeasDataHR& store = *theMeasDataHR;
    for (int j = 0; j < store.GetSampleCount(series); ++j) {
        const CHRSample& sample = store.GetSample(series, j);
        // A later recording step of the series numbers its samples from 1 again: no line joins
        // it to the step before.
        const bool penUp = j > 0 && sample.nNumber < store.GetSample(series, j - 1).nNumber;
        m_graph.AddPoint(curve, static_cast<float>(sample.nElapsed), sample.fResistance, penUp);
    }
}

// Adds just the last stored sample of the channel's series to its curve, which spares a full
// rebuild for each sample. It must therefore be called after the sample is stored and once per
// sample, or points are missing or doubled.
void CAppHR::AppendToGraph(int channel) {
    const CMeasDataHR& store = *theMeasDataHR;
    const int series = ChannelSeries(channel);
    const int n = series >= 0 ? store.GetSampleCount(series) : 0;
    if (n == 0) {
        return;
    }
    const CHRSample& sample = store.GetSample(series, n - 1);
    // The pen is lifted by the same rule as in AddSeriesToGraph. The test for two samples comes
    // first because sample n - 2 does not exist before that.
    const bool penUp = n >= 2 && sample.nNumber < store.GetSample(series, n - 2).nNumber;
    int curve = -1;
    // Looks for the curve that RebuildGraph gave to this series. In automated mode the phase noted
    // for the winding must match; in classic mode the channel is the axis and the legend must
    // equal the series name. The first match ends the search, and as slots are filled from the
    // latest series on, the latest one wins.
    for (int slot = 0; slot < 3 && curve < 0; ++slot) {
        const int candidate = channel + 3 * slot;
        if (CResWindingTable::IsAutomated()) {
            const int w = m_anChannelWinding.at(static_cast<size_t>(channel));
            if (w >= 0 && m_anCurvePhase.at(static_cast<size_t>(slot)).at(static_cast<size_t>(w)) ==
                              store.GetRecord(series).nPhase) {
                curve = w + 3 * slot;
            }
        } else if (const CGraphLabel* label = m_graph.Label(candidate);
                   label != nullptr && label->GetText() == store.GetRecord(series).strName) {
            curve = candidate;
        }
    }
    // RebuildGraph has given the series no curve, for instance because all slots of its axis are
    // taken. The sample stays in the store and is just not drawn.
    if (curve < 0) {
        return;
    }
    m_graph.AddPoint(curve, static_cast<float>(sample.nElapsed), sample.fResistance, penUp);
    if (static_cast<float>(sample.nElapsed) >= kHourSeconds) {
        m_graph.XAxis().SetTitle(LoadLangString(kTextTimeHours));
    }
}

// --- The sample list.

void CAppHR::ShowRecordCounter() {
    // Besides showing the counter, this brings m_nShownRecord back into range, and the other list
    // methods depend on that. With series stored it becomes a valid index; with none it becomes
    // -1, the counter reads "0 / 0" and both buttons are disabled. If 2 series remain and index 2
    // was shown, index 1 is shown instead.
    const int n = theMeasDataHR->GetCount();
    if (n > 0 && m_nShownRecord < 0) {
        m_nShownRecord = 0;
    }
    if (m_nShownRecord >= n) {
        m_nShownRecord = n - 1;
    }
    m_page.counter.SetText(plat::Sprintf(L"%d / %d", m_nShownRecord + 1, n));
    m_page.previous.SetEnabled(m_nShownRecord >= 1);
    m_page.next.SetEnabled(m_nShownRecord < n - 1);
}

// Fills the whole page anew from the store. The counter comes first because it corrects
// m_nShownRecord, which the rest uses as an index.
void CAppHR::ShowRecord() {
    ShowRecordCounter();
    m_list.DeleteAllItems();
    const CMeasDataHR& store = *theMeasDataHR;
    // Still negative after the correction means that the store is empty.
    if (m_nShownRecord < 0) {
        for (ui::Window* field : std::initializer_list<ui::Window*>{
                 &m_page.description, &m_page.interval, &m_page.startDate, &m_page.startTime}) {
            field->SetText(kNoEntry);
        }
    } else {
        const CHRSeries& series = store.GetRecord(m_nShownRecord);
        m_page.description.SetText(series.strName);
        m_page.interval.SetText(IntervalText(series));
        m_page.startDate.SetText(FormatDateOrTime(series.nTime, DateOrTime::Date));
        m_page.startTime.SetText(FormatDateOrTime(series.nTime, DateOrTime::Time));
        // Redrawing is held back while the rows go in, so that a long series does not repaint the
        // list for each row.
        m_list.SetRedraw(false);
        for (int j = 0; j < store.GetSampleCount(m_nShownRecord); ++j) {
            FormatSampleRow(j, store.GetSample(m_nShownRecord, j));
        }
        m_list.SetRedraw(true);
    }
    AdjustListColumns();
}

// The counter is updated in any case, since a new series changes the total even while another one
// is shown. It also moves the page from no series to the first one before the comparison below.
void CAppHR::FillRunningList(int channel) {
    ShowRecordCounter();
    if (ChannelSeries(channel) == m_nShownRecord) {
        ShowRecord();
    }
}

// Adds one row for the last sample, provided that its series is the one on the page. Rows and
// samples must keep the same index, because OnListClick uses the row to find the sample, so this
// has to be called once for each stored sample.
void CAppHR::FillSampleList(int channel) {
    const int series = ChannelSeries(channel);
    const CMeasDataHR& store = *theMeasDataHR;
    if (series < 0 || series != m_nShownRecord || store.GetSampleCount(series) == 0) {
        return;
    }
    const int row = store.GetSampleCount(series) - 1;
    FormatSampleRow(m_list.ItemCount(), store.GetSample(series, row));
    m_list.EnsureVisible(m_list.ItemCount() - 1);
    AdjustListColumns();
}

void CAppHR::FormatSampleRow(int row, const CHRSample& sample) {
    // The cells are written to the index that InsertItem returns, not to the one that was asked
    // for.
    const int item = m_list.InsertItem(row, CMeasDataHR::FormatSampleTime(sample));
    m_list.SetItemText(item, 1, std::to_wstring(sample.nNumber));
    m_list.SetItemText(item, 2, CMeasDataHR::FormatSampleCurrent(sample, true));
    m_list.SetItemText(item, 3, CMeasDataHR::FormatSampleTemperature(sample, true));
    m_list.SetItemText(item, 4, CMeasDataHR::FormatSampleResistance(sample, 0));
}

void CAppHR::AdjustListColumns() {
    // Fewer rows fit while the alarm line shortens the list.
    AdjustListColumnWidths(m_list, m_bScrollWidths, std::min(kVisibleRows, m_list.CountPerPage()),
                           kColumnWidths, kAppHRScreenColumns);
}

// Moves by step, which is -1 or 1 from the two buttons. At either end the move is ignored and does
// not wrap around; with an empty store it also does nothing, as no index lies below a count of 0.
void CAppHR::BrowseRecord(int step) {
    if (IsRemoteMode()) {
        return;
    }
    const int next = m_nShownRecord + step;
    if (next >= 0 && next < theMeasDataHR->GetCount()) {
        m_nShownRecord = next;
        ShowRecord();
    }
}

void CAppHR::EditRecord() {
    // Editing starts when the description field receives the focus, so the focus is moved away at
    // once, even if the request is then refused. If it stayed there, the next touch would bring no
    // new focus event.
    m_page.counter.SetFocus();
    if (IsRemoteMode() || m_nShownRecord < 0) {
        return;
    }
    // While a measurement is under way the description can still be changed, but the choice to
    // delete is not offered.
    if (theMeasStatus->IsBusy()) {
        EditRecordDescription();
        return;
    }
    CChgDelDlg popup(*System());
    CChgDelDlg::Choice choice = CChgDelDlg::Choice::ChangeDescription;
    if (!popup.Show(m_page.description.ScreenRect(), m_page.description.Text(), choice)) {
        return;
    }
    if (choice == CChgDelDlg::Choice::ChangeDescription) {
        EditRecordDescription();
    } else if (CMsgDlg(this).ShowMsg(msgkind::kConfirmYesNo, kTextDeleteQuestion)) {
        CMeasDataHR& store = *theMeasDataHR;
        if (store.DeleteRecord(m_nShownRecord)) {
            store.CompactRecords(m_nShownRecord);
        }
        // Both displays are rebuilt after a deletion: the index may now lie past the end, which
        // ShowRecord corrects, and a freed slot or an older series of the same phase and tap may
        // bring another curve into the graph.
        ShowRecord();
        RebuildGraph();
        (void)AutoSave();
    }
}

void CAppHR::EditRecordDescription() {
    // The index is kept in a local because m_nShownRecord can change while the keyboard is open.
    const int shown = m_nShownRecord;
    const CHRSeries& series = theMeasDataHR->GetRecord(shown);
    std::wstring caption = LoadLangString(kTextDescription);
    // A series with a winding names it in the caption, followed by tap and phase as far as they
    // are known, in the form "caption (winding, tap, phase)". Other series get the plain caption.
    if (series.nWinding >= 0) {
        const CDutData& dut = *theDutData;
        std::wstring detail = dut.GetWindingName(series.nWinding);
        if (series.nTap >= 0) {
            detail += L", " + dut.GetTapName(series.nWinding, series.nTap);
        }
        std::wstring phase;
        BuildTapName(*theMeasStatus, phase, series.nWinding, series.nPhase, series.strName);
        if (!phase.empty()) {
            detail += L", " + phase;
        }
        caption = plat::Sprintf(L"%s (%s)", caption, detail);
    }
    // What tells the series from any other.
    const auto identity = [](const CHRSeries& s) {
        // std::tie yields references, which is enough for a comparison on the spot. The state
        // before the keyboard opens is therefore taken with std::make_tuple instead, which copies
        // the values; references would follow the store and could not show that another series has
        // moved into this place.
        return std::tie(s.nTime, s.nWinding, s.nTap, s.nPhase, s.strName);
    };
    const auto chosen =
        std::make_tuple(series.nTime, series.nWinding, series.nTap, series.nPhase, series.strName);
    std::wstring text = m_page.description.Text();
    if (!CKeyboardDlg(*System()).Edit(CKeyboardDlg::Mode::Line, caption, text)) {
        return;
    }
    // The keyboard runs its own message loop, in which a run may have deleted or moved the
    // series: the text goes only to the one it was written for.
    CMeasDataHR& store = *theMeasDataHR;
    // The range has to be checked first, as the store may have become shorter and the old index
    // would then point past its end.
    if (shown >= store.GetCount()) {
        return;
    }
    CHRSeries& now = store.GetRecord(shown);
    if (identity(now) != chosen) {
        return;
    }
    // If the page has meanwhile moved to another series, its description field must not receive
    // this text.
    if (shown == m_nShownRecord) {
        m_page.description.SetText(text);
    }
    if (now.strName != text) {
        now.strName = text;
        // Not saved here, but the next New or Open must not drop it unasked.
        theMeasStatus->SetUnsavedData(true);
    }
}

// A touch on the temperature column opens the individual readings of that sample. The row number
// serves as the sample index, so touches outside the rows are refused before the store is read.
void CAppHR::OnListClick(int item, int column) {
    if (m_nShownRecord < 0 || item < 0 || item >= m_list.ItemCount() ||
        column != kTemperatureColumn) {
        return;
    }
    ui::Rect cell;
    if (!GetListCellRect(m_list, item, column, cell)) {
        return;
    }
    const CHRSample& sample = theMeasDataHR->GetSample(m_nShownRecord, item);
    CMeasTempDlg details(*System());
    (void)details.Show(cell, sample.afReading, NO_VALUE_FLOAT, NO_VALUE_FLOAT);
}

// --- The winding table.

void CAppHR::ShowViewControls() {
    // The list page and the graph exclude each other, and in the default view both are hidden,
    // which leaves the winding table in sight.
    const bool list = g_nViewMode == VIEW_LIST;
    for (ui::Window* control : std::initializer_list<ui::Window*>{
             &m_list, &m_page.panel, &m_page.separator, &m_page.counter, &m_page.description,
             &m_page.startCaption, &m_page.startDate, &m_page.startTime, &m_page.intervalCaption,
             &m_page.interval, &m_page.previous, &m_page.next}) {
        control->SetVisible(list);
    }
    m_graph.SetVisible(g_nViewMode == VIEW_CURVE);
}

void CAppHR::LayoutWindingControls() {
    m_table.Layout(GetMember().uiStates.LiveWindow().Contains(GetUiState()));
}

void CAppHR::CheckWindingStates() {
    m_table.ShowCurrentsOf(GetMember().uiStates.LiveWindow().Contains(GetUiState()),
                           theMeasDataHR->m_phaseStates);
}

void CAppHR::ShowPointCounter() {
    const bool cycle = IsCycleRunning();
    const uint16_t points = StepPoints();
    std::wstring text =
        plat::Sprintf(m_strPointFormat, static_cast<int>(theMeasDataHR->m_nSamplesTaken),
                      static_cast<int>(points));
    // The star is added while a cycle runs with a point count other than 0 and
    // m_bCyclePointsRaised is set.
    if (cycle && points != 0 && m_bCyclePointsRaised) {
        text += L" *";
    }
    m_screen.points.SetText(text);
}

void CAppHR::ShowTemperature() {
    m_screen.temperature.SetText(plat::Sprintf(
        m_strTempFormat,
        theMeasDataHR->FormatAverageTemp(*theSetupData, theMeasStatus->GetProbe().afTemp)));
}

// Shows for each phase of the winding the last sample of the series stored at the actual tap. A
// phase without a series and one whose series has no samples yet both show the text for no value,
// so nothing from the previous tap remains.
void CAppHR::ShowTapResistance(int w) {
    const CMeasDataHR& store = *theMeasDataHR;
    const int tap = theMeasStatus->GetTap(w);
    for (int p = 0; p < 3; ++p) {
        const int found = store.FindRecord(w, tap, p);
        const int n = found >= 0 ? store.GetSampleCount(found) : 0;
        std::wstring text =
            n > 0 ? CMeasDataHR::FormatSampleResistance(store.GetSample(found, n - 1), 1)
                  : NO_VALUE_TEXT;
        m_table.SetCell(w, p, std::move(text));
    }
}

void CAppHR::ShowResistance(int resistor) {
    // The resistors' values start at index 4, whereas ShowChannelValue passes the channel number
    // unchanged in automated mode. Resistor 2, for example, is read from index 6.
    m_table.resistorValues.at(static_cast<size_t>(resistor))
        .SetText(theMeasDataHR->FormatResistanceValue(4 + resistor));
}

void CAppHR::ShowChannelValue(int channel) {
    const CMeasDataHR& store = *theMeasDataHR;
    if (!CResWindingTable::IsAutomated()) {
        ShowResistance(channel);
        return;
    }
    const int w = m_anChannelWinding.at(static_cast<size_t>(channel));
    const int p = ChannelPhase(channel);
    // A channel without a winding or phase has no cell in the table. The check must come before
    // SetCell, which would otherwise get an index outside the three by three cells.
    if (w < 0 || p < 0 || w > 2 || p > 2) {
        return;
    }
    m_table.SetCell(w, p, store.FormatResistanceValue(channel));
}

void CAppHR::ShowLiveValues() {
    const CMeasDataHR& store = *theMeasDataHR;
    // Resistances are refreshed just while measuring, so at other times the last value stays on
    // the screen. The currents below are refreshed in every state.
    const bool measuring = IsUiState(UI_MEASURING);
    if (!CResWindingTable::IsAutomated()) {
        for (int i = 0; measuring && i < ChannelCount(); ++i) {
            ShowChannelValue(i);
        }
        m_table.sourceCurrent.SetText(store.FormatSourceCurrentValue());
        return;
    }
    // In automated mode two channels are read, each for the winding it is assigned to. A channel
    // without winding or phase is skipped, since its winding is the index of the current label.
    for (int c = 0; c < 2; ++c) {
        const int w = m_anChannelWinding.at(static_cast<size_t>(c));
        if (w < 0 || ChannelPhase(c) < 0) {
            continue;
        }
        if (measuring) {
            ShowChannelValue(c);
        }
        m_table.liveCurrents.at(static_cast<size_t>(w)).SetText(store.FormatCurrentValue(c));
    }
}

void CAppHR::ResetDisplay() {
    // The live values are dropped before anything is shown, so that the fields below are filled
    // from stored series or with the text for no value.
    theMeasDataHR->ClearLiveValues();
    ShowPointCounter();
    for (int w = 0; w < 3; ++w) {
        ShowTapResistance(w);
    }
    m_table.ShowCurrents();
    for (int i = 0; i < 3; ++i) {
        m_table.resistorValues.at(static_cast<size_t>(i)).SetText(NO_VALUE_TEXT);
    }
    ShowRecord();
    RebuildGraph();
    LayoutWindingControls();
    ShowActualTapNames(m_table.tapNames);
}

void CAppHR::ClearValues() {
    m_frame.m_errorLabel.SetText(L"");
    ClearLiveValues();
}

void CAppHR::ClearLiveValues() {
    m_table.ClearLive();
}

void CAppHR::RefreshValues() {
    for (int w = 0; w < 3; ++w) {
        ShowTapResistance(w);
    }
}

// --- What the rest of the program tells.

void CAppHR::OnNewTest(int kind) {
    CAppDialog::OnNewTest(kind);
    CMeasDataHR& store = *theMeasDataHR;
    // The store's phase states and counters are set before ResetDisplay, which shows them. The
    // shown index goes to -1 so that ShowRecord starts at the first series of the new test, or
    // shows no entry if there is none.
    store.m_phaseStates.InitPhaseStatesFromData(AppHRScreenSeriesAtActualTap());
    store.m_nSamplesTaken = 0;
    store.m_nSamplesDue = 0;
    m_nShownRecord = -1;
    ResetDisplay();
    ShowViewControls();
    if (SelectPairedPhase(0)) {
        System()->Broadcast(WM_DATA_CHANGED, DATA_HR_RESULTS, -1);
    }
    Invalidate();
}

// Both kinds of change affect the layout and the curves; just kind 1 also selects the paired phase
// again and repaints the table.
void CAppHR::OnDutChanged(uintptr_t what, intptr_t /*item*/) {
    if (what != 1 && what != 2) {
        return;
    }
    LayoutWindingControls();
    RebuildGraph();
    if (what == 1) {
        // The pairing follows the definition, and a new pair is announced.
        if (SelectPairedPhase(0)) {
            System()->Broadcast(WM_DATA_CHANGED, DATA_HR_RESULTS, -1);
        }
        RedrawTable();
    }
}

void CAppHR::RedrawTable() {
    Invalidate();
    for (int w = 0; w < 3; ++w) {
        m_table.InvalidateCells(w);
    }
}

// Several methods here broadcast changes with a winding as the item, or -1 for all windings. For
// results, an item from 0 to 2 repaints the cells of that winding and any other value repaints the
// whole table.
void CAppHR::OnDataChanged(uintptr_t what, intptr_t item) {
    switch (what) {
        case DATA_SETTINGS:
            (void)SelectPairedPhase(0);
            LayoutWindingControls();
            ShowPointCounter();
            m_table.ShowCurrents();
            RebuildGraph();
            Invalidate();
            break;
        case DATA_RES_RESULTS:
        case DATA_HR_RESULTS:
            if (item >= 0 && item < 3) {
                Invalidate();
                m_table.InvalidateCells(static_cast<int>(item));
            } else {
                RedrawTable();
            }
            break;
        case DATA_RESISTORS:
            Invalidate();
            LayoutWindingControls();
            for (int i = 0; i < HR_SECOND_SET_CHANNELS; ++i) {
                ShowResistance(i);
            }
            break;
        case DATA_REDRAW:
            Invalidate();
            break;
        case DATA_CURRENT:
            // An item of 3 or more stands for all currents, a smaller one for the current with
            // that number.
            if (item >= 3) {
                m_table.ShowCurrents();
            } else {
                m_table.ShowCurrent(static_cast<int>(item));
            }
            break;
        default:
            break;
    }
}

void CAppHR::OnTapChanged(int winding, TapSource /*source*/) {
    ShowActualTapNames(m_table.tapNames);
    if (winding >= 0 && winding < 3) {
        // The broadcast goes out when the new tap changes the phase states of the winding. The
        // resistances and the graph are refreshed regardless, because they show what is stored for
        // the actual tap.
        if (theMeasDataHR->m_phaseStates.SyncPhaseStates(winding, AppHRScreenSeriesAtActualTap())) {
            System()->Broadcast(WM_DATA_CHANGED, DATA_HR_RESULTS, winding);
        }
        ShowTapResistance(winding);
    }
    RebuildGraph();
}

void CAppHR::OnSecondWindingToggled() {
    theMeasDataHR->m_phaseStates.RestorePhaseStates(AppHRScreenSeriesAtActualTap());
    if (SelectPairedPhase(0)) {
        System()->Broadcast(WM_DATA_CHANGED, DATA_HR_RESULTS, -1);
    }
    LayoutWindingControls();
    Invalidate();
}

void CAppHR::OnViewModeChanged() {
    ShowViewControls();
}

// Carries the selected phase of winding w over to the winding on the other side, so that the two
// measured together belong to each other. It returns true only if the other winding's states have
// changed; it sends no message itself, so the caller has to broadcast the change.
bool CAppHR::SelectPairedPhase(int w) {
    const CDutData& dut = *theDutData;
    CPhaseStates& states = theMeasDataHR->m_phaseStates;
    const int side = w == 0 ? 0 : 1;
    const int other = WindingOfOtherSide(side);
    if (!dut.IsThreePhaseConnection(w) || other < 0) {
        return false;
    }
    // Both windings need a selected phase. If either has none there is nothing to carry over, and
    // the states stay as they are.
    const int p = states.FirstSelectedPhase(dut, w);
    const int q = states.FirstSelectedPhase(dut, other);
    if (p < 0 || q < 0) {
        return false;
    }
    const int low = std::min(w, other);
    const int high = std::max(w, other);
    // With winding 0 in the pair, the vector group of the other winding can be used directly. For
    // windings 1 and 2 the clock number is the difference of their groups: with 11 and 5 it is (5
    // - 11 + 12) % 12 = 6. Adding 12 keeps the remainder from becoming negative.
    int clock = low == 0 ? dut.GetVectorGroup(high, false)
                         : (dut.GetVectorGroup(2, false) - dut.GetVectorGroup(1, false) + 12) % 12;
    const CSetupData& setup = *theSetupData;
    const int kindLow = setup.GetWindingConnection(low);
    const int kindHigh = setup.GetWindingConnection(high);
    // Connections and clock are given from the lower to the higher winding. If w is the lower one,
    // its phase is mapped forwards; if it is the higher one, the same relation has to be searched
    // backwards.
    const int paired = other == high
                           ? CMeasSystem::GetPairedPhase(kindLow, kindHigh, clock, p)
                           : CMeasSystem::FindPhaseByPairedPhase(kindLow, kindHigh, clock, p);
    if (paired < 0) {
        // No phase of the other side is measured with this one: it shows what its series hold.
        const auto before =
            std::array{states.GetPhaseState(other, 0), states.GetPhaseState(other, 1),
                       states.GetPhaseState(other, 2)};
        states.MarkMeasuredPhases(other, AppHRScreenSeriesAtActualTap());
        return before != std::array{states.GetPhaseState(other, 0), states.GetPhaseState(other, 1),
                                    states.GetPhaseState(other, 2)};
    }
    // The right phase is selected already. Returning false here spares the callers a broadcast
    // without a change.
    if (paired == q) {
        return false;
    }
    (void)states.SetPhaseState(other, paired, PHASE_SELECTED, AppHRScreenSeriesAtActualTap());
    return true;
}

// --- Painting and touches.

void CAppHR::OnPaint(ui::Dc& dc) {
    m_table.Paint(dc, theMeasDataHR->m_phaseStates);
}

ui::CtlColor CAppHR::OnCtlColor(ui::Dc& dc, ui::Window& control) {
    // The base class goes first, so that the table has the last word on the text colour of its own
    // controls. The returned colour remains that of the base class.
    const ui::CtlColor colour = CAppDialog::OnCtlColor(dc, control);
    m_table.SetTextColour(dc, control, theMeasDataHR->m_phaseStates);
    return colour;
}

void CAppHR::OnLButtonDown(ui::Point p) {
    // Nothing of the table changes under a running measurement, the second side neither: its
    // samples would go to the other winding's curve.
    if (!IsRemoteMode() && g_nViewMode == VIEW_DEFAULT && !theMeasStatus->IsBusy()) {
        if (!CResWindingTable::IsAutomated()) {
            // The first handler that takes the touch ends the chain: the phase cells, then the tap
            // display, then the second side. One touch therefore changes one thing at most.
            m_table.TouchClassic(p);
        } else if (!TouchPhase(p) &&
                   !TouchActualTap(*System(), p, m_table.tapPictures, m_table.tapNames)) {
            (void)TouchSecondSide(*System(), p, m_table.secondSide, kToggleGrow);
        }
    }
    CAppDialog::OnLButtonDown(p);
}

// Toggles the phase under the touch and then matches the other winding to it. If that changed the
// other side too, -1 is broadcast so that both windings are repainted; otherwise the touched
// winding is enough. It returns false when no phase was hit, which lets OnLButtonDown try the next
// handler.
bool CAppHR::TouchPhase(ui::Point p) {
    const int w =
        m_table.TogglePhaseAt(p, theMeasDataHR->m_phaseStates, AppHRScreenSeriesAtActualTap());
    if (w < 0) {
        return false;
    }
    const bool paired = SelectPairedPhase(w);
    System()->Broadcast(WM_DATA_CHANGED, DATA_HR_RESULTS, paired ? -1 : w);
    return true;
}

void CAppHR::OnCommand(int controlId, int code, ui::WindowId from) {
    // The table sees each command first, and what it handles goes no further. After that come the
    // controls of this screen, and whatever is left goes to the base class.
    if (m_table.OnCommand(controlId, code)) {
        return;
    }
    if (controlId == hr_ids::kPreviousSet) {
        BrowseRecord(-1);
    } else if (controlId == hr_ids::kNextSet) {
        BrowseRecord(1);
    } else if (controlId == hr_ids::kCounter ||
               (controlId == hr_ids::kDescription && code == ui::notify::kEditSetFocus)) {
        EditRecord();
    } else if (controlId == hr_ids::kPoints || controlId == hr_ids::kTemperature) {
        // The two labels also serve as shortcuts into the setup: the point counter opens tab 1 and
        // the temperature tab 3.
        OpenSetupTab(*this, controlId == hr_ids::kPoints ? 1 : 3);
    } else {
        CAppDialog::OnCommand(controlId, code, from);
    }
}
