/*
 * Checks the tap changer store: the analysis of a recorded current curve, the records that a
 * measurement fills, and their texts, files, exports and printed lines. The fixture drives the
 * store as a measurement does: before values, traces and a time stamp lead to a first evaluation,
 * after values and a new stamp to a second. File tests save one store and load the result into
 * another that shares its device and setup data. Curves lie outside the saved block, in one file
 * per record. The active application number is a global that outlives a test, so the fixture puts
 * it back.
 */
#include "testrecord/MeasDataTC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "foundation/NoValue.h"
#include "foundation/SerialPrinter.h"
#include "testkit/StatusRig.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"
#include "tests/platform/base/FilesTestSupport.h"
#include "tests/resources/ProgramTexts.h"
#include "tests/testrecord/DutTestSupport.h"
#include "tests/testrecord/TapVectorTestSupport.h"

namespace {

using dut_test::Bytes;
using Trace = std::array<float, TC_POINTS>;
using Traces = std::array<Trace, 3>;

constexpr int kLast = TC_POINTS - 1;

// A trace of `base` with the samples from..to (inclusive) set to `v`.
Trace Flat(float base) {
    Trace t;
    t.fill(base);
    return t;
}
// Returns the trace itself, so that an index can follow the call: Set(t, 1000, 1199, 9.0f)[1100] =
// 5.0f lays down a plateau and then one extreme sample inside it. Both ends are included, so that
// range is 200 samples long.
Trace& Set(Trace& t, int from, int to, float v) {
    for (int i = from; i <= to; ++i) {
        t[i] = v;
    }
    return t;
}

// Turns a number of sample steps into seconds at 6500 samples per second: 101 steps are 0.01554 s,
// which the formatters show as 15.54 ms.
float Samples(int n) {
    return static_cast<float>(n) / 6500.0f;
}

// One curve with the results it must give. NO_VALUE_FLOAT as a time means that the analysis cannot
// tell it, which is not the same as 0, the answer for a current that never changes.
struct TransitionCase {
    const char* name;
    Trace trace;
    float tFall;
    float tRise;
    float delta;
};

std::vector<TransitionCase> TransitionCases() {
    std::vector<TransitionCase> cases;
    cases.push_back({"constant", Flat(10.0f), 0.0f, 0.0f, 0.0f});
    {
        // The current dips to its minimum at 1100 and is back at 1200.
        Trace t = Flat(10.0f);
        // The fall counts from sample 1000 up to and including the minimum at 1100, which is 101
        // steps. The rise goes from 1100 to 1200, the first sample back at 10, which is 100 steps.
        // The extremes 10 and 5 give the delta.
        Set(t, 1000, 1199, 9.0f)[1100] = 5.0f;
        cases.push_back({"dip", t, Samples(101), Samples(100), 5.0f});
    }
    {
        Trace t = Flat(10.0f);
        // With the extreme upwards the two counts change places: 101 steps of rise up to the
        // maximum, then 100 steps of fall.
        Set(t, 1000, 1199, 11.0f)[1100] = 15.0f;
        cases.push_back({"peak", t, Samples(100), Samples(101), 5.0f});
    }
    {
        // Leaves the first band at 1000, enters the last one at 2000; the minimum lies before
        // the window and the maximum after it, so the rise is the window.
        Trace t = Flat(10.0f);
        // A drop of 0.15 stays within the band around the starting current, so it does not open
        // the window. It is still the minimum and counts for the delta: 20 - 9.85 = 10.15.
        t[50] = 9.85f;
        Set(t, 1000, 1999, 15.0f);
        Set(t, 2000, kLast, 20.0f);
        cases.push_back({"rise outside extremes", t, NO_VALUE_FLOAT, Samples(1000), 10.15f});
    }
    {
        // The mirror: the maximum first, so the window is the fall.
        Trace t = Flat(20.0f);
        // The early bump stays inside the first band but sets the maximum, hence 20.3 - 10 = 10.3
        // and not 10.
        t[50] = 20.3f;
        Set(t, 1000, 1999, 15.0f);
        Set(t, 2000, kLast, 10.0f);
        cases.push_back({"fall outside extremes", t, Samples(1000), NO_VALUE_FLOAT, 10.3f});
    }
    {
        // A dip that settles at a lower current: the last band is around that current, so the
        // window ends with the minimum.
        Trace t = Flat(10.0f);
        // Sample 1101 is already at 9, the settled current, so the rise is a single step. The
        // delta is still taken between the extremes, 10 and 5.
        Set(t, 1000, kLast, 9.0f)[1100] = 5.0f;
        cases.push_back({"dip to a lower current", t, Samples(101), Samples(1), 5.0f});
    }
    // Negative currents lie outside their own bands everywhere: no time can be told.
    cases.push_back({"negative", Flat(-10.0f), NO_VALUE_FLOAT, NO_VALUE_FLOAT, 0.0f});
    {
        Trace t = Flat(10.0f);
        // One sample that is not a number must not disturb the extremes or the times: the result
        // equals that of the constant curve.
        t[500] = std::numeric_limits<float>::quiet_NaN();
        cases.push_back({"NaN sample", t, 0.0f, 0.0f, 0.0f});
    }
    // Without a single number there are no extremes to subtract, so the delta has no value, while
    // both times stay 0.
    cases.push_back(
        {"all NaN", Flat(std::numeric_limits<float>::quiet_NaN()), 0.0f, 0.0f, NO_VALUE_FLOAT});
    return cases;
}

TEST(TapChangerTransitionTest, TimesFromRecordedCurves) {
    for (const TransitionCase& c : TransitionCases()) {
        SCOPED_TRACE(c.name);
        const CTransitionTimes t = CMeasDataTC::AnalyseTransition(c.trace);
        // The comparison also works for a missing time, because NO_VALUE_FLOAT is a finite float
        // that equals itself, unlike a NaN.
        EXPECT_FLOAT_EQ(t.tFall, c.tFall);
        EXPECT_FLOAT_EQ(t.tRise, c.tRise);
        EXPECT_FLOAT_EQ(t.delta, c.delta);
    }
}

// Gives each test a store that reports to a status, a temperature it can change and a list of the
// store's error texts. Measure runs one complete transition, so a test only names the key, the
// phase, the resistance and the traces.
class TcStoreTest : public ::testing::Test {
protected:
    TcStoreTest() {
        // The source reads m_fMean when it is called, not here, so a test can change the
        // temperature later on. Only the first sensor gets a reading, the others are without
        // value. Either pointer may be null, and that part is then left out.
        m_store.SetMeanTemperatureSource([this](ProbeValues* readings, float* manual) {
            if (readings != nullptr) {
                readings->fill(NO_VALUE_FLOAT);
                (*readings)[0] = m_fMean;
            }
            if (manual != nullptr) {
                *manual = NO_VALUE_FLOAT;
            }
            return m_fMean;
        });
        m_store.SetErrorSink([this](const std::wstring& text) { m_errors.push_back(text); });
    }
    // The active application decides whether a save writes curve files. A test that sets it would
    // otherwise change the outcome of the tests that run after it.
    ~TcStoreTest() override { g_nActiveApp = -1; }

