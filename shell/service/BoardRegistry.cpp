/*
 * Writes two fixed tables of values into the installed registry. Each row names its root, key,
 * value name and value, and says what happens when the key is absent. WriteRows takes a table from
 * top to bottom through WriteRow and stops at the first failure, whose message becomes the result;
 * the two public functions only choose the table. Rows written before a failure stay written, and
 * since the values are constants, running a table again sets the same ones.
 */
#include "shell/service/BoardRegistry.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "platform/base/Registry.h"
#include "platform/base/TextCodec.h"

namespace {

using plat::RegRoot;

// Create makes an absent key and then writes the value; Skip leaves the key absent and counts the
// row as done.
enum class Missing { Create, Skip };
// An empty tag: as an alternative of Value it asks for removal, which neither the number 0 nor an
// empty text could express.
struct Deleted {};
using Value = std::variant<uint32_t, std::wstring_view, Deleted>;

// Key, name and text are views that own nothing. The tables fill them from string literals, which
// live as long as the program; a row built from a temporary string would dangle.
struct Row {
    RegRoot root;
    std::wstring_view key;
    Missing missing;
    std::wstring_view name;
    Value value;
};

constexpr RegRoot kMachine = RegRoot::LocalMachine;
constexpr RegRoot kUser = RegRoot::CurrentUser;
constexpr Missing kCreate = Missing::Create;
constexpr Missing kSkip = Missing::Skip;

// 1033 is 0x0409, the same language number that ends the layout name below. One is stored as a
// number and the other as text, as the type picks the alternative of Value.
constexpr uint32_t kUsEnglish = 1033;
constexpr std::wstring_view kUsLayout = L"00000409";

const Row kKeyboardRows[] = {
    {kUser, L"keyboard layout\\Preload", kCreate, L"Default", kUsLayout},
    {kUser, L"keyboard layout\\Preload\\1", kCreate, L"Default", kUsLayout},
    {kUser, L"MUI", kCreate, L"CurLang", kUsEnglish},
};

constexpr std::wstring_view kLcd = L"Drivers\\Display\\LCD\\Mode20";
// The rows of this key only remove values; the key itself stays.
constexpr std::wstring_view kEhci = L"Drivers\\Builtin\\EHCI";
constexpr std::wstring_view kAin = L"Drivers\\Builtin\\AIN0";
constexpr std::wstring_view kFolders = L"System\\Explorer\\Shell Folders";
constexpr std::wstring_view kGwe = L"System\\GWE";
constexpr std::wstring_view kTcpIp = L"\\Comm\\ETHNETA1\\Parms\\TcpIp";

// Numbers need their u suffix: a plain int would be a narrowing conversion to uint32_t, which
// std::variant refuses. Rows run in the order given, so the first row of a created key makes it
// and the later ones find it.
const Row kSystemRows[] = {
    {kMachine, kLcd, kCreate, L"name", L"DataImage FG0700M0DSSWNGT1"},
    {kMachine, kLcd, kCreate, L"EFW", 8u},
    {kMachine, kLcd, kCreate, L"BFW", 4u},
    {kMachine, kLcd, kCreate, L"msignal", 2u},
    {kMachine, kLcd, kCreate, L"rows", 480u},
    {kMachine, kLcd, kCreate, L"LPP", 480u},
    {kMachine, kLcd, kCreate, L"width", 115u},
    {kMachine, kLcd, kCreate, L"height", 86u},
    {kMachine, kLcd, kCreate, L"contrastenable", 0u},
    {kMachine, kLcd, kCreate, L"contrastvalue", 0u},
    {kMachine, kLcd, kCreate, L"type", 6u},
    {kMachine, kLcd, kCreate, L"config", 0x700000u},
    {kMachine, kLcd, kCreate, L"columns", 800u},
    {kMachine, kLcd, kCreate, L"PPL", 800u},
    {kMachine, kLcd, kCreate, L"HSW", 32u},
    {kMachine, kLcd, kCreate, L"bpp", 16u},
    {kMachine, kLcd, kCreate, L"lcdclk", 25000000u},
    {kMachine, kLcd, kCreate, L"vsw", 2u},
    {kMachine, kLcd, kCreate, L"BLW", 60u},
    {kMachine, kLcd, kCreate, L"ELW", 40u},
    {kMachine, kLcd, kCreate, L"EnableCursor", 1u},
    {kMachine, L"Drivers\\Builtin\\usbfn", kSkip, L"Speed", 1u},
    {kMachine, kEhci, kSkip, L"InterfaceType", Deleted{}},
    {kMachine, kEhci, kSkip, L"Prefix", Deleted{}},
    {kMachine, kEhci, kSkip, L"Dll", Deleted{}},
    {kMachine, kEhci, kSkip, L"Index", Deleted{}},
    {kMachine, kEhci, kSkip, L"Order", Deleted{}},
    {kMachine, kEhci, kSkip, L"Irq", Deleted{}},
    {kMachine, kEhci, kSkip, L"MemBase", Deleted{}},
    {kMachine, kEhci, kSkip, L"MemLen", Deleted{}},
    {kMachine, kEhci, kSkip, L"UseExistingSettings", Deleted{}},
    {kMachine, kEhci, kSkip, L"HcdCapability", Deleted{}},
    {kMachine, kEhci, kSkip, L"IntThreshCtrl", Deleted{}},
    {kMachine, kAin, kCreate, L"Prefix", L"AIN"},
    {kMachine, kAin, kCreate, L"DLL", L"Analogin.dll"},
    {kMachine, kAin, kCreate, L"Order", 82u},
    {kMachine, kAin, kCreate, L"Index", 0u},
    {kMachine, kAin, kCreate, L"Ioctl", 4u},
    {kMachine, kAin, kCreate, L"FriendlyName", L"AIN for NetDCU"},
    {kMachine, kAin, kCreate, L"Channel", 16u},
    {kMachine, L"Explorer\\Desktop", kSkip, L"{000214A1-0000-0000-C000-000000000046}", Deleted{}},
    {kMachine, kFolders, kSkip, L"Desktop", L"\\FFSDISK\\Desktop"},
    {kMachine, kFolders, kSkip, L"Program Files", L"\\FFSDISK\\Program Files"},
    {kMachine, kFolders, kSkip, L"Fonts", L"\\FFSDISK\\Fonts"},
    {kUser, L"ControlPanel\\Desktop", kSkip, L"wallpaper", L"\\FFSDISK\\bg7405-8.bmp"},
    {kUser, L"ControlPanel\\Volume", kSkip, L"Volume", 0xFFFFFFFFu},
    {kMachine, L"SOFTWARE\\Microsoft\\Shell\\OnTop", kCreate, L"", 0u},
    {kMachine, kGwe, kSkip, L"cxVScr", 40u},
    {kMachine, kGwe, kSkip, L"cyVScr", 60u},
    {kMachine, kGwe, kSkip, L"cxHScr", 60u},
    {kMachine, kGwe, kSkip, L"cyHScr", 40u},
    {kMachine, kTcpIp, kSkip, L"EnableDHCP", 0u},
    {kMachine, kTcpIp, kSkip, L"IpAddress", L"192.168.1.100"},
    {kMachine, kTcpIp, kSkip, L"Subnetmask", L"255.255.255.0"},
    {kMachine, kTcpIp, kSkip, L"DefaultGateway", L"192.168.1.1"},
};

// Settles the key first and then writes by the type of the value. A network row on a board without
// that key returns Ok with nothing written.
plat::Status WriteRow(plat::Registry& registry, const Row& row) {
    if (!registry.KeyExists(row.root, row.key)) {
        if (row.missing == Missing::Skip) {
            return plat::Status::Ok();
        }
        // When the key can't be made, its value is not attempted and the cause goes up to
        // WriteRows.
        if (plat::Status created = registry.CreateKey(row.root, row.key); !created) {
            return created;
        }
    }
    // get_if gives null for any other alternative, so after the two tests only Deleted is left. A
    // further type added to Value needs its own branch here, or its rows would delete.
    if (const auto* number = std::get_if<uint32_t>(&row.value)) {
        return registry.SetDword(row.root, row.key, row.name, *number);
    }
    if (const auto* text = std::get_if<std::wstring_view>(&row.value)) {
        return registry.SetString(row.root, row.key, row.name, *text);
    }
    // A value that is not there is as good as deleted.
    return registry.Get(row.root, row.key, row.name)
               ? registry.DeleteValue(row.root, row.key, row.name)
               : plat::Status::Ok();
}

std::wstring WriteRows(std::span<const Row> rows) {
    plat::Registry& registry = plat::TheRegistry();
    for (const Row& row : rows) {
        // Nothing is rolled back: if the tenth row fails, the first nine stay and the rest are not
        // tried.
        if (plat::Status written = WriteRow(registry, row); !written) {
            return plat::DecodeUtf8(written.error().message);
        }
    }
    // The empty text is the only sign of success.
    return {};
}

}  // namespace

std::wstring WriteKeyboardLayout() {
    return WriteRows(kKeyboardRows);
}

// An empty result also covers skipped rows, so it doesn't prove that each value is in the
// registry.
std::wstring WriteSystemRegistry() {
    return WriteRows(kSystemRows);
}
