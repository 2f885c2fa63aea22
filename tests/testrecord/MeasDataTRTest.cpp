/*
 * Checks the turns ratio store: deviations from the nominal ratio, tolerance limits, names, adding
 * and sorting records, tap stepping, texts, the binary block, XML import and export lines. In most
 * measuring tests a live block goes into a store, which makes a pending record of each phase;
 * AddRecord then files three records, or one in single-phase mode. A record is in use when its
 * time is not 0, so tests that write records directly have to set the time themselves. The stores
 * of a test share one set of device and setup data.
 */
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "foundation/DateTimeText.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "foundation/XmlRead.h"
#include "testkit/StatusRig.h"
#include "testrecord/DutData.h"
#include "testrecord/MeasDataTR.h"
#include "testrecord/SetupData.h"
#include "tests/resources/ProgramTexts.h"
#include "tests/testrecord/DutTestSupport.h"

namespace {

using dut_test::DutFiles;
using dut_test::RecordBytes;

// Sets the device to 10000 V and 400 V, a nominal ratio of 25 that makes the deviations easy to
// work out. The voltages must also be marked available, or the deviation texts stay at --.- and
// the pass or fail text stays empty.
class TRStoreTest : public testing::Test {
protected:
    TRStoreTest() {
        m_dut.SetNominalVoltage(0, 10000.0f);
        m_dut.SetNominalVoltage(1, 400.0f);
        m_dut.SetVoltagesAvailable(true);
    }

    // A three-phase run of pair 0 with the given turns ratios; the voltage ratio is 25 for all.
    static TrLiveBlock Block(float r0, float r1, float r2, float k = 1.0f) {
        TrLiveBlock b;
        b.RatioRaw = {r0, r1, r2};
        b.RatioTurns = {r0, r1, r2};
        b.RatioVolts = {25.0f, 25.0f, 25.0f};
        b.Phase = {0.1f, -0.2f, 3.0f};
        b.Current = {0.0123f, 0.0005f, 0.002f};
        b.Voltage = 67.0f;
        b.Frequency = 55.0f;
        b.Connection1 = 2;
        b.Connection2 = 1;
        b.ConnectionFactor = k;
        return b;
    }

    // Takes a block, stamps it and files it, in that order, then replaces the clock time of the
    // new records by a fixed one. Two runs in one test may otherwise get the same time. A failed
    // ASSERT leaves only this helper, and the calling test goes on.
    void Measure(CMeasDataTR& store, const TrLiveBlock& block, int64_t time) {
        store.TakeLiveValues(block);
        store.StampTime();
        int s0 = -1, s1 = -1, s2 = -1;
        ASSERT_TRUE(store.AddRecord(s0, s1, s2));
        for (int i = 0; i < store.GetCount(); ++i) {
            // Only the slots that AddRecord has just reported get the new time, so records of an
            // earlier run keep theirs.
            if (store.GetRecord(i).Time != 0 && (i == s0 || i == s1 || i == s2)) {
                store.GetRecord(i).Time = time;
            }
        }
    }

    resources_test::ProgramTexts m_texts;
    CDutData m_dut;
    CSetupData m_setup;
    // Built from the two members above, so it has to be declared after them. Tests change the
    // setup after a store exists, and the store must follow such a change.
    CStoreContext m_context{m_dut, m_setup};
};

TEST(FormatDeviationTest, DecimalsShrinkWithTheDecade) {
    struct Case {
        float v;
        const wchar_t* text;
    };
    // Two decimals below 10, one below 100 and none from 100 on, judged without the sign. The
    // decade is taken before rounding: 9.999 still gets two decimals and comes out as 10.00.
    const Case cases[] = {{0.1234f, L"0.12"},       {12.34f, L"12.3"},  {123.4f, L"123"},
                          {-5.678f, L"-5.68"},      {9.999f, L"10.00"}, {-99.5f, L"-99.5"},
                          {45.6f, L"45.6"},         {100.0f, L"100"},   {5.0f, L"5.00"},
                          {NO_VALUE_FLOAT, L"--.-"}};
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDeviation(c.v, 1, 2), c.text) << c.v;
    }
}

