#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Clock.h"
#include "sim/CircuitPort.h"
#include "sim/ControlPanel.h"
#include "sim/DutParams.h"
#include "sim/Hardware.h"
#include "sim/HardwareConfig.h"

namespace sim {

enum class DutKind : uint8_t { None, ResistorBox, Transformer };

// The fixtures a scenario may name.
enum class FixtureKind : uint8_t {
    Standard,
    Classic,
    ClassicFast,
    LvShort,
    Open,
    CalVoltage,
    CalCurrent,
};

enum class TapChangerKind : uint8_t { None, OnLoad, OffCircuit };

// The tap changer's motion and diverter. The static part (positions, step, resistance per
// step) lives in the transformer's TapParams.
struct TapChangerParams {
    TapChangerKind kind = TapChangerKind::None;
    int position = 1;             // where the changer stands at start
    double transitionOhms = 0.0;  // R_t of the diverter
    double motorDelaySeconds = 4.5;
    double interruptionMs = 0.0;  // fault: an open transition of this length, 0 none
};

// The core's saturation and remanence, beyond its magnetising current.
struct CoreSaturationParams {
    double kneeRatio = 1.25;  // B_sat / B_nom
    double remanence = 0.0;   // initial remanent flux as a signed fraction of the nominal flux
};

// A validated scenario: the simulated instrument's settings, the device under test, the fixture
// and the switches that stand at start. Built by LoadScenario, never changed afterwards.
struct Scenario {
    std::string name;  // the preset's name or the file's path
    uint64_t seed = 1;
    NoiseProfile noise = NoiseProfile::Realistic;
    Pacing pacing = Pacing::Program;
    int revision = 5;
    std::array<double, 4> converterGainErrors{};
    double acOffsetVolts = 0.05;
    double ambientCelsius = 20.0;
    DutKind dut = DutKind::None;
    ResistorBoxValues resistorBox;
    TransformerParams transformer;
    TapChangerParams tapChanger;
    CoreSaturationParams saturation;
    FixtureKind fixture = FixtureKind::Standard;
    bool lvShortNeutral = false;
    // Probe, node and fault switches in file order, applied once the hardware is built.
    std::vector<SwitchRequest> switches;

    [[nodiscard]] HardwareConfig MakeHardwareConfig() const;
};

// The outcome of a load: the scenario, or why not (naming key and line).
struct ScenarioResult {
    std::shared_ptr<const Scenario> scenario;
    std::string error;
};

// Built-in presets, by name: every scenario file of the tree's scenarios/ folder, compiled in
// under its file name without ".scn" (ynd11_oltc, ynd11_temp_rise, dyn5_dist, resistor_box, ...).
[[nodiscard]] std::vector<std::string_view> PresetNames();
// The text of a preset, in the scenario file format; empty for an unknown name.
[[nodiscard]] std::string_view PresetText(std::string_view name);

// Scenario text as read from a file: UTF-16LE behind FF FE, else 8-bit. `origin` names it in
// messages and in the scenario it gives. Lines are key=value with keys in any case, "#" comment
// lines and trailing "# comments"; preset=NAME loads a preset first, which the file's lines
// override. An unknown key, an impossible value, a key set twice in the file, a key of another
// device than the chosen one and a key the device needs but nobody set stop the load, naming key
// and line.
[[nodiscard]] ScenarioResult ParseScenario(std::string_view bytes, std::string_view origin);
[[nodiscard]] ScenarioResult LoadScenarioFile(const std::filesystem::path& file);
// A preset's name, else a file; a name that is neither is refused with the presets listed.
[[nodiscard]] ScenarioResult LoadScenario(std::string_view nameOrFile);

// The circuit behind the simulated instrument's terminals: its wiring, the fixture and the device
// under test as the scenario says.
[[nodiscard]] std::unique_ptr<CircuitPort> BuildCircuit(const Scenario& scenario);

// The simulated hardware with its circuit, device under test and fixture as the scenario says,
// the scenario's switches applied; `log` as HardwareConfig's.
[[nodiscard]] std::unique_ptr<Hardware> BuildHardware(
    plat::Clock& clock, const Scenario& scenario, std::function<void(std::string_view)> log = {});

}  // namespace sim
