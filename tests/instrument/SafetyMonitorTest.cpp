/*
 * Drives CSafetyMonitor against a scripted protection board and fake analog inputs, and checks its
 * latches, permissions, lock reasons, log lines and the exact words it writes. A test sets
 * register values in a map; Evaluate reads the alarm register and judges it, ReadStatus reads the
 * status registers, and the ready permission is checked after a status read. The module table is
 * served separately as a queued 78-word answer, from which CheckCooler derives temperatures, rails
 * and fan stages. Latches and counters persist inside a monitor, so the order of passes matters,
 * and tests that need a fresh start make a monitor of their own.
 */
#include "instrument/core/SafetyMonitor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/EventLog.h"
#include "instrument/core/PifPort.h"
#include "platform/devices/AinDriver.h"
#include "platform/devices/ScriptedPifDriver.h"

namespace {

using plat::ScriptedPifDriver;

// With the value left at 0 this is the word of a read request; with a value it is a write or an
// answer.
constexpr uint16_t SafetyMonitorW(uint8_t reg, uint8_t value = 0) {
    return ScriptedPifDriver::Word(reg, value);
}

// Analog inputs under test control. Counts and failures can be changed between reads, and opens
// decides whether the driver can be opened at all.
class FakeAin final : public plat::IAinDriver {
public:
    bool Open() override { return opens; }
    std::optional<uint16_t> Read(int input) override {
        // The range check comes first, so that an input number outside 0 to 3 never indexes the
        // arrays.
        if (input < 0 || input >= 4 || failing[input]) {
            return std::nullopt;
        }
        return counts[input];
    }
    void Close() override {}

    bool opens = true;
    std::array<uint16_t, 4> counts{887, 860, 906, 584};
    std::array<bool, 4> failing{};
};

// A fixture with the protection hardware as a register map: every read word is answered with
// the value of its register.
class SafetyMonitorTest : public ::testing::Test {
protected:
    SafetyMonitorTest() : m_port(m_driver) {
        EXPECT_TRUE(m_port.Open());
        // The responder looks the registers up at the moment of the request, so a test can change
        // the map between two reads. A register missing from the map answers 0.
        m_driver.SetResponder([this](std::span<const uint16_t> request) {
            std::vector<uint16_t> answer;
            for (uint16_t word : request) {
                // The cast keeps the low byte of the word, which is the register number.
                const uint8_t reg = static_cast<uint8_t>(word);
                answer.push_back(
                    SafetyMonitorW(reg, m_registers.count(reg) ? m_registers.at(reg) : 0));
            }
            return answer;
        });
        // A quiet board to start from: all five link bits up, the three status lines set without
        // the watchdog bit, and a board code of 0xA0 with revision 5.
        m_registers[151] = 0x1F;
        m_registers[153] = 0x07;
        m_registers[159] = 0xA5;
        m_monitor.Attach(&m_port, &m_ain, &m_log);
        m_monitor.SetConverterPairFlags(true, true);
    }

    // Takes the text out of the log, so a second call returns only what was logged since the
    // first.
    std::wstring TakeLog() {
        std::wstring text;
        m_log.TakeText(text);
        return text;
    }

    // Also used to throw away the writes made during setup, so that the next call shows just those
    // of the step under test.
    std::vector<std::vector<uint16_t>> TakeWrites() { return m_driver.TakeWrites(); }

    // Sets the alarm register and evaluates once.
    void Pass(uint8_t alarms) {
        // As the tests use it, 0x01 is the acknowledge, 0x02 line B of the interlock, 0x04 the
        // emergency button, 0x08 the over-voltage pass-through, 0x10 the over-voltage event, 0x20
        // supply fault and 0x40 supply fail. So 0x18 is an event with its pass-through line up.
        m_registers[152] = alarms;
        m_monitor.Evaluate();
    }

    // Puts the two cooler temperatures into reading 3 of groups 0 and 2 as raw counts. 40 degrees
    // becomes 5243; the 16-bit reading ends at about 250 degrees.
    void SetModuleTemperatures(float t1a, float t2a) {
        m_module[0][3] = static_cast<int16_t>(std::lround(t1a / 0.0076296274f));
        m_module[2][3] = static_cast<int16_t>(std::lround(t2a / 0.0076296274f));
        ServeTable();
    }

