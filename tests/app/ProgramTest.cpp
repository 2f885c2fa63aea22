// Runs the real program as a child process: start-up, clean stop on signals, exit statuses.
#include <arpa/inet.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testkit/LoopbackClient.h"
#include "testkit/TempFolder.h"

extern char** environ;

namespace {

// A spawned program; one the test did not wait for (a failed assertion left it running) is
// killed and reaped at the end of the test.
struct Child {
    Child() = default;
    Child(Child&& other) noexcept
        : pid(std::exchange(other.pid, -1)), out(std::exchange(other.out, -1)) {}
    Child& operator=(Child&&) = delete;
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0) {
            close(out);
        }
    }

    pid_t pid = -1;
    int out = -1;  // the child's stdout and stderr
};

// The environment of the test without the tester's display, with `extra` ("NAME=value") in
// place of the test's own values of those names.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> replaced = {"DISPLAY=", "WAYLAND_DISPLAY="};
    for (const std::string& entry : extra) {
        replaced.push_back(entry.substr(0, entry.find('=') + 1));
    }
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        if (std::none_of(replaced.begin(), replaced.end(),
                         [&](const std::string& name) { return entry.rfind(name, 0) == 0; })) {
            env.push_back(entry);
        }
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (auto& t : texts) {
        pointers.push_back(t.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

Child Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> all = {TESTSET_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<std::string> env = ChildEnvironment(extraEnv);
    Child child;
    EXPECT_EQ(posix_spawn(&child.pid, TESTSET_EXE, &actions, nullptr, Pointers(all).data(),
                          Pointers(env).data()),
              0);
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

// The child's output until it has started: the instrument's standby comes from its own thread,
// after the start-up banner but before or after the line that says how the program ends.
std::string ReadUntilStarted(int fd) {
    std::string text = ReadUntil(fd, "instrument: standby");
    if (text.find("until SIGINT or SIGTERM") == std::string::npos) {
        text += ReadUntil(fd, "until SIGINT or SIGTERM");
    }
    return text;
}

// The child's whole output, once it has ended it; nothing when it is still writing, or still
// silent, after `limit`: a program that hangs fails the test instead of holding it.
std::optional<std::string> ReadToEnd(int fd, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string text;
    char buffer[512];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wait{.fd = fd, .events = POLLIN, .revents = 0};
        if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
            return std::nullopt;
        }
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            return text;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
}

int WaitExit(Child& child) {
    int status = 0;
    EXPECT_EQ(waitpid(child.pid, &status, 0), child.pid);
    child.pid = -1;
    close(std::exchange(child.out, -1));
    EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
    return WEXITSTATUS(status);
}

TEST(Program, BadOptionsExitWithStatus2AndSayWhy) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--port", "99999"}, "--port needs a number"},
        {{"--time-scale"}, "--time-scale needs a value"},
        {{"--listen", "localhost"}, "--listen needs an IP address"},
    };
    for (const auto& [args, expected] : cases) {
        Child child = Spawn(args);
        std::string text = ReadUntil(child.out, "");
        EXPECT_EQ(WaitExit(child), 2);
        EXPECT_NE(text.find(expected), std::string::npos) << text;
        EXPECT_NE(text.find("--help"), std::string::npos) << text;
    }
}

