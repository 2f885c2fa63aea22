#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/BoardServices.h"
#include "foundation/TextUtil.h"
#include "fuzz/FuzzRoot.h"
#include "platform/base/HostServices.h"
#include "platform/base/Registry.h"
#include "platform/base/TextCodec.h"

// Input: the registry store, where the board keeps its TCP/IP settings, and as plain lines the
// addresses a person types into the network dialog. The dialog's address check and the host's
// check of the settings agree: the host takes no address the dialog would refuse. Settings read
// from the registry write back and read again unchanged.

namespace {

using fuzz::Require;

// Four parts separated by '.', each of 1 to 3 ASCII digits with a value of at most 255.
bool IsDottedQuad(std::wstring_view text) {
    int parts = 0;
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(text.find(L'.', start), text.size());
        const std::wstring_view part = text.substr(start, end - start);
        if (part.empty() || part.size() > 3 ||
            part.find_first_not_of(L"0123456789") != std::wstring_view::npos) {
            return false;
        }
        int value = 0;
        for (const wchar_t digit : part) {
            value = value * 10 + (digit - L'0');
        }
        if (value > 255 || ++parts > 4) {
            return false;
        }
        if (end == text.size()) {
            return parts == 4;
        }
        start = end + 1;
    }
}

void CheckAddress(std::wstring_view text) {
    Require(IsValidIPv4(text) == IsDottedQuad(text));
}

// What the host accepts with DHCP off, the dialog accepts too.
void CheckSettings(const plat::NetworkSettings& settings) {
    CheckAddress(settings.ip);
    CheckAddress(settings.mask);
    CheckAddress(settings.gateway);
    plat::NetworkSettings manual = settings;
    manual.dhcp = false;
    if (plat::CheckNetworkSettings(manual).ok()) {
        Require(IsValidIPv4(manual.ip) && IsValidIPv4(manual.mask));
        Require(manual.gateway.empty() || IsValidIPv4(manual.gateway));
    }
}

bool operator==(const plat::NetworkSettings& a, const plat::NetworkSettings& b) {
    return a.dhcp == b.dhcp && a.ip == b.ip && a.mask == b.mask && a.gateway == b.gateway;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::wstring text = plat::DecodeUtf8(input);
    std::wstring_view rest = text;
    std::wstring line;
    for (bool more = true; more;) {
        more = ReadUnicodeLine(rest, line);
        CheckSettings({.dhcp = false, .ip = line, .mask = L"255.255.255.0", .gateway = line});
        CheckSettings({.dhcp = false, .ip = L"10.0.0.1", .mask = line, .gateway = L""});
    }

    plat::Registry registry{std::filesystem::path()};
    if (!registry.LoadText(input).ok()) {
        return 0;
    }
    const plat::RegistryScope scope(registry);
    const int saved = g_nBoardType;
    g_nBoardType = DetectBoardType();
    if (g_nBoardType == 0) {
        g_nBoardType = 1 + static_cast<int>(size % 2);
    }
    plat::NetworkSettings settings;
    if (ReadTcpIpSettings(settings)) {
        CheckSettings(settings);
        constexpr size_t kMaxText = 98;
        const bool fits = settings.ip.size() <= kMaxText && settings.mask.size() <= kMaxText &&
                          settings.gateway.size() <= kMaxText;
        Require(WriteTcpIpSettings(settings) == fits);
        plat::NetworkSettings again;
        Require(ReadTcpIpSettings(again));
        Require(!fits || again == settings);
    }
    g_nBoardType = saved;
    return 0;
}
