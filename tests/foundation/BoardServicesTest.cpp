/*
 * Exercises the board services against a sandbox: a temporary data root, a registry store, a
 * recording host and a version table, each put in place of the global one by a scope object. The
 * global board type selects the card folder, the network adapter and the registry key, so many
 * tests change it and expect the services to follow at once. Tests that need a different registry
 * build a local one and lay a second scope over the fixture's. The timers at the end run on a
 * virtual clock instead, which starts shortly before its 32-bit tick counter wraps.
 */
#include "foundation/BoardServices.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/Registry.h"
#include "platform/base/TextCodec.h"
#include "platform/base/VirtualClock.h"
#include "testkit/TempFolder.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace {

using namespace std::chrono_literals;
using plat::test::PutFile;
using MultiString = std::vector<std::wstring>;

constexpr auto kMachine = plat::RegRoot::LocalMachine;
// The key that belongs to board type 2, the type SetUp selects.
constexpr std::wstring_view kTcpIp = L"Comm\\ETHNETA1\\Parms\\TcpIp";

// The board as a fresh one holds it: a data root, a registry store with the board's values
// (kept in the data root's registry file) and the sandbox host, all of this test's own.
class BoardServicesTest : public ::testing::Test {
protected:
    // The type has to match the seeded registry, whose network values lie under the key of the
    // second board.
    void SetUp() override {
        m_registry.SeedBoardDefaults();
        g_nBoardType = 2;
    }
    // The board type is a plain global without a scope object, so it is put back by hand for the
    // tests that follow.
    void TearDown() override { g_nBoardType = m_savedBoardType; }

    // Recognisable old values: a field that still holds its one after a read was not written.
    plat::NetworkSettings Unread() const {
        return {.dhcp = false, .ip = L"old ip", .mask = L"old mask", .gateway = L"old gw"};
    }

    // The order of these members matters. Each scope comes after the object it installs and is
    // therefore destroyed before it, and the data root needs the folder's path. The saved board
    // type is taken at construction, before SetUp changes the global.
    testkit::TempFolder m_dir;
    plat::DataRoot m_root{m_dir.Path()};
    plat::DataRootScope m_rootScope{m_root};
    plat::Registry m_registry{m_root.RegistryFile()};
    plat::RegistryScope m_registryScope{m_registry};
    plat::SandboxHost m_host;
    plat::HostScope m_hostScope{m_host};
    CFileVersionTable m_versions;
    FileVersionTableScope m_versionScope{m_versions};
    int m_savedBoardType = g_nBoardType;
};