// A start that a damaged file refuses ends by itself, with its messages on the terminal: also
// the message box the start-up opens on its way, which nobody without a screen could close.
TEST(Program, AStartRefusedByADamagedFileEndsHeadlessWithItsMessages) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& program)> damage;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"older user settings that are no XML document",
         [](const std::filesystem::path& program) {
             std::ofstream(program / "Config.xml") << "<Root><QM7405>";
         },
         {"Error in loading config file ! File : \\Program\\Config.xml",
          "Error in loading config file !"}},
        {"user settings that cannot be read",
         [](const std::filesystem::path& program) {
             std::filesystem::create_directories(program / "testset.cfg");
         },
         {"Error in loading config file !", "user settings: read "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testkit::TempFolder scratch("damaged");
        const std::filesystem::path data = scratch / "data";
        std::filesystem::create_directories(data / "program");
        c.damage(data / "program");
        Child child = Spawn({"--headless", "--port", "0", "--data", data.string()});
        const std::optional<std::string> text = ReadToEnd(child.out, std::chrono::seconds(30));
        ASSERT_TRUE(text) << "the start did not end";
        EXPECT_EQ(WaitExit(child), 1) << *text;
        size_t at = 0;
        for (const std::string& message : c.messages) {
            at = text->find(message, at);
            EXPECT_NE(at, std::string::npos) << message << " in\n" << *text;
        }
        EXPECT_TRUE(std::filesystem::exists(data / "program" / "Config.xml") ==
                    std::string_view(c.name).starts_with("older"))
            << "the damaged file stays for its repair";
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
        const testkit::TempFolder scratch("run" + std::to_string(signal));
        const std::filesystem::path data = scratch / "data";
        Child child = Spawn({"--headless", "--port", "0", "--data", data.string()});
        std::string text = ReadUntil(child.out, "until SIGINT or SIGTERM");
        ASSERT_NE(text.find("until SIGINT or SIGTERM"), std::string::npos) << text;
        EXPECT_NE(text.find("headless"), std::string::npos);
        EXPECT_NE(text.find("remote control:  off"), std::string::npos);
        EXPECT_NE(text.find("hardware:        simulated, scenario ynd11_oltc"), std::string::npos)
            << text;
        EXPECT_TRUE(std::filesystem::is_directory(data / "program"));
        EXPECT_TRUE(std::filesystem::is_regular_file(data / "registry.txt"));
        ASSERT_EQ(kill(child.pid, signal), 0);
        text += ReadUntil(child.out, "");
        EXPECT_EQ(WaitExit(child), 0) << text;
        EXPECT_NE(text.find("stopped"), std::string::npos) << text;
    }
}

TEST(Program, RunsTheInstrumentOnTheSimulatorToStandbyAndEndsWithTheOutputsOff) {
    const testkit::TempFolder scratch("standby");
    const std::filesystem::path data = scratch / "data";
    Child child = Spawn({"--headless", "--port", "0", "--data", data.string()});
    std::string text = ReadUntilStarted(child.out);
    ASSERT_NE(text.find("instrument: standby"), std::string::npos) << text;
    ASSERT_EQ(kill(child.pid, SIGTERM), 0);
    text += ReadUntil(child.out, "");
    EXPECT_EQ(WaitExit(child), 0) << text;
    const size_t off = text.find("instrument: stopped, outputs off");
    EXPECT_NE(off, std::string::npos) << text;
    EXPECT_LT(off, text.find("testset: stopped")) << text;
}

// A script that reads the output up to the standby line has read the start-up banner with it:
// on a fast clock the instrument reaches standby while the program still starts, and its line
// waits for the banner.
TEST(Program, TheStartUpBannerComesBeforeTheStandbyLine) {
    const testkit::TempFolder scratch("banner");
    const std::filesystem::path data = scratch / "data";
    Child child =
        Spawn({"--headless", "--port", "0", "--time-scale", "1000", "--data", data.string()});
    std::string text = ReadUntil(child.out, "instrument: standby");
    const size_t standby = text.find("instrument: standby");
    ASSERT_NE(standby, std::string::npos) << text;
    EXPECT_LT(text.find("remote control:  off"), standby) << text;
    ASSERT_EQ(kill(child.pid, SIGTERM), 0);
    text += ReadUntil(child.out, "");
    EXPECT_EQ(WaitExit(child), 0) << text;
}

