// Built-in texts 6004-6021: the device-under-test section of the export.
#include "foundation/LangText.h"

namespace resources {

namespace {

// A text's place in the table is not its distance from the first id: 6011 is absent, so 6012
// stands at index 7 and not at 8. Find a text by the id in its entry.
constexpr StringTableEntry kS6004Texts[] = {
    {6004, L"DUT General"},
    {6005, L"Seria lNumber"},
    {6006, L"Type"},
    {6007, L"OLTC Serial Number"},
    {6008, L"OLTC Driver Number"},
    {6009, L"Notes"},
    {6010, L"DUT Specification"},
    {6012, L"Winding"},
    {6013, L"Terminal"},
    {6014, L"Connection"},
    {6015, L"Vector Group"},
    {6016, L"Nominal Voltage"},
    {6017, L"Wire Material"},
    {6018, L"Taps"},
    {6019, L"Name"},
    {6020, L"Nominal"},
    {6021, L"Voltage [V]"},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings6004;
constinit const std::span<const StringTableEntry> kStrings6004{kS6004Texts};

}  // namespace resources
