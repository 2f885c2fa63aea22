/*
 * Takes the temperature rise store through its life: sensor readings become means per position,
 * means become gradients, and samples collect in data sets that are saved, imported from XML,
 * exported and printed. StartRecord opens a data set; the elapsed time and the pending means are
 * then set before AddSample, which takes both as they stand. Step counts act on the data set
 * chosen by m_nDataSet. Derived fixtures add file and XML access to the same store and status rig,
 * whose data flag reacts differently to recording, loading and importing.
 */
#include "testrecord/MeasDataRis.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "foundation/DateTimeText.h"
#include "foundation/LangText.h"
#include "foundation/MyBinFile.h"
#include "foundation/NoValue.h"
#include "foundation/SerialPrinter.h"
#include "testkit/StatusRig.h"
#include "testrecord/SetupData.h"
#include "tests/testrecord/DutTestSupport.h"
#include "tests/testrecord/TempStoreTestSupport.h"

namespace {

using temp_store_test::Fields;
using temp_store_test::SetSensor;

constexpr float kNo = NO_VALUE_FLOAT;
constexpr int64_t kStart = 1'700'000'000;

// Positions of the means: Ambient, Oil, Rad. Top, Rad. Bot., Winding, Core, Others, Oil Top.
PositionMeans Means(float ambient, float oil) {
    // Oil is repeated as the last entry because Oil Top equals Oil when Rad. Top has no mean.
    // SetPendingMeans reads just the first seven entries; the store derives the eighth itself.
    return {ambient, oil, kNo, kNo, kNo, kNo, kNo, oil};
}

// The store is given the address of the rig's status, so m_rig stands before m_store: members are
// constructed in declaration order and destroyed in reverse.
class MeasDataRisTest : public ::testing::Test {
protected:
    // Appends a sample at `elapsed` seconds with the given means.
    void Add(int set, uint32_t elapsed, const PositionMeans& means) {
        m_readings.fill(kNo);
        m_readings[0] = means[0];
        m_store.SetElapsedMs(elapsed * 1000);
        SetPendingMeans(means);
        ASSERT_TRUE(m_store.AddSample(set, kStart));
    }
    // The pending means come from the sensors: one sensor per position that has a mean.
    void SetPendingMeans(const PositionMeans& means) {
        CSetupData settings;
        ProbeValues temps{};
        temps.fill(kNo);
        // Group 1, channels 0 to 6, feeds the seven measured positions. Sensor entries count
        // positions from 1 and the means array from 0, so Oil is p = 1 here and position 2 in the
        // entry.
        for (int p = 0; p < 7; ++p) {
            if (IsDefinedFloat(means[p])) {
                SetSensor(settings, 1, p, p + 1);
                temps[PROBE_CHANNELS + p] = means[p];
            }
        }
        m_store.ComputeMeanTemperatures(settings, temps);
    }

