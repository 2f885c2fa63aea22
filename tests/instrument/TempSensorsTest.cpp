/*
 * Checks how raw converter counts become resistances and temperatures, first through the static
 * conversion alone and then through the two ways counts arrive. Internal channels get theirs from
 * a scripted module table answer, external nodes from registers on a simulated bus polled round by
 * round. The fixture wires port, safety monitor, calibration and sensors together, and both ways
 * fill the same sensor object. Channels 0 to 7 are the internal ones, and group g starts at
 * channel 8 + 8g.
 */
#include "instrument/TempSensors.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "foundation/ConfigIni.h"
#include "instrument/core/PifPort.h"
#include "instrument/core/SafetyMonitor.h"
#include "platform/devices/ScriptedPifDriver.h"
#include "tests/instrument/NodeBus.h"

namespace {

using plat::ScriptedPifDriver;

// Ohms per raw count: 1118481 counts times this factor give 100 ohm, which converts to 0 degrees.
constexpr float kNominalScale = 8.9406974e-5f;

TEST(TempSensorsConvert, RangeAndFormula) {
    struct Case {
        int32_t raw;
        float scale;
        bool valid;
        float resistance;
        float temperature;
    };
    // Both range limits, 900000 and 2000000, are themselves valid, and the count just beyond each
    // is refused. The factor raised by 1e4 comes with a count inside the range but would make a
    // million ohms, so the count alone does not decide.
    const std::vector<Case> cases{
        {899999, kNominalScale, false, 0, 0},
        {900000, kNominalScale, true, 80.466f, -49.6f},
        {1118481, kNominalScale, true, 100.0f, 0.0018f},
        {1549086, kNominalScale, true, 138.5f, 100.0f},
        {2000000, kNominalScale, true, 178.81f, 208.1f},
        {2000001, kNominalScale, false, 0, 0},
        {-1118481, kNominalScale, false, 0, 0},
        // A node's scale before its calibration record, and factors that give no temperature.
        {1118481, 0.0f, false, 0, 0},
        {1118481, -kNominalScale, false, 0, 0},
        {1118481, kNominalScale * 1e4f, false, 0, 0},
        {1118481, std::nanf(""), false, 0, 0},
        {1118481, INFINITY, false, 0, 0},
    };
    for (const Case& c : cases) {
        CTempSensors::Reading reading;
        EXPECT_EQ(CTempSensors::Convert(c.raw, c.scale, reading), c.valid)
            << c.raw << " " << c.scale;
        if (c.valid) {
            EXPECT_NEAR(reading.resistance, c.resistance, 0.005f) << c.raw;
            EXPECT_NEAR(reading.temperature, c.temperature, 0.05f) << c.raw;
        }
    }
}

class TempSensorsTest : public ::testing::Test {
protected:
    TempSensorsTest() : m_port(m_driver), m_bus(m_driver) {
        EXPECT_TRUE(m_port.Open());
        m_safety.Attach(&m_port, nullptr, nullptr);
        m_sensors.Init(&m_calib, &m_safety);
        for (int n = 0; n < 4; ++n) {
            auto& regs = m_bus.nodes[n].registers;
            for (int k = 0; k < 8; ++k) {
                // Node counts are 256 times coarser than internal ones: 4710 << 8 is 1205760, or
                // 107.8 ohm at the nominal scale, which a node factor of 1.0 stands for.
                regs[k] = 4710 + 10 * k;  // about 20 degrees and up
                regs[8 + k] = std::bit_cast<uint32_t>(1.0f);
                regs[16 + k] = 0x100 + k;
            }
            regs[24] = 12345;
            // The identity test expects this split into 0x08 from the low byte, 0x00 from the next
            // and 0x0102 from the upper half.
            regs[25] = 0x01020008;
        }
    }

    // Runs one round in the order poll, bus, conversion. A group needs four such rounds from
    // plugging in to being present.
    void PollNodes() {
        m_safety.GetFrameSeq().Poll();
        m_bus.Take();
        m_sensors.UpdateAll();
    }

    // Serves the module table with the given internal raw values and converts them.
    void UpdateInternal(const std::array<uint32_t, 8>& raw) {
        // The answer has 78 words: 49 leading ones, two blocks of twelve for four channels each,
        // four words between the blocks and a closing one. Each channel goes low byte first, so
        // 1205635, or 0x126583, is sent as 0x83, 0x65, 0x12; bits above the 24th are dropped.
        std::vector<uint16_t> answer(49, ScriptedPifDriver::Word(131, 0));
        for (int block = 0; block < 2; ++block) {
            for (int k = 4 * block; k < 4 * block + 4; ++k) {
                answer.push_back(ScriptedPifDriver::Word(130, static_cast<uint8_t>(raw[k])));
                answer.push_back(ScriptedPifDriver::Word(131, static_cast<uint8_t>(raw[k] >> 8)));
                answer.push_back(ScriptedPifDriver::Word(132, static_cast<uint8_t>(raw[k] >> 16)));
            }
            if (block == 0) {
                answer.insert(answer.end(), 4, ScriptedPifDriver::Word(132, 0));
            }
        }
        answer.push_back(ScriptedPifDriver::Word(128, 0));
        m_driver.QueueAnswer(answer);
        // A failure here leaves only this helper, before the update; the calling test runs on with
        // the old readings.
        ASSERT_TRUE(m_safety.ReadChannelTable(false));
        m_sensors.Update();
    }

