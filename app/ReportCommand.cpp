#include "app/ReportCommand.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "editors/files/FileMgr.h"
#include "foundation/ConfigIni.h"
#include "foundation/KeyValueFile.h"
#include "foundation/LangTable.h"
#include "foundation/NumberText.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/NoCase.h"
#include "platform/base/Process.h"
#include "platform/base/TextCodec.h"
#include "report/Limits.h"
#include "report/PdfWriter.h"
#include "report/ReportContent.h"
#include "resources/Strings.h"
#include "testrecord/TestData.h"
#include "testrecord/TestFile.h"
#include "testrecord/UserSettings.h"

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
    // An automatic save of a test never named goes by its file's name.
    test.name = framing == TestFraming::AutomaticSave && !read.name.empty()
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
    return calibration.Load(ConfigLoad::ReadOnly) == CONFIG_STATE_INVALID
               ? std::wstring()
               : calibration.GetSerialText();
}

// The language the instrument of the data root shows its texts in: the one its user settings
// choose, where the root's Languages folder holds that language's file in the current format.
// Empty for the built-in English; also, with a line on stderr, for a chosen language the
// instrument could not show either, so that a report in English is never taken for one in the
// language asked for.
std::wstring LanguageOf(const std::filesystem::path& dataRoot) {
    if (dataRoot.empty()) {
        return {};
    }
    plat::DataRoot root(dataRoot);
    const plat::DataRootScope scope(root);
    CKeyValueFile file(CFileMgr().GetUserSettingsPath());
    if (!file.Load()) {
        return {};
    }
    CUserSettings settings;
    settings.ReadKeyValues(file);
    const std::wstring code = settings.GetLanguage();
    if (code.empty() || plat::EqualsNoCase(code, L"EN")) {
        return {};
    }
    if (!CLangTable::IsCurrentLanguageFile(code)) {
        std::fprintf(stderr,
                     "testset report: '%s': no language file of '%s' that the instrument can "
                     "show; the report is in English\n",
                     dataRoot.string().c_str(), plat::EncodeUtf8(code).c_str());
        return {};
    }
    return code;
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
    // Memory handed back between the pages of a large report is asked for again moments later:
    // the returns cost a full test's report a fifth of its time.
    plat::KeepFreedMemory();
    const resources::BuiltInStrings strings;
    CLangTable language;
    const LangTableScope languageScope(language);
    if (const std::wstring code = LanguageOf(options.dataRoot); !code.empty()) {
        plat::DataRoot root(options.dataRoot);
        const plat::DataRootScope scope(root);
        (void)language.LoadLanguageFile(code);
    }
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
