/*
 * Reads memory sizes and network adapters from the Linux proc and sys files and from getifaddrs.
 * The Parse functions work on text alone; the functions that read the files hand the text to them.
 * A file that cannot be read does not stop the rest: a memory size becomes 0, and an adapter keeps
 * the value it started with. NetworkAdapters builds its list from getifaddrs first, then fills in
 * hardware address and gateway by adapter name.
 */
#include "platform/base/SystemInfo.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/route.h>
#include <netinet/in.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>

#include "platform/base/Files.h"
#include "platform/base/TextCodec.h"

namespace plat {
namespace {

constexpr std::string_view kSpaces = " \t";

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Splits at runs of blanks; the route table pads its columns with tabs and spaces.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (size_t start = line.find_first_not_of(kSpaces); start != std::string_view::npos;) {
        // The last column may have no blank after it; the search then gives npos, which is cut to
        // the line's length.
        const size_t end = std::min(line.find_first_of(kSpaces, start), line.size());
        fields.push_back(line.substr(start, end - start));
        start = line.find_first_not_of(kSpaces, end);
    }
    return fields;
}

template <class T>
std::optional<T> ParseNumber(std::string_view text, int base) {
    T value{};
    const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text has to be one number that fits T: for uint8_t in base 16, "ff" gives 255,
    // while "100" and "1g" give nothing.
    if (text.empty() || err != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Calls visit(line) for every line until it returns true.
template <class Visit>
void ForEachLine(std::string_view text, Visit visit) {
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        if (visit(text.substr(0, end))) {
            return;
        }
        // For a last line without a newline, end is already the size; the cap keeps end + 1 from
        // going past it, which remove_prefix does not allow.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

std::wstring Ipv4Text(in_addr address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return DecodeUtf8(text);
}

std::wstring Ipv4Text(const sockaddr* address) {
    if (address == nullptr || address->sa_family != AF_INET) {
        return L"0.0.0.0";
    }
    return Ipv4Text(reinterpret_cast<const sockaddr_in*>(address)->sin_addr);
}

uint64_t MemInfoBytes(std::string_view key) {
    const Result<std::string> memInfo = ReadFile("/proc/meminfo");
    return memInfo ? ParseMemInfoBytes(*memInfo, key).value_or(0) : 0;
}

}  // namespace

std::optional<uint64_t> ParseMemInfoBytes(std::string_view memInfo, std::string_view key) {
    std::optional<uint64_t> bytes;
    ForEachLine(memInfo, [&](std::string_view line) {
        // The colon has to follow the key at once, so "Mem" does not match the line "MemTotal:".
        if (!line.starts_with(key) || line.substr(key.size(), 1) != ":") {
            return false;
        }
        std::string_view value = Trim(line.substr(key.size() + 1));
        uint64_t scale = 1;
        // "2048 kB" is cut to "2048" and gives 2048 * 1024 = 2097152 bytes.
        if (value.ends_with("kB")) {
            value = Trim(value.substr(0, value.size() - 2));
            scale = 1024;
        }
        const std::optional<uint64_t> number = ParseNumber<uint64_t>(value, 10);
        // Checked by division before multiplying, since the product could wrap round. The search
        // ends at this line either way, so a number that fails leaves the result empty.
        if (number && *number <= std::numeric_limits<uint64_t>::max() / scale) {
            bytes = *number * scale;
        }
        return true;
    });
    return bytes;
}

std::map<std::wstring, std::wstring> ParseDefaultGateways(std::string_view route) {
    struct Best {
        uint32_t metric = 0;
        in_addr gateway{};
    };
    std::map<std::wstring, Best> best;
    ForEachLine(route, [&](std::string_view line) {
        // Iface Destination Gateway Flags RefCnt Use Metric Mask ...; the header line fails the
        // number checks below.
        const std::vector<std::string_view> fields = Fields(line);
        if (fields.size() < 8) {
            return false;
        }
        const auto destination = ParseNumber<uint32_t>(fields[1], 16);
        const auto gateway = ParseNumber<uint32_t>(fields[2], 16);
        const auto flags = ParseNumber<uint32_t>(fields[3], 16);
        const auto metric = ParseNumber<uint32_t>(fields[6], 10);
        const auto mask = ParseNumber<uint32_t>(fields[7], 16);
        // A default route has destination and mask both 0. It also has to be up and lead through a
        // gateway, so both flags are required, not just one of them.
        if (!destination || !gateway || !flags || !metric || !mask || *destination != 0 ||
            *mask != 0 || (*flags & (RTF_UP | RTF_GATEWAY)) != (RTF_UP | RTF_GATEWAY)) {
            return false;
        }
        const std::wstring name = DecodeUtf8(fields[0]);
        const auto known = best.find(name);
        // The lowest metric wins, and on a tie the earlier line stays: with 600 and then 100 for
        // one interface, the second replaces the first.
        if (known == best.end() || *metric < known->second.metric) {
            // The table prints the address as the number its network-order bytes make in memory,
            // so it goes back in unswapped: on a little-endian machine "0101A8C0" is 192.168.1.1.
            best[name] = Best{*metric, in_addr{*gateway}};
        }
        return false;
    });
    std::map<std::wstring, std::wstring> gateways;
    for (const auto& [name, chosen] : best) {
        gateways[name] = Ipv4Text(chosen.gateway);
    }
    return gateways;
}

std::optional<std::array<uint8_t, 6>> ParseHardwareAddress(std::string_view text) {
    if (text.ends_with('\n')) {
        text.remove_suffix(1);
    }
    // Six octets of two digits with five colons between them make 17 characters; a text of any
    // other length gives nothing.
    constexpr size_t kLength = 6 * 3 - 1;
    if (text.size() != kLength) {
        return std::nullopt;
    }
    std::array<uint8_t, 6> address{};
    for (size_t i = 0; i < address.size(); ++i) {
        const std::string_view octet = text.substr(i * 3, 2);
        const auto value = ParseNumber<uint8_t>(octet, 16);
        // No colon follows the sixth octet, and looking for one would read past the end of the
        // text.
        if (!value || (i + 1 < address.size() && text[i * 3 + 2] != ':')) {
            return std::nullopt;
        }
        address[i] = *value;
    }
    return address;
}

// MemAvailable is the kernel's estimate of what new programs can get without swapping, so it
// counts reclaimable cache as well as unused memory.
uint64_t FreeMemoryBytes() {
    return MemInfoBytes("MemAvailable");
}

uint64_t TotalMemoryBytes() {
    return MemInfoBytes("MemTotal");
}

std::vector<NetAdapter> NetworkAdapters() {
    std::vector<NetAdapter> adapters;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return adapters;
    }
    const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owner(list, freeifaddrs);
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        const std::wstring name = DecodeUtf8(entry->ifa_name);
        // getifaddrs gives an entry per address, so an interface can come up several times;
        // entries of the same name are gathered in one adapter.
        auto adapter = std::find_if(adapters.begin(), adapters.end(),
                                    [&](const NetAdapter& known) { return known.name == name; });
        if (adapter == adapters.end()) {
            adapter = adapters.insert(adapters.end(), NetAdapter{});
            adapter->name = name;
        }
        // The adapter has been added by now, so an interface without an IPv4 address is listed
        // too.
        if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET) {
            adapter->addresses.emplace_back(Ipv4Text(entry->ifa_addr),
                                            Ipv4Text(entry->ifa_netmask));
        }
    }
    const Result<std::string> route = ReadFile("/proc/net/route");
    const std::map<std::wstring, std::wstring> gateways =
        route ? ParseDefaultGateways(*route) : std::map<std::wstring, std::wstring>{};
    for (NetAdapter& adapter : adapters) {
        const std::string name = EncodeUtf8(adapter.name);
        if (const Result<std::string> address = ReadFile("/sys/class/net/" + name + "/address")) {
            adapter.hardwareAddress =
                ParseHardwareAddress(*address).value_or(adapter.hardwareAddress);
        }
        if (const auto gateway = gateways.find(adapter.name); gateway != gateways.end()) {
            adapter.gateway = gateway->second;
        }
    }
    return adapters;
}

}  // namespace plat