TEST_F(TRStoreTest, DeviationsAgainstTheNominalRatioComputedByHand) {
    // NV = 10000 / 400 = 25; with k = 0.5 the nominal turns ratio is 50.
    struct Case {
        float turns;
        float k;
        float turnsDeviation;
    };
    // The deviation is the difference from the nominal ratio in percent of it. For 25.5 against 25
    // that is 0.5 / 25 = 2 %, for 24.75 it is -1 %. With k = 0.5 the nominal is 25 / 0.5 = 50, so
    // 51 gives 2 % and 25 gives -50 %.
    const Case cases[] = {{25.0f, 1.0f, 0.0f}, {25.5f, 1.0f, 2.0f}, {24.75f, 1.0f, -1.0f},
                          {50.0f, 0.5f, 0.0f}, {51.0f, 0.5f, 2.0f}, {25.0f, 0.5f, -50.0f}};
    CMeasDataTR store(m_context, nullptr);
    for (const Case& c : cases) {
        store.TakeLiveValues(Block(c.turns, c.turns, c.turns, c.k));
        CTRRecord r;
        store.GetPendingRecord(r, 0, 2);
        EXPECT_NEAR(r.TurnsRatioDeviation, c.turnsDeviation, 1e-4) << c.turns << " k " << c.k;
        EXPECT_NEAR(r.VoltsRatioDeviation, 0.0f, 1e-4);
    }
}

TEST_F(TRStoreTest, MissingOrZeroNominalVoltages) {
    CMeasDataTR store(m_context, nullptr);
    CTRRecord r;
    // The first winding at 0 V: NV = 0 is not positive, the deviations are 0.
    m_dut.SetNominalVoltage(0, 0.0f);
    store.TakeLiveValues(Block(25.0f, 25.0f, 25.0f));
    store.GetPendingRecord(r, 1, 2);
    EXPECT_EQ(r.TurnsRatioDeviation, 0.0f);
    EXPECT_EQ(r.VoltsRatioDeviation, 0.0f);
    // The second winding at 0 V would divide by zero: no value, shown as such.
    m_dut.SetNominalVoltage(0, 10000.0f);
    m_dut.SetNominalVoltage(1, 0.0f);
    store.TakeLiveValues(Block(25.0f, 25.0f, 25.0f));
    store.GetPendingRecord(r, 1, 2);
    EXPECT_FALSE(IsDefinedFloat(r.TurnsRatioDeviation));
    EXPECT_FALSE(IsDefinedFloat(r.VoltsRatioDeviation));
    EXPECT_EQ(store.FormatRatioDeviation(r, true), L"--.-");
    // A deviation without value is not out of tolerance: what cannot be compared does not fail.
    EXPECT_FALSE(store.IsRatioOutOfTolerance(r));
    // A connection factor of 0 leaves the turns deviation without value, the voltage one not.
    m_dut.SetNominalVoltage(1, 400.0f);
    // The factor divides the nominal turns ratio, so 0 leaves nothing to compare with. The voltage
    // ratio does not use the factor and keeps its deviation of 0.
    store.TakeLiveValues(Block(25.0f, 25.0f, 25.0f, 0.0f));
    store.GetPendingRecord(r, 1, 2);
    EXPECT_FALSE(IsDefinedFloat(r.TurnsRatioDeviation));
    EXPECT_EQ(r.VoltsRatioDeviation, 0.0f);
}

TEST_F(TRStoreTest, ToleranceLimits) {
    CMeasDataTR store(m_context, nullptr);
    m_setup.SetDevThreshold(0.005f);
    // The setup holds the limit as a fraction while deviations are in percent, so 0.005 means 0.5
    // %. The limit is computed rather than written as 0.5f, so that the test value sits on the
    // store's own limit and not a rounding step beside it.
    const float t = 0.005f * 100.0f;
    CTRRecord r;
    r.Time = 1;
    struct Case {
        float deviation;
        bool out;
    };
    // The limit itself still passes on both sides; only what lies beyond it fails.
    for (const Case& c : {Case{t, false}, Case{t + 1e-4f, true}, Case{-t, false},
                          Case{-t - 1e-4f, true}, Case{0.0f, false}}) {
        r.TurnsRatioDeviation = c.deviation;
        EXPECT_EQ(store.IsRatioOutOfTolerance(r), c.out) << c.deviation;
        EXPECT_EQ(store.FormatPassFail(r), c.out ? L"F" : L"P");
    }
    // The two ends of the phase window differ: -3 is still inside, +3 is already outside. The
    // field called deviation carries the angle in this loop.
    for (const Case& c :
         {Case{3.0f, true}, Case{-3.0f, false}, Case{-3.01f, true}, Case{2.99f, false}}) {
        r.PhaseAngle = c.deviation;
        EXPECT_EQ(CMeasDataTR::IsPhaseOutOfTolerance(r), c.out) << c.deviation;
    }
    // With an arbitrary phase there is no expected angle, so even 90 degrees is not out of
    // tolerance.
    r.ArbitraryPhase = 1;
    r.PhaseAngle = 90.0f;
    EXPECT_FALSE(CMeasDataTR::IsPhaseOutOfTolerance(r));
    // A record that is not in use is never out of tolerance, although its deviation of 50 is far
    // over the limit.
    r.Time = 0;
    r.TurnsRatioDeviation = 50.0f;
    EXPECT_FALSE(store.IsRatioOutOfTolerance(r));
}

