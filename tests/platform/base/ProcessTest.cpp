#include "platform/base/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/TextCodec.h"
#include "testkit/TempFolder.h"

namespace plat {
namespace {

namespace fs = std::filesystem;

// Real processes take real time to start and end; generous for a loaded machine.
bool WaitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value of a "Key:\tvalue" line of /proc/<pid>/status.
std::string StatusField(int pid, const std::string& key) {
    std::istringstream status(ReadText("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(key + ":")) {
            return line.substr(line.find_first_not_of(" \t", key.size() + 1));
        }
    }
    return {};
}

bool Contains(const std::vector<int>& pids, int pid) {
    return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

class ProcessTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const int pid : m_started) {
            if (IsProcessAlive(pid)) {
                (void)EndProcess(pid);
            }
        }
    }

    int Start(const fs::path& program, const std::vector<std::wstring>& args) {
        const Result<int> pid = StartProcess(program, args);
        EXPECT_TRUE(pid.ok()) << (pid ? "" : pid.error().message);
        if (!pid) {
            return -1;
        }
        m_started.push_back(*pid);
        return *pid;
    }

    // A name of its own for /bin/sleep, so that finding and ending by name touches no process
    // outside this test.
    fs::path Sleeper(const std::string& name) {
        fs::path link = m_dir / (name + "-" + std::to_string(getpid()));
        fs::create_symlink("/bin/sleep", link);
        return link;
    }

    testkit::TempFolder m_dir{"process"};
    std::vector<int> m_started;
};

TEST_F(ProcessTest, StartedProcessIsFoundEndedAndReaped) {
    const int pid = Start("/bin/sleep", {L"30"});
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(IsProcessAlive(pid));
    EXPECT_TRUE(Contains(FindProcesses(L"sleep"), pid));

    ASSERT_TRUE(EndProcess(pid));
    EXPECT_FALSE(IsProcessAlive(pid));
    const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
    EXPECT_TRUE(stat.empty() || stat.substr(stat.rfind(')') + 2, 1) != "Z") << stat;

    const Status again = EndProcess(pid);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().code, ESRCH);
}

TEST_F(ProcessTest, FindsByArgv0OrExecutableNameExactly) {
    const fs::path sleeper = Sleeper("sleeper");
    const std::wstring name = DecodeUtf8(sleeper.filename().native());
    const int pid = Start(sleeper, {L"30"});
    ASSERT_GT(pid, 0);

    // The link's name is only in argv[0]; the executable behind it is "sleep".
    EXPECT_EQ(FindProcesses(name), std::vector<int>{pid});
    EXPECT_TRUE(Contains(FindProcesses(L"sleep"), pid));
    for (const std::wstring& other : {std::wstring(L"SLEEP"), std::wstring(L"slee"), name.substr(1),
                                      sleeper.wstring(), std::wstring()}) {
        EXPECT_FALSE(Contains(FindProcesses(other), pid)) << EncodeUtf8(other);
    }
}

TEST_F(ProcessTest, FindsEveryMatchSortedAndEndsEach) {
    const fs::path sleeper = Sleeper("twin");
    const std::wstring name = DecodeUtf8(sleeper.filename().native());
    std::vector<int> pids = {Start(sleeper, {L"30"}), Start(sleeper, {L"30"})};
    std::sort(pids.begin(), pids.end());

    EXPECT_EQ(FindProcesses(name), pids);
    for (const int pid : pids) {
        EXPECT_TRUE(EndProcess(pid));
    }
    EXPECT_TRUE(FindProcesses(name).empty());
}

TEST_F(ProcessTest, ChildThatEndsByItselfIsReaped) {
    const int pid = Start("/bin/true", {});
    ASSERT_GT(pid, 0);
    // A zombie keeps its /proc entry; only a reaped child loses it.
    EXPECT_TRUE(WaitFor([&] { return !fs::exists("/proc/" + std::to_string(pid)); }));
}

TEST_F(ProcessTest, ZombieCountsAsGone) {
    // A child of the test's own, not of StartProcess, so nothing reaps it behind our back.
    const pid_t zombie = fork();
    ASSERT_GE(zombie, 0);
    if (zombie == 0) {
        _exit(0);
    }
    const auto state = [&] {
        const std::string stat = ReadText("/proc/" + std::to_string(zombie) + "/stat");
        return stat.empty() ? '?' : stat[stat.rfind(')') + 2];
    };
    EXPECT_TRUE(WaitFor([&] { return state() == 'Z'; }));

    EXPECT_FALSE(IsProcessAlive(zombie));
    // It still carries this program's name; as a zombie it must not be found by it.
    const std::wstring self = DecodeUtf8(fs::read_symlink("/proc/self/exe").filename().native());
    const std::vector<int> found = FindProcesses(self);
    EXPECT_TRUE(Contains(found, getpid()));
    EXPECT_FALSE(Contains(found, zombie));
    const Status ended = EndProcess(zombie);
    EXPECT_FALSE(ended);
    EXPECT_EQ(ended.error().code, ESRCH);
    EXPECT_EQ(waitpid(zombie, nullptr, 0), zombie);
}