    temp_store_test::Environment m_env;
    store_test::StatusRig m_rig;
    CMeasDataRis m_store{&m_rig.status};
    ProbeValues m_readings{};
};

// Readings are indexed group x 8 + channel, so group 2 channel 7 is 23. Oil has the readings 50
// and 54, giving (50 + 54) / 2 = 52; counting the disabled sensor's 99 as well would give about
// 67.7.
TEST_F(MeasDataRisTest, MeansPerPositionFromTheEnabledSensorsOnly) {
    CSetupData settings;
    ProbeValues temps{};
    temps.fill(kNo);
    SetSensor(settings, 0, 0, 1);  // Ambient 20
    SetSensor(settings, 0, 1, 2);  // Oil 50 and 54
    SetSensor(settings, 2, 7, 2);
    settings.SetSensor(1, 3, SensorEntry{0, L"off", 2});  // disabled: its 99 does not count
    SetSensor(settings, 3, 0, 9);                         // no position: counts nowhere
    SetSensor(settings, 3, 1, 6);                         // Core without reading
    temps[0] = 20.0f;
    temps[1] = 50.0f;
    temps[2 * 8 + 7] = 54.0f;
    temps[1 * 8 + 3] = 99.0f;
    temps[3 * 8 + 0] = 70.0f;
    m_store.ComputeMeanTemperatures(settings, temps);
    const PositionMeans& m = m_store.GetPendingMeans();
    EXPECT_EQ(m[0], 20.0f);
    EXPECT_EQ(m[1], 52.0f);
    EXPECT_EQ(m[5], kNo) << "a sensor without reading";
    EXPECT_EQ(m[MEAN_OIL_TOP], 52.0f) << "Oil alone gives Oil Top";
    EXPECT_EQ(m_store.GetPendingReadings()[1 * 8 + 3], kNo);
    EXPECT_FALSE(m_store.IsReadingValid(1 * 8 + 3));
    EXPECT_TRUE(m_store.IsReadingValid(3 * 8 + 0));

    // Oil Top is the average of Oil and Rad. Top, (50 + 40) / 2 = 45. It falls back to whichever
    // of the two exists and has no value when both are missing.
    struct Case {
        float oil, radTop, oilTop;
    };
    for (const Case c : {Case{50.0f, 40.0f, 45.0f}, Case{kNo, 40.0f, 40.0f},
                         Case{50.0f, kNo, 50.0f}, Case{kNo, kNo, kNo}}) {
        CSetupData s;
        temps.fill(kNo);
        SetSensor(s, 0, 0, 2);
        SetSensor(s, 0, 1, 3);
        temps[0] = c.oil;
        temps[1] = c.radTop;
        m_store.ComputeMeanTemperatures(s, temps);
        EXPECT_EQ(m_store.GetPendingMeans()[MEAN_OIL_TOP], c.oilTop) << c.oil << " " << c.radTop;
    }
}

// Gradients by hand: (P(j) - P(ref)) - (Ambient(j) - Ambient(ref)), times 3600 / t within the
// first hour; ref the earliest sample at most 3600 s older.
TEST_F(MeasDataRisTest, GradientsAgainstHandComputedValues) {
    struct Sample {
        uint32_t t;
        float ambient, oil;
    };
    struct Case {
        const char* name;
        std::vector<Sample> samples;
        float oilGradient;
    };
    // At 7200 s the reference is the sample at 3600 s, so 56 - 53 = 3 stands unscaled; a limit
    // that left out exactly 3600 s would take the sample at 4800 s and give 2. The sample at 4000
    // s has no predecessor within the hour, serves as its own reference and yields 0. Two samples
    // at 0 s would need a division by zero, so the result is no value.
    const std::vector<Case> cases = {
        {"first sample has none", {{0, 20.0f, 50.0f}}, kNo},
        {"600 s: (2.0 - 0.5) x 3600 / 600", {{0, 20.0f, 50.0f}, {600, 20.5f, 52.0f}}, 9.0f},
        {"ambient missing counts as no rise", {{0, kNo, 50.0f}, {1800, 21.0f, 51.0f}}, 2.0f},
        {"oil missing at the reference", {{0, 20.0f, kNo}, {600, 20.0f, 52.0f}}, kNo},
        {"exactly 3600 s older is within the hour, no scaling",
         {{0, 20.0f, 50.0f},
          {1200, 20.0f, 51.0f},
          {2400, 20.0f, 52.0f},
          {3600, 20.0f, 53.0f},
          {4800, 20.0f, 54.0f},
          {6000, 20.0f, 55.0f},
          {7200, 20.0f, 56.0f}},
         3.0f},
        {"interval above an hour: its own reference",
         {{0, 20.0f, 50.0f}, {4000, 20.0f, 60.0f}},
         0.0f},
        {"a later sample at 0 s has no time to scale by",
         {{0, 20.0f, 50.0f}, {0, 20.0f, 52.0f}},
         kNo},
    };
    CSetupData settings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restarting data set 0 has to discard the samples of the case before, otherwise `last`
        // would point at an old sample.
        ASSERT_TRUE(m_store.StartRecord(0, settings));
        for (const Sample& s : c.samples) {
            Add(0, s.t, Means(s.ambient, s.oil));
        }
        const int last = static_cast<int>(c.samples.size()) - 1;
        const CRisSample& sample = m_store.GetSample(0, last);
        // Gradients have six slots against eight means. Ambient has none of its own, so Oil sits
        // at 0 and Rad. Top at 1, one below their places among the means, and Oil Top comes last
        // at 5.
        EXPECT_FLOAT_EQ(sample.afGradient[0], c.oilGradient);
        EXPECT_FLOAT_EQ(sample.afGradient[5], c.oilGradient) << "Oil Top follows Oil here";
        EXPECT_EQ(sample.afGradient[1], kNo) << "Rad. Top has no mean";
        EXPECT_FLOAT_EQ(m_store.GetPendingGradients()[0], c.oilGradient);
    }
}

