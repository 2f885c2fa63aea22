/*
 * Drives a CMainSupply against a scripted port driver and checks limits, calibrated codes,
 * register words, readings and the automatic switch-over. The fixture queues a status answer so
 * the safety monitor holds a revision, then attaches the supply to the same port, calibration
 * values, monitor and log. Settings travel from the supply through the port into the driver, where
 * tests compare the recorded words. Readings travel the other way: a table answer is queued, read
 * by the monitor and then converted by the supply. Answers must be queued before the read that
 * consumes them, and old records are taken out before a new comparison.
 */
#include "instrument/core/MainSupply.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "foundation/ConfigIni.h"
#include "foundation/EventLog.h"
#include "foundation/NoValue.h"
#include "instrument/core/PifPort.h"
#include "instrument/core/SafetyMonitor.h"
#include "platform/devices/ScriptedPifDriver.h"

namespace {

using plat::ScriptedPifDriver;
using Writes = std::vector<std::vector<uint16_t>>;

// Packs one register number and its byte into the driver's word form, so expected transfers read
// as register and value pairs. The value defaults to 0, which suits answers where just the
// register matters.
constexpr uint16_t MainSupplyW(uint8_t reg, uint8_t value = 0) {
    return ScriptedPifDriver::Word(reg, value);
}

class MainSupplyTest : public ::testing::Test {
protected:
    // The order matters: the port is opened and the monitor attached before SetRevision, because
    // that call already performs a status read through them. The supply is attached last, when
    // revision 5 is in place.
    MainSupplyTest() : m_port(m_driver) {
        EXPECT_TRUE(m_port.Open());
        m_safety.Attach(&m_port, nullptr, nullptr);
        SetRevision(5);
        m_supply.Attach(&m_port, &m_calib, &m_safety, &m_log);
    }

    // Feeds the revision in through a status read instead of setting a field. The last answer word
    // carries it in the low bits: revision 5 gives 0xA5, revision 4 gives 0xA4. The words this
    // read leaves in the driver are dropped, so a later TakeWrites shows the supply's own traffic.
    void SetRevision(int revision) {
        m_driver.QueueAnswer({MainSupplyW(153), MainSupplyW(154), MainSupplyW(155),
                              MainSupplyW(151),
                              MainSupplyW(159, static_cast<uint8_t>(0xA0 | revision))});
        m_safety.ReadStatus();
        m_driver.TakeRecords();
    }

    // Module readings 0..2 of each group for the supply's readings.
    void ServeReadings(const std::array<std::array<int16_t, 3>, 3>& readings) {
        // The answer starts with one word, followed by three groups of eight readings with two
        // words per reading: 1 + 3 x 8 x 2 = 49 words. The resize below fills it up to 78.
        std::vector<uint16_t> answer{MainSupplyW(128)};
        for (const auto& group : readings) {
            for (int i = 0; i < 8; ++i) {
                // Going through uint16_t keeps the two's complement bits of a negative reading.
                // For example, -500 becomes 0xFE0C, sent as 0x0C in register 131 and then 0xFE in
                // register 132. Slots 3 to 7 of a group are served as 0.
                const uint16_t r = i < 3 ? static_cast<uint16_t>(group[i]) : 0;
                answer.push_back(MainSupplyW(131, static_cast<uint8_t>(r)));
                answer.push_back(MainSupplyW(132, static_cast<uint8_t>(r >> 8)));
            }
        }
        answer.resize(78, MainSupplyW(128));
        m_driver.QueueAnswer(answer);
        // A failed ASSERT leaves this helper but not the calling test, which would then go on with
        // readings that were not converted.
        ASSERT_TRUE(m_safety.ReadChannelTable(false));
        m_driver.TakeRecords();
        m_supply.ConvertReadings();
    }

    std::wstring TakeLog() {
        std::wstring text;
        m_log.TakeText(text);
        return text;
    }

