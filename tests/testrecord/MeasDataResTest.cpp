/*
 * Exercises the resistance store: how live values and probe temperatures become records, and how
 * these are corrected to a reference temperature, formatted, sorted, stored, imported, exported
 * and printed. The usual path is to set live values, call StampTime, then add a record by winding,
 * tap and phase or by name. Temperatures and the source current for named records pass through a
 * static snapshot, which the base fixture resets around each test. The XML and print fixtures
 * build on that same base and add an import helper and a captured printer.
 */
#include "testrecord/MeasDataRes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/DateTimeText.h"
#include "foundation/LangText.h"
#include "foundation/MyBinFile.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/SerialPrinter.h"
#include "foundation/XmlRead.h"
#include "testkit/StatusRig.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"
#include "tests/resources/ProgramTexts.h"
#include "tests/testrecord/DutTestSupport.h"

namespace {

using dut_test::DutFiles;
using dut_test::RecordBytes;

class ResTest : public ::testing::Test {
protected:
    // The snapshot is static and outlives m_res, so without a reset on both sides a test would
    // inherit temperatures and current from the one before it.
    void SetUp() override { ResetSnapshot(); }
    void TearDown() override { ResetSnapshot(); }
    static void ResetSnapshot() { CMeasDataRes::s_snapshot = CResSnapshot{}; }

    // Probes lie in one flat array of eight channels per group, so group 3 channel 7 is index 31.
    // The reading belongs to the status and the active flag to the setup, and a probe needs both
    // to enter the mean.
    void SetProbe(int group, int channel, float t, bool active) {
        m_rig.status.GetProbe().afTemp[static_cast<size_t>(group * 8 + channel)] = t;
        m_setup.GetSensor(group, channel).Act = active ? 1 : 0;
    }
    // Gives a known start: no probe has a reading and no sensor is active, so a test depends only
    // on the probes it sets afterwards.
    void ClearProbes() {
        m_rig.status.GetProbe().afTemp.fill(NO_VALUE_FLOAT);
        for (int g = 0; g < 4; ++g) {
            for (int c = 0; c < 8; ++c) {
                m_setup.GetSensor(g, c).Act = 0;
            }
        }
    }
    // A live resistance of channel 0 recorded under the keys.
    bool Add(int winding, int tap, int phase, float r, int64_t time = 1000) {
        // The live values must be in place before AddRecord, which copies them into the record.
        // The real time stamp is then replaced by the given one, so that tests can compare and
        // sort by fixed times. The index is used only after a successful add.
        m_res.SetLiveValue(CMeasDataRes::LIVE_R0, r);
        m_res.SetLiveValue(CMeasDataRes::LIVE_I0, 2.5f);
        m_res.StampTime();
        int index = -1;
        const bool added = m_res.AddRecord(m_setup, m_rig.status, 0, winding, tap, phase, index);
        if (added) {
            m_res.GetRecord(index).m_time = time;
        }
        return added;
    }
    CStoreContext Context() const { return {m_dut, m_setup}; }

