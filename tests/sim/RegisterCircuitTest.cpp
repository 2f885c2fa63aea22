// The circuit behind the register-level models: what the program writes to the board reaches
// the relays, regulators and bridge, and the converter codes it reads back carry the device's
// resistance and turns ratio.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/VirtualClock.h"
#include "sim/Hardware.h"
#include "sim/src/circuit/Circuit.h"
#include "sim/src/dut/ResistorBox.h"
#include "sim/src/dut/TransformerModel.h"
#include "tests/sim/TestTransformers.h"

namespace sim {
namespace {

constexpr double kFullCount = 8388607.0;

constexpr uint16_t RegisterCircuitWord(uint8_t reg, uint8_t value) {
    return static_cast<uint16_t>(reg | (value << 8));
}

int TerminalRelay(int group, Terminal terminal) {
    constexpr int kOffset[] = {12, 8, 4, 0, 24, 28, 20, 16};
    return 8 + group + kOffset[static_cast<int>(terminal)];
}

// Multiplexer nibble of a terminal: 0..3 select terminal 3..0 of the pair's side.
uint8_t Nibble(Terminal terminal) {
    return static_cast<uint8_t>(3 - static_cast<int>(terminal) % 4);
}

class BoardRig {
public:
    explicit BoardRig(std::unique_ptr<Circuit> circuit) {
        HardwareConfig config;
        config.noise = NoiseProfile::Ideal;
        m_hardware = std::make_unique<Hardware>(m_clock, config, std::move(circuit));
        EXPECT_TRUE(m_hardware->Pif().Open());
    }

    void Write(std::vector<uint16_t> words) {
        ASSERT_EQ(m_hardware->Pif().Transfer(plat::IPifDriver::kWriteCode, words),
                  static_cast<int>(2 * words.size()));
    }
    void AdvanceMs(int ms) {
        ASSERT_TRUE(m_clock.AdvanceBy(std::chrono::milliseconds(ms)));
        m_hardware->SampleIndex();
    }

