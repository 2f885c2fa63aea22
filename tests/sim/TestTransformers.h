#pragma once

#include <string>
#include <string_view>

#include "sim/DutParams.h"

namespace sim::testing {

// The transformers the models are tried on. A 40 MVA grid transformer, 600 mOhm per HV and
// 70 mOhm per LV phase, copper, in the connection asked for.
inline TransformerParams GridTransformer(Connection hv, Connection lv, int clock, double hvVolts,
                                         double lvVolts) {
    TransformerParams params;
    params.ratedVa = 40e6;
    params.ukPercent = 12.0;
    params.hv = {hv, hvVolts, 0.600, Material::Copper};
    params.lv = {lv, lvVolts, 0.070, Material::Copper};
    params.clock = clock;
    return params;
}

// The grid transformer as YNd11, 110 kV / 21 kV.
inline TransformerParams Ynd11Grid() {
    return GridTransformer(Connection::Yn, Connection::D, 11, 110e3, 21e3);
}

// A 25 kVA single-phase transformer, copper; `scale` divides its voltages and resistances
// (10: 600 V / 23 V, 1.8 Ohm / 5.2 mOhm).
inline TransformerParams SinglePhase(double scale = 1.0) {
    TransformerParams params;
    params.ratedVa = 25e3;
    params.ukPercent = 3.5;
    params.hv = {Connection::Single, 6000.0 / scale, 18.0 / scale, Material::Copper};
    params.lv = {Connection::Single, 230.0 / scale, 0.052 / scale, Material::Copper};
    return params;
}

// Scenario texts of Dyn11 transformers, a large HV delta beside a low-resistance LV star.

// A 25 MVA 110/21 kV Dyn11 with an on-load changer: 19 positions of 1.5 %, on the HV with
// 20 mOhm a step unless `changer` says otherwise.
inline std::string Dyn11Large(int position,
                              std::string_view changer = "oltc.ohms_per_step=0.02\n") {
    return "dut=transformer\n"
           "dut.rated_va=25e6\n"
           "dut.rated_hz=50\n"
           "dut.uk_percent=11\n"
           "dut.hv.connection=d\n"
           "dut.hv.rated_v=110000\n"
           "dut.hv.phase_ohms=3.60\n"
           "dut.hv.material=copper\n"
           "dut.lv.connection=yn\n"
           "dut.lv.rated_v=21000\n"
           "dut.lv.phase_ohms=0.0440\n"
           "dut.lv.material=copper\n"
           "dut.clock=11\n"
           "dut.ref_c=20\n"
           "oltc=on_load\n"
           "oltc.positions=19\n"
           "oltc.nominal=10\n"
           "oltc.step_percent=1.5\n"
           "oltc.transition_ohms=5\n"
           "fixture=standard\n"
           "oltc.position=" +
           std::to_string(position) + "\n" + std::string(changer);
}

// A 1 MVA 10/0.4 kV Dyn11 distribution transformer with an off-circuit changer.
inline constexpr const char* kDyn11Small =
    "dut=transformer\n"
    "dut.rated_va=1e6\n"
    "dut.uk_percent=6\n"
    "dut.hv.connection=d\n"
    "dut.hv.rated_v=10000\n"
    "dut.hv.phase_ohms=3.10\n"
    "dut.lv.connection=yn\n"
    "dut.lv.rated_v=400\n"
    "dut.lv.phase_ohms=0.00125\n"
    "dut.clock=11\n"
    "oltc=off_circuit\n"
    "oltc.positions=5\n"
    "oltc.nominal=3\n"
    "oltc.position=2\n"
    "oltc.step_percent=2.5\n"
    "oltc.ohms_per_step=0.08\n";

}  // namespace sim::testing
