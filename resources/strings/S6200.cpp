// Built-in texts 6200-6217: the tap changer test's export banner and row headings.
#include "foundation/LangText.h"

namespace resources {

namespace {

// The headings before and after the tap change run in the same order, voltage, current and
// resistance, three ids apart: 6208 before pairs with 6211 after. The corrected resistances do not
// follow that step; they are neighbours, 6216 and 6217. No entries exist for 6202 to 6205.
constexpr StringTableEntry kS6200Texts[] = {
    {6200, L"Tap Changer Measurement"},
    {6201, L"Tap Transition / Connection"},
    {6206, L"Static Voltage Before Tap Change [V]"},
    {6207, L"Static Current Before Tap Change [A]"},
    {6208, L"Static Resistance Before Tap Change [\u03A9]"},
    {6209, L"Static Voltage After Tap Change [V]"},
    {6210, L"Static Current After Tap Change [A]"},
    {6211, L"Static Resistance After Tap Change [\u03A9]"},
    {6212, L"tFall [mS]"},
    {6213, L"tRise [mS]"},
    {6214, L"Delta"},
    {6215, L"Temperature [\u00B0C]"},
    {6216, L"Corr. Static Resistance Before Tap Change [\u03A9]"},
    {6217, L"Corr. Static Resistance After Tap Change [\u03A9]"},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings6200;
constinit const std::span<const StringTableEntry> kStrings6200{kS6200Texts};

}  // namespace resources