TEST_F(BoardServicesTest, BoardTypeFromThePlatformNames) {
    struct Case {
        const char* name;
        std::optional<std::wstring> nameValue;
        std::optional<std::wstring> boardNameValue;
        int type;
    };
    // NetDCU10 counts only in Name and NetDCU14 only in BoardName, compared without regard to case
    // but otherwise in full: a trailing blank or an extra digit makes the board unknown, which is
    // type 0. When both match, Name wins.
    const Case cases[] = {
        {"first board in lower case", L"netdcu10", std::nullopt, 1},
        {"second board without Name", std::nullopt, L"NetDCU14", 2},
        {"second board in upper case", std::nullopt, L"NETDCU14", 2},
        {"BoardName longer than Name", L"X", L"NetDCU14", 2},
        {"Name decides first", L"NetDCU10", L"NetDCU14", 1},
        {"names in the wrong values", L"NetDCU14", L"NetDCU10", 0},
        {"neither value", std::nullopt, std::nullopt, 0},
        {"other board", L"NetDCU9", L"NetDCU140", 0},
        {"trailing blank", L"NetDCU10 ", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        // A store of its own for each case, not seeded, so a value that the case leaves out is
        // really missing.
        plat::Registry registry{std::filesystem::path()};
        ASSERT_TRUE(registry.CreateKey(kMachine, L"Platform"));
        if (c.nameValue) {
            ASSERT_TRUE(registry.SetString(kMachine, L"Platform", L"Name", *c.nameValue));
        }
        if (c.boardNameValue) {
            // Written in another spelling than the key was created with, to show that key and
            // value names ignore case.
            ASSERT_TRUE(registry.SetString(kMachine, L"PLATFORM", L"boardname", *c.boardNameValue));
        }
        // Covers the fixture's registry until the end of this round.
        plat::RegistryScope scope(registry);
        EXPECT_EQ(DetectBoardType(), c.type) << c.name;
    }
    // Without the Platform key the answer is 0 as well, not a failure.
    plat::Registry noPlatformKey{std::filesystem::path()};
    plat::RegistryScope scope(noPlatformKey);
    EXPECT_EQ(DetectBoardType(), 0);
}

// Ties the seeded defaults to the type that SetUp sets by hand.
TEST_F(BoardServicesTest, SeededStoreIsTheSecondBoard) {
    EXPECT_EQ(DetectBoardType(), 2);
}

TEST_F(BoardServicesTest, FoldersAdapterAndKeyFollowTheBoardType) {
    struct Case {
        int type;
        std::wstring_view card;
        std::wstring_view adapter;
        std::wstring_view key;
    };
    // An unknown type gives empty texts for all three, whether it is 0 or a number past the known
    // boards.
    const Case cases[] = {
        {1, L"\\Storage Card", L"DM9CE1", L"Comm\\DM9CE1\\Parms\\TcpIp"},
        {2, L"\\SDCard", L"ETHNETA1", L"Comm\\ETHNETA1\\Parms\\TcpIp"},
        {0, L"", L"", L""},
        {3, L"", L"", L""},
    };
    for (const Case& c : cases) {
        g_nBoardType = c.type;
        EXPECT_EQ(GetStorageCardPath(), c.card) << c.type;
        EXPECT_EQ(GetEthernetAdapterName(), c.adapter) << c.type;
        EXPECT_EQ(GetTcpIpRegistryKey(), c.key) << c.type;
    }
}

TEST_F(BoardServicesTest, ModulePathIsTheProgramFile) {
    EXPECT_EQ(GetModulePath(), L"\\Program\\testset.exe");
    EXPECT_EQ(GetModuleFolder(), L"\\Program");
}

TEST_F(BoardServicesTest, FileExistsWithWildcardsAndFolders) {
    // Prepare makes the folders of the data root; the test's own folders go below its card folder.
    ASSERT_TRUE(m_root.Prepare());
    ASSERT_TRUE(plat::CreateFolder(m_dir / "card" / "Test"));
    PutFile(m_dir / "card" / "Test" / "a.dat", "x");
    ASSERT_TRUE(plat::CreateFolder(m_dir / "card" / "Empty"));
    struct Case {
        std::wstring_view path;
        bool exists;
    };
    const Case cases[] = {
        {L"\\SDCard\\Test\\a.dat", true},
        {L"\\Storage Card\\test\\A.DAT", true},
        {L"/SDCard/Test/a.dat", true},
        {L"\\SDCard\\Test", true},
        {L"\\SDCard", true},
        {L"\\SDCard\\Test\\*.dat", true},
        {L"\\SDCard\\Test\\?.DAT", true},
        {L"\\SDCard\\Test\\*", true},
        {L"\\SDCard\\*", true},
        {L"\\SDCard\\Test\\??.dat", false},
        {L"\\SDCard\\Test\\*.xml", false},
        {L"\\SDCard\\Empty\\*", false},
        {L"\\SDCard\\Missing\\*", false},
        {L"\\SDCard\\Test\\b.dat", false},
        {L"\\SDCard\\Test\\..\\Test\\a.dat", false},
        {L"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileExists(c.path), c.exists) << plat::EncodeUtf8(c.path);
    }
}

TEST_F(BoardServicesTest, FileVersionOfTheProgramFileComesFromTheTable) {
    // The text shows three of the four words; the fourth is returned in the array alone.
    m_versions.Set(L"\\Program\\testset.exe", {2, 5, 1, 7});
    // Filled with nines so that a word left unwritten would be noticed.
    FileVersionWords version{9, 9, 9, 9};
    EXPECT_EQ(GetFileVersionText(GetModulePath(), version), L"2.5.1");
    EXPECT_EQ(version, (FileVersionWords{2, 5, 1, 7}));

    version = {9, 9, 9, 9};
    // No leading slash, a doubled one and capitals: the table still finds the same entry.
    EXPECT_EQ(GetFileVersionText(L"program//TESTSET.EXE", version), L"2.5.1");
    EXPECT_EQ(version, (FileVersionWords{2, 5, 1, 7}));

    // Another spelling of the same path replaces the entry and does not add a second one beside
    // it.
    m_versions.Set(L"/PROGRAM/testset.exe", {3, 0, 0, 1});
    EXPECT_EQ(GetFileVersionText(GetModulePath(), version), L"3.0.0");
    EXPECT_EQ(version, (FileVersionWords{3, 0, 0, 1}));
}

TEST_F(BoardServicesTest, FileWithoutVersionGivesErr1AndTheErrorNumber) {
    ASSERT_TRUE(m_root.Prepare());
    // The host folder "program" is what the device path \Program leads to.
    PutFile(m_dir / "program" / "plain.exe", "no version here");
    FileVersionWords version{9, 9, 9, 9};
    // The file exists but has no version, which gives ENODATA; a file that is not there gives
    // ENOENT. Either way the words are reset to zero, so old numbers do not survive a failure.
    EXPECT_EQ(GetFileVersionText(L"\\Program\\plain.exe", version),
              L"Err1 " + std::to_wstring(ENODATA));
    EXPECT_EQ(version, (FileVersionWords{}));

    version = {9, 9, 9, 9};
    EXPECT_EQ(GetFileVersionText(L"\\Hard Disk\\update.exe", version),
              L"Err1 " + std::to_wstring(ENOENT));
    EXPECT_EQ(version, (FileVersionWords{}));

    // Covers the fixture's table with an empty one. The program file is not in the data root, so
    // without an entry it counts as missing.
    CFileVersionTable emptyTable;
    FileVersionTableScope empty{emptyTable};
    EXPECT_EQ(GetFileVersionText(GetModulePath(), version), L"Err1 " + std::to_wstring(ENOENT));
}

TEST(FileVersion, ParsedFromTheBuildsVersionText) {
    struct Case {
        std::wstring_view text;
        std::optional<FileVersionWords> words;
    };
    // One to four parts are accepted and absent ones are 0. Each part has to fit 16 bits by value,
    // so leading zeros are harmless in 00065535. 4294967297 is 2^32 + 1 and would pass as 1 if the
    // digits were summed in 32 bits without a limit. Signs, blanks, empty parts and suffixes make
    // the whole text invalid.
    const Case cases[] = {
        {L"0.1.0", FileVersionWords{0, 1, 0, 0}},
        {L"2.5.1.7", FileVersionWords{2, 5, 1, 7}},
        {L"7", FileVersionWords{7, 0, 0, 0}},
        {L"65535.0.00065535", FileVersionWords{65535, 0, 65535, 0}},
        {L"65536", std::nullopt},
        {L"99999", std::nullopt},
        {L"4294967297", std::nullopt},
        {L"1.2.3.4.5", std::nullopt},
        {L"1..2", std::nullopt},
        {L"1.2.", std::nullopt},
        {L".1", std::nullopt},
        {L"", std::nullopt},
        {L"1.a", std::nullopt},
        {L"-1", std::nullopt},
        {L" 1", std::nullopt},
        {L"1.2.3-beta", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseFileVersion(c.text), c.words) << plat::EncodeUtf8(c.text);
    }
}

TEST_F(BoardServicesTest, MemoryAndStorage) {
    EXPECT_GT(GetFreeMemoryKB(), 0u);
    // Asked before Prepare has made the card folder: a missing card has 0 KB free, which is not an
    // error.
    EXPECT_EQ(GetStorageCardFreeKB(), 0u) << "no card folder yet";
    ASSERT_TRUE(m_root.Prepare());
    EXPECT_GT(GetStorageCardFreeKB(), 0u);
    // Type 0 has no card path, so the answer drops to 0 although the folder now exists.
    g_nBoardType = 0;
    EXPECT_EQ(GetStorageCardFreeKB(), 0u);

    // Both ends of the range, 0 and 100, are accepted; the next loop tries the values just
    // outside.
    for (const int percent : {90, 0, 100}) {
        EXPECT_EQ(SetProgramMemoryPercent(percent), MEMDIV_CHANGED) << percent;
    }
    for (const int percent : {-1, 101}) {
        EXPECT_EQ(SetProgramMemoryPercent(percent), MEMDIV_FAILED) << percent;
    }
}

TEST_F(BoardServicesTest, OpenKeyExistsAndStaysWithItsStore) {
    // Open does not create a key that is missing.
    EXPECT_FALSE(CRegKey::Open(kMachine, L"System\\GWE"));
    const std::optional<CRegKey> key = CRegKey::Open(kMachine, L"PLATFORM");
    ASSERT_TRUE(key);
    plat::Registry other{std::filesystem::path()};
    // The key was opened before this second store took over. Its write must still reach the first
    // one, so a key is bound to its store and not to the current one.
    plat::RegistryScope scope(other);
    ASSERT_TRUE(key->SetDword(L"Written", 7));
    EXPECT_EQ(m_registry.GetDword(kMachine, L"Platform", L"Written"), 7u);
    EXPECT_FALSE(other.KeyExists(kMachine, L"Platform"));
}

TEST_F(BoardServicesTest, RegSetDwordIfDifferentWritesOnlyAChange) {
    ASSERT_TRUE(m_registry.SetDword(kMachine, L"System\\GWE", L"cxVScr", 40));
    // Stored as text on purpose, for the type check at the end of the test.
    ASSERT_TRUE(m_registry.SetString(kMachine, L"System\\GWE", L"cyVScr", L"60"));
    const std::optional<CRegKey> key = CRegKey::Open(kMachine, L"System\\GWE");
    ASSERT_TRUE(key);

    // The name is found in another case and the value is equal, so nothing is written and the
    // result is false.
    EXPECT_FALSE(RegSetDwordIfDifferent(*key, L"CXVSCR", 40));
    EXPECT_TRUE(RegSetDwordIfDifferent(*key, L"cxVScr", 41));
    EXPECT_EQ(key->GetDword(L"cxVScr"), 41u);
    EXPECT_TRUE(RegSetDwordIfDifferent(*key, L"cxHScr", 60)) << "missing";
    EXPECT_EQ(key->GetDword(L"cxHScr"), 60u);
    // The text 60 does not count as equal to the number 60; the value is replaced by a DWORD.
    EXPECT_TRUE(RegSetDwordIfDifferent(*key, L"cyVScr", 60)) << "a string is no DWORD";
    EXPECT_EQ(key->GetDword(L"cyVScr"), 60u);
}

TEST_F(BoardServicesTest, RegSetStringIfDifferentIgnoresCase) {
    ASSERT_TRUE(
        m_registry.SetString(kMachine, L"Comm\\HTTPD\\VROOTS\\/", L"", L"\\SDCard\\Export"));
    const std::optional<CRegKey> key = CRegKey::Open(kMachine, L"Comm\\HTTPD\\VROOTS\\/");
    ASSERT_TRUE(key);

    // The texts differ in case alone, which counts as equal, so the old spelling stays in the
    // store.
    EXPECT_FALSE(RegSetStringIfDifferent(*key, L"", L"\\SDCARD\\export"));
    EXPECT_EQ(key->GetString(L""), L"\\SDCard\\Export") << "nothing written";
    EXPECT_TRUE(RegSetStringIfDifferent(*key, L"", L"\\Storage Card\\Export"));
    EXPECT_EQ(key->GetString(L""), L"\\Storage Card\\Export");
    // A missing value differs from an empty text and is therefore created.
    EXPECT_TRUE(RegSetStringIfDifferent(*key, L"Other", L"")) << "missing";
    EXPECT_EQ(key->GetString(L"Other"), L"");
}

TEST_F(BoardServicesTest, SaveRegistryWritesTheStoreAndRebootAsksTheHost) {
    ASSERT_TRUE(m_root.Prepare());
    ASSERT_TRUE(m_registry.SetDword(kMachine, L"Comm\\HTTPD", L"DirBrowse", 1));
    SaveRegistry();
    // A second store loads the same file, so the check covers what reached the disk and not what
    // is in memory. The seeded values have to be saved along with the new one.
    plat::Registry reloaded{m_root.RegistryFile()};
    ASSERT_TRUE(reloaded.Load());
    EXPECT_EQ(reloaded.GetDword(kMachine, L"Comm\\HTTPD", L"DirBrowse"), 1u);
    EXPECT_EQ(reloaded.GetString(kMachine, L"Platform", L"BoardName"), L"NetDCU14");

    EXPECT_FALSE(m_host.RebootRequested());
    // The sandbox host merely notes the request, which lets the test go on.
    RebootDevice();
    EXPECT_TRUE(m_host.RebootRequested());
}

TEST_F(BoardServicesTest, ReadTcpIpSettingsStopsAtTheFirstMissingValue) {
    struct Case {
        const char* name;
        std::wstring_view missing;
        bool read;
        plat::NetworkSettings settings;
    };
    // The values are read in the order EnableDHCP, IpAddress, SubnetMask, DefaultGateway, and each
    // goes straight into the settings. A missing one ends the read with false: the fields before
    // it are already new, it and the later ones keep their old text. Callers must not take a
    // failed read as having changed nothing.
    const Case cases[] = {
        {"all four",
         L"",
         true,
         {.dhcp = true,
          .ip = L"192.168.1.100",
          .mask = L"255.255.255.0",
          .gateway = L"192.168.1.1"}},
        {"no EnableDHCP", L"EnableDHCP", false, Unread()},
        {"no IpAddress",
         L"IpAddress",
         false,
         {.dhcp = true, .ip = L"old ip", .mask = L"old mask", .gateway = L"old gw"}},
        {"no SubnetMask",
         L"SubnetMask",
         false,
         {.dhcp = true, .ip = L"192.168.1.100", .mask = L"old mask", .gateway = L"old gw"}},
        {"no DefaultGateway",
         L"DefaultGateway",
         false,
         {.dhcp = true, .ip = L"192.168.1.100", .mask = L"255.255.255.0", .gateway = L"old gw"}},
    };
    for (const Case& c : cases) {
        plat::Registry registry{std::filesystem::path()};
        registry.SeedBoardDefaults();
        // The first case names no value and keeps the seeded set whole.
        if (!c.missing.empty()) {
            ASSERT_TRUE(registry.DeleteValue(kMachine, kTcpIp, c.missing));
        }
        plat::RegistryScope scope(registry);
        plat::NetworkSettings settings = Unread();
        EXPECT_EQ(ReadTcpIpSettings(settings), c.read) << c.name;
        EXPECT_EQ(settings.dhcp, c.settings.dhcp) << c.name;
        EXPECT_EQ(settings.ip, c.settings.ip) << c.name;
        EXPECT_EQ(settings.mask, c.settings.mask) << c.name;
        EXPECT_EQ(settings.gateway, c.settings.gateway) << c.name;
    }
}

TEST_F(BoardServicesTest, ReadTcpIpSettingsTakesTheFirstText) {
    // Covers the forms a value may have: of a list the first text counts, a single string is taken
    // as it is, and an empty list gives an empty text and not a failure.
    ASSERT_TRUE(m_registry.SetDword(kMachine, kTcpIp, L"EnableDHCP", 0));
    ASSERT_TRUE(
        m_registry.SetMultiString(kMachine, kTcpIp, L"IpAddress", {L"10.0.0.5", L"10.0.0.6"}));
    ASSERT_TRUE(m_registry.SetString(kMachine, kTcpIp, L"SubnetMask", L"255.0.0.0"));
    ASSERT_TRUE(m_registry.SetMultiString(kMachine, kTcpIp, L"DefaultGateway", {}));
    plat::NetworkSettings settings = Unread();
    // Set to the opposite of the stored 0, so that the false below must come from the registry.
    settings.dhcp = true;
    EXPECT_TRUE(ReadTcpIpSettings(settings));
    EXPECT_FALSE(settings.dhcp);
    EXPECT_EQ(settings.ip, L"10.0.0.5");
    EXPECT_EQ(settings.mask, L"255.0.0.0");
    EXPECT_EQ(settings.gateway, L"");

    // A value of the wrong type ends the read just as a missing one does.
    ASSERT_TRUE(m_registry.SetDword(kMachine, kTcpIp, L"IpAddress", 5));
    EXPECT_FALSE(ReadTcpIpSettings(settings)) << "a DWORD is no text";
}

TEST_F(BoardServicesTest, ReadTcpIpSettingsNeedsTheBoardsKey) {
    plat::NetworkSettings settings = Unread();
    // The seeded store has the second board's key alone, so the first board finds nothing, and
    // type 0 has no key to look for.
    g_nBoardType = 1;
    EXPECT_FALSE(ReadTcpIpSettings(settings)) << "no key of the first board";
    g_nBoardType = 0;
    EXPECT_FALSE(ReadTcpIpSettings(settings));
    EXPECT_EQ(settings.ip, L"old ip");
    EXPECT_FALSE(settings.dhcp);
}

TEST_F(BoardServicesTest, WriteTcpIpSettingsRoundTrip) {
    const plat::NetworkSettings fixed{
        .dhcp = false, .ip = L"10.1.2.3", .mask = L"255.255.0.0", .gateway = L"10.1.0.1"};
    ASSERT_TRUE(WriteTcpIpSettings(fixed));
    EXPECT_EQ(m_registry.GetDword(kMachine, kTcpIp, L"EnableDHCP"), 0u);
    // Each address is stored as a list with one text, not as a plain string.
    EXPECT_EQ(m_registry.GetMultiString(kMachine, kTcpIp, L"IpAddress"), MultiString{L"10.1.2.3"});
    EXPECT_EQ(m_registry.GetMultiString(kMachine, kTcpIp, L"SubnetMask"),
              MultiString{L"255.255.0.0"});
    EXPECT_EQ(m_registry.GetMultiString(kMachine, kTcpIp, L"DefaultGateway"),
              MultiString{L"10.1.0.1"});

    plat::NetworkSettings read = Unread();
    ASSERT_TRUE(ReadTcpIpSettings(read));
    EXPECT_EQ(read.dhcp, false);
    EXPECT_EQ(read.ip, fixed.ip);
    EXPECT_EQ(read.mask, fixed.mask);
    EXPECT_EQ(read.gateway, fixed.gateway);

    // With DHCP on, empty addresses are still written, as a list holding one empty text, so that a
    // later read finds all four values.
    ASSERT_TRUE(WriteTcpIpSettings({.dhcp = true, .ip = L"", .mask = L"", .gateway = L""}));
    EXPECT_EQ(m_registry.GetDword(kMachine, kTcpIp, L"EnableDHCP"), 1u);
    EXPECT_EQ(m_registry.GetMultiString(kMachine, kTcpIp, L"IpAddress"), MultiString{L""});
}

TEST_F(BoardServicesTest, WriteTcpIpSettingsRefusesWhatTheBoardCannotHold) {
    // The store as text, taken before the refused write, shows any value that changed and not just
    // the gateway.
    const std::string before = m_registry.ToText();
    plat::NetworkSettings tooLong{.dhcp = false, .ip = L"10.1.2.3", .mask = L"255.0.0.0"};
    // 99 characters is one more than fits; the other fields are valid and still must not be
    // written.
    tooLong.gateway = std::wstring(99, L'1');
    EXPECT_FALSE(WriteTcpIpSettings(tooLong));
    EXPECT_EQ(m_registry.ToText(), before) << "nothing written";

    tooLong.gateway.pop_back();
    EXPECT_TRUE(WriteTcpIpSettings(tooLong)) << "98 characters fit";

    // The second snapshot is needed because the write of 98 characters went through.
    const std::string written = m_registry.ToText();
    g_nBoardType = 0;
    EXPECT_FALSE(WriteTcpIpSettings(tooLong)) << "no board key";
    // A write needs the board's key to exist already and does not make one for another board.
    g_nBoardType = 1;
    EXPECT_FALSE(WriteTcpIpSettings(tooLong)) << "the key is not created";
    EXPECT_EQ(m_registry.ToText(), written);
}

TEST_F(BoardServicesTest, AdapterAddressesOfTheSandboxComeFromTheRegistry) {
    ASSERT_TRUE(WriteTcpIpSettings(
        {.dhcp = false, .ip = L"10.1.2.3", .mask = L"255.255.0.0", .gateway = L"10.1.0.1"}));
    plat::NetworkSettings settings = Unread();
    // The opposite of what was written, so the false below has to come from the registry.
    settings.dhcp = true;
    EXPECT_TRUE(GetAdapterAddresses(settings));
    EXPECT_FALSE(settings.dhcp);
    EXPECT_EQ(settings.ip, L"10.1.2.3");
    EXPECT_EQ(settings.mask, L"255.255.0.0");
    EXPECT_EQ(settings.gateway, L"10.1.0.1");

    // Without a board key the call still reports success but leaves the settings as they were. The
    // return value alone does not tell that addresses were found.
    g_nBoardType = 0;
    settings = Unread();
    EXPECT_TRUE(GetAdapterAddresses(settings));
    EXPECT_EQ(settings.ip, L"old ip");
}

TEST(AdapterAddresses, FoundByNameWithoutRegardToCase) {
    // The second adapter has two addresses, of which the first is taken; the third has none at
    // all.
    const std::vector<plat::NetAdapter> adapters = {
        {.name = L"lo", .addresses = {{L"127.0.0.1", L"255.0.0.0"}}},
        {.name = L"EthNetA1",
         .dhcp = true,
         .addresses = {{L"192.168.2.10", L"255.255.255.0"}, {L"10.0.0.1", L"255.0.0.0"}},
         .gateway = L"192.168.2.1"},
        {.name = L"bare"},
    };
    plat::NetworkSettings settings;
    ASSERT_TRUE(FindAdapterAddresses(adapters, L"ETHNETA1", settings));
    EXPECT_TRUE(settings.dhcp);
    EXPECT_EQ(settings.ip, L"192.168.2.10");
    EXPECT_EQ(settings.mask, L"255.255.255.0");
    EXPECT_EQ(settings.gateway, L"192.168.2.1");

    ASSERT_TRUE(FindAdapterAddresses(adapters, L"bare", settings));
    EXPECT_FALSE(settings.dhcp);
    EXPECT_EQ(settings.ip, L"0.0.0.0");
    EXPECT_EQ(settings.mask, L"0.0.0.0");
    EXPECT_EQ(settings.gateway, L"0.0.0.0");

    plat::NetworkSettings untouched{.dhcp = true, .ip = L"x", .mask = L"y", .gateway = L"z"};
    // An unknown or empty name returns false and leaves the settings alone.
    EXPECT_FALSE(FindAdapterAddresses(adapters, L"DM9CE1", untouched));
    EXPECT_FALSE(FindAdapterAddresses(adapters, L"", untouched));
    EXPECT_EQ(untouched.ip, L"x");
    EXPECT_EQ(untouched.gateway, L"z");
}

TEST_F(BoardServicesTest, ProgramsStartInTheProgramFolderAndEndByExactName) {
    EXPECT_FALSE(IsProcessRunning(L"rdserver.exe"));
    EXPECT_FALSE(KillProcessByName(L"rdserver.exe"));
    // Two programs share one name and a third differs in case, so that ending by name can be seen
    // to take both of the first and spare the other.
    ASSERT_TRUE(StartProgramInAppDir(L"rdserver.exe"));
    ASSERT_TRUE(StartProgramInAppDir(L"rdserver.exe"));
    ASSERT_TRUE(StartProgramInAppDir(L"RdServer.exe"));
    EXPECT_TRUE(IsProcessRunning(L"rdserver.exe"));
    EXPECT_FALSE(IsProcessRunning(L"RDSERVER.EXE"));

    EXPECT_TRUE(KillProcessByName(L"rdserver.exe"));
    EXPECT_FALSE(IsProcessRunning(L"rdserver.exe")) << "every match ends";
    EXPECT_TRUE(IsProcessRunning(L"RdServer.exe")) << "names compare exactly";
    // Nothing of that name is left, so a second attempt reports false.
    EXPECT_FALSE(KillProcessByName(L"rdserver.exe"));

    // The host is given the real path in the data root's program folder, not the device path.
    const std::wstring started = L"start program " + (m_dir / "program" / "rdserver.exe").wstring();
    const std::vector<std::wstring> actions = m_host.Actions();
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(actions.front(), started);

    // An empty name or one with a path in it is refused, which keeps the start within the program
    // folder.
    for (const std::wstring_view name : {L"", L"..\\sh", L"sub\\x.exe", L"/bin/sh"}) {
        EXPECT_FALSE(StartProgramInAppDir(name)) << plat::EncodeUtf8(name);
    }
    EXPECT_EQ(m_host.FindPrograms(L"sh"), std::vector<int>{});
}

// The tick counter starts 700 ms before its wrap, so every step below crosses it.
class BoardTimersTest : public ::testing::Test {
protected:
    // The assertion ends this helper alone and not the calling test, though a failure is still
    // recorded.
    void AdvanceMs(int ms) { ASSERT_TRUE(m_clock.AdvanceBy(std::chrono::milliseconds(ms))); }

    // 0xFFFFFFFF - 699 plus 700 is 2^32, so the counter reads 0 once 700 ms have passed. Elapsed
    // time has to be taken as an unsigned difference to stay right from there on.
    plat::VirtualClock m_clock{plat::VirtualClock::Options{.firstTick = 0xFFFFFFFFu - 699}};
    plat::ClockScope m_scope{m_clock};
};

TEST_F(BoardTimersTest, SecondTickerReportsEachWholeSecondOnce) {
    CSecondTicker ticker;
    ticker.Start();
    // Second 0 counts as new too: the last second starts at -1, so the first question after Start
    // is answered with true.
    AdvanceMs(500);
    EXPECT_TRUE(ticker.NewSecondElapsed());
    EXPECT_EQ(ticker.m_nLastSecond, 0);
    // 900 ms in all: the counter has wrapped by now, but it is still second 0.
    AdvanceMs(400);
    EXPECT_FALSE(ticker.NewSecondElapsed());
    AdvanceMs(100);
    EXPECT_TRUE(ticker.NewSecondElapsed());
    EXPECT_EQ(ticker.m_nLastSecond, 1);
    // 3500 ms in all. Second 2 went by unasked and is not made up for: there is one true, and the
    // last second jumps from 1 to 3.
    AdvanceMs(2500);
    EXPECT_TRUE(ticker.NewSecondElapsed());
    EXPECT_EQ(ticker.m_nLastSecond, 3);
    EXPECT_FALSE(ticker.NewSecondElapsed());

    // The clock is 3500 ms in, so Tick32 has wrapped to 2800 and the subtraction goes back below
    // zero to a value before the wrap. The difference still comes out as 10000 ms, or second 10.
    ticker.StartAt(m_clock.Tick32() - 10'000);
    EXPECT_EQ(ticker.m_nLastSecond, -1);
    EXPECT_TRUE(ticker.NewSecondElapsed());
    EXPECT_EQ(ticker.m_nLastSecond, 10);
}

TEST_F(BoardTimersTest, CountdownRunsFromTheTotal) {
    CCountdown countdown;
    // Start sets the total but does not run the countdown; that takes Resume.
    countdown.Start(60);
    EXPECT_FALSE(countdown.m_bRunning);
    EXPECT_EQ(countdown.m_nRemainingSeconds, 60);
    AdvanceMs(5000);
    EXPECT_FALSE(countdown.Tick()) << "not running";

    // Counting begins here, so the 5 s that passed before are not taken off the 60.
    countdown.Resume();
    AdvanceMs(500);
    EXPECT_FALSE(countdown.Tick()) << "still second 0";
    AdvanceMs(500);
    EXPECT_TRUE(countdown.Tick());
    EXPECT_EQ(countdown.m_nRemainingSeconds, 59);
    EXPECT_FALSE(countdown.Tick());

    // Stops the countdown and brings back the full total; the 3 s that follow do not count either.
    countdown.Restart();
    EXPECT_FALSE(countdown.m_bRunning);
    EXPECT_EQ(countdown.m_nRemainingSeconds, 60);
    AdvanceMs(3000);
    EXPECT_FALSE(countdown.Tick());

    countdown.Resume();
    AdvanceMs(100);
    // After Restart the first Tick reports second 0, unlike after the first Resume, with the
    // remaining time unchanged at 60.
    EXPECT_TRUE(countdown.Tick()) << "a new second 0";
    EXPECT_EQ(countdown.m_nRemainingSeconds, 60);
    AdvanceMs(2000);
    // 2100 ms after Resume it is second 2, so the remaining time goes from 60 to 58 in one Tick. A
    // caller must not wait for each value in turn.
    EXPECT_TRUE(countdown.Tick());
    EXPECT_EQ(countdown.m_nRemainingSeconds, 58);
}

// Nothing stops the countdown at zero: it stays running and the caller has to end it. With a total
// of 2, 3 s give 2 - 3 = -1 and 13 s give -11.
TEST_F(BoardTimersTest, CountdownGoesNegativePastItsTotal) {
    CCountdown countdown;
    countdown.Start(2);
    countdown.Resume();
    AdvanceMs(3000);
    EXPECT_TRUE(countdown.Tick());
    EXPECT_EQ(countdown.m_nRemainingSeconds, -1);
    AdvanceMs(10'000);
    EXPECT_TRUE(countdown.Tick());
    EXPECT_EQ(countdown.m_nRemainingSeconds, -11);
}

}  // namespace