    // Answers the module table's 78-word read from m_module and m_raw.
    void ServeTable() {
        // The answer must match the request word for word: 1 leading word, 24 readings of 2 words
        // up to index 48, 4 raws of 3 words up to 60, 4 filler words up to 64, 4 more raws up to
        // 76, and the closing word at 77.
        std::vector<uint16_t> answer{SafetyMonitorW(128)};
        for (const auto& group : m_module) {
            for (int16_t reading : group) {
                // Low byte first, then high byte. A reading of -200 is 0xFF38 and goes out as 0x38
                // and 0xFF.
                answer.push_back(SafetyMonitorW(131, static_cast<uint8_t>(reading)));
                answer.push_back(
                    SafetyMonitorW(132, static_cast<uint8_t>(static_cast<uint16_t>(reading) >> 8)));
            }
        }
        for (int block = 0; block < 2; ++block) {
            for (int k = 4 * block; k < 4 * block + 4; ++k) {
                // The 24-bit raws go out lowest byte first: 1205635 is 0x126583 and is sent as
                // 0x83, 0x65, 0x12.
                answer.push_back(SafetyMonitorW(130, static_cast<uint8_t>(m_raw[k])));
                answer.push_back(SafetyMonitorW(131, static_cast<uint8_t>(m_raw[k] >> 8)));
                answer.push_back(SafetyMonitorW(132, static_cast<uint8_t>(m_raw[k] >> 16)));
            }
            if (block == 0) {
                // The filler words carry 0x55 instead of 0, so a decoder that took them for data
                // would give visibly wrong raws.
                answer.insert(answer.end(), 4, SafetyMonitorW(132, 0x55));
            }
        }
        answer.push_back(SafetyMonitorW(128, 0x55));
        // The answer has to be queued before the read that consumes it.
        m_driver.QueueAnswer(answer);
        m_monitor.ReadChannelTable(false);
    }

    // Members are built in this order and destroyed in reverse. The port needs the driver, and the
    // monitor keeps pointers to port, inputs and log, so it comes last and goes first.
    ScriptedPifDriver m_driver;
    CPifPort m_port;
    FakeAin m_ain;
    CEventLog m_log;
    std::map<uint8_t, uint8_t> m_registers;
    std::array<std::array<int16_t, 8>, 3> m_module{};
    std::array<uint32_t, 8> m_raw{};
    CSafetyMonitor m_monitor;
};

// 0xC5 has bits 0 and 2 set but not bit 1, which gives status A and C without B; its two top bits
// are watchdog and tap feedback. 0x1D lacks link bit 1, yet the converter link still counts as
// good.
TEST_F(SafetyMonitorTest, StatusReadDecodesTheFiveRegisters) {
    m_registers[153] = 0xC5;
    m_registers[151] = 0x1D;
    m_registers[159] = 0xA4;
    EXPECT_TRUE(m_monitor.ReadStatus());
    const auto records = m_driver.TakeRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].words,
              (std::vector<uint16_t>{SafetyMonitorW(153), SafetyMonitorW(154), SafetyMonitorW(155),
                                     SafetyMonitorW(151), SafetyMonitorW(159)}));
    EXPECT_TRUE(m_monitor.GetStatusA());
    EXPECT_FALSE(m_monitor.GetStatusB());
    EXPECT_TRUE(m_monitor.GetStatusC());
    EXPECT_TRUE(m_monitor.IsWatchdog());
    EXPECT_TRUE(m_monitor.IsTapFeedback());
    EXPECT_TRUE(m_monitor.GetLinkBit(0));
    EXPECT_FALSE(m_monitor.GetLinkBit(1));
    EXPECT_TRUE(m_monitor.IsConverterLinkOk());
    EXPECT_EQ(m_monitor.GetHardwareRevision(), 4);
    EXPECT_TRUE(m_monitor.IsBoardCodeOk());
    // The high half of the register is the board code and the low half the revision. 0xE5 gives
    // code 0xE0, which is not accepted.
    m_registers[159] = 0xE5;
    m_monitor.ReadStatus();
    EXPECT_EQ(m_monitor.GetBoardCode(), 0xE0);
    EXPECT_FALSE(m_monitor.IsBoardCodeOk());
}

TEST_F(SafetyMonitorTest, AdcFailOnTheEleventhFailingStatusReadInARow) {
    // One missing converter pair flag is enough to make each following status read count as
    // failing.
    m_monitor.SetConverterPairFlags(true, false);
    for (int i = 0; i < 10; ++i) {
        m_monitor.ReadStatus();
        EXPECT_FALSE(m_monitor.IsAdcFail()) << i;
    }
    m_monitor.ReadStatus();
    EXPECT_TRUE(m_monitor.IsAdcFail());
    std::string mask;
    EXPECT_EQ(m_monitor.GetLockReason(&mask), LOCK_ADC_FAIL);
    // Besides the reason, the lock reason call can fill a text mask; here a single 0 stands in its
    // last place.
    EXPECT_EQ(mask, "1111110");

    m_monitor.SetConverterPairFlags(true, true);
    // One good read clears the failure at once, without a reset.
    m_monitor.ReadStatus();
    EXPECT_FALSE(m_monitor.IsAdcFail());
    // The counter started again: ten more failing reads pass.
    m_registers[151] = 0x0F;
    for (int i = 0; i < 10; ++i) {
        m_monitor.ReadStatus();
    }
    EXPECT_FALSE(m_monitor.IsAdcFail());
}

