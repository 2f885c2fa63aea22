// The sections of the resistance-type applications: winding resistance, temperature rise, heat
// run, demagnetisation and tap changer.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/DateTimeText.h"
#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "platform/base/Format.h"
#include "report/CoolingCurve.h"
#include "report/ReportTexts.h"
#include "report/Sections.h"
#include "testrecord/DutData.h"
#include "testrecord/StoreTable.h"

namespace report {

namespace {

// The titles of the temperature rise's means, in the order of RIS_SHOWN_MEANS, and of its
// gradients, in the order of the records.
constexpr std::array<unsigned, 7> kRiseMeanTitles{6101, 6102, 6103, 6104, 6166, 6167, 6105};
constexpr std::array<unsigned, RIS_GRADIENTS> kRiseGradientTitles{6170, 6168, 6169,
                                                                  6171, 6172, 6106};

constexpr double kSecondsPerMinute = 60.0;
constexpr double kMillisecondsPerSecond = 1000.0;
// A tap changer's current trace is drawn through the least and the greatest value of each of
// this many slices: the plot keeps every spike of the transition at a small part of the points.
// A slice of the capture's 0.5 s is 5 ms, some five points of the plot's width, its two values
// drawn apart: the bridging of a transition, tens of milliseconds long, keeps its shape and a
// spike shorter than a slice its height. The curves of a full tap changer test (64 transitions
// in three phases) are most of the points of its report, and every point costs the writer time.
constexpr int kTraceSlices = 100;

// A winding resistance record by the terminals it was measured between: winding, tap where the
// winding has a tap changer, and terminal pair; a record by description has none.
std::wstring ResistanceTerminals(const CResRecord& r, const CDutData& dut,
                                 const CSetupData& setup) {
    // A negative winding marks a record by description. It must be caught here, before the number
    // is used to look up a winding's name.
    const int w = r.m_nWinding;
    if (w < 0) {
        return {};
    }
    std::wstring terminals = dut.GetWindingName(w);
    // Both conditions count: a record may hold a tap number for a winding that has no tap changer
    // in this definition, and the tap is then left out of the name.
    if (r.m_nTap >= 0 && dut.HasTapChanger(w)) {
        terminals += L" " + dut.GetTapName(w, r.m_nTap);
    }
    return terminals + L" " + dut.FormatTerminalPair(w, r.m_nPhase, true, setup.GetYnZnMeas() != 0);
}

// The last record of the store under the keys of `r`: winding, tap and phase, or the
// description of a record by description.
int FindSameResistance(const CMeasDataRes& store, const CResRecord& r) {
    // Searches from the end, so that when a measurement was repeated the latest one is found. With
    // matches at 2 and 7 the result is 7; without a match it is -1, which callers must check
    // before they fetch the record.
    for (int i = store.GetCount() - 1; i >= 0; --i) {
        const CResRecord& e = store.GetRecord(i);
        // The two kinds of record do not match each other: one with a winding is compared by its
        // three numbers alone, whatever its description says, and one without a winding only with
        // others without.
        const bool same =
            r.m_nWinding >= 0
                ? e.m_nWinding == r.m_nWinding && e.m_nTap == r.m_nTap && e.m_nPhase == r.m_nPhase
                : e.m_nWinding < 0 && e.m_strDescription == r.m_strDescription;
        if (same) {
            return i;
        }
    }
    return -1;
}

// The temperature constant of a record's winding's wire; a record by description takes the
// first winding's.
double WireConstantOf(const CResRecord& r, const CDutData& dut) {
    // A record by description has a negative winding, which max() turns into index 0.
    return dut.GetWireTempConstant(std::max(r.m_nWinding, 0));
}

// A record's resistance at the reference temperature of the report's test as the comparison
// shows it: the no-value text for a record without its resistance or temperature.
std::wstring AtReferenceText(const CResRecord& r, const CDutData& dut, const CSetupData& setup) {
    // The reference temperature and wire constant come from the arguments, not from the record's
    // own test. The comparison passes the same ones for both records, so the two texts it prints
    // are on one basis.
    const double ohms =
        ResistanceAt(r.m_fResistance, r.m_fMeanTemp, setup.GetTempRef(), WireConstantOf(r, dut));
    return DefinedValue(static_cast<float>(ohms))
               ? CMeasDataRes::FormatResistanceMode(static_cast<float>(ohms), 0)
               : std::wstring(NO_VALUE_TEXT);
}

std::wstring CorrectionText(const CSetupData& setup) {
    return LoadLangString(setup.GetTempCorrection() != 0 ? text::kOn : text::kOff);
}

// The resistance over the taps of each winding with a tap changer: one curve per phase through
// the last record of each tap.
void AddResistancePlots(SectionBuilder& b, const CMeasDataRes& store) {
    const CDutData& dut = b.Test().dut;
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        if (!dut.HasTapChanger(w)) {
            continue;
        }
        // Phase, then tap, then resistance. The maps keep their keys sorted, so a curve runs from
        // the lowest tap to the highest in whatever order the taps were measured.
        std::map<int, std::map<int, double>> byPhase;
        for (int i = 0; i < store.GetCount(); ++i) {
            const CResRecord& r = store.GetRecord(i);
            const std::optional<double> ohms = DefinedValue(r.m_fResistance);
            if (r.m_nWinding == w && r.m_nTap >= 0 && ohms) {
                // Assigning replaces the value of an earlier record at the same phase and tap. A
                // later record without a resistance does not get here and so leaves the earlier
                // value standing.
                byPhase[r.m_nPhase][r.m_nTap] = *ohms;
            }
        }
        Plot plot{LoadLangString(text::kResistanceOverTaps) + L" " + dut.GetWindingName(w),
                  LoadLangString(text::kTapAxis),
                  LoadLangString(text::kResistanceAxis),
                  {}};
        b.AddTapPlot(std::move(plot), byPhase,
                     [&](int phase) { return dut.FormatTerminalPair(w, phase, true, false); });
    }
}

// The phases of one winding at one tap, each by its last record.
using PhaseRecords = std::array<int, 3>;

// Groups the records by winding and tap and keeps, for each phase, the index of its record in the
// store. A phase that was not measured stays at -1, which callers must skip.
std::map<std::pair<int, int>, PhaseRecords> PhaseGroups(const CMeasDataRes& store) {
    std::map<std::pair<int, int>, PhaseRecords> groups;
    for (int i = 0; i < store.GetCount(); ++i) {
        const CResRecord& r = store.GetRecord(i);
        // Records by description belong to no group, and a phase outside 0 to 2 would make the
        // at() below throw.
        if (r.m_nWinding < 0 || r.m_nPhase < 0 || r.m_nPhase >= 3) {
            continue;
        }
        // try_emplace sets up the three empty places only for a new key; a group that exists keeps
        // the phases found so far.
        auto [at, added] = groups.try_emplace({r.m_nWinding, r.m_nTap}, PhaseRecords{-1, -1, -1});
        // A repeated phase overwrites the index. Records 0, 1 and 2 for the three phases and a
        // record 3 that repeats phase 1 give 0, 3, 2.
        at->second.at(static_cast<size_t>(r.m_nPhase)) = i;
    }
    return groups;
}

// Minutes since the start of a series of samples.
double Minutes(int32_t elapsedSeconds) {
    return elapsedSeconds / kSecondsPerMinute;
}

// A recorded current trace as a curve through the least and the greatest current of each of
// `slices` slices, in milliseconds; empty when no point holds a value (a curve file that is
// missing or damaged).
Series TraceOf(const TcCurve& curve, int slices, double msPerPoint) {
    // Thins the curve to two points a slice at most, in order of time, so 100 slices give no more
    // than 200 points. `slices` must be greater than zero, as it is divided by.
    Series trace;
    // Rounded up, so that the points left over by the division do not make an extra slice. For
    // 1050 points and 100 slices it gives 1149 / 100 = 11 points each, which makes 96 slices, the
    // last one shorter.
    const int perSlice = (TC_POINTS + slices - 1) / slices;
    for (int start = 0; start < TC_POINTS; start += perSlice) {
        std::optional<std::pair<int, double>> low;
        std::optional<std::pair<int, double>> high;
        // The minimum stops the last slice at the end of the curve when it is not a full one.
        for (int j = start; j < std::min(start + perSlice, TC_POINTS); ++j) {
            const auto current = DefinedValue(curve.at(static_cast<size_t>(j)).current);
            if (!current) {
                continue;
            }
            // The comparisons are strict, so among equal values the first one counts. In a slice
            // of constant current the least and the greatest are then the same point.
            if (!low || *current < low->second) {
                low = {j, *current};
            }
            if (!high || *current > high->second) {
                high = {j, *current};
            }
        }
        // The first value found sets both low and high, so testing one is enough. A slice without
        // values adds no point, and the line runs straight across it.
        if (!low) {
            continue;
        }
        // The earlier of the two goes first, or the curve would run back in time. With the least
        // value at point 42 and the greatest at point 40, point 40 is drawn first.
        const auto first = low->first <= high->first ? *low : *high;
        const auto second = low->first <= high->first ? *high : *low;
        trace.x.push_back(first.first * msPerPoint);
        trace.y.push_back(first.second);
        // A slice with a single value, or with a constant one, gives one point and not the same
        // point twice.
        if (second.first != first.first) {
            trace.x.push_back(second.first * msPerPoint);
            trace.y.push_back(second.second);
        }
    }
    return trace;
}

// The cooling curve of a heat-run series with its fit back to the instant of shutdown, and the
// winding's mean temperature there from its cold resistance: the last winding resistance record
// of the same winding, tap and phase.
void AddCoolingCurvePlot(SectionBuilder& b, const CoolingCurve& curve, const CHRSeries& series) {
    // Without usable samples there is neither a plot nor a line on the temperature. The return
    // also guards back() further down, which needs at least one sample.
    if (curve.Seconds().empty()) {
        return;
    }
    Plot plot{LoadLangString(text::kCoolingCurve),
              LoadLangString(text::kMinutesAxis),
              LoadLangString(text::kResistanceAxis),
              {}};
    Series measured{LoadLangString(text::kMeasured), {}, curve.Ohms(), Series::Line::Markers};
    for (const double t : curve.Seconds()) {
        measured.x.push_back(t / kSecondsPerMinute);
    }
    plot.series.push_back(std::move(measured));
    // Time 0 is the instant of shutdown. When no fit can be had there, the measured points are
    // drawn alone and the text below is left out, since it rests on this value.
    const std::optional<double> atShutdown = curve.FittedAt(0);
    if (!atShutdown) {
        b.Add(std::move(plot));
        return;
    }
    Series fitted{LoadLangString(text::kExtrapolated), {}, {}, Series::Line::Dashed};
    constexpr int kFitPoints = 50;
    const double end = curve.Seconds().back();
    // Both ends are included, which makes 51 points. The curve starts at 0 and not at the first
    // sample, so it shows the part that was not measured. For a last sample at 600 s the points
    // are 12 s apart.
    for (int k = 0; k <= kFitPoints; ++k) {
        const double t = end * k / kFitPoints;
        fitted.x.push_back(t / kSecondsPerMinute);
        // The fallback gives a point even where the fit has no value, so that x and y stay equally
        // long.
        fitted.y.push_back(curve.FittedAt(t).value_or(*atShutdown));
    }
    plot.series.push_back(std::move(fitted));
    b.Add(std::move(plot));

    const CTestRecordParts& test = b.Test();
    std::wstring line =
        plat::Sprintf(LoadLangString(text::kAtShutdown),
                      CMeasDataRes::FormatResistanceMode(static_cast<float>(*atShutdown), 1));
    // Only the three fields that FindSameResistance compares for a record with a winding are
    // filled in.
    CResRecord key;
    key.m_nWinding = series.nWinding;
    key.m_nTap = series.nTap;
    key.m_nPhase = series.nPhase;
    const CMeasDataRes& resistances = test.stores.Get<APP_RES>();
    // A series without a winding is not looked up: the search would turn to the description, which
    // the key does not carry.
    const int cold = series.nWinding >= 0 ? FindSameResistance(resistances, key) : -1;
    const std::optional<double> coldOhms =
        cold >= 0 ? DefinedValue(resistances.GetRecord(cold).m_fResistance) : std::nullopt;
    const std::optional<double> coldC =
        cold >= 0 ? DefinedValue(resistances.GetRecord(cold).m_fMeanTemp) : std::nullopt;
    // Both cold values are needed to turn a resistance into a temperature. They exist only when a
    // record was found, and that takes a winding of 0 or more, so the winding's wire constant can
    // be fetched without another check.
    if (coldOhms && coldC) {
        const double mean = CoolingCurve::TemperatureAt(
            *atShutdown, *coldOhms, *coldC, test.dut.GetWireTempConstant(series.nWinding));
        line += L"  " + plat::Sprintf(LoadLangString(text::kWindingTemperature),
                                      FormatTemperature(static_cast<float>(mean), false));
    } else {
        line += L"  " + LoadLangString(text::kNoWindingMean);
    }
    b.Add(Paragraph{std::move(line)});
}

}  // namespace