    // Channel table: generator amplitude and divider, then a, b, c codes of channels 0..2.
    void ChannelTable(uint16_t amplitude, uint16_t divider,
                      const std::array<std::array<uint16_t, 3>, 3>& codes) {
        // Word 0 is the control byte, then amplitude, divider and the nine channel codes.
        std::array<uint16_t, 12> words = {0, amplitude, divider};
        for (size_t ch = 0; ch < 3; ++ch) {
            for (size_t k = 0; k < 3; ++k) {
                words[3 + 3 * ch + k] = codes[ch][k];
            }
        }
        std::vector<uint16_t> table;
        for (uint8_t reg = 0; reg < 23; ++reg) {
            const uint16_t word = reg == 0 ? 0 : words[(reg + 1) / 2];
            table.push_back(RegisterCircuitWord(
                reg, static_cast<uint8_t>(reg % 2 == 1 ? word & 0xFF : word >> 8)));
        }
        Write(table);
    }
    // Both stages at U = 29.8 V and L = 3.5 V, enabled as `enable` says.
    void OutputStages(uint8_t enable) {
        Write({RegisterCircuitWord(0x17, 42), RegisterCircuitWord(0x18, 42),
               RegisterCircuitWord(0x19, 162), RegisterCircuitWord(0x23, 162),
               RegisterCircuitWord(0x34, 197), RegisterCircuitWord(0x35, 197),
               RegisterCircuitWord(0x65, enable)});
    }
    void Relays(const std::vector<int>& closed, bool rangeBit) {
        std::array<uint8_t, 5> image{};
        for (int relay : closed) {
            image[static_cast<size_t>(relay / 8)] |= static_cast<uint8_t>(1u << (relay % 8));
        }
        std::vector<uint16_t> words;
        for (uint8_t k = 0; k < 5; ++k) {
            words.push_back(RegisterCircuitWord(static_cast<uint8_t>(0x1A + k), image[k]));
        }
        words.push_back(RegisterCircuitWord(0x62, rangeBit ? 0x10 : 0x00));
        Write(words);
    }
    void Mux(uint8_t gainCode, Terminal aPlus, Terminal aMinus, Terminal bPlus, Terminal bMinus) {
        Write({RegisterCircuitWord(0x1F, gainCode),
               RegisterCircuitWord(0x21, static_cast<uint8_t>(Nibble(aPlus) << 4 | Nibble(aMinus))),
               RegisterCircuitWord(0x20, static_cast<uint8_t>(Nibble(bPlus) << 4 | Nibble(bMinus))),
               RegisterCircuitWord(0x63, 0x01)});
    }
    void StartConverters(const std::array<uint8_t, 4>& gain, const std::array<uint8_t, 4>& input) {
        constexpr std::array<uint8_t, 4> kTriple{0x27, 0x24, 0x2A, 0x2D};  // channels 0..3
        auto frame = [&](uint8_t command, auto data) {
            std::vector<uint16_t> words;
            for (size_t c = 0; c < 4; ++c) {
                words.push_back(RegisterCircuitWord(kTriple[c], command));
                words.push_back(RegisterCircuitWord(static_cast<uint8_t>(kTriple[c] + 1), 0x00));
                words.push_back(RegisterCircuitWord(static_cast<uint8_t>(kTriple[c] + 2), data(c)));
            }
            words.push_back(RegisterCircuitWord(0x60, 0x1F));
            Write(words);
        };
        frame(0x53, [](size_t) { return uint8_t{0xD0}; });
        frame(0x50, [](size_t) { return uint8_t{0x06}; });
        frame(0x52, [&](size_t c) { return gain[c]; });
        frame(0x51, [&](size_t c) { return input[c]; });
        Write({RegisterCircuitWord(0x60, 0x4F)});
    }
    // Converter codes of `rows` FIFO rows, read in the program's block layout.
    std::vector<std::array<int32_t, 4>> Rows(size_t rows) {
        constexpr std::array<uint8_t, 14> kRowRegs{149, 137, 138, 139, 140, 134, 135,
                                                   136, 142, 143, 144, 146, 147, 148};
        std::vector<uint16_t> words;
        for (size_t r = 0; r < rows; ++r) {
            words.insert(words.end(), kRowRegs.begin(), kRowRegs.end());
        }
        EXPECT_GT(m_hardware->Pif().Transfer(plat::IPifDriver::kReadCode, words), 0);
        std::vector<std::array<int32_t, 4>> out;
        for (size_t r = 0; r < rows; ++r) {
            const uint16_t* p = &words[14 * r];
            std::array<int32_t, 4> codes{};
            for (size_t c = 0; c < 4; ++c) {
                const uint32_t raw = uint32_t{static_cast<uint8_t>(p[2 + 3 * c] >> 8)} |
                                     uint32_t{static_cast<uint8_t>(p[3 + 3 * c] >> 8)} << 8 |
                                     uint32_t{static_cast<uint8_t>(p[4 + 3 * c] >> 8)} << 16;
                codes[c] = static_cast<int32_t>(raw << 8) >> 8;
            }
            out.push_back(codes);
        }
        return out;
    }

    // The words as answered in one transfer, or each in a transfer of its own.
    std::vector<uint16_t> ReadWords(std::vector<uint16_t> words, bool oneByOne) {
        if (!oneByOne) {
            EXPECT_GT(m_hardware->Pif().Transfer(plat::IPifDriver::kReadCode, words), 0);
            return words;
        }
        for (uint16_t& word : words) {
            EXPECT_EQ(m_hardware->Pif().Transfer(plat::IPifDriver::kReadCode, {&word, 1}), 2);
        }
        return words;
    }