TEST_F(MeasDataRisTest, DataSetsStartFillAndStopAtTheirCapacity) {
    CSetupData settings;
    settings.SetTemperatureRiseInterval(60);
    settings.SetStep1Time(2.0f);
    settings.SetDeltaT(0.5f);
    SetSensor(settings, 1, 2, 2, L"oil");
    EXPECT_EQ(m_store.GetCount(), 0);
    ASSERT_TRUE(m_store.StartRecord(3, settings));
    EXPECT_EQ(m_store.GetCount(), 0) << "used from its first sample";
    const CRisDataSet& set = m_store.GetRecord(3);
    EXPECT_EQ(set.nInterval, 60);
    EXPECT_EQ(set.fStep1Time, 2.0f);
    EXPECT_EQ(set.aSensors[1 * 8 + 2].Description, L"oil");
    for (int j = 0; j < RIS_SAMPLES; ++j) {
        m_store.SetElapsedMs(static_cast<uint32_t>(j) * 60'000u);
        ASSERT_TRUE(m_store.AddSample(3, kStart + j));
    }
    EXPECT_EQ(set.nStartTime, kStart) << "stamped by the first sample only";
    EXPECT_EQ(set.aSamples[499].nNumber, 500);
    EXPECT_FALSE(m_store.AddSample(3, kStart)) << "the 501st sample is refused";
    EXPECT_EQ(m_store.GetSampleCount(3), RIS_SAMPLES);
    EXPECT_EQ(m_store.GetCount(), 1) << "used data sets need not stand together";
    EXPECT_FALSE(m_rig.Present(RIS_APP_ID)) << "a live recording does not set the flag";

    // SetStep1Count takes no index: it works on the data set selected in m_nDataSet and notes its
    // current number of samples as the end of the step.
    m_store.m_nDataSet = 3;
    m_store.SetStep1Count();
    EXPECT_EQ(set.nStep1Count, 500);
    EXPECT_EQ(m_store.FormatSampleCount(3), L"500 / 500");
    EXPECT_EQ(m_store.FormatRecordNumber(), L"4 / 6");
    // Shown are the last sample's time and the time of a full data set, in hours and minutes. A
    // full one spans 499 intervals, since its first sample is at 0: 499 x 60 s = 29,940 s = 08:19.
    // The empty data set uses the interval passed in: 499 x 10 s = 4990 s = 01:23, seconds
    // dropped.
    EXPECT_EQ(m_store.FormatElapsedTime(3, 10), L"08:19 / 08:19");
    EXPECT_EQ(m_store.FormatElapsedTime(0, 10), L"00:00 / 01:23") << "settings' interval";
    EXPECT_EQ(m_store.GetSampleCount(6), 0);
    EXPECT_EQ(m_store.GetSampleCount(-1), 0);

    m_store.ClearSample(3, 2);
    EXPECT_EQ(m_store.GetSampleCount(3), 2) << "counted up to the first unused sample";
    EXPECT_FALSE(m_store.DeleteRecord(6));
    EXPECT_FALSE(m_store.DeleteRecord(0));
    EXPECT_TRUE(m_store.DeleteRecord(3));
    EXPECT_EQ(m_store.GetCount(), 0);
    EXPECT_EQ(set.aSensors[1 * 8 + 2].Description, L"oil") << "the sensor table stays";
}

TEST_F(MeasDataRisTest, GradientTexts) {
    struct Case {
        float v;
        bool raw;
        const wchar_t* text;
    };
    // Decimals shrink as the size grows, whatever the sign: two for 9 and -1.234, one for 45.67,
    // none for 123.4. `raw` leaves out the unit, and a missing value has no unit in either form.
    for (const Case c :
         {Case{kNo, true, L"--.-"}, Case{kNo, false, L"--.-"}, Case{9.0f, true, L"9.00"},
          Case{-1.234f, true, L"-1.23"}, Case{45.67f, true, L"45.7"}, Case{123.4f, true, L"123"},
          Case{12345.0f, true, L"12345"}, Case{0.5f, false, L"0.50 \u00B0C/h"}}) {
        EXPECT_EQ(CMeasDataRis::FormatGradient(c.v, c.raw), c.text) << c.v;
    }
}

// An empty store, as the block of a test file: version 1, count 6, then six empty data sets.
std::string EmptyBlock() {
    // Version and count take 2 + 4 = 6 bytes. An empty data set adds 34 bytes of fields, 30 sensor
    // entries of 5 bytes and a 4-byte sample count, 188 in all, so the block has 6 + 6 x 188 =
    // 1134 bytes.
    dut_test::RecordBytes b;
    b.Word(1).Dword(6);
    for (uint32_t i = 0; i < 6; ++i) {
        b.Dword(i).Dword(0).Dword(0).Word(0).Dword(0).Dword(0).Dword(0).Dword(0).Dword(0);
        for (int s = 0; s < 30; ++s) {
            b.Byte(0).Text(L"").Word(0);
        }
        b.Dword(0);
    }
    return b.Get();
}

class MeasDataRisFileTest : public MeasDataRisTest {
protected:
    std::string Write(const CMeasDataRis& store) {
        return m_files.Write([&](CMyBinFile& f) { return store.Store(f); });
    }
    bool Read(CMeasDataRis& store, const std::string& bytes) {
        return m_files.Read(bytes, [&](CMyBinFile& f) { return store.Load(f); });
    }
    // Fills every data set to capacity with varied values.
    void FillAll() {
        CSetupData settings;
        for (int g = 0; g < 4; ++g) {
            for (int c = 0; c < 8; ++c) {
                SetSensor(settings, g, c, 1 + (g + c) % 7, L"s" + std::to_wstring(g * 8 + c));
            }
        }
        ProbeValues temps{};
        for (int i = 0; i < RIS_DATA_SETS; ++i) {
            ASSERT_TRUE(m_store.StartRecord(i, settings));
            for (int j = 0; j < RIS_SAMPLES; ++j) {
                for (int k = 0; k < PROBE_VALUES; ++k) {
                    // Values vary with data set, sample and reading: i = 2, j = 3, k = 4 gives
                    // 26.03. Reading 5 is missing in samples 0, 3, 6 and so on, which sends the
                    // no-value marker through the file too.
                    temps[k] = (k == 5 && j % 3 == 0) ? kNo : 20.0f + 0.01f * j + k + i;
                }
                m_store.ComputeMeanTemperatures(settings, temps);
                m_store.SetElapsedMs(static_cast<uint32_t>(j) * 30'000u);
                ASSERT_TRUE(m_store.AddSample(i, kStart + i));
            }
        }
    }

    dut_test::DutFiles m_files;
};

TEST_F(MeasDataRisFileTest, EmptyStoreWritesSixEmptyDataSets) {
    EXPECT_EQ(Write(m_store), EmptyBlock());
    CMeasDataRis loaded;
    EXPECT_TRUE(Read(loaded, EmptyBlock()));
    EXPECT_EQ(loaded.GetCount(), 0);
}

TEST_F(MeasDataRisFileTest, FullStoreRoundTripsByteForByte) {
    FillAll();
    const std::string bytes = Write(m_store);
    // Recording does not set the flag, so it is raised by hand; otherwise the check after loading
    // would pass without Load having cleared it.
    m_rig.status.SetDataPresent(RIS_APP_ID, true);
    CMeasDataRis loaded{&m_rig.status};
    ASSERT_TRUE(Read(loaded, bytes));
    EXPECT_FALSE(m_rig.Present(RIS_APP_ID)) << "a loaded test has taken no result yet";
    EXPECT_EQ(loaded.GetCount(), RIS_DATA_SETS);
    EXPECT_EQ(loaded.GetSampleCount(5), RIS_SAMPLES);
    EXPECT_EQ(loaded.GetSample(2, 3).afReading[5], kNo);
    EXPECT_EQ(loaded.GetRecord(4).aSensors[9].Description, L"s9");
    EXPECT_EQ(Write(loaded), bytes);
}

TEST_F(MeasDataRisFileTest, DamagedBlocksAreRefusedAndChangeNothing) {
    CSetupData settings;
    ASSERT_TRUE(m_store.StartRecord(1, settings));
    Add(1, 0, Means(20.0f, 50.0f));
    Add(1, 60, Means(20.0f, 51.0f));
    const std::string good = Write(m_store);
    // Offsets: version 2, count 4, data set 0 is 188 bytes, data set 1 starts at 194; its sample
    // count follows its 184 bytes of fields and sensor entries.
    const size_t sampleCount = 6 + 188 + 184;
    // The offset is 378. This check ties it to the layout: when a field is added, it fails here
    // instead of letting the 501 case change some other bytes.
    ASSERT_EQ(good[sampleCount], 2);

    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string version2 = good;
    version2[0] = 2;
    std::string sevenSets = good;
    sevenSets[2] = 7;
    std::string manySamples = good;
    manySamples[sampleCount] = static_cast<char>(0xF5);
    manySamples[sampleCount + 1] = 0x01;  // 501
    // The first cut takes the last 7 bytes: the 4-byte count of the empty data set 5 and the end
    // of its last sensor entry. The second leaves the version and half of the 4-byte count.
    for (const Case& c : {Case{"version 2", version2}, Case{"seven data sets", sevenSets},
                          Case{"501 samples", manySamples},
                          Case{"cut in a sample", good.substr(0, good.size() - 7)},
                          Case{"cut in the count", good.substr(0, 4)}}) {
        SCOPED_TRACE(c.name);
        CMeasDataRis other;
        // A good block is loaded first so that the refused one has something to overwrite; equal
        // bytes afterwards show that no partial result stays behind.
        ASSERT_TRUE(Read(other, good));
        EXPECT_FALSE(Read(other, c.bytes));
        EXPECT_EQ(other.GetCount(), 1);
        EXPECT_EQ(other.GetSampleCount(1), 2);
        EXPECT_EQ(Write(other), good);
    }
}

class MeasDataRisXmlTest : public MeasDataRisTest {
protected:
    void Import(std::string_view document) {
        dut_test::ReadXmlDocument(document, [this](XmlNode root) { m_store.ReadXml(root); });
    }
};

TEST_F(MeasDataRisXmlTest, CurrentLayout) {
    // Attributes A02 to A09 hold the eight means and A10 to A15 the six gradients. In Index and TS
    // the two digits are group and channel, so 12 is 1 x 8 + 2 = 10 in the arrays, and 48 lies
    // outside the table. Measured has an A15 attribute here, which the older layout below lacks.
    Import(R"(<Measurement><TemperatureRise>
      <D DataSet="0" Time="2023-05-06 07:08:09" Interval="60" Step1Time="2" Step2Time="1.5"
         DeltaT="0.5" Step1Count="1" Step2Count="0">
        <Sensors><S Index="0" Act="T" Value="1">amb</S><S Index="12" Act="T" Value="2">oil</S>
                 <S Index="48" Act="T" Value="3">skipped</S></Sensors>
        <Measured A15="">
          <M A00="0" A01="1" A02="20" A03="50" A04="45" A05="44" A06="60" A07="30" A08="21"
             A09="47.5" A10="1" A11="2" A12="3" A13="4" A14="5" A15="6" TS00="20" TS12="50"/>
          <M A00="60" A01="2"/>
        </Measured>
      </D></TemperatureRise></Measurement>)");
    ASSERT_EQ(m_store.GetCount(), 1);
    const CRisDataSet& set = m_store.GetRecord(0);
    EXPECT_EQ(set.nStartTime, ParseDateTime(L"2023-05-06 07:08:09"));
    EXPECT_EQ(set.nInterval, 60);
    EXPECT_EQ(set.fStep2Time, 1.5f);
    EXPECT_EQ(set.nStep1Count, 1);
    EXPECT_EQ(set.aSensors[1 * 8 + 2].Description, L"oil");
    EXPECT_EQ(set.aSensors[1 * 8 + 2].Position, 2);
    EXPECT_EQ(m_store.GetSampleCount(0), 2);
    const CRisSample& s = set.aSamples[0];
    EXPECT_EQ(s.afMean, (PositionMeans{20, 50, 45, 44, 60, 30, 21, 47.5f}));
    EXPECT_EQ(s.afGradient, (RisGradients{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(s.afReading[0], 20.0f);
    EXPECT_EQ(s.afReading[10], 50.0f) << "TS12 is group 1 channel 2";
    EXPECT_EQ(set.aSamples[1].afMean[0], kNo);
    EXPECT_TRUE(m_rig.Present(RIS_APP_ID));
}

TEST_F(MeasDataRisXmlTest, OlderLayoutAndTheSixDataSetLimit) {
    std::string doc = "<Measurement><TemperatureRise>";
    // Here A06 holds the seventh mean, A08 Oil Top and A09 the Oil Top gradient. The values in
    // A07, A10 and A12 must not turn up among the means or gradients.
    doc += R"(<D Time="2023-05-06 07:08:09"><Measured><M A00="0" A01="1" A02="20" A03="50"
        A04="45" A05="44" A06="21" A07="99" A08="47.5" A09="1.5" A10="7" A12="8"/></Measured></D>)";
    for (int i = 1; i < 8; ++i) {
        doc += R"(<D Time="2023-05-06 07:08:09"/>)";
    }
    doc += "</TemperatureRise></Measurement>";
    Import(doc);
    EXPECT_EQ(m_store.GetCount(), 6) << "eight data sets, the first six taken";
    const CRisSample& s = m_store.GetSample(0, 0);
    EXPECT_EQ(s.afMean, (PositionMeans{20, 50, 45, 44, kNo, kNo, 21, 47.5f}));
    EXPECT_EQ(s.afGradient, (RisGradients{kNo, kNo, kNo, kNo, kNo, 1.5f}));
    EXPECT_EQ(m_store.GetSampleCount(1), 0);
    EXPECT_TRUE(m_rig.Present(RIS_APP_ID));
}

TEST_F(MeasDataRisXmlTest, NoSampleLeavesTheFlagAndAMissingTimeEndsTheSamples) {
    Import(R"(<Measurement><TemperatureRise><D Time="2023-05-06 07:08:09"/>
        </TemperatureRise></Measurement>)");
    EXPECT_EQ(m_store.GetCount(), 1);
    EXPECT_FALSE(m_rig.Present(RIS_APP_ID));
    // The second M has no A00, the elapsed time, so reading stops there and the third M is not
    // taken either: one sample, not two.
    Import(R"(<Measurement><TemperatureRise><D Time="2023-05-06 07:08:09"><Measured A15="">
        <M A00="0"/><M A01="2"/><M A00="120"/></Measured></D></TemperatureRise></Measurement>)");
    EXPECT_EQ(m_store.GetSampleCount(0), 1);
    Import("<Measurement/>");
    EXPECT_EQ(m_store.GetCount(), 0);
}

TEST_F(MeasDataRisTest, ExportSectionFieldByField) {
    std::vector<std::wstring> lines;
    m_store.ExportCsv(lines);
    ASSERT_EQ(lines.size(), 2u) << "banner and empty line only";
    EXPECT_EQ(lines[1], L"");

    CSetupData settings;
    settings.SetTemperatureRiseInterval(60);
    settings.SetStep1Time(2.0f);
    settings.SetStep2Time(1.5f);
    settings.SetDeltaT(0.25f);
    SetSensor(settings, 0, 0, 1, L"amb");
    SetSensor(settings, 1, 2, 2, L"oil");
    ASSERT_TRUE(m_store.StartRecord(1, settings));
    ProbeValues temps{};
    temps.fill(kNo);
    temps[0] = 20.0f;
    for (const int t : {0, 600}) {
        temps[10] = 50.0f + static_cast<float>(t) / 300.0f;
        m_store.ComputeMeanTemperatures(settings, temps);
        m_store.SetElapsedMs(static_cast<uint32_t>(t) * 1000u);
        ASSERT_TRUE(m_store.AddSample(1, kStart));
    }
    m_store.m_nDataSet = 1;
    m_store.SetStep2Count();
    lines.clear();
    m_store.ExportCsv(lines);
    ASSERT_EQ(lines.size(), 1u + 1u + 3u + 2u + 1u);
    EXPECT_EQ(lines[0], MakeBannerFromId(6100, 0) + L"\t");

    const std::vector<std::wstring> heading = Fields(lines[1]);
    // The 55 columns are 11 for data set, times and sample number (0 to 10), 8 means (11 to 18), 6
    // gradients (19 to 24) and 30 sensors (25 to 54).
    ASSERT_EQ(heading.size(), 55u);
    EXPECT_EQ(heading[0], L"");
    EXPECT_EQ(heading[4], L"Step1");
    EXPECT_EQ(heading[19], L"\u0394 Oil [\u00B0C/h]");
    EXPECT_EQ(heading[24], L"\u0394 Oil Top [\u00B0C/h]");
    EXPECT_EQ(heading[25], L"Sensor 1 [\u00B0C]");
    EXPECT_EQ(heading[30], L"Sensor 6 [\u00B0C]");
    EXPECT_EQ(heading[31], L"Sensor E1_1 [\u00B0C]");
    EXPECT_EQ(heading[54], L"Sensor E3_8 [\u00B0C]");

    const std::vector<std::wstring> description = Fields(lines[2]);
    ASSERT_EQ(description.size(), 55u);
    EXPECT_EQ(description[0], L"Sensor Description");
    EXPECT_EQ(description[24], L"");
    EXPECT_EQ(description[25], L"amb");
    // Group 0 takes six columns, 25 to 30, so group 1 channel 2 is at 31 + 2 = 33 and not at 25 +
    // 10.
    EXPECT_EQ(description[33], L"oil");
    const std::vector<std::wstring> position = Fields(lines[3]);
    EXPECT_EQ(position[25], L"Ambient");
    EXPECT_EQ(position[33], L"Oil");
    EXPECT_EQ(position[26], L"");
    const std::vector<std::wstring> enabled = Fields(lines[4]);
    EXPECT_EQ(enabled[25], L"Yes");
    EXPECT_EQ(enabled[26], L"No");

    const std::vector<std::wstring> first = Fields(lines[5]);
    ASSERT_EQ(first.size(), 55u);
    const std::vector<std::wstring> firstFields(first.begin(), first.begin() + 12);
    EXPECT_EQ(firstFields,
              (std::vector<std::wstring>{L"", FormatDateTime(kStart), L"Data Set 2", L"60 sec",
                                         L"2 hr", L"1.5 hr", L"0.25 \u00B0C/h", L"--",
                                         L"00:10:00 (2)", L"00:00:00", L"1", L"20.0"}));
    EXPECT_EQ(first[12], L"50.0");
    EXPECT_EQ(first[13], L"--.-");
    EXPECT_EQ(first[19], L"--.-") << "no gradient on the first sample";
    EXPECT_EQ(first[25], L"20.0");
    EXPECT_EQ(first[33], L"50.0");
    EXPECT_EQ(first[26], L"--.-");

    const std::vector<std::wstring> second = Fields(lines[6]);
    ASSERT_EQ(second.size(), 55u);
    // Fields 1 to 8 belong to the data set, so they stand in its first row and stay empty below.
    for (int f = 1; f <= 8; ++f) {
        EXPECT_EQ(second[f], L"") << f;
    }
    EXPECT_EQ(second[9], L"00:10:00");
    EXPECT_EQ(second[10], L"2");
    EXPECT_EQ(second[12], L"52.0");
    EXPECT_EQ(second[19], L"12.0") << "(52 - 50) x 3600 / 600";
    EXPECT_EQ(second[24], L"12.0");
    EXPECT_EQ(lines[7], L"");
}

using MeasDataRisPrintTest = dut_test::PrintTest<MeasDataRisTest>;

TEST_F(MeasDataRisPrintTest, EveryUsedDataSetWithItsEndedSteps) {
    CSetupData settings;
    ASSERT_TRUE(m_store.StartRecord(2, settings));
    Add(2, 0, Means(20.0f, 50.0f));
    // The second sample lacks an Oil mean: the print takes the means of the sample that ended the
    // step and must not fall back to the 50 of the first.
    Add(2, 75, Means(21.0f, kNo));
    m_store.m_nDataSet = 2;
    m_store.SetStep1Count();
    m_store.Print(m_printer);
    EXPECT_FALSE(m_printer.HasError());
    using dut_test::Bytes;
    // Step 1 ended at sample 2, 75 s, hence 00:01:15 (2); step 2 is still open and gets no lines.
    // Others is not among the printed positions, and a missing value prints without unit.
    const std::string expected =
        Bytes({0x1B, '!', 0, 0x1B, 'G', 0x1B, '-', 1}) + "TEMPERATURE RISE\r" +
        Bytes({0x1B, 'H', 0x1B, '-', 0, 0x1B, 'J', 8, 0x1B, '!', 2, 0x1B, 'J', 8}) +
        "Data Set 3: " + EncodePrinterText(FormatDateTime(kStart)) + "\r" + Bytes({0x1B, 'J', 8}) +
        "Step 1: 00:01:15 (2)\r" + EncodePrinterText(L"Ambient   21.0 \u00B0C\r") +
        "Oil       --.-\r" + "Rad. Top  --.-\r" + "Rad. Btm  --.-\r" + "Winding   --.-\r" +
        "Core      --.-\r" + "Oil Top   --.-\r" + Bytes({0x1B, 'J', 8, 0x1B, 'J', 16});
    EXPECT_EQ(Captured(), expected);
}

}  // namespace
