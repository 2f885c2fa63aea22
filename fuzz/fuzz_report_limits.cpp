#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzRoot.h"
#include "platform/base/DataRoot.h"
#include "report/Limits.h"

// Input: the whole limits file. It must load, and every limit must be its default or one that
// the file may set.

namespace {

using fuzz::FuzzRoot;
using fuzz::Require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzRoot root("fuzz-report-limits");
    root.Put("program/ReportLimits.ini",
             std::string_view(reinterpret_cast<const char*>(data), size));

    std::vector<std::wstring> problems;
    const report::Limits limits =
        report::Limits::Load(report::LimitsFilePath(plat::TheDataRoot()).string(), problems);
    const report::Limits defaults = report::Limits::Defaults();
    Require(limits.Rules().size() == defaults.Rules().size());
    for (const report::Rule& rule : limits.Rules()) {
        const double limit = rule.limitPercent;
        Require(limit == defaults.Get(rule.id) ||
                (!rule.key.empty() && limit > 0.0 && limit <= report::kLargestLimitPercent));
    }
    return 0;
}