TEST_F(TRStoreTest, ArbitraryPhaseFoldsOnlyForTheSignedDisplay) {
    CMeasDataTR store(m_context, nullptr);
    TrLiveBlock b = Block(25.0f, 25.0f, 25.0f);
    // One angle well above 180, one exactly on it and one just above, since folding has to start
    // above 180.
    b.Phase = {270.0f, 180.0f, 181.0f};
    m_setup.SetPhaseDisplacement360(0);
    CTRRecord r;
    store.TakeLiveValues(b);
    store.GetPendingRecord(r, 0, 2);
    EXPECT_EQ(r.PhaseAngle, 270.0f);
    // Two conditions must meet before an angle is folded: this flag and the signed display. The
    // block is taken again after each change, so the test does not depend on whether folding
    // happens on taking or on reading.
    store.SetResultModeFlag(true);
    store.TakeLiveValues(b);
    store.GetPendingRecord(r, 0, 2);
    // 270 - 360 = -90, while 180 below is the largest angle that stays as it is.
    EXPECT_EQ(r.PhaseAngle, -90.0f);
    store.GetPendingRecord(r, 1, 2);
    EXPECT_EQ(r.PhaseAngle, 180.0f);
    m_setup.SetPhaseDisplacement360(1);
    store.TakeLiveValues(b);
    store.GetPendingRecord(r, 0, 2);
    EXPECT_EQ(r.PhaseAngle, 270.0f);
}

TEST_F(TRStoreTest, NamesAndDescriptionsFromTerminalCodes) {
    CMeasDataTR store(m_context, nullptr);
    TrTerminalCodes codes{};
    // The codes go in pairs, one pair for each end: {0x02, 0} reads as A, {0x04, 0x08} as BC, and
    // a 0 adds no terminal. The phase text keeps the first of a pair only, so A-BC becomes A-B.
    codes[0] = {0x02, 0, 0x04, 0x08, 0x20, 0, 0x10, 0};
    store.BuildNames(0, codes);
    EXPECT_EQ(store.GetWindingText(0), L"A-BC:a-n");
    EXPECT_EQ(store.GetPhaseText(0), L"A-B:a-n");
    // The codes of the other phases are all 0, which leaves just the separators. Index 3 is past
    // the last phase and gives an empty text.
    EXPECT_EQ(store.GetWindingText(1), L"-:-");
    EXPECT_EQ(store.GetWindingText(3), L"");
    store.TakeLiveValues(Block(25.0f, 25.0f, 25.0f));
    CTRRecord r;
    store.GetPendingRecord(r, 0, 0);
    EXPECT_EQ(r.Description, L"HV/LV/A-BC:a-n");
    // The pending record has a time although StampTime was not called. Phase 1, which has no
    // terminals, gets time 0 and so counts as not in use.
    EXPECT_NE(r.Time, 0);
    store.GetPendingRecord(r, 1, 0);
    EXPECT_EQ(r.Time, 0);
}

TEST_F(TRStoreTest, OverwriteKeepsThreeRecordsAppendGivesSix) {
    for (const uint8_t overwrite : {uint8_t{1}, uint8_t{0}}) {
        m_setup.SetOverwriteTR(overwrite);
        CMeasDataTR store(m_context, nullptr);
        Measure(store, Block(25.0f, 25.0f, 25.0f), 100);
        Measure(store, Block(26.0f, 26.0f, 26.0f), 200);
        // Both runs measure the same windings and connections. With overwriting, the second run
        // replaces the three records of the first, so record 0 has 26; without it the second run
        // is appended and record 0 keeps 25.
        EXPECT_EQ(store.GetCount(), overwrite ? 3 : 6);
        EXPECT_EQ(store.GetRecord(0).RatioTurns, overwrite ? 26.0f : 25.0f);
        EXPECT_EQ(store.GetRecord(2).PhaseIndex, 2);
    }
}

