#pragma once

// The faults that cut a run off while it drives current into a winding, each as the simulator's
// switches that throw it and take it away. The first two are the instrument's lock.

#include <ostream>
#include <span>

namespace program_test {

struct CutOff {
    const char* name;
    const char* on;
    const char* off;
};

inline void PrintTo(const CutOff& cut, std::ostream* os) {
    *os << cut.name;
}

inline constexpr CutOff kCutOffs[] = {
    {"InterlockOpened", "interlock=open", "interlock=closed"},
    {"EmergencyButton", "emergency=pressed", "emergency=released"},
    {"SupplyFail", "fault.supply_fail=on", "fault.supply_fail=off"},
    {"SupplyFault", "fault.supply_fault=on", "fault.supply_fault=off"},
    {"OverTemperature", "fault.overtemp=on", "fault.overtemp=off"},
    {"LastingOverVoltage", "fault.ovp=sustained", "fault.ovp=off"},
};

inline constexpr std::span<const CutOff> kLockCutOffs = std::span(kCutOffs).first<2>();

}  // namespace program_test