    // Declaration order is also construction order: m_port is built on m_driver, and the supply is
    // given pointers to the members above it. Destruction runs in reverse, so the supply goes
    // first and the driver last.
    ScriptedPifDriver m_driver;
    CPifPort m_port;
    CEventLog m_log;
    CCalibValues m_calib;
    CSafetyMonitor m_safety;
    CMainSupply m_supply;
};

TEST_F(MainSupplyTest, FrequencyDividerAndAmplitude) {
    struct Case {
        float f, amplitude;
        float frequency;
        uint16_t divider;
        float actual;
        float limitedAmplitude;
        uint16_t amplitudeCode;
    };
    // The expected dividers fit 128906.25 / f, cut to a whole number, minus 2: at 50 Hz 2578.125
    // gives 2576, and 128906.25 / 2578 gives back 50.0024 Hz. Requests outside 2 to 500 Hz or 0 to
    // 55 V are moved to the nearest bound before the codes are formed, so 60 V yields the code for
    // 55 V.
    const std::vector<Case> cases{
        {50.0f, 10.0f, 50.0f, 2576, 50.0024f, 10.0f, 11234},
        {1000.0f, 60.0f, 500.0f, 255, 501.58f, 55.0f, 61787},
        {0.0f, 0.0f, 2.0f, 64451, 2.0f, 0.0f, 0},
        {55.0f, -3.0f, 55.0f, 2341, 55.0176f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        m_supply.SetFrequency({.frequencyHz = c.f, .amplitudeV = c.amplitude});
        EXPECT_EQ(m_supply.GetFrequency(), c.frequency) << c.f;
        EXPECT_EQ(m_supply.GetDivider(), c.divider) << c.f;
        EXPECT_NEAR(m_supply.GetActualFrequency(), c.actual, 0.001f) << c.f;
        EXPECT_EQ(m_supply.GetAmplitude(), c.limitedAmplitude) << c.f;
        EXPECT_EQ(m_supply.GetAmplitudeCode(), c.amplitudeCode) << c.f;
    }
}

TEST_F(MainSupplyTest, ChannelValuesAreLimited) {
    // All three values lie outside their range and are still accepted: they are moved to the bound
    // and the call returns true. Channel 2 has a higher current bound, 17 A instead of 8.5 A.
    // False is returned for a channel index outside 0 to 2.
    EXPECT_TRUE(m_supply.SetChannel(1, {.voltageV = 120.0f, .absorbV = -5.0f, .currentA = 9.0f}));
    EXPECT_EQ(m_supply.GetValueA(1), 110.0f);
    EXPECT_EQ(m_supply.GetValueB(1), 0.0f);
    EXPECT_EQ(m_supply.GetValueC(1), 8.5f);
    EXPECT_TRUE(m_supply.SetChannel(2, {.voltageV = 0.0f, .absorbV = 0.0f, .currentA = 20.0f}));
    EXPECT_EQ(m_supply.GetValueC(2), 17.0f);
    EXPECT_FALSE(m_supply.SetChannel(3, {.voltageV = 1.0f, .absorbV = 1.0f, .currentA = 1.0f}));
    EXPECT_FALSE(m_supply.SetChannel(-1, {.voltageV = 1.0f, .absorbV = 1.0f, .currentA = 1.0f}));
}

TEST_F(MainSupplyTest, CodesFromTheCalibration) {
    m_supply.SetChannel(0, {.voltageV = 10.0f, .absorbV = 2.0f, .currentA = 1.0f});
    EXPECT_EQ(m_supply.GetCodeA(0), 1404);  // 10 x 140.4257
    // 2 x 140.4257 = 280.85, so the expected 280 shows that codes are cut, not rounded.
    EXPECT_EQ(m_supply.GetCodeB(0), 280);
    EXPECT_EQ(m_supply.GetCodeC(0), 932u);  // (1 + 0.179372) x 790.7812
    m_supply.SetChannel(2, {.voltageV = 0.0f, .absorbV = 0.0f, .currentA = 1.0f});
    EXPECT_EQ(m_supply.GetCodeC(2), 669u);  // (1 + 0.269058) x 527.18744
    // A negative current is raised to the offset, which is code 0.
    m_supply.SetChannel(0, {.voltageV = 0.0f, .absorbV = 0.0f, .currentA = -1.0f});
    EXPECT_NEAR(m_supply.GetValueC(0), -0.179372f, 1e-6f);
    EXPECT_EQ(m_supply.GetCodeC(0), 0u);

    m_calib.m_aPowerStage[1].m_fUGainCorr = 1.05f;
    m_calib.m_aPowerStage[1].m_fUOffsetCorr = 0.25f;
    m_calib.m_aPowerStage[1].m_fGainCorr = 1.2f;
    m_calib.m_aPowerStage[1].m_fOffsetCorr = 0.2f;
    // The supply derives its factors from the calibration values, so they are recalculated after
    // the change and the channel is set again before its codes are read.
    m_supply.CalcCalibration();
    m_supply.SetChannel(1, {.voltageV = 10.0f, .absorbV = 0.0f, .currentA = 2.0f});
    // The offset is divided by the gain first, then the sum is multiplied by it, so the offset
    // itself is not scaled: (10 x 1.05 + 0.25) x 140.4257 = 1509.6, code 1509. The current works
    // alike, with the fixed 0.179372 added to the correction: (2 x 1.2 + 0.379372) x 790.7812 =
    // 2197.9, code 2197.
    EXPECT_EQ(m_supply.GetCodeA(1), static_cast<uint16_t>((10.0 + 0.25 / 1.05) * 1.05 * 140.4257));
    EXPECT_EQ(m_supply.GetCodeC(1),
              static_cast<uint32_t>((2.0 + (0.2 + 0.179372) / 1.2) * 1.2 * 790.7812));
}

TEST_F(MainSupplyTest, NegativeOffsetClampsTheCodeAtZero) {
    m_calib.m_aPowerStage[0].m_fUOffsetCorr = -0.25f;
    m_supply.CalcCalibration();
    // Both sums turn negative: 0 - 0.25 and 0.1 - 0.25. The second case also shows that code B
    // takes the voltage offset, since 0.1 V alone would give 14.
    m_supply.SetChannel(0, {.voltageV = 0.0f, .absorbV = 0.1f, .currentA = 0.0f});
    EXPECT_EQ(m_supply.GetCodeA(0), 0);
    EXPECT_EQ(m_supply.GetCodeB(0), 0);
}

TEST_F(MainSupplyTest, ChannelTableWords) {
    m_supply.SetFrequency({.frequencyHz = 50.0f, .amplitudeV = 10.0f, .control = 0x5A});
    m_supply.SetChannel(0, {.voltageV = 10.0f, .absorbV = 2.0f, .currentA = 1.0f});
    m_supply.SetChannel(1, {.voltageV = 110.0f, .absorbV = 0.0f, .currentA = 8.5f});
    m_supply.SetChannel(2, {.voltageV = 0.0f, .absorbV = 0.0f, .currentA = -1.0f});
    EXPECT_TRUE(m_supply.SendChannelTable());
    // Channel 1 is set to its upper bounds, and its codes are taken from the supply rather than
    // written out, because this test is about where the bytes go. Each code is sent low byte first
    // in two neighbouring registers.
    const uint16_t codeA1 = m_supply.GetCodeA(1);
    const uint32_t codeC1 = m_supply.GetCodeC(1);
    const std::vector<uint16_t> expected{
        MainSupplyW(0, 0x5A),
        MainSupplyW(1, 11234 & 0xFF),
        MainSupplyW(2, 11234 >> 8),
        MainSupplyW(3, 2576 & 0xFF),
        MainSupplyW(4, 2576 >> 8),
        MainSupplyW(5, 1404 & 0xFF),
        MainSupplyW(6, 1404 >> 8),
        MainSupplyW(7, 280 & 0xFF),
        MainSupplyW(8, 280 >> 8),
        MainSupplyW(9, 932 & 0xFF),
        MainSupplyW(10, 932 >> 8),
        MainSupplyW(11, codeA1 & 0xFF),
        MainSupplyW(12, codeA1 >> 8),
        MainSupplyW(13, 0),
        MainSupplyW(14, 0),
        MainSupplyW(15, codeC1 & 0xFF),
        MainSupplyW(16, (codeC1 >> 8) & 0xFF),
        MainSupplyW(17, 0),
        MainSupplyW(18, 0),
        MainSupplyW(19, 0),
        MainSupplyW(20, 0),
        MainSupplyW(21, 0),
        MainSupplyW(22, 0),
    };
    // One inner list means that the whole table, registers 0 to 22 in rising order, has to go out
    // as a single transfer.
    EXPECT_EQ(m_driver.TakeWrites(), (Writes{expected}));
}

TEST_F(MainSupplyTest, OutputsSeparateAndCombined) {
    // With separate outputs 60 V is cut to 47 V. The small current flag of output 1 appears as
    // 0x20 in the control byte, and Apply adds the enables in the low bits, so First sends 0x21.
    m_supply.SetOutputs({.mode = StageMode::Apart,
                         .out1 = {.voltageV = 60.0f, .smallCurrent = 1, .marginV = 3.5f},
                         .out2 = {.voltageV = 20.0f, .marginV = 3.5f}});
    EXPECT_FLOAT_EQ(m_supply.GetOutput1Voltage(), 47.0f);
    EXPECT_FLOAT_EQ(m_supply.GetOutput2Voltage(), 20.0f);
    EXPECT_EQ(m_supply.GetOutputControl(), 0x20);
    EXPECT_TRUE(m_supply.Apply(EnabledOutputs::First));
    // 47 x 1.4079387 = 66.17, 20 x 1.4079387 = 28.16, 102 + 17.00676 x 3.5 = 161.5
    EXPECT_EQ(m_driver.TakeWrites(),
              (Writes{{MainSupplyW(0x17, 66), MainSupplyW(0x18, 28), MainSupplyW(0x19, 161),
                       MainSupplyW(0x23, 161), MainSupplyW(0x65, 0x21), MainSupplyW(0x34, 197),
                       MainSupplyW(0x35, 197)}}));
    EXPECT_NE(TakeLog().find(L"| Main Supply: 1 | 0\n"), std::wstring::npos);

    // In series the bound is 94 V and both outputs take the value of out1. The control byte is
    // 0x80, sent as 0x83 with both enables. The second limit, left unset here, is sent as the bare
    // 102.
    m_supply.SetOutputs({.mode = StageMode::Series, .out1 = {.voltageV = 100.0f, .marginV = 3.5f}});
    EXPECT_FLOAT_EQ(m_supply.GetOutput1Voltage(), 94.0f);
    EXPECT_FLOAT_EQ(m_supply.GetOutput2Voltage(), 94.0f);
    EXPECT_EQ(m_supply.GetOutputControl(), 0x80);
    EXPECT_TRUE(m_supply.Apply(EnabledOutputs::Both));
    EXPECT_EQ(m_driver.TakeWrites(),
              (Writes{{MainSupplyW(0x17, 132), MainSupplyW(0x18, 132), MainSupplyW(0x19, 161),
                       MainSupplyW(0x23, 102), MainSupplyW(0x65, 0x83), MainSupplyW(0x34, 197),
                       MainSupplyW(0x35, 197)}}));
}

TEST_F(MainSupplyTest, OlderRevisionUsesItsLimitFormulaAndCheckWord) {
    SetRevision(4);
    // Revision 4 has no constant term in the limit code, and registers 0x34 and 0x35 carry 230
    // instead of 197. The flag of output 2 is 0x40, which becomes 0x42 with the second enable.
    m_supply.SetOutputs({.mode = StageMode::Apart,
                         .out1 = {.voltageV = -5.0f, .marginV = 3.5f},
                         .out2 = {.voltageV = 10.0f, .smallCurrent = 1, .marginV = 9.0f}});
    EXPECT_EQ(m_supply.GetOutput1Voltage(), 0.0f);
    EXPECT_EQ(m_supply.GetOutputControl(), 0x40);
    EXPECT_TRUE(m_supply.Apply(EnabledOutputs::Second));
    // 20.00378 x 3.5 = 70.01; L2 limited to 8: 160.03
    EXPECT_EQ(m_driver.TakeWrites(),
              (Writes{{MainSupplyW(0x17, 0), MainSupplyW(0x18, 14), MainSupplyW(0x19, 70),
                       MainSupplyW(0x23, 160), MainSupplyW(0x65, 0x42), MainSupplyW(0x34, 230),
                       MainSupplyW(0x35, 230)}}));
}

TEST_F(MainSupplyTest, FailedApplyKeepsTheEnables) {
    ASSERT_TRUE(m_supply.Apply(EnabledOutputs::Both));
    TakeLog();
    // The enables may change only once the transfer has succeeded. Here a request for None fails,
    // so both must still read as on; otherwise the object would report outputs as off that were
    // never switched.
    m_driver.SetFailTransfers(true);
    EXPECT_FALSE(m_supply.Apply(EnabledOutputs::None));
    EXPECT_TRUE(m_supply.GetEnable1());
    EXPECT_TRUE(m_supply.GetEnable2());
    EXPECT_NE(TakeLog().find(L"| Main Supply: Fail\n"), std::wstring::npos);
}

TEST_F(MainSupplyTest, ModeWord) {
    // Modes 4 to 6 share one value and the others listed share another. The 10 checks that a
    // number above that band falls back to 0x01 while GetMode still returns it unchanged.
    for (int mode : {0, 1, 2, 3, 4, 5, 6, 10}) {
        EXPECT_TRUE(m_supply.SetMode(mode));
        const uint8_t value = mode >= 4 && mode <= 6 ? 0x71 : 0x01;
        EXPECT_EQ(m_driver.TakeWrites(), (Writes{{MainSupplyW(100, value)}})) << mode;
        EXPECT_EQ(m_supply.GetMode(), mode);
    }
}

TEST_F(MainSupplyTest, ReadingsFromTheModuleTable) {
    // The current offset is subtracted from the converted reading, 1.526 - 0.1 = 1.426 A, and
    // takes effect here without a CalcCalibration call from the test.
    m_calib.m_aPowerStage[2].m_fOffsetCorr = 0.1f;
    ServeReadings({{{1000, -500, 2000}, {0, 0, 0}, {100, 200, 1000}}});
    EXPECT_FLOAT_EQ(m_supply.GetReadingA(0), 1000 * 0.005651576f);
    EXPECT_FLOAT_EQ(m_supply.GetReadingB(0), -500 * 0.005651576f);
    EXPECT_FLOAT_EQ(m_supply.GetReadingC(0), 2000 * 0.0010172836f);
    EXPECT_FLOAT_EQ(m_supply.GetReadingC(2), 1000 * 0.0015259255f - 0.1f);
}

TEST_F(MainSupplyTest, AutoControlSwitchesToSerialOnTheFifthLowSecond) {
    m_supply.SetOutputs({.mode = StageMode::Series,
                         .out1 = {.voltageV = 80.0f, .marginV = 3.5f},
                         .out2 = {.marginV = 3.5f}});
    ASSERT_TRUE(m_supply.Apply(EnabledOutputs::Both));
    m_supply.SetAutoControl(true);
    ServeReadings({{{1000, 0, 0}, {0, 0, 0}, {0, 0, 0}}});  // 5.65 V
    // Each call stands for one second. Four low readings in a row must not switch yet.
    for (int second = 1; second <= 4; ++second) {
        m_supply.AutoControl();
    }
    // A high reading starts the count again.
    ServeReadings({{{0, 0, 0}, {0, 0, 0}, {2400, 0, 0}}});  // 13.56 V
    // Groups 0 and 1 read 0 V here, so the 13.56 V of group 2 alone is enough to restart the
    // count. Without the restart, the first call of the next loop would already be the fifth low
    // one.
    m_supply.AutoControl();
    ServeReadings({{{1000, 0, 0}, {0, 0, 0}, {0, 0, 0}}});
    for (int second = 1; second <= 4; ++second) {
        m_supply.AutoControl();
    }
    // Drops the words of the earlier Apply, so the comparison at the end sees just what the
    // switch-over sends.
    m_driver.TakeWrites();
    EXPECT_TRUE(m_supply.IsAutoControl());
    TakeLog();
    m_supply.AutoControl();
    // The switch-over ends automatic control by itself. It leaves output 1 at 22 V, output 2 at 0
    // V and the control byte at 0x01, so the series bit and the second enable are gone.
    EXPECT_FALSE(m_supply.IsAutoControl());
    EXPECT_NE(TakeLog().find(L"| Main Supply: AutoCtrl Serial\n"), std::wstring::npos);
    EXPECT_FLOAT_EQ(m_supply.GetOutput1Voltage(), 22.0f);
    EXPECT_FLOAT_EQ(m_supply.GetOutput2Voltage(), 0.0f);
    // 22 x 1.4079387 = 30.97; limits 5.0 and 3.5: 102 + 85.03, 102 + 59.52
    EXPECT_EQ(m_driver.TakeWrites(),
              (Writes{{MainSupplyW(0x17, 30), MainSupplyW(0x18, 0), MainSupplyW(0x19, 187),
                       MainSupplyW(0x23, 161), MainSupplyW(0x65, 0x01), MainSupplyW(0x34, 197),
                       MainSupplyW(0x35, 197)}}));
}

TEST_F(MainSupplyTest, CalibrationChecks) {
    // Current points 0.5 and 5.0 A read exactly: d = 1, gain 1, offset 0.
    using Check = CMainSupply::Check;
    for (int ch = 0; ch < 2; ++ch) {
        m_supply.RecordCheckReading(Check::Current, ch, 0, 0.5f);
        m_supply.RecordCheckReading(Check::Current, ch, 1, 5.0f);
    }
    m_supply.RecordCheckReading(Check::Current, 2, 0, 0.5f);
    // Two equal readings give a span of 0, from which no gain can be calculated. The result has to
    // be NO_VALUE_FLOAT and not ok, instead of a division by zero.
    m_supply.RecordCheckReading(Check::Current, 2, 1, 0.5f);  // no span: no gain
    m_supply.CheckGain1();
    EXPECT_NEAR(m_supply.GetCurrentCheck(0).m_fGain, 1.0f, 1e-6f);
    EXPECT_NEAR(m_supply.GetCurrentCheck(0).m_fOffset, 0.0f, 1e-6f);
    EXPECT_TRUE(m_supply.GetCurrentCheck(1).m_bOk);
    EXPECT_FALSE(m_supply.GetCurrentCheck(2).m_bOk);
    EXPECT_EQ(m_supply.GetCurrentCheck(2).m_fGain, NO_VALUE_FLOAT);

    // Voltage points 1 and 20 V: d = 19 x 0.05263158 = 1.
    struct Case {
        float r0, r1;
        bool ok;
    };
    // The second case fails on the gain: a span of 20.5 gives d = 1.079. The third keeps the span
    // of 19, so d = 1, and fails on the shift of 0.3 V. Both points are recorded anew in each
    // pass, so no reading carries over.
    const std::vector<Case> cases{{1.0f, 20.0f, true}, {1.0f, 21.5f, false}, {1.3f, 20.3f, false}};
    for (const Case& c : cases) {
        m_supply.RecordCheckReading(Check::Voltage, 0, 0, c.r0);
        m_supply.RecordCheckReading(Check::Voltage, 0, 1, c.r1);
        m_supply.CheckGain2();
        EXPECT_EQ(m_supply.GetVoltageCheck(0).m_bOk, c.ok) << c.r0 << " " << c.r1;
    }
}

}  // namespace
