#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/HostServices.h"
#include "platform/base/Installed.h"
#include "platform/base/Registry.h"
#include "platform/base/SystemInfo.h"

// What the program needs of the board and its system: which board it is and what follows from
// that, network settings, memory and storage, registry values written only when they change,
// programs started and ended by name, the program's own path and version, and two timers on
// the tick count. Everything runs on the user-interface thread; nothing here shows a message.
//
// The board's services come from the platform layer: the registry store (plat::TheRegistry),
// device paths under the data root (plat::TheDataRoot), the host (plat::TheHost) and the clock
// (plat::TheClock). Saving the registry and rebooting, which the board did with its
// configuration tool, are asked of the store and the host directly.

// The board the program runs on: 1 and 2 are the two boards of the family, 0 any other. Set at
// start-up from DetectBoardType, read afterwards.
extern int g_nBoardType;

// 1 or 2 by the board's platform name in the registry (HKEY_LOCAL_MACHINE\Platform, value
// "Name" for board 1, "BoardName" for board 2, compared without regard to case), else 0.
[[nodiscard]] int DetectBoardType();

// The storage card folder, the Ethernet adapter and its TCP/IP key (under HKEY_LOCAL_MACHINE)
// of the board g_nBoardType names; empty for board 0.
[[nodiscard]] std::wstring GetStorageCardPath();
[[nodiscard]] std::wstring GetEthernetAdapterName();
[[nodiscard]] std::wstring GetTcpIpRegistryKey();

// The device path of the running program file, and the folder that holds it.
[[nodiscard]] std::wstring GetModulePath();
[[nodiscard]] std::wstring GetModuleFolder();

// A search for the device path finds at least one entry. The last component may hold the
// wildcards '*' and '?'; a folder counts as an entry.
[[nodiscard]] bool FileExists(std::wstring_view path);

// Major, minor, build and revision of a file's version record.
using FileVersionWords = std::array<uint16_t, 4>;

// The version records of the program's files by device path (compared without regard to case,
// '/' and '\' alike). The program files here carry no version resource, so the composition
// root enters the program file's version from the build. Written during start-up, only read
// afterwards; there is no lock.
class CFileVersionTable {
public:
    void Set(std::wstring_view devicePath, const FileVersionWords& version);
    [[nodiscard]] std::optional<FileVersionWords> Find(std::wstring_view devicePath) const;

private:
    std::vector<std::pair<std::wstring, FileVersionWords>> m_entries;
};

// The table a FileVersionTableScope installed, else an empty one.
CFileVersionTable& TheFileVersionTable();

// Installs a version table for the lifetime of the scope (composition root, tests). Scopes nest
// and must end in reverse order.
using FileVersionTableScope = plat::InstalledScope<CFileVersionTable>;

// "2.5.1" or "2.5.1.7" as version words: one to four decimal numbers up to 65535 joined by '.',
// the missing ones 0; nothing for any other text.
[[nodiscard]] std::optional<FileVersionWords> ParseFileVersion(std::wstring_view text);

// "%d.%d.%d" of the first three words of the file's version record, with all four in
// `version`. A file without one gives the words 0 and "Err1", a blank and the error number:
// ENOENT when the file does not exist, ENODATA when it carries no version.
std::wstring GetFileVersionText(std::wstring_view path, FileVersionWords& version);

// Free memory and the free space of the storage card in KB (1024 bytes); 0 for what cannot be
// read and for a board without a card folder. Sizes beyond 32 bits give the largest number.
[[nodiscard]] uint32_t GetFreeMemoryKB();
[[nodiscard]] uint32_t GetStorageCardFreeKB();

// Answers of SetProgramMemoryPercent.
inline constexpr uint32_t MEMDIV_CHANGED = 0;
inline constexpr uint32_t MEMDIV_RESTART_NEEDED = 1;
inline constexpr uint32_t MEMDIV_RESTART_PENDING = 2;
inline constexpr uint32_t MEMDIV_FAILED = 3;

// The board divided its memory between programs and file storage. Here memory is not divided,
// so a percentage from 0 to 100 is answered as the board answers a division that needs no
// change (MEMDIV_CHANGED); any other percentage fails (MEMDIV_FAILED).
[[nodiscard]] uint32_t SetProgramMemoryPercent(int percent);

// An open key of the program's registry store: the store it was opened in, its root and path.
// Reads and writes go to that store whatever store is installed later.
class CRegKey {
public:
    // The key of the installed store when it exists; keys are not created here.
    [[nodiscard]] static std::optional<CRegKey> Open(plat::RegRoot root, std::wstring_view path);

