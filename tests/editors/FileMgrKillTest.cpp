// Saving killed at random moments never leaves a damaged test file or automatic save, nor
// anything that outlives the next start; a start killed while it archives the last run's
// measurements leaves them in History once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "editors/files/FileMgr.h"
#include "foundation/LangTable.h"
#include "platform/base/TextCodec.h"
#include "testkit/FullTest.h"
#include "testkit/KillSaver.h"
#include "testkit/LiveTestRig.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "tests/editors/FileMgrTestSupport.h"

namespace editors_test {
namespace {

// The temporary files of writers anywhere under the folder.
int Temporaries(const std::filesystem::path& folder) {
    int found = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        found += entry.path().filename().string().find(".tmp-") != std::string::npos ? 1 : 0;
    }
    return found;
}

TEST(FileMgrKillTest, AKilledSaveLeavesTheOldTestOrTheNewOneNeverADamagedOne) {
    TempDataRoot data;
    data.MakeFolder(L"\\SDCard\\Test");
    const kill_test::Outcome outcome = kill_test::KillRounds(150, 2024, 12'000);
    EXPECT_EQ(outcome.kills, 150);
    EXPECT_EQ(outcome.damagedFiles, 0);
    // The kills fell while the files were being written, not only before the first save.
    EXPECT_GT(outcome.wholeFiles, 100);
    // The next start clears away what the killed saves had begun.
    ASSERT_TRUE(data.root.Prepare());
    EXPECT_EQ(Temporaries(data.dir.Path()), 0);
}

constexpr std::wstring_view kFileMgrKillTestRec = L"\\Program\\Test.rec";
constexpr std::wstring_view kFileMgrKillHistory = L"\\SDCard\\History";

TEST(FileMgrKillTest, AStartKilledWhileItArchivesTheLastRunLeavesOneHistoryCopy) {
    TempDataRoot data;
    store_test::LiveTestRig live;
    CFileMgr mgr;
    full_test::Fill(LiveTestStores().Get<APP_RES>(), RES_CAPACITY);
    theDutData->SetSerialNumber(L"killed");
    ASSERT_TRUE(mgr.SaveTestRec());
    const std::string lastRun = plat::test::Content(data.Host(kFileMgrKillTestRec));
    // As long as an archive takes, so that the kills fall into every part of it.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(mgr.RestoreTestRec());
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    const auto restart = [&] {
        ASSERT_TRUE(plat::RemoveTree(data.Host(kFileMgrKillHistory)));
        data.Put(kFileMgrKillTestRec, lastRun);
    };
    restart();

    int copies = 0;
    int wrongCounts = 0;
    const int kills = kill_test::KillDuring(
        {.rounds = 40,
         .seed = 7,
         .maxLifeUs = static_cast<int>(took.count()) * 5 / 4 + 1,
         .wholeRounds = std::uniform_int_distribution<unsigned>(1, 1)},
        [](int progress) {
            CFileMgr killed;
            const char ready = 1;
            (void)::write(progress, &ready, 1);
            (void)killed.RestoreTestRec();
        },
        [&] {
            // The next start.
            ASSERT_TRUE(data.root.Prepare());
            CFileMgr next;
            (void)next.RestoreTestRec();
            const auto names = data.Files(kFileMgrKillHistory);
            wrongCounts += names.size() == 1 && !data.Exists(kFileMgrKillTestRec) ? 0 : 1;
            for (const std::wstring& name : names) {
                copies +=
                    mgr.LoadTestDat(std::wstring(kFileMgrKillHistory) + L"\\" + name,
                                    CFileMgr::Target::Side, false, false) &&
                            mgr.GetSideTest().GetMeasData<APP_RES>().GetCount() == RES_CAPACITY
                        ? 1
                        : 0;
            }
            restart();
        });
    EXPECT_EQ(kills, 40);
    EXPECT_EQ(wrongCounts, 0) << "one copy, and the automatic save gone, after every kill";
    EXPECT_EQ(copies, 40);
}

constexpr std::wstring_view kLanguageFile = L"\\Program\\Languages\\testset_DE.lan";
constexpr std::wstring_view kLanguageBackup = L"\\Program\\Languages\\testset_DE.bak";

TEST(FileMgrKillTest, ALanguageUpdateKilledAtAnyMomentLeavesTheOldFileOrTheNewOne) {
    TempDataRoot data;
    std::wstring text;
    for (int id = 1; id < 3000; ++id) {
        text += std::to_wstring(20000 + id) + L"=Text " + std::to_wstring(id) + L"\r\n";
    }
    const std::string old = plat::EncodeUtf16Le(text, plat::Bom::With);
    const auto restart = [&] {
        data.Put(kLanguageFile, old);
        (void)plat::DeleteFile(data.Host(kLanguageBackup));
    };
    restart();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(CLangTable::ConvertFile(kLanguageFile, L"Deutsch"));
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    const std::string converted = plat::test::Content(data.Host(kLanguageFile));
    restart();

    int oldFiles = 0;
    int newFiles = 0;
    int others = 0;
    const int kills = kill_test::KillDuring(
        {.rounds = 40,
         .seed = 11,
         .maxLifeUs = static_cast<int>(took.count()) * 5 / 4 + 1,
         // Some children are killed once the update has ended, whatever the machine's load:
         // the kills then fall on both sides of the rename however slow the children run.
         .wholeRounds = std::uniform_int_distribution<unsigned>(1, 2)},
        [](int progress) {
            const char ready = 1;
            (void)::write(progress, &ready, 1);
            (void)CLangTable::ConvertFile(kLanguageFile, L"Deutsch");
            (void)::write(progress, &ready, 1);
        },
        [&] {
            ASSERT_TRUE(data.root.Prepare());
            const std::string left = plat::test::Content(data.Host(kLanguageFile));
            const bool backup = data.Exists(kLanguageBackup);
            if (left == old &&
                (!backup || plat::test::Content(data.Host(kLanguageBackup)) == old)) {
                ++oldFiles;
                // The next start offers it again, and the update goes through.
                EXPECT_TRUE(CLangTable::ConvertFile(kLanguageFile, L"Deutsch"));
                EXPECT_EQ(plat::test::Content(data.Host(kLanguageFile)), converted);
            } else if (left == converted && backup &&
                       plat::test::Content(data.Host(kLanguageBackup)) == old) {
                ++newFiles;
            } else {
                ++others;
            }
            restart();
        });
    EXPECT_EQ(kills, 40);
    EXPECT_EQ(others, 0);
    EXPECT_EQ(oldFiles + newFiles, 40);
    // The kills fell on both sides of the step that gives the name to the new file.
    EXPECT_GT(oldFiles, 0);
    EXPECT_GT(newFiles, 0);
    EXPECT_EQ(Temporaries(data.dir.Path()), 0);
}

}  // namespace
}  // namespace editors_test