// Judges the balance of the phases first, because the table that follows shows each verdict in the
// row of its record. The curves over the taps come next, and the comparison with the earlier test,
// if there is one, comes last.
void AddResistanceSection(SectionBuilder& b) {
    const CTestRecordParts& test = b.Test();
    const CDutData& dut = test.dut;
    const CSetupData& setup = test.setup;
    const CMeasDataRes& store = test.stores.Get<APP_RES>();
    const bool corrected = setup.GetTempCorrection() != 0;
    b.Begin(heading::kResistanceHeading);
    b.Settings(
        {SettingId::Current, SettingId::Resolution, SettingId::TempRef, SettingId::TempManual},
        {{LoadLangString(text::kCorrection), CorrectionText(setup)}});

    // The phases of a winding with more than one, at one tap, against their mean.
    std::map<int, Cell> balance;
    // Each group is one winding at one tap. Its verdicts are kept by record index, which is how
    // the table finds them again.
    for (const auto& [key, records] : PhaseGroups(store)) {
        const int w = key.first;
        // A last phase index of 0 means a single phase, which has nothing to be balanced against.
        if (dut.GetLastPhaseIndex(w) < 1) {
            continue;
        }
        std::vector<double> phases;
        std::wstring values;
        // Phases not measured are left out of both lists, so the assessment may be given fewer
        // than three values.
        for (const int i : records) {
            if (i < 0) {
                continue;
            }
            const CResRecord& r = store.GetRecord(i);
            phases.push_back(r.m_fResistance);
            values += (values.empty() ? L"" : L" / ") + CMeasDataRes::FormatRecordResistance(r, 0);
        }
        std::wstring what = dut.GetWindingName(w);
        if (key.second >= 0 && dut.HasTapChanger(w)) {
            what += L" " + dut.GetTapName(w, key.second);
        }
        const Cell verdict = b.Judge(RuleId::ResistanceBalance,
                                     AssessPhaseBalance(phases, b.GetLimits()), what, values);
        // Each record that was judged gets the group's verdict. A record replaced by a later one
        // is not in the group: when record 3 repeats the phase of record 1, rows 0, 2 and 3 show
        // the verdict and row 1 an empty cell.
        for (const int i : records) {
            if (i >= 0) {
                balance[i] = verdict;
            }
        }
    }

    Table table = MakeTable(
        {LoadLangString(heading::kTitleTime), LoadLangString(heading::kTitleDescription),
         LoadLangString(text::kTerminals), LoadLangString(heading::kTitleCurrent),
         LoadLangString(heading::kTitleTemperature), LoadLangString(heading::kTitleResistance),
         plat::Sprintf(LoadLangString(text::kCorrectedAt), setup.FormatSetting(SettingId::TempRef)),
         LoadLangString(text::kPhaseBalance)},
        3);
    const CStoreContext context = test.stores.context;
    for (int i = 0; i < store.GetCount(); ++i) {
        const CResRecord& r = store.GetRecord(i);
        std::vector<Cell> row =
            Cells({FormatDateTime(r.m_time), r.m_strDescription, ResistanceTerminals(r, dut, setup),
                   CMeasDataRes::FormatRecordCurrent(r, true),
                   CMeasDataRes::FormatRecordTemperature(r, true),
                   CMeasDataRes::FormatRecordResistance(r, 0),
                   corrected ? CMeasDataRes::FormatRecordCorrectedResistance(r, 0, context)
                             : std::wstring(L"--")});
        // Records by description, single-phase windings and replaced measurements have no entry;
        // they get an empty cell, which keeps the row as long as the heading.
        const auto verdict = balance.find(i);
        row.push_back(verdict != balance.end() ? verdict->second : Cell{});
        table.rows.push_back(std::move(row));
    }
    b.Add(std::move(table));
    AddResistancePlots(b, store);

    if (const CTestRecordParts* earlier = b.Earlier()) {
        const CMeasDataRes& before = earlier->stores.Get<APP_RES>();
        // Goes over the records and not over the groups, so a repeated measurement is compared
        // each time it occurs.
        for (int i = 0; i < store.GetCount(); ++i) {
            const CResRecord& r = store.GetRecord(i);
            const std::wstring what =
                r.m_nWinding >= 0 ? ResistanceTerminals(r, dut, setup) : r.m_strDescription;
            // May be -1. The condition below tests that first, before it fetches the earlier
            // record.
            const int found = FindSameResistance(before, r);
            // A winding defined otherwise in the earlier test was measured between other
            // terminals under the same winding and phase.
            if (found < 0 ||
                (r.m_nWinding >= 0 && ResistanceTerminals(before.GetRecord(found), earlier->dut,
                                                          earlier->setup) != what)) {
                b.NotInEarlier(what, AtReferenceText(r, dut, setup));
                continue;
            }
            const CResRecord& e = before.GetRecord(found);
            // The earlier record gives only its resistance and temperature; the reference
            // temperature and wire constant are this test's for both.
            b.Compared(RuleId::ResistanceToReference, what,
                       CompareResistances({r.m_fResistance, r.m_fMeanTemp},
                                          {e.m_fResistance, e.m_fMeanTemp}, setup.GetTempRef(),
                                          WireConstantOf(r, dut), b.GetLimits()),
                       AtReferenceText(r, dut, setup), AtReferenceText(e, dut, setup));
        }
    }
    b.End();
}