    [[nodiscard]] plat::RegRoot Root() const { return m_root; }
    [[nodiscard]] const std::wstring& Path() const { return m_strPath; }

    [[nodiscard]] std::optional<plat::RegValue> Get(std::wstring_view name) const;
    [[nodiscard]] std::optional<uint32_t> GetDword(std::wstring_view name) const;
    [[nodiscard]] std::optional<std::wstring> GetString(std::wstring_view name) const;
    plat::Status SetDword(std::wstring_view name, uint32_t value) const;
    plat::Status SetString(std::wstring_view name, std::wstring_view value) const;
    plat::Status SetMultiString(std::wstring_view name, std::vector<std::wstring> value) const;
    plat::Status DeleteValue(std::wstring_view name) const;

private:
    CRegKey(plat::Registry& registry, plat::RegRoot root, std::wstring path);

    plat::Registry* m_pRegistry = nullptr;
    plat::RegRoot m_root = plat::RegRoot::LocalMachine;
    std::wstring m_strPath;
};

// Write the value only when it is missing, of another type or different (texts compared
// without regard to case); true when it was written.
bool RegSetDwordIfDifferent(const CRegKey& key, std::wstring_view name, uint32_t value);
bool RegSetStringIfDifferent(const CRegKey& key, std::wstring_view name, std::wstring_view value);

// Makes the registry store's changes permanent (writes its file).
void SaveRegistry();
// Asks the host for a restart; the program then shuts down in order.
void RebootDevice();

// Programs by program file name, compared exactly (case-sensitive), through the host.
[[nodiscard]] bool IsProcessRunning(std::wstring_view programName);
// Ends every running process of that name; true when at least one was ended.
bool KillProcessByName(std::wstring_view programName);
// Starts the program of that name in the program folder, without arguments and without
// waiting; false for a name that is empty or holds a path separator, and when the start fails.
bool StartProgramInAppDir(std::wstring_view programName);

// The TCP/IP values of the board's Ethernet adapter key (GetTcpIpRegistryKey): "EnableDHCP"
// (DWORD) and "IpAddress", "SubnetMask", "DefaultGateway" (multi-strings, the first text used;
// a plain string is taken as it is).
//
// Reads the values in that order and stops at the first that cannot be read, leaving it and
// the later fields as they were; true when all four were read.
bool ReadTcpIpSettings(plat::NetworkSettings& settings);
// Writes the values in that order into the existing key and stops at the first failure; true
// when all four were written. A text of more than 98 characters writes nothing and gives false.
// Making the change permanent (SaveRegistry) and restarting are the caller's steps.
bool WriteTcpIpSettings(const plat::NetworkSettings& settings);

// The addresses the board's Ethernet adapter holds now. The host has no adapter of the board's
// name, so when none is found the settings come from the adapter's registry values
// (ReadTcpIpSettings) - what the board holds after its restart. Fields that cannot be read stay
// as they were. Always true: the host's adapter list cannot fail.
bool GetAdapterAddresses(plat::NetworkSettings& settings);
// The search behind it: the adapter of that name (without regard to case) sets the DHCP flag,
// its first address and mask and its gateway, "0.0.0.0" for those it lacks; false, with the
// settings unchanged, when there is none.
bool FindAdapterAddresses(std::span<const plat::NetAdapter> adapters, std::wstring_view name,
                          plat::NetworkSettings& settings);

// Whole seconds since a start, reported once each (the elapsed-time labels). Differences of
// the 32-bit tick count are taken unsigned, so the wrap of the counter does no harm.
struct CSecondTicker {
    uint32_t m_dwStartTick = 0;
    // The whole seconds last reported; -1 after a start.
    int m_nLastSecond = -1;

    void Start();
    void StartAt(uint32_t tick);
    // True when the whole seconds since the start differ from the last reported, which they
    // then become; the first call after a start is true.
    [[nodiscard]] bool NewSecondElapsed();
};

// A countdown in whole seconds (stable and rated-current times). The remaining seconds turn
// negative once the total has passed.
struct CCountdown {
    uint32_t m_dwStartTick = 0;
    int m_nLastSecond = 0;
    int m_nTotalSeconds = 0;
    int m_nRemainingSeconds = 0;
    bool m_bRunning = false;

    // Total and remaining = seconds, stopped.
    void Start(int seconds);
    // Runs, counting from the total again.
    void Resume();
    // Remaining = total, stopped.
    void Restart();
    // While running: true when a new whole second has begun since the last tick, with the
    // remaining seconds updated.
    [[nodiscard]] bool Tick();
};
