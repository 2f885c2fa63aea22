#include "app/ReportCommand.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "foundation/ConfigIni.h"
#include "foundation/NumberText.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/NoCase.h"
#include "platform/base/TextCodec.h"
#include "report/Limits.h"
#include "report/PdfWriter.h"
#include "report/ReportContent.h"
#include "resources/Strings.h"
#include "testrecord/TestData.h"
#include "testrecord/TestFile.h"

namespace app {

namespace {

constexpr const char kConfigFileName[] = "config.ini";

void Complain(const std::filesystem::path& file, const std::string& reason) {
    std::fprintf(stderr, "testset report: '%s': %s\n", file.string().c_str(), reason.c_str());
}

// A test file read whole, under its name.
struct ReadTest {
    CTestData data;
    std::wstring name;
    std::vector<std::wstring> notes;
};

// Reads the test file at a host path through the program's own reader: the file's folder
// stands in for the data root, so that the tap changer's curve files beside it are read too.
// The automatic save is told by its extension; its name is the one it holds, a History copy's
// the name after its stamp.
bool ReadTestAt(const std::filesystem::path& host, ReadTest& test) {
    const std::filesystem::path folder = host.has_parent_path() ? host.parent_path() : ".";
    plat::DataRoot root(folder);
    const plat::DataRootScope scope(root);
    const std::wstring file = plat::DecodeUtf8(host.filename().string());
    const TestFraming framing =
        plat::EqualsNoCase(plat::DecodeUtf8(host.extension().string()), L".rec")
            ? TestFraming::AutomaticSave
            : TestFraming::TestFile;
    const TestFileRead read = ReadTestFile(L"\\" + file, framing, test.data);
    if (!read.IsRead()) {
        Complain(host, plat::EncodeUtf8(read.cause));
        return false;
    }
    test.name = framing == TestFraming::AutomaticSave
                    ? read.name
                    : StripHistoryPrefix(plat::DecodeUtf8(host.stem().string()));
    test.notes = read.replaced;
    return true;
}

// The serial of the instrument whose data root it is: the calibration file's, where the root
// has one.
std::wstring InstrumentSerial(const std::filesystem::path& dataRoot) {
    plat::DataRoot root(dataRoot);
    if (dataRoot.empty() || !plat::Exists(root.ProgramFolder() / kConfigFileName)) {
        return {};
    }
    const plat::DataRootScope scope(root);
    CConfigIni calibration;
    return calibration.Load() == CONFIG_STATE_INVALID ? std::wstring()
                                                      : calibration.GetSerialText();
}

// The limits of the data root; the lines of its limits file that are no limits go to
// `problems`, which the report names.
report::Limits LimitsOf(const std::filesystem::path& dataRoot,
                        std::vector<std::wstring>& problems) {
    if (dataRoot.empty()) {
        return report::Limits::Defaults();
    }
    return report::Limits::Load(report::LimitsFilePath(plat::DataRoot(dataRoot)).string(),
                                problems);
}

}  // namespace

int RunReportCommand(const ReportOptions& options) {
    const resources::BuiltInStrings strings;
    LoadPrefixTexts();
    ReadTest test;
    if (!ReadTestAt(options.test, test)) {
        return 1;
    }
    std::optional<ReadTest> earlier;
    if (!options.reference.empty()) {
        earlier.emplace();
        if (!ReadTestAt(options.reference, *earlier)) {
            return 1;
        }
    }
    const report::ReportTest shown{test.name, TestRecordPartsOf(test.data), test.notes};
    std::optional<report::ReportTest> compared;
    if (earlier) {
        compared.emplace(
            report::ReportTest{earlier->name, TestRecordPartsOf(earlier->data), earlier->notes});
    }
    const report::InstrumentIdentity instrument{InstrumentSerial(options.dataRoot),
                                                plat::DecodeUtf8(TESTSET_VERSION)};
    report::ReportChoices choices;
    const report::Limits limits = LimitsOf(options.dataRoot, choices.limitProblems);
    const report::Document document =
        report::BuildReport(shown, compared ? &*compared : nullptr, instrument, limits, choices);
    if (const plat::Status written = report::WritePdf(document, options.output.string());
        !written) {
        Complain(options.output, written.error().message);
        return 1;
    }
    return 0;
}

}  // namespace app
