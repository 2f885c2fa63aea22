// Built-in texts 6250-6260: the short-circuit impedance section of the export.
#include "foundation/LangText.h"

namespace resources {

namespace {

// Other string files use the name kTexts too. The unnamed namespace keeps each table private to
// its own file, so only the span's name has to be unique in the program.
constexpr StringTableEntry kTexts[] = {
    {6250, L"Short Circuit Impedance Measurement"},
    {6251, L"Short"},
    {6252, L"Impedance [\u03A9]"},
    {6253, L"\u03B5 [%]"},
    {6254, L"3 Phase Impedance [\u03A9]"},
    {6255, L"3 Phase \u03B5 [%]"},
    {6256, L"3 Phase Voltage [V]"},
    {6257, L"HV [V]"},
    {6258, L"LV [V]"},
    {6259, L"HV [A]"},
    {6260, L"LV [A]"},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings6250;
constinit const std::span<const StringTableEntry> kStrings6250{kTexts};

}  // namespace resources
