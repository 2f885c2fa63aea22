// The command `testset report`: the PDF of a test file, and each way it can fail named with the
// file and the reason, a non-zero exit and no PDF left behind.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editors/files/FileMgr.h"
#include "foundation/KeyValueFile.h"
#include "foundation/LangTable.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/TextCodec.h"
#include "testkit/CraftedTest.h"
#include "testkit/TempFolder.h"
#include "testrecord/TestData.h"
#include "testrecord/UserSettings.h"

namespace {

namespace fs = std::filesystem;

struct CommandRun {
    int status = -1;
    std::string output;  // stdout and stderr
};

// Runs a command line (its words free of blanks and quotes) and gives its exit status and
// output, whatever the status.
CommandRun RunCommand(const std::string& command) {
    CommandRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 512> chunk{};
    size_t n = 0;
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0) {
        run.output.append(chunk.data(), n);
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

CommandRun RunReport(const std::string& arguments) {
    return RunCommand(std::string(TESTSET_EXE) + " report " + arguments);
}

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

class ReportCommandTest : public ::testing::Test {
protected:
    ReportCommandTest() {
        plat::DataRoot root(m_folder.Path());
        const plat::DataRootScope scope(root);
        CTestData test;
        crafted_test::Fill(test);
        EXPECT_TRUE(crafted_test::Save(test, L"\\Trafo 7.dat"));
    }

    [[nodiscard]] fs::path Crafted() const { return m_folder / "Trafo 7.dat"; }

    testkit::TempFolder m_folder{"report-command"};
};

// Where the definition's record begins: behind the archive version and the two times.
constexpr size_t kDefinitionStart = 2 + 2 * 8;

// A file the command cannot make a report of, and what its message says.
struct BadInput {
    const char* name;
    // The bytes of the file made from those of a good test file.
    std::string (*make)(const std::string& good);
    const char* reason;
};

const BadInput kBadInputs[] = {
    {"damaged.dat",
     [](const std::string& good) {
         std::string bytes = good;
         bytes[kDefinitionStart] = '\x77';  // a definition of a version no program wrote
         return bytes;
     },
     "no whole test in it"},
    {"truncated.dat", [](const std::string& good) { return good.substr(0, good.size() / 2); },
     "no whole test in it"},
    {"notatest.dat", [](const std::string&) { return std::string("Dear customer,\n"); },
     "no test record in it"},
    {"empty.rec", [](const std::string&) { return std::string(); }, "no test record in it"},
};

TEST_F(ReportCommandTest, AFileThatHoldsNoWholeTestIsNamedWithTheReasonAndLeavesNoPdf) {
    const std::string good = Bytes(Crafted());
    ASSERT_FALSE(good.empty());
    for (const BadInput& bad : kBadInputs) {
        const fs::path file = m_folder / bad.name;
        Write(file, bad.make(good));
        const CommandRun run = RunReport(file.string());
        EXPECT_NE(run.status, 0) << bad.name;
        EXPECT_NE(run.output.find(file.string()), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(bad.reason), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(fs::path(file).replace_extension(".pdf"))) << bad.name;
    }
}

TEST_F(ReportCommandTest, AMissingFileIsNamedWithTheSystemsReason) {
    const fs::path file = m_folder / "gone.dat";
    const CommandRun run = RunReport(file.string());
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find(file.string() + "': No such file or directory"), std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(m_folder / "gone.pdf"));
}

TEST_F(ReportCommandTest, AnOutputThatCannotBeWrittenIsNamedAndLeavesNoFile) {
    const fs::path copy = m_folder / "trafo.dat";
    Write(copy, Bytes(Crafted()));
    const fs::path output = m_folder / "no-such-folder" / "trafo.pdf";
    const CommandRun run = RunReport(copy.string() + " --output " + output.string());
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find(output.string()), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("No such file or directory"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(output.parent_path()));
    EXPECT_FALSE(fs::exists(m_folder / "trafo.pdf"));
}

// A value of each application's section, as its screen shows it, in the text of the PDF.
const std::vector<std::string> kShownInPdf = {
    "0.12345", "44.5 \u00B0C", "0.15600", "00:02:05", "330.00",
    "43.323",  "1W-1U",        "0.24680", "5.125",
};

TEST_F(ReportCommandTest, AGoodTestFileGivesThePdfBesideIt) {
    const fs::path copy = m_folder / "trafo.dat";
    Write(copy, Bytes(Crafted()));
    const CommandRun run = RunReport(copy.string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
    const fs::path pdf = m_folder / "trafo.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    const CommandRun pdfText = RunCommand("pdftotext -layout " + pdf.string() + " -");
    ASSERT_EQ(pdfText.status, 0) << pdfText.output;
    EXPECT_NE(pdfText.output.find("trafo"), std::string::npos);
    EXPECT_NE(pdfText.output.find("Fail (+0.80 %)"), std::string::npos);
    for (const std::string& value : kShownInPdf) {
        EXPECT_NE(pdfText.output.find(value), std::string::npos) << value;
    }
}

// A data root whose user settings choose German, and what its Languages folder holds.
struct LanguageCase {
    const char* name;
    // The lines of testset_DE.lan; null for no file.
    const wchar_t* file;
    // The report's title in its text, and whether stderr says the report is in English.
    const char* title;
    bool toldEnglish;
    bool languagesFolder = true;
};

// Every file and folder below a folder, with the size and time of each file.
std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> listing;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        std::string line = fs::relative(entry.path(), folder).string();
        if (entry.is_regular_file()) {
            line += " " + std::to_string(entry.file_size()) + " " +
                    std::to_string(entry.last_write_time().time_since_epoch().count());
        }
        listing.push_back(line);
    }
    std::sort(listing.begin(), listing.end());
    return listing;
}

