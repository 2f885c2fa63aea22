#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

namespace sim {

// The analogue side of the simulated instrument seen from its register-level models. Once per
// sample those models hand over what drives the circuit (supply regulators, AC bridge, relays,
// multiplexer, calibrator, tap-changer contacts) and take back what the converters and the
// supply readings measure. Everything behind this port (instrument wiring, fixture, device under
// test) belongs to the circuit.

// The converters' sample period, 32/240625 s: one Step of the circuit.
inline constexpr double kSampleSeconds = 32.0 / 240625.0;

// Terminal index t has the terminal code 1 << t: H0, H1, H2, H3, X0, X1, X2, X3.
inline constexpr std::size_t kTerminalCount = 8;
inline constexpr std::size_t kSupplyChannelCount = 3;  // PS1a, PS1b (stage 1), PS2a (stage 2)
inline constexpr std::size_t kOutputStageCount = 2;
inline constexpr std::size_t kRelayCount = 40;
inline constexpr std::size_t kBusCount = 4;  // B0..B3
inline constexpr std::size_t kShuntLineCount =
    2;  // line A (converter channel 2), line B (channel 3)
inline constexpr std::size_t kShuntSegmentCount = 3;  // R_a, R_b, R_c from the bus end

// How the device under test answers an operator's tap command.
enum class TapAnswer : uint8_t {
    Taken,
    NoChanger,       // the device has no tap changer
    NoSuchPosition,  // the command leads outside the changer's positions
    CurrentFlows,    // an off-circuit changer while current enters the windings
};

// Where a temperature probe sits on the transformer.
enum class ProbePosition : uint8_t {
    Ambient,
    Oil,  // top oil
    RadiatorTop,
    RadiatorBottom,
    Winding,  // HV winding
    Core,
    Others,  // away from the tank: the room
};
inline constexpr std::size_t kProbePositionCount = 7;

enum class SupplyMode : uint8_t {
    Dc,        // register 0x64 = 0x01
    AcBridge,  // register 0x64 = 0x71
};

// One DC supply channel as its regulator stands at this sample (setpoint lag applied).
struct SupplyChannelState {
    double voltageA = 0.0;    // regulator voltage a (V)
    double voltageB = 0.0;    // absorb voltage b (V): the channel sinks down to -b
    double currentC = 0.0;    // current setpoint c (A); <= 0 absorbs only
    double voltageMax = 0.0;  // min(a, U + L) of its stage while it may source, else 0
};

struct AcBridgeState {
    double generatorVolts = 0.0;  // A * sin(phase) of this sample, per side (V)
    double offsetVolts = 0.0;     // hardware offset d across the bridge (V)
    // Clip level U + L of stage 1 (- side) and stage 2 (+ side); 0 while the stage may not source.
    std::array<double, kOutputStageCount> sideLimitVolts{};
    // Current the foldback holds the bridge to: min(c0+ + c1+, c2+) (A).
    double currentLimitAmps = 0.0;
};

// The terminals a voltage input is switched to; -1 while that side of the input is open.
struct VoltageInputSelection {
    int8_t plusTerminal = -1;
    int8_t minusTerminal = -1;
};

struct CircuitInputs {
    int64_t sampleIndex = 0;
    SupplyMode mode = SupplyMode::Dc;
    std::array<SupplyChannelState, kSupplyChannelCount> channels{};
    AcBridgeState ac{};
    uint64_t relayImage = 0;  // bit r = relay r closed, r < kRelayCount
    bool rangeBit = false;    // register 0x62 bit 4
    // Raised whenever the relay image or the range bit changes, so the circuit can key its
    // cached topology on it.
    uint64_t topologyVersion = 0;
    // Voltage inputs of converter channels 0 (HV pair) and 1 (LV pair).
    std::array<VoltageInputSelection, 2> voltageInputs{};
    bool calibratorOn = false;
    double calibratorVolts = 0.0;  // instantaneous open-circuit value of the reference source
    bool raiseContact = false;     // tap-changer raise contact closed
    bool lowerContact = false;     // tap-changer lower contact closed
};

struct CircuitOutputs {
    // Sense-side voltage of every terminal against the instrument's earth, as the 1 MOhm
    // inputs see it (V).
    std::array<double, kTerminalCount> terminalVolts{};
    // Current through each measuring shunt segment (A), positive while a supply output sources
    // current through that line; a bypassed segment carries about 0.
    std::array<std::array<double, kShuntSegmentCount>, kShuntLineCount> shuntAmps{};
    std::array<double, kSupplyChannelCount> channelAmps{};   // current out of the + terminal
    std::array<double, kSupplyChannelCount> channelVolts{};  // voltage delivered at the + terminal
    std::array<double, kOutputStageCount> stageAmps{};
    std::array<double, kOutputStageCount> stageVolts{};
    std::array<double, kBusCount> busVolts{};  // against the instrument common
    bool tapStepEnded = false;                 // a tap changer finished a step during this sample
    // Temperatures at the probe positions, where the device under test has a thermal model.
    bool hasTemperatures = false;
    std::array<double, kProbePositionCount> positionCelsius{};
};

class CircuitPort {
public:
    virtual ~CircuitPort() = default;

    // Advances the circuit by one sample, ending at inputs.sampleIndex. Called once for every
    // sample index, in increasing order.
    virtual void Step(const CircuitInputs& inputs, CircuitOutputs& outputs) = 0;

    // Operator actions and faults on the fixture and the device under test, between samples.
    // False where this circuit has no such part or the action is refused.
    // One tap step up (+1) or down (-1), or to a position (see TransformerModel).
    virtual TapAnswer CommandTap(int step) { return TapAnswer::NoChanger; }
    virtual TapAnswer CommandTapTo(int position) { return TapAnswer::NoChanger; }
    virtual bool SetLvShort(bool on) { return false; }
    // "standard", "classic", "classic.fast", "lv_short", "open", "cal_voltage", "cal_current".
    virtual bool SetFixture(std::string_view name) { return false; }
    // A broken current or sense conductor in the cable of terminal index t.
    virtual bool SetOpenConductor(std::size_t terminal, bool sense, bool open) { return false; }
    // Cables clamped onto the wrong terminals: each pair of terminal indices exchanged. An
    // empty list puts them right again.
    virtual bool SetSwappedCables(std::span<const std::pair<std::size_t, std::size_t>> pairs) {
        return false;
    }
    virtual void SetHeating(double watts) {}
    virtual void SetAmbient(double celsius) {}
};

// Nothing connected and no load: a channel allowed to source sits at its voltage limit, every
// current is zero and the terminals float at 0 V.
class OpenCircuit final : public CircuitPort {
public:
    void Step(const CircuitInputs& inputs, CircuitOutputs& outputs) override {
        outputs = CircuitOutputs{};
        for (std::size_t c = 0; c < kSupplyChannelCount; ++c) {
            const SupplyChannelState& channel = inputs.channels[c];
            const double volts = channel.currentC > 0.0 ? channel.voltageMax : 0.0;
            outputs.channelVolts[c] = volts;
            const std::size_t stage = c < 2 ? 0 : 1;
            if (volts > outputs.stageVolts[stage])
                outputs.stageVolts[stage] = volts;
        }
    }
};

}  // namespace sim