TEST_F(SafetyMonitorTest, FailedStatusReadDecodesThePreviousAnswers) {
    m_monitor.ReadStatus();
    m_registers[159] = 0xA3;
    // The register changes before the failing read, so revision 5 below can only come from the
    // earlier answer 0xA5, not from 0xA3.
    m_driver.SetFailTransfers(true);
    EXPECT_FALSE(m_monitor.ReadStatus());
    EXPECT_EQ(m_monitor.GetHardwareRevision(), 5);
    EXPECT_TRUE(m_monitor.IsConverterLinkOk());
}

TEST_F(SafetyMonitorTest, OvpEventWithoutPassThroughIsSuppressedAndAcknowledged) {
    // The counter shown in the log is built from two registers, 157 low and 158 high: 0x1234 is
    // 4660.
    m_registers[157] = 0x34;
    m_registers[158] = 0x12;
    TakeWrites();
    Pass(0x10);
    const auto records = m_driver.TakeRecords();
    // The order of traffic matters: the alarm register is read alone, the event then causes the
    // counter to be read, and the acknowledge is written last.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].words, (std::vector<uint16_t>{SafetyMonitorW(152)}));
    EXPECT_EQ(records[1].words, (std::vector<uint16_t>{SafetyMonitorW(159), SafetyMonitorW(157),
                                                       SafetyMonitorW(158)}));
    EXPECT_EQ(records[2].words, (std::vector<uint16_t>{SafetyMonitorW(0x67, 0x09)}));
    const std::wstring log = TakeLog();
    EXPECT_NE(log.find(L"| OVP Int Event - 1 (4660)\n"), std::wstring::npos) << log;
    EXPECT_NE(log.find(L"| OVP Int Suppress - 0 (4660)\n"), std::wstring::npos) << log;
    EXPECT_NE(log.find(L"| Reset Alerts\n"), std::wstring::npos) << log;
    // Acknowledged, but still counted.
    EXPECT_EQ(m_monitor.GetOvpEventCount(), 1);
    EXPECT_FALSE(m_monitor.IsOvpLatched());
}

// The board latches the event again as soon as it is acknowledged: the first three are
// suppressed, the fourth latches and is left standing.
TEST_F(SafetyMonitorTest, ShortEventOnEveryPassLatchesAtTheFourth) {
    for (int event = 1; event <= 3; ++event) {
        TakeWrites();
        Pass(0x10);
        // One acknowledge word per suppressed event and nothing else.
        EXPECT_EQ(TakeWrites(), (std::vector<std::vector<uint16_t>>{{SafetyMonitorW(0x67, 0x09)}}))
            << event;
        EXPECT_EQ(m_monitor.GetOvpEventCount(), event);
        EXPECT_FALSE(m_monitor.IsOvpLatched()) << event;
    }
    TakeLog();
    // Once latched, the standing event is neither counted again nor acknowledged. It is latched
    // but not active, because active follows the pass-through line, which 0x10 leaves down.
    for (int pass = 0; pass < 3; ++pass) {
        Pass(0x10);
        EXPECT_TRUE(TakeWrites().empty()) << pass;
        EXPECT_TRUE(m_monitor.IsTooManyOvp()) << pass;
        EXPECT_TRUE(m_monitor.IsOvpLatched()) << pass;
        EXPECT_FALSE(m_monitor.IsOvpActive()) << pass;
    }
    EXPECT_EQ(m_monitor.GetOvpEventCount(), 4);
    const std::wstring log = TakeLog();
    EXPECT_NE(log.find(L"| OVP Int Event - 4 (0)\n"), std::wstring::npos) << log;
    EXPECT_NE(log.find(L"| OVP (0)\n"), std::wstring::npos) << log;
    EXPECT_EQ(log.find(L"Suppress"), std::wstring::npos) << log;
    m_monitor.ReadStatus();
    EXPECT_FALSE(m_monitor.IsReady());
}

// Quiet passes between the events do not lower the count. Both ways of resetting are tried on the
// same monitor, and the reset at the end of each round clears the count for the next.
TEST_F(SafetyMonitorTest, CountOfShortEventsStartsAgainOnlyWhenReset) {
    const std::vector<std::pair<const char*, std::function<void()>>> resets{
        {"ResetOvpCount", [this] { m_monitor.ResetOvpCount(); }},
        {"ResetAlerts", [this] { m_monitor.ResetAlerts(); }},
    };
    for (const auto& [name, reset] : resets) {
        SCOPED_TRACE(name);
        for (int event = 1; event <= 3; ++event) {
            Pass(0x10);
            Pass(0x00);
        }
        EXPECT_EQ(m_monitor.GetOvpEventCount(), 3);
        reset();
        EXPECT_EQ(m_monitor.GetOvpEventCount(), 0);
        // Without the reset the first of these events would be the fourth and would latch.
        for (int event = 1; event <= 3; ++event) {
            Pass(0x10);
            Pass(0x00);
            EXPECT_FALSE(m_monitor.IsTooManyOvp()) << event;
            EXPECT_FALSE(m_monitor.IsOvpLatched()) << event;
        }
        reset();
    }
}

