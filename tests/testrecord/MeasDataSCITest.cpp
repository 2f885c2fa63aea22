/*
 * Checks the store for short circuit impedance results, from live values to record list, file and
 * export. Evaluate turns voltages, currents and the ratings in CDutData into a pending record;
 * StampTime dates it, and AddRecord puts it into a slot that depends on the overwrite setting.
 * Terminal names and the result mode are set before Evaluate, which uses them for the pending
 * record. Other tests fill slots directly to check sorting, compaction, the binary block and the
 * export rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/DateTimeText.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/SerialPrinter.h"
#include "testkit/StatusRig.h"
#include "testrecord/DutData.h"
#include "testrecord/MeasDataSCI.h"
#include "testrecord/SetupData.h"
#include "tests/resources/ProgramTexts.h"
#include "tests/testrecord/DutTestSupport.h"

namespace {

using dut_test::DutFiles;

class SCIStoreTest : public testing::Test {
protected:
    SCIStoreTest() {
        m_dut.SetNominalVoltage(0, 10000.0f);
        m_dut.SetRatedPower(0, 100000.0f);
        m_dut.SetNominalVoltage(1, 400.0f);
        m_dut.SetRatedPower(1, 100000.0f);
        m_dut.SetVoltagesAvailable(true);
    }

    // Currents of 1 A, so each impedance equals its voltage.
    static SciLiveValues Live(float z1, float z2, float z3) {
        SciLiveValues live;
        live.Voltage = {z1, z2, z3};
        live.Current = {1.0f, 1.0f, 1.0f};
        live.Frequency = 50.0f;
        return live;
    }

    resources_test::ProgramTexts m_texts;
    CDutData m_dut;
    CSetupData m_setup;
    // Built from m_dut and m_setup and so declared after them. A store made from it sees later
    // changes to either, which the tests on missing ratings and overwriting rely on.
    CStoreContext m_context{m_dut, m_setup};
};

TEST_F(SCIStoreTest, RatedValuesAndShortCircuitVoltagesComputedByHand) {
    struct Case {
        bool single;
        float z1, z2, z3;
        // Three-phase: 2.0 x 100000 x 50 / 10000 squared = 0.1 for phase 1. The three-phase
        // impedance is half the mean, (2.0 + 2.2 + 2.4) / 6 = 1.1, its epsilon is 0.11 with k 100,
        // and 0.11 % of 10 kV is 11 V. In single mode the one impedance is taken as it is, 2.0,
        // giving 0.2 and 20 V.
        float e1, e3, zThree, eThree, uThree;
    };
    // eps = Z x S1 x k / U1^2 with k 100 (single) or 50; U1 10 kV, S1 100 kVA.
    const Case cases[] = {
        {true, 2.0f, 0.0f, 0.0f, 0.2f, NO_VALUE_FLOAT, 2.0f, 0.2f, 20.0f},
        {false, 2.0f, 2.2f, 2.4f, 0.1f, 0.12f, 1.1f, 0.11f, 11.0f},
    };
    for (const Case& c : cases) {
        CMeasDataSCI store(m_context, nullptr);
        store.SetResultModeFlag(c.single);
        store.Evaluate(Live(c.z1, c.z2, c.z3));
        const CSCIRecord& p = store.GetPending();
        // Winding 0 is D: three-phase, I = S / (U x sqrt 3).
        EXPECT_NEAR(p.Rated1.Current, 100000.0f / (10000.0f * 1.7320508f), 1e-4);
        EXPECT_NEAR(p.Rated2.Current, 100000.0f / (400.0f * 1.7320508f), 1e-2);
        EXPECT_EQ(p.Rated1.Voltage, 10000.0f);
        EXPECT_NEAR(p.Epsilon[0], c.e1, 1e-6);
        if (!c.single) {
            EXPECT_NEAR(p.Epsilon[2], c.e3, 1e-6);
        }
        EXPECT_NEAR(p.ThreePhaseImpedance, c.zThree, 1e-5);
        EXPECT_NEAR(p.ThreePhaseEpsilon, c.eThree, 1e-6);
        EXPECT_NEAR(p.ThreePhaseVoltage, c.uThree, 1e-4);
    }
}

TEST_F(SCIStoreTest, MissingInputsGiveNoValue) {
    CMeasDataSCI store(m_context, nullptr);
    // A current of 0 on phase 2: its impedance and every three-phase value have none.
    SciLiveValues live = Live(2.0f, 2.2f, 2.4f);
    live.Current[1] = 0.0f;
    store.Evaluate(live);
    EXPECT_FALSE(IsDefinedFloat(store.GetPending().Impedance[1]));
    EXPECT_FALSE(IsDefinedFloat(store.GetPending().Epsilon[1]));
    EXPECT_FALSE(IsDefinedFloat(store.GetPending().ThreePhaseImpedance));
    EXPECT_FALSE(IsDefinedFloat(store.GetPending().ThreePhaseVoltage));
    EXPECT_NEAR(store.GetPending().Epsilon[0], 0.1f, 1e-6);
    // Rated values switched off: the impedances stay, every epsilon goes.
    m_dut.SetVoltagesAvailable(false);
    store.Evaluate(Live(2.0f, 2.2f, 2.4f));
    EXPECT_NEAR(store.GetPending().ThreePhaseImpedance, 1.1f, 1e-5);
    EXPECT_FALSE(IsDefinedFloat(store.GetPending().Epsilon[0]));
    EXPECT_FALSE(IsDefinedFloat(store.GetPending().ThreePhaseEpsilon));
    // A rated voltage of 0: rated current 0 and no epsilon.
    m_dut.SetVoltagesAvailable(true);
    // A known voltage of 0 and an unknown one differ: the first gives a rated current of 0, the
    // second, in the tap changer case below, none at all. Epsilon divides by the square of the
    // voltage, so 0 leaves it without value.
    m_dut.SetNominalVoltage(0, 0.0f);
    store.Evaluate(Live(2.0f, 2.2f, 2.4f));
    EXPECT_EQ(store.GetPending().Rated1.Current, 0.0f);
    EXPECT_FALSE(IsDefinedFloat(store.GetPending().Epsilon[0]));
    // A tap changer without a current tap has no rated voltage.
    m_dut.SetTapChanger(0, true);
    dut_test::NameTaps(m_dut, 0, {0, 1, 0});
    store.Evaluate(Live(2.0f, 2.2f, 2.4f));
    EXPECT_FALSE(IsDefinedFloat(store.GetPending().Rated1.Voltage));
    EXPECT_FALSE(IsDefinedFloat(store.GetPending().Rated1.Current));
}

TEST_F(SCIStoreTest, NamesAndDescription) {
    CMeasDataSCI store(m_context, nullptr);
    SciTerminalCodes codes{};
    // Going by the expected texts, 0x02, 0x04 and 0x08 are A, B and C, while 0x10, 0x20 and 0x40
    // are n, a and b. The first two codes are joined before the dash and the last two after it, a
    // zero code adding nothing: 0x02, 0 and 0x04, 0x08 give A-BC.
    codes[0] = {0x02, 0x00, 0x04, 0x08};
    codes[1] = {0x20, 0x10, 0x40, 0x00};
    store.BuildNames(0, codes);
    store.Evaluate(Live(1.0f, 1.0f, 1.0f));
    const CSCIRecord& p = store.GetPending();
    EXPECT_EQ(p.ConnectionText[0], L"A-BC");
    EXPECT_EQ(p.TerminalPairText[0], L"A-B");
    EXPECT_EQ(p.ConnectionText[1], L"an-b");
    EXPECT_EQ(store.GetName(0), L"LV");
    EXPECT_EQ(store.GetName(3), L"");
    EXPECT_EQ(store.BuildName(1, 0x20), L"Am");
    EXPECT_EQ(store.BuildName(0, 0x03), L"");
    EXPECT_EQ(store.BuildName(5, 0x02), L"");
    EXPECT_EQ(p.Description, L"HV/LV");
    EXPECT_EQ(p.PhaseDescription[0], L"HV/LV/A-B");
}

TEST_F(SCIStoreTest, OverwriteAndTheSinglePhaseResultOverAThreePhaseOne) {
    m_setup.SetOverwriteSCI(1);
    CMeasDataSCI store(m_context, nullptr);
    store.Evaluate(Live(2.0f, 2.2f, 2.4f));
    store.StampTime();
    int slot = -1;
    ASSERT_TRUE(store.AddRecord(slot));
    EXPECT_EQ(slot, 0);
    EXPECT_NE(store.GetRecord(0).PhaseTime[2], 0);
    store.SetResultModeFlag(true);
    store.Evaluate(Live(3.0f, 0.0f, 0.0f));
    // With overwriting on, the new result replaces the first in slot 0. The times of phases 2 and
    // 3 are 0 afterwards although the earlier result had them, and a phase time of 0 makes
    // FormatVoltage print no value.
    ASSERT_TRUE(store.AddRecord(slot));
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(store.GetCount(), 1);
    const CSCIRecord& r = store.GetRecord(0);
    EXPECT_EQ(r.Voltage[0], 3.0f);
    EXPECT_EQ(r.PhaseTime[1], 0);
    EXPECT_EQ(r.PhaseTime[2], 0);
    EXPECT_EQ(store.FormatVoltage(r, true, 1), L"--.-");
    m_setup.SetOverwriteSCI(0);
    ASSERT_TRUE(store.AddRecord(slot));
    EXPECT_EQ(slot, 1);
    // A nonzero Time is enough to mark a slot as used. Once none is free, AddRecord returns false
    // and sets `slot` one past the last index, so its result has to be checked before the slot is
    // used.
    for (int i = 2; i < SCI_RECORD_COUNT; ++i) {
        store.GetRecord(i).Time = 1;
    }
    EXPECT_FALSE(store.AddRecord(slot));
    EXPECT_EQ(slot, SCI_RECORD_COUNT);
}

TEST_F(SCIStoreTest, ClearDeleteCompactAndSort) {
    CMeasDataSCI store(m_context, nullptr);
    for (int i = 0; i < 3; ++i) {
        CSCIRecord& r = store.GetRecord(i);
        r.Time = 300 - i;
        r.PhaseTime = {1, 1, 1};
        r.PhaseDescription[0] = std::wstring(1, static_cast<wchar_t>(L'a' + i));
        r.Frequency = static_cast<float>(i);
    }
    // Key 0 sorts by rising time, so the record with 298 comes first; key 1 sorts by the first
    // phase description.
    store.SortRecords(0);
    EXPECT_EQ(store.GetRecord(0).Time, 298);
    store.SortRecords(1);
    EXPECT_EQ(store.GetRecord(0).PhaseDescription[0], L"a");
    // Deleting zeroes the phase time and leaves other data, here the frequency, in place;
    // CompactRecords then closes the gap and c moves up to index 1.
    EXPECT_TRUE(store.DeleteRecord(1));
    EXPECT_EQ(store.GetRecord(1).PhaseTime[0], 0);
    EXPECT_EQ(store.GetRecord(1).Frequency, 1.0f);
    EXPECT_FALSE(store.DeleteRecord(100));
    EXPECT_TRUE(store.CompactRecords(1));
    EXPECT_EQ(store.GetCount(), 2);
    EXPECT_EQ(store.GetRecord(1).PhaseDescription[0], L"c");
}

TEST_F(SCIStoreTest, CurrentTexts) {
    CMeasDataSCI store(m_context, nullptr);
    CSCIRecord r;
    r.PhaseTime[0] = 1;
    struct Case {
        float i;
        bool small;
        const wchar_t* text;
    };
    // Currents are stored in amperes and shown in milliamperes, with fewer decimals for larger
    // values. With `small` set the unit is a thousandth of that, so 0.0005 A reads 500, padded to
    // four characters.
    for (const Case& c : {Case{0.02f, false, L"20.00"}, Case{1.5f, false, L"1500.0"},
                          Case{0.0005f, false, L"0.500"}, Case{0.0005f, true, L" 500"}}) {
        r.Current[0] = c.i;
        EXPECT_EQ(store.FormatCurrent(r, true, 0, c.small), c.text) << c.i;
    }
    r.Current[0] = 0.02f;
    EXPECT_EQ(store.FormatCurrent(r, false, 0, false), L"20.00mA");
    EXPECT_EQ(store.FormatCurrent(r, true, 1, false), L"--.-");
    EXPECT_EQ(store.FormatFrequency(r, true), L"--.-");
}

CSCIRecord MeasDataSCIFull(int i) {
    CSCIRecord r;
    r.SinglePhase = 0;
    r.Time = 1700000000 + i;
    r.WindingName1 = L"HV";
    r.TapName1 = L"5";
    r.WindingName2 = L"LV";
    r.TapName2 = L"--";
    r.Description = L"HV:5/LV";
    r.Frequency = 50.0f;
    r.Tap1 = 4;
    r.Tap2 = -1;
    r.Rated1 = {10000.0f, 100000.0f, 5.77f};
    r.Rated2 = {400.0f, 100000.0f, 144.3f};
    r.Reserved = {0.0f, 1.0f, 2.0f};
    r.ThreePhaseImpedance = 1.1f;
    r.ThreePhaseEpsilon = 0.11f;
    r.ThreePhaseVoltage = 11.0f;
    r.WindingPair = 1;
    for (size_t p = 0; p < 3; ++p) {
        r.PhaseTime[p] = r.Time;
        r.PhaseDescription[p] = L"HV:5/LV/A-B";
        r.ConnectionText[p] = L"A-BC";
        r.TerminalPairText[p] = L"A-B";
        r.ShortText[p] = L"LV";
        r.Voltage[p] = 2.0f + 0.2f * static_cast<float>(p);
        r.Current[p] = 1.0f;
        r.Impedance[p] = r.Voltage[p];
        // Phase 3 has no epsilon so that a missing value passes through the block and shows as
        // --.- in the export.
        r.Epsilon[p] = p == 2 ? NO_VALUE_FLOAT : 0.1f;
    }
    return r;
}

TEST_F(SCIStoreTest, BlockLayoutRoundTripAndDamage) {
    DutFiles files;
    CMeasDataSCI store(m_context, nullptr);
    EXPECT_EQ(dut_test::StoredBlock(files, store), dut_test::kEmptyBlock);
    store.GetRecord(0) = MeasDataSCIFull(0);
    const std::string bytes = dut_test::StoredBlock(files, store);
    dut_test::RecordBytes head;
    // Times are 64 bits wide, written as two double words with the low one first. The expected
    // bytes end after phase 1; comparing whole records after loading covers the other two phases.
    head.Word(1).Dword(1).Dword(1700000000).Dword(0).Byte(0);
    head.Text(L"HV").Text(L"5").Text(L"LV").Text(L"--").Text(L"HV:5/LV");
    head.Float(50.0f).Dword(4).Dword(0xFFFFFFFF);
    head.Float(10000.0f).Float(100000.0f).Float(5.77f).Float(400.0f).Float(100000.0f);
    head.Float(144.3f).Float(0.0f).Float(1.0f).Float(2.0f).Float(1.1f).Float(0.11f).Float(11.0f);
    head.Word(1).Dword(1700000000).Dword(0).Text(L"HV:5/LV/A-B").Text(L"A-BC").Text(L"A-B");
    head.Text(L"LV").Float(2.0f).Float(1.0f).Float(2.0f).Float(0.1f);
    EXPECT_EQ(bytes.substr(0, head.Get().size()), head.Get());

    CMeasDataSCI loaded(m_context, nullptr);
    ASSERT_TRUE(files.Read(bytes, [&](CMyBinFile& f) { return loaded.Load(f); }));
    EXPECT_EQ(loaded.GetRecord(0), MeasDataSCIFull(0));
    dut_test::ExpectDamagedBlocksKeepTheStore<CMeasDataSCI>(
        files, m_context,
        {bytes.substr(0, bytes.size() - 1), dut_test::TooManyRecords(SCI_RECORD_COUNT)},
        MeasDataSCIFull(3));
}

TEST_F(SCIStoreTest, ExportRowsPerPhase) {
    CMeasDataSCI store(m_context, nullptr);
    std::vector<std::wstring> lines;
    store.ExportCsv(lines);
    EXPECT_EQ(lines, (std::vector<std::wstring>{
                         L"***** Short Circuit Impedance Measurement *****\t", L""}));
    store.GetRecord(0) = MeasDataSCIFull(0);
    CSCIRecord single = MeasDataSCIFull(1);
    single.SinglePhase = 1;
    store.GetRecord(1) = single;
    lines.clear();
    store.ExportCsv(lines);
    // Banner, heading, three rows for the three-phase record, one for the single-phase record and
    // the closing empty line make 7.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1],
              L"Time\tDescription\tShort\tFrequency [Hz]\tVoltage [V]\tCurrent [mA]\tImpedance "
              L"[\u03A9]\t\u03B5 [%]\tHV [V]\tLV [V]\tHV [A]\tLV [A]\t3 Phase Impedance "
              L"[\u03A9]\t3 Phase \u03B5 [%]\t3 Phase Voltage [V]\t");
    EXPECT_EQ(lines[2], FormatDateTime(1700000000) +
                            L"\tHV:5/LV/A-B\tLV\t50\t2.000\t1000.0\t2.000\t0.100\t10000\t400\t5.77"
                            L"\t144.3\t1.100\t0.110\t11.00\t");
    // Searching for LV between tabs skips the time and the description, where LV is not enclosed
    // by tabs.
    EXPECT_EQ(lines[4].substr(lines[4].find(L"\tLV\t")),
              L"\tLV\t50\t2.400\t1000.0\t2.400\t--.-"
              L"\t10000\t400\t5.77\t144.3\t1.100\t0.110"
              L"\t11.00\t");
    EXPECT_EQ(lines[5].substr(0, FormatDateTime(1700000001).size()), FormatDateTime(1700000001));
    EXPECT_EQ(lines[6], L"");
}

TEST_F(SCIStoreTest, DataPresentOnlyInTheLiveStore) {
    store_test::StatusRig rig;
    CMeasDataSCI live(m_context, &rig.status);
    // Without a status to report to, resetting this store cannot touch the flag that the other one
    // raised.
    CMeasDataSCI beside(m_context, nullptr);
    live.Evaluate(Live(1.0f, 1.0f, 1.0f));
    live.StampTime();
    int slot = -1;
    ASSERT_TRUE(live.AddRecord(slot));
    EXPECT_TRUE(rig.Present(8));
    beside.Reset();
    EXPECT_TRUE(rig.Present(8));
    live.Reset();
    EXPECT_FALSE(rig.Present(8));
}

}  // namespace
