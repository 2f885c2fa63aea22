// Converters that fall silent during the offset nulling: the nulling gives up instead of
// waiting for ever, the instrument goes safe and locks on the converters, a start that waited
// for the nulling ends with their error, the event log says why, and once the converters
// answer again the nulling is done and the instrument is back in standby.
#include <gtest/gtest.h>

#include <string>

#include "foundation/EventLog.h"
#include "instrument/meas/MeasStatus.h"
#include "tests/e2e/MeasRig.h"

namespace {

class NullingFault : public ::testing::Test, protected e2e::MeasRig {
protected:
    NullingFault() : e2e::MeasRig("ynd11_oltc") {}

    [[nodiscard]] bool Nulling() const {
        return m_core.GetStatus() == CInstrCore::STATUS_OFFSET_NULLING;
    }
};

TEST_F(NullingFault, SilentConvertersEndTheNullingWithTheirErrorAndALock) {
    ASSERT_TRUE(RunState(RUN_STANDBY, 10'000));
    std::wstring log;
    m_core.GetLog().TakeText(log);
    // Two minutes after the last nulling comes the next.
    ASSERT_TRUE(RunUntil([&] { return Nulling(); }, 130'000));
    Switch("fault.adc_link=all");
    // A start placed now waits for the nulling.
    EXPECT_EQ(m_system.StartResistance(1, 5.0f, false), 1);
    ASSERT_TRUE(RunUntil([&] { return !Nulling(); }, 5'000));
    EXPECT_EQ(m_core.GetErrorBits(), CInstrCore::ERR_ADC_INIT);
    m_core.GetLog().TakeText(log);
    EXPECT_NE(log.find(L"Offset Nulling Failed"), std::wstring::npos);
    // Locked on the converters while they stay silent; the start that waited never runs.
    ASSERT_TRUE(RunUntil([&] { return m_system.GetLockReason(nullptr) == LOCK_ADC_FAIL; }, 5'000));
    bool started = false;
    RunUntil(
        [&] {
            started = started || m_core.GetStep() >= CCoreCodes::STEP_FIRST_FAMILY;
            return false;
        },
        5'000);
    EXPECT_FALSE(started);
    EXPECT_TRUE(m_system.GetRunState() == RUN_LOCKED || m_system.GetRunState() == RUN_DISCHARGING)
        << m_system.GetRunState();
    EXPECT_EQ(m_system.GetMeasError(), 6);
    EXPECT_FALSE(m_core.GetAdc().IsNullingDone());

    Switch("fault.adc_link=off");
    ASSERT_TRUE(
        RunUntil([&] { return m_system.GetRunState() == RUN_STANDBY && InStandby(); }, 30'000));
    EXPECT_TRUE(m_core.GetAdc().IsNullingDone());
    EXPECT_FALSE(m_core.GetAdc().HasNullingFailed());
    EXPECT_EQ(m_system.GetMeasError(), 6);
    ExpectHardwareReset();
}

}  // namespace