TEST_F(TRStoreTest, SinglePhaseAddsOneRecordAndLeavesTheOtherSlots) {
    CMeasDataTR store(m_context, nullptr);
    store.SetSinglePhase(true);
    store.TakeLiveValues(Block(25.0f, 25.0f, 25.0f));
    store.StampTime();
    // 77 and 88 are marks that show whether the call writes to slots it does not use. A caller
    // must not read them as record numbers in single-phase mode.
    int s0 = -1, s1 = 77, s2 = 88;
    ASSERT_TRUE(store.AddRecord(s0, s1, s2));
    EXPECT_EQ(s0, 0);
    EXPECT_EQ(s1, 77);
    EXPECT_EQ(s2, 88);
    EXPECT_EQ(store.GetCount(), 1);
    EXPECT_EQ(store.GetRecord(0).SinglePhase, 1);
}

TEST_F(TRStoreTest, AddingIsAllOrNothingWhenTheStoreIsNearlyFull) {
    m_setup.SetOverwriteTR(0);
    CMeasDataTR store(m_context, nullptr);
    // Fills every record but the last. Overwriting is off, so a new run needs free records and
    // cannot replace one of these.
    for (int i = 0; i < TR_RECORD_COUNT - 1; ++i) {
        store.GetRecord(i).Time = 5;
        store.GetRecord(i).PhaseIndex = i % 3;
    }
    store.TakeLiveValues(Block(25.0f, 25.0f, 25.0f));
    store.StampTime();
    int s0 = -1, s1 = -1, s2 = -1;
    // Three phases do not fit into one free record. Nothing may be filed then, not even the first
    // phase, and the slots stay as the caller set them.
    EXPECT_FALSE(store.AddRecord(s0, s1, s2));
    EXPECT_EQ(store.GetCount(), TR_RECORD_COUNT - 1);
    EXPECT_EQ(s0, -1);
    EXPECT_FALSE(store.GetRecord(TR_RECORD_COUNT - 1).IsUsed());
    // The values taken before the refusal are still pending, so the one free record can take a
    // single phase without a new measurement.
    store.SetSinglePhase(true);
    EXPECT_TRUE(store.AddRecord(s0, s1, s2));
    EXPECT_EQ(s0, TR_RECORD_COUNT - 1);
}

TEST_F(TRStoreTest, DeleteCompactAndSort) {
    CMeasDataTR store(m_context, nullptr);
    for (int i = 0; i < 10; ++i) {
        store.GetRecord(i).Time = 100 + i;
        store.GetRecord(i).Description = std::to_wstring(i);
    }
    EXPECT_TRUE(store.DeleteRecord(4));
    // The second delete finds the record no longer in use, and the next one asks for an index past
    // the end. Both return false.
    EXPECT_FALSE(store.DeleteRecord(4));
    EXPECT_FALSE(store.DeleteRecord(TR_RECORD_COUNT));
    // Deleting leaves a gap at 4. Compacting from there moves records 5 to 9 down by one and frees
    // the last place, with the order kept.
    EXPECT_TRUE(store.CompactRecords(4));
    ASSERT_EQ(store.GetCount(), 9);
    const std::vector<std::wstring> expected{L"0", L"1", L"2", L"3", L"5", L"6", L"7", L"8", L"9"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(store.GetRecord(i).Description, expected[static_cast<size_t>(i)]);
    }
    EXPECT_FALSE(store.GetRecord(9).IsUsed());

    store.GetRecord(0).Description = L"HV:2/LV";
    store.GetRecord(1).Description = L"HV:10/LV";
    store.GetRecord(0).Time = 500;
    // By code units "HV:10" sorts before "HV:2".
    store.SortRecords(1);
    // Digits come before letters, so the seven remaining plain numbers fill places 0 to 6 and the
    // two HV texts end up at 7 and 8.
    EXPECT_EQ(store.GetRecord(0).Description, L"2");
    EXPECT_EQ(store.GetRecord(7).Description, L"HV:10/LV");
    EXPECT_EQ(store.GetRecord(8).Description, L"HV:2/LV");
    // Mode 0 sorts by time. HV:10 kept its time of 101 and comes first, while HV:2 was given 500
    // and comes last.
    store.SortRecords(0);
    EXPECT_EQ(store.GetRecord(0).Description, L"HV:10/LV");
    EXPECT_EQ(store.GetRecord(8).Time, 500);
    store.SortRecords(2);
    EXPECT_EQ(store.GetRecord(0).Description, L"HV:10/LV");
}

