// Built-in texts 6166-6177: the winding, core and gradient columns and the step columns of the
// temperature exports.
#include "foundation/LangText.h"

namespace resources {

namespace {

constexpr StringTableEntry kS6166Texts[] = {
    {6166, L"Winding [\u00B0C]"},
    {6167, L"Core [\u00B0C]"},
    {6168, L"\u0394 Radiator Top [\u00B0C/h]"},
    {6169, L"\u0394 Radiator Bottom [\u00B0C/h]"},
    {6170, L"\u0394 Oil [\u00B0C/h]"},
    {6171, L"\u0394 Winding [\u00B0C/h]"},
    {6172, L"\u0394 Core [\u00B0C/h]"},
    {6173, L"Step1"},
    {6174, L"Step2"},
    {6175, L"\u0394T/t"},
    {6176, L"Step1 Done"},
    {6177, L"Step2 Done"},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings6166;
constinit const std::span<const StringTableEntry> kStrings6166{kS6166Texts};

}  // namespace resources
