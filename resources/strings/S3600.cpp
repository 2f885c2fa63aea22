// Built-in texts 3600-3699: the tap changer test's start hints, the rated power and the
// short-circuit parameter headings and the open second winding.
#include "foundation/LangText.h"

namespace resources {

namespace {

constexpr StringTableEntry kTexts[] = {
    {3611, L"Tap switching direction not defined"},
    {3619, L"Tap control sequence cannot be a single tap"},
    {3620, L"\u03B5"},
    {3621, L"Rated Power (%s)"},
    {3622, L"VA"},
    {3623, L"Test phase not defined"},
    {3624, L"Voltage"},
    {3625, L"Impedance"},
    {3626, L"Short circuit parameters"},
    {3627, L"Second winding not short-circuited ! The measured data are not stored !"},
    // The program's own text: the tap control winding has no tap changer of two taps or more,
    // as after a remote hand-over, whose definition carries no tap changer.
    {3628, L"No tap changer defined ! Define it under Definition or load the test again."},
};

}  // namespace

extern const std::span<const StringTableEntry> kStrings3600;
constinit const std::span<const StringTableEntry> kStrings3600{kTexts};

}  // namespace resources
