#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/Scenario.h"

namespace sim {
namespace {

// The built-in scenarios, in the scenario file format; scenarios/<name>.scn holds the same
// lines with comments.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kPresets{{
    {"ynd11_oltc",
     "dut=transformer\n"
     "dut.rated_va=40e6\n"
     "dut.rated_hz=50\n"
     "dut.uk_percent=12\n"
     "dut.hv.connection=yn\n"
     "dut.hv.rated_v=110000\n"
     "dut.hv.phase_ohms=0.600\n"
     "dut.hv.material=copper\n"
     "dut.lv.connection=d\n"
     "dut.lv.rated_v=21000\n"
     "dut.lv.phase_ohms=0.070\n"
     "dut.lv.material=copper\n"
     "dut.clock=11\n"
     "dut.ref_c=20\n"
     "core.remanence=0.6\n"
     "oltc=on_load\n"
     "oltc.positions=17\n"
     "oltc.nominal=9\n"
     "oltc.position=9\n"
     "oltc.step_percent=1.25\n"
     "oltc.ohms_per_step=0.0085\n"
     "oltc.transition_ohms=3\n"
     "fixture=standard\n"},
    {"dyn5_dist",
     "dut=transformer\n"
     "dut.rated_va=630e3\n"
     "dut.rated_hz=50\n"
     "dut.uk_percent=4\n"
     "dut.hv.connection=d\n"
     "dut.hv.rated_v=20000\n"
     "dut.hv.phase_ohms=9.80\n"
     "dut.hv.material=copper\n"
     "dut.lv.connection=yn\n"
     "dut.lv.rated_v=400\n"
     "dut.lv.phase_ohms=0.001310\n"
     "dut.lv.material=aluminium\n"
     "dut.clock=5\n"
     "dut.ref_c=20\n"
     "oltc=off_circuit\n"
     "oltc.positions=5\n"
     "oltc.nominal=3\n"
     "oltc.position=3\n"
     "oltc.step_percent=2.5\n"
     "fixture=standard\n"},
    {"single_phase",
     "dut=transformer\n"
     "dut.rated_va=25e3\n"
     "dut.rated_hz=50\n"
     "dut.uk_percent=3.5\n"
     "dut.hv.connection=single\n"
     "dut.hv.rated_v=6000\n"
     "dut.hv.phase_ohms=18.0\n"
     "dut.hv.material=copper\n"
     "dut.lv.connection=single\n"
     "dut.lv.rated_v=230\n"
     "dut.lv.phase_ohms=0.052\n"
     "dut.lv.material=copper\n"
     "dut.clock=0\n"
     "dut.ref_c=20\n"
     "fixture=standard\n"},
    {"resistor_box",
     "dut=resistor_box\n"
     "dut.r1=0.010000\n"
     "dut.r2=0.10000\n"
     "dut.r3=1.0000\n"
     "fixture=classic\n"},
    {"no_dut",
     "dut=none\n"
     "fixture=open\n"},
    {"cal_voltage",
     "dut=none\n"
     "fixture=cal_voltage\n"},
    {"cal_current",
     "dut=none\n"
     "fixture=cal_current\n"},
}};

}  // namespace

std::vector<std::string_view> PresetNames() {
    std::vector<std::string_view> names;
    names.reserve(kPresets.size());
    for (const auto& [name, text] : kPresets)
        names.push_back(name);
    return names;
}

std::string_view PresetText(std::string_view name) {
    for (const auto& [preset, text] : kPresets) {
        if (preset == name)
            return text;
    }
    return {};
}

}  // namespace sim
