/*
 * Answers board questions from one table and passes system requests on to the platform layer.
 * DetectBoardType finds the board from the registry but leaves storing the result in g_nBoardType
 * to its caller; until then the card folder, adapter name and TCP/IP key are empty, and the
 * functions built on them find nothing. Network settings are read from the live adapter first and
 * from the registry as a fallback. Registry writes go through CRegKey and need SaveRegistry to
 * become permanent. The two timers poll the tick count and change only when called.
 */
#include "foundation/BoardServices.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>

#include "foundation/NumberText.h"
#include "foundation/TextUtil.h"
#include "platform/base/Clock.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/Format.h"
#include "platform/base/NoCase.h"

int g_nBoardType = 0;

namespace {

constexpr auto kMachine = plat::RegRoot::LocalMachine;
constexpr std::wstring_view kPlatformKey = L"Platform";

// One row per board, so a new board needs a row here and no change in the functions that read the
// table. The views point to string literals and stay valid for the whole run.
struct BoardInfo {
    int type;
    // The registry value under "Platform" that names the board, and the name it holds.
    std::wstring_view nameValue;
    std::wstring_view platformName;
    std::wstring_view cardFolder;
    std::wstring_view adapter;
    std::wstring_view tcpIpKey;
};

// In the order DetectBoardType asks.
constexpr BoardInfo kBoards[] = {
    {1, L"Name", L"NetDCU10", L"\\Storage Card", L"DM9CE1", L"Comm\\DM9CE1\\Parms\\TcpIp"},
    {2, L"BoardName", L"NetDCU14", L"\\SDCard", L"ETHNETA1", L"Comm\\ETHNETA1\\Parms\\TcpIp"},
};

// Searches at every call, so a change of g_nBoardType takes effect at once. Null for type 0, which
// has no row.
const BoardInfo* CurrentBoard() {
    const auto board = std::find_if(std::begin(kBoards), std::end(kBoards),
                                    [](const BoardInfo& b) { return b.type == g_nBoardType; });
    return board != std::end(kBoards) ? &*board : nullptr;
}

// The registry texts of the TCP/IP values; the board's buffer holds 100 characters with the
// two terminating zeros of a multi-string.
constexpr size_t kMaxTcpIpText = 98;
constexpr std::wstring_view kEnableDhcp = L"EnableDHCP";

// Pairs a registry value name with the settings field it fills, so that one table drives the
// reading, the length check and the writing.
struct TcpIpText {
    std::wstring_view name;
    std::wstring plat::NetworkSettings::*field;
};
constexpr TcpIpText kTcpIpTexts[] = {
    {L"IpAddress", &plat::NetworkSettings::ip},
    {L"SubnetMask", &plat::NetworkSettings::mask},
    {L"DefaultGateway", &plat::NetworkSettings::gateway},
};

// What the board's adapter list shows for an address an adapter does not have.
constexpr std::wstring_view kNoAddress = L"0.0.0.0";

std::optional<CRegKey> OpenTcpIpKey() {
    const std::wstring key = GetTcpIpRegistryKey();
    // An unknown board has no key path; stopping here keeps the store from being asked for an
    // empty one.
    if (key.empty()) {
        return std::nullopt;
    }
    return CRegKey::Open(kMachine, key);
}

// The first text of a multi-string (empty when it holds none), or a plain string.
std::optional<std::wstring> FirstText(const std::optional<plat::RegValue>& value) {
    if (!value) {
        return std::nullopt;
    }
    if (const auto* multi = std::get_if<std::vector<std::wstring>>(&*value)) {
        // An empty list gives an empty text and not nullopt, so ReadTcpIpSettings takes it as read
        // and goes on to the next value.
        return multi->empty() ? std::wstring() : multi->front();
    }
    if (const auto* text = std::get_if<std::wstring>(&*value)) {
        return *text;
    }
    // A value of another type, such as a DWORD, counts as unreadable.
    return std::nullopt;
}

// A device path in one spelling: components joined by '\' behind a leading '\'.
std::wstring CanonicalDevicePath(std::wstring_view path) {
    std::wstring canonical;
    size_t start = 0;
    // Empty components are dropped: "/a//b\" becomes "\a\b". The components "." and ".." are kept
    // as they stand, so paths that differ in them remain different.
    while (start <= path.size()) {
        // The min turns npos into the text's end, so the last component needs no separator behind
        // it; start then passes the size and the loop ends.
        const size_t end = std::min(path.find_first_of(L"\\/", start), path.size());
        if (end > start) {
            canonical += L'\\';
            canonical += path.substr(start, end - start);
        }
        start = end + 1;
    }
    return canonical;
}

// Rounds down and caps: 1023 bytes give 0, 2048 give 2, and 2^42 bytes give 4294967295 instead of
// wrapping to 0.
uint32_t KiloBytes(uint64_t bytes) {
    return static_cast<uint32_t>(
        std::min<uint64_t>(bytes >> 10, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

int DetectBoardType() {
    const plat::Registry& registry = plat::TheRegistry();
    if (!registry.KeyExists(kMachine, kPlatformKey)) {
        return 0;
    }
    for (const BoardInfo& board : kBoards) {
        // Each board is asked for under its own value name, so a missing or different name just
        // leads to the next row.
        const std::optional<std::wstring> name =
            registry.GetString(kMachine, kPlatformKey, board.nameValue);
        if (name && plat::EqualsNoCase(*name, board.platformName)) {
            return board.type;
        }
    }
    return 0;
}

std::wstring GetStorageCardPath() {
    const BoardInfo* board = CurrentBoard();
    return board != nullptr ? std::wstring(board->cardFolder) : std::wstring();
}

std::wstring GetEthernetAdapterName() {
    const BoardInfo* board = CurrentBoard();
    return board != nullptr ? std::wstring(board->adapter) : std::wstring();
}

std::wstring GetTcpIpRegistryKey() {
    const BoardInfo* board = CurrentBoard();
    return board != nullptr ? std::wstring(board->tcpIpKey) : std::wstring();
}

std::wstring GetModulePath() {
    return plat::TheDataRoot().ProgramDevicePath();
}

std::wstring GetModuleFolder() {
    return GetPathFolder(GetModulePath());
}

bool FileExists(std::wstring_view path) {
    const size_t separator = path.find_last_of(L"\\/");
    const std::wstring_view name =
        separator == std::wstring_view::npos ? path : path.substr(separator + 1);
    const plat::DataRoot& root = plat::TheDataRoot();
    // Without wildcards a plain existence check is enough. Wildcards are looked for in the last
    // component alone; those in a folder name are passed on as ordinary characters.
    if (name.find_first_of(L"*?") == std::wstring_view::npos) {
        const plat::Result<std::filesystem::path> host = root.Resolve(path);
        return host && plat::Exists(*host);
    }
    // The separator stays with the folder, so "\*.dat" is searched in "\" and not in an empty
    // path. A bare "*.dat" is searched in the root too.
    const std::wstring_view folder =
        separator == std::wstring_view::npos ? L"\\" : path.substr(0, separator + 1);
    const plat::Result<std::filesystem::path> host = root.Resolve(folder);
    if (!host) {
        return false;
    }
    const plat::Result<std::vector<plat::FolderEntry>> entries = plat::ListFolder(*host, name);
    // A folder that cannot be listed counts as no match.
    return entries && !entries->empty();
}

void CFileVersionTable::Set(std::wstring_view devicePath, const FileVersionWords& version) {
    const std::wstring canonical = CanonicalDevicePath(devicePath);
    // An existing entry is replaced, which keeps one entry per path however its case and
    // separators are written.
    for (auto& [path, words] : m_entries) {
        if (plat::EqualsNoCase(path, canonical)) {
            words = version;
            return;
        }
    }
    m_entries.emplace_back(canonical, version);
}

std::optional<FileVersionWords> CFileVersionTable::Find(std::wstring_view devicePath) const {
    const std::wstring canonical = CanonicalDevicePath(devicePath);
    for (const auto& [path, words] : m_entries) {
        if (plat::EqualsNoCase(path, canonical)) {
            return words;
        }
    }
    return std::nullopt;
}

CFileVersionTable& TheFileVersionTable() {
    CFileVersionTable* installed = FileVersionTableScope::Current();
    if (installed != nullptr) {
        return *installed;
    }
    // Static, so the returned reference stays valid; every call without an installed table shares
    // this one object.
    static CFileVersionTable empty;
    return empty;
}

std::optional<FileVersionWords> ParseFileVersion(std::wstring_view text) {
    FileVersionWords words{};
    size_t count = 0;
    size_t start = 0;
    // Takes one number per round: "2.5.1" fills the words 2, 5, 1 and leaves the fourth at 0.
    for (;;) {
        const size_t end = std::min(text.find(L'.', start), text.size());
        const std::wstring_view part = text.substr(start, end - start);
        // Refuses a fifth number, and an empty part as in "", "1..2" or "1.".
        if (count == words.size() || part.empty()) {
            return std::nullopt;
        }
        uint32_t value = 0;
        for (const wchar_t c : part) {
            if (c < L'0' || c > L'9') {
                return std::nullopt;
            }
            value = value * 10 + static_cast<uint32_t>(c - L'0');
            // Checked after every digit, so value is at most 655359 before it is refused and
            // cannot overflow however long the text is. Leading zeros are accepted.
            if (value > std::numeric_limits<uint16_t>::max()) {
                return std::nullopt;
            }
        }
        words[count++] = static_cast<uint16_t>(value);
        if (end == text.size()) {
            return words;
        }
        start = end + 1;
    }
}

std::wstring GetFileVersionText(std::wstring_view path, FileVersionWords& version) {
    version = {};
    // The table is asked before the disk, so a recorded version is given whether or not the file
    // exists. The words 2, 5, 1, 7 give the text "2.5.1"; the 7 reaches the caller through version
    // alone.
    if (const std::optional<FileVersionWords> found = TheFileVersionTable().Find(path)) {
        version = *found;
        return plat::Sprintf(L"%d.%d.%d", version[0], version[1], version[2]);
    }
    const plat::Result<std::filesystem::path> host = plat::TheDataRoot().Resolve(path);
    // A path that does not resolve is reported like a file that does not exist.
    const int error = host && plat::Exists(*host) ? ENODATA : ENOENT;
    return L"Err1 " + IntToTextOrDash(error);
}

uint32_t GetFreeMemoryKB() {
    return KiloBytes(plat::FreeMemoryBytes());
}

uint32_t GetStorageCardFreeKB() {
    const std::wstring card = GetStorageCardPath();
    if (card.empty()) {
        return 0;
    }
    const plat::Result<std::filesystem::path> host = plat::TheDataRoot().Resolve(card);
    if (!host) {
        return 0;
    }
    const plat::Result<uint64_t> free = plat::FreeSpaceBytes(*host);
    // A failed query and a card with less than 1 KB free both give 0.
    return free ? KiloBytes(*free) : 0;
}

uint32_t SetProgramMemoryPercent(int percent) {
    return percent >= 0 && percent <= 100 ? MEMDIV_CHANGED : MEMDIV_FAILED;
}

// The store is pointed to, not owned, and must outlive the key.
CRegKey::CRegKey(plat::Registry& registry, plat::RegRoot root, std::wstring path)
    : m_pRegistry(&registry), m_root(root), m_strPath(std::move(path)) {}

std::optional<CRegKey> CRegKey::Open(plat::RegRoot root, std::wstring_view path) {
    plat::Registry& registry = plat::TheRegistry();
    if (!registry.KeyExists(root, path)) {
        return std::nullopt;
    }
    // The key holds a root and a path that go with each later call, so there is no handle to
    // close.
    return CRegKey(registry, root, std::wstring(path));
}

std::optional<plat::RegValue> CRegKey::Get(std::wstring_view name) const {
    return m_pRegistry->Get(m_root, m_strPath, name);
}

std::optional<uint32_t> CRegKey::GetDword(std::wstring_view name) const {
    return m_pRegistry->GetDword(m_root, m_strPath, name);
}

std::optional<std::wstring> CRegKey::GetString(std::wstring_view name) const {
    return m_pRegistry->GetString(m_root, m_strPath, name);
}

plat::Status CRegKey::SetDword(std::wstring_view name, uint32_t value) const {
    return m_pRegistry->SetDword(m_root, m_strPath, name, value);
}

plat::Status CRegKey::SetString(std::wstring_view name, std::wstring_view value) const {
    return m_pRegistry->SetString(m_root, m_strPath, name, value);
}

plat::Status CRegKey::SetMultiString(std::wstring_view name,
                                     std::vector<std::wstring> value) const {
    return m_pRegistry->SetMultiString(m_root, m_strPath, name, std::move(value));
}

plat::Status CRegKey::DeleteValue(std::wstring_view name) const {
    return m_pRegistry->DeleteValue(m_root, m_strPath, name);
}

bool RegSetDwordIfDifferent(const CRegKey& key, std::wstring_view name, uint32_t value) {
    const std::optional<uint32_t> stored = key.GetDword(name);
    if (stored && *stored == value) {
        // False means "already equal" here but "write failed" below; callers cannot tell the two
        // apart.
        return false;
    }
    return key.SetDword(name, value).ok();
}

bool RegSetStringIfDifferent(const CRegKey& key, std::wstring_view name, std::wstring_view value) {
    const std::optional<std::wstring> stored = key.GetString(name);
    // A change of case alone is not written: a stored "ABC" stays when the value is "abc".
    if (stored && plat::EqualsNoCase(*stored, value)) {
        return false;
    }
    return key.SetString(name, value).ok();
}

void SaveRegistry() {
    // The store keeps its last good file when saving fails; there is nobody to tell here, and
    // the next save writes everything again.
    (void)plat::TheRegistry().Save();
}

void RebootDevice() {
    (void)plat::TheHost().Reboot();
}

bool IsProcessRunning(std::wstring_view programName) {
    return !plat::TheHost().FindPrograms(programName).empty();
}

bool KillProcessByName(std::wstring_view programName) {
    return plat::TheHost().EndPrograms(programName) > 0;
}

bool StartProgramInAppDir(std::wstring_view programName) {
    // Refusing separators keeps the name from leading out of the program folder it is appended to.
    if (programName.empty() || programName.find_first_of(L"\\/") != std::wstring_view::npos) {
        return false;
    }
    // The host runs programs by host path; the sandbox host only records the request.
    const plat::Result<std::filesystem::path> program =
        plat::TheDataRoot().Resolve(GetModuleFolder() + L'\\' + std::wstring(programName));
    return program && plat::TheHost().StartProgram(*program, {}).ok();
}

bool ReadTcpIpSettings(plat::NetworkSettings& settings) {
    const std::optional<CRegKey> key = OpenTcpIpKey();
    if (!key) {
        return false;
    }
    const std::optional<uint32_t> dhcp = key->GetDword(kEnableDhcp);
    if (!dhcp) {
        return false;
    }
    // Any number other than 0 switches DHCP on. The field is set before the texts are read, so it
    // has changed even when one of them fails and the result is false.
    settings.dhcp = *dhcp != 0;
    for (const TcpIpText& value : kTcpIpTexts) {
        const std::optional<std::wstring> text = FirstText(key->Get(value.name));
        if (!text) {
            return false;
        }
        settings.*value.field = *text;
    }
    return true;
}

bool WriteTcpIpSettings(const plat::NetworkSettings& settings) {
    // All lengths are checked before the first write, so a text that is too long leaves the
    // registry untouched.
    for (const TcpIpText& value : kTcpIpTexts) {
        if ((settings.*value.field).size() > kMaxTcpIpText) {
            return false;
        }
    }
    const std::optional<CRegKey> key = OpenTcpIpKey();
    if (!key || !key->SetDword(kEnableDhcp, settings.dhcp ? 1 : 0)) {
        return false;
    }
    for (const TcpIpText& value : kTcpIpTexts) {
        // Each text is stored as a list of one. Nothing is rolled back: if the mask fails, the
        // DHCP flag and the IP address are already written.
        if (!key->SetMultiString(value.name, {settings.*value.field})) {
            return false;
        }
    }
    return true;
}

bool FindAdapterAddresses(std::span<const plat::NetAdapter> adapters, std::wstring_view name,
                          plat::NetworkSettings& settings) {
    const auto adapter =
        std::find_if(adapters.begin(), adapters.end(), [&](const plat::NetAdapter& a) {
            // For an unknown board the name is empty; without this test it would match an adapter
            // that has no name.
            return !name.empty() && plat::EqualsNoCase(a.name, name);
        });
    if (adapter == adapters.end()) {
        return false;
    }
    settings.dhcp = adapter->dhcp;
    // The address and its mask are one pair, so both are present or both fall back to kNoAddress.
    // The gateway is decided separately.
    const bool hasAddress = !adapter->addresses.empty();
    settings.ip = hasAddress ? adapter->addresses.front().first : std::wstring(kNoAddress);
    settings.mask = hasAddress ? adapter->addresses.front().second : std::wstring(kNoAddress);
    settings.gateway = adapter->gateway.empty() ? std::wstring(kNoAddress) : adapter->gateway;
    return true;
}

bool GetAdapterAddresses(plat::NetworkSettings& settings) {
    // For an unknown board neither search finds anything, and the result is true with the settings
    // as the caller passed them, so they should hold usable values beforehand.
    if (!FindAdapterAddresses(plat::NetworkAdapters(), GetEthernetAdapterName(), settings)) {
        (void)ReadTcpIpSettings(settings);
    }
    return true;
}

void CSecondTicker::Start() {
    StartAt(plat::TheClock().Tick32());
}

void CSecondTicker::StartAt(uint32_t tick) {
    m_dwStartTick = tick;
    // No elapsed time gives -1, so the first query after a start reports second 0.
    m_nLastSecond = -1;
}

bool CSecondTicker::NewSecondElapsed() {
    // The unsigned difference survives the counter's wrap: a start at 4294967000 and a tick of 704
    // give 1000 ms, so 1 second.
    const auto seconds = static_cast<int>((plat::TheClock().Tick32() - m_dwStartTick) / 1000);
    if (seconds == m_nLastSecond) {
        return false;
    }
    // Seconds that pass between two calls are not made up for: a call at second 2 and the next at
    // second 5 report twice, not four times.
    m_nLastSecond = seconds;
    return true;
}

// Prepares the countdown without running it; Tick gives false until Resume is called.
void CCountdown::Start(int seconds) {
    m_dwStartTick = plat::TheClock().Tick32();
    // Second 0 counts as reported, so the first true Tick after Start and Resume comes once a full
    // second has passed.
    m_nLastSecond = 0;
    m_nTotalSeconds = seconds;
    m_nRemainingSeconds = seconds;
    m_bRunning = false;
}

void CCountdown::Resume() {
    m_bRunning = true;
    // The tick base is taken anew, so time spent stopped does not count and neither does the time
    // run before it.
    m_dwStartTick = plat::TheClock().Tick32();
}

void CCountdown::Restart() {
    m_dwStartTick = plat::TheClock().Tick32();
    m_nRemainingSeconds = m_nTotalSeconds;
    m_bRunning = false;
}

bool CCountdown::Tick() {
    // While stopped the remaining seconds keep their last value.
    if (!m_bRunning) {
        return false;
    }
    // At most 4294967 whole seconds fit the 32-bit tick difference.
    const auto seconds = static_cast<int>((plat::TheClock().Tick32() - m_dwStartTick) / 1000);
    if (seconds == m_nLastSecond) {
        return false;
    }
    m_nLastSecond = seconds;
    // A total of 60 after 61.5 seconds gives -1. Tick does not stop at zero, so the caller watches
    // for the end. The 64-bit subtraction and the clamp below keep a very negative total from
    // overflowing.
    const int64_t remaining = int64_t{m_nTotalSeconds} - seconds;
    m_nRemainingSeconds =
        static_cast<int>(std::max<int64_t>(remaining, std::numeric_limits<int32_t>::min()));
    return true;
}