    resources_test::ProgramTexts m_strings;
    store_test::StatusRig m_rig;
    // The store keeps working with the rig's status, so m_rig must be declared before it: it is
    // then built earlier and destroyed later.
    CMeasDataRes m_res{&m_rig.status};
    CSetupData m_setup;
    CDutData m_dut;
    DutFiles m_files;
};

TEST_F(ResTest, MeanTemperature) {
    struct Case {
        const char* name;
        bool manualOn;
        float manual;
        bool sensors;
        float mean;
    };
    // Sensors: 20 (active), 30 (active), 99 (off), 50 in group 0 channel 6 (never counted).
    const Case cases[] = {
        {"sensors", false, 25.0f, true, 25.0f},
        {"sensors and manual", true, 40.0f, true, 30.0f},
        {"manual undefined", true, NO_VALUE_FLOAT, true, 25.0f},
        {"manual only", true, 40.0f, false, 40.0f},
        {"nothing", true, NO_VALUE_FLOAT, false, NO_VALUE_FLOAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearProbes();
        // The active probes give (20 + 30) / 2 = 25. A manual value counts as one more reading,
        // (20 + 30 + 40) / 3 = 30, and stands alone when no sensor is active.
        if (c.sensors) {
            SetProbe(0, 1, 20.0f, true);
            SetProbe(3, 7, 30.0f, true);
            SetProbe(1, 0, 99.0f, false);
            SetProbe(0, 6, 50.0f, true);
        }
        m_setup.SetTempManInput(c.manualOn ? 1 : 0);
        m_setup.SetTempManual(c.manual);
        ProbeValues readings;
        // The -1 marks slots the call does not write, as opposed to slots it sets to undefined.
        readings.fill(-1.0f);
        float manual = 0.0f;
        float mean = 0.0f;
        EXPECT_EQ(CMeasDataRes::ComputeMeanTemperature(m_setup, m_rig.status.GetProbe(), &readings,
                                                       &manual, &mean),
                  c.mean);
        EXPECT_EQ(mean, c.mean);
        // The manual output reports the entered value only while manual input is on; otherwise it
        // is undefined, even though the setup still holds 25.
        EXPECT_EQ(manual, c.manualOn ? c.manual : NO_VALUE_FLOAT);
        EXPECT_EQ(readings[1], c.sensors ? 20.0f : NO_VALUE_FLOAT);
        // Index 8 is group 1 channel 0. Its probe reads 99 in the sensor cases, but an inactive
        // sensor is reported as undefined.
        EXPECT_EQ(readings[8], NO_VALUE_FLOAT);
        EXPECT_EQ(readings[6], -1.0f);  // group 0 channel 6 is not written
    }
}

TEST_F(ResTest, CorrectionToTheReferenceTemperature) {
    m_dut.SetWireMaterial(0, 0);  // copper IEC, K 235
    m_dut.SetWireMaterial(1, 2);  // aluminium, K 225
    m_setup.SetTempRef(75.0f);
    struct Case {
        int winding;
        float r;
        float t;
        float expected;
    };
    // The correction is R * (K + Tref) / (K + T), so 10 at 20 degrees becomes 10 * 310 / 255.
    // Winding -1 uses the material of winding 0. A temperature of -K would divide by zero and
    // gives an undefined result, as does an undefined resistance or temperature.
    const Case cases[] = {
        {0, 10.0f, 20.0f, 10.0f * 310.0f / 255.0f}, {-1, 10.0f, 20.0f, 10.0f * 310.0f / 255.0f},
        {1, 2.0f, 25.0f, 2.0f * 300.0f / 250.0f},   {0, 1.0f, 75.0f, 1.0f},
        {0, 1.0f, -235.0f, NO_VALUE_FLOAT},         {0, NO_VALUE_FLOAT, 20.0f, NO_VALUE_FLOAT},
        {0, 1.0f, NO_VALUE_FLOAT, NO_VALUE_FLOAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.winding << " " << c.t);
        CResRecord r;
        r.m_nWinding = c.winding;
        r.m_fResistance = c.r;
        r.m_fMeanTemp = c.t;
        EXPECT_FLOAT_EQ(CMeasDataRes::GetCorrectedResistance(r, Context()), c.expected);
    }
    CResRecord none;
    none.m_fMeanTemp = NO_VALUE_FLOAT;
    EXPECT_EQ(CMeasDataRes::FormatRecordCorrectedResistance(none, 1, Context()), L"--.-");
}

TEST_F(ResTest, CorrectedLiveResistanceAtStoredOrPresentTemperature) {
    ClearProbes();
    SetProbe(1, 1, 45.0f, true);
    m_setup.SetTempRef(75.0f);
    m_res.SetLiveValue(CMeasDataRes::LIVE_R1, 3.0f);
    m_res.SetLiveValue(CMeasDataRes::LIVE_NAMED_TEMP, 15.0f);
    // Present takes the mean of the probes now, 45, and so divides by 235 + 45 = 280. LastNamed
    // takes the stored LIVE_NAMED_TEMP of 15 and divides by 250.
    EXPECT_FLOAT_EQ(m_res.GetCorrectedLiveResistance(1, 235.0f, CMeasDataRes::TempSource::Present,
                                                     m_setup, m_rig.status.GetProbe()),
                    3.0f * 310.0f / 280.0f);
    EXPECT_FLOAT_EQ(m_res.GetCorrectedLiveResistance(1, 235.0f, CMeasDataRes::TempSource::LastNamed,
                                                     m_setup, m_rig.status.GetProbe()),
                    3.0f * 310.0f / 250.0f);
    // Second resistances exist for channels 0 to 2, so channel 3 gives an undefined value instead
    // of reading a neighbouring live value.
    EXPECT_EQ(m_res.GetCorrectedSecondResistance(3, 235.0f, CMeasDataRes::TempSource::Present,
                                                 m_setup, m_rig.status.GetProbe()),
              NO_VALUE_FLOAT);
}

TEST_F(ResTest, ResistanceTextsByMode) {
    struct Case {
        float value;
        int mode;
        const wchar_t* text;
    };
    // Mode 0 prints the plain number, mode 1 scales it and adds the full unit, and mode 2 keeps
    // just the prefix: 0.0123456 becomes 12.346 m. An unknown mode gives an empty text, and an
    // undefined value gives the placeholder.
    const Case cases[] = {
        {0.0123456f, 0, L"0.012346"}, {0.0123456f, 1, L"12.346 m\u03A9"},
        {0.0123456f, 2, L"12.346 m"}, {0.0123456f, 3, L""},
        {NO_VALUE_FLOAT, 0, L"--.-"}, {NO_VALUE_FLOAT, 1, L"--.-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(CMeasDataRes::FormatResistanceMode(c.value, c.mode), c.text);
    }
    // Stored and reference temperature are both 75, so the correction factor is 1 and the text
    // shows the unchanged resistance.
    m_res.SetLiveValue(CMeasDataRes::LIVE_SECOND_R0 + 2, 1.0f);
    m_res.SetLiveValue(CMeasDataRes::LIVE_NAMED_TEMP, 75.0f);
    m_setup.SetTempRef(75.0f);
    EXPECT_EQ(m_res.FormatCorrectedSecondResistance(2, 235.0f, CMeasDataRes::TempSource::LastNamed,
                                                    m_setup, m_rig.status.GetProbe()),
              L"1.0000 \u03A9");
    EXPECT_EQ(m_res.FormatSecondResistance(5), L"--.-");
}

TEST_F(ResTest, OverwriteReplacesTheRecordWithTheSameKeys) {
    m_setup.SetOverwriteRes(1);
    // Both adds use winding 0, tap 2, phase 1. With overwriting on, the second replaces the first
    // in place and the count stays 1; with it off, the same keys append a new record.
    ASSERT_TRUE(Add(0, 2, 1, 1.0f, 1000));
    ASSERT_TRUE(Add(0, 2, 1, 2.0f, 2000));
    ASSERT_EQ(m_res.GetCount(), 1);
    EXPECT_EQ(m_res.GetRecord(0).m_fResistance, 2.0f);
    EXPECT_EQ(m_res.GetRecord(0).m_time, 2000);
    EXPECT_TRUE(m_rig.Present(RES_APP));
    m_setup.SetOverwriteRes(0);
    ASSERT_TRUE(Add(0, 2, 1, 3.0f, 3000));
    EXPECT_EQ(m_res.GetCount(), 2);
    // Without a defined live resistance nothing is added, on channel 0 or on channel 2, and the
    // count does not move.
    m_res.SetLiveValue(CMeasDataRes::LIVE_R0, NO_VALUE_FLOAT);
    int index = -1;
    EXPECT_FALSE(m_res.AddRecord(m_setup, m_rig.status, 0, 0, 0, 0, index));
    EXPECT_FALSE(m_res.AddRecord(m_setup, m_rig.status, 2, 0, 0, 0, index));
    EXPECT_EQ(m_res.GetCount(), 2);
}

TEST_F(ResTest, FullStoreRefusesAndRoundTrips) {
    for (int i = 0; i < RES_CAPACITY; ++i) {
        // The keys differ for each i, for example i = 7 gives winding 1, tap 2, phase 1, so no add
        // can replace an earlier record. The first one has a resistance of 0, which is a valid
        // value and not the undefined marker.
        ASSERT_TRUE(Add(i % 3, i / 3, i % 3, static_cast<float>(i), 1000 + i));
    }
    EXPECT_FALSE(Add(0, 999, 0, 1.0f));
    EXPECT_EQ(m_res.GetRecord(RES_CAPACITY - 1).m_fResistance, RES_CAPACITY - 1.0f);

    const std::string bytes = m_files.Write([&](CMyBinFile& f) { return m_res.Store(f); });
    // This store has no status, so loading into it cannot touch the present flag checked at the
    // end. The round trip is compared by bytes, which covers the records without a field list.
    CMeasDataRes other{nullptr};
    ASSERT_TRUE(m_files.Read(bytes, [&](CMyBinFile& f) { return other.Load(f); }));
    EXPECT_EQ(other.GetCount(), RES_CAPACITY);
    EXPECT_EQ(m_files.Write([&](CMyBinFile& f) { return other.Store(f); }), bytes);
    EXPECT_TRUE(m_rig.Present(RES_APP));
}

TEST_F(ResTest, RecordBytesAsTheFileHoldsThem) {
    ClearProbes();
    SetProbe(1, 2, 21.5f, true);
    m_setup.SetTempManInput(0);
    ASSERT_TRUE(Add(1, 4, 2, 0.125f, 7));
    m_res.GetRecord(0).m_strDescription = L"HV/4";
    // After the record count come the time in two halves, winding, tap, phase, description,
    // current, mean temperature, resistance and manual temperature. The probe block holds a float
    // just for the probes in its mask; group 1 channel 2 is bit 1 * 8 + 2 = 10.
    const std::string expected = RecordBytes()
                                     .Word(1)
                                     .Dword(1)
                                     .Dword(7)
                                     .Dword(0)
                                     .Dword(1)
                                     .Dword(4)
                                     .Dword(2)
                                     .Text(L"HV/4")
                                     .Float(2.5f)
                                     .Float(21.5f)
                                     .Float(0.125f)
                                     .Float(NO_VALUE_FLOAT)
                                     // the probe block: version, mask with group 1 channel 2
                                     .Word(1)
                                     .Dword(1u << 10)
                                     .Float(21.5f)
                                     .Get();
    EXPECT_EQ(m_files.Write([&](CMyBinFile& f) { return m_res.Store(f); }), expected);
    // A probe block of another version is damage: the load fails, the store stays.
    std::string damaged = expected;
    // The probe block ends the data and is 2 + 4 + 4 = 10 bytes long, so this is the low byte of
    // its version word.
    damaged[expected.size() - 10] = 2;
    EXPECT_FALSE(m_files.Read(damaged, [&](CMyBinFile& f) { return m_res.Load(f); }));
    EXPECT_EQ(m_res.GetRecord(0).m_strDescription, L"HV/4");
    ASSERT_TRUE(m_files.Read(expected, [&](CMyBinFile& f) { return m_res.Load(f); }));
    EXPECT_EQ(m_res.GetRecord(0).m_afSensor[10], 21.5f);
    EXPECT_FALSE(m_rig.Present(RES_APP));
}

TEST_F(ResTest, ClassicResistorsShareTheSnapshot) {
    ClearProbes();
    SetProbe(0, 0, 10.0f, true);
    m_res.SetLiveValue(CMeasDataRes::LIVE_SOURCE_I, 1.5f);
    for (int ch = 0; ch < 3; ++ch) {
        m_res.SetLiveValue(CMeasDataRes::LIVE_SECOND_R0 + ch, 1.0f + ch);
    }
    // A single stamp covers the three resistors. Probe and source current change after the first
    // add, yet the later records must still get 10 degrees and 1.5 A, so that readings taken
    // together carry the same conditions. Their resistances come from their own channels.
    m_res.StampTime();
    int index = -1;
    ASSERT_TRUE(m_res.AddRecordByName(m_setup, m_rig.status, 0, L"R1", index));
    SetProbe(0, 0, 90.0f, true);
    m_res.SetLiveValue(CMeasDataRes::LIVE_SOURCE_I, 7.0f);
    ASSERT_TRUE(m_res.AddRecordByName(m_setup, m_rig.status, 1, L"R2", index));
    ASSERT_TRUE(m_res.AddRecordByName(m_setup, m_rig.status, 2, L"R3", index));
    ASSERT_EQ(m_res.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const CResRecord& r = m_res.GetRecord(i);
        // Named records have no winding, and the phase field holds the channel instead.
        EXPECT_EQ(r.m_nWinding, -1);
        EXPECT_EQ(r.m_nPhase, i);
        EXPECT_EQ(r.m_fMeanTemp, 10.0f);
        EXPECT_EQ(r.m_fCurrent, 1.5f);
        EXPECT_EQ(r.m_fResistance, 1.0f + i);
    }
    // Adding by name also leaves the mean temperature in LIVE_NAMED_TEMP, which
    // TempSource::LastNamed reads later.
    EXPECT_EQ(m_res.GetLiveValue(CMeasDataRes::LIVE_NAMED_TEMP), 10.0f);
    EXPECT_FALSE(m_rig.Present(RES_APP));
    EXPECT_EQ(m_res.FindRecordByName(L"R2"), 1);
    EXPECT_EQ(m_res.FindRecordByName(L"r2"), -1);
}

TEST_F(ResTest, StepTap) {
    m_dut.SetTapChanger(0, true);
    // 17 taps, the ninth nominal, the fourth not approachable.
    dut_test::NameTaps(m_dut, 0, {0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    m_setup.SetTapControlWinding(0);
    constexpr TapDirection kUp = TapDirection::Up;
    constexpr TapDirection kDown = TapDirection::Down;
    struct Step {
        TapDirection direction;
        int tap;
        bool result;
    };
    struct Case {
        int selection;
        int start;
        std::vector<Step> steps;
    };
    // Selection 1 visits first, nominal and last tap: 0, 8, 16. Selection 2 walks the range in
    // single steps and passes over the unapproachable tap 3, going from 2 to 4. Selection 0 does
    // not move. A failed step at an end leaves the tap one outside, at 17, -1 or 1, so it must not
    // be used after a false result.
    const Case cases[] = {
        {1, 0, {{kUp, 8, true}, {kUp, 16, true}, {kUp, 17, false}}},
        {1, 16, {{kDown, 8, true}, {kDown, 0, true}, {kDown, -1, false}}},
        {2, 2, {{kUp, 4, true}, {kDown, 2, true}, {kDown, 1, false}}},
        {0, 5, {{kUp, 5, false}}},
    };
    // This range limits selection 2 alone; selection 1 still reaches taps 0 and 16.
    m_setup.SetAllTapsFrom(2);
    m_setup.SetAllTapsTo(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        m_setup.SetTapSelection(c.selection);
        m_res.SequenceTap().SetTap(c.start);
        for (const Step& s : c.steps) {
            EXPECT_EQ(m_res.SequenceTap().StepTap(m_dut, m_setup, s.direction), s.result);
            EXPECT_EQ(m_res.SequenceTap().GetTap(), s.tap);
        }
    }
}

TEST_F(ResTest, SortByTimeOrDescription) {
    for (const auto& [name, time] :
         {std::pair{L"b", 30}, std::pair{L"a", 10}, std::pair{L"c", 20}, std::pair{L"a", 5}}) {
        // The time doubles as the tap, so the two records named "a" have different keys and
        // neither can replace the other.
        ASSERT_TRUE(Add(0, time, 0, 1.0f, time));
        m_res.GetRecord(m_res.GetCount() - 1).m_strDescription = name;
    }
    m_res.SortRecords(0);
    EXPECT_EQ(m_res.GetRecord(0).m_time, 5);
    EXPECT_EQ(m_res.GetRecord(3).m_time, 30);
    // Both "a" records are already in time order from the first sort, 5 before 10, and this sort
    // has to preserve that.
    m_res.SortRecords(1);
    std::wstring order;
    for (int i = 0; i < 4; ++i) {
        order += m_res.GetRecord(i).m_strDescription;
    }
    EXPECT_EQ(order, L"aabc");
    EXPECT_EQ(m_res.GetRecord(0).m_time, 5);  // equal neighbours keep their order
    m_res.SortRecords(2);
    EXPECT_EQ(m_res.GetRecord(0).m_time, 5);
}

TEST_F(ResTest, ExportLinesFieldByField) {
    ClearProbes();
    SetProbe(0, 0, 20.0f, true);
    ASSERT_TRUE(Add(0, 0, 0, 10.0f, 1000));
    m_res.GetRecord(0).m_strDescription = L"HV/A-N";
    m_setup.SetTempRef(75.0f);
    const std::wstring time = FormatDateTime(1000);

    m_setup.SetTempCorrection(0);
    std::vector<std::wstring> lines;
    m_res.ExportCsv(lines, Context());
    // With correction off the last field stays empty, but its tab is still written, so rows have
    // the same number of fields in both settings.
    EXPECT_EQ(lines, (std::vector<std::wstring>{
                         L"***** Resistance Measurement *****\t",
                         L"Time\tDescription\tCurrent [A]\tTemperature [\u00B0C]\tResistance "
                         L"[\u03A9]\t\t",
                         time + L"\tHV/A-N\t2.50\t20.0\t10.000\t\t", L""}));

    m_setup.SetTempCorrection(1);
    lines.clear();
    m_res.ExportCsv(lines, Context());
    // Correction adds a line with the reference temperature after the title, which moves the
    // headings to index 2 and the record to index 3. The last field is now 10 * 310 / 255 =
    // 12.157.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], L"Correction Temperature\t" + m_setup.FormatTempRef(false, false) + L"\t");
    EXPECT_EQ(lines[3], time + L"\tHV/A-N\t2.50\t20.0\t10.000\t12.157\t");
}

class ResXmlTest : public ResTest {
protected:
    // Parses the text and hands the Measurement node to ReadXml, so the test documents need that
    // element around the records.
    void Import(std::string_view xml) {
        dut_test::ReadXmlDocument(
            xml, [this](XmlNode measurement) { m_res.ReadXml(measurement); },
            dut_test::XmlFrom::Measurement);
    }
};

TEST_F(ResXmlTest, RecordsOfAnOldFile) {
    // The two digits of a TS attribute are group and channel: TS17 is group 1 channel 7, index 15.
    // TS06 is group 0 channel 6, which is skipped, so its slot stays undefined.
    Import(R"(<Test><Measurement><Resistance>
        <R A00="2018-11-16 10:12:44" A01="0" A02="3" A03="1" A04="HV/3/B-N" A05="5" A06="23.5"
           A07="0.0125" TM="22" TS00="21" TS17="25" TS06="99"/>
        <R A04="R1" A01="-1" A03="0"/>
        </Resistance></Measurement></Test>)");
    ASSERT_EQ(m_res.GetCount(), 1);  // the second has no time
    const CResRecord& r = m_res.GetRecord(0);
    EXPECT_EQ(FormatDateTime(r.m_time), L"2018-11-16 10:12:44");
    EXPECT_EQ(r.m_nWinding, 0);
    EXPECT_EQ(r.m_nTap, 3);
    EXPECT_EQ(r.m_nPhase, 1);
    EXPECT_EQ(r.m_strDescription, L"HV/3/B-N");
    EXPECT_EQ(r.m_fCurrent, 5.0f);
    EXPECT_EQ(r.m_fMeanTemp, 23.5f);
    EXPECT_EQ(r.m_fResistance, 0.0125f);
    EXPECT_EQ(r.m_fManualTemp, 22.0f);
    EXPECT_EQ(r.m_afSensor[0], 21.0f);
    EXPECT_EQ(r.m_afSensor[15], 25.0f);
    EXPECT_EQ(r.m_afSensor[6], NO_VALUE_FLOAT);
    // The record without a time is still written to its slot, though the count leaves it out. Its
    // missing A07 gives an undefined resistance.
    EXPECT_EQ(m_res.GetRecord(1).m_strDescription, L"R1");
    EXPECT_EQ(m_res.GetRecord(1).m_fResistance, NO_VALUE_FLOAT);
    EXPECT_TRUE(m_rig.Present(RES_APP));

    Import(R"(<Test><Measurement><Resistance><R A00="2018-11-16 10:12:44" A01="-1"/>
        </Resistance></Measurement></Test>)");
    // An import replaces the earlier records; appending would give 2. A record with winding -1
    // does not set the present flag.
    EXPECT_EQ(m_res.GetCount(), 1);
    EXPECT_FALSE(m_rig.Present(RES_APP));
}

}  // namespace

namespace {

class ResPrintTest : public dut_test::PrintTest<ResTest> {
protected:
    void Name(int i, std::wstring_view name) { m_res.GetRecord(i).m_strDescription = name; }
};

// Builds printer control bytes from numbers, because a zero byte inside a plain string literal
// would end the string early.
std::string Esc(std::initializer_list<int> values) {
    return dut_test::Bytes(values);
}

// Per (winding, phase) only the latest record at the winding's current tap.
TEST_F(ResPrintTest, LatestRecordPerWindingAndPhaseAtTheCurrentTap) {
    m_dut.SetTapChanger(0, true);
    dut_test::NameTaps(m_dut, 0, {0, 1, 0});
    m_rig.names.tapWinding = 0;
    m_rig.status.SetTap(0, 1);
    m_setup.SetTempCorrection(0);
    // Overwriting must be off here, otherwise the second add would replace the first and there
    // would be no older record to leave out.
    m_setup.SetOverwriteRes(0);
    ClearProbes();
    m_setup.SetTempManInput(0);
    ASSERT_TRUE(Add(0, 1, 0, 1.0f, 1));
    ASSERT_TRUE(Add(0, 1, 0, 2.0f, 2));
    ASSERT_TRUE(Add(0, 2, 1, 3.0f, 3));
    ASSERT_TRUE(Add(1, 0, 0, 4.0f, 4));
    for (int i = 0; i < 4; ++i) {
        Name(i, L"R" + std::to_wstring(i));
    }
    m_res.Print(m_printer, false, Context(), m_rig.status);
    // The literal is split after \xF8 because the following C is a hex digit and would be read as
    // part of the escape.
    const std::string head = Esc({0x1B, '!', 0, 0x1B, 'G', 0x1B, '-', 1}) +
                             "RESISTANCE MEASUREMENT\r" +
                             Esc({0x1B, 'H', 0x1B, '-', 0, 0x1B, 'J', 8, 0x1B, '!', 2}) +
                             "  Desc.     I[A]  T[\xF8"
                             "C]  R[\xEA]\r" +
                             Esc({0x1B, 'D', 24});
    // R0 is older than R1 with the same keys, and R2 lies at tap 2 while winding 0 stands at tap
    // 1, so neither is printed. R3 is the sole record of winding 1. With no active probe and no
    // manual input the temperature column shows the placeholder.
    EXPECT_EQ(Captured(), head + "R1          2.50  --.-  2.0000\r" +
                              "R3          2.50  --.-  4.0000\r" + Esc({0x1B, 'J', 16}));
}

}  // namespace
