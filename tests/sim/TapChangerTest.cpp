#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/src/circuit/Circuit.h"
#include "sim/src/circuit/MnaSolver.h"
#include "sim/src/dut/TapChangerModel.h"
#include "sim/src/dut/TransformerModel.h"
#include "sim/src/util/SampleClock.h"
#include "tests/sim/SimTestSupport.h"
#include "tests/sim/TestTransformers.h"

namespace sim {
namespace {

int64_t AtMs(double ms) {
    return SampleClock::SamplesInNs(static_cast<int64_t>(ms * 1e6));
}

TapParams Oltc() {
    TapParams params;
    params.positions = 17;
    params.nominal = 9;
    params.stepPercent = 1.25;
    params.ohmsPerStep = 0.0085;
    return params;
}

// What a raised changer shows at times after the motor start: the motor's 4.5 s, then the
// diverter's contact travel and resistor phases, the new main contact, the feedback.
struct PhaseRow {
    double ms;
    DiverterPhase phase;
    int position;
    int connectedTap;
};

TEST(TapChangerModel, StepRunsMotorDiverterAndFeedbackInOrder) {
    const std::vector<PhaseRow> rows = {
        {0.0, DiverterPhase::Main, 9, 9},
        {4504.0, DiverterPhase::Main, 9, 9},
        {4506.0, DiverterPhase::OldResistor, 9, 9},
        {4514.0, DiverterPhase::OldResistor, 9, 9},
        {4516.0, DiverterPhase::Bridging, 9, 9},
        {4534.0, DiverterPhase::Bridging, 9, 9},
        {4536.0, DiverterPhase::NewResistor, 9, 10},
        {4544.0, DiverterPhase::NewResistor, 9, 10},
        {4546.0, DiverterPhase::Main, 10, 10},
    };
    TapChangerModel changer(Oltc());
    constexpr int64_t kStart = 1000;
    ASSERT_TRUE(changer.Start(+1, kStart));
    int64_t ended = -1;
    size_t row = 0;
    for (int64_t n = kStart; n < kStart + AtMs(6000.0); ++n) {
        if (changer.Advance(n).stepEnded) {
            EXPECT_EQ(ended, -1) << "the feedback closes once";
            ended = n;
        }
        if (row < rows.size() && n == kStart + AtMs(rows[row].ms)) {
            EXPECT_EQ(changer.Phase(), rows[row].phase) << rows[row].ms << " ms";
            EXPECT_EQ(changer.Position(), rows[row].position) << rows[row].ms << " ms";
            EXPECT_EQ(changer.ConnectedTap(), rows[row].connectedTap) << rows[row].ms << " ms";
            ++row;
        }
    }
    EXPECT_EQ(row, rows.size());
    // 300 ms after the contacts have come to rest at 4550 ms.
    EXPECT_NEAR(static_cast<double>(ended - kStart) * SampleClock::kSamplePeriod, 4.85, 2e-3);
    EXPECT_FALSE(changer.Moving());
}

// A slower or faster drive moves the whole diverter sequence with it.
TEST(TapChangerModel, MotorDelayComesFromTheScenario) {
    TapParams params = Oltc();
    params.motorDelaySeconds = 2.0;
    TapChangerModel changer(params);
    ASSERT_TRUE(changer.Start(+1, 0));
    int64_t parted = -1;
    int64_t ended = -1;
    for (int64_t n = 0; changer.Moving(); ++n) {
        if (changer.Advance(n).stepEnded) {
            ended = n;
        }
        if (parted < 0 && changer.Phase() == DiverterPhase::OldResistor) {
            parted = n;
        }
    }
    EXPECT_NEAR(static_cast<double>(parted) * SampleClock::kSamplePeriod, 2.005, 2e-3);
    EXPECT_NEAR(static_cast<double>(ended) * SampleClock::kSamplePeriod, 2.35, 2e-3);
    EXPECT_EQ(changer.Position(), 10);
}

TEST(TapChangerModel, IgnoresPulsesWhileMovingAndBeyondTheEnds) {
    TapParams params = Oltc();
    TapChangerModel changer(params);
    ASSERT_TRUE(changer.Place(17));
    EXPECT_FALSE(changer.Start(+1, 0));  // beyond the top
    ASSERT_TRUE(changer.Start(-1, 0));
    EXPECT_FALSE(changer.Start(-1, 10));  // while moving
    EXPECT_FALSE(changer.Start(+1, 10));
    EXPECT_FALSE(changer.Place(3));
    for (int64_t n = 0; changer.Moving(); ++n) {
        changer.Advance(n);
    }
    EXPECT_EQ(changer.Position(), 16);
    ASSERT_TRUE(changer.Place(1));
    EXPECT_FALSE(changer.Start(-1, 0));  // beyond the bottom
    EXPECT_FALSE(changer.Place(0));
    EXPECT_FALSE(changer.Place(18));

    params.onLoad = false;
    TapChangerModel offCircuit(params);
    EXPECT_FALSE(offCircuit.Start(+1, 0));  // no motor
    EXPECT_TRUE(offCircuit.Place(4));
}

TEST(TapChangerModel, FaultyDiverterOpensTheWindingInsteadOfBridging) {
    TapParams params = Oltc();
    params.interruptionMs = 15.0;
    TapChangerModel changer(params);
    ASSERT_TRUE(changer.Start(-1, 0));
    int64_t open = 0;
    for (int64_t n = 0; changer.Moving(); ++n) {
        changer.Advance(n);
        open += changer.Phase() == DiverterPhase::Open ? 1 : 0;
        EXPECT_NE(changer.Phase(), DiverterPhase::Bridging);
    }
    EXPECT_EQ(open, AtMs(15.0));
    EXPECT_EQ(changer.Position(), 8);
}

std::unique_ptr<TransformerModel> Ynd11(bool onLoad = true) {
    TransformerParams params = testing::Ynd11Grid();
    params.tap = Oltc();
    params.tap.onLoad = onLoad;
    std::string error;
    auto model = TransformerModel::Create(params, error);
    EXPECT_TRUE(model) << error;
    return model;
}

TEST(TransformerModel, ContactPulsesAndCommandsMoveTheChangerWithTransitionResistance) {
    auto model = Ynd11();
    Netlist net;
    model->Attach(net, MnaSolver::kSampleSeconds);
    const double nominalOhms = model->Windings()->Branch(0).ohms;
    // A 500 ms raise pulse: one step, not one per sample of the closed contact.
    int64_t n = 0;
    int ended = 0;
    double maxOhms = 0.0;
    for (; n < AtMs(6000.0); ++n) {
        ended += model->Tick(n, n < AtMs(500.0), false) ? 1 : 0;
        maxOhms = std::max(maxOhms, model->Windings()->Branch(0).ohms);
    }
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(model->Tap(), 10);
    EXPECT_NEAR(maxOhms, nominalOhms + 3.0, 1e-9);
    EXPECT_NEAR(model->Windings()->Branch(0).ohms, nominalOhms - 0.0085, 1e-9);
    // A manual command to position 7: three steps, each with its motor delay and feedback.
    ASSERT_EQ(model->CommandTapTo(7), TapAnswer::Taken);
    EXPECT_EQ(model->CommandTapTo(18), TapAnswer::NoSuchPosition);
    for (; n < AtMs(6000.0 + 3 * 4900.0); ++n) {
        ended += model->Tick(n, false, false) ? 1 : 0;
    }
    EXPECT_EQ(ended, 4);
    EXPECT_EQ(model->Tap(), 7);
}

TEST(TransformerModel, OffCircuitChangerTurnsOnlyWithoutCurrent) {
    auto model = Ynd11(false);
    Netlist net;
    model->Attach(net, MnaSolver::kSampleSeconds);
    auto& source = net.Add<VoltageSource>(net.Node(DeviceNodeName(Terminal::H1)), kEarth);
    net.Add<Resistor>(net.Node(DeviceNodeName(Terminal::H0)), kEarth, 1e-3);
    MnaSolver solver(net);
    source.SetVolts(10.0);
    for (int k = 0; k < 2000; ++k) {
        ASSERT_TRUE(solver.Step());
    }
    EXPECT_EQ(model->CommandTap(+1), TapAnswer::CurrentFlows);
    EXPECT_FALSE(model->Tick(0, true, false));  // no motor to start
    source.SetEnabled(false);
    for (int k = 0; k < 4000; ++k) {
        ASSERT_TRUE(solver.Step());
    }
    EXPECT_EQ(model->CommandTap(+1), TapAnswer::Taken);
    EXPECT_EQ(model->Tap(), 10);
}

// LV phase X1 charged against the neutral beside a delta HV, then the source opened: the delta
// keeps the loop current that the phase's flux drove in it, which decays with the windings' time
// constant, but no current enters a terminal, so the off-circuit changer turns at once.
TEST(TransformerModel, OffCircuitChangerTurnsWhileOnlyTheDeltaLoopCarriesCurrent) {
    TransformerParams params =
        testing::GridTransformer(Connection::D, Connection::Yn, 11, 110e3, 21e3);
    params.tap = Oltc();
    params.tap.onLoad = false;
    std::string error;
    auto model = TransformerModel::Create(params, error);
    ASSERT_TRUE(model) << error;
    Netlist net;
    model->Attach(net, MnaSolver::kSampleSeconds);
    auto& source = net.Add<VoltageSource>(net.Node(DeviceNodeName(Terminal::X1)),
                                          net.Node(DeviceNodeName(Terminal::X0)));
    net.Add<Resistor>(net.Node(DeviceNodeName(Terminal::X0)), kEarth, 1e-3);
    MnaSolver solver(net);
    source.SetVolts(30.0);
    for (int k = 0; k < 20000; ++k) {
        ASSERT_TRUE(solver.Step());
    }
    EXPECT_EQ(model->CommandTapTo(12), TapAnswer::CurrentFlows);
    // The discharge: the source reversed until the phase's current has gone, then opened.
    source.SetVolts(-30.0);
    for (int k = 0; k < 20000 && std::abs(source.Current(solver.Solution())) > 1e-4; ++k) {
        ASSERT_TRUE(solver.Step());
    }
    source.SetEnabled(false);
    for (int k = 0; k < 10; ++k) {
        ASSERT_TRUE(solver.Step());
    }
    // Each of the three windings carries the loop current, some milliamperes.
    for (int k = 0; k < 3; ++k) {
        ASSERT_GT(std::abs(model->Windings()->Current(k)), 0.005);
    }
    EXPECT_EQ(model->CommandTapTo(12), TapAnswer::Taken);
    EXPECT_EQ(model->Tap(), 12);
}

// The safety board's raise pulse (0x66 := 0x90) through the circuit to the feedback latch, 153
// bit 7, and its clearing by 0x66 := 0xC0.
TEST(TapChanger, RaisePulseLatchesTheFeedbackAfterTheStep) {
    auto circuit = std::make_unique<Circuit>();
    circuit->SetDevice(Ynd11());
    const auto* model = static_cast<const TransformerModel*>(circuit->Device());
    plat::VirtualClock clock;
    Hardware hardware(clock, testing::Rig::IdealConfig(), std::move(circuit));
    ASSERT_TRUE(hardware.Pif().Open());
    auto write = [&](uint8_t reg, uint8_t value) {
        std::vector<uint16_t> words = {testing::Word(reg, value)};
        ASSERT_EQ(hardware.Pif().Transfer(plat::IPifDriver::kWriteCode, words), 2);
    };
    auto feedback = [&] {
        std::vector<uint16_t> words = {153};
        EXPECT_EQ(hardware.Pif().Transfer(plat::IPifDriver::kReadCode, words), 2);
        return (words[0] >> 8 & 0x80) != 0;
    };
    write(0x66, 0xC0);
    write(0x66, 0x90);
    for (int ms = 0; ms < 4800; ms += 100) {
        ASSERT_TRUE(clock.AdvanceBy(std::chrono::milliseconds(100)));
        EXPECT_FALSE(feedback()) << ms;
    }
    ASSERT_TRUE(clock.AdvanceBy(std::chrono::milliseconds(100)));
    EXPECT_TRUE(feedback());
    EXPECT_EQ(model->Tap(), 10);
    write(0x66, 0xC0);
    EXPECT_FALSE(feedback());
}

}  // namespace
}  // namespace sim
