#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

// The device under test as a scenario describes it: plain values, checked by the loader and
// turned into models when the hardware is built.

// Winding connections, numbered as the program's connection kinds.
enum class Connection : uint8_t { Y, Yn, D, Z, Zn, Single };

enum class Material : uint8_t { Copper, Aluminium };

// The winding a tap changer regulates.
enum class RegulatedWinding : uint8_t { Hv, Lv };

// A tap changer on the regulated winding: at position p its string has
// 1 + (nominal - p) x step % of its nominal turns, or the share positionVolts[p - 1] / rated
// voltage where that list is given, and (nominal - p) x ohmsPerStep more resistance.
struct TapParams {
    int positions = 1;
    int nominal = 1;
    double stepPercent = 0.0;
    double ohmsPerStep = 0.0;
    RegulatedWinding winding = RegulatedWinding::Hv;
    // On load: a motor drive and a diverter with transition resistors; otherwise an off-circuit
    // changer that the operator turns by hand with no current flowing.
    bool onLoad = true;
    // From a raise or lower pulse to the diverter's switching.
    double motorDelaySeconds = 4.5;
    double transitionOhms = 3.0;
    // Above 0: a faulty diverter that opens the winding for this long instead of bridging.
    double interruptionMs = 0.0;
    // The regulated winding's voltage at each position, in order: a ratio reference's taps
    // follow no fixed step. Empty: the steps above.
    std::vector<double> positionVolts;
};

// The regulated winding's voltage at a tap position (1..positions), from its rated voltage at
// the nominal position.
[[nodiscard]] inline double PositionVolts(const TapParams& tap, double ratedVolts, int position) {
    if (!tap.positionVolts.empty()) {
        return tap.positionVolts.at(static_cast<std::size_t>(position - 1));
    }
    return ratedVolts * (1.0 + (tap.nominal - position) * tap.stepPercent / 100.0);
}

// Magnetic parameters of a transformer core, in per unit of its rated state.
struct CoreParams {
    // Magnetising current at rated voltage, typical of a large power transformer. Its drop over
    // the HV leakage is what separates the voltage ratio from the turns ratio: about
    // i0 x uk / 2, twice that when a single outer limb is excited.
    double i0Percent = 0.1;
    // Reluctance of an outer limb's path (limb and its longer yoke) against the middle one, and
    // of the zero-sequence path (through air and tank) against a limb. Flux injected into an
    // outer limb returns about 60 % through the middle and 30 % through the far limb; into the
    // middle limb, about 45 % through each outer one.
    double outerLimbFactor = 2.0;
    double zeroSeqFactor = 10.0;
    // Flux density where saturation sets in, against the rated peak.
    double kneePu = 1.2;
    // Remanent flux at the start, a signed fraction of the rated peak; a magnitude beyond what
    // a major loop leaves is taken as that. With three limbs it sits in the first limb and
    // returns through the third.
    double remanencePu = 0.0;
};

// The thermal behaviour of a transformer with its oil.
struct ThermalParams {
    double ambientCelsius = 20.0;
    // Where the windings and the oil start (a heat run starts warm); unset, at the room's
    // temperature, where a transformer that has stood there for long is.
    std::optional<double> startWindingCelsius;
    std::optional<double> startOilCelsius;
    double windingTauSeconds = 8 * 60.0;
    double oilTauSeconds = 150 * 60.0;
    // Rated losses (W; 0 takes the windings' I^2 R at rated current and 0.1 % of the rated
    // power) and the temperature rises they give in the steady state: winding over mean oil for
    // the copper loss, mean oil over ambient for the total, core over oil for the iron loss.
    double copperLossWatts = 0.0;
    double ironLossWatts = 0.0;
    // The HV winding's part of the rated copper loss; the LV winding has the rest.
    double hvCopperShare = 0.5;
    double windingGradientK = 20.0;
    double oilRiseK = 45.0;
    double coreGradientK = 10.0;
    // External heating (the heat-run supply), its copper share, the rest into the core.
    double heatingWatts = 0.0;
    double heatingCopperShare = 0.85;
    // The transformer's outer surface (m^2) and mass (kg), which its size gives; 0 for none,
    // and then the rated losses and rises alone say how it cools.
    double surfaceSquareMetres = 0.0;
    double massKilograms = 0.0;
};

struct WindingParams {
    Connection connection = Connection::Yn;
    double ratedVolts = 0.0;  // line voltage (the winding voltage for single phase)
    double phaseOhms = 0.0;   // one winding string at the reference temperature, nominal tap
    Material material = Material::Copper;
};

struct TransformerParams {
    double ratedVa = 0.0;
    double ratedHz = 50.0;
    double ukPercent = 0.0;
    WindingParams hv;
    WindingParams lv;
    int clock = 0;
    TapParams tap;
    CoreParams core;
    ThermalParams thermal;
    double refCelsius = 20.0;  // of the winding resistances
};

// The classic resistor box: R1 between H2 and H3, R2 between X2 and X3, R3 between X1 and X0,
// joined by copper jumpers H3-X2 and X3-X1 (ohms).
struct ResistorBoxValues {
    double r1 = 0.010;
    double r2 = 0.100;
    double r3 = 1.0;
    double jumper = 0.5e-3;
};

}  // namespace sim