// Stopped from outside while a measurement runs (started over the remote control, as a
// script would), the program stops the run as Stop does, serves on while the run discharges,
// and then exits cleanly with the outputs off.
TEST(Program, StoppedDuringAMeasurementEndsItWithTheOutputsOff) {
    const testkit::TempFolder scratch("measuring");
    const std::filesystem::path data = scratch / "data";
    const uint16_t port = testkit::FreeLoopbackPort();
    ASSERT_NE(port, 0);
    Child child = Spawn({"--headless", "--port", std::to_string(port), "--data", data.string(),
                         "--time-scale", "10"});
    std::string text = ReadUntilStarted(child.out);
    ASSERT_NE(text.find("instrument: standby"), std::string::npos) << text;

    testkit::LoopbackClient client;
    ASSERT_TRUE(client.Connect(port));
    client.Send("REN;MEAS:App TR;RemoteToLocal;MEAS:Start;Mode?\r\n");
    ASSERT_EQ(client.ReadLines(1), "Remote\r\n");
    // Current flows once the run has passed its initialisation; the signal comes while the run
    // is busy with its phases.
    std::string state;
    std::string seen;
    for (int i = 0; i < 600 && state != "1\r\nMeasuring\r\n"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::string now = client.Ask("Testing?;MEAS:State?\r\n", 2);
        if (now != state) {
            seen += now;
        }
        state = now;
    }
    ASSERT_EQ(state, "1\r\nMeasuring\r\n") << seen;

    ASSERT_EQ(kill(child.pid, SIGTERM), 0);
    // The run ends through its discharge, and the remote control answers meanwhile.
    std::string after = state;
    for (int i = 0; i < 600 && after == "1\r\nMeasuring\r\n"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        after = client.Ask("Testing?;MEAS:State?\r\n", 2);
    }
    EXPECT_EQ(after, "1\r\nDischarging\r\n");
    text += ReadUntil(child.out, "");
    EXPECT_EQ(WaitExit(child), 0) << text;
    const size_t stopped =
        text.find("program: the measurement is stopped; the program ends after its discharge");
    const size_t off = text.find("instrument: stopped, outputs off");
    EXPECT_NE(stopped, std::string::npos) << text;
    EXPECT_LT(stopped, off) << text;
    EXPECT_NE(off, std::string::npos) << text;
    EXPECT_LT(off, text.find("testset: stopped")) << text;
}

// One data root, one program: a second copy says so and ends at once, before it touches
// anything of the first one's, which runs on undisturbed.
TEST(Program, ASecondCopyOnTheSameDataRootIsRefusedAndLeavesTheFirstAlone) {
    const testkit::TempFolder scratch("twice");
    const std::filesystem::path data = scratch / "data";
    Child first = Spawn({"--headless", "--port", "0", "--data", data.string()});
    std::string text = ReadUntil(first.out, "instrument: standby");
    ASSERT_NE(text.find("instrument: standby"), std::string::npos) << text;
    const auto socket = data / "sim-panel.sock";
    ASSERT_TRUE(std::filesystem::exists(socket));
    const auto registry = std::filesystem::last_write_time(data / "registry.txt");

    Child second = Spawn({"--headless", "--port", "0", "--data", data.string()});
    const std::string refused = ReadUntil(second.out, "");
    EXPECT_EQ(WaitExit(second), 1) << refused;
    EXPECT_NE(refused.find("QM7405 multiple startup is not possible !"), std::string::npos)
        << refused;
    EXPECT_TRUE(std::filesystem::exists(socket)) << "the first one's panel is still there";
    EXPECT_EQ(std::filesystem::last_write_time(data / "registry.txt"), registry);

    ASSERT_EQ(kill(first.pid, SIGTERM), 0);
    text += ReadUntil(first.out, "");
    EXPECT_EQ(WaitExit(first), 0) << text;
    EXPECT_NE(text.find("instrument: stopped, outputs off"), std::string::npos) << text;

    // The hold goes with its program, even one killed outright: the data root takes a program
    // again.
    Child third = Spawn({"--headless", "--port", "0", "--data", data.string()});
    text = ReadUntil(third.out, "until SIGINT or SIGTERM");
    ASSERT_NE(text.find("until SIGINT or SIGTERM"), std::string::npos) << text;
    ASSERT_EQ(kill(third.pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(third.pid, &status, 0), third.pid);
    close(third.out);
    Child fourth = Spawn({"--headless", "--port", "0", "--data", data.string()});
    text = ReadUntil(fourth.out, "until SIGINT or SIGTERM");
    ASSERT_NE(text.find("until SIGINT or SIGTERM"), std::string::npos) << text;
    ASSERT_EQ(kill(fourth.pid, SIGTERM), 0);
    text += ReadUntil(fourth.out, "");
    EXPECT_EQ(WaitExit(fourth), 0) << text;
}

// With a display named that nobody serves, SDL would fall back on a driver that draws off
// screen; the program says in one line of its own that it has no window and runs headless.
// Nothing else on the terminal speaks of the display: no display library looks for a Wayland
// display the environment does not name (without XDG_RUNTIME_DIR, that search prints a
// complaint of its own).
TEST(Program, ADisplayThatDoesNotAnswerIsReportedAndTheProgramRunsHeadless) {
    const testkit::TempFolder scratch("nodisplay");
    const std::filesystem::path data = scratch / "data";
    Child child =
        Spawn({"--port", "0", "--data", data.string()},
              {"DISPLAY=:9876", "XDG_RUNTIME_DIR=", "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=dummy",
               "ASAN_OPTIONS=detect_leaks=0"});
    std::string text = ReadUntil(child.out, "until SIGINT or SIGTERM");
    EXPECT_NE(text.find("testset: no window (no display answers at DISPLAY=:9876"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("XDG_RUNTIME_DIR"), std::string::npos) << text;
    EXPECT_NE(text.find("screen:          headless"), std::string::npos) << text;
    ASSERT_EQ(kill(child.pid, SIGTERM), 0);
    text += ReadUntil(child.out, "");
    EXPECT_EQ(WaitExit(child), 0) << text;
}

TEST(Program, AScreenshotThatCannotBeWrittenIsReportedAndFailsTheExitStatus) {
    const testkit::TempFolder scratch("badshot");
    const std::filesystem::path data = scratch / "data";
    auto shot = data / "no such folder" / "shot.png";
    Child child = Spawn(
        {"--headless", "--port", "0", "--data", data.string(), "--screenshot", shot.string()});
    std::string text = ReadUntil(child.out, "until SIGINT or SIGTERM");
    ASSERT_EQ(kill(child.pid, SIGTERM), 0);
    text += ReadUntil(child.out, "");
    EXPECT_NE(WaitExit(child), 0) << text;
    EXPECT_NE(text.find("screenshot " + shot.string()), std::string::npos) << text;
}

// A private X server on a free display number, for the windowed program.
class Xvfb {
public:
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        std::vector<std::string> args = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                         "-screen",   "0",          "1024x768x24",
                                         "-nolisten", "tcp",        "-noreset"};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const bool started =
            posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, Pointers(args).data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (started) {
            std::string number = ReadUntil(fds[0], "\n");
            if (!number.empty() && number.back() == '\n') {
                m_display = ":" + number.substr(0, number.size() - 1);
            }
        } else {
            m_pid = -1;
        }
        close(fds[0]);
    }
    ~Xvfb() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    // Empty when no X server could be started.
    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// The colour of one pixel of a PNG file as 0xRRGGBB; -1 when the file is not an 800 x 480 PNG.
long PngPixel(const std::filesystem::path& file, int x, int y) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(file.c_str());
    long color = -1;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_width(image) == 800 &&
        cairo_image_surface_get_height(image) == 480) {
        cairo_surface_flush(image);
        const auto* row = cairo_image_surface_get_data(image) +
                          static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(image);
        color = reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
    }
    cairo_surface_destroy(image);
    return color;
}

