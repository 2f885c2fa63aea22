#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/VirtualClock.h"
#include "sim/CircuitPort.h"
#include "sim/Hardware.h"
#include "sim/Scenario.h"
#include "sim/src/circuit/Terminal.h"

namespace sim::testing {

// A circuit whose answer the test sets; it remembers what the board drove into it. Its next
// step can be made to take real time, as a machine too slow for the clock would.
class FakeCircuit final : public CircuitPort {
public:
    void Step(const CircuitInputs& inputs, CircuitOutputs& outputs) override {
        std::this_thread::sleep_for(std::exchange(slowStep, std::chrono::nanoseconds(0)) +
                                    everyStep);
        last = inputs;
        ++steps;
        outputs = answer;
    }

    CircuitOutputs answer{};
    CircuitInputs last{};
    int64_t steps = 0;
    // The real time the next step takes, and every step.
    std::chrono::nanoseconds slowStep{0};
    std::chrono::nanoseconds everyStep{0};
};

constexpr uint16_t Word(uint8_t reg, uint8_t value) {
    return static_cast<uint16_t>(reg | (value << 8));
}

// Hardware on a virtual clock with a scripted circuit, driven through its seams.
class Rig {
public:
    explicit Rig(const HardwareConfig& config = IdealConfig()) : Rig(config, clock) {}
    // The hardware on a clock of the test's (a real one); `clock` then stays unused.
    Rig(const HardwareConfig& config, plat::Clock& hardwareClock) {
        auto circuit = std::make_unique<FakeCircuit>();
        fake = circuit.get();
        hardware = std::make_unique<Hardware>(hardwareClock, config, std::move(circuit));
        EXPECT_TRUE(hardware->Pif().Open());
    }

    // The hardware a scenario builds, its circuit included.
    explicit Rig(const Scenario& scenario) : hardware(BuildHardware(clock, scenario)) {
        EXPECT_TRUE(hardware->Pif().Open());
    }

    static HardwareConfig IdealConfig() {
        HardwareConfig config;
        config.noise = NoiseProfile::Ideal;
        return config;
    }

    // Moves the clock on and lets the model catch up, as the next driver call would.
    void AdvanceMs(int64_t ms) { AdvanceBy(std::chrono::milliseconds(ms)); }
    void AdvanceBy(std::chrono::nanoseconds step) {
        ASSERT_TRUE(clock.AdvanceBy(step));
        hardware->SampleIndex();
    }

    void Write(std::vector<uint16_t> words) {
        ASSERT_EQ(hardware->Pif().Transfer(plat::IPifDriver::kWriteCode, words),
                  static_cast<int>(2 * words.size()));
    }
    void Write(uint8_t reg, uint8_t value) { Write({Word(reg, value)}); }

    // The values of the registers read in one transfer.
    std::vector<uint8_t> Read(const std::vector<uint8_t>& regs) {
        std::vector<uint16_t> words(regs.begin(), regs.end());
        EXPECT_EQ(hardware->Pif().Transfer(plat::IPifDriver::kReadCode, words),
                  static_cast<int>(2 * words.size()));
        std::vector<uint8_t> values;
        for (std::size_t i = 0; i < words.size(); ++i) {
            EXPECT_EQ(words[i] & 0xFF, regs[i]) << "register byte changed at " << i;
            values.push_back(static_cast<uint8_t>(words[i] >> 8));
        }
        return values;
    }
    uint8_t Read(uint8_t reg) { return Read(std::vector<uint8_t>{reg})[0]; }

    plat::VirtualClock clock;
    FakeCircuit* fake = nullptr;
    std::unique_ptr<Hardware> hardware;
};

// The converter set-up frames the program sends (filter, configuration, gain, input), each
// closed by the transfer word, then the start word.
inline void StartConverters(Rig& rig, const std::array<uint8_t, 4>& gain,
                            const std::array<uint8_t, 4>& input) {
    constexpr std::array<uint8_t, 4> kTriple{0x27, 0x24, 0x2A, 0x2D};  // channels 0..3
    auto frame = [&](uint8_t command, auto data) {
        std::vector<uint16_t> words;
        for (std::size_t c = 0; c < 4; ++c) {
            words.push_back(Word(kTriple[c], command));
            words.push_back(Word(kTriple[c] + 1, 0x00));
            words.push_back(Word(kTriple[c] + 2, data(c)));
        }
        words.push_back(Word(0x60, 0x1F));
        rig.Write(words);
    };
    frame(0x53, [](std::size_t) { return uint8_t{0xD0}; });
    frame(0x50, [](std::size_t) { return uint8_t{0x06}; });
    frame(0x52, [&](std::size_t c) { return gain[c]; });
    frame(0x51, [&](std::size_t c) { return input[c]; });
    rig.Write(0x60, 0x4F);
}

inline void WriteMux(Rig& rig, uint8_t gainCode, uint8_t pairA, uint8_t pairB) {
    rig.Write({Word(0x1F, gainCode), Word(0x21, pairA), Word(0x20, pairB), Word(0x63, 0x01)});
}

// The 78 registers of the program's module-table read.
inline std::vector<uint8_t> ModuleTableRegisters() {
    std::vector<uint8_t> regs{128};
    for (int i = 0; i < 24; ++i)
        regs.insert(regs.end(), {131, 132});
    for (int i = 0; i < 4; ++i)
        regs.insert(regs.end(), {130, 131, 132});
    for (int i = 0; i < 4; ++i)
        regs.push_back(132);
    for (int i = 0; i < 4; ++i)
        regs.insert(regs.end(), {130, 131, 132});
    regs.push_back(128);
    return regs;
}

// The relay image bit of the relay joining bus `group` to `terminal`, as the switch board
// numbers them.
constexpr uint64_t TerminalRelayBit(int group, Terminal terminal) {
    constexpr int kOffset[] = {12, 8, 4, 0, 24, 28, 20, 16};
    return uint64_t{1} << (8 + group + kOffset[static_cast<int>(terminal)]);
}

// Line state 0 on both shunt lines: only the 5 mOhm segments stay in the loops.
constexpr uint64_t kShortShunts = (uint64_t{1} << 1) | (uint64_t{1} << 3);

struct Row {
    uint8_t counter = 0;
    std::array<int32_t, 4> codes{};
};

// Reads `rows` FIFO rows in the program's block layout, one transfer.
inline std::vector<Row> ReadRows(Rig& rig, std::size_t rows) {
    constexpr std::array<uint8_t, 14> kRowRegs{149, 137, 138, 139, 140, 134, 135,
                                               136, 142, 143, 144, 146, 147, 148};
    std::vector<uint8_t> regs;
    for (std::size_t r = 0; r < rows; ++r)
        regs.insert(regs.end(), kRowRegs.begin(), kRowRegs.end());
    const std::vector<uint8_t> v = rig.Read(regs);
    std::vector<Row> out;
    for (std::size_t r = 0; r < rows; ++r) {
        const uint8_t* p = &v[14 * r];
        Row row;
        row.counter = p[0];
        for (std::size_t c = 0; c < 4; ++c) {
            const uint32_t raw =
                p[2 + 3 * c] | (p[3 + 3 * c] << 8) | (uint32_t{p[4 + 3 * c]} << 16);
            row.codes[c] = static_cast<int32_t>(raw << 8) >> 8;
        }
        out.push_back(row);
    }
    return out;
}

}  // namespace sim::testing
