// Built-in texts 6034-6041: the resistance section of the export.
#include "foundation/LangText.h"

namespace resources {

namespace {

// The degree and ohm signs are written as escapes, so these texts do not depend on the encoding in
// which the source is saved or read.
constexpr StringTableEntry kS6034Texts[] = {
    {6034, L"Resistance Measurement"},
    {6035, L"Correction Temperature"},
    {6036, L"Time"},
    {6037, L"Description"},
    {6038, L"Current [A]"},
    {6039, L"Temperature [\u00B0C]"},
    {6040, L"Resistance [\u03A9]"},
    {6041, L"Corr. Resisance [\u03A9]"},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings6034;
constinit const std::span<const StringTableEntry> kStrings6034{kS6034Texts};

}  // namespace resources
