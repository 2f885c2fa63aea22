// Runs the real program as a child process: start-up, clean stop on signals, exit statuses.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Child {
    pid_t pid = -1;
    int out = -1;  // the child's stdout and stderr
};

Child Spawn(const std::vector<std::string>& args) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> all = {TESTSET_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    Child child;
    EXPECT_EQ(posix_spawn(&child.pid, TESTSET_EXE, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    child.out = fds[0];
    return child;
}

// Reads the child's output until `marker` appears or the output ends.
std::string ReadUntil(int fd, const std::string& marker) {
    std::string text;
    char buffer[512];
    while (marker.empty() || text.find(marker) == std::string::npos) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

int WaitExit(const Child& child) {
    int status = 0;
    EXPECT_EQ(waitpid(child.pid, &status, 0), child.pid);
    close(child.out);
    EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
    return WEXITSTATUS(status);
}

std::filesystem::path FreshDir(const std::string& name) {
    auto dir = std::filesystem::path(::testing::TempDir()) / ("testset-" + name);
    std::filesystem::remove_all(dir);
    return dir;
}

TEST(Program, BadOptionsExitWithStatus2AndSayWhy) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--port", "99999"}, "--port needs a number"},
        {{"--time-scale"}, "--time-scale needs a value"},
    };
    for (const auto& [args, expected] : cases) {
        Child child = Spawn(args);
        std::string text = ReadUntil(child.out, "");
        EXPECT_EQ(WaitExit(child), 2);
        EXPECT_NE(text.find(expected), std::string::npos) << text;
        EXPECT_NE(text.find("--help"), std::string::npos) << text;
    }
}

TEST(Program, HelpAndVersionExitAtOnce) {
    Child help = Spawn({"--help"});
    EXPECT_NE(ReadUntil(help.out, "").find("--screenshot FILE"), std::string::npos);
    EXPECT_EQ(WaitExit(help), 0);
    Child version = Spawn({"--version"});
    EXPECT_EQ(ReadUntil(version.out, "").rfind("testset ", 0), 0u);
    EXPECT_EQ(WaitExit(version), 0);
}

TEST(Program, StartsHeadlessPreparesTheDataRootAndStopsCleanlyOnSignals) {
    for (int signal : {SIGTERM, SIGINT}) {
        auto data = FreshDir("run" + std::to_string(signal));
        Child child = Spawn({"--headless", "--port", "0", "--data", data.string()});
        std::string text = ReadUntil(child.out, "waiting for SIGINT or SIGTERM");
        ASSERT_NE(text.find("waiting for SIGINT or SIGTERM"), std::string::npos) << text;
        EXPECT_NE(text.find("headless"), std::string::npos);
        EXPECT_NE(text.find("remote control:  off"), std::string::npos);
        EXPECT_TRUE(std::filesystem::is_directory(data / "program"));
        EXPECT_TRUE(std::filesystem::is_regular_file(data / "registry.txt"));
        ASSERT_EQ(kill(child.pid, signal), 0);
        text += ReadUntil(child.out, "");
        EXPECT_EQ(WaitExit(child), 0) << text;
        EXPECT_NE(text.find("stopped"), std::string::npos) << text;
    }
}

TEST(Program, ScreenshotSignalDoesNotEndTheProgram) {
    auto data = FreshDir("usr1");
    Child child = Spawn({"--headless", "--port", "0", "--data", data.string()});
    ReadUntil(child.out, "waiting for SIGINT");
    ASSERT_EQ(kill(child.pid, SIGUSR1), 0);
    std::string text = ReadUntil(child.out, "screenshot requested");
    EXPECT_NE(text.find("screenshot requested"), std::string::npos);
    ASSERT_EQ(kill(child.pid, SIGTERM), 0);
    ReadUntil(child.out, "");
    EXPECT_EQ(WaitExit(child), 0);
}

TEST(Program, UnusableDataRootIsAnError) {
    auto file = FreshDir("notadir");
    std::ofstream(file.string()) << "x";
    Child child = Spawn({"--headless", "--port", "0", "--data", file.string()});
    std::string text = ReadUntil(child.out, "");
    EXPECT_EQ(WaitExit(child), 1) << text;
    EXPECT_NE(text.find("data root"), std::string::npos) << text;
}

}  // namespace
