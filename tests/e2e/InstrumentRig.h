#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/ConfigIni.h"
#include "instrument/AdcRanges.h"
#include "instrument/TempSensors.h"
#include "instrument/core/AdcEngine.h"
#include "instrument/core/MainSupply.h"
#include "instrument/core/PifPort.h"
#include "instrument/core/SafetyMonitor.h"
#include "instrument/core/SwitchBoard.h"
#include "platform/base/Clock.h"
#include "platform/base/VirtualClock.h"
#include "sim/ControlPanel.h"
#include "sim/Hardware.h"
#include "sim/Scenario.h"

namespace e2e {

// Terminal code bits, as the switch board's group masks take them.
enum TerminalBit : uint8_t {
    H0 = 0x01,
    H1 = 0x02,
    H2 = 0x04,
    H3 = 0x08,
    X0 = 0x10,
    X1 = 0x20,
    X2 = 0x40,
    X3 = 0x80,
};

// Multiplexer nibble of a terminal: 0..3 pick terminal 3..0 of the pair's side.
inline int Nibble(uint8_t bit) {
    return AdcTerminalCode(bit < 0x10 ? bit : bit >> 4);
}

// The instrument's hardware-side components on the simulated hardware of a scenario, on the
// virtual clock, stepped on the hardware thread's 10 ms grid by the test itself: the engine
// ticks and evaluates as the core would, the safety monitor reads its alarm register every pass
// and its tables every second.
class InstrumentRig {
public:
    // `scenario` is scenario file text; it usually starts with a preset.
    explicit InstrumentRig(std::string_view scenario) {
        const sim::ScenarioResult loaded = sim::ParseScenario(scenario, "test scenario");
        EXPECT_TRUE(loaded.scenario) << loaded.error;
        m_scenario = loaded.scenario ? loaded.scenario : sim::LoadScenario("no_dut").scenario;
        m_hardware = sim::BuildHardware(m_clock, *m_scenario);
        m_panel = std::make_unique<sim::ControlPanel>(*m_hardware);
        m_port = std::make_unique<CPifPort>(m_hardware->Pif());
        EXPECT_TRUE(m_port->Open());
        m_supply.Attach(m_port.get(), &m_config.GetValues(), &m_safety, nullptr);
        m_board.AttachPort(m_port.get());
        m_safety.Attach(m_port.get(), &m_hardware->Ain(), nullptr);
        m_temps.Init(&m_config.GetValues(), &m_safety);
        EXPECT_TRUE(m_safety.Init());
        EXPECT_TRUE(m_safety.ResetHardware());
        EXPECT_TRUE(m_safety.ResetAlerts());
        m_engine.Init(m_port.get(), &m_config, nullptr);
        // The simulated converters have no range-dependent gain or phase error, so the ratio
        // corrections that a real instrument's calibration holds are zero here.
        m_engine.GetRatioCorrections().Set(CRatioTable{}, CRatioTable{});
    }

    // One 10 ms pass of the hardware thread.
    void Pass() {
        ASSERT_TRUE(m_clock.AdvanceBy(std::chrono::milliseconds(10)));
        ++m_passes;
        m_safety.Evaluate();
        m_engine.Tick();
        m_engine.EvaluatePeriodic(1);
        m_engine.EvaluatePeriodic(2);
        m_engine.EvaluatePeriodic(3);
        m_engine.EvaluateSlow(1);
        if (m_passes % 20 == 0)
            m_safety.ReadStatus();
        if (m_passes % 100 == 0) {
            m_engine.EvaluatePeriodic(0);
            m_engine.EvaluateSlow(0);
            m_safety.ReadChannelTable(false);
            m_safety.GetFrameSeq().Poll();
            m_temps.Update();
            m_temps.UpdateAll();
        }
    }
    void RunMs(int ms) {
        for (int t = 0; t < ms; t += 10)
            Pass();
    }
    // Passes until `done`, at most `limitMs` of virtual time; whether it came.
    bool RunUntil(const std::function<bool()>& done, int limitMs) {
        for (int t = 0; t < limitMs; t += 10) {
            if (done())
                return true;
            Pass();
        }
        return done();
    }

