// A program that falls behind its converters while it measures: the whole program stands still
// for a while, as a stopped process or an overloaded machine does. The simulated hardware waits
// for it (it holds the clock for its reader): the program gets the same samples later, loses
// none and stores the scenario's winding or ratio, as on a quiet machine. Hardware that samples
// on meanwhile, as the real board does (sim.pacing=free), runs its FIFO over and trips its
// watchdog: the run then stores the winding, or ends as HardwareFail with the instrument that
// could not keep up named in the event log, never as an Interlock that nobody opened.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "instrument/CoreCodes.h"
#include "tests/program/ResistanceProgram.h"
#include "tests/program/TurnsRatioProgram.h"

namespace program_test {
namespace {

// What the preset ynd11_oltc measures at 20 °C and its nominal tap: an HV phase to the neutral,
// and the LV delta between two terminals (one phase in parallel with the other two). An HV phase
// measured alone settles to within 0.2 %, as in the other single-phase runs.
constexpr double kBehindHvOhms = 0.600;
constexpr double kBehindLvOhms = 0.070 * 2.0 / 3.0;

struct BehindCase {
    const char* name;
    int winding;
    double ohms;
    double tolerance;
    // Clock that runs in Measuring before the program stands still, and for how long it does:
    // on hardware that samples on, beyond 68 ms the converters' FIFO runs over, beyond a second
    // the board's watchdog trips.
    int64_t afterEntryMs;
    int64_t stallMs;
};

void PrintTo(const BehindCase& c, std::ostream* os) {
    *os << c.name;
}

const BehindCase kBehindCases[] = {
    {"Hv100msAtEntry", 0, kBehindHvOhms, 0.002, 0, 100},
    {"Hv900msAtEntry", 0, kBehindHvOhms, 0.002, 0, 900},
    {"Hv1500msAtEntry", 0, kBehindHvOhms, 0.002, 0, 1'500},
    {"Hv5sAtEntry", 0, kBehindHvOhms, 0.002, 0, 5'000},
    {"Hv100msLater", 0, kBehindHvOhms, 0.002, 3'000, 100},
    {"Hv900msLater", 0, kBehindHvOhms, 0.002, 3'000, 900},
    {"Hv5sLater", 0, kBehindHvOhms, 0.002, 3'000, 5'000},
    {"Lv900msAtEntry", 1, kBehindLvOhms, 0.001, 0, 900},
    {"Lv1500msLater", 1, kBehindLvOhms, 0.001, 3'000, 1'500},
};

// The event log's lines as the main dialog hands them on, once a second.
class BehindEventLog {
public:
    explicit BehindEventLog(ui::TestDriver& d) : m_driver(d) {
        m_driver.Do([this] {
            theMeasSystem->SetDebugTextSink(
                [this](const std::wstring& text, bool) { m_text += text; });
        });
    }
    ~BehindEventLog() {
        m_driver.Do([] { theMeasSystem->SetDebugTextSink({}); });
    }
    BehindEventLog(const BehindEventLog&) = delete;
    BehindEventLog& operator=(const BehindEventLog&) = delete;

    [[nodiscard]] bool Says(std::wstring_view part) {
        return m_driver.Read<bool>([&] { return m_text.find(part) != std::wstring::npos; });
    }

private:
    ui::TestDriver& m_driver;
    std::wstring m_text;
};

// Runs until the run state is Measuring, then `afterEntryMs` more, and stalls the program for
// `stallMs`.
void StallWhileMeasuring(TestProgram& program, ui::TestDriver& d, int64_t afterEntryMs,
                         int64_t stallMs) {
    ASSERT_TRUE(program.RunUntil([] { return theMeasSystem->GetRunState() == RUN_MEASURING; },
                                 300'000, 10));
    if (afterEntryMs > 0) {
        d.Advance(afterEntryMs);
        ASSERT_EQ(d.Read<int>([] { return theMeasSystem->GetRunState(); }), RUN_MEASURING)
            << "the run still measures when the program stands still";
    }
    program.Stall(stallMs);
}

int MeasErrorOfRun(ui::TestDriver& d) {
    return d.Read<int>([] { return theMeasSystem->GetMeasError(); });
}

// The converters' FIFO holds 510 rows, and the board's watchdog trips after a second without
// transfers: hardware that samples on loses rows to a program that stands still for longer than
// the one, and cuts the outputs off for longer than the other.
constexpr int64_t kBehindFifoMs = 68;
constexpr int64_t kBehindWatchdogMs = 1'000;
constexpr const wchar_t* kRowsLost = L"ADC: Samples lost, the converters were read too late";
constexpr const wchar_t* kCouldNotKeepUp = L"Instrument could not keep up";
constexpr const wchar_t* kReadyLost = L"Ready Lost";
// MEAS:Error?'s HardwareFail as the measurement system numbers it: the bit of the converters'
// error.
const int kHardwareFail = std::countr_zero(static_cast<unsigned>(CCoreCodes::ERR_ADC_INIT));

// A resistance run of one phase at 10 A, stalled while it measures, to its end.
class BehindRun : public ResistanceRun, public testing::WithParamInterface<BehindCase> {
protected:
    explicit BehindRun(std::string_view scenario) : ResistanceRun(scenario) {}

    void RunStalled(const BehindCase& c) {
        ASSERT_NO_FATAL_FAILURE(LoadPreset(L"ynd11_oltc"));
        SetTap(8);
        SelectOnly(c.winding, 0);
        d.Do([] {
            theSetupData->SetCurrent(0, 10.0f);
            theSetupData->SetCurrent(1, 10.0f);
        });
        d.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
        ASSERT_TRUE(Look(kResStartKey).enabled) << AlarmText();
        d.Click(Key(kResStartKey));
        ASSERT_NO_FATAL_FAILURE(StallWhileMeasuring(m_program, d, c.afterEntryMs, c.stallMs));
        ASSERT_TRUE(RunToTheEnd(600'000));
    }
};

class ProgramBehind : public BehindRun {
protected:
    ProgramBehind() : BehindRun("ynd11_oltc") {}
};

TEST_P(ProgramBehind, TheSimulatedHardwareWaitsAndTheRunStoresTheWinding) {
    const BehindCase& c = GetParam();
    BehindEventLog log(d);
    ASSERT_NO_FATAL_FAILURE(RunStalled(c));

    EXPECT_EQ(MeasErrorOfRun(d), 0);
    const std::vector<ResRecord> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NEAR(records[0].resistance, c.ohms, c.ohms * c.tolerance);
    EXPECT_FALSE(log.Says(kRowsLost));
    EXPECT_FALSE(log.Says(kReadyLost));
    EXPECT_TRUE(OutputsOff());
}

INSTANTIATE_TEST_SUITE_P(Stalls, ProgramBehind, testing::ValuesIn(kBehindCases),
                         [](const testing::TestParamInfo<BehindCase>& param) {
                             return std::string(param.param.name);
                         });

class BoardSamplesOn : public BehindRun {
protected:
    BoardSamplesOn() : BehindRun("preset=ynd11_oltc\nsim.pacing=free\n") {}
};

TEST_P(BoardSamplesOn, TheRunStoresTheWindingOrEndsAsHardwareFailNamingTheCause) {
    const BehindCase& c = GetParam();
    BehindEventLog log(d);
    ASSERT_NO_FATAL_FAILURE(RunStalled(c));

    const int error = MeasErrorOfRun(d);
    RecordProperty("error", error);
    // At the entry into Measuring the converters need not run yet; seconds later they do.
    if (c.afterEntryMs > 0 && c.stallMs > kBehindFifoMs) {
        EXPECT_TRUE(log.Says(kRowsLost));
    }
    if (c.stallMs > kBehindWatchdogMs) {
        EXPECT_EQ(error, kHardwareFail);
        EXPECT_TRUE(log.Says(kCouldNotKeepUp));
    } else {
        EXPECT_TRUE(error == 0 || error == kHardwareFail) << "error " << error;
    }
    EXPECT_FALSE(log.Says(kReadyLost));
    const std::vector<ResRecord> records = Records();
    if (error == 0) {
        ASSERT_EQ(records.size(), 1u) << "a run without error stores its phase";
    }
    for (const ResRecord& r : records) {
        EXPECT_NEAR(r.resistance, c.ohms, c.ohms * c.tolerance) << "error " << error;
    }
    EXPECT_TRUE(OutputsOff());
}

INSTANTIATE_TEST_SUITE_P(Stalls, BoardSamplesOn, testing::ValuesIn(kBehindCases),
                         [](const testing::TestParamInfo<BehindCase>& param) {
                             return std::string(param.param.name);
                         });

// The ratio's detector reads a sine: a window across rows the FIFO dropped would join two
// pieces of it out of phase. Three phases of the HV at tap 8.
struct RatioBehindCase {
    const char* name;
    int64_t afterEntryMs;
    int64_t stallMs;
};

void PrintTo(const RatioBehindCase& c, std::ostream* os) {
    *os << c.name;
}

const RatioBehindCase kRatioBehindCases[] = {
    {"300msAtEntry", 0, 300},
    {"300msLater", 2'000, 300},
    {"3sLater", 2'000, 3'000},
};

class RatioBehind : public TurnsRatioRun, public testing::WithParamInterface<RatioBehindCase> {};

TEST_P(RatioBehind, TheSimulatedHardwareWaitsAndTheRunStoresTheScenariosRatios) {
    const RatioBehindCase& c = GetParam();
    BehindEventLog log(d);
    SetTap(8);
    d.Click(Key(kStartKey));
    ASSERT_NO_FATAL_FAILURE(StallWhileMeasuring(m_program, d, c.afterEntryMs, c.stallMs));
    ASSERT_TRUE(RunToTheEnd(300'000));

    EXPECT_EQ(MeasErrorOfRun(d), 0);
    ExpectScenarioRatios(Records(), 0, 8);
    EXPECT_FALSE(log.Says(kRowsLost));
    EXPECT_TRUE(OutputsOff());
}

INSTANTIATE_TEST_SUITE_P(Stalls, RatioBehind, testing::ValuesIn(kRatioBehindCases),
                         [](const testing::TestParamInfo<RatioBehindCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace program_test
