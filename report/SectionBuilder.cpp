/*
 * Builds the section of one application in the report. A section function calls Begin, adds its
 * blocks, verdicts and comparisons in any number, and then calls End. Headings, notes, settings
 * and plots go straight to the shared block list, while comparison rows collect in a table of
 * their own that End appends, so the comparison closes the section. Judge makes the verdict cell
 * and the summary entry from the same assessment, and a compared value takes that path too. The
 * free functions turn text ids, stored floats and assessments into the texts and cells of the
 * tables.
 */
#include "report/SectionBuilder.h"

#include <cmath>
#include <utility>

#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "platform/base/Format.h"
#include "report/ReportTexts.h"
#include "testrecord/DutData.h"
#include "testrecord/SettingTable.h"

namespace report {

namespace {

// The label of each setting the sections show.
struct SettingLabel {
    SettingId id;
    unsigned text;
};

// The entries are text ids, so several settings can share one label: Current, TcCurrent and
// SciCurrent all read as kTestCurrent.
constexpr SettingLabel kSettingLabels[] = {
    {SettingId::Current, text::kTestCurrent},
    {SettingId::Voltage, text::kTestVoltage},
    {SettingId::Frequency, text::kFrequency},
    {SettingId::Resolution, text::kCriterion},
    {SettingId::TempRef, text::kReferenceTemperature},
    {SettingId::TempManual, text::kManualTemperature},
    {SettingId::HeatRunInterval, text::kSampleInterval},
    {SettingId::HeatRunPoints, text::kSamples},
    {SettingId::HeatRunTimeLimit, text::kTimeLimit},
    {SettingId::MaxCycles, text::kMaxCycles},
    {SettingId::RelResidualFlux, text::kRelResidualFlux},
    {SettingId::AbsResidualFlux, text::kAbsResidualFlux},
    {SettingId::DevThreshold, text::kDevThreshold},
    {SettingId::PhaseAngleThreshold, text::kPhaseAngleThreshold},
    {SettingId::TemperatureRiseInterval, text::kSampleInterval},
    {SettingId::Step1Time, text::kStep1Time},
    {SettingId::Step2Time, text::kStep2Time},
    {SettingId::DeltaT, text::kDeltaT},
    {SettingId::ImbalanceThreshold, text::kImbalanceThreshold},
    {SettingId::ResolutionTC, text::kCriterion},
    {SettingId::TcTriggerLevel, text::kTriggerLevel},
    {SettingId::TcCleaningCycles, text::kCleaningCycles},
    {SettingId::TcCurrent, text::kTestCurrent},
    {SettingId::SciCurrent, text::kTestCurrent},
    {SettingId::SciVoltage, text::kTestVoltage},
    {SettingId::SciFrequency, text::kFrequency},
    {SettingId::TapChangeTimeOut, text::kTapChangeTimeOut},
};

std::wstring SettingLabelOf(SettingId id) {
    for (const SettingLabel& label : kSettingLabels) {
        if (label.id == id) {
            return LoadLangString(label.text);
        }
    }
    // A setting without an entry in the table gets an empty label and its row is still shown, so a
    // setting newly passed to Settings needs its entry above.
    return {};
}

// The value of a setting as the setup pages show it; the frequency with the pages' own words
// for its two choices.
std::wstring SettingValueOf(const CSetupData& setup, SettingId id, int winding) {
    return id == SettingId::Frequency ? setup.FormatFrequency() : setup.FormatSetting(id, winding);
}

// The switch has no default, so that a compiler can warn of a verdict added without a text; 0
// stands for no text, and VerdictText tests for it.
unsigned VerdictTextId(Verdict verdict) {
    switch (verdict) {
        case Verdict::Pass:
            return text::kPass;
        case Verdict::Fail:
            return text::kFail;
        case Verdict::NotAssessed:
            return text::kNotAssessed;
        case Verdict::None:
            break;
    }
    return 0;
}

}  // namespace

std::wstring DeviationText(double percent) {
    // The plus flag prints the sign of a rise as well: 1.234 gives "+1.23 %" and -0.5 gives "-0.50
    // %".
    return plat::Sprintf(L"%+.2f %%", percent);
}

std::wstring VerdictText(const Assessment& assessment, RuleId rule) {
    const unsigned id = VerdictTextId(assessment.verdict);
    if (id == 0) {
        return {};
    }
    const std::wstring word = LoadLangString(id);
    // A reason takes the place of the deviation, whichever verdict it comes with.
    if (!assessment.reason.empty()) {
        return word + L": " + assessment.reason;
    }
    // Neither case has a percentage to show. Any other pass or fail without a reason ends in its
    // deviation, so a fail at 2.5 reads as the word for fail and "(+2.50 %)".
    if (assessment.verdict == Verdict::NotAssessed || rule == RuleId::VectorGroup) {
        return word;
    }
    return word + L" (" + DeviationText(assessment.deviationPercent) + L")";
}

Table MakeTable(std::vector<std::wstring> columns, size_t leftColumns) {
    Table table;
    // The alignments are sized from the titles, so this comes before the titles are moved into the
    // table. Five titles with leftColumns 1 give one left and four right columns; a leftColumns
    // beyond the titles is cut off by the loop.
    table.align.assign(columns.size(), Align::Right);
    for (size_t c = 0; c < leftColumns && c < columns.size(); ++c) {
        table.align[c] = Align::Left;
    }
    table.columns = std::move(columns);
    return table;
}

std::vector<std::wstring> Titles(std::initializer_list<unsigned> ids) {
    std::vector<std::wstring> titles;
    titles.reserve(ids.size());
    for (const unsigned id : ids) {
        titles.push_back(LoadLangString(id));
    }
    return titles;
}

std::optional<double> DefinedValue(float v) {
    if (!IsDefinedFloat(v) || !std::isfinite(v)) {
        return std::nullopt;
    }
    // Widening is exact and so keeps the rounding of the float: a stored 0.1f comes out as about
    // 0.1000000015.
    return static_cast<double>(v);
}

std::vector<Cell> Cells(std::vector<std::wstring> texts) {
    std::vector<Cell> cells;
    cells.reserve(texts.size());
    for (std::wstring& t : texts) {
        cells.push_back({std::move(t)});
    }
    return cells;
}

// The test, the limits, the block list and the summary are held by reference and the earlier test
// by pointer, so they must outlive the builder.
SectionBuilder::SectionBuilder(const CTestRecordParts& test, const CTestRecordParts* earlier,
                               const Limits& limits, SettingRows settings,
                               std::vector<Block>& blocks, std::vector<SummaryEntry>& summary)
    : m_test(test),
      m_pEarlier(earlier),
      m_limits(limits),
      m_settings(settings),
      m_blocks(blocks),
      m_summary(summary) {}

// Must run before Judge, which files its entries under the name set here, and before any
// comparison. The five columns match the five cells of each row that NotInEarlier and Compared
// add. Rows that End has not yet written out are dropped.
void SectionBuilder::Begin(unsigned headingId) {
    m_strApplication = LoadLangString(headingId);
    m_blocks.push_back(Paragraph{m_strApplication, TextStyle::Heading});
    m_comparison = MakeTable(Titles({text::kValue, text::kThisTest, text::kEarlierTest,
                                     text::kDeviation, text::kVerdict}),
                             1);
}

void SectionBuilder::End() {
    if (!m_comparison.rows.empty()) {
        Subheading(LoadLangString(text::kComparison));
        m_blocks.emplace_back(std::move(m_comparison));
    }
    // A moved-from table has no state to rely on; the reset makes sure that no row reaches the
    // next section.
    m_comparison = {};
}

void SectionBuilder::Subheading(std::wstring text) {
    m_blocks.push_back(Paragraph{std::move(text), TextStyle::Subheading});
}

void SectionBuilder::Note(std::wstring text) {
    m_blocks.push_back(Paragraph{std::move(text), TextStyle::Note});
}

void SectionBuilder::Add(Block block) {
    m_blocks.push_back(std::move(block));
}

void SectionBuilder::Settings(std::initializer_list<SettingId> ids,
                              std::vector<std::pair<std::wstring, std::wstring>> extra) {
    // Leaving the settings out drops the `extra` rows as well.
    if (m_settings == SettingRows::Left) {
        return;
    }
    Table table = MakeTable(Titles({text::kSettings, text::kValue}), 1);
    const CDutData& dut = m_test.dut;
    for (const SettingId id : ids) {
        // A setting stored once gives one row, read as winding 0. One stored per winding gives a
        // row for each used winding, with the winding's name after the label: with windings 0 and
        // 2 in use, two rows.
        if (SettingRowOf(id).member.count == 1) {
            table.rows.push_back(Cells({SettingLabelOf(id), SettingValueOf(m_test.setup, id, 0)}));
            continue;
        }
        for (int w = 0; w < CSetupData::kWindings; ++w) {
            if (dut.IsWindingUsed(w)) {
                table.rows.push_back(Cells({SettingLabelOf(id) + L" " + dut.GetWindingName(w),
                                            SettingValueOf(m_test.setup, id, w)}));
            }
        }
    }
    for (auto& [label, value] : extra) {
        table.rows.push_back(Cells({std::move(label), std::move(value)}));
    }
    m_blocks.emplace_back(std::move(table));
}

// Adds the summary entry on every call, even for a verdict without text, so it is called once per
// value.
Cell SectionBuilder::Judge(RuleId rule, const Assessment& assessment, std::wstring what,
                           std::wstring value) {
    m_summary.push_back({m_strApplication, std::move(what), std::move(value), rule, assessment});
    return {VerdictText(assessment, rule), assessment.verdict};
}

void SectionBuilder::Compare(RuleId rule, std::wstring what, double value,
                             const std::optional<double>& earlier, std::wstring shownValue,
                             std::wstring shownEarlier) {
    // Tests whether a value is present, not its size: an earlier value of 0.0 still goes to
    // CompareToReference.
    if (!earlier) {
        NotInEarlier(std::move(what), std::move(shownValue));
        return;
    }
    Compared(rule, std::move(what), CompareToReference(rule, value, *earlier, m_limits),
             std::move(shownValue), std::move(shownEarlier));
}

// Adds a row without deviation and verdict, and nothing to the summary, as there is nothing to
// judge.
void SectionBuilder::NotInEarlier(std::wstring what, std::wstring shownValue) {
    if (m_pEarlier == nullptr) {
        return;
    }
    m_comparison.rows.push_back({{std::move(what)},
                                 {std::move(shownValue)},
                                 {LoadLangString(text::kNotInEarlier)},
                                 {},
                                 {}});
}

void SectionBuilder::Compared(RuleId rule, std::wstring what, const Assessment& assessment,
                              std::wstring shownValue, std::wstring shownEarlier) {
    // Without an earlier test there is neither a row nor a summary entry, so sections may call
    // this unconditionally.
    if (m_pEarlier == nullptr) {
        return;
    }
    std::wstring deviation = assessment.verdict == Verdict::NotAssessed
                                 ? std::wstring()
                                 : DeviationText(assessment.deviationPercent);
    // Judge takes copies of the texts, so it has to run before they are moved into the row below.
    Cell verdict = Judge(rule, assessment, what, shownValue);
    m_comparison.rows.push_back({{std::move(what)},
                                 {std::move(shownValue)},
                                 {std::move(shownEarlier)},
                                 {std::move(deviation)},
                                 std::move(verdict)});
}

}  // namespace report