    // One transition of phase p, measured as the application does: static values before,
    // the curve, and static values after the change.
    bool Measure(int winding, int from, int to, int p, float r, const Traces& traces) {
        m_store.StartPending(winding, from, to, p, L"d0", L"d1", L"d2", 5.0f);
        // The three resistances and the two channels all differ, so a value taken from the wrong
        // place shows up: winding 0 must give r, 5 A and 50 V, winding 2 must give r + 2, 6 A and
        // 60 V.
        m_store.TakeBeforeValues({{r, r + 1.0f, r + 2.0f}, {5.0f, 6.0f}, {50.0f, 60.0f}});
        m_store.SetTraces(traces);
        m_store.StampTime();
        int index = -1;
        // The first evaluation files the before values and the curve. If it is refused, as in a
        // full store, the after values are not taken at all.
        if (!m_store.Evaluate(&index, true)) {
            return false;
        }
        // Resistances after the change start from r * 2 instead of r, so a record that mixed up
        // before and after would fail the checks.
        m_store.TakeAfterValues(
            {{r * 2, r * 2 + 1.0f, r * 2 + 2.0f}, {5.0f, 6.0f}, {50.0f, 60.0f}});
        m_store.StampTime();
        return m_store.Evaluate(&index, false);
    }
    // Traces 0 and 1 are the voltages of the two channels, trace 2 is the current with a dip of
    // 101 and 100 steps. Only the voltages scale, so the transition times stay the same at any
    // scale. Sample 7 of trace 0 is 0.5 whatever the scale, a spot by which a stored curve can be
    // recognised.
    static Traces SomeTraces(float scale) {
        Traces t{Flat(1.0f * scale), Flat(2.0f * scale), Flat(10.0f)};
        Set(t[2], 1000, 1199, 9.0f)[1100] = 5.0f;
        t[0][7] = 0.5f;
        return t;
    }