// Each data set in use gets a subheading, a table of means, a table of gradients and, if a mean
// has a value, a plot. One pass over the samples fills all three.
void AddTemperatureRiseSection(SectionBuilder& b) {
    const CMeasDataRis& store = b.Test().stores.Get<APP_RIS>();
    b.Begin(heading::kRiseHeading);
    b.Settings({SettingId::TemperatureRiseInterval, SettingId::Step1Time, SettingId::Step2Time,
                SettingId::DeltaT});
    for (int i = 0; i < store.GetCount(); ++i) {
        const CRisDataSet& set = store.GetRecord(i);
        if (!set.IsUsed()) {
            continue;
        }
        // The number is the set's place in the store plus one, not a running count: with sets 0
        // and 2 in use the headings say 1 and 3.
        b.Subheading(LoadLangString(heading::kTitleDataSet) + std::to_wstring(i + 1) + L"  " +
                     FormatDateTime(set.nStartTime));
        std::vector<std::wstring> meanTitles{LoadLangString(heading::kTitleTime)};
        for (const unsigned id : kRiseMeanTitles) {
            meanTitles.push_back(LoadLangString(id));
        }
        std::vector<std::wstring> gradientTitles{LoadLangString(heading::kTitleTime)};
        for (const unsigned id : kRiseGradientTitles) {
            gradientTitles.push_back(LoadLangString(id));
        }
        Table means = MakeTable(std::move(meanTitles), 1);
        Table gradients = MakeTable(std::move(gradientTitles), 1);
        Plot plot{LoadLangString(text::kTemperaturesOverTime),
                  LoadLangString(text::kMinutesAxis),
                  LoadLangString(text::kTemperatureAxis),
                  {}};
        // One series is set up for each shown mean before the samples are read, so that series and
        // column share the index `row`. kRiseMeanTitles must have a title for each of them, or
        // at() throws.
        for (size_t row = 0; row < RIS_SHOWN_MEANS.size(); ++row) {
            plot.series.push_back({LoadLangString(kRiseMeanTitles.at(row)), {}, {}});
        }
        for (int j = 0; j < store.GetSampleCount(i); ++j) {
            const CRisSample& s = store.GetSample(i, j);
            std::vector<std::wstring> meanRow{CMeasDataRis::FormatSampleTime(s)};
            for (size_t row = 0; row < RIS_SHOWN_MEANS.size(); ++row) {
                // FormatShownMean is given the place among the shown means, while the value for
                // the plot is fetched through RIS_SHOWN_MEANS, which turns that place into an
                // index of afMean.
                meanRow.push_back(CMeasDataRis::FormatShownMean(s.afMean, row));
                const auto mean =
                    DefinedValue(s.afMean.at(static_cast<size_t>(RIS_SHOWN_MEANS.at(row))));
                // A mean without a value keeps its cell in the table but adds no point, so its
                // curve joins the neighbouring samples.
                if (mean) {
                    plot.series.at(row).x.push_back(Minutes(s.nElapsed));
                    plot.series.at(row).y.push_back(*mean);
                }
            }
            means.rows.push_back(Cells(std::move(meanRow)));
            std::vector<std::wstring> gradientRow{CMeasDataRis::FormatSampleTime(s)};
            for (const float g : s.afGradient) {
                gradientRow.push_back(CMeasDataRis::FormatGradient(g, false));
            }
            gradients.rows.push_back(Cells(std::move(gradientRow)));
        }
        b.Add(std::move(means));
        b.Add(std::move(gradients));
        // Empty series may go only now that the samples are done: removing one earlier would shift
        // the others away from their `row`.
        std::erase_if(plot.series, [](const Series& s) { return s.x.empty(); });
        if (!plot.series.empty()) {
            b.Add(std::move(plot));
        }
    }
    b.End();
}

