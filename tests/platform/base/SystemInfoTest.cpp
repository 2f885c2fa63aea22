/*
 * Checks the parsers for memory information, routes and hardware addresses against fixed text,
 * then checks the functions that read the running machine. The parser tests walk a table of inputs
 * and expected results, and print the key, description or text of a failing row. Damaged input
 * must give an empty optional or leave out the entry. The machine tests can't know exact values,
 * so they check relations that hold on a Linux host with a loopback interface.
 */
#include "platform/base/SystemInfo.h"

#include <arpa/inet.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/base/TextCodec.h"

namespace plat {
namespace {

// The last three entries are malformed or too large: a letter inside the number, a value whose
// size in bytes overflows, and a unit with no number before it.
constexpr std::string_view kMemInfo =
    "MemTotal:       24682156 kB\n"
    "MemFree:        23881140 kB\n"
    "MemAvailable:   24192608 kB\n"
    "HugePages_Total:       0\n"
    "Broken:         12x kB\n"
    "Huge:           18014398509481984 kB\n"
    "NoValue:        kB\n";

TEST(SystemInfoParse, MemInfoFieldsInBytes) {
    struct Case {
        std::string_view key;
        std::optional<uint64_t> bytes;
    };
    // Values in kB come back multiplied by 1024. For "Huge" that is 2^54 * 2^10 = 2^64, which
    // would wrap to 0 and look like a real zero such as HugePages_Total, so the parser must give
    // no value instead.
    const Case cases[] = {
        {"MemTotal", uint64_t{24682156} * 1024},
        {"MemAvailable", uint64_t{24192608} * 1024},
        {"HugePages_Total", 0},
        {"Mem", std::nullopt},  // a prefix of a key is not the key
        {"Missing", std::nullopt},
        {"Broken", std::nullopt},
        {"Huge", std::nullopt},  // 2^54 kB does not fit in 64 bits of bytes
        {"NoValue", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseMemInfoBytes(kMemInfo, c.key), c.bytes) << c.key;
    }
    // The last line counts even without a newline at its end.
    EXPECT_EQ(ParseMemInfoBytes("MemTotal: 5 kB", "MemTotal"), 5 * 1024u);
    EXPECT_EQ(ParseMemInfoBytes("", "MemTotal"), std::nullopt);
}

// A route line as the kernel writes it: addresses as the 32-bit value in memory, in hex.
std::string RouteLine(const char* iface, const char* destination, const char* gateway,
                      const char* flags, int metric, const char* mask) {
    const auto hex = [](const char* dotted) { return fmt::format("{:08X}", inet_addr(dotted)); };
    return fmt::format("{}\t{}\t{}\t{}\t0\t0\t{}\t{}\t0\t0\t0\n", iface, hex(destination),
                       hex(gateway), flags, metric, hex(mask));
}

TEST(SystemInfoParse, DefaultGatewayPerInterface) {
    const std::string header =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    using Gateways = std::map<std::wstring, std::wstring>;
    struct Case {
        const char* what;
        std::string routes;
        Gateways gateways;
    };
    // In the flags, 0001 means the route is up and 0002 that it goes through a gateway, so a
    // default gateway needs 0003 as well as a zero destination and mask. In the metric case 100
    // stands between 200 and 150, so taking the first or the last route would fail. The damaged
    // lines come before a good one, which must still be found.
    const Case cases[] = {
        {"one default route",
         RouteLine("eth0", "0.0.0.0", "192.0.2.1", "0003", 0, "0.0.0.0") +
             RouteLine("eth0", "192.0.2.0", "0.0.0.0", "0001", 0, "255.255.255.0"),
         {{L"eth0", L"192.0.2.1"}}},
        {"a network route is no default",
         RouteLine("eth0", "10.0.0.0", "192.0.2.1", "0003", 0, "255.0.0.0"),
         {}},
        {"a default route without gateway flag",
         RouteLine("eth0", "0.0.0.0", "0.0.0.0", "0001", 0, "0.0.0.0"),
         {}},
        {"a route that is not up",
         RouteLine("eth0", "0.0.0.0", "192.0.2.1", "0002", 0, "0.0.0.0"),
         {}},
        {"the lowest metric wins",
         RouteLine("eth0", "0.0.0.0", "192.0.2.9", "0003", 200, "0.0.0.0") +
             RouteLine("eth0", "0.0.0.0", "192.0.2.1", "0003", 100, "0.0.0.0") +
             RouteLine("eth0", "0.0.0.0", "192.0.2.5", "0003", 150, "0.0.0.0"),
         {{L"eth0", L"192.0.2.1"}}},
        {"each interface its own",
         RouteLine("wlan0", "0.0.0.0", "198.51.100.1", "0003", 600, "0.0.0.0") +
             RouteLine("eth0", "0.0.0.0", "192.0.2.1", "0003", 100, "0.0.0.0"),
         {{L"eth0", L"192.0.2.1"}, {L"wlan0", L"198.51.100.1"}}},
        {"damaged lines are skipped",
         "eth0\t00000000\tZZ\t0003\t0\t0\t0\t00000000\n"
         "eth1\t00000000\n" +
             RouteLine("eth2", "0.0.0.0", "192.0.2.1", "0003", 0, "0.0.0.0"),
         {{L"eth2", L"192.0.2.1"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseDefaultGateways(header + c.routes), c.gateways) << c.what;
    }
    EXPECT_TRUE(ParseDefaultGateways("").empty());
}

TEST(SystemInfoParse, HardwareAddress) {
    using Address = std::array<uint8_t, 6>;
    struct Case {
        std::string_view text;
        std::optional<Address> address;
    };
    // One newline at the end is accepted, and so are hex digits in either case. All zeros is a
    // valid address, distinct from no address. The row with " 5" fails a parser that skips spaces
    // before a number.
    const Case cases[] = {
        {"00:1a:2B:3c:4d:5e\n", Address{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}},
        {"ff:ff:ff:ff:ff:ff", Address{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
        {"00:00:00:00:00:00\n", Address{}},
        {"", std::nullopt},
        {"00:1a:2b:3c:4d", std::nullopt},
        {"00:1a:2b:3c:4d:5e:6f", std::nullopt},
        {"00-1a-2b-3c-4d-5e", std::nullopt},
        {"00:1a:2b:3c:4d:5g", std::nullopt},
        {"00:1a:2b:3c:4d: 5", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseHardwareAddress(c.text), c.address) << c.text;
    }
}

TEST(SystemInfo, MemoryOfThisMachine) {
    const uint64_t total = TotalMemoryBytes();
    const uint64_t free = FreeMemoryBytes();
    // The lower bound is 16 MiB, low enough for small machines.
    EXPECT_GT(total, uint64_t{16} << 20);
    EXPECT_GT(free, 0u);
    EXPECT_LE(free, total);
}

TEST(SystemInfo, AdaptersIncludeLoopback) {
    const std::vector<NetAdapter> adapters = NetworkAdapters();
    const auto loopback = std::find_if(adapters.begin(), adapters.end(),
                                       [](const NetAdapter& a) { return a.name == L"lo"; });
    // This has to be an ASSERT, since the lines below dereference the iterator.
    ASSERT_NE(loopback, adapters.end());
    const std::pair<std::wstring, std::wstring> address{L"127.0.0.1", L"255.0.0.0"};
    // The address is searched for among the others, because the loopback interface may carry more
    // than this one.
    EXPECT_NE(std::find(loopback->addresses.begin(), loopback->addresses.end(), address),
              loopback->addresses.end());
    EXPECT_EQ(loopback->hardwareAddress, (std::array<uint8_t, 6>{}));
    EXPECT_TRUE(loopback->gateway.empty());
    EXPECT_FALSE(loopback->dhcp);
    // Each name may appear once, so an interface with several addresses has to keep them all in
    // one entry.
    for (const NetAdapter& adapter : adapters) {
        EXPECT_EQ(std::count_if(adapters.begin(), adapters.end(),
                                [&](const NetAdapter& a) { return a.name == adapter.name; }),
                  1)
            << EncodeUtf8(adapter.name);
    }
}

}  // namespace
}  // namespace plat
