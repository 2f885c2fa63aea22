/*
 * Checks the two hosts that carry out system actions for the program. SandboxHost only simulates
 * them: it keeps a table of started programs, records each accepted action as a line of text and
 * hands that line to a sink. LocalHost starts and ends real processes but refuses whatever would
 * change the machine. CheckNetworkSettings is tested directly and through
 * SandboxHost::ApplyNetwork, which must refuse the same settings without recording them. Time
 * changes go through the currently installed clock, so that test installs a still one for a
 * limited scope.
 */
#include "platform/base/HostServices.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/TextCodec.h"
#include "testkit/TempFolder.h"
#include "tests/platform/base/InstalledScopeTest.h"

namespace plat {
namespace {

namespace fs = std::filesystem;

// A wall clock that stands still, so that what SetLocalTime moved can be read back exactly.
class StillClock final : public Clock {
public:
    // 2024-03-01 12:00:00 UTC.
    static constexpr int64_t kWallNs = 1'709'294'400'000'000'000;

    uint32_t Tick32() const override { return 0; }
    int64_t MonotonicNs() const override { return 0; }
    // Returns at once, since time never advances here and a real wait would not end.
    void SleepUntilNs(int64_t) override {}
    bool WaitUntil(std::unique_lock<std::mutex>&, std::condition_variable&, int64_t,
                   const std::function<bool()>& ready) override {
        // Asks the condition once instead of waiting, and leaves the lock and the condition
        // variable alone.
        return ready();
    }
    // The offset is the only part that can change, so any difference from kWallNs comes from
    // SetLocalTime.
    int64_t WallNs() const override { return kWallNs + WallOffsetNs(); }
};

TEST(SandboxHost, RecordsEveryActionAndPassesItToTheSink) {
    SandboxHost host;
    std::vector<std::wstring> sunk;
    // The sink refers to the local vector, which must outlive the host's last action.
    host.SetActionSink([&](const std::wstring& action) { sunk.push_back(action); });

    EXPECT_TRUE(host.StartProgram(L"\\Program\\winvnc.exe", {}));
    // Arguments that are empty or contain a space are quoted in the recorded line, so "reg save"
    // stays recognisable as one argument and the empty one remains visible.
    EXPECT_TRUE(host.StartFirmwareUpdate(L"\\Program\\AppUpdate.exe", {L"-c", L"reg save", L""}));
    EXPECT_TRUE(host.ApplyNetwork({.dhcp = true}));
    EXPECT_TRUE(host.ApplyNetwork(
        {.dhcp = false, .ip = L"192.168.0.10", .mask = L"255.255.255.0", .gateway = L""}));
    EXPECT_TRUE(host.ApplyNetwork(
        {.dhcp = false, .ip = L"10.1.2.3", .mask = L"255.0.0.0", .gateway = L"10.0.0.1"}));
    // Returns the number of programs ended; the recorded line also names the simulated process id.
    EXPECT_EQ(host.EndPrograms(L"winvnc.exe"), 1);
    EXPECT_TRUE(host.Reboot());

    const std::vector<std::wstring> expected = {
        L"start program \\Program\\winvnc.exe",
        L"start firmware update \\Program\\AppUpdate.exe -c \"reg save\" \"\"",
        L"apply network dhcp",
        L"apply network ip 192.168.0.10 mask 255.255.255.0",
        L"apply network ip 10.1.2.3 mask 255.0.0.0 gateway 10.0.0.1",
        L"end program winvnc.exe (pid 1000)",
        L"reboot requested",
    };
    // The texts are compared exactly and in call order. An empty gateway leaves out the word
    // "gateway" altogether.
    EXPECT_EQ(host.Actions(), expected);
    EXPECT_EQ(sunk, expected);
}

TEST(SandboxHost, SinkMayCallBack) {
    SandboxHost host;
    size_t seen = 0;
    // The sink reads the host's own list from within the call. Seeing one entry shows that the
    // action is recorded before the sink runs, and getting there at all shows that Reboot holds
    // nothing that Actions has to wait for.
    host.SetActionSink([&](const std::wstring&) { seen = host.Actions().size(); });
    EXPECT_TRUE(host.Reboot());
    EXPECT_EQ(seen, 1u);
}

TEST(SandboxHost, RebootOnlySetsTheFlag) {
    SandboxHost host;
    EXPECT_FALSE(host.RebootRequested());
    EXPECT_TRUE(host.Reboot());
    EXPECT_TRUE(host.RebootRequested());
}

TEST(SandboxHost, ProgramTableStartsFindsAndEndsByName) {
    SandboxHost host;
    EXPECT_TRUE(host.FindPrograms(L"winvnc.exe").empty());
    EXPECT_TRUE(host.StartProgram(L"\\Program\\winvnc.exe", {}));
    // Programs are found by the last part of their path, whether it is divided by slashes or
    // backslashes, so the two winvnc.exe from different folders count as the same name.
    EXPECT_TRUE(host.StartProgram(L"/data/Program/ndcucfg.exe", {L"-c", L"reboot"}));
    EXPECT_TRUE(host.StartProgram(L"\\Storage Card\\winvnc.exe", {}));

    const std::vector<int> vnc = host.FindPrograms(L"winvnc.exe");
    // Has to stop the test on failure, because the next lines index both elements.
    ASSERT_EQ(vnc.size(), 2u);
    EXPECT_LT(vnc[0], vnc[1]);
    EXPECT_GT(vnc[0], 0);
    // The name must match in full, including upper and lower case and the extension.
    EXPECT_TRUE(host.FindPrograms(L"WINVNC.EXE").empty());
    EXPECT_TRUE(host.FindPrograms(L"winvnc").empty());

    EXPECT_EQ(host.EndPrograms(L"winvnc.exe"), 2);
    EXPECT_TRUE(host.FindPrograms(L"winvnc.exe").empty());
    EXPECT_EQ(host.EndPrograms(L"winvnc.exe"), 0);
    // Ending one name leaves the other programs in the table.
    EXPECT_EQ(host.FindPrograms(L"ndcucfg.exe").size(), 1u);
}

TEST(SandboxHost, SetLocalTimeMovesOnlyTheProgramClock) {
    StillClock clock;
    SandboxHost host;
    {
        // Until the end of this block the host's time change lands on the still clock; afterwards
        // TheClock() is the previous clock again.
        ClockScope scope(clock);
        const DateTime wanted{
            .year = 2026, .month = 12, .day = 12, .hour = 10, .minute = 15, .second = 0};
        ASSERT_TRUE(host.SetLocalTime(wanted));
        DateTime now = clock.LocalTime();
        // The weekday is worked out from the date and was not set in the wanted time, so it is
        // levelled for the comparison and checked separately below.
        now.dayOfWeek = wanted.dayOfWeek;
        EXPECT_EQ(now, wanted);
        EXPECT_EQ(clock.LocalTime().dayOfWeek, 6);  // a Saturday

        const int64_t offset = clock.WallOffsetNs();
        // 2026 is not a leap year, so 29 February does not exist. The refusal must leave the
        // offset as it was and add no action.
        const Status refused = host.SetLocalTime({.year = 2026, .month = 2, .day = 29});
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().code, EINVAL);
        EXPECT_EQ(clock.WallOffsetNs(), offset);
    }
    EXPECT_EQ(host.Actions(), std::vector<std::wstring>{L"set local time 2026-12-12 10:15:00"});
    // The clock outside the scope has not been moved by the change.
    EXPECT_EQ(TheClock().WallOffsetNs(), 0);
}

TEST(HostServices, NetworkSettingsCheck) {
    struct Case {
        NetworkSettings settings;
        bool valid;
    };
    const Case cases[] = {
        {{.dhcp = true, .ip = L"garbage"}, true},
        {{.dhcp = false, .ip = L"192.168.0.10", .mask = L"255.255.255.0"}, true},
        {{.dhcp = false, .ip = L"10.0.0.2", .mask = L"255.255.255.255", .gateway = L"10.0.0.1"},
         true},
        {{.dhcp = false, .ip = L"10.0.0.2", .mask = L"128.0.0.0"}, true},
        {{.dhcp = false, .ip = L"", .mask = L""}, false},
        {{.dhcp = false, .ip = L"0.0.0.0", .mask = L"255.0.0.0"}, false},
        {{.dhcp = false, .ip = L"255.255.255.255", .mask = L"255.0.0.0"}, false},
        {{.dhcp = false, .ip = L"192.168.0.256", .mask = L"255.255.255.0"}, false},
        {{.dhcp = false, .ip = L"192.168.0", .mask = L"255.255.255.0"}, false},
        {{.dhcp = false, .ip = L"192.168.0.10 ", .mask = L"255.255.255.0"}, false},
        {{.dhcp = false, .ip = L"192.168.0.10", .mask = L"255.0.255.0"}, false},
        {{.dhcp = false, .ip = L"192.168.0.10", .mask = L"0.0.0.0"}, false},
        {{.dhcp = false, .ip = L"192.168.0.10", .mask = L"255.255.255.0", .gateway = L"x"}, false},
    };
    for (const Case& c : cases) {
        const Status checked = CheckNetworkSettings(c.settings);
        EXPECT_EQ(checked.ok(), c.valid)
            << EncodeUtf8(c.settings.ip) << " " << EncodeUtf8(c.settings.mask) << " "
            << EncodeUtf8(c.settings.gateway);
        if (!checked) {
            EXPECT_EQ(checked.error().code, EINVAL);
        }
    }
    SandboxHost host;
    // Applying runs into the same mask rule, and a refused change leaves no trace in the action
    // list.
    EXPECT_FALSE(host.ApplyNetwork({.dhcp = false, .ip = L"1.2.3.4", .mask = L"255.0.255.0"}));
    EXPECT_TRUE(host.Actions().empty());
}

// A text whose front is an address and that goes on behind a NUL is no address.
TEST(HostServices, NetworkSettingsWithANulAreRefused) {
    using namespace std::string_literals;
    // The s suffix keeps the full length of each literal. Without it the text would end at the
    // NUL, leaving a valid address and a test that shows nothing.
    const NetworkSettings cases[] = {
        {.dhcp = false, .ip = L"192.168.0.10\0x"s, .mask = L"255.255.255.0"},
        {.dhcp = false, .ip = L"192.168.0.10", .mask = L"255.255.255.0\0"s},
        {.dhcp = false,
         .ip = L"192.168.0.10",
         .mask = L"255.255.255.0",
         .gateway = L"10.0.0.1\0.2"s},
    };
    SandboxHost host;
    for (const NetworkSettings& settings : cases) {
        const Status checked = CheckNetworkSettings(settings);
        ASSERT_FALSE(checked) << EncodeUtf8(settings.ip) << " " << EncodeUtf8(settings.mask);
        EXPECT_EQ(checked.error().code, EINVAL);
        EXPECT_FALSE(host.ApplyNetwork(settings));
    }
    EXPECT_TRUE(host.Actions().empty());
}

TEST(LocalHost, RefusesToChangeTheMachine) {
    LocalHost host;
    // The dates and settings are well formed, so ENOTSUP can only come from the host's refusal and
    // not from a check of the arguments.
    const Status refused[] = {
        host.Reboot(),
        host.SetLocalTime({.year = 2026, .month = 12, .day = 12}),
        host.ApplyNetwork({.dhcp = true}),
        host.StartFirmwareUpdate("/bin/true", {}),
    };
    for (const Status& status : refused) {
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().code, ENOTSUP);
        EXPECT_NE(status.error().message.find("not supported on this host"), std::string::npos);
    }
}

