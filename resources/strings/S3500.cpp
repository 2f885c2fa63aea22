// Built-in texts 3500-3599: the cooling-curve graph.
#include "foundation/LangText.h"

namespace resources {

namespace {

constexpr StringTableEntry kS3500Texts[] = {
    {3500, L"Started %s, %s; Storage Interval %s"},
    {3501, L"Time"},
    {3502, L"Resistance [\u03A9]"},
    {3503, L"Time [m]"},
    {3504, L"Time [h]"},
    // The program's own text: the cooling curves a graph leaves out, by their series' names.
    {3505, L"Not drawn (the actual tap only, three a winding): %s"},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings3500;
constinit const std::span<const StringTableEntry> kStrings3500{kS3500Texts};

}  // namespace resources
