// The sections of the ratio-type applications: vector group, turns ratio, magnetic balance and
// short-circuit impedance.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/DateTimeText.h"
#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "platform/base/Format.h"
#include "report/ReportTexts.h"
#include "report/Sections.h"
#include "testrecord/DutData.h"
#include "testrecord/StoreTable.h"
#include "testrecord/WindingPair.h"

namespace report {

namespace {

// A winding of a pair with its tap, where it was measured at one.
std::wstring WindingAtTap(const std::wstring& winding, const std::wstring& tap, int tapIndex) {
    // A negative index means no tap, whatever the tap's text holds.
    return tapIndex >= 0 ? winding + L":" + tap : winding;
}

// A turns-ratio record as its edit caption names it: both windings with their taps, and the
// connection.
std::wstring RatioName(const CTRRecord& r) {
    return WindingAtTap(r.WindingName1, r.TapName1, r.Tap1) + L" / " +
           WindingAtTap(r.WindingName2, r.TapName2, r.Tap2) + L" " + r.ConnectionText;
}

// The declared turns ratio a record's deviation was computed from: the rated voltages of its
// taps over the connection factor. None where the definition gives no voltages, as the screen
// then shows no deviation.
double DeclaredTurnsRatio(const CTRRecord& r, const CDutData& dut) {
    if (!dut.GetVoltagesAvailable()) {
        return 0;
    }
    const std::optional<double> turns = DefinedValue(r.RatioTurns);
    const std::optional<double> deviation = DefinedValue(r.TurnsRatioDeviation);
    // At -100 % or below the divisor would be zero or negative and give no usable ratio.
    if (!turns || !deviation || *deviation <= -100.0) {
        return 0;
    }
    // Undoes the deviation: 25.25 turns measured at +1 % come from 25.25 / 1.01 = 25 declared.
    return *turns / (1.0 + *deviation / 100.0);
}

// The declared clock of the pair's second winding; none where the definition leaves it to the
// detection.
int DeclaredClock(const CDutData& dut, int pair) {
    const int winding = GetPairWindings(pair).Second;
    // The winding's number is tested first, as a pair without a second winding gives a negative
    // one that must not reach the definition.
    if (winding < 0 || dut.HasNoVectorGroup(winding)) {
        return -1;
    }
    const int clock = dut.GetVectorGroup(winding, true);
    // VGD_CLOCK_ARBITRARY and values above it are no clock to compare with, so they count as none
    // declared.
    return clock >= 0 && clock < VGD_CLOCK_ARBITRARY ? clock : -1;
}

}  // namespace

// Fills two tables in one pass over the records, the measured shifts and the groups found from
// them, and adds them one after the other, so that the shifts of the whole test stand before the
// first group. Content goes between Begin and End, as in the other sections.
void AddVectorGroupSection(SectionBuilder& b) {
    const CTestRecordParts& test = b.Test();
    const CMeasDataVGD& store = test.stores.Get<APP_VGD>();
    b.Begin(heading::kVectorGroupHeading);
    b.Settings({SettingId::Voltage, SettingId::Frequency});
    Table shifts =
        MakeTable(Titles({heading::kTitleTime, heading::kTitleDescription, heading::kTitleVoltage,
                          heading::kTitleFrequency, heading::kTitleShift1, heading::kTitleShift2,
                          heading::kTitleShift3}),
                  2);
    Table groups =
        MakeTable(Titles({heading::kTitleDescription, heading::kTitlePrimaryNeutral,
                          heading::kTitleSecondaryNeutral, heading::kTitleClock,
                          heading::kTitleCommon, heading::kTitleUncommon, text::kVerdict}),
                  1);
    for (int i = 0; i < store.GetCount(); ++i) {
        const CVGDRecord& r = store.GetRecord(i);
        if (!r.IsUsed()) {
            continue;
        }
        shifts.rows.push_back(
            Cells({FormatDateTime(r.time), r.text, store.FormatVoltage(r, true),
                   store.FormatFrequency(r), store.FormatPhaseShift(r, true, 0),
                   store.FormatPhaseShift(r, true, 1), store.FormatPhaseShift(r, true, 2)}));
        // The record's id serves as the number of its winding pair.
        const int declared = DeclaredClock(test.dut, r.id);
        Assessment assessment = AssessVectorGroup(r.clock, declared);
        // Replaces the assessment where a clock is declared but the detection found none or could
        // not settle on one: declared 11 and detected -1 is a failure with its own reason. Without
        // a declared clock the assessment stands as it came.
        if (declared >= 0 && (r.clock < 0 || r.clock == VGD_CLOCK_ARBITRARY)) {
            assessment = {Verdict::Fail, LoadLangString(text::kNoClockFits), 0};
        }
        const std::wstring clock = store.FormatClockNumber(r);
        std::vector<Cell> row =
            Cells({r.text, store.FormatPrimaryNeutral(r), store.FormatSecondaryNeutral(r), clock,
                   store.FormatVectorGroups(r, true), store.FormatVectorGroups(r, false)});
        // The verdict goes in last to stand under the seventh title; Cells has filled the six
        // before it.
        row.push_back(b.Judge(RuleId::VectorGroup, assessment, r.text, clock));
        groups.rows.push_back(std::move(row));
    }
    b.Add(std::move(shifts));
    b.Add(std::move(groups));
    b.End();
}

// Works in three steps: the table with a verdict for each record, the plot of the deviations
// gathered on the way, and, where there is an earlier test, the comparison of each ratio with the
// one measured then. Records are not filtered by use here.
void AddTurnsRatioSection(SectionBuilder& b) {
    const CTestRecordParts& test = b.Test();
    const CMeasDataTR& store = test.stores.Get<APP_TR>();
    b.Begin(heading::kTurnsRatioHeading);
    b.Settings({SettingId::Voltage, SettingId::Frequency, SettingId::DevThreshold,
                SettingId::PhaseAngleThreshold});
    Table table = MakeTable(
        Titles({heading::kTitleTime, heading::kTitleDescription, heading::kTitleVoltage,
                heading::kTitleRatioTurns, heading::kTitleRatioVolts, heading::kTitleDeviation,
                heading::kTitlePhase, heading::kTitleCurrentMa, text::kVerdict}),
        2);
    // The deviation over the taps of the winding with the tap changer, by pair and phase.
    std::map<std::pair<int, int>, std::map<int, double>> deviations;
    // Filled together with `deviations` under the same keys, so each curve there has a name here.
    std::map<std::pair<int, int>, std::wstring> curveNames;
    for (int i = 0; i < store.GetCount(); ++i) {
        const CTRRecord& r = store.GetRecord(i);
        const std::wstring ratio = store.FormatRatioTurns(r, true);
        std::vector<Cell> row =
            Cells({FormatDateTime(r.Time), r.Description, store.FormatVoltage(r, true), ratio,
                   store.FormatRatioVolts(r, true), store.FormatRatioDeviation(r, true),
                   store.FormatPhase(r, false, false), store.FormatCurrent(r, true, false)});
        // The unrounded ratio is judged against the declared one, while `ratio` is the text shown
        // in the row, so both cells agree on the value they name.
        row.push_back(
            b.Judge(RuleId::Ratio,
                    AssessRatio(r.RatioTurns, DeclaredTurnsRatio(r, test.dut), b.GetLimits()),
                    RatioName(r), ratio));
        table.rows.push_back(std::move(row));
        // The first winding's tap has precedence: taps 3 and 5 give 3, -1 and 5 give 5. With
        // neither, the tap stays negative and the record gets no point in the plot.
        const int tap = r.Tap1 >= 0 ? r.Tap1 : r.Tap2;
        if (const auto deviation = DefinedValue(r.TurnsRatioDeviation); deviation && tap >= 0) {
            // The inner map sorts by tap, so a curve runs in tap order whatever the order of
            // measurement. A later record at the same pair, phase and tap replaces the value of an
            // earlier one.
            deviations[{r.WindingPair, r.PhaseIndex}][tap] = *deviation;
            curveNames[{r.WindingPair, r.PhaseIndex}] = r.ConnectionText;
        }
    }
    b.Add(std::move(table));
    Plot plot{LoadLangString(text::kDeviationOverTaps),
              LoadLangString(text::kTapAxis),
              LoadLangString(text::kDeviationAxis),
              {}};
    // The lambda refers to the local map, so it is good only for the length of the call.
    b.AddTapPlot(std::move(plot), deviations, [&](const auto& key) { return curveNames[key]; });
    if (const CTestRecordParts* earlier = b.Earlier()) {
        const CMeasDataTR& before = earlier->stores.Get<APP_TR>();
        for (int i = 0; i < store.GetCount(); ++i) {
            const CTRRecord& r = store.GetRecord(i);
            // The index belongs to the earlier test's store and is negative if nothing matches; it
            // must not be used on `store`.
            const int found = before.FindRecord(r.WindingPair, r.Tap1, r.Tap2, r.PhaseIndex, true);
            // Three cases reach Compare: empty where there is no comparable record, NaN where
            // there is one without a defined ratio, and otherwise the earlier ratio.
            std::optional<double> then;
            std::wstring shown;
            // A transformer defined otherwise in the earlier test was measured between other
            // terminals under the same pair and phase.
            if (found >= 0 && before.GetRecord(found).ConnectionText == r.ConnectionText) {
                const CTRRecord& e = before.GetRecord(found);
                then = DefinedValue(e.RatioTurns).value_or(std::nan(""));
                shown = before.FormatRatioTurns(e, true);
            }
            b.Compare(RuleId::RatioToReference, RatioName(r), r.RatioTurns, then,
                      store.FormatRatioTurns(r, true), shown);
        }
    }
    b.End();
}

// Gives each used record a subheading, a table of volts, one of percents and a plot. A row is one
// injection and a column one leg. The values are stored by position, and which position belongs to
// a leg depends on the injection, so each cell goes through MbPositionOfColumn.
void AddMagneticBalanceSection(SectionBuilder& b) {
    const CTestRecordParts& test = b.Test();
    const CMeasDataMB& store = test.stores.Get<APP_MB>();
    b.Begin(heading::kBalanceHeading);
    b.Settings({SettingId::Voltage, SettingId::Frequency, SettingId::ImbalanceThreshold});
    for (int i = 0; i < store.GetCount(); ++i) {
        const CMBRecord& r = store.GetRecord(i);
        if (!r.IsUsed()) {
            continue;
        }
        b.Subheading(r.TapText + L"  " + FormatDateTime(r.Time));
        std::vector<std::wstring> voltTitles =
            Titles({heading::kTitleApplied, heading::kTitleCurrent});
        std::vector<std::wstring> percentTitles = Titles({heading::kTitleApplied});
        // One title for each leg. The rows below get MB_POSITIONS cells after the fixed ones, so
        // ColumnText must hold that many legs for cells and titles to line up.
        for (const std::wstring& leg : r.ColumnText) {
            voltTitles.push_back(plat::Sprintf(LoadLangString(heading::kTitleLegVolts), leg));
            percentTitles.push_back(plat::Sprintf(LoadLangString(heading::kTitleLegPercent), leg));
        }
        Table volts = MakeTable(std::move(voltTitles), 1);
        Table percents = MakeTable(std::move(percentTitles), 1);
        Plot plot{LoadLangString(text::kBalancePattern) + L" " + r.TapText,
                  LoadLangString(text::kLegAxis),
                  LoadLangString(text::kPercentAxis),
                  {}};
        for (int j = 0; j < MB_INJECTIONS; ++j) {
            // Names the leg the voltage was applied to; it opens both rows and names the series in
            // the legend.
            const std::wstring applied = r.ColumnText.at(static_cast<size_t>(MbAppliedColumn(j)));
            std::vector<std::wstring> voltRow{applied, store.FormatCurrent(r, true, j, 0)};
            std::vector<std::wstring> percentRow{applied};
            Series series{applied, {}, {}, Series::Line::Markers};
            for (int c = 0; c < MB_POSITIONS; ++c) {
                // `c` is the column on paper and `k` the place in the record. Mixing them up would
                // put values under the wrong leg without any error.
                const int k = MbPositionOfColumn(j, c);
                voltRow.push_back(store.FormatVoltage(r, true, j, k, 0));
                percentRow.push_back(store.FormatPercent(r, true, j, k));
                const auto ratio =
                    DefinedValue(r.Ratio.at(static_cast<size_t>(j)).at(static_cast<size_t>(k)));
                // An undefined ratio leaves out the point, but its cells were added above, so the
                // columns stay aligned.
                if (ratio) {
                    // Legs count from 1 on the axis and the stored ratio is a fraction: 0.48 in
                    // column 0 becomes the point (1, 48).
                    series.x.push_back(c + 1);
                    series.y.push_back(*ratio * 100.0);
                }
            }
            volts.rows.push_back(Cells(std::move(voltRow)));
            percents.rows.push_back(Cells(std::move(percentRow)));
            // An injection without a point is left out of the plot and its legend. The colour
            // follows the place in the plot, so the next injection then takes the colour this one
            // would have had.
            if (!series.x.empty()) {
                plot.series.push_back(std::move(series));
            }
        }
        b.Add(std::move(volts));
        b.Add(std::move(percents));
        if (!plot.series.empty()) {
            b.Add(std::move(plot));
        }
    }
    b.End();
}

// Puts each measured phase in the first table, with its verdict and its comparison with the
// earlier test, and the values of the three phases together in a second one. Both are filled in a
// single pass over the records and added after it.
void AddImpedanceSection(SectionBuilder& b) {
    const CTestRecordParts& test = b.Test();
    const CMeasDataSCI& store = test.stores.Get<APP_SCI>();
    b.Begin(heading::kImpedanceHeading);
    b.Settings({SettingId::SciVoltage, SettingId::SciFrequency},
               {{LoadLangString(text::kTestCurrent), test.setup.FormatSciCurrent()}});
    Table phases =
        MakeTable(Titles({heading::kTitleTime, heading::kTitleDescription, heading::kTitleShort,
                          heading::kTitleVoltage, heading::kTitleCurrentMa,
                          heading::kTitleImpedance, heading::kTitleEpsilon, text::kVerdict}),
                  3);
    Table threePhase =
        MakeTable(Titles({heading::kTitleTime, heading::kTitleThreePhaseImpedance,
                          heading::kTitleThreePhaseEpsilon, heading::kTitleThreePhaseVoltage,
                          heading::kTitleHvVolts, heading::kTitleLvVolts, heading::kTitleHvAmps,
                          heading::kTitleLvAmps}),
                  1);
    // Null stands for no earlier test and is what the loop below tests. Otherwise it points into
    // that test's own store, which is not copied.
    const CMeasDataSCI* before =
        b.Earlier() != nullptr ? &b.Earlier()->stores.Get<APP_SCI>() : nullptr;
    for (int i = 0; i < store.GetCount(); ++i) {
        const CSCIRecord& r = store.GetRecord(i);
        // A single-phase record gives one row, from phase 0; its other phases are not read.
        const int count = r.SinglePhase != 0 ? 1 : SCI_PHASES;
        int earlier = -1;
        if (before != nullptr) {
            // Looked up once for each record: unlike a ratio record, one impedance record holds
            // its phases together, so the phase is no part of the search.
            earlier = before->FindRecord(r.WindingPair, r.Tap1, r.Tap2);
        }
        for (int p = 0; p < count; ++p) {
            const auto at = static_cast<size_t>(p);
            const std::wstring epsilon = store.FormatEpsilon(r, true, p);
            std::vector<Cell> row =
                Cells({FormatDateTime(r.Time), r.PhaseDescription.at(at), store.GetPhaseText(r, p),
                       store.FormatVoltage(r, true, p), store.FormatCurrent(r, true, p, false),
                       store.FormatImpedance(r, true, p), epsilon});
            // The definition holds no declared impedance, so the rule says why it cannot judge.
            row.push_back(b.Judge(RuleId::ImpedanceFrom10,
                                  AssessImpedance(r.Epsilon.at(at), 0, b.GetLimits()),
                                  r.PhaseDescription.at(at), epsilon));
            phases.rows.push_back(std::move(row));
            // Ends the phase here when there is nothing to compare with, so a step meant for each
            // phase has to go above this test.
            if (before == nullptr) {
                continue;
            }
            // Empty, NaN or a number, with the same meanings as `then` in the turns ratio section.
            // `shown` stays empty when no earlier phase qualifies.
            std::optional<double> then;
            std::wstring shown;
            // As for the ratio, the phase must have been measured between the same terminals.
            if (earlier >= 0 && before->GetRecord(earlier).IsPhaseMeasured(p) &&
                before->GetRecord(earlier).ConnectionText.at(at) == r.ConnectionText.at(at)) {
                const CSCIRecord& e = before->GetRecord(earlier);
                then = DefinedValue(e.Impedance.at(at)).value_or(std::nan(""));
                shown = before->FormatImpedance(e, true, p);
            }
            b.Compare(RuleId::ImpedanceToReference, r.PhaseDescription.at(at), r.Impedance.at(at),
                      then, store.FormatImpedance(r, true, p), shown);
        }
        // Single-phase records have no values for the three phases together, so they get no row
        // here.
        if (r.SinglePhase == 0) {
            threePhase.rows.push_back(Cells(
                {FormatDateTime(r.Time), store.FormatThreePhaseImpedance(r, true),
                 store.FormatThreePhaseEpsilon(r, true), store.FormatThreePhaseVoltage(r, true),
                 store.FormatHVRatedVoltage(r, true), store.FormatLVRatedVoltage(r, true),
                 store.FormatHVRatedCurrent(r, true), store.FormatLVRatedCurrent(r, true)}));
        }
    }
    b.Add(std::move(phases));
    // A test of single-phase records alone ends with the first table, without a subheading over
    // nothing.
    if (!threePhase.rows.empty()) {
        b.Subheading(LoadLangString(text::kThreePhaseValues));
        b.Add(std::move(threePhase));
    }
    b.End();
}

}  // namespace report