TEST_F(TRStoreTest, StepTapWithNominalTopAndBottom) {
    m_dut.SetTapChanger(0, true);
    // Five taps, with the nominal one at index 2. Selection 1 visits only the two ends and the
    // nominal tap, so the way down from 4 goes to 2, then to 0, and ends there.
    dut_test::NameTaps(m_dut, 0, {0, 0, 1, 0, 0});
    m_setup.SetTapControlWinding(0);
    m_setup.SetTapSelection(1);
    CMeasDataTR store(m_context, nullptr);
    store.SequenceTap().SetTap(4);
    EXPECT_TRUE(store.SequenceTap().StepTap(m_dut, m_setup, TapDirection::Down));
    EXPECT_EQ(store.SequenceTap().GetTap(), 2);
    EXPECT_TRUE(store.SequenceTap().StepTap(m_dut, m_setup, TapDirection::Down));
    EXPECT_EQ(store.SequenceTap().GetTap(), 0);
    EXPECT_FALSE(store.SequenceTap().StepTap(m_dut, m_setup, TapDirection::Down));
    // The smallest integer has nothing below it, so a step down that simply subtracted would
    // overflow. It has to be refused.
    store.SequenceTap().SetTap(INT32_MIN);
    EXPECT_FALSE(store.SequenceTap().StepTap(m_dut, m_setup, TapDirection::Down));
    // Without a tap selection there is no next tap in either direction.
    m_setup.SetTapSelection(0);
    EXPECT_FALSE(store.SequenceTap().StepTap(m_dut, m_setup, TapDirection::Up));
}

TEST_F(TRStoreTest, StepTapOverARangeSkipsPositionsNotApproached) {
    m_dut.SetTapChanger(0, true);
    // Tap 1 is marked as a position that is not approached, so stepping passes over it both ways:
    // 0 goes up to 2, and 2 goes down to 0.
    dut_test::NameTaps(m_dut, 0, {0, 3, 1, 0, 0});
    m_setup.SetTapControlWinding(0);
    m_setup.SetTapSelection(2);
    m_setup.SetAllTapsFrom(0);
    m_setup.SetAllTapsTo(3);
    CMeasDataTR store(m_context, nullptr);
    store.SequenceTap().SetTap(0);
    EXPECT_TRUE(store.SequenceTap().StepTap(m_dut, m_setup, TapDirection::Up));
    EXPECT_EQ(store.SequenceTap().GetTap(), 2);
    EXPECT_TRUE(store.SequenceTap().StepTap(m_dut, m_setup, TapDirection::Up));
    EXPECT_EQ(store.SequenceTap().GetTap(), 3);
    // The range ends at 3. The device has a tap 4, but the step up is refused.
    EXPECT_FALSE(store.SequenceTap().StepTap(m_dut, m_setup, TapDirection::Up));
    store.SequenceTap().SetTap(2);
    EXPECT_TRUE(store.SequenceTap().StepTap(m_dut, m_setup, TapDirection::Down));
    EXPECT_EQ(store.SequenceTap().GetTap(), 0);
    EXPECT_FALSE(store.SequenceTap().StepTap(m_dut, m_setup, TapDirection::Down));
}

TEST_F(TRStoreTest, DataPresentFollowsTheLiveStoreOnly) {
    store_test::StatusRig rig;
    CMeasDataTR live(m_context, &rig.status);
    // A store without a status. Neither loading nor resetting it may change the flag that belongs
    // to the live store.
    CMeasDataTR beside(m_context, nullptr);
    live.TakeLiveValues(Block(25.0f, 25.0f, 25.0f));
    live.StampTime();
    int s0 = 0, s1 = 0, s2 = 0;
    ASSERT_TRUE(live.AddRecord(s0, s1, s2));
    EXPECT_TRUE(rig.Present(5));
    DutFiles files;
    const std::string bytes = files.Write([&](CMyBinFile& f) { return live.Store(f); });
    ASSERT_TRUE(files.Read(bytes, [&](CMyBinFile& f) { return beside.Load(f); }));
    beside.Reset();
    EXPECT_TRUE(rig.Present(5));
    // A failed load changes nothing, the flag included; a loaded test has taken no result yet.
    EXPECT_FALSE(files.Read(bytes.substr(0, 9), [&](CMyBinFile& f) { return live.Load(f); }));
    EXPECT_TRUE(rig.Present(5));
    ASSERT_TRUE(files.Read(bytes, [&](CMyBinFile& f) { return live.Load(f); }));
    EXPECT_FALSE(rig.Present(5));
    EXPECT_EQ(live.GetCount(), 3);
}