    resources_test::ProgramTexts m_texts;
    store_test::StatusRig m_rig;
    CDutData m_dut;
    CSetupData m_setup;
    // The store works on the device data, the setup and the status declared above it. Members are
    // built in this order and destroyed in reverse, so these outlive the store.
    CMeasDataTC m_store{CStoreContext{m_dut, m_setup}, &m_rig.status};
    float m_fMean = 21.5f;
    std::vector<std::wstring> m_errors;
};

// Only phase 1 is measured at first, so slot 1 of the per-phase arrays must be filled while the
// flags of phases 0 and 2 stay 0 and the curve of phase 0 keeps no values.
TEST_F(TcStoreTest, EvaluationFillsTheRecordOfTheTransition) {
    ASSERT_TRUE(Measure(0, 3, 4, 1, 0.5f, SomeTraces(1.0f)));
    EXPECT_TRUE(m_rig.Present(TC_APP_ID));
    ASSERT_EQ(m_store.GetCount(), 1);
    // The same reference is read again after the second measurement, which has to add its phase to
    // this record in place: the count stays 1.
    const CTCRecord& r = m_store.GetRecord(0);
    EXPECT_EQ(r.winding, 0);
    EXPECT_EQ(r.fromTap, 3);
    EXPECT_EQ(r.toTap, 4);
    EXPECT_EQ(r.description[2], L"d2");
    EXPECT_EQ(r.rBefore[1], 0.5f);
    EXPECT_EQ(r.rAfter[1], 1.0f);
    EXPECT_EQ(r.uBefore[1], 50.0f);
    EXPECT_EQ(r.iAfter[1], 5.0f);
    EXPECT_EQ(r.beforeValid, (std::array<uint8_t, 3>{0, 1, 0}));
    EXPECT_EQ(r.curveValid, (std::array<uint8_t, 3>{0, 1, 0}));
    EXPECT_FLOAT_EQ(r.tFall[1], Samples(101));
    EXPECT_EQ(r.temperature[1], 21.5f);
    EXPECT_EQ(r.sensor[1][0], 21.5f);
    EXPECT_EQ(r.curve[1][7].voltage, 0.5f);
    EXPECT_EQ(r.curve[1][1100].current, 5.0f);
    EXPECT_EQ(r.curve[0][0].voltage, NO_VALUE_FLOAT);
    EXPECT_EQ(m_store.GetCurvePointCount(0, 1), TC_POINTS);
    EXPECT_EQ(m_store.GetCurvePointCount(0, 0), 0);
    // Phases run from 0 to 2. Asking for 3 gives no points here and a cleared flag below.
    EXPECT_EQ(m_store.GetCurvePointCount(0, 3), 0);
    EXPECT_TRUE(m_store.GetPhaseFlag(1));
    EXPECT_FALSE(m_store.GetPhaseFlag(3));

    // The same transition on another phase keeps what phase 1 took.
    ASSERT_TRUE(Measure(0, 3, 4, 2, 0.7f, SomeTraces(2.0f)));
    EXPECT_EQ(m_store.GetCount(), 1);
    EXPECT_EQ(r.rBefore[1], 0.5f);
    EXPECT_EQ(r.rBefore[2], 0.7f);
    EXPECT_EQ(r.curve[1][7].voltage, 0.5f);
    EXPECT_EQ(r.curve[2][0].voltage, 2.0f);
    EXPECT_EQ(m_store.CountTransitions(0, true, false), 1);
    EXPECT_EQ(m_store.CountTransitions(0, false, true), 0);
    EXPECT_EQ(m_store.CountTransitions(0, false, false), 0);
}

TEST_F(TcStoreTest, WindingTwoTakesTheSecondChannel) {
    // Winding 2 takes the third resistance, 0.5 + 2 = 2.5, but the second current and voltage, as
    // there are only two of those.
    ASSERT_TRUE(Measure(2, 0, 1, 0, 0.5f, SomeTraces(1.0f)));
    const CTCRecord& r = m_store.GetRecord(0);
    EXPECT_EQ(r.rBefore[0], 2.5f);
    EXPECT_EQ(r.uBefore[0], 60.0f);
    EXPECT_EQ(r.iBefore[0], 6.0f);
    // Its curve has the voltage of channel 2.
    EXPECT_EQ(r.curve[0][0].voltage, 2.0f);
}

TEST_F(TcStoreTest, TheTwoHundredAndFirstTransitionIsRefused) {
    for (int i = 0; i < TC_CAPACITY; ++i) {
        // Each pass needs a new pair of taps, because a transition that is already stored is
        // updated and takes no further record.
        ASSERT_TRUE(Measure(0, i, i + 1, 0, 1.0f, SomeTraces(1.0f))) << i;
    }
    int index = -1;
    m_store.StartPending(0, 500, 501, 0, L"", L"", L"", 5.0f);
    m_store.StampTime();
    EXPECT_FALSE(m_store.Evaluate(&index, true));
    // A refused evaluation still sets the index, to one past the last record. It names no stored
    // record, so a caller has to go by the result first.
    EXPECT_EQ(index, TC_CAPACITY);
    EXPECT_EQ(m_store.GetCurrentRecord(), TC_CAPACITY);
    EXPECT_EQ(m_store.GetCount(), TC_CAPACITY);
    EXPECT_EQ(m_store.FindRecord(0, 500, 501), -1);
}

TEST_F(TcStoreTest, Formatters) {
    ASSERT_TRUE(Measure(0, 0, 1, 0, 0.5f, SomeTraces(1.0f)));
    const CTCRecord& r = m_store.GetRecord(0);
    // True leaves out the unit. A phase that was not measured and a phase that does not exist both
    // show as --.- here.
    EXPECT_EQ(m_store.FormatResistanceBefore(r, true, 0), L"0.50000");
    EXPECT_EQ(m_store.FormatResistanceBefore(r, false, 0), L"0.50000 \u03A9");
    EXPECT_EQ(m_store.FormatResistanceBefore(r, true, 1), L"--.-");
    EXPECT_EQ(m_store.FormatResistanceBefore(r, true, 3), L"--.-");
    EXPECT_EQ(m_store.FormatFallTime(r, true, 0), L"15.54");
    EXPECT_EQ(m_store.FormatRiseTime(r, false, 0), L"15.38ms");
    EXPECT_EQ(m_store.FormatDelta(r, true, 0), L"5.00");
    EXPECT_EQ(m_store.FormatTemperature(r, true, 0), L"21.5");
    EXPECT_EQ(m_store.FormatTemperature(r, false, 0), L"21.5 \u00B0C");
    EXPECT_EQ(m_store.FormatCorrResistanceBefore(r, 0, 7), L"");
    EXPECT_EQ(m_store.FormatCorrResistanceAfter(r, 1, 0), L"--.-");
    CTCRecord zero = r;
    // A stored temperature of exactly 0 counts as not measured and shows as --.- instead of 0.0.
    zero.temperature[0] = 0.0f;
    EXPECT_EQ(m_store.FormatTemperature(zero, true, 0), L"--.-");
    m_store.TakeLiveValues({{NO_VALUE_FLOAT, 2.0f, 3.0f}, {1.0f, 2.0f}, {3.0f, 4.0f}});
    EXPECT_EQ(m_store.FormatLiveResistance(0), L"--.-");
    EXPECT_EQ(m_store.FormatLiveVoltage(5), L"--.-");
    // The text asks the temperature source when it is made, so this change shows without a new
    // measurement.
    m_fMean = NO_VALUE_FLOAT;
    EXPECT_EQ(m_store.FormatCorrectionTemperature(), L"--.-");
}

TEST_F(TcStoreTest, PhaseTextsAndPreparedTransitions) {
    // With 3 as the second argument, phase 0 lies between terminals 0 and 3. With 1 the phases
    // form a ring, which phase 2 closes from terminal 2 back to terminal 0. The value 8 gives the
    // same text for phase 2 as 1 does.
    m_store.GetPhaseTexts(0, 3);
    EXPECT_EQ(m_store.GetPhaseText(0),
              m_dut.GetTerminalLabel(0, 0) + L"-" + m_dut.GetTerminalLabel(0, 3));
    m_store.GetPhaseTexts(0, 1);
    EXPECT_EQ(m_store.GetPhaseText(2),
              m_dut.GetTerminalLabel(0, 2) + L"-" + m_dut.GetTerminalLabel(0, 0));
    m_store.GetPhaseTexts(0, 8);
    EXPECT_EQ(m_store.GetPhaseText(2),
              m_dut.GetTerminalLabel(0, 2) + L"-" + m_dut.GetTerminalLabel(0, 0));
    EXPECT_EQ(m_store.GetTerminalText(3, 0), L"");
    m_store.StartPending(0, 0, 1, 0, L"", L"", L"", 1.0f);
    // StartPending was given empty texts. PrepareTransition replaces the taps and builds the
    // descriptions as from->to:phase text, which the record below must carry.
    m_store.PrepareTransition(1, 2);
    EXPECT_EQ(m_store.GetFromTap(), 1);
    EXPECT_EQ(m_store.GetToTap(), 2);
    m_store.StampTime();
    // The index is optional: a caller that does not need it passes a null pointer.
    ASSERT_TRUE(m_store.Evaluate(nullptr, false));
    EXPECT_EQ(
        m_store.GetRecord(0).description[2],
        m_dut.GetTapName(0, 1) + L"->" + m_dut.GetTapName(0, 2) + L":" + m_store.GetPhaseText(2));
}

// Adds files and a second store that reads back what the first one wrote. The second has no status
// to report to, so loading it leaves the data present flag alone. Its errors go into the same list
// as those of the first.
class TcFileTest : public TcStoreTest {
protected:
    // Gives back the bytes of the block file. The last argument is the result that Store has to
    // return, so a test of a failing save passes false and can still look at what was written.
    std::string Save(const std::wstring& name, bool expected = true) {
        return m_files.Write(
            name, [&](CMyBinFile& f) { return m_store.Store(f); }, expected);
    }
    bool Load(CMeasDataTC& store, const std::wstring& name) {
        return m_files.Read(name, [&](CMyBinFile& f) { return store.Load(f); });
    }
    bool CurveFileExists(const std::wstring& name) const {
        return std::filesystem::exists(m_files.Host(name));
    }

