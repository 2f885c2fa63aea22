// Built-in texts 1000-1999: the failures that end the start-up of the program.
#include "foundation/LangText.h"

namespace resources {

namespace {

constexpr StringTableEntry kTexts[] = {
    {1011, L"Windows sockets initialization failed."},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings1000;
constinit const std::span<const StringTableEntry> kStrings1000{kTexts};

}  // namespace resources
