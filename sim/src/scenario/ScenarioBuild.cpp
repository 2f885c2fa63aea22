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

std::unique_ptr<DeviceModel> MakeDevice(const ScenarioSpec& spec) {
    switch (spec.dut) {
        case DutKind::None:
            break;
        case DutKind::ResistorBox:
            return std::make_unique<ResistorBox>(spec.resistorBox);
        case DutKind::Transformer: {
            // The loader has already built this transformer once, so it cannot fail here.
            TransformerSpec model = spec.transformer;
            model.core.kneePu = spec.saturation.kneeRatio;
            model.core.remanencePu = spec.saturation.remanence;
            model.tap.onLoad = spec.tapChanger.kind != TapChangerKind::OffCircuit;
            model.tap.motorDelaySeconds = spec.tapChanger.motorDelaySeconds;
            model.tap.transitionOhms = spec.tapChanger.transitionOhms;
            model.tap.interruptionMs = spec.tapChanger.interruptionMs;
            std::string error;
            auto transformer = TransformerModel::Create(model, error);
            if (transformer)
                (void)transformer->SetTap(spec.tapChanger.position);
            return transformer;
        }
    }
    return nullptr;
}

}  // namespace

HardwareConfig ScenarioSpec::MakeHardwareConfig() const {
    HardwareConfig config;
    config.seed = seed;
    config.noise = noise;
    config.revision = revision;
    config.converterGainErrors = converterGainErrors;
    config.acOffsetVolts = acOffsetVolts;
    config.ambientCelsius = ambientCelsius;
    return config;
}

std::unique_ptr<CircuitPort> BuildCircuit(const ScenarioSpec& spec) {
    auto circuit = std::make_unique<Circuit>();
    circuit->SetFixture(CircuitFixture(spec.fixture), spec.lvShortNeutral);
    circuit->SetDevice(MakeDevice(spec));
    return circuit;
}

std::unique_ptr<Hardware> BuildHardware(plat::Clock& clock, const ScenarioSpec& spec,
                                        std::function<void(std::string_view)> log) {
    HardwareConfig config = spec.MakeHardwareConfig();
    config.log = log;
    auto hardware = std::make_unique<Hardware>(clock, config, BuildCircuit(spec));
    for (const SwitchRequest& request : spec.switches) {
        if (std::string refused = request.apply(*hardware); !refused.empty())
            hardware->Log("scenario switch '" + request.text + "': " + refused);
    }
    return hardware;
}

}  // namespace sim