TEST_F(TRStoreTest, ValueTexts) {
    CMeasDataTR store(m_context, nullptr);
    CTRRecord r;
    EXPECT_EQ(store.FormatRatioTurns(r, true), L"--.-");
    EXPECT_EQ(store.FormatCurrent(r, true, false), L"--.-");
    r.Time = 1;
    // Currents are kept in amperes and shown in milliamperes: 0.0123 becomes 12.3.
    r.Current = 0.0123f;
    EXPECT_EQ(store.FormatCurrent(r, true, false), L"12.3");
    EXPECT_EQ(store.FormatCurrent(r, false, false), L"12.3mA");
    r.Current = 0.0005f;
    EXPECT_EQ(store.FormatCurrent(r, true, false), L"0.500");
    // The last flag changes the scale to millionths, so 0.0005 shows as 500, padded on the left to
    // four characters.
    EXPECT_EQ(store.FormatCurrent(r, true, true), L" 500");
    // With an arbitrary phase the current is not shown, although the record has one.
    r.ArbitraryPhase = 1;
    EXPECT_EQ(store.FormatCurrent(r, true, false), L"--.-");
    // A frequency of 55 stands for a measurement at both 50 and 60 Hz and is shown as such. Other
    // values appear as numbers, without needless decimals.
    r.Frequency = 55.0f;
    EXPECT_EQ(store.FormatFrequency(r), L"50/60");
    r.Frequency = 16.7f;
    EXPECT_EQ(store.FormatFrequency(r), L"16.7");
    r.Frequency = 50.0f;
    EXPECT_EQ(store.FormatFrequency(r), L"50");
    struct Angle {
        float p;
        const wchar_t* text;
    };
    // 29.99999 degrees has 59.9994 minutes, which round to 60 and must carry over into 30 degrees
    // and 0 minutes. For -0.25 the whole degrees are 0, and the sign must still appear.
    for (const Angle& a : {Angle{12.5f, L"12\u00B030'"}, Angle{29.99999f, L"30\u00B00'"},
                           Angle{-0.25f, L"-0\u00B015'"}}) {
        r.PhaseAngle = a.p;
        EXPECT_EQ(store.FormatPhaseDegMin(r), a.text) << a.p;
    }
    r.PhaseAngle = -1.5f;
    EXPECT_EQ(store.FormatPhaseDeg(r, true), L"-1.50");
    EXPECT_EQ(store.FormatPhaseDeg(r, false), L"-1.50\u00B0");
    r.RatioTurns = 25.0f;
    EXPECT_EQ(store.FormatRatioTurns(r, true), L"25.000");
    EXPECT_EQ(store.FormatRatioTurns(r, false), L"25.000 ");
    r.Voltage = 67.0f;
    EXPECT_EQ(store.FormatVoltage(r, false), L"67 V");
    r.TurnsRatioDeviation = 12.34f;
    EXPECT_EQ(store.FormatRatioDeviation(r, false), L"12.3%");
    EXPECT_EQ(store.FormatNominalVoltages(r), L"10 kV:400 V");
    // Without nominal voltages there is nothing to compare with: the stored deviation of 12.34 is
    // no longer shown, and the pass or fail text is empty.
    m_dut.SetVoltagesAvailable(false);
    EXPECT_EQ(store.FormatRatioDeviation(r, true), L"--.-");
    EXPECT_EQ(store.FormatPassFail(r), L"");
    EXPECT_EQ(store.FormatNominalVoltages(r), L"");
}