// For each series in use the samples are put in a table and, in the same pass, gathered in a
// curve, from which the plot and the temperature at shutdown are then made.
void AddHeatRunSection(SectionBuilder& b) {
    const CTestRecordParts& test = b.Test();
    const CDutData& dut = test.dut;
    const CMeasDataHR& store = test.stores.Get<APP_HR>();
    b.Begin(heading::kHeatRunHeading);
    b.Settings({SettingId::Current, SettingId::HeatRunInterval, SettingId::HeatRunPoints,
                SettingId::HeatRunTimeLimit, SettingId::TempRef});
    for (int i = 0; i < store.GetCount(); ++i) {
        const CHRSeries& series = store.GetRecord(i);
        if (!series.IsUsed()) {
            continue;
        }
        std::wstring title = series.strName;
        // A series without a winding is headed by its name alone, as there are no terminals to
        // look up.
        if (series.nWinding >= 0) {
            title += L"  " + dut.GetWindingName(series.nWinding) + L" " +
                     dut.FormatTerminalPair(series.nWinding, series.nPhase, true, false);
        }
        b.Subheading(title + L"  " + FormatDateTime(series.nTime));
        Table table =
            MakeTable(Titles({heading::kTitleTime, heading::kTitleCount, heading::kTitleCurrent,
                              heading::kTitleTemperature, heading::kTitleResistance}),
                      1);
        // Made anew for each series, so that samples of one do not enter the fit of the next.
        CoolingCurve curve;
        for (int j = 0; j < store.GetSampleCount(i); ++j) {
            const CHRSample& s = store.GetSample(i, j);
            table.rows.push_back(
                Cells({CMeasDataHR::FormatSampleTime(s), std::to_wstring(s.nNumber),
                       CMeasDataHR::FormatSampleCurrent(s, true),
                       CMeasDataHR::FormatSampleTemperature(s, true),
                       CMeasDataHR::FormatSampleResistance(s, 0)}));
            // A sample without a resistance, or with one of zero or less, is still listed in the
            // table but takes no part in the curve or its fit.
            if (const auto ohms = DefinedValue(s.fResistance); ohms && *ohms > 0) {
                curve.Add(s.nElapsed, *ohms);
            }
        }
        b.Add(std::move(table));
        AddCoolingCurvePlot(b, curve, series);
    }
    b.End();
}

