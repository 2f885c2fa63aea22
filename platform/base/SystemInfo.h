#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

// What the service and network dialogs show about the machine. Nothing here fails: what cannot
// be read shows as 0 or empty.

// Memory that programs can still get without swapping (MemAvailable), and all of it.
[[nodiscard]] uint64_t FreeMemoryBytes();
[[nodiscard]] uint64_t TotalMemoryBytes();

struct NetAdapter {
    std::wstring name;
    // Whether the address came from DHCP is not knowable here; always false.
    bool dhcp = false;
    // IPv4 address and mask, both dotted ("192.168.2.10", "255.255.255.0").
    std::vector<std::pair<std::wstring, std::wstring>> addresses;
    std::array<uint8_t, 6> hardwareAddress{};
    // The default gateway through this adapter, dotted; empty when it has none.
    std::wstring gateway;
};

// Every network interface in the order the system lists them, loopback included (callers
// filter by name).
[[nodiscard]] std::vector<NetAdapter> NetworkAdapters();

// The parsers behind the functions above, for the texts of /proc/meminfo, /proc/net/route and
// /sys/class/net/<name>/address.

// The value of a line "key:   123 kB" in bytes; nullopt when the key is missing or its value
// is not a number of kB or bytes that fits.
[[nodiscard]] std::optional<uint64_t> ParseMemInfoBytes(std::string_view memInfo,
                                                        std::string_view key);

// The default gateway of every interface that has one, dotted, by interface name. Of several
// default routes through one interface the one with the lowest metric wins. The addresses are
// read in this machine's byte order, as the kernel writes them.
[[nodiscard]] std::map<std::wstring, std::wstring> ParseDefaultGateways(std::string_view route);

// "00:1a:2b:3c:4d:5e" with or without a line end; nullopt for anything else.
[[nodiscard]] std::optional<std::array<uint8_t, 6>> ParseHardwareAddress(std::string_view text);

}  // namespace plat