    ScriptedPifDriver m_driver;
    CPifPort m_port;
    testing_support::NodeBus m_bus;
    CCalibValues m_calib;
    CSafetyMonitor m_safety;
    CTempSensors m_sensors;
};

TEST_F(TempSensorsTest, InternalChannelsUseTheirCalibration) {
    m_calib.m_afTGainCorr[1] = 1.01f;
    // The correction was changed after Init, so the scales are loaded again before converting.
    // Channel 1 then reads 100 x 1.01 = 101 ohm.
    m_sensors.LoadScale();
    UpdateInternal({1118481, 1118481, 899999, 0xFFFFFF, 1205635, 2000001, 1118481, 1118481});
    EXPECT_NEAR(m_sensors.GetChannel(0).m_fTemperature, 0.0f, 0.01f);
    EXPECT_NEAR(m_sensors.GetChannel(1).m_fResistance, 101.0f, 0.01f);
    EXPECT_FALSE(m_sensors.GetChannel(2).m_bValid);
    EXPECT_EQ(m_sensors.GetChannel(2).m_fTemperature, -99.0f);
    EXPECT_FALSE(m_sensors.GetChannel(3).m_bValid);  // -1 after sign extension
    EXPECT_NEAR(m_sensors.GetChannel(4).m_fTemperature, 20.0f, 0.01f);
    EXPECT_FALSE(m_sensors.GetChannel(5).m_bValid);

    // An invalid reading keeps the last resistance.
    UpdateInternal({899999, 1118481, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(m_sensors.GetChannel(0).m_bValid);
    EXPECT_NEAR(m_sensors.GetChannel(0).m_fResistance, 100.0f, 0.01f);
}

TEST_F(TempSensorsTest, GroupIsPresentAfterCalibrationAndMeasurement) {
    m_bus.nodes[1].plugged = true;
    PollNodes();
    PollNodes();  // answered its poll
    EXPECT_FALSE(m_sensors.IsGroupPresent(1));
    PollNodes();  // calibration record
    EXPECT_FALSE(m_sensors.IsGroupPresent(1));
    // Second values stay in register order: item 3 of group 1 is register 16 + 3, holding 0x103.
    // The measurements, in contrast, are rearranged by the slot table below.
    EXPECT_EQ(m_sensors.GetSecondValue(8 + 8 + 3), 0x103u);
    const CTempNodeIdentity identity = m_sensors.GetIdentity(1);
    EXPECT_EQ(identity.m_nIdentity, 12345u);
    EXPECT_EQ(identity.m_byIdentityA, 0x08);
    EXPECT_EQ(identity.m_byIdentityB, 0x00);
    EXPECT_EQ(identity.m_nIdentityC, 0x0102);
    PollNodes();  // measurement record
    ASSERT_TRUE(m_sensors.IsGroupPresent(1));
    EXPECT_FALSE(m_sensors.IsGroupPresent(0));
    // Channel k of a group takes node register P[k]: the first slot 1, the fifth slot 0.
    const std::array<int, 8> slot{1, 2, 5, 6, 0, 3, 4, 7};
    for (int k = 0; k < 8; ++k) {
        const CTempChannel channel = m_sensors.GetChannel(16 + k);
        EXPECT_TRUE(channel.m_bValid) << k;
        CTempSensors::Reading expected;
        ASSERT_TRUE(CTempSensors::Convert((4710 + 10 * slot[k]) << 8, kNominalScale, expected));
        EXPECT_FLOAT_EQ(channel.m_fTemperature, expected.temperature) << k;
    }
    EXPECT_NEAR(m_sensors.GetChannel(16 + 4).m_fTemperature, 20.0f, 0.05f);
}

TEST_F(TempSensorsTest, LostGroupBecomesAbsent) {
    m_bus.nodes[0].plugged = true;
    for (int i = 0; i < 4; ++i) {
        PollNodes();
    }
    ASSERT_TRUE(m_sensors.IsGroupPresent(0));
    m_bus.nodes[0].plugged = false;
    m_bus.Take();
    PollNodes();
    EXPECT_FALSE(m_sensors.IsGroupPresent(0));
    // The first channel of group 0 gives up its last good temperature for the -99 of an invalid
    // reading.
    EXPECT_FALSE(m_sensors.GetChannel(8).m_bValid);
    EXPECT_EQ(m_sensors.GetChannel(8).m_fTemperature, -99.0f);
}

TEST_F(TempSensorsTest, UncalibratedScaleGivesNoTemperature) {
    m_bus.nodes[2].plugged = true;
    m_bus.nodes[2].registers[8] = 0;  // scale factor 0 for channel 0
    // Scale factors follow the channel order, not the slot order of the measurements: registers 8
    // and 9 spoil channels 24 and 25, while channel 26 keeps its factor of 1.0. The group still
    // counts as present, as a bad factor invalidates just its own channel.
    m_bus.nodes[2].registers[9] = std::bit_cast<uint32_t>(std::nanf(""));
    for (int i = 0; i < 4; ++i) {
        PollNodes();
    }
    ASSERT_TRUE(m_sensors.IsGroupPresent(2));
    EXPECT_FALSE(m_sensors.GetChannel(24).m_bValid);
    EXPECT_EQ(m_sensors.GetChannel(24).m_fTemperature, -99.0f);
    EXPECT_FALSE(m_sensors.GetChannel(25).m_bValid);
    EXPECT_TRUE(m_sensors.GetChannel(26).m_bValid);
}

}  // namespace