const LanguageCase kLanguageCases[] = {
    {"current format", L"Name=Deutsch\r\nVersion=0.1\r\n\r\n4300=Pr\u00FCfbericht\r\n",
     "Pr\u00FCfbericht", false},
    // Its ids are those of the old numbering until the instrument converts it: none of its texts
    // may stand in the report.
    {"old format", L"4300=Pr\u00FCfbericht\r\n", "Test Report", true},
    {"no file", nullptr, "Test Report", true},
    {"no Languages folder", nullptr, "Test Report", true, false},
};

TEST_F(ReportCommandTest, TheDataRootsLanguageGivesTheReportsTexts) {
    const fs::path copy = m_folder / "trafo.dat";
    Write(copy, Bytes(Crafted()));
    for (const LanguageCase& c : kLanguageCases) {
        SCOPED_TRACE(c.name);
        const testkit::TempFolder data("report-language");
        {
            plat::DataRoot root(data.Path());
            const plat::DataRootScope scope(root);
            ASSERT_TRUE(plat::CreateFolders(root.ProgramFolder()).ok());
            CUserSettings settings;
            settings.SetLanguage(L"DE");
            CKeyValueFile file(CFileMgr().GetUserSettingsPath());
            settings.WriteKeyValues(file);
            ASSERT_TRUE(file.Save(KeyValueEncoding::Unicode));
            const fs::path languages = *root.Resolve(GetLanguagesFolder());
            if (c.languagesFolder) {
                ASSERT_TRUE(plat::CreateFolders(languages).ok());
            }
            if (c.file != nullptr) {
                Write(languages / plat::EncodeUtf8(GetLanguageFileName(L"DE")),
                      plat::EncodeUtf16Le(c.file, plat::Bom::With));
            }
        }
        const std::vector<std::string> before = Listing(data.Path());
        const CommandRun run = RunReport(copy.string() + " --data " + data.Path().string());
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(Listing(data.Path()), before) << "the command writes nothing to the data root";
        EXPECT_EQ(run.output.find("the report is in English") != std::string::npos, c.toldEnglish)
            << run.output;
        const CommandRun pdfText =
            RunCommand("pdftotext -layout " + (m_folder / "trafo.pdf").string() + " -");
        ASSERT_EQ(pdfText.status, 0) << pdfText.output;
        EXPECT_NE(pdfText.output.find(c.title), std::string::npos) << pdfText.output.substr(0, 400);
        EXPECT_NE(pdfText.output.find("0.12345"), std::string::npos);
    }
}

}  // namespace
