#include "platform/base/Process.h"

#include <dirent.h>
#include <limits.h>
#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include "platform/base/Files.h"
#include "platform/base/TextCodec.h"

namespace plat {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

constexpr auto kTermGrace = std::chrono::seconds(2);
// After SIGKILL a process is gone at once unless it is stuck in uninterruptible sleep; then it
// is reported rather than waited for without end.
constexpr auto kKillWait = std::chrono::seconds(10);
constexpr auto kPollInterval = std::chrono::milliseconds(5);
constexpr auto kArgumentsWait = std::chrono::seconds(1);

// The children StartProcess started that are not reaped yet. Each has a thread of its own
// blocked in waitpid on exactly that pid: children of other code are left alone and no SIGCHLD
// handler is needed. Never destroyed, since those threads may outlive main().
class Reaper {
public:
    static Reaper& Instance() {
        static Reaper* reaper = new Reaper;
        return *reaper;
    }

    // Takes the child over; false when no thread could be started for it.
    [[nodiscard]] bool Adopt(pid_t pid) {
        {
            std::lock_guard lock(m_mutex);
            m_children.insert(pid);
        }
        try {
            std::thread([this, pid] { Reap(pid); }).detach();
            return true;
        } catch (const std::system_error&) {
            Forget(pid);
            return false;
        }
    }

    // True once the child is reaped, at once for a pid that is no child of ours.
    bool WaitReaped(pid_t pid, SteadyClock::time_point deadline) {
        std::unique_lock lock(m_mutex);
        return m_reaped.wait_until(lock, deadline, [&] { return !m_children.contains(pid); });
    }

private:
    void Reap(pid_t pid) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        Forget(pid);
        m_reaped.notify_all();
    }

