/*
 * Pins down how a CDutData definition is written to and read from its binary record, in versions 1
 * to 3, and how it is imported from XML. Bytes come either from WriteRecord or are laid out by
 * hand with RecordBytes; a reader then runs over them, and the result is judged field by field or
 * against a whole expected definition. FullDefinition serves both as data to write and as a filled
 * target, so that a read which should reset, keep or refuse shows what it left behind.
 * EdgeDefinition supplies the accepted ends of the ranges whose far side the refusal tests probe.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "foundation/MyBinFile.h"
#include "foundation/NoValue.h"
#include "foundation/XmlRead.h"
#include "testrecord/DutData.h"
#include "tests/testrecord/DutTestSupport.h"

namespace {

using dut_test::ExpectSameDefinition;
using dut_test::RecordBytes;

// Every field set, three windings, tap changers, rated values.
CDutData FullDefinition() {
    CDutData dut;
    dut.SetSerialNumber(L"SN-4711");
    dut.SetType(L"ONAN 40 MVA");
    dut.SetOltcSerialNumber(L"T\u00C4-1");
    dut.SetOltcDriverNumber(L"MD 3");
    dut.SetNotes(L"first\r\nsecond \"quoted\"\ttab");
    // Needed for the round trip: with this flag off, the voltages and powers below would be
    // written as 0.0.
    dut.SetVoltagesAvailable(true);
    dut.SetConnection(0, 3);
    dut.SetConnection(1, 1);
    dut.SetConnection(2, 5);
    dut.SetVectorGroup(0, 0);
    dut.SetVectorGroup(1, 5);
    dut.SetVectorGroup(2, 12);
    dut.SetArbitraryPhase(2, true);
    dut.SetWindingName(0, L"OS");
    dut.SetWindingName(2, L"\u03A9-T");
    dut.SetTerminalLabel(0, 0, L"1U");
    // An empty label must come back empty and not as the default "n" of this position.
    dut.SetTerminalLabel(1, 3, L"");
    dut.SetWireMaterial(1, 1);
    dut.SetWireMaterial(2, 2);
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        // Gives 110000, 55000 and about 36666.67 V, so each winding differs and a mix-up between
        // windings shows. The last quotient has no exact float, which makes any conversion on the
        // way visible.
        dut.SetNominalVoltage(w, 110000.0f / static_cast<float>(w + 1));
        dut.SetRatedPower(w, 4.0e7f / static_cast<float>(w + 1));
    }
    dut.SetTapChanger(0, true);
    dut.SetTapChanger(2, true);
    // Seven positions with mixed types on winding 0 and a single one on winding 2. Winding 1 stays
    // without a tap changer, which BodyReadersReadOneVersionEach depends on.
    dut_test::NameTaps(dut, 0, {0, 0, 2, 1, 2, 3, 0});
    dut_test::NameTaps(dut, 2, {1});
    return dut;
}

// Values at the ends of their ranges, all of which the record carries unchanged.
// Every code and value at the ends of its range.
CDutData EdgeDefinition() {
    CDutData dut;
    dut.SetVoltagesAvailable(true);
    dut.SetConnection(0, 8);
    dut.SetConnection(1, 0);
    dut.SetConnection(2, 7);
    // -1 and 12 are the two ends of the clock range; 13 is refused on reading.
    dut.SetVectorGroup(1, -1);
    dut.SetVectorGroup(2, 12);
    dut.SetWindingName(1, L"");
    dut.SetWireMaterial(0, 2);
    // Negative zero is not below zero, so it passes the range check that refuses -400. Its sign
    // bit has to survive as well.
    dut.SetNominalVoltage(0, -0.0f);
    dut.SetNominalVoltage(1, std::numeric_limits<float>::denorm_min());
    dut.SetNominalVoltage(2, NO_VALUE_FLOAT);
    dut.SetRatedPower(0, DUT_POWER_MAX);
    dut.SetRatedPower(1, 0.0f);
    dut.SetRatedPower(2, NO_VALUE_FLOAT);
    dut.SetTapChanger(1, true);
    // Names grow from 1 to 50 characters and types cycle through 0 to 3. Position 49, for example,
    // gets 50 characters, type 1 and the highest voltage. No name is empty, because an empty one
    // ends the list when writing.
    for (int t = 0; t < DUT_TAP_COUNT; ++t) {
        dut.SetTap(1, t,
                   CDutTap{std::wstring(t + 1, L'x'), t % 4, t == 49 ? DUT_VOLTAGE_MAX : 1.0f * t});
    }
    dut.SetNotes(std::wstring(3000, L'n'));
    return dut;
}

class DutRecordTest : public ::testing::Test {
protected:
    dut_test::DutFiles m_files;
};

// Fixes the version 3 layout: the version word, five texts, the voltages flag, then for each
// winding its plain fields followed by its rated power. Serial number and notes are filled so that
// the empty texts expected for them prove template mode drops them.
TEST_F(DutRecordTest, DefaultTemplateRecordByteForByte) {
    RecordBytes expected;
    expected.Word(3).Text(L"").Text(L"").Text(L"").Text(L"").Text(L"").Byte(0);
    expected.PlainWinding(L"HV", {L"A", L"B", L"C", L"N"}, 1, -1).Float(0.0f);
    expected.PlainWinding(L"LV", {L"a", L"b", L"c", L"n"}, 3, 11).Float(0.0f);
    expected.PlainWinding(L"TV", {L"Am", L"Bm", L"Cm", L"Nm"}, 0, -1).Float(0.0f);
    CDutData dut;
    dut.SetSerialNumber(L"left out in template mode");
    dut.SetNotes(L"also left out");
    EXPECT_EQ(m_files.WriteRecord(dut, true), expected.Get());
}

TEST_F(DutRecordTest, RoundTripsUnchanged) {
    struct Case {
        const char* name;
        std::function<CDutData()> make;
    };
    const Case cases[] = {
        {"defaults", [] { return CDutData(); }},
        {"full", FullDefinition},
        {"edge values", EdgeDefinition},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CDutData written = c.make();
        const std::string bytes = m_files.WriteRecord(written, false);
        CDutData read;
        // The record does not carry the modified flag and reading leaves the reader's own, so it
        // is matched beforehand to keep it out of the comparison.
        read.m_bModified = written.m_bModified;
        bool consumedAll = false;
        EXPECT_TRUE(m_files.Read(
            bytes, [&](CMyBinFile& f) { return read.Read(f); }, &consumedAll));
        EXPECT_TRUE(consumedAll);
        ExpectSameDefinition(read, written);
        // Comparing the bytes of a second write also catches what == on floats would pass, such as
        // -0.0f coming back as 0.0f.
        EXPECT_EQ(m_files.WriteRecord(read, false), bytes);
    }
}

// Each case lists only its differences: expected edits a copy of the written definition into what
// the reader should see. A field that changes without being named there therefore fails the test.
TEST_F(DutRecordTest, FieldsThatDoNotRoundTripByDesign) {
    struct Case {
        const char* name;
        std::function<void(CDutData&)> setup;
        bool templateMode;
        // What the reader sees, applied to the written definition.
        std::function<void(CDutData&)> expected;
    };
    const Case cases[] = {
        {"without rated values, voltages and powers are written as 0.0",
         [](CDutData& d) {
             // The setters still store values while the flag is off; it is writing that replaces
             // them with 0.0. That is why the expected side has to clear them.
             d.SetVoltagesAvailable(false);
             d.SetNominalVoltage(1, 400000.0f);
             d.SetRatedPower(1, 1e6f);
             d.SetTapChanger(1, true);
             dut_test::NameTaps(d, 1, {0, 1, 0});
         },
         false,
         [](CDutData& d) {
             d.m_fNominalVoltage = {};
             d.m_fRatedPower = {};
             for (auto& tap : d.m_aTaps[1]) {
                 tap.m_fVoltage = 0.0f;
             }
         }},
        {"template mode leaves out the identity texts",
         [](CDutData& d) {
             d.SetSerialNumber(L"S");
             d.SetType(L"T");
             d.SetOltcSerialNumber(L"O");
             d.SetOltcDriverNumber(L"D");
             d.SetNotes(L"N");
         },
         true,
         [](CDutData& d) {
             d.m_strSerialNumber.clear();
             d.m_strType.clear();
             d.m_strOltcSerialNumber.clear();
             d.m_strOltcDriverNumber.clear();
             d.m_strNotes.clear();
         }},
        {"the modified and lock flags stay the reader's",
         [](CDutData& d) {
             d.SetConnection(0, 2);
             d.m_bLocked = 1;
         },
         false, [](CDutData&) {}},
        {"positions behind the first empty name are not written",
         [](CDutData& d) {
             d.SetVoltagesAvailable(true);
             d.SetTapChanger(0, true);
             dut_test::NameTaps(d, 0, {0, 1});
             // Positions 0 and 1 are named and 2 is empty, so the list ends after two entries and
             // "hidden" at position 3 is lost.
             d.SetTap(0, 3, CDutTap{L"hidden", 0, 1.0f});
         },
         false, [](CDutData& d) { d.m_aTaps[0][3] = CDutTap{}; }},
        {"a tap changer on an unused winding writes position 0 alone",
         [](CDutData& d) {
             d.SetVoltagesAvailable(true);
             // Winding 2 has connection 0 by default and so counts as unused. Of its two named
             // positions only the first reaches the record.
             d.SetTapChanger(2, true);
             dut_test::NameTaps(d, 2, {1, 0});
         },
         false, [](CDutData& d) { d.m_aTaps[2][1] = CDutTap{}; }},
        {"a text holding the string terminator",
         [](CDutData& d) { d.SetWindingName(0, L"H\uE000V"); }, false,
         [](CDutData& d) { d.m_strWindingName[0] = L"H\uFFFDV"; }},
        {"flags are written 0 or 1", [](CDutData& d) { d.m_bArbitraryPhase[1] = 7; }, false,
         [](CDutData& d) { d.m_bArbitraryPhase[1] = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDutData written;
        c.setup(written);
        CDutData read;
        EXPECT_TRUE(m_files.ReadRecord(read, m_files.WriteRecord(written, c.templateMode)));
        CDutData expected = written;
        c.expected(expected);
        // The reader is a fresh definition with both flags 0 and the record holds neither, so
        // whatever the setup left in them must not be expected.
        expected.m_bModified = 0;
        expected.m_bLocked = 0;
        ExpectSameDefinition(read, expected);
    }
}

// Version 1: winding-present flags, no rated powers.
RecordBytes VersionOneRecord() {
    RecordBytes r;
    r.Word(1).Text(L"S1").Text(L"T1").Text(L"").Text(L"").Text(L"N").Byte(1);
    // In this version a byte in front of each winding says whether it is present.
    r.Byte(1).PlainWinding(L"H", {L"1U", L"1V", L"1W", L"1N"}, 2, -1, 1000.0f);
    r.Byte(1).Text(L"L").Text(L"2U").Text(L"2V").Text(L"2W").Text(L"2N");
    // After the labels come connection 5, clock 7, the arbitrary phase flag, 400 V, wire material
    // 2 and the tap changer flag. As that flag is 1, a position count and the positions follow.
    r.Word(5).Dword(7).Byte(1).Float(400.0f).Word(2).Byte(1);
    r.Word(2).Text(L"1").Word(1).Float(410.0f).Text(L"2").Word(3).Float(390.0f);
    // The third winding is absent: the 0 byte stands alone, with no fields behind it.
    r.Byte(0);
    return r;
}

TEST_F(DutRecordTest, VersionOneRecordByHand) {
    CDutData dut;
    // A value the record cannot supply. The zeros expected at the end show that reading resets the
    // powers instead of keeping the 5.0.
    dut.SetRatedPower(0, 5.0f);
    bool consumedAll = false;
    EXPECT_TRUE(m_files.Read(
        VersionOneRecord().Get(), [&](CMyBinFile& f) { return dut.Read(f); }, &consumedAll));
    EXPECT_TRUE(consumedAll);
    EXPECT_EQ(dut.GetSerialNumber(), L"S1");
    EXPECT_EQ(dut.GetNotes(), L"N");
    EXPECT_TRUE(dut.HasVoltages());
    EXPECT_EQ(dut.GetTerminalLabel(0, 3), L"1N");
    EXPECT_EQ(dut.GetNominalVoltage(0), 1000.0f);
    EXPECT_EQ(dut.GetConnection(1), 5);
    EXPECT_EQ(dut.GetVectorGroup(1, true), 7);
    EXPECT_TRUE(dut.GetArbitraryPhase(1));
    EXPECT_EQ(dut.GetWireMaterialIndex(1), 2);
    EXPECT_EQ(dut.GetTapCount(1), 2);
    // Position 1 is stored with the name "2" and type 3; the bullets belong to the label, not to
    // the stored name.
    EXPECT_EQ(dut.GetTapLabel(1, 1), L"\u20222\u2022");
    EXPECT_EQ(dut.GetTap(1, 0).m_fVoltage, 410.0f);
    EXPECT_EQ(dut.GetWindingName(2), L"TV") << "an absent winding keeps its default";
    EXPECT_EQ(dut.GetTerminalLabel(2, 0), L"Am");
    EXPECT_FALSE(dut.IsWindingUsed(2));
    EXPECT_EQ(dut.m_fRatedPower, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
}

TEST_F(DutRecordTest, VersionTwoRecordCarriesRatedPowersBehindTheWindings) {
    RecordBytes r;
    r.Word(2).Text(L"").Text(L"").Text(L"").Text(L"").Text(L"").Byte(1);
    r.Byte(0);
    // Only the middle winding is present. The windings on both sides must keep their defaults, and
    // its own fields must not slip into winding 0.
    r.Byte(1).PlainWinding(L"X", {L"x", L"y", L"z", L"0"}, 6, 0, 230.0f);
    r.Byte(0);
    // Three powers are stored even though two windings are absent, and they go to windings 0, 1
    // and 2 in order.
    r.Float(1.0f).Float(2.0f).Float(3.0f);
    CDutData dut;
    bool consumedAll = false;
    EXPECT_TRUE(m_files.Read(
        r.Get(), [&](CMyBinFile& f) { return dut.Read(f); }, &consumedAll));
    EXPECT_TRUE(consumedAll);
    EXPECT_EQ(dut.GetWindingName(0), L"HV");
    EXPECT_EQ(dut.GetConnection(0), 1);
    EXPECT_EQ(dut.GetWindingName(1), L"X");
    EXPECT_TRUE(dut.IsSinglePhase(1));
    EXPECT_EQ(dut.m_fRatedPower, (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
}

// The flags here are 0x80, 0xFF, 2 and 9. A reader that compared with 1 would take the winding as
// absent or skip the tap list, and everything behind would be read out of step.
TEST_F(DutRecordTest, AnyNonZeroFlagByteCountsAsSet) {
    RecordBytes r;
    r.Word(1).Text(L"").Text(L"").Text(L"").Text(L"").Text(L"").Byte(0x80);
    r.Byte(0xFF).Text(L"H").Text(L"A").Text(L"B").Text(L"C").Text(L"N");
    r.Word(1).Dword(0xFFFFFFFF).Byte(2).Float(0.0f).Word(0).Byte(9);
    r.Word(1).Text(L"1").Word(1).Float(0.0f);
    r.Byte(0).Byte(0);
    CDutData dut;
    EXPECT_TRUE(m_files.ReadRecord(dut, r.Get()));
    EXPECT_TRUE(dut.HasVoltages());
    EXPECT_TRUE(dut.HasTapChanger(0));
    EXPECT_TRUE(dut.GetArbitraryPhase(0));
    EXPECT_EQ(dut.GetTapCount(0), 1);
}

// What a failing read leaves: the definition as it was, whatever it had read.
class RefusedRecord : public DutRecordTest {
protected:
    // Starts from a filled definition, so both a partly applied read and a reset to defaults would
    // show. The reader is passed in so that the same check serves Read and ReadSummary.
    void ExpectRefusedUnchanged(std::string_view bytes,
                                const std::function<bool(CDutData&, CMyBinFile&)>& read) {
        CDutData dut = FullDefinition();
        // Set to 1 so that a failing read which clears the lock is noticed too.
        dut.m_bLocked = 1;
        const CDutData before = dut;
        EXPECT_FALSE(m_files.Read(bytes, [&](CMyBinFile& f) { return read(dut, f); }));
        ExpectSameDefinition(dut, before);
    }

    // Gives the member function the two-argument form that ExpectRefusedUnchanged takes.
    static bool Read(CDutData& dut, CMyBinFile& file) { return dut.Read(file); }
};

TEST_F(RefusedRecord, UnknownVersions) {
    for (const uint16_t version : {0, 4, 0xFFFF}) {
        SCOPED_TRACE(version);
        std::string bytes = m_files.WriteRecord(CDutData(), false);
        // The version word is stored low byte first: version 4 becomes 04 00. The rest of the
        // record stays valid, so only the version can cause the refusal.
        bytes[0] = static_cast<char>(version & 0xFF);
        bytes[1] = static_cast<char>(version >> 8);
        ExpectRefusedUnchanged(bytes, Read);
        ExpectRefusedUnchanged(bytes, [](CDutData& d, CMyBinFile& f) { return d.ReadSummary(f); });
    }
}

// Cuts a version 3 and a version 1 record at each length from 0 up to one byte short of whole.
// This covers ends inside the version word, inside texts and numbers, and between windings.
TEST_F(RefusedRecord, EveryTruncation) {
    const std::string records[] = {
        m_files.WriteRecord(FullDefinition(), false),
        VersionOneRecord().Get(),
    };
    for (const std::string& record : records) {
        for (size_t length = 0; length < record.size(); ++length) {
            SCOPED_TRACE(length);
            ExpectRefusedUnchanged(std::string_view(record).substr(0, length), Read);
        }
    }
}

TEST_F(RefusedRecord, MoreTapPositionsThanAWindingHolds) {
    // Writes as many positions as the count announces and completes the other windings, so a
    // record with 51 is well formed apart from its count.
    const auto record = [](uint16_t count) {
        RecordBytes r;
        r.Word(3).Text(L"").Text(L"").Text(L"").Text(L"").Text(L"").Byte(0);
        r.Text(L"H").Text(L"A").Text(L"B").Text(L"C").Text(L"N");
        r.Word(1).Dword(0).Byte(0).Float(0.0f).Word(0).Byte(1).Word(count);
        for (int t = 0; t < count; ++t) {
            r.Text(std::to_wstring(t)).Word(0).Float(0.0f);
        }
        r.Float(0.0f);
        r.PlainWinding(L"LV", {L"a", L"b", L"c", L"n"}, 3, 11).Float(0.0f);
        r.PlainWinding(L"TV", {L"Am", L"Bm", L"Cm", L"Nm"}, 0, -1).Float(0.0f);
        return r.Get();
    };
    CDutData dut;
    // The control: 50 positions are accepted, which ties the refusal of 51 to the limit and not to
    // a mistake in the hand-built layout.
    EXPECT_TRUE(m_files.ReadRecord(dut, record(50)));
    EXPECT_EQ(dut.GetTapCount(0), 50);
    ExpectRefusedUnchanged(record(51), Read);
    // The count announces 65535 positions but the data ends after 200 bytes, so the refusal has to
    // hold for a huge count with little behind it.
    ExpectRefusedUnchanged(record(0xFFFF).substr(0, 200), Read);
}

// A record that reads whole but holds a code or value no definition can: a flipped byte of a
// template, taken as a clock of -65281, would reach every application.
TEST_F(RefusedRecord, ValuesOutsideTheirRanges) {
    // The defaults form a valid winding 0. Each case damages one field, so a refusal can be traced
    // to that field.
    struct Fields {
        uint16_t connection = 1;
        // The clock -1 as stored. Turning its second-lowest byte from FF to 00 gives 0xFFFF00FF,
        // which is -1 - 65280 = -65281.
        uint32_t clock = 0xFFFFFFFF;
        float nominal = 1000.0f;
        uint16_t wire = 0;
        uint16_t tapType = 1;
        float tapVoltage = 1000.0f;
        float power = 1e6f;
    };
    const auto record = [](const Fields& f) {
        RecordBytes r;
        r.Word(3).Text(L"").Text(L"").Text(L"").Text(L"").Text(L"").Byte(1);
        r.Text(L"H").Text(L"A").Text(L"B").Text(L"C").Text(L"N");
        r.Word(f.connection).Dword(f.clock).Byte(0).Float(f.nominal).Word(f.wire).Byte(1).Word(1);
        r.Text(L"1").Word(f.tapType).Float(f.tapVoltage);
        r.Float(f.power);
        r.PlainWinding(L"LV", {L"a", L"b", L"c", L"n"}, 3, 11).Float(0.0f);
        r.PlainWinding(L"TV", {L"Am", L"Bm", L"Cm", L"Nm"}, 0, -1).Float(0.0f);
        return r.Get();
    };
    struct Case {
        const char* name;
        std::function<void(Fields&)> damage;
    };
    // The codes lie one step past the ends that EdgeDefinition uses: 9 after 8, 13 after 12, 3
    // after 2, 4 after 3. NaN needs its own cases because it compares false with both bounds, so a
    // check that only looks for too small or too large would let it through.
    const Case cases[] = {
        {"connection 9", [](Fields& f) { f.connection = 9; }},
        {"clock -65281", [](Fields& f) { f.clock = 0xFFFF00FF; }},
        {"clock 13", [](Fields& f) { f.clock = 13; }},
        {"wire material 3", [](Fields& f) { f.wire = 3; }},
        {"tap type 4", [](Fields& f) { f.tapType = 4; }},
        {"nominal voltage nan", [](Fields& f) { f.nominal = NAN; }},
        {"nominal voltage infinite", [](Fields& f) { f.nominal = INFINITY; }},
        {"nominal voltage negative", [](Fields& f) { f.nominal = -400.0f; }},
        {"nominal voltage above 10 MV", [](Fields& f) { f.nominal = 2e7f; }},
        {"tap voltage nan", [](Fields& f) { f.tapVoltage = NAN; }},
        {"rated power above 10 GVA", [](Fields& f) { f.power = 2e10f; }},
        {"rated power -inf", [](Fields& f) { f.power = -INFINITY; }},
    };
    CDutData dut;
    // Asserted, because if the undamaged record were refused, the cases below would pass for the
    // wrong reason.
    ASSERT_TRUE(m_files.ReadRecord(dut, record({})));
    EXPECT_EQ(dut.GetNominalVoltage(0), 1000.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fields fields;
        c.damage(fields);
        ExpectRefusedUnchanged(record(fields), Read);
    }
}

TEST_F(DutRecordTest, SummaryReadsTheIdentityAlone) {
    CDutData written = FullDefinition();
    CDutData dut = FullDefinition();
    dut.SetSerialNumber(L"old");
    // Starts true so that the false expected below must come from the read itself.
    bool consumedAll = true;
    EXPECT_TRUE(m_files.Read(
        m_files.WriteRecord(written, false), [&](CMyBinFile& f) { return dut.ReadSummary(f); },
        &consumedAll));
    EXPECT_FALSE(consumedAll) << "reading stops after the type";
    EXPECT_EQ(dut.GetSerialNumber(), L"SN-4711");
    EXPECT_EQ(dut.GetType(), L"ONAN 40 MVA");
    // The target held notes before and the written record holds them too. Empty notes therefore
    // mean that the summary resets the definition and does not read this far.
    EXPECT_EQ(dut.GetNotes(), L"");
    // This is the default vector group. The record and the old target both have connection 3 on
    // winding 0, which would give YN.
    EXPECT_EQ(dut.FormatVectorGroup(), L"Dyn11");
}

TEST_F(DutRecordTest, BodyReadersReadOneVersionEach) {
    // The version word is the caller's; a body alone follows.
    const std::string v1 = VersionOneRecord().Get().substr(2);
    CDutData dut;
    EXPECT_TRUE(m_files.Read(v1, [&](CMyBinFile& f) { return dut.ReadV1(f); }));
    EXPECT_EQ(dut.GetSerialNumber(), L"S1");
    // No reset: positions the body does not carry keep what they held.
    const std::string v3 = m_files.WriteRecord(FullDefinition(), false).substr(2);
    EXPECT_TRUE(m_files.Read(v3, [&](CMyBinFile& f) { return dut.ReadV3(f); }));
    // The name "2" is left from the version 1 body. Winding 1 has no tap changer in
    // FullDefinition, so the version 3 body brings no positions to overwrite it.
    EXPECT_EQ(dut.GetTap(1, 1).m_strName, L"2");
    CDutData fresh;
    // The body does not carry the modified flag, so it is set here to match the one the setters
    // leave in FullDefinition.
    fresh.m_bModified = 1;
    EXPECT_TRUE(m_files.Read(v3, [&](CMyBinFile& f) { return fresh.ReadV3(f); }));
    ExpectSameDefinition(fresh, FullDefinition());
    const CDutData before = dut;
    // Version 2 expects a presence byte where a version 3 body already has the winding name, so
    // the fields fall out of step. The failed read must leave the definition as it was.
    EXPECT_FALSE(m_files.Read(v3, [&](CMyBinFile& f) { return dut.ReadV2(f); }));
    ExpectSameDefinition(dut, before);
}

// A file that was never opened must make both writing functions return false.
TEST_F(DutRecordTest, WriteFailureIsReported) {
    CMyBinFile notOpen;
    EXPECT_FALSE(CDutData().Write(notOpen, false));
    EXPECT_FALSE(CDutData().WriteBody(notOpen, true));
}

class DutXmlTest : public ::testing::Test {
protected:
    void Import(CDutData& dut, std::string_view xml, bool specificationOnly) {
        dut_test::ReadXmlDocument(xml, [&](XmlNode root) { dut.ReadXml(root, specificationOnly); });
    }
};

// Index, not the order of the elements, selects the winding, and 7 matches none. The second
// winding has no Avail attribute and still counts as available. In the tap rows A00 is the name,
// A01 the type and A02 the voltage. The notes are escaped twice: the parser yields the characters
// &#10;, which the import then turns into a CR LF.
constexpr std::string_view kXmlTest = R"(<?xml version="1.0" encoding="UTF-8"?>
<Test>
  <DutGeneral>
    <SerialNumber>4711</SerialNumber>
    <Type>ONAN</Type>
    <OLTCSerialNumber>O-1</OLTCSerialNumber>
    <OLTCDriverNumber>D-2</OLTCDriverNumber>
    <Notes>first&amp;#10;second</Notes>
  </DutGeneral>
  <DutSpecification TapVoltagesAvailable="T">
    <Winding>
      <W Index="0" Avail="T" Name="OS">
        <Terminal A="U" B="V" C="W" N="N"/>
        <Connection Index="3"/>
        <VectorGroup Value="5"/>
        <NominalVoltage Value="110000"/>
        <WireMaterial Index="1"/>
        <VectorGroupArbitraryPhase Act="T"/>
        <Tap Avail="T">
          <Definition>
            <R A00="1" A01="0" A02="115000"/>
            <R A00="2" A01="1" A02="110000"/>
            <R A00="3" A01="0" A02="105000"/>
          </Definition>
        </Tap>
      </W>
      <W Index="7" Name="skipped"/>
      <W Index="1" Name="US">
        <Terminal A="u" B="v" C="w"/>
        <Connection Index="1"/>
        <VectorGroup Value="11"/>
        <VectorGroupArbitraryPhase Act="T"/>
      </W>
      <W Index="2" Avail="F" Name="not available"/>
    </Winding>
  </DutSpecification>
</Test>)";

TEST_F(DutXmlTest, ImportsAnOlderTestFile) {
    // A filled target, so that tap positions, texts or windings the import fails to clear show up
    // below.
    CDutData dut = FullDefinition();
    Import(dut, kXmlTest, false);
    EXPECT_EQ(dut.GetSerialNumber(), L"4711");
    EXPECT_EQ(dut.GetType(), L"ONAN");
    EXPECT_EQ(dut.GetOltcSerialNumber(), L"O-1");
    EXPECT_EQ(dut.GetOltcDriverNumber(), L"D-2");
    EXPECT_EQ(dut.GetNotes(), L"first\r\nsecond");
    EXPECT_TRUE(dut.HasVoltages());

    EXPECT_EQ(dut.GetWindingName(0), L"OS");
    EXPECT_EQ(dut.GetTerminalLabel(0, 2), L"W");
    EXPECT_EQ(dut.GetConnection(0), 3);
    EXPECT_EQ(dut.GetVectorGroup(0, true), -1) << "winding 0 has no clock of its own";
    EXPECT_FALSE(dut.GetArbitraryPhase(0));
    EXPECT_EQ(dut.GetNominalVoltage(0), 110000.0f);
    EXPECT_EQ(dut.GetWireMaterialIndex(0), 1);
    EXPECT_EQ(dut.GetTapCount(0), 3);
    // The second row has type 1, which marks the nominal position, hence index 1.
    EXPECT_EQ(dut.GetNominalTapIndex(0), 1);
    EXPECT_EQ(dut.GetTap(0, 2).m_fVoltage, 105000.0f);
    EXPECT_EQ(dut.GetTap(0, 6).m_strName, L"") << "FullDefinition's positions are gone";

    EXPECT_EQ(dut.GetWindingName(1), L"US");
    EXPECT_EQ(dut.GetTerminalLabel(1, 3), L"") << "a missing attribute reads empty";
    EXPECT_EQ(dut.GetVectorGroup(1, true), 11);
    EXPECT_TRUE(dut.GetArbitraryPhase(1));
    EXPECT_EQ(dut.GetNominalVoltage(1), NO_VALUE_FLOAT) << "a missing element reads no value";
    EXPECT_EQ(dut.GetWireMaterialIndex(1), -1) << "0xFFFF";
    EXPECT_FALSE(dut.HasTapChanger(1));

    EXPECT_EQ(dut.GetWindingName(2), L"TV") << "an unavailable winding is skipped";
    EXPECT_FALSE(dut.IsWindingUsed(2));
    EXPECT_EQ(dut.FormatVectorGroup(), L"YNd11.x\u00B0");
}

TEST_F(DutXmlTest, SpecificationOnlyReadsEveryIndexedWinding) {
    CDutData dut;
    Import(dut, kXmlTest, true);
    // DutGeneral is passed over in this mode, so the serial number in the document is not taken.
    EXPECT_EQ(dut.GetSerialNumber(), L"");
    // Avail="F" does not exclude a winding here, unlike in a full import.
    EXPECT_EQ(dut.GetWindingName(2), L"not available");
    EXPECT_EQ(dut.GetConnection(2), 0xFFFF) << "read as it came";
    EXPECT_EQ(dut.GetWindingName(0), L"OS");
}

TEST_F(DutXmlTest, OneWindingLeavesTheOthersUnused) {
    CDutData dut;
    Import(dut, R"(<T><DutSpecification><Winding><W Index="0" Name="A">
        <Connection Index="1"/></W></Winding></DutSpecification></T>)",
           false);
    EXPECT_EQ(dut.GetConnection(0), 1);
    // A full import sets windings the document does not mention to connection 0. Otherwise winding
    // 1 would keep its default 3 and seem to be in use.
    EXPECT_EQ(dut.GetConnection(1), 0) << "although its default is Yn";
    EXPECT_FALSE(dut.HasVoltages());
}

TEST_F(DutXmlTest, TapRowsBeyondFiftyAreDropped) {
    std::string xml = R"(<T><DutSpecification><Winding><W Index="0"><Connection Index="1"/>
        <Tap Avail="T"><Definition>)";
    // Row t is named t + 1, so the last row kept, at position 49, must be "50"; rows 51 to 60 find
    // no place.
    for (int t = 0; t < 60; ++t) {
        xml += "<R A00=\"" + std::to_string(t + 1) + "\" A01=\"0\" A02=\"1\"/>";
    }
    xml += "</Definition></Tap></W></Winding></DutSpecification></T>";
    CDutData dut;
    Import(dut, xml, false);
    EXPECT_EQ(dut.GetTapCount(0), 50);
    EXPECT_EQ(dut.GetTap(0, 49).m_strName, L"50");
}

TEST_F(DutXmlTest, AnEmptyDocumentGivesTheDefaults) {
    CDutData dut = FullDefinition();
    Import(dut, "<T/>", false);
    CDutData expected;
    expected.m_bModified = dut.m_bModified;
    // The result differs from a new definition in the connections: with no winding in the
    // document, all three are set to unused, where the defaults are 1, 3 and 0.
    expected.m_nConnection = {0, 0, 0};
    ExpectSameDefinition(dut, expected);
}

}  // namespace