// The pass-through line is up during each event but gone by the next pass, so the events stay
// short. Unlike the test with 0x10, the over-voltage is active as well as latched at the fourth.
TEST_F(SafetyMonitorTest, FourthShortEventSetsTooManyAndLatches) {
    for (int event = 1; event <= 3; ++event) {
        Pass(0x18);
        Pass(0x00);
        EXPECT_EQ(m_monitor.GetOvpEventCount(), event);
        EXPECT_FALSE(m_monitor.IsTooManyOvp());
    }
    TakeLog();
    Pass(0x18);
    EXPECT_TRUE(m_monitor.IsTooManyOvp());
    EXPECT_TRUE(m_monitor.IsOvpLatched());
    EXPECT_TRUE(m_monitor.IsOvpActive());
    EXPECT_EQ(m_monitor.GetLockReason(nullptr), LOCK_OVP);
    const std::wstring log = TakeLog();
    EXPECT_NE(log.find(L"OVP Int Event - 4 (0)"), std::wstring::npos) << log;
    EXPECT_NE(log.find(L"| OVP (0)\n"), std::wstring::npos) << log;
}

// One lasting over-voltage latches by its duration: the fourth pass in a row with both lines up
// does it, although it is a single event.
TEST_F(SafetyMonitorTest, PassThroughForFourPassesLatches) {
    for (int i = 0; i < 3; ++i) {
        Pass(0x18);
        EXPECT_FALSE(m_monitor.IsOvpLatched()) << i;
    }
    TakeLog();
    Pass(0x18);
    EXPECT_TRUE(m_monitor.IsOvpLatched());
    EXPECT_TRUE(m_monitor.IsOvpActive());
    const std::wstring log = TakeLog();
    // The log must give the cause before the result, so the positions of both lines are compared.
    const size_t passthrough = log.find(L"| OVP Int Passthrough (0)\n");
    const size_t ovp = log.find(L"| OVP (0)\n");
    ASSERT_NE(passthrough, std::wstring::npos) << log;
    ASSERT_NE(ovp, std::wstring::npos) << log;
    EXPECT_LT(passthrough, ovp);
    // The line drops: active follows it, the latch holds until acknowledged.
    Pass(0x10);
    EXPECT_FALSE(m_monitor.IsOvpActive());
    EXPECT_TRUE(m_monitor.IsOvpLatched());
    EXPECT_NE(TakeLog().find(L"OVP Int Deassert (0)"), std::wstring::npos);
    m_monitor.ReadStatus();
    EXPECT_FALSE(m_monitor.IsReady());
}

// An over-voltage present across a pass clears the acknowledge and is judged over four passes:
// the ready permission holds while it is, and goes once it latches, with the over-voltage named.
TEST_F(SafetyMonitorTest, AnOverVoltageBeingJudgedKeepsTheReadyPermission) {
    // Acknowledged and quiet, so the ready permission is there before the over-voltage starts. The
    // 0x18 passes below no longer carry the acknowledge bit.
    Pass(0x01);
    m_monitor.ReadStatus();
    ASSERT_TRUE(m_monitor.IsReady());
    for (int pass = 1; pass <= 3; ++pass) {
        Pass(0x18);
        m_monitor.ReadStatus();
        EXPECT_TRUE(m_monitor.IsReady()) << pass;
    }
    // Gone before the fourth pass: suppressed and acknowledged.
    Pass(0x10);
    m_monitor.ReadStatus();
    EXPECT_TRUE(m_monitor.IsReady());
    EXPECT_FALSE(m_monitor.IsOvpLatched());

    // The count of passes starts afresh after the suppressed event, so it takes four more with the
    // line up to latch.
    for (int pass = 1; pass <= 4; ++pass) {
        Pass(0x18);
    }
    m_monitor.ReadStatus();
    EXPECT_FALSE(m_monitor.IsReady());
    EXPECT_EQ(m_monitor.GetLockReason(nullptr), LOCK_OVP);
}

