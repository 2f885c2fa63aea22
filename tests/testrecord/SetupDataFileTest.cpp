/*
 * Checks how CSetupData is stored and loaded: as a binary block in versions 1 to 3 and by import
 * from two XML layouts. The binary tests compare against blocks assembled by hand, so Read and
 * Write are held to the layout and not merely to each other. Version 1 is part 1 alone, version 2
 * adds part 2, and version 3 adds one more float. The XML tests load a document, import it into a
 * record and compare the getters with expected values. Both fixtures create the data globals
 * before a test and destroy them after it.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/MyBinFile.h"
#include "foundation/NoValue.h"
#include "foundation/XmlRead.h"
#include "platform/base/DataRoot.h"
#include "testkit/TempFolder.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/SetupData.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace {

using plat::test::Content;
using plat::test::PutFile;

// A block written out by hand, value by value, little-endian.
class SetupDataFileBytes {
public:
    // Keeps the low 8 bits. The wider writers all end up here, which fixes the byte order
    // independently of the machine.
    SetupDataFileBytes& U8(int v) {
        m_bytes.push_back(static_cast<char>(v));
        return *this;
    }
    SetupDataFileBytes& U16(int v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF); }
    SetupDataFileBytes& I32(int32_t v) {
        // Going through the unsigned type lets a negative value be split by shifting: -1 becomes
        // four bytes of FF.
        const auto u = static_cast<uint32_t>(v);
        return U16(static_cast<int>(u & 0xFFFF)).U16(static_cast<int>(u >> 16));
    }
    // Copies the bit pattern, so the float is not converted to an integer value.
    SetupDataFileBytes& F32(float v) { return I32(std::bit_cast<int32_t>(v)); }
    // No length is stored: 16-bit units follow one another until the end mark 0xE000. An empty
    // text therefore takes two bytes, and a text must not contain the mark itself. A character
    // above 0xFFFF would lose its high bits here, so the texts below stay under that.
    SetupDataFileBytes& Str(std::wstring_view text) {
        for (const wchar_t c : text) {
            U16(static_cast<int>(c));
        }
        return U16(0xE000);
    }
    [[nodiscard]] size_t Size() const { return m_bytes.size(); }
    [[nodiscard]] const std::string& Get() const { return m_bytes; }

private:
    std::string m_bytes;
};

// Part 1 of a block of the given version with a distinct value in every field.
SetupDataFileBytes Part1(int version) {
    // The number at the start of each trailing comment is the byte offset of the line's first
    // field. The version takes bytes 0 and 1, so the currents start at 2 and, after three floats,
    // the voltage at 14.
    SetupDataFileBytes b;
    b.U16(version);
    b.F32(1.5f).F32(2.5f).F32(3.5f);        // 2 Current
    b.F32(10.0f);                           // 14 Voltage
    b.F32(16.7f);                           // 18 Frequency
    b.U8(0).U8(1).U8(0);                    // 22 AutoMode, YnZnMeas, YnMode
    b.I32(3);                               // 25 ClsMode
    b.U8(1).U8(0).U8(0);                    // 29 ClsSepSupply, AutoRecordingRes, OverwriteRes
    b.F32(0.01f);                           // 32 Resolution
    b.U8(1);                                // 36 TempCorrection
    b.F32(20.0f);                           // 37 TempRef
    b.U8(1);                                // 41 TempManInput
    b.F32(22.5f);                           // 42 TempManual
    b.U8(0);                                // 46 HeatRunFlag
    b.U16(30).U16(200).U16(1);              // 47 interval, points, measuring mode
    b.F32(8.0f);                            // 53 HeatRunTimeLimit
    b.U8(1).U8(0).U8(1).U8(0).U8(1).U8(0);  // 57 AvgTemp
    b.U16(2).U16(0);                        // 63 DemagWinding, DemagPhase
    b.I32(40);                              // 67 MaxCycles
    b.F32(0.1f).F32(0.04f);                 // 71 residual flux limits
    b.U8(0).U8(0);                          // 79 AutoRecordingTR, OverwriteTR
    b.F32(0.002f);                          // 81 DevThreshold
    b.U8(0).U8(0).U8(1).U8(0).U8(0);        // 85 CompleteZ .. PhaseDisplacement360
    b.F32(5.0f);                            // 90 PhaseAngleThreshold
    b.U16(120);                             // 94 TemperatureRiseInterval
    b.F32(2.0f).F32(0.0f).F32(2.0f);        // 96 Step1Time, Step2Time, DeltaT
    b.U8(1).U8(1).U8(0).U8(0).U8(0).U8(0);  // 108 ActTemp
    b.U8(0).U8(0);                          // 114 AutoRecordingMB, OverwriteMB
    b.F32(0.02f);                           // 116 ImbalanceThreshold
    b.I32(2);                               // 120 MiddlePhase
    // Catches a field missed or given the wrong width before the sensors, whose entries vary in
    // length, make offsets hard to follow.
    EXPECT_EQ(b.Size(), 124u);
    // The thirty entries are six of group 0 and eight each of groups 1 to 3. Entry 0 is sensor (0,
    // 0), and entry 29 is 6 + 2 * 8 + 7, sensor (3, 7). Filling the first and the last shows a
    // reader that loses its place in between.
    for (int entry = 0; entry < 30; ++entry) {  // 124 sensors
        if (entry == 0) {
            b.U8(1).Str(L"Amb").U16(1);
        } else if (entry == 29) {
            b.U8(1).Str(L"Last \u00E4").U16(7);
        } else {
            b.U8(0).Str(L"").U16(0);
        }
    }
    // 19 bytes. The tap selection 0xFFFE is read back as 65534, not as -2, because the field is
    // unsigned.
    b.I32(1).U8(1).U8(1).U16(25).U16(0xFFFE).I32(2).I32(9).U8(1);  // tap-control block
    return b;
}

SetupDataFileBytes Part2(SetupDataFileBytes b) {
    // Part 1 has a variable length, so the 47 bytes of part 2 are measured from here.
    const size_t start = b.Size();
    b.U8(0).F32(0.007f).U8(0).U8(1).I32(0).I32(5);  // AutoRecordingTC .. TcCleaningCycles
    b.U8(1).U8(0).U8(1);                            // TcPhase
    b.F32(1.0f).F32(2.0f).F32(3.0f);                // TcCurrent
    b.U8(0).U8(1).U8(0).U8(0).U8(0);                // at motion, static, SCI flags
    b.F32(100.0f).F32(2.5f).F32(60.0f);             // SciVoltage, SciCurrent, SciFrequency
    EXPECT_EQ(b.Size() - start, 47u);
    return b;
}

std::string Version1() {
    return Part1(1).Get();
}
std::string Version2() {
    return Part2(Part1(2)).Get();
}
std::string Version3() {
    // The added float is the trigger level, the whole of part 3.
    return Part2(Part1(3)).F32(0.25f).Get();
}

// Checks the part-1 values of the hand-written blocks.
void ExpectPart1(const CSetupData& s) {
    // These are the values Part1 writes, so a change in one function needs the same change in the
    // other.
    EXPECT_EQ(s.GetCurrent(0), 1.5f);
    EXPECT_EQ(s.GetCurrent(2), 3.5f);
    EXPECT_EQ(s.GetVoltage(), 10.0f);
    EXPECT_EQ(s.GetFrequency(), 16.7f);
    EXPECT_EQ(s.GetAutoMode(), 0);
    EXPECT_EQ(s.GetYnZnMeas(), 1);
    EXPECT_EQ(s.GetClsMode(), 3);
    EXPECT_EQ(s.GetClsSepSupply(), 1);
    EXPECT_EQ(s.GetResolution(), 0.01f);
    EXPECT_EQ(s.GetTempRef(), 20.0f);
    EXPECT_EQ(s.GetTempManual(), 22.5f);
    EXPECT_EQ(s.GetHeatRunFlag(), 0);
    EXPECT_EQ(s.GetHeatRunInterval(), 30);
    EXPECT_EQ(s.GetHeatRunPoints(), 200);
    EXPECT_EQ(s.GetHeatRunMeasMode(), 1);
    EXPECT_EQ(s.GetHeatRunTimeLimit(), 8.0f);
    EXPECT_EQ(s.GetAvgTemp(2), 1);
    EXPECT_EQ(s.GetAvgTemp(5), 0);
    EXPECT_EQ(s.GetDemagWinding(), 2);
    EXPECT_EQ(s.GetDemagPhase(), 0);
    EXPECT_EQ(s.GetMaxCycles(), 40);
    EXPECT_EQ(s.GetAbsResidualFlux(), 0.04f);
    EXPECT_EQ(s.GetDevThreshold(), 0.002f);
    EXPECT_EQ(s.GetGroundedDUT(), 1);
    EXPECT_EQ(s.GetPhaseDisplacement360(), 0);
    EXPECT_EQ(s.GetPhaseAngleThreshold(), 5.0f);
    EXPECT_EQ(s.GetTemperatureRiseInterval(), 120);
    // The block holds a Step2Time of 0, which means there is no second step.
    EXPECT_FALSE(s.HasStep2());
    EXPECT_EQ(s.GetActTemp(1), 1);
    EXPECT_EQ(s.GetImbalanceThreshold(), 0.02f);
    EXPECT_EQ(s.GetMiddlePhase(), 2);
    EXPECT_EQ(s.GetSensor(0, 0), (SensorEntry{1, L"Amb", 1}));
    EXPECT_EQ(s.GetSensor(3, 7), (SensorEntry{1, L"Last \u00E4", 7}));
    EXPECT_EQ(s.GetSensor(1, 0), SensorEntry{});
    EXPECT_EQ(s.GetTapControlWinding(), 1);
    EXPECT_EQ(s.GetOnLoad(), 1);
    EXPECT_EQ(s.GetTapChangeTimeOut(), 25);
    EXPECT_EQ(s.GetTapSelection(), 0xFFFE);
    EXPECT_EQ(s.GetAllTapsTo(), 9);
    EXPECT_EQ(s.GetShortUnusedWinding(), 1);
}

// A data root of its own per test, the data globals and the record's file card/s.dat.
class SetupDataFileTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a usable data root.
    void SetUp() override {
        ASSERT_TRUE(m_root.Prepared().ok());
        ConstructDataGlobals();
    }
    void TearDown() override { DestroyDataGlobals(); }

    // The record is written through the program's own path \SDCard\s.dat and read back from the
    // matching host file, card/s.dat. The file is closed first so that the content is complete.
    // Read uses the same file, so the returned string is the only lasting copy.
    std::string Write(const CSetupData& s) {
        CMyBinFile file;
        EXPECT_TRUE(file.OpenWrite(L"\\SDCard\\s.dat", nullptr));
        EXPECT_TRUE(s.Write(file));
        file.Close();
        return Content(m_root / "card" / "s.dat");
    }

    bool Read(CSetupData& s, std::string_view bytes) {
        PutFile(m_root / "card" / "s.dat", bytes);
        CMyBinFile file;
        EXPECT_TRUE(file.OpenRead(L"\\SDCard\\s.dat", nullptr));
        const bool ok = s.Read(file);
        // Taken while the file is still open; it tells a test whether Read consumed the whole
        // content or left bytes behind.
        m_bAtEnd = file.IsEof();
        return ok;
    }

    testkit::TempDataRoot m_root;
    bool m_bAtEnd = false;
};

TEST_F(SetupDataFileTest, ReadsEveryVersion) {
    CSetupData v1;
    ASSERT_TRUE(Read(v1, Version1()));
    ExpectPart1(v1);
    // A version 1 block stops after part 1, so a fresh record must still hold its defaults for the
    // later fields.
    EXPECT_EQ(v1.GetSciFrequency(), 50.0f) << "part 2 keeps its defaults";
    EXPECT_EQ(v1.GetTcLvShortMode(), 1);
    EXPECT_EQ(v1.GetTcTriggerLevel(), 0.05f);

    CSetupData v2;
    ASSERT_TRUE(Read(v2, Version2()));
    ExpectPart1(v2);
    EXPECT_EQ(v2.GetAutoRecordingTC(), 0);
    EXPECT_EQ(v2.GetResolutionTC(), 0.007f);
    EXPECT_EQ(v2.GetTcTapsUp(), 0);
    EXPECT_EQ(v2.GetTcLvShortMode(), 0);
    EXPECT_EQ(v2.GetTcCleaningCycles(), 5);
    EXPECT_EQ(v2.GetTcPhase(1), 0);
    EXPECT_EQ(v2.GetTcCurrent(2), 3.0f);
    EXPECT_EQ(v2.GetTcAtMotionUp(), 0);
    EXPECT_EQ(v2.GetTcAtMotionDown(), 1);
    EXPECT_EQ(v2.GetOverwriteSCI(), 0);
    EXPECT_EQ(v2.GetSciVoltage(), 100.0f);
    EXPECT_EQ(v2.GetSciCurrent(), 2.5f);
    EXPECT_EQ(v2.GetSciFrequency(), 60.0f);
    // Version 2 ends before the trigger level, which stays at the default.
    EXPECT_EQ(v2.GetTcTriggerLevel(), 0.05f);

    CSetupData v3;
    ASSERT_TRUE(Read(v3, Version3()));
    EXPECT_EQ(v3.GetTcTriggerLevel(), 0.25f);
    EXPECT_TRUE(m_bAtEnd);
}

TEST_F(SetupDataFileTest, WritesVersion3ByteForByte) {
    CSetupData s;
    ASSERT_TRUE(Read(s, Version3()));
    // Since the block was made by hand, this checks the writer against the layout: same order,
    // same widths, same end marks.
    EXPECT_EQ(Write(s), Version3());
    // The defaults: 30 empty sensor entries of 5 bytes, the first enabled.
    const std::string defaults = Write(CSetupData());
    // Version, the other 122 fixed bytes of part 1, the sensors, the tap-control block, part 2 and
    // the trigger level: 344 bytes in total.
    EXPECT_EQ(defaults.size(), 2u + 122u + 30u * 5u + 19u + 47u + 4u);
    // The explicit length is needed because the literal contains zero bytes, at which the string
    // would otherwise end.
    EXPECT_EQ(defaults.substr(0, 2), std::string("\x03\x00", 2));
    // The first sensor entry: enabled, an empty text made of just the end mark 0xE000 with its low
    // byte first, and position 0.
    EXPECT_EQ(defaults.substr(124, 5), std::string("\x01\x00\xE0\x00\x00", 5));
}

TEST_F(SetupDataFileTest, RoundTrip) {
    struct Case {
        const char* name;
        std::function<void(CSetupData&)> fill;
    };
    const Case cases[] = {
        {"defaults", [](CSetupData&) {}},
        {"full", [this](CSetupData& s) { ASSERT_TRUE(Read(s, Version3())); }},
        {"edge values",
         [](CSetupData& s) {
             s.SetVoltage(NO_VALUE_FLOAT);
             // A NaN with an extra payload bit, to show that the exact pattern survives and not
             // only the fact that it is a NaN.
             s.SetFrequency(std::bit_cast<float>(0x7FC00001u));
             s.SetCurrent(0, -0.0f);
             s.SetCurrent(1, INFINITY);
             // Rounds to the smallest negative denormal, which would become zero if the value were
             // flushed or went through a decimal text.
             s.SetCurrent(2, -1e-45f);
             s.SetClsMode(INT_MIN);
             s.SetMaxCycles(INT_MAX);
             // The largest value a 16-bit field can hold.
             s.SetHeatRunInterval(0xFFFF);
             s.SetDemagWinding(0xFFFF);
             s.SetTapControlWinding(-1);
             s.SetAllTapsFrom(INT_MIN);
             s.SetAutoMode(0xFF);
             // 5000 characters take 10002 bytes with the end mark, far beyond the other texts, and
             // 65535 is the top of the position field.
             s.GetSensor(2, 5) = {7, std::wstring(5000, L'\u4E2D'), 65535};
             // The second character does not fit into one 16-bit unit, so it tests how the text
             // writer and reader deal with wide characters.
             s.GetSensor(3, 6) = {1, L"\uFFFF\U0001F600", 0};
         }},
    };
    for (const Case& c : cases) {
        CSetupData original;
        c.fill(original);
        // Comparing a second write with the first covers the stored fields without naming them: a
        // field that Read drops or alters changes the bytes.
        const std::string bytes = Write(original);
        CSetupData again;
        ASSERT_TRUE(Read(again, bytes)) << c.name;
        EXPECT_TRUE(m_bAtEnd) << c.name;
        EXPECT_EQ(Write(again), bytes) << c.name;
        // Compared as bits because a NaN is never equal to itself.
        EXPECT_EQ(std::bit_cast<uint32_t>(again.GetFrequency()),
                  std::bit_cast<uint32_t>(original.GetFrequency()))
            << c.name;
    }
}

TEST_F(SetupDataFileTest, FieldsThatDoNotRoundTrip) {
    CSetupData s;
    // The flag is not part of the block, so the record read back has it at 0.
    s.SetModified(1);
    // Group 0 has only six places in the block, so slots 6 and 7 are not stored and come back
    // empty.
    s.GetSensor(0, 6) = {1, L"six", 2};
    s.GetSensor(0, 7) = {1, L"seven", 3};
    // Only the low 16 bits are stored, so 0x10001 comes back as 1. In the same way -2 returns as
    // 0xFFFE and the position -1 as 0xFFFF.
    s.SetHeatRunMeasMode(0x10001);
    s.SetTapSelection(-2);
    s.GetSensor(1, 2).Position = -1;
    // U+E000 is the end mark of a stored text. Written as it is, it would cut the description
    // after "a" and shift everything behind it, so it comes back replaced by U+FFFD.
    s.GetSensor(1, 3).Description = std::wstring(L"a\uE000b");
    // Flags go out as 0 or 1 whatever they hold.
    s.SetAutoMode(2);
    // The value comes first and the index second, unlike SetCurrent. 0x80 shows that any nonzero
    // value is stored as 1, not just one with the lowest bit set.
    s.SetTcPhase(0x80, 1);
    s.GetSensor(1, 4).Act = 7;

    CSetupData again;
    ASSERT_TRUE(Read(again, Write(s)));
    EXPECT_EQ(again.GetModified(), 0);
    EXPECT_EQ(again.GetSensor(0, 6), SensorEntry{});
    EXPECT_EQ(again.GetSensor(0, 7), SensorEntry{});
    EXPECT_EQ(again.GetHeatRunMeasMode(), 1);
    EXPECT_EQ(again.GetTapSelection(), 0xFFFE);
    EXPECT_EQ(again.GetSensor(1, 2).Position, 0xFFFF);
    EXPECT_EQ(again.GetSensor(1, 3).Description, L"a\uFFFDb");
    EXPECT_EQ(again.GetAutoMode(), 1);
    EXPECT_EQ(again.GetTcPhase(1), 1);
    EXPECT_EQ(again.GetSensor(1, 4).Act, 1);
}

TEST_F(SetupDataFileTest, ReadingLeavesTheModifiedFlag) {
    for (const uint8_t modified : {0, 1}) {
        CSetupData s;
        s.SetModified(modified);
        // Loading must neither set nor clear the flag, so both starting values are tried.
        ASSERT_TRUE(Read(s, Version2()));
        EXPECT_EQ(s.GetModified(), modified);
    }
}

TEST_F(SetupDataFileTest, RefusedBlocksLeaveTheRecordAsItWas) {
    const std::string v3 = Version3();
    // The version number is two bytes whatever its value, so this boundary holds for the cuts made
    // in v3.
    const size_t part1End = Part1(3).Size();
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The cuts stop the reader at a different stage each time. Byte 127 lies after the enabled
    // byte at 124 and the first character of "Amb", so the text has no end mark. In the last row
    // each pair of x bytes reads as 0x7878, which is never the end mark, so the search runs to the
    // end of the file.
    const Case cases[] = {
        {"empty", ""},
        {"half a version", v3.substr(0, 1)},
        {"version 0", std::string("\x00\x00", 2) + v3.substr(2)},
        {"version 4", std::string("\x04\x00", 2) + v3.substr(2)},
        {"version 0xFFFF", std::string("\xFF\xFF", 2) + v3.substr(2)},
        {"inside the fixed beginning", v3.substr(0, 60)},
        {"inside a sensor description", v3.substr(0, 127)},
        {"inside the tap-control block", v3.substr(0, part1End - 1)},
        {"version 3 without part 2", v3.substr(0, part1End)},
        {"inside part 2", v3.substr(0, part1End + 46)},
        {"version 3 without part 3", v3.substr(0, v3.size() - 4)},
        {"inside part 3", v3.substr(0, v3.size() - 1)},
        {"a description that never ends", v3.substr(0, 127) + std::string(200000, 'x')},
    };
    for (const Case& c : cases) {
        CSetupData s;
        // Values other than the defaults, so that a refused read which resets the record would be
        // noticed as well as one that fills it halfway.
        s.SetVoltage(123.0f);
        s.GetSensor(2, 2) = {1, L"kept", 6};
        s.SetTapSelection(2);
        // Read replaces the file that Write has just produced, so the bytes are kept in memory for
        // the comparison.
        const std::string before = Write(s);
        EXPECT_FALSE(Read(s, c.bytes)) << c.name;
        EXPECT_EQ(Write(s), before) << c.name;
        // The setters above raised the flag, and a refused read must not clear it.
        EXPECT_EQ(s.GetModified(), 1) << c.name;
    }
}

TEST_F(SetupDataFileTest, ReadingStopsAtTheEndOfTheBlock) {
    CSetupData s;
    // One byte follows the complete block. Read must succeed and leave it alone, so that other
    // data can stand behind the block in a file.
    ASSERT_TRUE(Read(s, Version1() + "\x07"));
    EXPECT_FALSE(m_bAtEnd);
    ExpectPart1(s);
}

// One import of an older XML test: the document open, the product element at hand.
class SetupDataXmlTest : public ::testing::Test {
protected:
    void SetUp() override { ConstructDataGlobals(); }
    void TearDown() override {
        // Import has already called this once when it ran to its end, so a repeated call has to be
        // harmless.
        XmlUninit();
        DestroyDataGlobals();
    }

    CSetupData Import(std::string_view document, bool templateImport) {
        EXPECT_TRUE(XmlInit());
        EXPECT_TRUE(g_pXmlDoc->LoadBytes(document));
        CSetupData s;
        // A value that neither the documents nor the defaults contain. The template test expects 0
        // afterwards, which shows that the import resets the record before it reads.
        s.SetAllTapsTo(4);
        // The DUT definition decides which windings are in use, and with that which currents an
        // ordinary import accepts.
        s.ReadXml(g_pXmlDoc->GetDocumentElement(), *theDutData, templateImport);
        XmlUninit();
        return s;
    }
};

// Index 3 of the currents lies past the three windings. A sensor index holds the group in its tens
// and the slot in its units: 27 is group 2, slot 7, while 18 would be slot 8 of group 1, which
// does not exist. 40 and -3 fall outside the groups altogether.
constexpr std::string_view kSectionLayout = R"(<QM7405><Setup>
  <Current><C Index="0" Value="1.5"/><C Index="2" Value="2.5"/><C Index="3" Value="9"/></Current>
  <Voltage Value="30"/><Frequency Value="16.7"/>
  <Resistance AutoMode="F" YnZnMeas="T" ClsMode="3" Overwrite="F" Resolution="0.01"
              TempCorrection="T" TempRef="20" TempManInput="T" TempManual="18"/>
  <HeatRun Interval="20" Points="300" MeasMode="-1" TimeLimit="6" AvgTemp_0="T" AvgTemp_5="F"/>
  <Demagnetisation Winding="1" Phase="2" MaxCycles="30" RelResidualFlux="0.1"/>
  <VectorGroupDetection PhaseAngleThreshold="4"/>
  <TemperatureRise Interval="90" Step1Time="2" Step2Time="0" DeltaT="0.5" ActTemp_2="T"/>
  <MagneticBalance AutoRecording="F" ImbalanceThreshold="0.03" MiddlePhase="0"/>
  <Sensors>
    <S Index="27" Act="T" Value="4">Bottom</S>
    <S Index="18" Act="T" Value="4">skipped</S>
    <S Index="40" Act="T" Value="4">skipped</S>
    <S Index="-3" Act="T" Value="4">skipped</S>
    <S Index="0" Act="F" Value="-1">first</S>
  </Sensors>
  <TapControl Winding="1" OnLoad="T" RemoteControlled="T" TimeOut="30" TapSelection="-1"
              AllTapsFrom="2" AllTapsTo="8" ShortUnusedWinding="T"/>
</Setup></QM7405>)";

TEST_F(SetupDataXmlTest, SectionLayout) {
    const CSetupData s = Import(kSectionLayout, false);
    EXPECT_EQ(s.GetCurrent(0), 1.5f);
    EXPECT_EQ(s.GetCurrent(2), 12.0f) << "winding 2 is not used by the definition";
    EXPECT_EQ(s.GetVoltage(), 30.0f);
    EXPECT_EQ(s.GetFrequency(), 16.7f);
    EXPECT_EQ(s.GetAutoMode(), 0);
    EXPECT_EQ(s.GetYnZnMeas(), 1);
    EXPECT_EQ(s.GetClsMode(), 3);
    EXPECT_EQ(s.GetOverwriteRes(), 0);
    EXPECT_EQ(s.GetTempManual(), 18.0f);
    EXPECT_EQ(s.GetHeatRunFlag(), 1);
    EXPECT_EQ(s.GetHeatRunPoints(), 300);
    // The document says -1; a negative mode becomes 0. The tap selection and the position of the
    // first sensor are treated the same way below, unlike in the binary block, where negative
    // values wrap.
    EXPECT_EQ(s.GetHeatRunMeasMode(), 0);
    EXPECT_EQ(s.GetAvgTemp(0), 1);
    EXPECT_EQ(s.GetAvgTemp(5), 0);
    EXPECT_EQ(s.GetDemagPhase(), 2);
    // The element has no AbsResidualFlux, so this field keeps its default although its neighbours
    // were read.
    EXPECT_EQ(s.GetAbsResidualFlux(), 0.02f);
    EXPECT_EQ(s.GetDevThreshold(), 0.005f) << "no TurnsRatio element: its defaults";
    EXPECT_EQ(s.GetPhaseAngleThreshold(), 4.0f);
    EXPECT_EQ(s.GetTemperatureRiseInterval(), 90);
    EXPECT_FALSE(s.HasStep2());
    EXPECT_EQ(s.GetActTemp(2), 1);
    // The document mentions only channel 2; channel 5 is on by default and stays on.
    EXPECT_EQ(s.GetActTemp(5), 1);
    EXPECT_EQ(s.GetAutoRecordingMB(), 0);
    EXPECT_EQ(s.GetMiddlePhase(), 0);
    EXPECT_EQ(s.GetSensor(2, 7), (SensorEntry{1, L"Bottom", 4}));
    EXPECT_EQ(s.GetSensor(1, 0), SensorEntry{}) << "Index 18 names no slot";
    EXPECT_EQ(s.GetSensor(0, 0), (SensorEntry{0, L"first", 0}));
    EXPECT_EQ(s.GetTapControlWinding(), 1);
    EXPECT_EQ(s.GetOnLoad(), 1);
    EXPECT_EQ(s.GetTapChangeTimeOut(), 30);
    EXPECT_EQ(s.GetTapSelection(), 0);
    EXPECT_EQ(s.GetAllTapsFrom(), 2);
    EXPECT_EQ(s.GetAllTapsTo(), 8);
    EXPECT_EQ(s.GetShortUnusedWinding(), 1);
    // The document has no element for the trigger level or the short-circuit frequency, so both
    // hold their defaults.
    EXPECT_EQ(s.GetTcTriggerLevel(), 0.05f);
    EXPECT_EQ(s.GetSciFrequency(), 50.0f);
    EXPECT_EQ(s.GetModified(), 0);
}

TEST_F(SetupDataXmlTest, TemplateImportTakesEveryCurrentAndKeepsTheTapControlDefaults) {
    const CSetupData s = Import(kSectionLayout, true);
    // A template is not tied to the present definition, so the current of unused winding 2 is
    // taken, where the ordinary import leaves 12.
    EXPECT_EQ(s.GetCurrent(2), 2.5f);
    EXPECT_EQ(s.GetTapControlWinding(), 0);
    EXPECT_EQ(s.GetTapChangeTimeOut(), 10);
    // Neither the 8 of the document nor the 4 set before the import remains.
    EXPECT_EQ(s.GetAllTapsTo(), 0);
}

TEST_F(SetupDataXmlTest, OlderLayout) {
    // Older files spread the same settings over other elements: Storage holds the resolution, the
    // heat-run interval and several recording flags. The Resistance element at the end belongs to
    // the section layout and must be passed over, so YnZnMeas stays 0.
    const CSetupData s = Import(R"(<QM7405><Setup>
  <Mode Automated="F" YnMode="F" ClsRes="1" ClsSepSupply="T" RatioMeasComp="F" CompleteZ="F"
        GroundedDUT="T" PrintTurnsRatio="F"/>
  <Demag Winding="2" Phase="0" MaxCycles="10" RelResidualFlux="0.2" AbsResidualFlux="0.1"/>
  <Storage AutoRecording="F" Resolution="0.02" OverwriteRes="F" OverwriteTR="F" Interval="15"
           Points="50" CoolingMeasMode="-4" CoolingTimeLimit="3" AutoRecordingTR="F"
           AutoRecordingMB="F" OverwriteMB="F"/>
  <TempCorrection Act="T" Value="80"/>
  <TempManInput Act="T" Value="21"/>
  <RatioDeviationThreshold Value="0.01"/>
  <PhaseAngleThreshold Value="3"/>
  <TemperatureRise TemperatureRiseInterval="30" Phase1Time="4" Phase2Time="2" DeltaT="1.5"/>
  <MagneticBalance ImbalanceThreshold="0.05" MiddlePhase="2"/>
  <Resistance YnZnMeas="T"/>
</Setup></QM7405>)",
                                false);
    EXPECT_EQ(s.GetAutoMode(), 0);
    EXPECT_EQ(s.GetYnMode(), 0);
    EXPECT_EQ(s.GetClsMode(), 1);
    EXPECT_EQ(s.GetClsSepSupply(), 1);
    EXPECT_EQ(s.GetMeasComp(), 0);
    EXPECT_EQ(s.GetCompleteZ(), 0);
    EXPECT_EQ(s.GetGroundedDUT(), 1);
    EXPECT_EQ(s.GetPrintTurnsRatio(), 0);
    EXPECT_EQ(s.GetDemagWinding(), 2);
    EXPECT_EQ(s.GetMaxCycles(), 10);
    EXPECT_EQ(s.GetAutoRecordingRes(), 0);
    EXPECT_EQ(s.GetResolution(), 0.02f);
    EXPECT_EQ(s.GetOverwriteTR(), 0);
    EXPECT_EQ(s.GetHeatRunInterval(), 15);
    // The document gives -4, which becomes 0 as in the section layout.
    EXPECT_EQ(s.GetHeatRunMeasMode(), 0);
    EXPECT_EQ(s.GetHeatRunTimeLimit(), 3.0f);
    EXPECT_EQ(s.GetAutoRecordingTR(), 0);
    EXPECT_EQ(s.GetOverwriteMB(), 0);
    EXPECT_EQ(s.GetTempCorrection(), 1);
    EXPECT_EQ(s.GetTempRef(), 80.0f);
    EXPECT_EQ(s.GetTempManual(), 21.0f);
    EXPECT_EQ(s.GetDevThreshold(), 0.01f);
    EXPECT_EQ(s.GetPhaseAngleThreshold(), 3.0f);
    EXPECT_EQ(s.GetTemperatureRiseInterval(), 30);
    EXPECT_EQ(s.GetStep2Time(), 2.0f);
    EXPECT_EQ(s.GetDeltaT(), 1.5f);
    EXPECT_EQ(s.GetImbalanceThreshold(), 0.05f);
    EXPECT_EQ(s.GetYnZnMeas(), 0) << "the section layout is not read";
    EXPECT_EQ(s.GetPhaseDisplacement360(), 1);
    EXPECT_EQ(s.GetHeatRunFlag(), 1);
}

// Every attribute either layout holds, each at a value other than its default. A word's text
// beyond 16 bits keeps its low bits; elements of the other layout are decoys that must stay
// unread.
constexpr std::string_view kOlderLayoutFull = R"(<QM7405><Setup>
  <Voltage Value="10"/><Frequency Value="16.7"/>
  <Mode Automated="F" YnMode="F" ClsRes="1" ClsSepSupply="T" RatioMeasComp="F" CompleteZ="F"
        GroundedDUT="T" PrintTurnsRatio="F"/>
  <Demag Winding="2" Phase="0" MaxCycles="10" RelResidualFlux="0.2" AbsResidualFlux="0.1"/>
  <Storage AutoRecording="F" Resolution="0.02" OverwriteRes="F" OverwriteTR="F" Interval="15"
           Points="50" CoolingMeasMode="1" CoolingTimeLimit="3" AutoRecordingTR="F"
           AutoRecordingMB="F" OverwriteMB="T"/>
  <TempCorrection Act="T" Value="80"/>
  <TempManInput Act="T" Value="21"/>
  <RatioDeviationThreshold Value="0.01"/>
  <PhaseAngleThreshold Value="3"/>
  <TemperatureRise TemperatureRiseInterval="120" Phase1Time="4" Phase2Time="2" DeltaT="1.5"
                   ActTemp_0="T" Interval="90"/>
  <MagneticBalance AutoRecording="T" Overwrite="F" ImbalanceThreshold="0.05" MiddlePhase="2"/>
  <HeatRun AvgTemp_0="T"/>
  <TurnsRatio PhaseDisplacement360="F"/>
  <TapControl Winding="2" OnLoad="T" RemoteControlled="T" TimeOut="20" TapSelection="1"
              AllTapsFrom="3" AllTapsTo="7" ShortUnusedWinding="T"/>
</Setup></QM7405>)";

// 65566 is 65536 + 30 and 65561 is 65536 + 25, so the expected interval is 30 and the time-out 25.
// Storage belongs to the older layout; its flag and its resolution of 0.05 must not override the
// values of MagneticBalance and Resistance.
constexpr std::string_view kSectionLayoutFull = R"(<QM7405><Setup>
  <Voltage Value="30"/><Frequency Value="60"/>
  <Resistance AutoMode="F" YnZnMeas="T" YnMode="F" ClsMode="3" ClsSepSupply="T"
              AutoRecording="F" Overwrite="F" Resolution="0.01" TempCorrection="T" TempRef="20"
              TempManInput="T" TempManual="18"/>
  <HeatRun Interval="65566" Points="300" MeasMode="2" TimeLimit="6" AvgTemp_0="T" AvgTemp_1="T"
           AvgTemp_2="T" AvgTemp_3="T" AvgTemp_4="T" AvgTemp_5="F"/>
  <Demagnetisation Winding="1" Phase="2" MaxCycles="30" RelResidualFlux="0.1"
                   AbsResidualFlux="0.05"/>
  <TurnsRatio AutoRecording="F" Overwrite="F" DevThreshold="0.002" CompleteZ="F" MeasComp="F"
              GroundedDUT="T" PrintTurnsRatio="F" PhaseDisplacement360="F"/>
  <VectorGroupDetection PhaseAngleThreshold="4"/>
  <TemperatureRise Interval="90" Step1Time="2" Step2Time="0.5" DeltaT="0.25" ActTemp_0="T"
                   ActTemp_1="T" ActTemp_2="T" ActTemp_3="T" ActTemp_4="T" ActTemp_5="F"/>
  <MagneticBalance AutoRecording="F" Overwrite="F" ImbalanceThreshold="0.03" MiddlePhase="0"/>
  <Storage AutoRecordingMB="T" Resolution="0.05"/>
  <TapControl Winding="1" OnLoad="T" RemoteControlled="T" TimeOut="65561" TapSelection="2"
              AllTapsFrom="2" AllTapsTo="8" ShortUnusedWinding="T"/>
</Setup></QM7405>)";

// Taking the getter as a template argument turns getters of different return types into plain
// functions of one type, which a constexpr table can hold. A double represents the float and
// integer results exactly.
template <auto Get>
double Field(const CSetupData& s) {
    return static_cast<double>((s.*Get)());
}

// The enabled channels as a mask, channel 0 in bit 0.
template <uint8_t (CSetupData::*Get)(int) const>
double ChannelMask(const CSetupData& s) {
    // Packs the channels into one number so that a table row can check them together. With only
    // channel 5 enabled the result is 1 << 5, or 0b100000, and with channels 0 to 4 it is
    // 0b011111.
    int mask = 0;
    for (int channel = 0; channel < CSetupData::kTempChannels; ++channel) {
        mask |= (s.*Get)(channel) != 0 ? 1 << channel : 0;
    }
    return mask;
}

// One getter with the value expected from each of the two full documents. Where a layout has no
// source for the field, the expected value is the default.
struct XmlFieldCase {
    std::string_view field;
    double (*get)(const CSetupData&);
    float older;
    float section;
};

// What each field reads from the documents above; a field the layout lacks keeps its default.
constexpr XmlFieldCase kXmlFieldCases[] = {
    {"Voltage", Field<&CSetupData::GetVoltage>, 10, 30},
    {"Frequency", Field<&CSetupData::GetFrequency>, 16.7f, 60},
    {"AutoMode", Field<&CSetupData::GetAutoMode>, 0, 0},
    {"YnZnMeas", Field<&CSetupData::GetYnZnMeas>, 0, 1},
    {"YnMode", Field<&CSetupData::GetYnMode>, 0, 0},
    {"ClsMode", Field<&CSetupData::GetClsMode>, 1, 3},
    {"ClsSepSupply", Field<&CSetupData::GetClsSepSupply>, 1, 1},
    {"AutoRecordingRes", Field<&CSetupData::GetAutoRecordingRes>, 0, 0},
    {"OverwriteRes", Field<&CSetupData::GetOverwriteRes>, 0, 0},
    {"Resolution", Field<&CSetupData::GetResolution>, 0.02f, 0.01f},
    {"TempCorrection", Field<&CSetupData::GetTempCorrection>, 1, 1},
    {"TempRef", Field<&CSetupData::GetTempRef>, 80, 20},
    {"TempManInput", Field<&CSetupData::GetTempManInput>, 1, 1},
    {"TempManual", Field<&CSetupData::GetTempManual>, 21, 18},
    {"HeatRunFlag", Field<&CSetupData::GetHeatRunFlag>, 1, 1},
    {"HeatRunInterval", Field<&CSetupData::GetHeatRunInterval>, 15, 30},
    {"HeatRunPoints", Field<&CSetupData::GetHeatRunPoints>, 50, 300},
    {"HeatRunMeasMode", Field<&CSetupData::GetHeatRunMeasMode>, 1, 2},
    {"HeatRunTimeLimit", Field<&CSetupData::GetHeatRunTimeLimit>, 3, 6},
    {"AvgTemp", ChannelMask<&CSetupData::GetAvgTemp>, 0b100000, 0b011111},
    {"DemagWinding", Field<&CSetupData::GetDemagWinding>, 2, 1},
    {"DemagPhase", Field<&CSetupData::GetDemagPhase>, 0, 2},
    {"MaxCycles", Field<&CSetupData::GetMaxCycles>, 10, 30},
    {"RelResidualFlux", Field<&CSetupData::GetRelResidualFlux>, 0.2f, 0.1f},
    {"AbsResidualFlux", Field<&CSetupData::GetAbsResidualFlux>, 0.1f, 0.05f},
    {"AutoRecordingTR", Field<&CSetupData::GetAutoRecordingTR>, 0, 0},
    {"OverwriteTR", Field<&CSetupData::GetOverwriteTR>, 0, 0},
    {"DevThreshold", Field<&CSetupData::GetDevThreshold>, 0.01f, 0.002f},
    {"CompleteZ", Field<&CSetupData::GetCompleteZ>, 0, 0},
    {"MeasComp", Field<&CSetupData::GetMeasComp>, 0, 0},
    {"GroundedDUT", Field<&CSetupData::GetGroundedDUT>, 1, 1},
    {"PrintTurnsRatio", Field<&CSetupData::GetPrintTurnsRatio>, 0, 0},
    {"PhaseDisplacement360", Field<&CSetupData::GetPhaseDisplacement360>, 1, 0},
    {"PhaseAngleThreshold", Field<&CSetupData::GetPhaseAngleThreshold>, 3, 4},
    {"TemperatureRiseInterval", Field<&CSetupData::GetTemperatureRiseInterval>, 120, 90},
    {"Step1Time", Field<&CSetupData::GetStep1Time>, 4, 2},
    {"Step2Time", Field<&CSetupData::GetStep2Time>, 2, 0.5f},
    {"DeltaT", Field<&CSetupData::GetDeltaT>, 1.5f, 0.25f},
    {"ActTemp", ChannelMask<&CSetupData::GetActTemp>, 0b100000, 0b011111},
    // The older layout holds the balance's flags in Storage as well; MagneticBalance wins.
    {"AutoRecordingMB", Field<&CSetupData::GetAutoRecordingMB>, 1, 0},
    {"OverwriteMB", Field<&CSetupData::GetOverwriteMB>, 0, 0},
    {"ImbalanceThreshold", Field<&CSetupData::GetImbalanceThreshold>, 0.05f, 0.03f},
    {"MiddlePhase", Field<&CSetupData::GetMiddlePhase>, 2, 0},
    {"TapControlWinding", Field<&CSetupData::GetTapControlWinding>, 2, 1},
    {"OnLoad", Field<&CSetupData::GetOnLoad>, 1, 1},
    {"RemoteControlled", Field<&CSetupData::GetRemoteControlled>, 1, 1},
    {"TapChangeTimeOut", Field<&CSetupData::GetTapChangeTimeOut>, 20, 25},
    {"TapSelection", Field<&CSetupData::GetTapSelection>, 1, 2},
    {"AllTapsFrom", Field<&CSetupData::GetAllTapsFrom>, 3, 2},
    {"AllTapsTo", Field<&CSetupData::GetAllTapsTo>, 7, 8},
    {"ShortUnusedWinding", Field<&CSetupData::GetShortUnusedWinding>, 1, 1},
};

TEST_F(SetupDataXmlTest, EveryFieldOfEitherLayout) {
    // The decoys in this document are section-layout attributes. TemperatureRise has Interval 90
    // beside the valid 120, and AvgTemp_0 and ActTemp_0 would set bit 0 in the masks if they were
    // read.
    const CSetupData older = Import(kOlderLayoutFull, false);
    const CSetupData section = Import(kSectionLayoutFull, false);
    for (const XmlFieldCase& c : kXmlFieldCases) {
        // The getter's double is narrowed to float first, because 0.02 as a double differs from
        // the 0.02f in the table.
        EXPECT_EQ(static_cast<float>(c.get(older)), c.older) << c.field << " of the older layout";
        EXPECT_EQ(static_cast<float>(c.get(section)), c.section)
            << c.field << " of the section layout";
    }
}

}  // namespace
