// Simulated seconds per wall second of the simulated hardware, driven on the virtual clock as
// the hardware thread drives it: every 10 ms the converter FIFO is read out in 140-word blocks.
// "Simulator" reads and drops the samples; "WithEngine" runs the acquisition engine's tick and
// evaluations on them, as the instrument core does.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/ConfigIni.h"
#include "instrument/AdcRanges.h"
#include "instrument/core/AdcChannel.h"
#include "instrument/core/AdcEngine.h"
#include "instrument/core/MainSupply.h"
#include "instrument/core/PifPort.h"
#include "instrument/core/SwitchBoard.h"
#include "platform/base/Clock.h"
#include "platform/base/VirtualClock.h"
#include "sim/Scenario.h"

namespace {

// The values serve as benchmark arguments and as indexes into kLoadNames, so a new load needs its
// name at the same position and a wider DenseRange below.
enum class Load { Resistor, Winding, Ratio };

constexpr std::array<std::string_view, 3> kLoadNames{
    "resistor_box DC 1 A", "ynd11_oltc DC H1-H0 1 A", "ynd11_oltc AC ratio H1-H0/X1-X3"};

// Owns a simulated instrument and its clock. The constructor wires up the load, applies the
// outputs and lets them run; after that each Pass moves the same instrument on by one step.
class Bench {
public:
    explicit Bench(Load load) {
        const auto loaded =
            sim::LoadScenario(load == Load::Resistor ? "resistor_box" : "ynd11_oltc");
        m_hardware = sim::BuildHardware(m_clock, *loaded.scenario);
        m_port = std::make_unique<CPifPort>(m_hardware->Pif());
        (void)m_port->Open();
        m_supply.Attach(m_port.get(), &m_config.GetValues(), nullptr, nullptr);
        m_board.AttachPort(m_port.get());
        m_engine.Init(m_port.get(), &m_config, nullptr);
        // Turns a one-bit terminal mask into a code: a bit in the low four goes in as it is, a
        // higher one is moved down first, so 0x02 and 0x20 both pass 2 and 0x80 passes 8.
        auto nibble = [](int bit) { return AdcTerminalCode(bit < 16 ? bit : bit >> 4); };
        if (load == Load::Ratio) {
            m_engine.SelectVoltageChannel(0, 1);
            m_engine.SetMux({.m_nAHigh = nibble(0x02),
                             .m_nALow = nibble(0x01),
                             .m_nBHigh = nibble(0x20),
                             .m_nBLow = nibble(0x80)});
            (void)m_supply.SetMode(4);
            (void)m_board.SetMode(4);
            (void)m_board.SetLineA(0);
            (void)m_board.SetLineB(0);
            (void)m_board.SetGroup3LowMask(0x02);
            (void)m_board.SetGroup2Mask(0x01);
            (void)m_supply.SetChannel(0, {.voltageV = 0.0f, .absorbV = 0.0f, .currentA = 1.0f});
            (void)m_supply.SetChannel(2, {.voltageV = 0.0f, .absorbV = 0.0f, .currentA = 1.0f});
            // The supply must have its frequency before the next call, since the engine is given
            // the one the supply reports and not the 55 Hz requested.
            m_supply.SetFrequency({.frequencyHz = 55.0f, .amplitudeV = 10.0f});
            (void)m_engine.SetSignalFrequency(m_supply.GetActualFrequency(),
                                              static_cast<float>(ADC_SAMPLE_RATE), 0.5f);
        } else {
            const bool box = load == Load::Resistor;
            m_engine.SelectVoltageChannel(box ? 3 : 1, 2);
            m_engine.SetMux({.m_nAHigh = nibble(box ? 0x04 : 0x02),
                             .m_nALow = nibble(box ? 0x08 : 0x01),
                             .m_nBHigh = nibble(0x20),
                             .m_nBLow = nibble(0x10)});
            m_engine.SetMeasMode(CAdcEngine::kModeFirstCurrent);
            (void)m_supply.SetMode(1);
            (void)m_board.SetMode(0);
            (void)m_board.SetLineA(1);
            (void)m_board.SetGroup2Mask(box ? 0x04 : 0x02);
            (void)m_board.SetGroup0Mask(box ? 0x10 : 0x01);
            (void)m_supply.SetChannel(0, {.voltageV = 30.0f, .absorbV = 5.0f, .currentA = 1.0f});
        }
        // Common to the three loads: the channel table goes out once the branch has set its
        // channels, and Apply follows the output values.
        m_engine.SelectCurrentChannel(1, 1);
        (void)m_board.Write(0, 0, 0);
        (void)m_supply.SendChannelTable();
        m_supply.SetOutputs({.mode = StageMode::Apart,
                             .out1 = {.voltageV = 29.8f, .marginV = 3.5f},
                             .out2 = {.voltageV = 29.8f, .marginV = 3.5f}});
        (void)m_supply.Apply(load == Load::Ratio ? EnabledOutputs::Both : EnabledOutputs::First);
        // A hundred passes of 10 ms put 1 s of simulated time behind the bench before any timing.
        // The engine takes part for both benchmarks, so they start from the same state.
        for (int i = 0; i < 100; ++i)
            Pass(true);
    }