// A record with every field set, as the block must carry it.
CTRRecord FullRecord(int i) {
    CTRRecord r;
    // Alternates with the index, so a set of these records covers both states. Records with an odd
    // index have an arbitrary phase and therefore show no current.
    r.ArbitraryPhase = static_cast<uint8_t>(i & 1);
    r.ConnectionText = L"A-BC:a-b";
    r.ConnectionSummary = L"A-B:a-b";
    r.Description = L"HV:" + std::to_wstring(i) + L"/LV/A-BC:a-b";
    r.WindingName1 = L"HV";
    r.TapName1 = L"3";
    r.WindingName2 = L"LV";
    r.TapName2 = L"--";
    r.Time = 1700000000 + i;
    r.Current = 0.0123f;
    r.TurnsRatioDeviation = -0.25f;
    r.VoltsRatioDeviation = NO_VALUE_FLOAT;
    r.Frequency = 55.0f;
    r.PhaseAngle = -0.126f;
    r.RatioRaw = 24.9f;
    r.RatioTurns = 25.1f;
    r.RatioVolts = 14.5f;
    r.Voltage = 67.0f;
    r.PhaseIndex = i % 3;
    r.Tap1 = 3;
    r.Connection1 = 2;
    // A tap of -1 checks that negative numbers survive: the block must carry it as 0xFFFFFFFF.
    r.Tap2 = -1;
    r.Connection2 = 255;
    r.WindingPair = 2;
    return r;
}

TEST_F(TRStoreTest, BlockByteForByte) {
    DutFiles files;
    CMeasDataTR store(m_context, nullptr);
    EXPECT_EQ(dut_test::StoredBlock(files, store), dut_test::kEmptyBlock);
    const CTRRecord r = FullRecord(1);
    store.GetRecord(0) = r;
    RecordBytes b;
    // Version word and count, then the time in eight bytes, low half first. The high half is 0 for
    // this time.
    b.Word(1).Dword(1).Dword(static_cast<uint32_t>(r.Time)).Dword(0);
    b.Text(r.Description).Text(L"HV").Text(L"LV").Dword(2).Dword(255).Text(L"3").Text(L"--");
    b.Dword(3).Dword(0xFFFFFFFF).Dword(1);
    // The order in the block is not that of the assignments above: turns, volts and raw ratio,
    // phase angle, turns deviation, current. The values differ, so two swapped fields would show.
    b.Float(25.1f).Float(14.5f).Float(24.9f).Float(-0.126f).Float(-0.25f).Float(0.0123f);
    // 0x7F7FC99E is NO_VALUE_FLOAT as it is stored, here for the voltage deviation. The winding
    // pair takes only two bytes.
    b.Float(55.0f).Text(L"A-BC:a-b").Float(67.0f).Dword(0x7F7FC99E).Word(2).Text(L"A-B:a-b");
    b.Byte(1);
    EXPECT_EQ(dut_test::StoredBlock(files, store), b.Get());
}

TEST_F(TRStoreTest, RoundTripKeepsEveryFieldButTheSinglePhaseByte) {
    DutFiles files;
    CMeasDataTR store(m_context, nullptr);
    for (int i = 0; i < 4; ++i) {
        store.GetRecord(i) = FullRecord(i);
        // Set on purpose, although the block does not carry it, so that the loaded records have to
        // show 0 here.
        store.GetRecord(i).SinglePhase = 1;
    }
    const std::string bytes = dut_test::StoredBlock(files, store);
    CMeasDataTR loaded(m_context, nullptr);
    bool all = false;
    ASSERT_TRUE(files.Read(
        bytes, [&](CMyBinFile& f) { return loaded.Load(f); }, &all));
    EXPECT_TRUE(all);
    ASSERT_EQ(loaded.GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        CTRRecord expected = FullRecord(i);
        expected.SinglePhase = 0;
        EXPECT_EQ(loaded.GetRecord(i), expected) << i;
    }
}

TEST_F(TRStoreTest, ADamagedBlockLeavesTheStoreAsItWas) {
    DutFiles files;
    CMeasDataTR source(m_context, nullptr);
    for (int i = 0; i < 3; ++i) {
        source.GetRecord(i) = FullRecord(i);
    }
    const std::string bytes = files.Write([&](CMyBinFile& f) { return source.Store(f); });
    // The blocks are one that lacks its last byte, one cut inside the first record, a wrong
    // version, a count above the capacity and an empty file. A store that holds FullRecord(7) has
    // to keep it through all of them.
    dut_test::ExpectDamagedBlocksKeepTheStore<CMeasDataTR>(
        files, m_context,
        {bytes.substr(0, bytes.size() - 1), bytes.substr(0, 40),
         dut_test::Bytes({2, 0, 0, 0, 0, 0}), dut_test::TooManyRecords(TR_RECORD_COUNT), ""},
        FullRecord(7));
}

