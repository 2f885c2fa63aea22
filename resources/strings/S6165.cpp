// Built-in text 6165: the arbitrary-phase mark behind a vector group clock.
#include "foundation/LangText.h"

namespace resources {

namespace {

constexpr StringTableEntry kS6165Texts[] = {
    {6165, L".x\u00B0"},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings6165;
constinit const std::span<const StringTableEntry> kStrings6165{kS6165Texts};

}  // namespace resources
