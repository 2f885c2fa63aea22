/*
 * Turns a loaded Scenario into the simulated hardware. BuildHardware() makes the configuration,
 * has BuildCircuit() wire fixture and device together, and then applies the scenario's switch
 * requests to the finished hardware. The Scenario is only read, so one scenario can serve for
 * several builds.
 */
#include <memory>
#include <string>
#include <utility>

#include "sim/Scenario.h"
#include "sim/src/circuit/Circuit.h"
#include "sim/src/dut/ResistorBox.h"
#include "sim/src/dut/TransformerModel.h"

namespace sim {
namespace {

Fixture::Kind CircuitFixture(FixtureKind kind) {
    // There is no default label, so that a compiler can warn when a new FixtureKind is left out.
    // Open shares the return at the end, which the function needs anyway.
    switch (kind) {
        case FixtureKind::Standard:
            return Fixture::Kind::Standard;
        case FixtureKind::Classic:
            return Fixture::Kind::Classic;
        case FixtureKind::ClassicFast:
            return Fixture::Kind::ClassicFast;
        case FixtureKind::LvShort:
            return Fixture::Kind::LvShort;
        case FixtureKind::CalVoltage:
            return Fixture::Kind::CalVoltage;
        case FixtureKind::CalCurrent:
            return Fixture::Kind::CalCurrent;
        case FixtureKind::Open:
            break;
    }
    return Fixture::Kind::Open;
}

std::unique_ptr<DeviceModel> MakeDevice(const Scenario& scenario) {
    switch (scenario.dut) {
        case DutKind::None:
            break;
        case DutKind::ResistorBox:
            return std::make_unique<ResistorBox>(scenario.resistorBox);
        case DutKind::Transformer: {
            // The loader has already built this transformer once, so it cannot fail here.
            TransformerParams model = scenario.transformer;
            // The transformer stands in the instrument's room: its oil and windings settle
            // towards the scenario's ambient, not towards a room of their own.
            model.thermal.ambientCelsius = scenario.ambientCelsius;
            // Knee and remanence are kept apart from the transformer in the scenario and join the
            // model only in this copy.
            model.core.kneePu = scenario.saturation.kneeRatio;
            model.core.remanencePu = scenario.saturation.remanence;
            // Kind None counts as on load too; the loader has then set the position to the nominal
            // one.
            model.tap.onLoad = scenario.tapChanger.kind != TapChangerKind::OffCircuit;
            model.tap.motorDelaySeconds = scenario.tapChanger.motorDelaySeconds;
            model.tap.transitionOhms = scenario.tapChanger.transitionOhms;
            model.tap.interruptionMs = scenario.tapChanger.interruptionMs;
            std::string error;
            auto transformer = TransformerModel::Create(model, error);
            if (transformer)
                (void)transformer->SetTap(scenario.tapChanger.position);
            return transformer;
        }
    }
    // Without a device the result is null, and BuildCircuit() passes that on to SetDevice().
    return nullptr;
}

}  // namespace

HardwareConfig Scenario::MakeHardwareConfig() const {
    HardwareConfig config;
    config.seed = seed;
    config.noise = noise;
    config.pacing = pacing;
    config.revision = revision;
    config.converterGainErrors = converterGainErrors;
    config.acOffsetVolts = acOffsetVolts;
    config.ambientCelsius = ambientCelsius;
    return config;
}

std::unique_ptr<CircuitPort> BuildCircuit(const Scenario& scenario) {
    auto circuit = std::make_unique<Circuit>();
    circuit->SetFixture(CircuitFixture(scenario.fixture), scenario.lvShortNeutral);
    circuit->SetDevice(MakeDevice(scenario));
    return circuit;
}

std::unique_ptr<Hardware> BuildHardware(plat::Clock& clock, const Scenario& scenario,
                                        std::function<void(std::string_view)> log) {
    // The log is no part of a scenario, so it is added here, before the constructor gets the
    // configuration.
    HardwareConfig config = scenario.MakeHardwareConfig();
    config.log = std::move(log);
    auto hardware = std::make_unique<Hardware>(clock, config, BuildCircuit(scenario));
    // Applied in the order of the settings, those of a preset before those of the file. A refused
    // request is only logged; the hardware is still returned.
    for (const SwitchRequest& request : scenario.switches) {
        if (std::string refused = request.apply(*hardware); !refused.empty())
            hardware->Log("scenario switch '" + request.text + "': " + refused);
    }
    return hardware;
}

}  // namespace sim
