/*
 * Fills the turns-ratio, magnetic-balance and short-circuit stores with known records, prints them
 * and compares the captured printer bytes. The stores share one context built from the fixture's
 * m_dut and m_setup, so nominal voltages and print options set there show up in the text. The
 * second argument of Print chooses between the whole store and a shorter selection of its records.
 * Expected lines end in a carriage return and include padding, so column widths are checked too.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/FoundationGlobals.h"
#include "foundation/LangText.h"
#include "foundation/SerialPrinter.h"
#include "testrecord/DutData.h"
#include "testrecord/MeasDataMB.h"
#include "testrecord/MeasDataSCI.h"
#include "testrecord/MeasDataTR.h"
#include "testrecord/SetupData.h"
#include "tests/resources/ProgramTexts.h"
#include "tests/testrecord/DutTestSupport.h"

namespace {

using dut_test::Bytes;

// The printed sections of the turns-ratio, magnetic-balance and short-circuit stores.
class RatioStorePrintTest : public dut_test::PrintTest<> {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        // 10000 V over 400 V gives a nominal ratio of 25, the value MeasureTwice stores, which is
        // why the printed deviation is 0.00. The same voltages print as 10 kV:400 V in the head.
        m_dut.SetNominalVoltage(0, 10000.0f);
        m_dut.SetNominalVoltage(1, 400.0f);
        m_dut.SetVoltagesAvailable(true);
    }

    static size_t Count(const std::string& text, const std::string& part) {
        size_t n = 0;
        // The search resumes one character after each hit, so overlapping matches count
        // separately.
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++n;
        }
        return n;
    }

    // The control bytes around the title are part of the expected text, so a comparison with it
    // checks the formatting as well as the words.
    static std::string Title(const std::string& title) {
        return Bytes({0x1B, '!', 0, 0x1B, 'G', 0x1B, '-', 1}) + title + "\r" +
               Bytes({0x1B, 'H', 0x1B, '-', 0, 0x1B, 'J', 8, 0x1B, '!', 2});
    }

    resources_test::ProgramTexts m_texts;
    CDutData m_dut;
    CSetupData m_setup;
    // Built from the two members above, so it must stay declared after them.
    CStoreContext m_context{m_dut, m_setup};
};

// Two three-phase runs of the same pair and taps, and a record of another tap in the middle.
void MeasureTwice(CMeasDataTR& store, float frequency = 55.0f) {
    TrLiveBlock block;
    block.RatioTurns = {25.0f, 25.0f, 25.0f};
    block.RatioVolts = {25.0f, 25.0f, 25.0f};
    block.Current = {0.0123f, 0.0123f, 0.0123f};
    block.Voltage = 67.0f;
    block.Frequency = frequency;
    int s0 = 0, s1 = 0, s2 = 0;
    for (int run = 0; run < 2; ++run) {
        store.TakeLiveValues(block);
        store.StampTime();
        // A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_TRUE(store.AddRecord(s0, s1, s2));
    }
    // Records 0 to 2 are the first run and 3 to 5 the second when both are kept, so index 4 is the
    // middle phase of the second run. Its different tap splits the print into three heads: records
    // 0 to 3, record 4 and record 5.
    store.GetRecord(4).Tap1 = 7;
    store.GetRecord(4).TapName1 = L"7";
}

TEST_F(RatioStorePrintTest, TurnsRatioPrintsOneHeadPerPairOfTaps) {
    // With overwriting off the second run is added behind the first, which gives the six records
    // the counts below rely on.
    m_setup.SetOverwriteTR(0);
    CMeasDataTR store(m_context, nullptr);
    MeasureTwice(store);
    store.Print(m_printer, true);
    const std::string all = Captured();
    // rfind with position 0 matches only at the very start, so this is a prefix check.
    EXPECT_EQ(all.rfind(Title("TURNS RATIO MEASUREMENT") + Bytes({0x1B, 'D', 24}), 0), 0u);
    // The setup's 55 Hz stands for either mains frequency and prints as 50/60 Hz, once under each
    // of the three heads.
    EXPECT_EQ(Count(all, "Voltage: 67 V   Freq: 50/60 Hz\r"), 3u);
    EXPECT_EQ(Count(all, "Tap: HV/LV 10 kV:400 V\r"), 2u);
    EXPECT_EQ(Count(all, "Tap: HV:7/LV 10 kV:400 V\r"), 1u);
    EXPECT_EQ(Count(all, "Ph T-R     Dev[%] P[\xF8]  I[mA]\r"), 3u);
    // The current is stored in amperes and printed in milliamperes: 0.0123 becomes 12.3. Phase 1
    // occurs once per run, hence 2.
    EXPECT_EQ(Count(all, "1  25.000  0.00   0.00   12.3  P\r"), 2u);
    EXPECT_EQ(all.substr(all.size() - 3), Bytes({0x1B, 'J', 16}));
}

// A test from a file may run at a frequency the setup does not offer: the report names it.
TEST_F(RatioStorePrintTest, TurnsRatioPrintsAFrequencyFromAFileAsItsValue) {
    CMeasDataTR store(m_context, nullptr);
    // Overwriting stays at its default here, and one head is expected instead of three.
    MeasureTwice(store, 50.0f);
    store.Print(m_printer, true);
    const std::string text = Captured();
    EXPECT_EQ(Count(text, "Voltage: 67 V   Freq: 50 Hz\r"), 1u);
    EXPECT_EQ(Count(text, "16.7"), 0u);
}

TEST_F(RatioStorePrintTest, TurnsRatioLastMeasurementIsTheFirstRecordOfEachPhase) {
    m_setup.SetOverwriteTR(0);
    // Switches the ratio column from T-R to V-R, which the heading below shows.
    m_setup.SetPrintTurnsRatio(0);
    CMeasDataTR store(m_context, nullptr);
    MeasureTwice(store);
    // Without the whole store, one head and one line per phase remain, so the changed tap of
    // record 4 does not appear.
    store.Print(m_printer, false);
    const std::string last = Captured();
    EXPECT_EQ(Count(last, "Tap: "), 1u);
    EXPECT_EQ(Count(last, "Ph V-R "), 1u);
    EXPECT_EQ(Count(last, "  P\r"), 3u);
}

TEST_F(RatioStorePrintTest, MagneticBalanceWithoutARecordOfTheTapPrintsTheTitleOnly) {
    CMeasDataMB store(m_context, nullptr);
    store.GetRecord(0).Time = 1;
    // This is not the current tap, so no record follows the title; the tab and feed bytes are
    // still sent.
    store.GetRecord(0).TapIndex = 4;
    store.Print(m_printer, false);
    EXPECT_EQ(Captured(), Title("MAGNETIC BALANCE") + Bytes({0x1B, 'D', 24, 0x1B, 'J', 16}));
}

TEST_F(RatioStorePrintTest, MagneticBalanceRecordLines) {
    CMeasDataMB store(m_context, nullptr);
    CMBRecord& r = store.GetRecord(0);
    r.Time = 1;
    // With -1 the record belongs to no tap, and the print leaves out the tap line.
    r.TapIndex = -1;
    r.AppliedVoltage = 200.0f;
    r.Frequency = 16.7f;
    r.ColumnText = {L"A-B", L"B-C", L"C-A"};
    for (size_t j = 0; j < 3; ++j) {
        r.StepTime[j].fill(1);
        r.Ratio[j] = {1.0f, 0.5f, 0.25f};
        // Ratios 1, 0.5, 0.25 and readings 100, 50, 25 give the same figures in both tables. One
        // prints them bare and the other with three significant digits, which lets the checks
        // below tell them apart.
        r.Reading[j] = {{{100.0f, 0.0f}, {50.0f, 0.0f}, {25.0f, 0.0f}}};
        r.Current[j].fill(0.002f);
    }
    store.Print(m_printer, true);
    const std::string text = Captured();
    EXPECT_EQ(Count(text, "Tap:"), 0u);
    EXPECT_EQ(Count(text, "Voltage: 200 V  Freq: 16.7 Hz\r"), 1u);
    EXPECT_EQ(Count(text, "Voltage   A-B     B-C     C-A  \r"), 2u);
    // Injection 0 applies column 1 (B-C): its columns show positions 1, 0, 2.
    EXPECT_EQ(Count(text, "B-C       50      100     25   \r"), 1u);
    EXPECT_EQ(Count(text, "B-C       50.0    100     25.0 \r"), 1u);
    // 0.002 A printed in milliamperes.
    EXPECT_EQ(Count(text, "A-B       2.0  \r"), 1u);
}

TEST_F(RatioStorePrintTest, ShortCircuitPrintsTheRecordOfTheCurrentPairAndTaps) {
    CMeasDataSCI store(m_context, nullptr);
    for (int i = 0; i < 2; ++i) {
        CSCIRecord& r = store.GetRecord(i);
        r.Time = 1;
        r.SinglePhase = 1;
        // The two records differ only in pair and description, so the printed description shows
        // which one was chosen.
        r.WindingPair = i;
        r.Description = i == 0 ? L"HV/LV" : L"HV/TV";
        r.Frequency = 50.0f;
        r.PhaseTime[0] = 1;
        r.ShortText[0] = L"LV";
        r.Voltage[0] = 2.0f;
        r.Current[0] = 1.0f;
        r.Impedance[0] = 2.0f;
        r.Epsilon[0] = 0.2f;
        r.ThreePhaseImpedance = 2.0f;
        r.ThreePhaseEpsilon = 0.2f;
        r.ThreePhaseVoltage = 20.0f;
    }
    // Makes the second pair, HV/TV, the current one. It is reset right after printing because the
    // global outlives this test.
    g_nSecondWinding = 1;
    store.Print(m_printer, false);
    g_nSecondWinding = 0;
    const std::string text = Captured();
    EXPECT_EQ(text.rfind(Title("SHORT CIRCUIT IMPEDANCE"), 0), 0u);
    EXPECT_EQ(Count(text, "Tap:       HV/TV\r"), 1u);
    EXPECT_EQ(Count(text, "Tap:       HV/LV\r"), 0u);
    EXPECT_EQ(Count(text, "Freq:      50 Hz  Short: LV    \r"), 1u);
    EXPECT_EQ(Count(text, "Impedance: 2.000 \xEA \r"), 1u);
    EXPECT_EQ(Count(text, "Voltage:   20.00 V \r"), 1u);
    EXPECT_EQ(Count(text, "Ph U[V]   I[mA]  Imp[\xEA]  E[%]\r"), 1u);
    // The phase line gives the current in milliamperes, so 1 A prints as 1000.0.
    EXPECT_EQ(Count(text, "1  2.000  1000.0 2.000   0.200  \r"), 1u);
}

}  // namespace