// Lists one row for each record. No value is judged or compared here, so this section adds no
// verdict to the summary.
void AddDemagnetisationSection(SectionBuilder& b) {
    const CTestRecordParts& test = b.Test();
    const CMeasDataDem& store = test.stores.Get<APP_DEM>();
    b.Begin(heading::kDemagHeading);
    b.Settings({SettingId::MaxCycles, SettingId::RelResidualFlux, SettingId::AbsResidualFlux},
               {{LoadLangString(text::kTestCurrent), test.setup.FormatDemagCurrent()}});
    Table table = MakeTable(Titles({heading::kTitleTime, heading::kTitleInjection,
                                    heading::kTitleCycles, heading::kTitleDuration}),
                            2);
    for (int i = 0; i < store.GetCount(); ++i) {
        const CDemRecord& r = store.GetRecord(i);
        table.rows.push_back(Cells(
            {FormatDateTime(r.m_time), CMeasDataDem::FormatRecordTerminals(test.dut, r, false),
             std::to_wstring(r.m_nCycles), CMeasDataDem::FormatRecordDuration(r)}));
    }
    b.Add(std::move(table));
    // Added whatever the records hold, so the reader does not look for curves in this section.
    b.Note(LoadLangString(text::kNoSeriesStored));
    b.End();
}