// The two permissions are independent. Without the acknowledge a quiet board is alarm-free but not
// ready; with line B up and the acknowledge present it is ready but not alarm-free.
TEST_F(SafetyMonitorTest, PermissionsFollowTheAlarms) {
    struct Case {
        const char* name;
        uint8_t alarms;
        bool alarmFree;
        bool ready;
    };
    const std::vector<Case> cases{
        {"acknowledged, quiet", 0x01, true, true},
        {"not acknowledged", 0x00, true, false},
        {"line B", 0x03, false, true},
        // Emergency and supply fail also withhold alarm-free, so the core cannot pass from the
        // interlock step to standby while either is present.
        {"emergency", 0x05, false, false},
        {"supply fault", 0x21, false, true},
        {"supply fail", 0x41, false, false},
    };
    for (const Case& c : cases) {
        // A new monitor per row, since latches from one row would withhold the permissions in the
        // next. It shares the port but has no log.
        CSafetyMonitor monitor;
        monitor.Attach(&m_port, &m_ain, nullptr);
        monitor.SetConverterPairFlags(true, true);
        m_registers[152] = c.alarms;
        monitor.Evaluate();
        monitor.ReadStatus();
        EXPECT_EQ(monitor.IsAlarmFree(), c.alarmFree) << c.name;
        EXPECT_EQ(monitor.IsReady(), c.ready) << c.name;
    }
}

// The causes pile up on one monitor without being removed, so each new reason shows that it
// outranks those before it. With nothing else to name, the interlock is reported.
TEST_F(SafetyMonitorTest, LockReasonsInTheirOrder) {
    m_registers[152] = 0x01;
    m_monitor.Evaluate();
    m_monitor.ReadStatus();
    EXPECT_EQ(m_monitor.GetLockReason(nullptr), LOCK_INTERLOCK);
    // The input alone changes the reason; no Evaluate is needed in between.
    m_monitor.SetOverCurrentInput(true);
    EXPECT_EQ(m_monitor.GetLockReason(nullptr), LOCK_OVER_CURRENT);
    m_registers[153] = 0x47;
    m_monitor.ReadStatus();
    EXPECT_EQ(m_monitor.GetLockReason(nullptr), LOCK_WATCHDOG);
    m_registers[152] = 0x21;
    m_monitor.Evaluate();
    EXPECT_EQ(m_monitor.GetLockReason(nullptr), LOCK_SUPPLY_FAULT);
    EXPECT_FALSE(m_monitor.IsAlarmFree());
}

// Cutting the outputs off under a winding's current drives the over-voltage protection: what
// cut them off is named, not the over-voltage that followed; a latch left of a cause that has
// gone names it still.
TEST_F(SafetyMonitorTest, LockReasonsNameTheCauseBeforeWhatFollowsFromIt) {
    struct Case {
        const char* name;
        // Alarm register values, one pass each, and the status register after them.
        std::vector<uint8_t> passes;
        uint8_t status;
        int reason;
    };
    // The over-voltage present: the event line with the pass-through line for four passes; the
    // rising lines took the acknowledge away.
    const auto overVoltage = [](uint8_t others) { return std::vector<uint8_t>(4, 0x18 | others); };
    // The lambda repeats one value four times, the number of passes that latches an over-voltage.
    // With supply fail added each pass is 0x18 | 0x40 = 0x58.
    const std::vector<Case> cases{
        {"over-voltage alone", overVoltage(0), 0x07, LOCK_OVP},
        {"over-voltage gone, latch left", {0x18, 0x18, 0x18, 0x18, 0x10}, 0x07, LOCK_OVP},
        {"interlock opened, over-voltage", overVoltage(0x02), 0x07, LOCK_INTERLOCK},
        {"emergency button, over-voltage", overVoltage(0x06), 0x07, LOCK_INTERLOCK},
        {"supply fail, over-voltage", overVoltage(0x40), 0x07, LOCK_SUPPLY_FAULT},
        {"watchdog, over-voltage", overVoltage(0), 0x47, LOCK_WATCHDOG},
        {"interlock opened and closed again", {0x02, 0x00}, 0x07, LOCK_INTERLOCK},
    };
    for (const Case& c : cases) {
        CSafetyMonitor monitor;
        monitor.Attach(&m_port, &m_ain, nullptr);
        monitor.SetConverterPairFlags(true, true);
        // All passes are judged first and the status is read once afterwards, so watchdog and
        // ready permission reflect the state after the last pass.
        for (const uint8_t alarms : c.passes) {
            m_registers[152] = alarms;
            monitor.Evaluate();
        }
        m_registers[153] = c.status;
        monitor.ReadStatus();
        EXPECT_EQ(monitor.GetLockReason(nullptr), c.reason) << c.name;
        EXPECT_FALSE(monitor.IsReady()) << c.name;
    }
}

