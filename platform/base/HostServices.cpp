/*
 * Carries out what the program asks of its machine in two ways: SandboxHost plays the requests out
 * in memory, while LocalHost starts, finds and ends real processes and answers the rest with
 * ENOTSUP. Callers reach either one through TheHost. A sandbox request is checked where it can be
 * refused, then applied to the object's own state or the program's clock, and last handed to
 * Record, which logs it and calls the sink. One non-recursive mutex guards the action list, the
 * sink and the program table, so a method must release it before it calls Record.
 */
#include "platform/base/HostServices.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cerrno>
#include <optional>

#include "platform/base/Format.h"
#include "platform/base/Process.h"
#include "platform/base/TextCodec.h"

namespace plat {
namespace {

namespace fs = std::filesystem;

// A dotted IPv4 address in host byte order; inet_pton takes exactly four decimal parts. A text
// with a NUL in it is none: inet_pton would read only what stands before it.
std::optional<uint32_t> ParseIpv4(std::wstring_view text) {
    if (text.find(L'\0') != std::wstring_view::npos) {
        return std::nullopt;
    }
    in_addr address{};
    if (inet_pton(AF_INET, EncodeUtf8(text).c_str(), &address) != 1) {
        return std::nullopt;
    }
    // IsContiguousMask does arithmetic across the octets, which works only once the first octet is
    // the most significant.
    return ntohl(address.s_addr);
}

bool IsContiguousMask(uint32_t mask) {
    const uint32_t hostPart = ~mask;
    return mask != 0 && (hostPart & (hostPart + 1)) == 0;
}

Error InvalidField(const char* field, std::wstring_view value) {
    return Error{EINVAL, std::string("network settings: ") + field + " \"" + EncodeUtf8(value) +
                             "\" is not valid"};
}

// The path as the caller gave it, board-style backslashes and all.
std::wstring PathText(const fs::path& path) {
    return DecodeUtf8(path.native());
}

// A command line as a person would type it: arguments that are empty or hold blanks quoted.
std::wstring CommandText(const fs::path& program, const std::vector<std::wstring>& args) {
    std::wstring text = PathText(program);
    for (const std::wstring& arg : args) {
        // Without quotes an empty argument would vanish from the text and "a b" would read as two.
        const bool quote = arg.empty() || arg.find_first_of(L" \t") != std::wstring::npos;
        text += quote ? L" \"" + arg + L"\"" : L" " + arg;
    }
    return text;
}

// The program file name: what follows the last separator of either kind.
std::wstring ProgramName(const fs::path& program) {
    const std::wstring text = PathText(program);
    // On a POSIX host path::filename() splits only at '/', and would give back all of
    // "\Program\winvnc.exe". Cutting here gives "winvnc.exe", the form that FindPrograms and
    // EndPrograms compare with.
    const size_t separator = text.find_last_of(L"/\\");
    return separator == std::wstring::npos ? text : text.substr(separator + 1);
}

Error NotSupported(const char* what) {
    return Error{ENOTSUP, std::string(what) + ": not supported on this host"};
}

SandboxHost& DefaultHost() {
    static SandboxHost host;
    return host;
}

}  // namespace

Status CheckNetworkSettings(const NetworkSettings& settings) {
    if (settings.dhcp) {
        return Status::Ok();
    }
    const std::optional<uint32_t> ip = ParseIpv4(settings.ip);
    if (!ip || *ip == 0 || *ip == INADDR_BROADCAST) {
        return InvalidField("address", settings.ip);
    }
    const std::optional<uint32_t> mask = ParseIpv4(settings.mask);
    if (!mask || !IsContiguousMask(*mask)) {
        return InvalidField("mask", settings.mask);
    }
    if (!settings.gateway.empty() && !ParseIpv4(settings.gateway)) {
        return InvalidField("gateway", settings.gateway);
    }
    return Status::Ok();
}

Status SandboxHost::Reboot() {
    // Set before Record, so that a sink told of the reboot already sees RebootRequested() true.
    m_rebootRequested.store(true);
    Record(L"reboot requested");
    return Status::Ok();
}

Status SandboxHost::SetLocalTime(const DateTime& time) {
    const std::wstring text = Sprintf(L"%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                                      time.day, time.hour, time.minute, time.second);
    // The clock decides whether the time is valid; a refusal returns before Record.
    if (!TheClock().SetLocalTime(time)) {
        return Error{EINVAL, "set local time: " + EncodeUtf8(text) + " is not a valid local time"};
    }
    Record(L"set local time " + text);
    return Status::Ok();
}

Status SandboxHost::ApplyNetwork(const NetworkSettings& settings) {
    if (Status valid = CheckNetworkSettings(settings); !valid) {
        return valid;
    }
    if (settings.dhcp) {
        Record(L"apply network dhcp");
        return Status::Ok();
    }
    std::wstring text = L"apply network ip " + settings.ip + L" mask " + settings.mask;
    if (!settings.gateway.empty()) {
        text += L" gateway " + settings.gateway;
    }
    Record(text);
    return Status::Ok();
}

Status SandboxHost::StartFirmwareUpdate(const fs::path& updater,
                                        const std::vector<std::wstring>& args) {
    Record(L"start firmware update " + CommandText(updater, args));
    return Status::Ok();
}

Status SandboxHost::StartProgram(const fs::path& program, const std::vector<std::wstring>& args) {
    {
        // The block ends the lock before Record takes the same mutex. Drawing the pid under the
        // lock keeps it unique, so a program started twice has two entries.
        std::lock_guard lock(m_mutex);
        m_programs[m_nextPid++] = ProgramName(program);
    }
    Record(L"start program " + CommandText(program, args));
    return Status::Ok();
}

std::vector<int> SandboxHost::FindPrograms(std::wstring_view name) {
    std::vector<int> pids;
    std::lock_guard lock(m_mutex);
    // The map iterates by ascending pid, which gives the sorted result the interface promises.
    for (const auto& [pid, program] : m_programs) {
        if (program == name) {
            pids.push_back(pid);
        }
    }
    return pids;
}

int SandboxHost::EndPrograms(std::wstring_view name) {
    std::vector<int> ended;
    {
        std::lock_guard lock(m_mutex);
        // Entries leave the table before any is recorded, so a sink that calls FindPrograms no
        // longer finds them.
        std::erase_if(m_programs, [&](const auto& entry) {
            if (entry.second != name) {
                return false;
            }
            ended.push_back(entry.first);
            return true;
        });
    }
    for (const int pid : ended) {
        Record(Sprintf(L"end program %s (pid %d)", std::wstring(name), pid));
    }
    return static_cast<int>(ended.size());
}

std::vector<std::wstring> SandboxHost::Actions() const {
    std::lock_guard lock(m_mutex);
    return m_actions;
}

void SandboxHost::SetActionSink(ActionSink sink) {
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
}

// Calls a copy of the sink after unlocking, so the sink may use this object or replace itself.
// With several threads, the sink may therefore hear actions in another order than m_actions holds
// them, and a sink just replaced may still get one call.
void SandboxHost::Record(const std::wstring& action) {
    ActionSink sink;
    {
        std::lock_guard lock(m_mutex);
        m_actions.push_back(action);
        sink = m_sink;
    }
    if (sink) {
        sink(action);
    }
}

Status LocalHost::Reboot() {
    return NotSupported("reboot");
}

Status LocalHost::SetLocalTime(const DateTime&) {
    return NotSupported("set local time");
}

Status LocalHost::ApplyNetwork(const NetworkSettings&) {
    return NotSupported("apply network settings");
}

Status LocalHost::StartFirmwareUpdate(const fs::path&, const std::vector<std::wstring>&) {
    return NotSupported("start firmware update");
}

Status LocalHost::StartProgram(const fs::path& program, const std::vector<std::wstring>& args) {
    const Result<int> started = StartProcess(program, args);
    if (!started) {
        return started.error();
    }
    return Status::Ok();
}

std::vector<int> LocalHost::FindPrograms(std::wstring_view name) {
    return FindProcesses(name);
}

int LocalHost::EndPrograms(std::wstring_view name) {
    int ended = 0;
    for (const int pid : FindProcesses(name)) {
        // Only processes that EndProcess reports as ended count, so the result can be smaller than
        // the number found.
        if (EndProcess(pid)) {
            ++ended;
        }
    }
    return ended;
}

// Looks up the installed host on every call, so a reference kept beyond its HostScope would miss
// the change.
HostServices& TheHost() {
    HostServices* installed = HostScope::Current();
    return installed != nullptr ? *installed : DefaultHost();
}

}  // namespace plat
