#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace plat {
class DataRoot;
}

namespace report {

enum class RuleId {
    Ratio,
    ImpedanceFrom10,
    ImpedanceBelow10,
    VectorGroup,
    ResistanceBalance,
    ResistanceToReference,
    RatioToReference,
    ImpedanceToReference,
};

// One rule of the assessment: its key in the limits file, its limit in per cent, its source (the
// standard, or the language's word for the practice of the trade) and the text id of its name.
// The vector group has neither key nor limit: it passes only as declared.
struct Rule {
    RuleId id = RuleId::Ratio;
    std::string key;
    double limitPercent = 0;
    std::wstring source;
    unsigned nameTextId = 0;
};

// The limits file, in the data root's program folder beside config.ini, so that an operator sets
// the limits of every report the instrument or a PC with a copy of the data root writes.
inline constexpr char kLimitsFileName[] = "ReportLimits.ini";
[[nodiscard]] std::filesystem::path LimitsFilePath(const plat::DataRoot& root);

// A limit of the file must lie above 0 and at most here: a tolerance beyond the declared value
// itself is a typing error, not a limit.
inline constexpr double kLargestLimitPercent = 100.0;

// The rules with the limits in force: the defaults, or those of a limits file.
class Limits {
public:
    // The defaults.
    Limits();

    [[nodiscard]] static Limits Defaults();
    // Reads a limits file of "key=value" lines (the keys of Rules(), in any case; lines and keys
    // starting with '#' or ';' are comments). A missing file gives the defaults and no problem.
    // Everything else that is not a limit keeps the default and adds a text naming the file and
    // the line to `problems`: a file that cannot be read, a value that is not a number above 0
    // and at most kLargestLimitPercent, an unknown key, a key given again (the first counts), a
    // line that is not key=value.
    [[nodiscard]] static Limits Load(const std::string& hostPath,
                                     std::vector<std::wstring>& problems);

    [[nodiscard]] double Get(RuleId id) const;
    [[nodiscard]] const Rule& Find(RuleId id) const;
    // Every rule, in the order of RuleId.
    [[nodiscard]] const std::vector<Rule>& Rules() const { return m_rules; }

private:
    std::vector<Rule> m_rules;
};

// The limit as the report prints it: "±0.5 %", or the text for "as declared" for a rule without
// limit.
[[nodiscard]] std::wstring LimitText(const Rule& rule);

}  // namespace report