// The edge lasts one evaluation, while the latch outlives the input. A latched over-current
// withholds the ready permission but not alarm-free, and ResetAlerts gives the permission back
// once the input is down.
TEST_F(SafetyMonitorTest, OverCurrentEdgeOnceThenLatchedUntilReset) {
    m_registers[152] = 0x01;
    m_monitor.SetOverCurrentInput(true);
    m_monitor.Evaluate();
    EXPECT_TRUE(m_monitor.IsOverCurrentEdge());
    EXPECT_NE(TakeLog().find(L"| OCP (0)\n"), std::wstring::npos);
    m_monitor.Evaluate();
    EXPECT_FALSE(m_monitor.IsOverCurrentEdge());
    m_monitor.SetOverCurrentInput(false);
    m_monitor.Evaluate();
    EXPECT_TRUE(m_monitor.IsOverCurrentLatched());
    m_monitor.ReadStatus();
    EXPECT_FALSE(m_monitor.IsReady());
    EXPECT_TRUE(m_monitor.IsAlarmFree());
    m_monitor.ResetAlerts();
    EXPECT_FALSE(m_monitor.IsOverCurrentLatched());
    m_monitor.ReadStatus();
    EXPECT_TRUE(m_monitor.IsReady());
}

TEST_F(SafetyMonitorTest, EdgesAreLoggedWithTheCounter) {
    m_registers[157] = 7;
    // 0x45 is supply fail, emergency button and acknowledge together. Both alarms rise in the same
    // pass and are logged with the same counter value.
    Pass(0x45);
    const std::wstring log = TakeLog();
    EXPECT_NE(log.find(L"| Emergency Button (7)\n"), std::wstring::npos) << log;
    EXPECT_NE(log.find(L"| Supply Fail (7)\n"), std::wstring::npos) << log;
    // The lines are still up but have not risen again, so nothing is logged.
    Pass(0x45);
    EXPECT_EQ(TakeLog(), L"");
}

// 0x80 is part of each output word. Output A adds 0x01 when on and 0x02 when off, output B adds
// 0x04 when on and 0x08 when off, so A on with B off is 0x89 and A off with B on is 0x86. Init
// writes 0xC0 instead.
TEST_F(SafetyMonitorTest, OutputWords) {
    TakeWrites();
    m_monitor.SetOutputA(true);
    m_monitor.SetOutputB(false);
    m_monitor.SetOutputB(true);
    m_monitor.SetOutputA(false);
    EXPECT_TRUE(m_monitor.Init());
    EXPECT_EQ(TakeWrites(), (std::vector<std::vector<uint16_t>>{{SafetyMonitorW(0x66, 0x89)},
                                                                {SafetyMonitorW(0x66, 0x89)},
                                                                {SafetyMonitorW(0x66, 0x85)},
                                                                {SafetyMonitorW(0x66, 0x86)},
                                                                {SafetyMonitorW(0x66, 0xC0)}}));
}

TEST_F(SafetyMonitorTest, RaisePulseSequence) {
    m_monitor.SetOutputB(false);
    TakeWrites();
    m_monitor.StartBlink1();
    std::vector<std::vector<std::vector<uint16_t>>> ticks;
    // Each tick's writes are taken separately, because the test is about when a word is written as
    // well as which.
    for (int i = 0; i < 10; ++i) {
        m_monitor.UpdateBlink();
        ticks.push_back(TakeWrites());
    }
    using Writes = std::vector<std::vector<uint16_t>>;
    EXPECT_EQ(ticks[0],
              (Writes{{SafetyMonitorW(0x66, 0x89)}}));  // output A's bit while the pulse is active
    EXPECT_EQ(ticks[1], (Writes{{SafetyMonitorW(0x66, 0x90)}}));
    for (int i = 2; i < 8; ++i) {
        EXPECT_TRUE(ticks[i].empty()) << i;
    }
    // The pulse word stands from tick 1 until here, with no writes between. The closing word 0x8A
    // has both outputs off: 0x80 + 0x08 + 0x02.
    EXPECT_EQ(ticks[8], (Writes{{SafetyMonitorW(0x66, 0x8A)}}));
    EXPECT_TRUE(ticks[9].empty());
    EXPECT_FALSE(m_monitor.IsPulseActive());

    m_monitor.StartBlink2();
    m_monitor.UpdateBlink();
    m_monitor.UpdateBlink();
    // The second pulse opens with the same word as the first and differs in the pulse word, 0xA0
    // instead of 0x90.
    EXPECT_EQ(TakeWrites(), (Writes{{SafetyMonitorW(0x66, 0x89)}, {SafetyMonitorW(0x66, 0xA0)}}));
    EXPECT_NE(TakeLog().find(L"| Reset OVP Count\n"), std::wstring::npos);
}

// Four words to register 0x67 in a fixed order, then the output word 0x86, which leaves output B
// on and output A off. A failing transfer makes the whole sequence report false.
TEST_F(SafetyMonitorTest, HardwareResetSequence) {
    TakeWrites();
    EXPECT_TRUE(m_monitor.ResetHardware());
    using Writes = std::vector<std::vector<uint16_t>>;
    EXPECT_EQ(TakeWrites(), (Writes{{SafetyMonitorW(0x67, 0xFF)},
                                    {SafetyMonitorW(0x67, 0x0F)},
                                    {SafetyMonitorW(0x67, 0x22)},
                                    {SafetyMonitorW(0x67, 0x21)},
                                    {SafetyMonitorW(0x66, 0x86)}}));
    EXPECT_TRUE(m_monitor.GetOutputB());
    m_driver.SetFailTransfers(true);
    EXPECT_FALSE(m_monitor.ResetHardware());
}

