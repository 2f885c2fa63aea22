#pragma once

#include <bitset>
#include <string>
#include <vector>

#include "instrument/AppIds.h"
#include "report/Assessment.h"
#include "report/ReportDocument.h"
#include "testrecord/TestRecord.h"

namespace report {

// One test the report is of, or compares with: its name, its record (the live test's or one
// held beside it) and what reading its file reported of it (values replaced by their defaults,
// curve files that could not be read), which the report names.
struct ReportTest {
    std::wstring name;
    CTestRecordParts parts;
    std::vector<std::wstring> notes;
};

// The instrument that writes the report: its serial number and its program's version; an empty
// text prints as the no-value text.
struct InstrumentIdentity {
    std::wstring serial;
    std::wstring version;
};

// What a report holds beside the test and its verdicts, as the operator chose the parts of an
// export: the transformer as defined, the settings of each section, the applications; and the
// lines of the limits file that were not limits, which it names under the limits used.
struct ReportChoices {
    bool definition = true;
    bool settings = true;
    std::bitset<APP_COUNT> applications = std::bitset<APP_COUNT>().set();
    std::vector<std::wstring> limitProblems;
};

// The report of a test: the title block, the summary of every verdict and the limits used on
// page 1, then a section for each chosen application that holds results, in the order of the
// export. `earlier`: the test every value is compared with; null for none.
[[nodiscard]] Document BuildReport(const ReportTest& test, const ReportTest* earlier,
                                   const InstrumentIdentity& instrument, const Limits& limits,
                                   const ReportChoices& choices = {});

}  // namespace report
