#pragma once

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

}  // namespace sim::testing