TEST_F(SafetyMonitorTest, ChannelTableDecodesReadingsAndTemperatureRaws) {
    // Neighbouring readings differ, so a swapped index or byte shows up. The extremes -32768 and
    // 32767 test the sign, and 0xFFFFFF must come back as a positive 24-bit raw rather than -1.
    m_module[0] = {100, -200, 300, 5243, -15396, 15396, -2566, 4041};
    m_module[1][0] = -32768;
    m_module[2][7] = 32767;
    m_raw = {1205635, 0x7FFFFF, 3, 0xFFFFFF, 1118481, 1118482, 1118483, 1118484};
    ServeTable();
    const auto records = m_driver.TakeRecords();
    ASSERT_EQ(records.size(), 1u);
    const auto& request = records[0].words;
    ASSERT_EQ(request.size(), 78u);
    EXPECT_EQ(request[0], SafetyMonitorW(128));
    EXPECT_EQ(request[1], SafetyMonitorW(131));
    EXPECT_EQ(request[48], SafetyMonitorW(132));
    EXPECT_EQ(request[49], SafetyMonitorW(130));
    EXPECT_EQ(request[61], SafetyMonitorW(132));
    EXPECT_EQ(request[65], SafetyMonitorW(130));
    EXPECT_EQ(request[77], SafetyMonitorW(128));

    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(m_monitor.GetModuleReading(0, i), m_module[0][i]) << i;
    }
    EXPECT_EQ(m_monitor.GetModuleReading(1, 0), -32768);
    EXPECT_EQ(m_monitor.GetModuleReading(2, 7), 32767);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(m_monitor.GetTemperatureRaw(k), m_raw[k]) << k;
    }

    // Works on the table read last. A rail is its reading over 1283, so 15396 gives 12 and -2566
    // gives -2.
    m_monitor.CheckCooler();
    // Rails in the order of readings 5, 4, 7, 6.
    EXPECT_NEAR(m_monitor.GetRailReading(0), 12.0, 0.01);
    EXPECT_NEAR(m_monitor.GetRailReading(1), -12.0, 0.01);
    EXPECT_NEAR(m_monitor.GetRailReading(2), 3.15, 0.01);
    EXPECT_NEAR(m_monitor.GetRailReading(3), -2.0, 0.01);
    EXPECT_NEAR(m_monitor.GetCoolerTemperature1(), 40.0, 0.01);
}

// A read that is skipped by its argument and one that fails on the bus look the same to the
// caller: false, with the old readings kept.
TEST_F(SafetyMonitorTest, SkippedOrFailedTableKeepsTheReadings) {
    m_module[0][0] = 123;
    ServeTable();
    EXPECT_FALSE(m_monitor.ReadChannelTable(true));
    m_driver.SetFailTransfers(true);
    EXPECT_FALSE(m_monitor.ReadChannelTable(false));
    EXPECT_EQ(m_monitor.GetModuleReading(0, 0), 123);
}

TEST_F(SafetyMonitorTest, FansFollowTheHotterCoolerWithHysteresis) {
    struct Step {
        float t1a, t2a;
        bool stage1, stage2;
        uint8_t word;
    };
    // The order of the rows is part of the test, since the same temperature gives different stages
    // by history. 45 degrees keeps stage 2 when coming from 43 but not when coming from 46.5; 35
    // keeps stage 1 after 33, and 36.5 drops it. The hotter of the two coolers counts.
    const std::vector<Step> steps{
        {30.0f, 43.0f, false, true, 0x80},  {30.0f, 45.0f, false, true, 0x80},
        {46.5f, 20.0f, false, false, 0x00}, {45.0f, 20.0f, false, false, 0x00},
        {33.0f, 20.0f, true, true, 0xC0},   {35.0f, 20.0f, true, true, 0xC0},
        {36.5f, 20.0f, false, true, 0x80},
    };
    for (const Step& step : steps) {
        SetModuleTemperatures(step.t1a, step.t2a);
        TakeWrites();
        m_monitor.CheckCooler();
        EXPECT_EQ(m_monitor.GetFanStage1(), step.stage1) << step.t1a << " " << step.t2a;
        EXPECT_EQ(m_monitor.GetFanStage2(), step.stage2) << step.t1a << " " << step.t2a;
        // Stage 1 is 0x40 and stage 2 is 0x80 in the fan word, and the word is written on each
        // check, changed or not.
        EXPECT_EQ(TakeWrites(),
                  (std::vector<std::vector<uint16_t>>{{SafetyMonitorW(0x22, step.word)}}));
    }
    // With the fans disabled and the core step flag set, cool readings give 0x90: the stage 1 bit
    // is gone and 0x10 is added.
    m_monitor.SetFanEnable(false);
    m_monitor.SetCoreStepFlag(true);
    SetModuleTemperatures(20.0f, 20.0f);
    TakeWrites();
    m_monitor.CheckCooler();
    EXPECT_EQ(TakeWrites(), (std::vector<std::vector<uint16_t>>{{SafetyMonitorW(0x22, 0x90)}}));
}

