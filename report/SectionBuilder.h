#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/Assessment.h"
#include "report/ReportDocument.h"
#include "testrecord/SetupData.h"
#include "testrecord/TestRecord.h"

namespace report {

// One verdict of the report, as page 1's summary lists it.
struct SummaryEntry {
    std::wstring application;
    std::wstring what;
    std::wstring value;
    RuleId rule = RuleId::Ratio;
    Assessment assessment;
};

// Whether the sections show the settings that bear on their values.
enum class SettingRows { Shown, Left };

// What the section of one application is built from, and the document and summary it adds to.
// The sections of the applications share it, so that a verdict always shows beside its value
// and in the summary alike, and a comparison with the earlier test always reads the same way.
class SectionBuilder {
public:
    // `earlier`: the earlier test the values are compared with; null for none.
    SectionBuilder(const CTestRecordParts& test, const CTestRecordParts* earlier,
                   const Limits& limits, SettingRows settings, std::vector<Block>& blocks,
                   std::vector<SummaryEntry>& summary);

    [[nodiscard]] const CTestRecordParts& Test() const { return m_test; }
    [[nodiscard]] const CTestRecordParts* Earlier() const { return m_pEarlier; }
    [[nodiscard]] const Limits& GetLimits() const { return m_limits; }

    // Starts the section of an application, headed by the text `headingId`, which also names
    // the application in the summary.
    void Begin(unsigned headingId);
    // Ends it: the comparison with the earlier test, when there were values to compare.
    void End();

    void Subheading(std::wstring text);
    void Note(std::wstring text);
    void Add(Block block);
    // A plot over the taps: one curve per value of `curves`, named by `name(key)`, through its
    // values by tap (index from 0, drawn as the tap number); a curve of fewer than two taps is
    // left out, and a plot without curves is not added.
    template <typename Key, typename Name>
    void AddTapPlot(Plot plot, const std::map<Key, std::map<int, double>>& curves, Name name) {
        for (const auto& [key, taps] : curves) {
            if (taps.size() < 2) {
                continue;
            }
            Series series{name(key), {}, {}};
            for (const auto& [tap, value] : taps) {
                series.x.push_back(tap + 1);
                series.y.push_back(value);
            }
            plot.series.push_back(std::move(series));
        }
        if (!plot.series.empty()) {
            Add(std::move(plot));
        }
    }
    // The settings that bear on the values, as the setup pages show them: the per-winding ones
    // for each winding the definition uses; `extra` rows follow them.
    void Settings(std::initializer_list<SettingId> ids,
                  std::vector<std::pair<std::wstring, std::wstring>> extra = {});

    // The verdict cell beside a value, and its row in the summary (`what` names the value,
    // `value` is its text).
    [[nodiscard]] Cell Judge(RuleId rule, const Assessment& assessment, std::wstring what,
                             std::wstring value);

    // A value beside the same value of the earlier test. `shown` are the texts of the two
    // values; `earlierValue` is absent where the earlier test does not hold the value.
    void Compare(RuleId rule, std::wstring what, double value, const std::optional<double>& earlier,
                 std::wstring shownValue, std::wstring shownEarlier);
    // The same with the verdict of a comparison the section made itself.
    void Compared(RuleId rule, std::wstring what, const Assessment& assessment,
                  std::wstring shownValue, std::wstring shownEarlier);
    // A value the earlier test does not hold.
    void NotInEarlier(std::wstring what, std::wstring shownValue);

private:
    const CTestRecordParts& m_test;
    const CTestRecordParts* m_pEarlier;
    const Limits& m_limits;
    SettingRows m_settings;
    std::vector<Block>& m_blocks;
    std::vector<SummaryEntry>& m_summary;
    std::wstring m_strApplication;
    Table m_comparison;
};

// The text of a verdict: the word with its reason where it has one, else with the deviation of a
// pass or fail by a rule with a limit.
[[nodiscard]] std::wstring VerdictText(const Assessment& assessment, RuleId rule);
// A deviation in per cent with its sign, as the report prints every deviation.
[[nodiscard]] std::wstring DeviationText(double percent);
// A table with the given column titles, the first `leftColumns` aligned left, the rest right.
[[nodiscard]] Table MakeTable(std::vector<std::wstring> columns, size_t leftColumns);
// The titles of text ids.
[[nodiscard]] std::vector<std::wstring> Titles(std::initializer_list<unsigned> ids);
// The value of a stored float; none for the no-value marker or a value that is not finite.
[[nodiscard]] std::optional<double> DefinedValue(float v);
// Plain cells of texts.
[[nodiscard]] std::vector<Cell> Cells(std::vector<std::wstring> texts);

}  // namespace report