    uint8_t Read(uint8_t reg) {
        std::vector<uint16_t> words = {reg};
        EXPECT_EQ(m_hardware->Pif().Transfer(plat::IPifDriver::kReadCode, words), 2);
        return static_cast<uint8_t>(words[0] >> 8);
    }
    Hardware& Get() { return *m_hardware; }

private:
    plat::VirtualClock m_clock;
    std::unique_ptr<Hardware> m_hardware;
};

TEST(RegisterCircuit, ResistorBoxReadsItsResistancesThroughTheConverters) {
    auto circuit = std::make_unique<Circuit>();
    circuit->SetFixture(Fixture::Kind::Classic);
    circuit->SetDevice(std::make_unique<ResistorBox>());
    BoardRig rig(std::move(circuit));
    rig.Write({RegisterCircuitWord(0x64, 0x01)});
    // Channel 0: a = 30 V, b = 5 V, c = 1.0005 A.
    rig.ChannelTable(0, 0, {{{4213, 702, 933}, {0, 0, 0}, {0, 0, 0}}});
    rig.OutputStages(0x01);
    // Stage 1 (B2) into H2, the chain back from X0 to B0, line A state 0.
    rig.Relays({1, 3, TerminalRelay(2, Terminal::H2), TerminalRelay(0, Terminal::X0)}, false);
    // Channel 0 on R1 at range 3, channel 1 on R3 at range 1.
    rig.Mux(0x23, Terminal::H2, Terminal::H3, Terminal::X1, Terminal::X0);
    rig.StartConverters({2, 2, 5, 5}, {0x58, 0x78, 0x10, 0x10});
    rig.AdvanceMs(30);
    const auto rows = rig.Rows(100);
    const auto& codes = rows.back();
    const double amps = codes[2] / kFullCount * 5.0 / 32.0 / 0.005;
    EXPECT_NEAR(amps, 933 / 790.7812 - 0.179372, 1e-4);
    EXPECT_NEAR(codes[0] / kFullCount * 0.0595238 / amps, 0.010, 0.010 * 5e-4);
    EXPECT_NEAR(codes[1] / kFullCount * 12.5 / amps, 1.0, 1.0 * 5e-4);
}

struct RatioCase {
    const char* name;
    Connection hv;
    Connection lv;
    int clock;
    double hvVolts;
    double lvVolts;
    Terminal hvA, hvB, lvA, lvB;
    uint8_t gainCode;  // HV range 0; LV range as the LV voltage needs
    double lvFullScale;
    double turnsRatio;
};

class RegisterCircuitRatio : public ::testing::TestWithParam<RatioCase> {};

TEST_P(RegisterCircuitRatio, BridgeGivesTheTurnsRatioInPhase) {
    const RatioCase& c = GetParam();
    const TransformerParams params =
        testing::GridTransformer(c.hv, c.lv, c.clock, c.hvVolts, c.lvVolts);
    std::string error;
    auto model = TransformerModel::Create(params, error);
    ASSERT_TRUE(model) << error;
    auto circuit = std::make_unique<Circuit>();
    circuit->SetDevice(std::move(model));
    BoardRig rig(std::move(circuit));
    rig.Write({RegisterCircuitWord(0x64, 0x71)});
    // 10 V per side; divider 2518 gives 51.15 Hz, exactly 147 samples a period; 1 A limit.
    constexpr int kPeriod = 147;
    rig.ChannelTable(11234, 2518, {{{0, 0, 933}, {0, 0, 0}, {0, 0, 669}}});
    rig.OutputStages(0x03);
    rig.Relays({1, 3, 5, TerminalRelay(3, c.hvA), TerminalRelay(2, c.hvB)}, true);
    rig.Mux(c.gainCode, c.hvA, c.hvB, c.lvA, c.lvB);
    rig.StartConverters({2, 2, 5, 5}, {0x78, 0x78, 0x32, 0x32});
    rig.AdvanceMs(500);
    rig.Write({RegisterCircuitWord(0x60, 0x4F)});
    rig.AdvanceMs(65);
    const auto rows = rig.Rows(3 * kPeriod);
    std::complex<double> hv;
    std::complex<double> lv;
    for (int n = 0; n < 3 * kPeriod; ++n) {
        const auto turn = std::polar(1.0, -2.0 * std::numbers::pi * n / kPeriod);
        hv += rows[static_cast<size_t>(n)][0] / kFullCount * 125.0 * turn;
        lv += rows[static_cast<size_t>(n)][1] / kFullCount * c.lvFullScale * turn;
    }
    EXPECT_NEAR(2.0 * std::abs(hv) / (3 * kPeriod), 20.0, 0.05);
    EXPECT_NEAR(std::abs(hv) / std::abs(lv), c.turnsRatio, c.turnsRatio * 5e-4);
    EXPECT_NEAR(std::arg(hv / lv) * 180.0 / std::numbers::pi, 0.0, 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, RegisterCircuitRatio,
    ::testing::Values(RatioCase{"YNd11", Connection::Yn, Connection::D, 11, 110e3, 21e3,
                                Terminal::H1, Terminal::H0, Terminal::X1, Terminal::X3, 0x13, 12.5,
                                3.0242},
                      RatioCase{"Dyn5", Connection::D, Connection::Yn, 5, 20e3, 400.0, Terminal::H1,
                                Terminal::H2, Terminal::X0, Terminal::X1, 0x10, 1.25, 86.603},
                      RatioCase{"Dd0", Connection::D, Connection::D, 0, 110e3, 21e3, Terminal::H1,
                                Terminal::H2, Terminal::X1, Terminal::X2, 0x13, 12.5, 110.0 / 21.0},
                      RatioCase{"YNyn0", Connection::Yn, Connection::Yn, 0, 110e3, 21e3,
                                Terminal::H2, Terminal::H0, Terminal::X2, Terminal::X0, 0x13, 12.5,
                                110.0 / 21.0}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace sim

namespace sim {
namespace {

// A small single-phase winding charged at 1 A from 30 V, as the resistance measurement does,
// read every `stepMs`: (voltage, current) at the end of each read.
class WindingCharge {
public:
    explicit WindingCharge(const TapParams& tap = {}) {
        TransformerParams params = testing::SinglePhase(10.0);
        params.tap = tap;
        params.core.i0Percent = 1.0;
        params.core.remanencePu = -0.6;
        std::string error;
        auto circuit = std::make_unique<Circuit>();
        circuit->SetDevice(TransformerModel::Create(params, error));
        m_rig = std::make_unique<BoardRig>(std::move(circuit));
        BoardRig& rig = *m_rig;
        rig.Write({RegisterCircuitWord(0x64, 0x01)});
        // Channel 0: a = 30 V, b = 5 V, c = 1.0005 A.
        rig.ChannelTable(0, 0, {{{4213, 702, 933}, {0, 0, 0}, {0, 0, 0}}});
        rig.OutputStages(0x01);
        rig.Relays({1, 3, TerminalRelay(2, Terminal::H1), TerminalRelay(0, Terminal::H0)}, false);
        rig.Mux(0x11, Terminal::H1, Terminal::H0, Terminal::X1, Terminal::X0);
        rig.StartConverters({2, 2, 5, 5}, {0x78, 0x78, 0x10, 0x10});
    }

    // Codes of every row over `ms`, read every `stepMs`.
    std::vector<std::array<int32_t, 4>> Run(int ms, int stepMs) {
        std::vector<std::array<int32_t, 4>> rows;
        for (int t = 0; t < ms; t += stepMs) {
            m_rig->AdvanceMs(stepMs);
            const uint8_t count = m_rig->Read(137);
            for (const auto& row : m_rig->Rows(2u * count)) {
                rows.push_back(row);
            }
        }
        return rows;
    }
    BoardRig& Rig() { return *m_rig; }

    static double Volts(const std::array<int32_t, 4>& row) { return row[0] / kFullCount * 125.0; }
    static double Amps(const std::array<int32_t, 4>& row) {
        return row[2] / kFullCount * 5.0 / 32.0 / 0.005;
    }

private:
    std::unique_ptr<BoardRig> m_rig;
};

TEST(RegisterCircuit, WindingChargeHoldsTheVoltageUntilTheCoreSaturates) {
    WindingCharge charge;
    const auto rows = charge.Run(1500, 10);
    ASSERT_GT(rows.size(), 10000u);
    // Early on, the supply sits at its 30 V with the magnetising current far below 1 A.
    EXPECT_NEAR(WindingCharge::Volts(rows[100]), 30.0, 0.5);
    EXPECT_LT(WindingCharge::Amps(rows[100]), 0.5);
    // Then constant current, with R x I across the winding.
    const auto& last = rows.back();
    EXPECT_NEAR(WindingCharge::Amps(last), 933 / 790.7812 - 0.179372, 1e-3);
    EXPECT_NEAR(WindingCharge::Volts(last) / WindingCharge::Amps(last), 1.8, 1.8 * 2e-3);
    EXPECT_EQ(charge.Rig().Read(152) & 0x10, 0);

    // A current lead that comes off: the winding's current ends in the clamps, an OVP event.
    ASSERT_TRUE(charge.Rig().Get().SetOpenConductor(1, false, true));
    charge.Rig().AdvanceMs(20);
    EXPECT_EQ(charge.Rig().Read(152) & 0x10, 0x10);
}

// A tap change under a steady current: through the transition resistors the current dips and
// recovers; a diverter that opens instead ends in OVP.
TEST(RegisterCircuit, TapChangeUnderCurrentDipsOrInterrupts) {
    struct Case {
        const char* name;
        double interruptionMs;
        bool ovp;
    };
    for (const Case& c : {Case{"healthy", 0.0, false}, Case{"interrupting", 20.0, true}}) {
        TapParams tap;
        tap.positions = 5;
        tap.nominal = 3;
        tap.stepPercent = 2.5;
        tap.ohmsPerStep = 0.05;
        tap.transitionOhms = 3.0;
        tap.interruptionMs = c.interruptionMs;
        WindingCharge charge(tap);
        (void)charge.Run(1500, 10);
        // Charged: the regulator down to a = 2 V, just above R x I, as for a tap capture.
        charge.Rig().ChannelTable(0, 0, {{{281, 702, 933}, {0, 0, 0}, {0, 0, 0}}});
        (void)charge.Run(500, 10);
        charge.Rig().Write({RegisterCircuitWord(0x66, 0xC0), RegisterCircuitWord(0x66, 0x90)});
        const auto rows = charge.Run(5000, 10);
        double least = 10.0;
        for (const auto& row : rows) {
            least = std::min(least, WindingCharge::Amps(row));
        }
        EXPECT_EQ(charge.Rig().Read(152) & 0x10, c.ovp ? 0x10 : 0) << c.name;
        EXPECT_EQ(charge.Rig().Read(153) & 0x80, 0x80) << c.name;
        if (!c.ovp) {
            EXPECT_LT(least, 0.95) << c.name;
            EXPECT_NEAR(WindingCharge::Amps(rows.back()), 1.0, 1e-2) << c.name;
        }
    }
}

TEST(RegisterCircuit, WindingChargeIsTheSameWhateverTheReadChunking) {
    WindingCharge fine;
    WindingCharge coarse;
    const auto a = fine.Run(600, 10);
    const auto b = coarse.Run(600, 30);
    const size_t n = std::min(a.size(), b.size());
    ASSERT_GT(n, 4000u);
    for (size_t i = 0; i < n; ++i) {
        ASSERT_EQ(a[i], b[i]) << i;
    }
}

// Rows read in the program's order within one transfer are answered as each of their words
// alone would be: whole rows, a row among other registers, a row whose order differs, a row whose
// words carry something in their value byte, a row cut off at the transfer's end, and rows asked
// for beyond what the FIFO holds.
TEST(RegisterCircuit, RowsReadWholeAnswerAsTheirWordsOneByOne) {
    const std::vector<uint16_t> row = {149, 137, 138, 139, 140, 134, 135,
                                       136, 142, 143, 144, 146, 147, 148};
    std::vector<uint16_t> reordered = row;
    std::swap(reordered[1], reordered[5]);
    std::vector<uint16_t> valued = row;
    for (std::size_t k = 0; k < valued.size(); k += 3) {
        valued[k] = static_cast<uint16_t>(valued[k] | 0xA500);
    }
    struct Case {
        const char* name;
        std::vector<std::vector<uint16_t>> parts;
        int rowsBeyond;  // rows more than the FIFO holds
    };
    const std::vector<Case> cases = {
        {"whole rows", {row, row, row}, 0},
        {"among other registers", {{152, 137}, row, {153, 149}, row, {151}}, 0},
        {"another order", {reordered, row, reordered}, 0},
        {"value bytes set", {valued, row, valued}, 0},
        {"cut off", {row, {149, 137, 138, 139}}, 0},
        {"beyond the FIFO", {row}, 3},
    };
    for (const Case& c : cases) {
        WindingCharge whole;
        WindingCharge single;
        for (int read = 0; read < 20; ++read) {
            whole.Rig().AdvanceMs(7);
            single.Rig().AdvanceMs(7);
            std::vector<uint16_t> words;
            for (const auto& part : c.parts) {
                words.insert(words.end(), part.begin(), part.end());
            }
            if (c.rowsBeyond > 0) {
                const int rows = 2 * whole.Rig().Read(137) + c.rowsBeyond;
                ASSERT_EQ(2 * single.Rig().Read(137) + c.rowsBeyond, rows);
                for (int r = 0; r < rows; ++r) {
                    words.insert(words.end(), row.begin(), row.end());
                }
            }
            ASSERT_EQ(whole.Rig().ReadWords(words, false), single.Rig().ReadWords(words, true))
                << c.name << ", read " << read;
        }
    }
}

}  // namespace
}  // namespace sim
