#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include "editors/files/FileMgr.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "testkit/FullTest.h"
#include "testkit/LiveTestRig.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"

// Saving killed at random moments: a child process saves two different tests in turn, as a
// test file and as the automatic save, until it is killed with SIGKILL; then both files must
// hold one of the two tests, whole. Runs on the data root installed by the caller. KillDuring
// serves other file work killed at random moments.
namespace kill_test {

// How the children of KillDuring are killed: each after a random number of whole rounds (the
// bytes it wrote to its progress pipe) from `wholeRounds`, then a random time of up to
// `maxLifeUs` microseconds.
struct KillPlan {
    int rounds = 0;
    unsigned seed = 0;
    int maxLifeUs = 1;
    std::uniform_int_distribution<unsigned> wholeRounds{0, 3};
};

// `plan.rounds` children, each running `child` (given the write end of its progress pipe; it
// never returns) until it is killed with SIGKILL; after each kill `afterKill` looks at what the
// child left. Gives the number of kills.
inline int KillDuring(KillPlan plan, const std::function<void(int progress)>& child,
                      const std::function<void()>& afterKill) {
    int kills = 0;
    std::mt19937 random(plan.seed);
    for (int round = 0; round < plan.rounds; ++round) {
        int progress[2];
        if (::pipe(progress) != 0) {
            break;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            ::close(progress[0]);
            child(progress[1]);
            _exit(0);
        }
        ::close(progress[1]);
        if (pid < 0) {
            ::close(progress[0]);
            break;
        }
        const unsigned wholeRounds = plan.wholeRounds(random);
        char done = 0;
        for (unsigned i = 0; i < wholeRounds && ::read(progress[0], &done, 1) == 1; ++i) {
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(random() % static_cast<unsigned>(plan.maxLifeUs)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ::close(progress[0]);
        ++kills;
        afterKill();
    }
    return kills;
}

inline constexpr std::wstring_view kTestFile = L"\\SDCard\\Test\\killed.dat";
inline constexpr std::wstring_view kEmptyTest = L"empty";
inline constexpr std::wstring_view kFullTest = L"full";

// The child's loop; never returns. After each round of saves it writes a byte to `progress`, so
// that the parent can kill it at a moment within the saving however fast the machine runs.
[[noreturn]] inline void SaveForever(int progress) {
    {
        store_test::LiveTestRig live;
        CFileMgr mgr;
        for (long round = 0; round < 1'000'000; ++round) {
            const bool full = round % 2 == 1;
            mgr.ResetResults(CFileMgr::Target::Live);
            if (full) {
                full_test::Fill(LiveTestStores().Get<APP_RES>(), RES_CAPACITY);
            }
            theDutData->SetSerialNumber(full ? kFullTest : kEmptyTest);
            (void)mgr.SaveTestDat(kTestFile, CFileMgr::Target::Live, false, true, false);
            (void)mgr.SaveTestRec();
            const char done = 1;
            (void)::write(progress, &done, 1);
        }
    }
    _exit(0);
}

// What a file holds after a kill: nothing yet, one of the two tests whole, or damage.
enum class Found { Absent, Whole, Damaged };

inline Found Check(CFileMgr& mgr, bool automaticSave) {
    const std::wstring path = automaticSave ? mgr.GetTestRecPath() : std::wstring(kTestFile);
    const auto host = plat::TheDataRoot().Resolve(path);
    if (!host || !plat::Exists(*host)) {
        return Found::Absent;
    }
    std::wstring name;
    const bool read = automaticSave ? mgr.LoadTestRec(name, CFileMgr::Target::Side)
                                    : mgr.LoadTestDat(path, CFileMgr::Target::Side, false, false);
    if (!read) {
        return Found::Damaged;
    }
    CTestData& test = mgr.GetSideTest();
    const std::wstring serial = test.GetDutData().GetSerialNumber();
    const int records = test.GetMeasData<APP_RES>().GetCount();
    const bool whole =
        (serial == kEmptyTest && records == 0) || (serial == kFullTest && records == RES_CAPACITY);
    return whole ? Found::Whole : Found::Damaged;
}

struct Outcome {
    int kills = 0;
    int wholeFiles = 0;
    int damagedFiles = 0;
};

// `rounds` children, each killed after 0 to 3 whole rounds of saves and then a random time of
// up to `maxLifeUs` microseconds, so that the kills fall into every part of the saving.
inline Outcome KillRounds(int rounds, unsigned seed, int maxLifeUs) {
    Outcome outcome;
    CFileMgr checker;
    outcome.kills =
        KillDuring({.rounds = rounds, .seed = seed, .maxLifeUs = maxLifeUs}, SaveForever, [&] {
            for (const bool automaticSave : {false, true}) {
                switch (Check(checker, automaticSave)) {
                    case Found::Absent:
                        break;
                    case Found::Whole:
                        ++outcome.wholeFiles;
                        break;
                    case Found::Damaged:
                        ++outcome.damagedFiles;
                        break;
                }
            }
        });
    return outcome;
}

}  // namespace kill_test