    tapvector_test::StoreFiles m_files;
    CMeasDataTC m_other{CStoreContext{m_dut, m_setup}};

    void SetUp() override {
        m_other.SetErrorSink([this](const std::wstring& text) { m_errors.push_back(text); });
    }
};

// Curves are compared as bit patterns: a value passes only if it was carried over unchanged, even
// where it is a NaN, which would not equal itself as a float.
void ExpectSameRecord(const CTCRecord& a, const CTCRecord& b) {
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.description, b.description);
    EXPECT_EQ(a.winding, b.winding);
    EXPECT_EQ(a.fromTap, b.fromTap);
    EXPECT_EQ(a.toTap, b.toTap);
    EXPECT_EQ(a.curveValid, b.curveValid);
    EXPECT_EQ(a.beforeValid, b.beforeValid);
    EXPECT_EQ(a.afterValid, b.afterValid);
    EXPECT_EQ(a.rBefore, b.rBefore);
    EXPECT_EQ(a.rAfter, b.rAfter);
    EXPECT_EQ(a.uBefore, b.uBefore);
    EXPECT_EQ(a.iAfter, b.iAfter);
    EXPECT_EQ(a.tFall, b.tFall);
    EXPECT_EQ(a.tRise, b.tRise);
    EXPECT_EQ(a.delta, b.delta);
    EXPECT_EQ(a.phaseTime, b.phaseTime);
    EXPECT_EQ(a.temperature, b.temperature);
    EXPECT_EQ(a.sensor, b.sensor);
    for (int p = 0; p < TC_PHASES; ++p) {
        for (int j = 0; j < TC_POINTS; ++j) {
            // ASSERT leaves this function at the first point that differs. With EXPECT, one
            // shifted curve could report thousands of failures.
            ASSERT_EQ(std::bit_cast<uint32_t>(a.curve[p][j].voltage),
                      std::bit_cast<uint32_t>(b.curve[p][j].voltage));
            ASSERT_EQ(std::bit_cast<uint32_t>(a.curve[p][j].current),
                      std::bit_cast<uint32_t>(b.curve[p][j].current));
        }
    }
}