TEST_F(SafetyMonitorTest, CoolerOverTemperatureLatches) {
    SetModuleTemperatures(20.0f, 101.0f);
    m_monitor.CheckCooler();
    EXPECT_TRUE(m_monitor.IsCoolerOverTemperature());
    EXPECT_NE(TakeLog().find(L"| Cooler OTP\n"), std::wstring::npos);
    // Still too hot, but already reported, so no second log line.
    m_monitor.CheckCooler();
    EXPECT_EQ(TakeLog(), L"");
    EXPECT_EQ(m_monitor.GetLockReason(nullptr), LOCK_COOLER_OTP);
    // An acknowledge does not clear it while still too hot.
    m_monitor.ResetAlerts();
    EXPECT_TRUE(m_monitor.IsCoolerLatched());
    // Cooling down ends the over-temperature but not the latch; that takes an acknowledge after
    // the cooling.
    SetModuleTemperatures(20.0f, 60.0f);
    m_monitor.CheckCooler();
    EXPECT_FALSE(m_monitor.IsCoolerOverTemperature());
    EXPECT_TRUE(m_monitor.IsCoolerLatched());
    m_monitor.ResetAlerts();
    EXPECT_FALSE(m_monitor.IsCoolerLatched());
}

TEST_F(SafetyMonitorTest, AuxiliaryInputsAndValues) {
    EXPECT_TRUE(m_monitor.ReadTemperatures());
    EXPECT_TRUE(m_monitor.GetAin().IsAllValid());
    EXPECT_FLOAT_EQ(m_monitor.GetAin().GetValue(0), 887 * 0.00322265625f);
    // The values are smoothed, with half the remaining gap closed per check. After 20 checks less
    // than a millionth of the step is left, which makes the tolerances below hold.
    for (int i = 0; i < 20; ++i) {
        m_monitor.CheckCooler();
    }
    EXPECT_NEAR(m_monitor.GetAux(0), 230.0, 0.5);
    EXPECT_NEAR(m_monitor.GetAux(1), 12.0, 0.05);
    // The aux numbers are not the input numbers: aux 2 comes from input 0, where 887 counts x
    // 0.00322265625 x 1.74975 is about 5.0.
    EXPECT_NEAR(m_monitor.GetAux(2), 5.0, 0.05);
    EXPECT_NEAR(m_monitor.GetAux(3), 3.3, 0.05);

    // The count changes along with the failure, so the old value below shows that a failed input
    // keeps its last good reading.
    m_ain.counts[1] = 0;
    m_ain.failing[1] = true;
    // One failed input still lets the read succeed as a whole; the validity flag reports it. With
    // input 3 failing too, the read returns false.
    EXPECT_TRUE(m_monitor.ReadTemperatures());
    EXPECT_FALSE(m_monitor.GetAin().IsAllValid());
    EXPECT_FLOAT_EQ(m_monitor.GetAin().GetValue(1), 860 * 0.00322265625f);
    m_ain.failing[3] = true;
    EXPECT_FALSE(m_monitor.ReadTemperatures());
}

TEST(SafetyMonitorAin, SmoothingTakesHalfTheStepEachSecond) {
    FakeAin ain;
    ain.counts = {1000, 0, 0, 0};
    CSafetyMonitor monitor;
    monitor.Attach(nullptr, &ain, nullptr);
    monitor.ReadTemperatures();
    monitor.CheckCooler();
    // The value the smoothing moves towards, about 5.64. Starting from 0, the first check gives
    // 2.82 and the second 4.23.
    const float x = 1000 * 0.00322265625f * 1.74975f;
    EXPECT_FLOAT_EQ(monitor.GetAux(2), x * 0.5f);
    monitor.CheckCooler();
    EXPECT_FLOAT_EQ(monitor.GetAux(2), x * 0.75f);
}

TEST(SafetyMonitorAin, UnopenedInputsKeepZero) {
    FakeAin ain;
    // If the driver does not open, the read reports false and the value stays at its initial 0,
    // even though the fake holds non-zero counts.
    ain.opens = false;
    CSafetyMonitor monitor;
    monitor.Attach(nullptr, &ain, nullptr);
    EXPECT_FALSE(monitor.ReadTemperatures());
    EXPECT_EQ(monitor.GetAin().GetValue(0), 0.0f);
}

}  // namespace