TEST_F(TRStoreTest, XmlImport) {
    ASSERT_TRUE(XmlInit());
    ASSERT_TRUE(g_pXmlDoc->LoadBytes(
        "<Measurement><TurnsRatio>"
        "<R A00=\"2020-01-02 03:04:05\" A01=\"HV/LV/A-B\" A02=\"HV\" A03=\"LV\" A04=\"2\" "
        "A05=\"1\" A06=\"5\" A07=\"--\" A08=\"4\" A09=\"-1\" A10=\"1\" A11=\"25.5\" A12=\"14.7\" "
        "A13=\"25.4\" A14=\"-0.5\" A15=\"2\" A16=\"0.01\" A17=\"55\" A18=\"A-BC:a-b\" "
        "A19=\"67\" A20=\"1.5\" A21=\"7\" A22=\"A-B:a-b\" A23=\"T\"/>"
        "<R A01=\"orphan\"/>"
        "<R A00=\"2020-01-02 03:04:06\" A21=\"1\"/>"
        "</TurnsRatio></Measurement>"));
    XmlNode root = g_pXmlDoc->GetDocumentElement();
    CMeasDataTR store(m_context, nullptr);
    store.ReadXml(root);
    XmlUninit();
    const CTRRecord& r = store.GetRecord(0);
    EXPECT_NE(r.Time, 0);
    EXPECT_EQ(r.Description, L"HV/LV/A-B");
    EXPECT_EQ(r.Connection1, 2);
    EXPECT_EQ(r.TapName1, L"5");
    EXPECT_EQ(r.Tap1, 4);
    EXPECT_EQ(r.Tap2, -1);
    EXPECT_EQ(r.PhaseIndex, 1);
    EXPECT_EQ(r.RatioTurns, 25.5f);
    EXPECT_EQ(r.Frequency, 55.0f);
    EXPECT_EQ(r.ConnectionText, L"A-BC:a-b");
    EXPECT_EQ(r.VoltsRatioDeviation, 1.5f);
    // The file says 7, and the import limits the winding pair to 2. The third entry, with 1, keeps
    // its number.
    EXPECT_EQ(r.WindingPair, 2);
    EXPECT_EQ(r.ConnectionSummary, L"A-B:a-b");
    EXPECT_EQ(r.ArbitraryPhase, 1);
    // The second entry has no time, so its record is not in use. It still takes its place and its
    // description, and the missing attributes become no value instead of 0.
    EXPECT_FALSE(store.GetRecord(1).IsUsed());
    EXPECT_EQ(store.GetRecord(1).Description, L"orphan");
    EXPECT_FALSE(IsDefinedFloat(store.GetRecord(1).RatioTurns));
    EXPECT_EQ(store.GetRecord(1).Tap1, NO_VALUE_INT);
    EXPECT_TRUE(store.GetRecord(2).IsUsed());
    EXPECT_EQ(store.GetRecord(2).WindingPair, 1);
    // The count stops at the first record that is not in use. Record 2 is therefore not counted,
    // although it has a time.
    EXPECT_EQ(store.GetCount(), 1);
}

TEST_F(TRStoreTest, ExportLinesFieldByField) {
    CMeasDataTR store(m_context, nullptr);
    std::vector<std::wstring> lines;
    store.ExportCsv(lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], L"***** Turns Ratio Measurement *****\t");
    EXPECT_EQ(lines[1], L"");

    // Index 0 makes a record without arbitrary phase; index 1 would show --.- for the current.
    CTRRecord r = FullRecord(0);
    r.Time = 1577934245;
    store.GetRecord(0) = r;
    lines.clear();
    store.ExportCsv(lines);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1],
              L"Time\tDescription\tVoltage [V]\tFrequency [Hz]\tConnection\tRatio Raw\tRatio "
              L"Turns\tRatio Volts\tPhase [\u00B0]\tCurrent [mA]\tDeviation [%]\tDeviation Raw "
              L"[%]\tConnection Summary\t");
    // The time goes through the store's own kind of formatting, so the test does not depend on how
    // a date is written. The angle -0.126 is rounded to -0.13, 55 Hz shows as 50/60, and the
    // missing voltage deviation stands under Deviation Raw as --.-.
    EXPECT_EQ(lines[2], FormatDateTime(r.Time) +
                            L"\tHV:0/LV/A-BC:a-b\t67\t50/60\tA-BC:a-b\t24.900\t25.100\t14.500\t"
                            L"-0.13\t12.3\t-0.25\t--.-\tA-B:a-b\t");
    EXPECT_EQ(lines[3], L"");
}

}  // namespace