    // One 10 ms step of the hardware thread.
    void Pass(bool withEngine) {
        (void)m_clock.AdvanceBy(std::chrono::milliseconds(10));
        if (withEngine) {
            m_engine.Tick();
            m_engine.EvaluatePeriodic(1);
            m_engine.EvaluatePeriodic(2);
            m_engine.EvaluateSlow(1);
            return;
        }
        std::array<uint16_t, 4> counts{137, 133, 141, 145};
        (void)m_port->Read(counts);
        // The read has replaced the register numbers with their contents. Twice the high byte of
        // the first gives the rows waiting: 13 gives 26, read as two blocks of ten, and the other
        // six wait for a later pass.
        for (int rows = 2 * (counts[0] >> 8); rows >= 10; rows -= 10) {
            constexpr std::array<uint16_t, 14> kRow{149, 137, 138, 139, 140, 134, 135,
                                                    136, 142, 143, 144, 146, 147, 148};
            // Fourteen registers make a row, so 140 words are the ten rows subtracted per turn.
            // The numbers are filled in anew for each block, because the read overwrites them.
            std::array<uint16_t, 140> block{};
            for (std::size_t i = 0; i < block.size(); ++i)
                block[i] = kRow[i % kRow.size()];
            (void)m_port->Read(block);
            benchmark::DoNotOptimize(block);
        }
    }

private:
    // Members are destroyed from the last up, so the engine, board and supply go before the port
    // they were given, the port before the hardware, and the clock last. Keep this order.
    plat::VirtualClock m_clock;
    plat::ClockScope m_clockScope{m_clock};
    std::unique_ptr<sim::Hardware> m_hardware;
    std::unique_ptr<CPifPort> m_port;
    CConfigIni m_config;
    CMainSupply m_supply;
    CSwitchBoard m_board;
    CAdcEngine m_engine;
};

void Run(benchmark::State& state, bool withEngine) {
    const auto load = static_cast<Load>(state.range(0));
    Bench bench(load);
    for (auto _ : state)
        bench.Pass(withEngine);
    state.SetLabel(std::string(kLoadNames[static_cast<std::size_t>(load)]));
    // Each pass is 0.010 s simulated, and kIsRate divides the sum by the measured time: 5000
    // passes in 0.5 s give 100.
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 0.010, benchmark::Counter::kIsRate);
}

void BM_Simulator(benchmark::State& state) {
    Run(state, false);
}
void BM_SimulatorWithEngine(benchmark::State& state) {
    Run(state, true);
}
BENCHMARK(BM_Simulator)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SimulatorWithEngine)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
