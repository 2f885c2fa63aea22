// A phase of a turns ratio run whose converters deliver nothing of the HV voltage channel while
// it is measured, in the whole program on the simulator: the phase reads nothing, which is no
// ratio. The run ends with the converters' error, shown on the screen and over the remote
// control, and stores nothing; the records of the run before stay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instrument/core/AdcEngine.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "testkit/LoopbackClient.h"
#include "tests/program/TurnsRatioProgram.h"

namespace program_test {
namespace {

// The measurement error code of the converters' error bit.
constexpr int kConvertersError = 6;

class RatioEmptyReading : public TurnsRatioRun {
protected:
    RatioEmptyReading() : TurnsRatioRun(Remote::Yes) {}

    void SetUp() override {
        TurnsRatioRun::SetUp();
        ASSERT_TRUE(m_client.Connect(m_program.RemotePort()));
    }

    // The detector of the phase's measuring step has started its window.
    bool WindowStarted(int phase) {
        return m_program.RunUntil(
            [this, phase] {
                const CAdcEngine& adc = m_program.Root().Instrument().Core().GetAdc();
                return theMeasSystem->GetRatioStepIndex() == phase &&
                       adc.GetDetector().IsEnabled() && adc.GetDetector().GetWindowCount() == 0;
            },
            300'000, 10);
    }

    testkit::LoopbackClient m_client;
};

TEST_F(RatioEmptyReading, APhaseReadWithoutItsHvChannelIsNoResult) {
    ASSERT_NO_FATAL_FAILURE(RunOnceAndStartAgain());
    ASSERT_TRUE(WindowStarted(1));
    // Most of the window, but not long enough for the lost link to lock the instrument: only the
    // reading can tell.
    m_program.Switch("fault.adc_link=ch0");
    d.Advance(1600);
    m_program.Switch("fault.adc_link=off");
    bool locked = false;
    ASSERT_TRUE(m_program.RunUntil(
        [&locked] {
            locked = locked || theMeasSystem->GetRunState() == RUN_LOCKED;
            return !theMeasStatus->IsBusy();
        },
        60'000));
    EXPECT_FALSE(locked);
    EXPECT_TRUE(OutputsOff());

    const std::vector<Stored> records = Records();
    ASSERT_EQ(records.size(), 3u) << "the run stores nothing";
    ExpectScenarioRatios(records, 0, 8);
    EXPECT_EQ(d.Read<int>([] { return theMeasSystem->GetMeasError(); }), kConvertersError);
    d.Advance(200);
    EXPECT_NE(BoxText().find(L"ADC Initialization"), std::wstring::npos) << BoxText();
    EXPECT_EQ(m_client.Ask("MEAS:Error?\r\n"), "HardwareFail\r\n");
    Shoot("turns-ratio-empty-reading");
}

}  // namespace
}  // namespace program_test