TEST(LocalHost, StartsFindsAndEndsRealProcesses) {
    const testkit::TempFolder dir("host");
    // A name of its own, so that ending by name touches no process outside this test.
    const fs::path sleeper = dir / ("host-sleeper-" + std::to_string(getpid()));
    fs::create_symlink("/bin/sleep", sleeper);
    const std::wstring name = DecodeUtf8(sleeper.filename().native());

    LocalHost host;
    // Thirty seconds keep both processes alive through the checks, yet let them end by themselves
    // if the test stops early.
    EXPECT_TRUE(host.StartProgram(sleeper, {L"30"}));
    EXPECT_TRUE(host.StartProgram(sleeper, {L"30"}));
    EXPECT_EQ(host.FindPrograms(name).size(), 2u);
    EXPECT_EQ(host.EndPrograms(name), 2);
    // Looked up without a pause, so the processes must be gone from the lookup by the time
    // EndPrograms returns.
    EXPECT_TRUE(host.FindPrograms(name).empty());
    // A program that cannot be started must be reported by StartProgram itself.
    EXPECT_FALSE(host.StartProgram(dir / "missing", {}));
}

using HostScopeCase = InstalledScopeCase<HostScope, SandboxHost, SandboxHost, LocalHost, TheHost>;
// Runs the shared type-parameterised tests for HostScope; the prefix Host keeps their names apart
// from other instantiations of the suite.
INSTANTIATE_TYPED_TEST_SUITE_P(Host, InstalledScopeTest, HostScopeCase);

}  // namespace
}  // namespace plat