constexpr long kDialogBackground = 0xE6E6F0;  // RGB(230, 230, 240)
constexpr long kWarningTitle = 0xFF0000;
constexpr long kBoxCaption = 0x99CC00;  // RGB(153, 204, 0)

TEST(Program, WindowedUnderXvfbShowsTheScreenAndWritesItsScreenshotAtExit) {
    Xvfb server;
    if (server.Display().empty()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    const testkit::TempFolder scratch("windowed");
    const std::filesystem::path data = scratch / "data";
    auto shot = data / "shot.png";
    // SDL's display start unloads the message-bus library with allocations of it still held,
    // which the leak checker can no longer attribute; the headless runs keep the leak check.
    Child child = Spawn({"--port", "0", "--data", data.string(), "--screenshot", shot.string()},
                        {"DISPLAY=" + server.Display(), "SDL_RENDER_DRIVER=software",
                         "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
    std::string text = ReadUntil(child.out, "until SIGINT or SIGTERM");
    EXPECT_NE(text.find("800 x 480 window"), std::string::npos) << text;
    ASSERT_EQ(kill(child.pid, SIGTERM), 0);
    text += ReadUntil(child.out, "");
    EXPECT_EQ(WaitExit(child), 0) << text;
    // The start-up warning covers the screen until OK: its red title on top.
    EXPECT_EQ(PngPixel(shot, 0, 0), kWarningTitle) << text;
    EXPECT_EQ(PngPixel(shot, 799, 479), kDialogBackground) << text;
}

// At a window, the refused second copy shows its message there for a while and then ends on its
// own: nobody has to close it, and a script that waits for its end goes on.
TEST(Program, ASecondCopyAtAWindowShowsItsMessageThereAndEndsByItself) {
    Xvfb server;
    if (server.Display().empty()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    const testkit::TempFolder scratch("twicewindowed");
    const std::filesystem::path data = scratch / "data";
    Child first = Spawn({"--headless", "--port", "0", "--data", data.string()});
    std::string text = ReadUntil(first.out, "until SIGINT or SIGTERM");
    ASSERT_NE(text.find("until SIGINT or SIGTERM"), std::string::npos) << text;

    auto shot = data / "refused.png";
    Child second = Spawn({"--port", "0", "--data", data.string(), "--screenshot", shot.string()},
                         {"DISPLAY=" + server.Display(), "SDL_RENDER_DRIVER=software",
                          "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
    const std::string refused = ReadUntil(second.out, "multiple startup");
    EXPECT_NE(refused.find("QM7405 multiple startup is not possible !"), std::string::npos)
        << refused;
    // The box's caption strip on the screen, as soon as it is drawn.
    long caption = -1;
    for (int i = 0; i < 200 && caption != kBoxCaption; ++i) {
        ASSERT_EQ(kill(second.pid, SIGUSR1), 0);
        usleep(50'000);
        caption = PngPixel(shot, 400, 150);
    }
    EXPECT_EQ(caption, kBoxCaption);
    const std::optional<std::string> rest = ReadToEnd(second.out, std::chrono::seconds(120));
    ASSERT_TRUE(rest) << "the refused copy still waits for its message to be closed";
    EXPECT_EQ(WaitExit(second), 1) << refused << *rest;

    ASSERT_EQ(kill(first.pid, SIGTERM), 0);
    text += ReadUntil(first.out, "");
    EXPECT_EQ(WaitExit(first), 0) << text;
}

// The process's state letter and blocked-signal mask from /proc; state 0 when it is gone.
struct ProcessStatus {
    char state = 0;
    unsigned long long blocked = 0;
};

ProcessStatus ReadStatus(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    ProcessStatus status;
    std::string key;
    while (in >> key) {
        if (key == "State:") {
            in >> status.state;
        } else if (key == "SigBlk:") {
            in >> std::hex >> status.blocked >> std::dec;
        }
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return status;
}

// At a window, a start-up that waits in a message box for the operator still ends on a signal.
TEST(Program, ASignalEndsAStartUpThatWaitsInAMessageBoxAtAWindow) {
    Xvfb server;
    if (server.Display().empty()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    const testkit::TempFolder scratch("boxwindowed");
    const std::filesystem::path data = scratch / "data";
    std::filesystem::create_directories(data / "program");
    std::ofstream(data / "program" / "Config.xml") << "<Root><QM7405>";
    auto shot = data / "box.png";
    Child child = Spawn({"--port", "0", "--data", data.string(), "--screenshot", shot.string()},
                        {"DISPLAY=" + server.Display(), "SDL_RENDER_DRIVER=software",
                         "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
    // Signals go to the program only once it holds them: until then the default actions apply.
    const unsigned long long held = (1ull << (SIGTERM - 1)) | (1ull << (SIGUSR1 - 1));
    for (ProcessStatus status = ReadStatus(child.pid);
         status.state != 0 && status.state != 'Z' && (status.blocked & held) != held;
         status = ReadStatus(child.pid)) {
        usleep(200);
    }
    long caption = -1;
    for (int i = 0; i < 200 && caption != kBoxCaption; ++i) {
        ASSERT_EQ(kill(child.pid, SIGUSR1), 0);
        usleep(50'000);
        caption = PngPixel(shot, 400, 150);
    }
    EXPECT_EQ(caption, kBoxCaption) << "the box of the damaged file is up";
    ASSERT_EQ(kill(child.pid, SIGTERM), 0);
    const std::optional<std::string> text = ReadToEnd(child.out, std::chrono::seconds(30));
    ASSERT_TRUE(text) << "the signal did not end the start-up";
    EXPECT_EQ(WaitExit(child), 1) << *text;
}

TEST(Program, SignalsDuringStartUpStopItCleanly) {
    const testkit::TempFolder scratch("early");
    const std::filesystem::path data = scratch / "data";
    Child child = Spawn({"--headless", "--port", "0", "--data", data.string(), "--screenshot",
                         (data / "early.png").string()});
    // The first moment the program can hold its signals, before its start-up has done
    // anything: until then the default actions apply to any process.
    const unsigned long long held = (1ull << (SIGTERM - 1)) | (1ull << (SIGUSR1 - 1));
    ProcessStatus status = ReadStatus(child.pid);
    while (status.state != 0 && status.state != 'Z' && (status.blocked & held) != held) {
        usleep(200);
        status = ReadStatus(child.pid);
    }
    ASSERT_EQ(status.blocked & held, held) << "the program ended before it held its signals";
    ASSERT_EQ(kill(child.pid, SIGUSR1), 0);
    ASSERT_EQ(kill(child.pid, SIGTERM), 0);
    const std::string text = ReadUntil(child.out, "");
    EXPECT_EQ(WaitExit(child), 0) << text;
    EXPECT_NE(text.find("testset: stopped"), std::string::npos) << text;
}

TEST(Program, HeadlessScreenshotOnSigusr1) {
    const testkit::TempFolder scratch("shot");
    const std::filesystem::path data = scratch / "data";
    auto shot = data / "usr1.png";
    Child child = Spawn(
        {"--headless", "--port", "0", "--data", data.string(), "--screenshot", shot.string()});
    ReadUntil(child.out, "until SIGINT or SIGTERM");
    ASSERT_EQ(kill(child.pid, SIGUSR1), 0);
    for (int i = 0; i < 500 && PngPixel(shot, 400, 240) < 0; ++i) {
        usleep(20'000);
    }
    EXPECT_EQ(PngPixel(shot, 400, 240), kDialogBackground);
    ASSERT_EQ(kill(child.pid, SIGTERM), 0);
    const std::string text = ReadUntil(child.out, "");
    EXPECT_EQ(WaitExit(child), 0) << text;
}

TEST(Program, ScenarioIsLoadedBeforeAnythingElseAndABadOneIsABadOption) {
    const testkit::TempFolder scratch("scenario");
    const std::filesystem::path dir = scratch / "dir";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "bad.scn") << "preset=resistor_box\n# R3\ndut.r3=-1\n";
    std::ofstream(dir / "good.scn") << "preset=resistor_box\ndut.r3=2\n";
    const std::vector<std::pair<std::string, std::string>> bad = {
        {(dir / "bad.scn").string(), "bad.scn, line 3: key 'dut.r3'"},
        {(dir / "none.scn").string(), "none.scn"},
    };
    for (const auto& [scenario, expected] : bad) {
        Child child = Spawn({"--headless", "--port", "0", "--data", (dir / "data").string(),
                             "--scenario", scenario});
        std::string text = ReadUntil(child.out, "");
        EXPECT_EQ(WaitExit(child), 2) << text;
        EXPECT_NE(text.find(expected), std::string::npos) << text;
        EXPECT_FALSE(std::filesystem::exists(dir / "data")) << "built something first";
    }
    Child child = Spawn({"--headless", "--port", "0", "--data", (dir / "data").string(),
                         "--scenario", (dir / "good.scn").string()});
    std::string text = ReadUntil(child.out, "until SIGINT or SIGTERM");
    EXPECT_NE(text.find("scenario " + (dir / "good.scn").string()), std::string::npos) << text;
    ASSERT_EQ(kill(child.pid, SIGTERM), 0);
    text += ReadUntil(child.out, "");
    EXPECT_EQ(WaitExit(child), 0) << text;
}

// The owner asked for a password: the program does not start with the remote screen open to
// everybody.
TEST(Program, AScreenPasswordFileThatGivesNoPasswordIsABadOption) {
    const testkit::TempFolder scratch("password");
    const std::filesystem::path dir = scratch / "dir";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "empty").close();
    for (const std::string name : {"empty", "none"}) {
        Child child = Spawn({"--headless", "--port", "0", "--data", (dir / "data").string(),
                             "--screen-password-file", (dir / name).string()});
        std::string text = ReadUntil(child.out, "");
        EXPECT_EQ(WaitExit(child), 2) << text;
        EXPECT_NE(text.find("--screen-password-file: "), std::string::npos) << text;
        EXPECT_NE(text.find((dir / name).string()), std::string::npos) << text;
        EXPECT_FALSE(std::filesystem::exists(dir / "data")) << "built something first";
    }
}

TEST(Program, UnusableDataRootIsAnError) {
    const testkit::TempFolder scratch("notadir");
    const std::filesystem::path file = scratch / "file";
    std::ofstream(file.string()) << "x";
    Child child = Spawn({"--headless", "--port", "0", "--data", file.string()});
    std::string text = ReadUntil(child.out, "");
    EXPECT_EQ(WaitExit(child), 1) << text;
    EXPECT_NE(text.find("data root"), std::string::npos) << text;
}

}  // namespace

namespace {

// A listening socket on 127.0.0.1 that holds a port for the test; its number.
class HeldPort {
public:
    HeldPort() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_fd, 1), 0);
        socklen_t length = sizeof address;
        EXPECT_EQ(::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
        m_port = ntohs(address.sin_port);
    }
    ~HeldPort() { ::close(m_fd); }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;
    [[nodiscard]] uint16_t Port() const { return m_port; }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

}  // namespace

// A port in use is reported at start-up, the banner does not announce a server, and the
// program runs on without remote control.
TEST(Program, ARemotePortInUseIsReportedAndTheProgramRunsOn) {
    HeldPort held;
    const testkit::TempFolder scratch("busyport");
    const std::filesystem::path data = scratch / "data";
    Child child =
        Spawn({"--headless", "--port", std::to_string(held.Port()), "--data", data.string()});
    std::string text = ReadUntilStarted(child.out);
    ASSERT_NE(text.find("instrument: standby"), std::string::npos) << text;
    EXPECT_NE(text.find("remote control:  off (remote control on TCP port " +
                        std::to_string(held.Port())),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("remote control:  TCP port"), std::string::npos) << text;
    EXPECT_NE(text.find("the program runs without remote control"), std::string::npos) << text;
    ASSERT_EQ(kill(child.pid, SIGTERM), 0);
    text += ReadUntil(child.out, "");
    EXPECT_EQ(WaitExit(child), 0) << text;
}

namespace {

// Whether a TCP connection to `address` (by number) and `port` is taken.
bool Connects(const char* address, uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    EXPECT_EQ(::inet_pton(AF_INET, address, &peer.sin_addr), 1);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0;
    ::close(fd);
    return connected;
}

}  // namespace

// --listen keeps the remote control to one address of the machine: on 127.0.0.1 it serves this
// machine alone, not even 127.0.0.2 of the same loopback; an address the machine does not have
// is reported, and the program runs on without remote control.
TEST(Program, TheRemoteControlListensOnTheAddressGiven) {
    const uint16_t port = testkit::FreeLoopbackPort();
    ASSERT_NE(port, 0);
    const testkit::TempFolder scratch("listen");
    const std::filesystem::path data = scratch / "data";
    Child child = Spawn({"--headless", "--port", std::to_string(port), "--listen", "127.0.0.1",
                         "--data", data.string()});
    std::string text = ReadUntilStarted(child.out);
    EXPECT_NE(text.find("remote control:  TCP port " + std::to_string(port) + " at 127.0.0.1"),
              std::string::npos)
        << text;
    testkit::LoopbackClient client(port);
    EXPECT_EQ(client.Ask("Mode?\r\n"), "Local\r\n");
    EXPECT_FALSE(Connects("127.0.0.2", port));
    ASSERT_EQ(kill(child.pid, SIGTERM), 0);
    text += ReadUntil(child.out, "");
    EXPECT_EQ(WaitExit(child), 0) << text;

    const std::filesystem::path elsewhere = scratch / "elsewhere";
    // The documentation's address, on no machine.
    Child away = Spawn({"--headless", "--port", std::to_string(port), "--listen", "192.0.2.1",
                        "--data", elsewhere.string()});
    text = ReadUntil(away.out, "instrument: standby");
    EXPECT_NE(text.find("remote control:  off (remote control on TCP port " + std::to_string(port) +
                        " at 192.0.2.1"),
              std::string::npos)
        << text;
    ASSERT_EQ(kill(away.pid, SIGTERM), 0);
    text += ReadUntil(away.out, "");
    EXPECT_EQ(WaitExit(away), 0) << text;
}