TEST_F(ProcessTest, PassesArgumentsUnchangedAsUtf8) {
    const fs::path out = m_dir / "args";
    const int pid = Start("/bin/sh", {L"-c", L"printf '%s|' \"$0\" \"$@\" > " + out.wstring(),
                                      L"zero", L"a b", L"\u03a9 \u00b5", L"", L"$HOME"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsProcessAlive(pid); }));
    EXPECT_EQ(ReadText(out), "zero|a b|\u03a9 \u00b5||$HOME|");
}

TEST_F(ProcessTest, ChildGetsOnlyStdioAndDefaultSignals) {
    // A descriptor someone opened without close-on-exec, and signals blocked and ignored as the
    // program's signal watcher and libraries do.
    int leaky[2];
    ASSERT_EQ(pipe(leaky), 0);
    struct stat pipeStat {};
    ASSERT_EQ(fstat(leaky[0], &pipeStat), 0);
    const std::string pipeName = "pipe:[" + std::to_string(pipeStat.st_ino) + "]";
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigset_t oldMask;
    pthread_sigmask(SIG_BLOCK, &term, &oldMask);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction oldUsr2 {};
    sigaction(SIGUSR2, &ignore, &oldUsr2);

    const int pid = Start("/bin/sleep", {L"30"});

    sigaction(SIGUSR2, &oldUsr2, nullptr);
    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    close(leaky[0]);
    close(leaky[1]);
    ASSERT_GT(pid, 0);

    // The child's own descriptors come and go while it starts (the loader opens libraries);
    // the pipe must never be among them.
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        std::error_code gone;
        EXPECT_NE(fs::read_symlink(entry.path(), gone).native(), pipeName) << entry.path();
    }
    EXPECT_EQ(StatusField(pid, "SigBlk"), "0000000000000000");
    // The C library ignores its own real-time signals in a spawned child until the new program
    // sets them up; the classic signals 1..31 are what matters here.
    const uint64_t ignored = std::stoull(StatusField(pid, "SigIgn"), nullptr, 16);
    EXPECT_EQ(ignored & 0x7fffffffu, 0u) << std::hex << ignored;
}

TEST_F(ProcessTest, KillsProcessThatIgnoresSigterm) {
    const fs::path sleeper = Sleeper("stubborn");
    const std::wstring name = DecodeUtf8(sleeper.filename().native());
    const int pid = Start("/bin/sh", {L"-c", L"trap '' TERM; exec " + sleeper.wstring() + L" 30"});
    ASSERT_GT(pid, 0);
    // Once the shell has become the sleeper, the ignored SIGTERM is in place.
    ASSERT_TRUE(WaitFor([&] { return Contains(FindProcesses(name), pid); }));

    EXPECT_TRUE(EndProcess(pid));
    EXPECT_FALSE(IsProcessAlive(pid));
}

TEST_F(ProcessTest, ProgramThatCannotStartIsAnError) {
    const fs::path plain = m_dir / "plain";
    std::ofstream(plain) << "#!/bin/sh\n";
    struct Case {
        fs::path program;
        std::vector<std::wstring> args;
        int code;
    };
    const Case cases[] = {
        {m_dir / "missing", {}, ENOENT},
        {plain, {}, EACCES},
        {m_dir.Path(), {}, EACCES},
        {"", {}, EINVAL},
        {"/bin/true", {std::wstring(L"a\0b", 3)}, EINVAL},
    };
    for (const Case& c : cases) {
        const Result<int> pid = StartProcess(c.program, c.args);
        ASSERT_FALSE(pid.ok()) << c.program;
        EXPECT_EQ(pid.error().code, c.code) << c.program << ": " << pid.error().message;
    }
}

TEST_F(ProcessTest, RefusesProcessGroupsAndItself) {
    for (const int pid : {0, -1, -static_cast<int>(getpid()), static_cast<int>(getpid())}) {
        const Status ended = EndProcess(pid);
        ASSERT_FALSE(ended) << pid;
        EXPECT_EQ(ended.error().code, EINVAL) << pid;
    }
    EXPECT_FALSE(IsProcessAlive(0));
    EXPECT_FALSE(IsProcessAlive(-1));
    EXPECT_TRUE(IsProcessAlive(getpid()));
}

}  // namespace
}  // namespace plat
