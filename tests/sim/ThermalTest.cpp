#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "sim/Scenario.h"
#include "sim/src/circuit/Circuit.h"
#include "sim/src/circuit/MnaSolver.h"
#include "sim/src/circuit/Netlist.h"
#include "sim/src/dut/ThermalModel.h"
#include "sim/src/dut/TransformerModel.h"
#include "sim/src/util/SampleClock.h"
#include "tests/sim/TestTransformers.h"

namespace sim {
namespace {

ThermalParams Rated() {
    ThermalParams params;
    params.copperLossWatts = 200e3;
    params.ironLossWatts = 40e3;
    return params;
}

// Steps of 100 ms, as the transformer takes them.
void RunFor(ThermalModel& model, double seconds) {
    for (int k = 0; k < static_cast<int>(std::lround(seconds * 10.0)); ++k) {
        model.Step(0.1, {0.0, 0.0});
    }
}

TEST(ThermalModel, OilCoolsWithItsTimeConstant) {
    ThermalParams params = Rated();
    params.startOilCelsius = 65.0;
    params.startWindingCelsius = 65.0;
    ThermalModel model(params);
    RunFor(model, 150 * 60.0);
    EXPECT_NEAR(model.MeanOil(), 20.0 + 45.0 / std::exp(1.0), 1e-6);
    // Top and bottom oil straddle the mean in proportion to its rise.
    EXPECT_NEAR(model.TopOil() - 20.0, 1.2 * (model.MeanOil() - 20.0), 1e-9);
    EXPECT_NEAR(model.BottomOil() - 20.0, 0.8 * (model.MeanOil() - 20.0), 1e-9);
}

TEST(ThermalModel, WindingApproachesTheOilWithEightMinutes) {
    ThermalParams params = Rated();
    params.startOilCelsius = 65.0;
    params.startWindingCelsius = 85.0;
    params.ambientCelsius = 65.0;  // the oil stays where it is
    ThermalModel model(params);
    RunFor(model, 8 * 60.0);
    EXPECT_NEAR(model.Winding(ThermalModel::kHv) - model.MeanOil(), 20.0 / std::exp(1.0), 1e-6);
    EXPECT_NEAR(model.Winding(ThermalModel::kLv), model.Winding(ThermalModel::kHv), 1e-12);
}

// The steady state of each node under its share of the losses: rated losses give the rated
// rises; test-current losses heat only their winding beyond the oil.
TEST(ThermalModel, SteadyStateHasTheRatedRises) {
    struct Case {
        const char* name;
        double heatingWatts;
        double copperShare;
        std::array<double, 2> windingWatts;
        double oil;
        double hv;
        double lv;
        double core;
    };
    const double total = 240e3;
    for (const Case& c :
         {Case{"rated heating", total, 200.0 / 240.0, {0.0, 0.0}, 65.0, 85.0, 85.0, 75.0},
          Case{"copper only",
               200e3,
               1.0,
               {0.0, 0.0},
               20.0 + 45.0 * 200.0 / 240.0,
               20.0 + 37.5 + 20.0,
               20.0 + 37.5 + 20.0,
               20.0 + 37.5},
          Case{"test current in HV",
               0.0,
               1.0,
               {100e3, 0.0},
               20.0 + 45.0 * 100.0 / 240.0,
               20.0 + 18.75 + 20.0,
               20.0 + 18.75,
               20.0 + 18.75},
          Case{"nothing", 0.0, 1.0, {0.0, 0.0}, 20.0, 20.0, 20.0, 20.0}}) {
        ThermalParams params = Rated();
        params.heatingWatts = c.heatingWatts;
        params.heatingCopperShare = c.copperShare;
        ThermalModel model(params);
        model.Step(1e7, c.windingWatts);
        EXPECT_NEAR(model.MeanOil(), c.oil, 1e-6) << c.name;
        EXPECT_NEAR(model.Winding(ThermalModel::kHv), c.hv, 1e-6) << c.name;
        EXPECT_NEAR(model.Winding(ThermalModel::kLv), c.lv, 1e-6) << c.name;
        EXPECT_NEAR(model.Core(), c.core, 1e-6) << c.name;
        EXPECT_NEAR(model.At(ProbePosition::Winding), c.hv, 1e-6) << c.name;
        EXPECT_NEAR(model.At(ProbePosition::Ambient), 20.0, 1e-12) << c.name;
    }
}

std::unique_ptr<TransformerModel> Warm() {
    TransformerParams params = testing::Ynd11Grid();
    params.lv.material = Material::Aluminium;
    params.thermal.startWindingCelsius = 75.0;
    params.thermal.startOilCelsius = 60.0;
    std::string error;
    auto model = TransformerModel::Create(params, error);
    EXPECT_TRUE(model) << error;
    return model;
}

// The winding resistances follow the thermal model's winding temperatures every 100 ms.
TEST(TransformerModel, ResistanceFollowsTheWindingTemperature) {
    auto model = Warm();
    Netlist net;
    model->Attach(net, MnaSolver::kSampleSeconds);
    auto hvOhms = [&] { return model->Windings()->Branch(0).ohms; };
    auto lvOhms = [&] { return model->Windings()->Branch(3).ohms; };
    EXPECT_NEAR(hvOhms(), 0.600 * (235.0 + 75.0) / (235.0 + 20.0), 1e-12);
    EXPECT_NEAR(lvOhms(), 0.070 * (225.0 + 75.0) / (225.0 + 20.0), 1e-12);
    // Ten minutes of cooling towards the oil.
    const int64_t samples = std::llround(600.0 * SampleClock::kSampleRate);
    for (int64_t n = 1; n <= samples; ++n) {
        (void)model->Tick(n, false, false);
    }
    const double hv = model->Thermal().Winding(ThermalModel::kHv);
    EXPECT_LT(hv, 75.0 - 5.0);
    EXPECT_NEAR(model->Celsius(Side::Hv), hv, 0.01);
    EXPECT_NEAR(hvOhms(), 0.600 * (235.0 + hv) / (235.0 + 20.0), 0.600 * 5e-5);
    // Heating raises them again.
    model->SetHeating(2e6);
    for (int64_t n = samples + 1; n <= 2 * samples; ++n) {
        (void)model->Tick(n, false, false);
    }
    EXPECT_GT(model->Thermal().Winding(ThermalModel::kHv), hv + 5.0);
    EXPECT_GT(hvOhms(), 0.600 * (235.0 + hv + 5.0) / (235.0 + 20.0));
}

// The probe positions read the thermal model as it stands: from the start, at once after a
// change of ambient, and after each of its steps while a heating cools and warms it.
TEST(TransformerModel, ProbePositionsReadTheThermalModelAsItStands) {
    auto model = Warm();
    auto expectProbes = [&](const char* when) {
        std::array<double, kProbePositionCount> celsius{};
        ASSERT_TRUE(model->Temperatures(celsius));
        for (size_t p = 0; p < kProbePositionCount; ++p) {
            EXPECT_EQ(celsius[p], model->Thermal().At(static_cast<ProbePosition>(p)))
                << when << ", position " << p;
        }
    };
    expectProbes("at the start");
    model->SetAmbient(31.5);
    expectProbes("after the ambient changed");
    int64_t n = 0;
    for (const double watts : {0.0, 3e6}) {
        model->SetHeating(watts);
        for (const int64_t end = n + 3 * SampleClock::kSlowStepSamples + 7; n < end;) {
            (void)model->Tick(++n, false, false);
            expectProbes(watts > 0.0 ? "while heated" : "while cooling");
        }
    }
}

// A transformer whose room, oil and windings all stand at the scenario's 30 degC stays there:
// ten minutes on, its windings keep the resistance they started with instead of cooling
// towards a room of 20 degC.
TEST(TransformerModel, AScenarioAtOneTemperatureThroughoutStaysThere) {
    const ScenarioResult loaded = ParseScenario(
        "preset=ynd11_oltc\nthermal.ambient_c=30\nthermal.oil_c=30\nthermal.winding_c=30\n",
        "warm room");
    ASSERT_TRUE(loaded.scenario) << loaded.error;
    const auto circuit = BuildCircuit(*loaded.scenario);
    auto& model = dynamic_cast<TransformerModel&>(*static_cast<Circuit&>(*circuit).Device());
    const double atStart = model.Windings()->Branch(0).ohms;
    const int64_t samples = std::llround(600.0 * SampleClock::kSampleRate);
    for (int64_t n = 1; n <= samples; ++n) {
        (void)model.Tick(n, false, false);
    }
    EXPECT_NEAR(model.Windings()->Branch(0).ohms, atStart, atStart * 1e-6);
    EXPECT_NEAR(model.Thermal().At(ProbePosition::Ambient), 30.0, 1e-9);
}

// A winding that carries its rated current reaches the rated gradient over the oil, however
// its copper loss compares with the rated power: the thin HV wire of a small transformer loses
// over 1 % of it.
TEST(TransformerModel, RatedCurrentGivesEachWindingTheRatedGradient) {
    const TransformerParams params = testing::SinglePhase();
    std::string error;
    const auto model = TransformerModel::Create(params, error);
    ASSERT_TRUE(model) << error;
    const double hvAmps = 25e3 / 6000.0;
    const double lvAmps = 25e3 / 230.0;
    for (const auto& [winding, watts] : {std::pair{ThermalModel::kHv, hvAmps * hvAmps * 18.0},
                                         std::pair{ThermalModel::kLv, lvAmps * lvAmps * 0.052}}) {
        ThermalModel thermal = model->Thermal();
        std::array<double, 2> losses{};
        losses[winding] = watts;
        thermal.Step(1e7, losses);
        EXPECT_NEAR(thermal.Winding(winding) - thermal.MeanOil(), 20.0, 1e-6) << winding;
    }
}

// The transformer a scenario builds, as the hardware builds it.
struct BuiltTransformer {
    std::unique_ptr<CircuitPort> circuit;
    TransformerModel* model = nullptr;
};

BuiltTransformer Build(std::string_view text) {
    const ScenarioResult loaded = ParseScenario(text, "test");
    EXPECT_TRUE(loaded.scenario) << loaded.error;
    if (!loaded.scenario) {
        return {};
    }
    BuiltTransformer built{.circuit = BuildCircuit(*loaded.scenario)};
    built.model = dynamic_cast<TransformerModel*>(static_cast<Circuit&>(*built.circuit).Device());
    EXPECT_NE(built.model, nullptr) << text;
    return built;
}

// A transformer has stood in its room for long: the room a scenario gives is where its windings
// and oil start, unless the scenario gives them a temperature of their own.
TEST(TransformerModel, ARoomGivenAloneIsTheTransformersStartTemperature) {
    struct Case {
        const char* keys;
        double winding;
        double oil;
    };
    for (const Case& c :
         {Case{"thermal.ambient_c=30\n", 30.0, 30.0},
          Case{"thermal.ambient_c=30\nthermal.winding_c=40\n", 40.0, 30.0},
          Case{"thermal.ambient_c=30\nthermal.oil_c=10\n", 30.0, 10.0}, Case{"", 20.0, 20.0}}) {
        const BuiltTransformer built = Build(std::string("preset=ynd11_oltc\n") + c.keys);
        ASSERT_NE(built.model, nullptr);
        const ThermalModel& thermal = built.model->Thermal();
        EXPECT_EQ(thermal.Winding(ThermalModel::kHv), c.winding) << c.keys;
        EXPECT_EQ(thermal.Winding(ThermalModel::kLv), c.winding) << c.keys;
        EXPECT_EQ(thermal.MeanOil(), c.oil) << c.keys;
        EXPECT_EQ(built.model->Celsius(Side::Hv), c.winding) << c.keys;
    }
}

// The room warms after the start (the panel's ambient_c): the oil has not followed yet, and no
// oil probe reads colder than the oil and the windings are.
TEST(TransformerModel, ARoomWarmedLaterLeavesNoProbeColderThanTheOil) {
    const BuiltTransformer built = Build("preset=ynd11_oltc\n");
    ASSERT_NE(built.model, nullptr);
    built.model->SetAmbient(30.0);
    const ThermalModel& thermal = built.model->Thermal();
    for (const ProbePosition p :
         {ProbePosition::Oil, ProbePosition::RadiatorTop, ProbePosition::RadiatorBottom}) {
        EXPECT_EQ(thermal.At(p), 20.0) << static_cast<int>(p);
    }
}

// Every preset under the test currents of a resistance run on both windings (4 A and 12 A)
// for three hours: each heats to what a body of its size reaches and settles there, so the
// resistance it shows comes to rest. The 100 VA ratio reference, whose rated losses are small
// for its size, carries over ten times its rated current in the LV winding.
TEST(TransformerModel, EveryPresetStaysPhysicalUnderTheTestCurrents) {
    constexpr double kHvAmps = 4.0;
    constexpr double kLvAmps = 12.0;
    constexpr double kHours = 3.0;
    constexpr double kHottestCelsius = 250.0;
    for (const std::string_view preset : PresetNames()) {
        SCOPED_TRACE(std::string(preset));
        const ScenarioResult loaded = LoadScenario(preset);
        ASSERT_TRUE(loaded.scenario) << loaded.error;
        if (loaded.scenario->dut != DutKind::Transformer) {
            continue;
        }
        const TransformerParams& params = loaded.scenario->transformer;
        const BuiltTransformer built = Build("preset=" + std::string(preset) + "\n");
        ASSERT_NE(built.model, nullptr);
        ThermalModel thermal = built.model->Thermal();
        const std::array<double, 2> watts = {kHvAmps * kHvAmps * params.hv.phaseOhms,
                                             kLvAmps * kLvAmps * params.lv.phaseOhms};
        const int steps = static_cast<int>(kHours * 3600.0 * 10.0);
        std::array<double, 2> tenMinutesBefore{};
        for (int k = 0; k < steps; ++k) {
            if (k == steps - 6000) {
                tenMinutesBefore = {thermal.Winding(ThermalModel::kHv),
                                    thermal.Winding(ThermalModel::kLv)};
            }
            thermal.Step(0.1, watts);
        }
        for (const std::size_t w : {ThermalModel::kHv, ThermalModel::kLv}) {
            EXPECT_LT(thermal.Winding(w), kHottestCelsius) << w;
            EXPECT_NEAR(thermal.Winding(w), tenMinutesBefore[w], 0.5) << w;
        }
        EXPECT_LT(thermal.MeanOil(), kHottestCelsius);
    }
}

}  // namespace
}  // namespace sim