TEST_F(TcFileTest, BlockAndCurveFilesRoundTrip) {
    // An empty store is just the header: a version word of 1 and a count of 0 in four bytes.
    EXPECT_EQ(Save(L"empty.dat"), Bytes({1, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(Measure(0, 0, 1, 0, 0.5f, SomeTraces(1.0f)));
    ASSERT_TRUE(Measure(1, 2, 1, 2, 0.7f, SomeTraces(3.0f)));
    m_store.ResetCurrentRecord();
    const std::string block = Save(L"a.dat");
    // Version, count, then the first record: time, current, winding 0, taps 0 and 1.
    EXPECT_EQ(block.substr(0, 6), Bytes({1, 0, 2, 0, 0, 0}));
    // Offset 18 comes after 6 bytes of header, 8 of time and 4 for the current mark. The three
    // keys take 4 bytes each, low byte first.
    EXPECT_EQ(block.substr(18, 12), Bytes({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
    const std::string curves = plat::test::Content(m_files.Host(L"a_1.mat"));
    // A version word, then 3 phases of 3250 points with a voltage and a current of 4 bytes each: 2
    // + 3 * 3250 * 8 = 78002.
    ASSERT_EQ(curves.size(), 78002U);
    EXPECT_EQ(curves.substr(0, 2), Bytes({1, 0}));
    // Point 0 of phase 0 has no value; point 7 of phase 2 the voltage of channel 2.
    EXPECT_EQ(curves.substr(2, 8), Bytes({0x9E, 0xC9, 0x7F, 0x7F, 0x9E, 0xC9, 0x7F, 0x7F}));
    // Phases follow one another, so phase 2 begins after 2 * TC_POINTS points. Scale 3 makes the
    // second channel 2 * 3 = 6, and winding 1 takes that channel.
    EXPECT_EQ(curves.substr(2 + 8 * (2 * TC_POINTS + 7), 4),
              std::string(std::bit_cast<std::array<char, 4>>(6.0f).data(), 4));

    ASSERT_TRUE(Load(m_other, L"a.dat"));
    EXPECT_TRUE(m_errors.empty());
    ASSERT_EQ(m_other.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ExpectSameRecord(m_store.GetRecord(i), m_other.GetRecord(i));
    }
    // Loading the live store leaves its flag at 0.
    ASSERT_TRUE(Load(m_store, L"a.dat"));
    EXPECT_FALSE(m_rig.Present(TC_APP_ID));
}

TEST_F(TcFileTest, AMissingCurveFileIsReportedAndGivesNoValues) {
    ASSERT_TRUE(Measure(0, 0, 1, 0, 0.5f, SomeTraces(1.0f)));
    Save(L"b.dat");
    std::filesystem::remove(m_files.Host(L"b_0.mat"));
    // The load succeeds because the block itself is complete. The measured values survive, only
    // the curve is without value.
    ASSERT_TRUE(Load(m_other, L"b.dat"));
    ASSERT_EQ(m_errors.size(), 1U);
    EXPECT_NE(m_errors[0].find(L"b_0.mat"), std::wstring::npos);
    const CTCRecord& r = m_other.GetRecord(0);
    EXPECT_EQ(r.rBefore[0], 0.5f);
    EXPECT_EQ(r.curve[0][7].voltage, NO_VALUE_FLOAT);
    EXPECT_EQ(r.curve[0][7].current, NO_VALUE_FLOAT);
}

TEST_F(TcFileTest, ADamagedCurveFileGivesNoValues) {
    ASSERT_TRUE(Measure(0, 0, 1, 0, 0.5f, SomeTraces(1.0f)));
    Save(L"c.dat");
    const std::string good = plat::test::Content(m_files.Host(L"c_0.mat"));
    // One file has version 2, the other ends after 1000 of its 78002 bytes. Sample 7 still lies
    // inside those bytes, yet it must come back without value: a curve is taken whole or not at
    // all.
    for (const std::string& bad : {Bytes({2, 0}) + good.substr(2), good.substr(0, 1000)}) {
        m_files.Put(L"c_0.mat", bad);
        ASSERT_TRUE(Load(m_other, L"c.dat"));
        EXPECT_EQ(m_other.GetRecord(0).curve[0][7].voltage, NO_VALUE_FLOAT);
    }
}

TEST_F(TcFileTest, WhichCurveFilesASaveWrites) {
    ASSERT_TRUE(Measure(0, 0, 1, 0, 0.5f, SomeTraces(1.0f)));
    ASSERT_TRUE(Measure(0, 1, 2, 0, 0.5f, SomeTraces(2.0f)));
    // The automatic save while another application is active writes none.
    g_nActiveApp = 0;
    Save(L"Test.rec");
    EXPECT_FALSE(CurveFileExists(L"Test_0.mat"));
    // A name without the test endings has no curve files.
    Save(L"plain.bin");
    EXPECT_FALSE(CurveFileExists(L"plain.bin_0.mat"));
    // Files left beside a name by an earlier test are never taken as this test's curves: the
    // first save under the name writes every one, though a record is marked.
    m_files.Put(L"Test_1.mat", "stale");
    g_nActiveApp = TC_APP_ID;
    ASSERT_TRUE(Measure(0, 0, 1, 0, 0.5f, SomeTraces(1.0f)));
    EXPECT_EQ(m_store.GetCurrentRecord(), 0);
    Save(L"Test.rec");
    // Saving clears the mark, so the next save depends on what is measured after this one.
    EXPECT_EQ(m_store.GetCurrentRecord(), -1);
    EXPECT_EQ(plat::test::Content(m_files.Host(L"Test_1.mat")).size(), 78002U);
    // In a sequence only the record just measured is written again.
    m_files.Put(L"Test_1.mat", "kept");
    ASSERT_TRUE(Measure(0, 0, 1, 0, 0.5f, SomeTraces(4.0f)));
    Save(L"Test.rec");
    EXPECT_EQ(plat::test::Content(m_files.Host(L"Test_1.mat")), "kept");
    ASSERT_TRUE(Load(m_other, L"Test.rec"));
    // The value 4 proves that record 0 was written again. Record 1 has no value because the word
    // in its file is not a curve.
    EXPECT_EQ(m_other.GetRecord(0).curve[0][0].voltage, 4.0f);
    EXPECT_EQ(m_other.GetRecord(1).curve[0][0].voltage, NO_VALUE_FLOAT);
    // Saved again with nothing measured: the files stand as written, apart from one that
    // someone deleted meanwhile, and one whose record was cleared.
    m_files.Put(L"Test_0.mat", "kept");
    Save(L"Test.rec");
    EXPECT_EQ(plat::test::Content(m_files.Host(L"Test_0.mat")), "kept");
    std::filesystem::remove(m_files.Host(L"Test_1.mat"));
    Save(L"Test.rec");
    EXPECT_EQ(plat::test::Content(m_files.Host(L"Test_0.mat")), "kept");
    EXPECT_EQ(plat::test::Content(m_files.Host(L"Test_1.mat")).size(), 78002U);
    m_store.ClearPoints(0);
    Save(L"Test.rec");
    // Clearing a record changes its curve, so its file is due again although nothing was measured.
    EXPECT_EQ(plat::test::Content(m_files.Host(L"Test_0.mat")).size(), 78002U);
}

TEST_F(TcFileTest, AFailedCurveFileFailsTheSave) {
    ASSERT_TRUE(Measure(0, 0, 1, 0, 0.5f, SomeTraces(1.0f)));
    // A folder of the same name keeps the curve file from being opened for writing.
    std::filesystem::create_directories(m_files.Host(L"d_0.mat"));
    const std::string block = Save(L"d.dat", false);
    // The block is written in spite of the failure and counts its record. Only the result and the
    // error text tell of the lost curve.
    EXPECT_EQ(block.substr(0, 6), Bytes({1, 0, 1, 0, 0, 0}));
    ASSERT_EQ(m_errors.size(), 1U);
    EXPECT_EQ(m_errors[0].rfind(L"Error in saving file (", 0), 0U);
    EXPECT_NE(m_errors[0].find(L"d_0.mat"), std::wstring::npos);
}

TEST_F(TcFileTest, AFailedLoadLeavesTheStoreAsItWas) {
    ASSERT_TRUE(Measure(0, 0, 1, 0, 0.5f, SomeTraces(1.0f)));
    const std::string block = Save(L"e.dat");
    ASSERT_TRUE(Load(m_other, L"e.dat"));
    std::string wrongVersion = block;
    wrongVersion[0] = 2;
    std::string tooMany = block;
    // Byte 2 is the low byte of the count. Changing it alone is enough as long as TC_CAPACITY + 1
    // fits into one byte.
    tooMany[2] = static_cast<char>(TC_CAPACITY + 1);
    std::string badProbes = block;
    // The first sensor block's version word follows time, current, keys and phase 0's fields.
    const size_t probe = 2 + 4 + 8 + 4 + 12 + 2 * 3 + 8 + 3 + 11 * 4;
    // Guards the sum above, which is 91. If the layout changes, the test stops here instead of
    // damaging some other field.
    ASSERT_EQ(badProbes.substr(probe, 2), Bytes({1, 0}));
    badProbes[probe] = 2;
    // The store already holds the good record, and each of these files must be rejected without
    // touching it. The last one breaks off in the middle of the first record.
    for (const std::string& bytes : {wrongVersion, tooMany, badProbes, block.substr(0, 50)}) {
        m_files.Put(L"bad.dat", bytes);
        EXPECT_FALSE(Load(m_other, L"bad.dat"));
        ASSERT_EQ(m_other.GetCount(), 1);
        EXPECT_EQ(m_other.GetRecord(0).rBefore[0], 0.5f);
    }
}

TEST_F(TcFileTest, CurveExportFile) {
    ASSERT_TRUE(Measure(0, 0, 1, 0, 0.5f, SomeTraces(1.0f)));
    std::vector<int> percents;
    ASSERT_TRUE(m_store.ExportCurves(tapvector_test::StoreFiles::Device(L"x.CSV"),
                                     [&](int p) { percents.push_back(p); }));
    // Percent by record: the phases of one record share its step.
    EXPECT_EQ(percents, (std::vector<int>{0, 0, 0}));
    // The curves go to a .bin file that takes the place of the .CSV name, whose ending may be in
    // capitals.
    const std::string bytes = plat::test::Content(m_files.Host(L"x.bin"));
    // Text is written with two bytes per character, low byte first: d0, carriage return, line
    // feed. The points of the phase follow it.
    const std::string phase0 = Bytes({'d', 0, '0', 0, 0, 0, 0x0D, 0, 0x0A, 0});
    ASSERT_EQ(bytes.size(), 6U + 3 * (phase0.size() + 26000));
    EXPECT_EQ(bytes.substr(0, 6 + phase0.size()), Bytes({1, 0, 0x0D, 0, 0x0A, 0}) + phase0);
    // Another ending is no error, but no curve file appears beside the name. The progress callback
    // may be empty.
    EXPECT_TRUE(m_store.ExportCurves(tapvector_test::StoreFiles::Device(L"x.txt"), {}));
    EXPECT_FALSE(CurveFileExists(L"x.txt.bin"));
}

TEST_F(TcStoreTest, ExportLines) {
    std::vector<std::wstring> lines;
    m_store.ExportCsv(lines);
    EXPECT_EQ(lines, std::vector<std::wstring>{L"***** Tap Changer Measurement *****\t"});
    // Connection 6 makes this a single-phase device, so each transition gets one column instead of
    // three.
    m_dut.SetConnection(0, 6);
    ASSERT_TRUE(Measure(0, 0, 1, 0, 0.5f, SomeTraces(1.0f)));
    ASSERT_TRUE(Measure(0, 1, 2, 0, 0.25f, SomeTraces(1.0f)));
    lines.clear();
    m_store.ExportCsv(lines);
    // Resistances keep five digits: 0.5 shows as 0.50000, and its doubled value after the change
    // as 1.0000. An empty line closes the table once there are records.
    const std::vector<std::wstring> expected = {
        L"***** Tap Changer Measurement *****\t",
        L"Tap Transition / Connection\td0\td0\t",
        L"Temperature [\u00B0C]\t21.5\t21.5\t",
        L"Static Voltage Before Tap Change [V]\t50.0\t50.0\t",
        L"Static Current Before Tap Change [A]\t5.00\t5.00\t",
        L"Static Resistance Before Tap Change [\u03A9]\t0.50000\t0.25000\t",
        L"Static Voltage After Tap Change [V]\t50.0\t50.0\t",
        L"Static Current After Tap Change [A]\t5.00\t5.00\t",
        L"Static Resistance After Tap Change [\u03A9]\t1.0000\t0.50000\t",
        L"tFall [mS]\t15.54\t15.54\t",
        L"tRise [mS]\t15.38\t15.38\t",
        L"Delta\t5.00\t5.00\t",
        L"",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(TcStoreTest, ExportWithCorrectionHasTheCorrectedRows) {
    m_setup.SetTempCorrection(1);
    std::vector<std::wstring> lines;
    m_store.ExportCsv(lines);
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[1].rfind(L"Correction Temperature\t", 0), 0U);
    ASSERT_TRUE(Measure(0, 0, 1, 0, 0.5f, SomeTraces(1.0f)));
    lines.clear();
    m_store.ExportCsv(lines);
    // The 13 rows of the plain table and three more: the correction temperature below the title,
    // and a corrected row after each resistance row, which puts those two at 7 and 11.
    ASSERT_EQ(lines.size(), 16U);
    EXPECT_EQ(lines[7].rfind(L"Corr. Static Resistance Before Tap Change [\u03A9]\t", 0), 0U);
    EXPECT_EQ(lines[11].rfind(L"Corr. Static Resistance After Tap Change [\u03A9]\t", 0), 0U);
}

using TcPrintTest = dut_test::PrintTest<TcStoreTest>;

// What is switched on before the title is switched off after it: ESC G by ESC H, ESC - 1 by ESC -
// 0. Bytes is needed because the sequences contain zeros, at which a plain literal would end.
std::string TcTitle() {
    return Bytes({0x1B, '!', 0, 0x1B, 'G', 0x1B, '-', 1}) + "TAP CHANGER MEASUREMENT\r" +
           Bytes({0x1B, 'H', 0x1B, '-', 0, 0x1B, 'J', 8, 0x1B, '!', 2});
}

TEST_F(TcPrintTest, ATransitionNotInTheStorePrintsHeadersAndFeeds) {
    // No record has taps 5 and 6, so the print finds nothing to list. Title, column heads and
    // paper feeds still come out.
    m_store.SetTransition(5, 6);
    m_store.Print(m_printer, false);
    EXPECT_EQ(Captured(), TcTitle() + "  Desc.     U[V]  I[A]  R[\xEA]\r" +
                              Bytes({0x1B, 'D', 24, 0x1B, 'J', 16, 0x1B, 'J', 16}));
}

TEST_F(TcPrintTest, RecordLinesOfASinglePhaseDevice) {
    m_dut.SetConnection(0, 6);
    ASSERT_TRUE(Measure(0, 0, 1, 0, 0.5f, SomeTraces(1.0f)));
    m_store.Print(m_printer, true);
    // One line for the one phase, with four decimals for the resistance where the export has five.
    // The printer gets the single byte 0xEA where the other texts use a wide ohm sign.
    EXPECT_EQ(Captured(), TcTitle() + "  Desc.     U[V]  I[A]  R[\xEA]\r" + Bytes({0x1B, 'D', 24}) +
                              "d0          50.0  5.00  0.5000\r" +
                              Bytes({0x1B, 'J', 16, 0x1B, 'J', 16}));
}

}  // namespace