    // The power-up work of the core's acquisition: ranges, multiplexer, then the offsets of
    // every voltage range with the inputs shorted and of the current ranges without current.
    void StartAcquisition(int range0, int range1, int range2, int range3, uint8_t aPlus,
                          uint8_t aMinus, uint8_t bPlus, uint8_t bMinus) {
        RunMs(100);
        m_engine.SelectVoltageChannel(range0, range1);
        m_engine.SelectCurrentChannel(range2, range3);
        m_engine.SetMux({.m_nAHigh = Nibble(aPlus),
                         .m_nALow = Nibble(aMinus),
                         .m_nBHigh = Nibble(bPlus),
                         .m_nBLow = Nibble(bMinus)});
        RunMs(200);
        m_engine.StartOffsetNulling();
        ASSERT_TRUE(RunUntil([&] { return m_engine.IsNullingDone(); }, 10'000));
        m_engine.RequestCommand214();
        RunMs(2'000);
    }

    // The supply's ratio bridge across `hvA`-`hvB` at 51.15 Hz, both bridge sides up to 29.8 V,
    // with the terminals in `shorted` joined at the bridge centre; the outputs are on.
    void DriveRatioBridge(uint8_t hvA, uint8_t hvB, uint8_t shorted) {
        ASSERT_TRUE(m_supply.SetMode(4));
        ASSERT_TRUE(m_board.SetMode(4));
        ASSERT_TRUE(m_board.SetLineA(0));
        ASSERT_TRUE(m_board.SetLineB(0));
        ASSERT_TRUE(m_board.SetGroup3LowMask(hvA));
        ASSERT_TRUE(m_board.SetGroup2Mask(hvB));
        ASSERT_TRUE(m_board.SetGroup1Mask(shorted));
        ASSERT_TRUE(m_board.Write(0, 0, 0));
        ASSERT_TRUE(m_supply.SetChannel(0, {.voltageV = 0.0f, .absorbV = 0.0f, .currentA = 1.0f}));
        ASSERT_TRUE(m_supply.SetChannel(2, {.voltageV = 0.0f, .absorbV = 0.0f, .currentA = 1.0f}));
        m_supply.SetFrequency({.frequencyHz = 51.15f, .amplitudeV = 10.0f});
        ASSERT_TRUE(m_supply.SendChannelTable());
        m_supply.SetOutputs({.mode = StageMode::Apart,
                             .out1 = {.voltageV = 29.8f, .marginV = 3.5f},
                             .out2 = {.voltageV = 29.8f, .marginV = 3.5f}});
        ASSERT_TRUE(m_supply.Apply(EnabledOutputs::Both));
    }

    // Reads a register through the port, as the service pages do.
    uint8_t ReadRegister(uint8_t reg) {
        std::array<uint16_t, 1> word{reg};
        EXPECT_TRUE(m_port->Read(word));
        return static_cast<uint8_t>(word[0] >> 8);
    }

    void Switch(std::string_view line) {
        const auto refused = m_panel->Apply(line);
        ASSERT_FALSE(refused) << *refused;
    }

    plat::VirtualClock m_clock;
    plat::ClockScope m_clockScope{m_clock};
    std::shared_ptr<const sim::Scenario> m_scenario;
    std::unique_ptr<sim::Hardware> m_hardware;
    std::unique_ptr<sim::ControlPanel> m_panel;
    std::unique_ptr<CPifPort> m_port;
    CConfigIni m_config;
    CSafetyMonitor m_safety;
    CMainSupply m_supply;
    CSwitchBoard m_board;
    CTempSensors m_temps;
    CAdcEngine m_engine;
    int64_t m_passes = 0;
};

}  // namespace e2e