// One pass over the transitions fills two tables, switching times and static values, with a row
// for each phase, and gathers the curves. The tables are added after the pass, then the plots.
void AddTapChangerSection(SectionBuilder& b) {
    const CTestRecordParts& test = b.Test();
    const CSetupData& setup = test.setup;
    const CMeasDataTC& store = test.stores.Get<APP_TC>();
    // On a transformer that is not three-phase only place 0 of each record's arrays is read.
    const int phases = test.dut.IsThreePhaseDut() ? TC_PHASES : 1;
    const bool corrected = setup.GetTempCorrection() != 0;
    b.Begin(heading::kTapChangerHeading);
    b.Settings({SettingId::TcCurrent, SettingId::ResolutionTC, SettingId::TcTriggerLevel,
                SettingId::TcCleaningCycles, SettingId::TempRef},
               {{LoadLangString(text::kCorrection), CorrectionText(setup)}});
    Table times =
        MakeTable(Titles({heading::kTitleTime, heading::kTitleTransition, heading::kTitleFall,
                          heading::kTitleRise, heading::kTitleDelta}),
                  2);
    Table statics = MakeTable(
        Titles({heading::kTitleTransition, text::kVoltageBefore, text::kCurrentBefore,
                text::kResistanceBefore, text::kResistanceCorrected, heading::kTitleTemperature}),
        1);
    // Plots wait here until both tables are in the report; adding them at once would put them
    // ahead of the tables.
    std::vector<Plot> plots;
    for (int i = 0; i < store.GetCount(); ++i) {
        const CTCRecord& r = store.GetRecord(i);
        // One plot for each transition, with its phases as curves. The title takes the description
        // of the first phase.
        Plot plot{LoadLangString(text::kTransitionCurrent) + L" " + r.description.at(0),
                  LoadLangString(text::kMillisecondsAxis),
                  LoadLangString(text::kCurrentAxis),
                  {}};
        for (int p = 0; p < phases; ++p) {
            const auto at = static_cast<size_t>(p);
            times.rows.push_back(
                Cells({FormatDateTime(r.phaseTime.at(at)), r.description.at(at),
                       store.FormatFallTime(r, true, p), store.FormatRiseTime(r, true, p),
                       store.FormatDelta(r, true, p)}));
            statics.rows.push_back(Cells(
                {r.description.at(at), store.FormatVoltageBefore(r, true, p),
                 store.FormatCurrentBefore(r, true, p), store.FormatResistanceBefore(r, true, p),
                 corrected ? store.FormatCorrResistanceBefore(r, p, 1) : std::wstring(L"--"),
                 store.FormatTemperature(r, true, p)}));
            // The phase's table rows are already written by now, so a missing curve costs only the
            // trace.
            if (r.curveValid.at(at) == 0) {
                continue;
            }
            // The constant is a double, so the division keeps its fraction: at 10000 samples a
            // second a point would stand for 0.1 ms.
            Series trace =
                TraceOf(r.curve.at(at), kTraceSlices, kMillisecondsPerSecond / TC_SAMPLE_RATE);
            // The curve is marked as present but holds no value at all. The reader is told which
            // one, and the other phases are still drawn.
            if (trace.x.empty()) {
                b.Note(plat::Sprintf(LoadLangString(text::kCurveUnreadable), r.description.at(at)));
                continue;
            }
            trace.name = r.description.at(at);
            plot.series.push_back(std::move(trace));
        }
        // A transition without any curve gets no empty plot.
        if (!plot.series.empty()) {
            plots.push_back(std::move(plot));
        }
    }
    b.Add(std::move(times));
    b.Add(std::move(statics));
    for (Plot& plot : plots) {
        b.Add(std::move(plot));
    }
    b.End();
}

}  // namespace report
