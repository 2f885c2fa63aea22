/*
 * Holds the table of assessment rules with their default limits and lays the values of an
 * operator's file over them. The constructor copies the table into m_rules, Load then replaces
 * single limits in that copy, and Find and Get read them by using the RuleId as index. That lookup
 * rests on the table keeping the order of the enum, which is checked at compile time. Problems in
 * the file become texts for the caller and do not stop the loading.
 */
#include "report/Limits.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "foundation/KeyValueFile.h"
#include "foundation/LangText.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/Format.h"
#include "platform/base/NoCase.h"
#include "platform/base/Numbers.h"
#include "platform/base/TextCodec.h"

namespace report {

namespace {

// A rule's source is the standard, or, with no standard, the text for the practice of the trade.
constexpr std::wstring_view kStandard = L"IEC 60076-1";
constexpr unsigned kTextPractice = 4108;
constexpr unsigned kTextAsDeclared = 4109;

constexpr unsigned kTextLimitBadValue = 4120;
constexpr unsigned kTextLimitUnknownKey = 4121;
constexpr unsigned kTextLimitKeyTwice = 4122;
constexpr unsigned kTextLimitNotKeyValue = 4123;
constexpr unsigned kTextLimitsUnreadable = 4124;

struct RuleRow {
    RuleId id;
    std::string_view key;
    double defaultPercent;
    std::wstring_view standard;  // empty: practice
    unsigned nameTextId;
};

// In the order of RuleId.
constexpr std::array<RuleRow, 8> kRuleRows{{
    {RuleId::Ratio, "Ratio", 0.5, kStandard, 4100},
    {RuleId::ImpedanceFrom10, "ImpedanceFrom10", 7.5, kStandard, 4101},
    {RuleId::ImpedanceBelow10, "ImpedanceBelow10", 10.0, kStandard, 4102},
    {RuleId::VectorGroup, "", 0.0, kStandard, 4103},
    {RuleId::ResistanceBalance, "ResistanceBalance", 2.0, {}, 4104},
    {RuleId::ResistanceToReference, "ResistanceToReference", 2.0, {}, 4105},
    {RuleId::RatioToReference, "RatioToReference", 0.1, {}, 4106},
    {RuleId::ImpedanceToReference, "ImpedanceToReference", 3.0, {}, 4107},
}};

// Find takes the id as the index, so a row out of place would hand out another rule's limit. A new
// RuleId needs its row at the same position, as Find throws for an id past the last row.
constexpr bool RowsInIdOrder() {
    for (size_t i = 0; i < kRuleRows.size(); ++i) {
        if (static_cast<size_t>(kRuleRows[i].id) != i) {
            return false;
        }
    }
    return true;
}
static_assert(RowsInIdOrder());

// Lets an operator keep notes in the file, or a line switched off.
bool IsComment(std::wstring_view text) {
    return !text.empty() && (text.front() == L'#' || text.front() == L';');
}

}  // namespace

std::filesystem::path LimitsFilePath(const plat::DataRoot& root) {
    return root.ProgramFolder() / kLimitsFileName;
}

// The source becomes text here, so the language table must be loaded before a Limits is built; the
// name stays an id.
Limits::Limits() {
    for (const RuleRow& row : kRuleRows) {
        m_rules.push_back(
            {row.id, std::string(row.key), row.defaultPercent,
             row.standard.empty() ? LoadLangString(kTextPractice) : std::wstring(row.standard),
             row.nameTextId});
    }
}

Limits Limits::Defaults() {
    return Limits();
}

Limits Limits::Load(const std::string& hostPath, std::vector<std::wstring>& problems) {
    Limits limits;
    if (!plat::Exists(hostPath)) {
        return limits;
    }
    const std::wstring fileName = plat::DecodeUtf8(hostPath);
    const auto bytes = plat::ReadFile(hostPath);
    if (!bytes) {
        problems.push_back(
            plat::Sprintf(LoadLangString(kTextLimitsUnreadable), fileName, bytes.error().message));
        return limits;
    }
    // Read here and never saved, so it needs no device path.
    CKeyValueFile file{std::wstring()};
    file.LoadBytes(*bytes);
    for (const std::wstring& line : file.GetSkippedLines()) {
        if (!IsComment(line)) {
            problems.push_back(
                plat::Sprintf(LoadLangString(kTextLimitNotKeyValue), fileName, line));
        }
    }
    // Marks by rule index the keys already met, so that a repeated key is noticed whatever its
    // upper or lower case.
    std::vector<bool> given(limits.m_rules.size(), false);
    for (const CKeyValuePair& pair : file.GetPairs()) {
        // A switched-off line such as "#Ratio=1" holds a '=', so its mark is looked for at the
        // start of the key.
        if (IsComment(pair.m_strKey)) {
            continue;
        }
        const auto rule = std::find_if(
            limits.m_rules.begin(), limits.m_rules.end(), [&pair](const Rule& candidate) {
                // The vector group's key is empty; without this test a pair with an empty key
                // would match it and give it a limit.
                return !candidate.key.empty() &&
                       plat::EqualsNoCase(plat::DecodeUtf8(candidate.key), pair.m_strKey);
            });
        if (rule == limits.m_rules.end()) {
            problems.push_back(
                plat::Sprintf(LoadLangString(kTextLimitUnknownKey), fileName, pair.m_strKey));
            continue;
        }
        const auto index = static_cast<size_t>(rule - limits.m_rules.begin());
        if (given[index]) {
            problems.push_back(
                plat::Sprintf(LoadLangString(kTextLimitKeyTwice), fileName, pair.m_strKey));
            continue;
        }
        // Set before the value is checked, so a bad first value uses up the key: "Ratio=abc"
        // followed by "Ratio=1" reports both lines and leaves 0.5.
        given[index] = true;
        const auto value = plat::ParseDouble(pair.m_strValue);
        // Written as a negated comparison so that NaN, for which every comparison is false, is
        // refused too.
        if (!value || !(*value > 0.0) || *value > kLargestLimitPercent) {
            // The limit quoted is still the default, as no earlier line can have changed this
            // rule.
            problems.push_back(plat::Sprintf(LoadLangString(kTextLimitBadValue), fileName,
                                             pair.m_strKey, pair.m_strValue, rule->limitPercent));
            continue;
        }
        rule->limitPercent = *value;
    }
    return limits;
}

const Rule& Limits::Find(RuleId id) const {
    return m_rules.at(static_cast<size_t>(id));
}

double Limits::Get(RuleId id) const {
    return Find(id).limitPercent;
}

std::wstring LimitText(const Rule& rule) {
    if (rule.key.empty()) {
        return LoadLangString(kTextAsDeclared);
    }
    // %g drops trailing zeros, so 10.0 prints as "±10 %" and 7.5 as "±7.5 %".
    return plat::Sprintf(L"\u00B1%g %%", rule.limitPercent);
}

}  // namespace report
