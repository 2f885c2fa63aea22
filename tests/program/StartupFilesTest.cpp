// A start that a file refuses names the file on the report line, after the operator's message,
// which names none.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/base/FilesTestSupport.h"
#include "tests/program/TestProgram.h"

namespace {

namespace fs = std::filesystem;
using program_test::TestProgram;

struct FileCase {
    const char* name;
    std::function<void(const fs::path& root)> prepare;
    std::string message;
    // The line after the message; empty when none follows.
    std::string fileLine;
};

TEST(StartupFiles, ARefusedStartNamesTheFileThatCouldNotBeRead) {
    const FileCase cases[] = {
        {"user settings that cannot be read",
         [](const fs::path& root) { fs::create_directories(root / "program" / "testset.cfg"); },
         "Error in loading config file !", "user settings: read '{root}/program/testset.cfg': "},
        {"a board the program does not know, the files fine",
         [](const fs::path& root) {
             plat::test::PutFile(root / "registry.txt",
                                 "[HKEY_LOCAL_MACHINE\\Platform]\n\"BoardName\"=\"Other\"\n");
         },
         "Unknow CPU Board !", ""},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path root;
        TestProgram program({.prepare =
                                 [&](const fs::path& folder) {
                                     root = folder;
                                     c.prepare(folder);
                                 },
                             .attended = Attended::No});
        ASSERT_TRUE(program.IsRunning());
        ASSERT_TRUE(program.WaitUntilEnded());
        EXPECT_EQ(program.Root().ExitStatus(), 1);
        const std::vector<std::string> said = program.Said();
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said[0], c.message);
        if (c.fileLine.empty()) {
            EXPECT_EQ(said.size(), 1u) << said.back();
            continue;
        }
        ASSERT_GE(said.size(), 2u);
        std::string expected = c.fileLine;
        expected.replace(expected.find("{root}"), 6, root.string());
        EXPECT_EQ(said[1].substr(0, expected.size()), expected) << said[1];
    }
}

// A start killed while it copied the automatic save into History left the copy's tap-changer
// curve files without the copy; the next start deletes them and keeps every file of a copy that
// is there.
TEST(StartupFiles, TheStartDeletesCurveFilesOfHistoryCopiesThatAreNotThere) {
    const std::string stamp = "_29991231-000000\u00A7";
    const std::vector<std::string> kept = {stamp + "Kept.dat", stamp + "Kept_0.mat",
                                           stamp + "Kept_1.mat"};
    const std::vector<std::string> gone = {stamp + "Cut_0.mat", stamp + "Cut_1.mat"};
    fs::path history;
    TestProgram program({.prepare = [&](const fs::path& root) {
        history = root / "card" / "History";
        fs::create_directories(history);
        for (const auto* names : {&kept, &gone}) {
            for (const std::string& name : *names) {
                plat::test::PutFile(history / name, "bytes");
            }
        }
    }});
    ASSERT_TRUE(program.IsRunning());
    for (const std::string& name : kept) {
        EXPECT_TRUE(fs::exists(history / name)) << name;
    }
    for (const std::string& name : gone) {
        EXPECT_FALSE(fs::exists(history / name)) << name;
    }
}

}  // namespace