    void Forget(pid_t pid) {
        std::lock_guard lock(m_mutex);
        // A multiset, because the pid may already belong to a new child by the time the old
        // one's entry goes.
        if (auto it = m_children.find(pid); it != m_children.end()) {
            m_children.erase(it);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_reaped;
    std::multiset<pid_t> m_children;
};

// posix_spawn's attribute objects, released however StartProcess returns.
class SpawnOptions {
public:
    SpawnOptions() {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawnattr_init(&m_attributes);
    }
    ~SpawnOptions() {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attributes);
    }
    SpawnOptions(const SpawnOptions&) = delete;
    SpawnOptions& operator=(const SpawnOptions&) = delete;

    // Descriptors opened elsewhere without close-on-exec must not leak into the child, and the
    // signals this program blocks or ignores (the signal watcher blocks SIGTERM) must not stay
    // blocked or ignored there, or EndProcess could not end it. Gives an errno value.
    int Prepare() {
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        if (const int err = posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1);
            err != 0) {
            return err;
        }
        posix_spawnattr_setsigmask(&m_attributes, &none);
        posix_spawnattr_setsigdefault(&m_attributes, &all);
        return posix_spawnattr_setflags(&m_attributes,
                                        POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }

    const posix_spawn_file_actions_t* Actions() const { return &m_actions; }
    const posix_spawnattr_t* Attributes() const { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions{};
    posix_spawnattr_t m_attributes{};
};

std::string_view BaseName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::optional<int> ParsePid(std::string_view text) {
    int pid = 0;
    const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), pid);
    if (err != std::errc() || end != text.data() + text.size() || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

std::string ProcFile(int pid, const char* name) {
    return "/proc/" + std::to_string(pid) + "/" + name;
}

// The file name of the executable; empty for kernel threads, zombies and processes of other
// users that we may not look into.
std::string ExecutableName(int pid) {
    char target[PATH_MAX];
    const ssize_t n = readlink(ProcFile(pid, "exe").c_str(), target, sizeof target);
    if (n <= 0) {
        return {};
    }
    std::string_view path(target, static_cast<size_t>(n));
    // The link of a program whose file was replaced (an update) carries this mark.
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.ends_with(kDeleted)) {
        path.remove_suffix(kDeleted.size());
    }
    return std::string(BaseName(path));
}

// The file name in argv[0]; empty for kernel threads and zombies.
std::string CommandName(int pid) {
    const Result<std::string> cmdline = ReadFile(ProcFile(pid, "cmdline"));
    if (!cmdline) {
        return {};
    }
    const std::string_view args = *cmdline;
    return std::string(BaseName(args.substr(0, args.find('\0'))));
}

// posix_spawn returns as soon as the child has left our memory, which is before the kernel has
// put the new program's arguments in place; until then the child shows no argv[0]. Waiting for
// them lets callers find the program by name as soon as StartProcess returns.
void WaitForArguments(int pid) {
    const SteadyClock::time_point deadline = SteadyClock::now() + kArgumentsWait;
    while (IsProcessAlive(pid) && SteadyClock::now() < deadline) {
        const Result<std::string> cmdline = ReadFile(ProcFile(pid, "cmdline"));
        if (cmdline && !cmdline->empty()) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool WaitGone(int pid, SteadyClock::time_point deadline) {
    while (IsProcessAlive(pid)) {
        if (SteadyClock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return Reaper::Instance().WaitReaped(pid, deadline);
}

}  // namespace

std::vector<int> FindProcesses(std::wstring_view programName) {
    std::vector<int> found;
    const std::string wanted = EncodeUtf8(programName);
    // Kernel threads and zombies have empty names; they must not match an empty name.
    if (wanted.empty()) {
        return found;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
    if (!proc) {
        return found;
    }
    while (const dirent* entry = readdir(proc.get())) {
        const std::optional<int> pid = ParsePid(entry->d_name);
        if (pid && (ExecutableName(*pid) == wanted || CommandName(*pid) == wanted)) {
            found.push_back(*pid);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

Result<int> StartProcess(const fs::path& program, const std::vector<std::wstring>& args) {
    const std::string what = "start " + program.native();
    if (program.empty()) {
        return Error{EINVAL, "start process: no program given"};
    }
    std::vector<std::string> argStrings{program.native()};
    for (const std::wstring& arg : args) {
        if (arg.find(L'\0') != std::wstring::npos) {
            return Error{EINVAL, what + ": an argument holds a NUL character"};
        }
        argStrings.push_back(EncodeUtf8(arg));
    }
    std::vector<char*> argv;
    argv.reserve(argStrings.size() + 1);
    for (std::string& arg : argStrings) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    SpawnOptions options;
    if (const int err = options.Prepare(); err != 0) {
        return ErrnoError(err, what);
    }
    pid_t pid = 0;
    if (const int err = posix_spawn(&pid, program.c_str(), options.Actions(), options.Attributes(),
                                    argv.data(), environ);
        err != 0) {
        return ErrnoError(err, what);
    }
    if (!Reaper::Instance().Adopt(pid)) {
        // Nothing would reap it; better no child than a zombie.
        kill(pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return Error{EAGAIN, what + ": no thread left to watch the child"};
    }
    WaitForArguments(pid);
    return static_cast<int>(pid);
}

Status EndProcess(int pid) {
    const std::string what = "end process " + std::to_string(pid);
    if (pid <= 0 || pid == getpid()) {
        return Error{EINVAL, what + ": not a process this program may end"};
    }
    if (!IsProcessAlive(pid)) {
        return ErrnoError(ESRCH, what);
    }
    if (kill(pid, SIGTERM) != 0) {
        return ErrnoError(errno, what);
    }
    if (WaitGone(pid, SteadyClock::now() + kTermGrace)) {
        return Status::Ok();
    }
    if (kill(pid, SIGKILL) != 0 && errno != ESRCH) {
        return ErrnoError(errno, what);
    }
    if (!WaitGone(pid, SteadyClock::now() + kKillWait)) {
        return Error{ETIMEDOUT, what + ": still there after SIGKILL"};
    }
    return Status::Ok();
}

bool IsProcessAlive(int pid) {
    if (pid <= 0 || (kill(pid, 0) != 0 && errno != EPERM)) {
        return false;
    }
    const Result<std::string> stat = ReadFile(ProcFile(pid, "stat"));
    if (!stat) {
        // Gone in the meantime, or hidden from us while kill() says it is there.
        return stat.error().code != ENOENT && stat.error().code != ESRCH;
    }
    // "pid (name) S ...": the name may hold spaces and parentheses, the state follows the last
    // closing one.
    const size_t close = stat->rfind(')');
    if (close == std::string::npos || close + 2 >= stat->size()) {
        return true;
    }
    const char state = (*stat)[close + 2];
    return state != 'Z' && state != 'X';
}

namespace {

// What the process keeps of its freed memory, and the size from which a block is asked of the
// system alone (the most the allocator allows), so that large blocks are kept too.
constexpr int kKeptFreedBytes = 256 << 20;
constexpr int kLargestHeapBlockBytes = 32 << 20;

}  // namespace

void KeepFreedMemory() {
    (void)mallopt(M_TRIM_THRESHOLD, kKeptFreedBytes);
    (void)mallopt(M_MMAP_THRESHOLD, kLargestHeapBlockBytes);
}

}  // namespace plat
