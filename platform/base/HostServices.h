#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Installed.h"
#include "platform/base/Result.h"

namespace plat {

// The board's network settings as the network dialog edits them.
struct NetworkSettings {
    bool dhcp = true;
    std::wstring ip{};
    std::wstring mask{};
    std::wstring gateway{};
};

// With DHCP on anything goes (the fields are not used). With DHCP off: a dotted IPv4 address
// other than 0.0.0.0 and 255.255.255.255, a mask of contiguous leading ones (at least one), and
// a gateway that is empty or a dotted IPv4 address. The error names the field (EINVAL).
Status CheckNetworkSettings(const NetworkSettings& settings);

// Everything the program may ask of the machine it runs on that would change the machine or
// reach beyond the program: restarting it, its clock and network, updating the firmware, and
// the board programs started and ended by name (the remote-desktop server).
class HostServices {
public:
    virtual ~HostServices() = default;

    // Asks for a restart; the program shuts down in order before it happens.
    virtual Status Reboot() = 0;
    virtual Status SetLocalTime(const DateTime& time) = 0;
    virtual Status ApplyNetwork(const NetworkSettings& settings) = 0;
    virtual Status StartFirmwareUpdate(const std::filesystem::path& updater,
                                       const std::vector<std::wstring>& args) = 0;
    // Starts a program without waiting for it.
    virtual Status StartProgram(const std::filesystem::path& program,
                                const std::vector<std::wstring>& args) = 0;
    // The running processes of that program file name (exact, case-sensitive), sorted.
    [[nodiscard]] virtual std::vector<int> FindPrograms(std::wstring_view name) = 0;
    // Ends every running process of that program file name; gives how many were ended.
    virtual int EndPrograms(std::wstring_view name) = 0;
};

// The default host: changes nothing outside this program, and says what it was asked to do.
// Every action is kept as a text ("reboot requested", "set local time 2026-12-12 10:15:00",
// "start program \Program\winvnc.exe") and passed to the sink if one is set. Requests that are
// refused (an invalid time or network setting) are not actions and are not recorded.
// Thread-safe.
class SandboxHost final : public HostServices {
public:
    using ActionSink = std::function<void(const std::wstring& action)>;

    // Sets the flag the program polls to shut down in order.
    Status Reboot() override;
    // Moves this program's wall clock (TheClock()); the host's clock stays as it is.
    Status SetLocalTime(const DateTime& time) override;
    // Checks and records the settings.
    Status ApplyNetwork(const NetworkSettings& settings) override;
    // Records the request; no updater runs.
    Status StartFirmwareUpdate(const std::filesystem::path& updater,
                               const std::vector<std::wstring>& args) override;
    // Programs "run" in a table of this object under made-up pids, so that starting, finding
    // and ending the remote-desktop server behaves as on the board; no process is started.
    Status StartProgram(const std::filesystem::path& program,
                        const std::vector<std::wstring>& args) override;
    [[nodiscard]] std::vector<int> FindPrograms(std::wstring_view name) override;
    int EndPrograms(std::wstring_view name) override;

    [[nodiscard]] bool RebootRequested() const { return m_rebootRequested.load(); }
    [[nodiscard]] std::vector<std::wstring> Actions() const;
    // The sink is called on the thread that asked for the action, after it is recorded and
    // outside any lock of this object, so it may call back.
    void SetActionSink(ActionSink sink);

private:
    void Record(const std::wstring& action);

    std::atomic<bool> m_rebootRequested{false};
    mutable std::mutex m_mutex;
    std::vector<std::wstring> m_actions;
    ActionSink m_sink;
    // Made-up pid -> program file name.
    std::map<int, std::wstring> m_programs;
    int m_nextPid = 1000;
};

// Runs programs as real processes of this machine (Process.h). Everything that would change
// the machine itself is refused (ENOTSUP): nothing in this program may change its host.
class LocalHost final : public HostServices {
public:
    Status Reboot() override;
    Status SetLocalTime(const DateTime& time) override;
    Status ApplyNetwork(const NetworkSettings& settings) override;
    Status StartFirmwareUpdate(const std::filesystem::path& updater,
                               const std::vector<std::wstring>& args) override;
    Status StartProgram(const std::filesystem::path& program,
                        const std::vector<std::wstring>& args) override;
    [[nodiscard]] std::vector<int> FindPrograms(std::wstring_view name) override;
    int EndPrograms(std::wstring_view name) override;
};

// The process-wide host: a SandboxHost unless a HostScope has installed another.
HostServices& TheHost();

// Installs a host for the lifetime of the scope (composition root, tests). Scopes nest and must
// end in reverse order; install before the threads that use the host start.
using HostScope = InstalledScope<HostServices>;

}  // namespace plat
