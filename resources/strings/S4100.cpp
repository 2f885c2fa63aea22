// Built-in texts 4100-4149: the test report's rules, the reasons a value is not assessed, and
// what the report says about its limits file.
#include "foundation/LangText.h"

namespace resources {

namespace {

// Each entry carries its own id, so the numbers may skip, as from 4116 to 4120. In 4120 the
// arguments are three texts (file, key, value) and then a number, and its %% comes out as one
// percent sign. 4101 and 4102 are plain texts: used as a format, their single % would begin a
// conversion.
constexpr StringTableEntry kS4100Texts[] = {
    {4100, L"Turns ratio"},
    {4101, L"Short-circuit impedance, declared at least 10 %"},
    {4102, L"Short-circuit impedance, declared below 10 %"},
    {4103, L"Vector group"},
    {4104, L"Winding resistance, phases against their mean"},
    {4105, L"Winding resistance against the earlier test"},
    {4106, L"Turns ratio against the earlier test"},
    {4107, L"Short-circuit impedance against the earlier test"},
    {4108, L"Practice"},
    {4109, L"As declared"},
    {4110, L"No declared ratio"},
    {4111, L"No declared impedance"},
    {4112, L"No declared vector group"},
    {4113, L"Fewer than two phases measured"},
    {4114, L"Not measured"},
    {4115, L"No value in the earlier test"},
    {4116, L"No winding temperature to bring it to the reference temperature"},
    {4120,
     L"Limits file %s: %s=%s is not a limit in per cent above 0 and up to 100; the default "
     L"of %g %% is used."},
    {4121, L"Limits file %s: the key %s is not known and is ignored."},
    {4122, L"Limits file %s: %s is given again; the first one counts."},
    {4123, L"Limits file %s: the line \"%s\" is not key=value and is ignored."},
    {4124, L"Limits file %s cannot be read (%s); the default limits are used."},
};

}  // namespace

// A const variable at namespace scope has internal linkage by default; this declaration gives the
// definition below external linkage.
extern const std::span<const StringTableEntry> kStrings4100;
// The span only points to the table, which has static storage duration and so outlives its
// readers.
constinit const std::span<const StringTableEntry> kStrings4100{kS4100Texts};

}  // namespace resources
