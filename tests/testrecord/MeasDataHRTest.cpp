/*
 * Tests the heat run store, which keeps up to 12 series of up to 500 samples, each with current,
 * resistance and temperatures. A series is started or continued for a channel, live values are set
 * word by word, and AddSample or AddSample2 turns them into a sample. The mean temperatures come
 * from the probe readings together with the sensor positions and averaging flags in the settings.
 * Further tests cover deletion, the binary file, two XML layouts, the CSV export and the print.
 * The Record helper does the usual sequence of time stamp, series, live values and sample.
 */
#include "testrecord/MeasDataHR.h"

#include <gtest/gtest.h>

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
// A fixed start time makes the dates in files and exports predictable; Record adds winding * 10 +
// phase to it.
constexpr int64_t kStart = 1'700'000'000;

// Winding 0 ("HV") has a tap changer with taps "T<n>"; terminal pairs read "<w>U-<w>N".
class Names : public store_test::NoDutNames {
public:
    // A tap name becomes part of a series name only for a winding with a tap changer, which is why
    // the tests expect HV/T3/1U-1N but LV/2U-2N.
    [[nodiscard]] bool HasTapChanger(int winding) const override { return winding == 0; }
    [[nodiscard]] std::wstring GetTapName(int, int tap) const override {
        return L"T" + std::to_wstring(tap);
    }
    [[nodiscard]] std::wstring GetWindingName(int winding) const override {
        return winding == 0 ? L"HV" : L"LV";
    }
    // The phase is ignored, so series of different phases can share a name. The store has to tell
    // them apart by their keys.
    [[nodiscard]] std::wstring FormatTerminalPair(int winding, int, bool, bool) const override {
        const std::wstring w = std::to_wstring(winding + 1);
        return w + L"U-" + w + L"N";
    }
};

// The members depend on each other in declaration order: the system uses the core, the status uses
// the system and the names, and the store points to the status. Reordering them would hand out
// objects not yet built, or destroy them too early.
class MeasDataHRTest : public ::testing::Test {
protected:
    // A zero would count as a real temperature, so the probes start without a value and a test
    // sets the ones it needs.
    MeasDataHRTest() { m_temps.fill(kNo); }

    // Starts a series of channel 0 and adds n samples with resistance 1 + j / 1000.
    void Record(int winding, int tap, int phase, int n) {
        m_store.StampTime(kStart + winding * 10 + phase);
        // A failed ASSERT leaves this helper only; the calling test goes on and fails at its later
        // checks. Keys already in the store continue their series instead of starting a new one.
        ASSERT_TRUE(m_store.AddRecord(0, winding, tap, phase, 10, m_settings));
        for (int j = 0; j < n; ++j) {
            // Channel 0 takes its resistance from word 0 and its current from word 2; channel 1
            // uses words 1 and 3.
            m_store.SetLiveValue(0, 1.0f + 0.001f * j);
            m_store.SetLiveValue(2, 5.0f);
            // Samples lie 10 seconds apart, matching the interval given to AddRecord. The third
            // one has 20000 ms and number 3, which the export test expects as 00:00:20 and 3.
            m_store.SetElapsedMs(static_cast<uint32_t>(j) * 10'000u);
            m_store.m_nSamplesTaken = static_cast<uint16_t>(j + 1);
            ASSERT_TRUE(m_store.AddSample(0, m_settings, m_temps));
        }
    }

    temp_store_test::Environment m_env;
    FakeMeasCore m_core;
    CMeasSystem m_system{m_core};
    Names m_names;
    CMeasStatus m_status{m_system, m_names, [](InstrEvent) {}};
    CMeasDataHR m_store{&m_status};
    CSetupData m_settings;
    ProbeValues m_temps{};
};

[[nodiscard]] bool Present(const CMeasStatus& status) {
    // The argument is a mask with one bit per application; bit 1 is the one this store raises.
    return status.AnyDataPresent(1u << 1);
}

TEST_F(MeasDataHRTest, AverageOfTheSelectedPositions) {
    struct Case {
        const char* name;
        std::vector<int> flags;
        float average;
    };
    SetSensor(m_settings, 0, 0, 1);  // Ambient 10
    SetSensor(m_settings, 0, 1, 2);  // Oil 50
    SetSensor(m_settings, 0, 2, 5);  // Winding 60
    SetSensor(m_settings, 0, 3, 7);  // Others 90
    m_temps[0] = 10.0f;
    m_temps[1] = 50.0f;
    m_temps[2] = 60.0f;
    m_temps[3] = 90.0f;
    // Oil Top has no sensor of its own here and borrows the Oil mean. When it is selected next to
    // Oil, the 50 counts twice: (50 + 60 + 50) / 3 = 53.3, against 55 for Oil and Winding alone.
    for (const Case& c :
         {Case{"Oil Top alone: the Oil mean", {5}, 50.0f}, Case{"Oil and Winding", {0, 3}, 55.0f},
          Case{"Oil, Oil Top and Winding", {0, 3, 5}, 160.0f / 3.0f},
          Case{"positions without sensors", {1, 2, 4}, kNo}, Case{"nothing selected", {}, kNo}}) {
        SCOPED_TRACE(c.name);
        // The flags stay in the shared settings, so each case starts by clearing all six.
        for (int f = 0; f < 6; ++f) {
            m_settings.SetAvgTemp(f, 0);
        }
        for (const int f : c.flags) {
            m_settings.SetAvgTemp(f, 1);
        }
        ProbeValues readings{};
        m_store.ComputeMeanTemperatures(m_settings, m_temps, &readings);
        EXPECT_FLOAT_EQ(m_store.GetAverageTemp(), c.average);
        // The means cover all positions with sensors, whatever the flags select, so they are the
        // same in each case. The last entry is Oil Top, taken over from Oil.
        EXPECT_EQ(m_store.GetMeans(),
                  (PositionMeans{10.0f, 50.0f, kNo, kNo, 60.0f, kNo, 90.0f, 50.0f}));
        EXPECT_EQ(readings[3], 90.0f);
        // Probe 4 belongs to no active sensor, so its reading is reported as missing.
        EXPECT_EQ(readings[4], kNo);
    }
    CSetupData none;
    none.SetAvgTemp(0, 1);
    EXPECT_EQ(m_store.FormatAverageTemp(none, m_temps), L"--.-") << "no active sensor";
    // Formatting computes the means anew, so the Oil Top value from the loop above must be gone.
    EXPECT_EQ(m_store.GetMeans()[MEAN_OIL_TOP], kNo);
    // The last case left no flag set, so there is nothing to average even though the sensors read.
    EXPECT_EQ(m_store.FormatAverageTemp(m_settings, m_temps), L"--.-");
    m_settings.SetAvgTemp(0, 1);
    EXPECT_EQ(m_store.FormatAverageTemp(m_settings, m_temps), L"50.0 \u00B0C");
}

TEST_F(MeasDataHRTest, SeriesStartContinueAndRefuseWhenFull) {
    // The interval from the settings applies to series added by name; AddRecord is given its own,
    // 10 here.
    m_settings.SetHeatRunInterval(30);
    SetSensor(m_settings, 3, 7, 6, L"core");
    m_store.StampTime(kStart);
    ASSERT_TRUE(m_store.AddRecord(1, 0, 3, 1, 10, m_settings));
    EXPECT_EQ(m_store.GetChannelSeries(1), 0);
    const CHRSeries& first = m_store.GetRecord(0);
    EXPECT_EQ(first.strName, L"HV/T3/1U-1N");
    EXPECT_EQ(first.nTime, kStart);
    // Sensors are stored flat as group * 8 + channel, so group 3, channel 7 is entry 31.
    EXPECT_EQ(first.aSensors[31].Description, L"core");
    m_store.SetLiveValue(1, 2.5f);
    m_store.SetLiveValue(3, 4.0f);
    ASSERT_TRUE(m_store.AddSample(1, m_settings, m_temps));
    EXPECT_TRUE(Present(m_status));

    m_store.StampTime(kStart + 100);
    // Another channel with the same winding, tap and phase joins the existing series. The interval
    // changes from 10 to 1, while the first start time and the sample already taken remain.
    ASSERT_TRUE(m_store.AddRecord(0, 0, 3, 1, 1, m_settings));
    EXPECT_EQ(m_store.GetCount(), 1) << "the same keys continue the series";
    EXPECT_EQ(first.nInterval, 1);
    EXPECT_EQ(first.nTime, kStart);
    EXPECT_EQ(m_store.GetSampleCount(0), 1);
    // This search leaves out the tap, unlike FindRecord below, which finds nothing for tap 4.
    EXPECT_EQ(m_store.FindRecordByWindingPhase(0, 1), 0);
    EXPECT_EQ(m_store.FindRecord(0, 4, 1), -1);

    // Eleven more names fill the store, with R1 in slot 1 up to R11 in slot 11.
    for (int i = 1; i < HR_SERIES; ++i) {
        ASSERT_TRUE(m_store.AddRecordByName(2, L"R" + std::to_wstring(i), m_settings));
    }
    EXPECT_EQ(m_store.GetRecord(11).nInterval, 30);
    EXPECT_EQ(m_store.GetRecord(11).nPhase, 2);
    EXPECT_EQ(m_store.GetChannelSeries2(2), 11);
    // A full store still accepts a name it already holds, because that needs no new slot.
    EXPECT_TRUE(m_store.AddRecordByName(0, L"R5", m_settings)) << "found by its name";
    EXPECT_EQ(m_store.GetChannelSeries2(0), 5);
    EXPECT_FALSE(m_store.AddRecordByName(1, L"R12", m_settings));
    EXPECT_EQ(m_store.GetChannelSeries2(1), -1);
    // Channel 1 was still attached to series 0. The refusal detaches it, so the next sample cannot
    // end up in the wrong series.
    EXPECT_FALSE(m_store.AddRecord(1, 1, -1, 0, 10, m_settings));
    EXPECT_EQ(m_store.GetChannelSeries(1), -1);
    EXPECT_FALSE(m_store.AddSample(1, m_settings, m_temps)) << "the channel has no series";
    EXPECT_EQ(m_store.GetCount(), HR_SERIES);
}

TEST_F(MeasDataHRTest, SamplesNeedALiveValueAndStopAt500) {
    m_store.StampTime(kStart);
    ASSERT_TRUE(m_store.AddRecord(0, 1, -1, 2, 10, m_settings));
    m_store.ClearLiveValues();
    EXPECT_FALSE(m_store.AddSample(0, m_settings, m_temps)) << "no live resistance";
    // Starting a series does not raise the flag; that takes a sample.
    EXPECT_FALSE(Present(m_status));
    // Resistance alone is enough for a sample: the current was cleared and is not set again.
    m_store.SetLiveValue(0, 1.0f);
    for (int j = 0; j < HR_SAMPLES; ++j) {
        ASSERT_TRUE(m_store.AddSample(0, m_settings, m_temps)) << j;
    }
    EXPECT_FALSE(m_store.AddSample(0, m_settings, m_temps)) << "the 501st sample";
    EXPECT_EQ(m_store.GetSampleCount(0), HR_SAMPLES);
    // Slot 12 lies past the end and is answered with 0 samples instead of being read.
    EXPECT_EQ(m_store.GetSampleCount(12), 0);
}

TEST_F(MeasDataHRTest, SecondSetChannelsShareTheFirstChannelsCurrentAndReadings) {
    SetSensor(m_settings, 0, 0, 2);
    m_store.StampTime(kStart);
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(m_store.AddRecordByName(k, L"R" + std::to_wstring(k), m_settings));
    }
    ASSERT_EQ(m_store.GetCount(), 3);
    // In the second set the resistances are in words 4 to 6, one per channel, and all three
    // channels share the current in word 7.
    m_store.SetLiveValue(4, 1.0f);
    m_store.SetLiveValue(5, 2.0f);
    m_store.SetLiveValue(7, 3.0f);
    m_temps[0] = 40.0f;
    ASSERT_TRUE(m_store.AddSample2(0, m_settings, m_temps));
    // Current and probe change between the two calls. Channel 1 must still get the 3.0 and 40.0
    // held since channel 0's sample, so channel 0 has to be sampled first.
    m_store.SetLiveValue(7, 9.0f);
    m_temps[0] = 80.0f;
    ASSERT_TRUE(m_store.AddSample2(1, m_settings, m_temps));
    const CHRSample& s0 = m_store.GetSample(0, 0);
    const CHRSample& s1 = m_store.GetSample(1, 0);
    EXPECT_EQ(s1.fCurrent, 3.0f);
    EXPECT_EQ(s1.afReading, s0.afReading);
    EXPECT_EQ(s1.afReading[0], 40.0f);
    EXPECT_EQ(s1.fResistance, 2.0f);
    EXPECT_FALSE(m_store.AddSample2(2, m_settings, m_temps)) << "word 6 has no value";
    EXPECT_FALSE(Present(m_status)) << "the second set leaves the flag";
}

TEST_F(MeasDataHRTest, DeleteAndCompactKeepTheOrder) {
    Record(0, 1, 0, 2);
    Record(0, 1, 1, 3);
    Record(0, 1, 2, 4);
    // Slot 12 does not exist and slot 3 holds no series; both are refused without touching the
    // others.
    EXPECT_FALSE(m_store.DeleteRecord(12));
    EXPECT_FALSE(m_store.DeleteRecord(3));
    ASSERT_TRUE(m_store.DeleteRecord(1));
    // Deleting comes first, then compacting from the freed slot moves the later series down. The
    // one with phase 2 and four samples goes from slot 2 to slot 1, and its old slot must end up
    // empty.
    EXPECT_TRUE(m_store.CompactRecords(1));
    EXPECT_EQ(m_store.GetCount(), 2);
    EXPECT_EQ(m_store.GetRecord(1).nPhase, 2);
    EXPECT_EQ(m_store.GetSampleCount(1), 4);
    EXPECT_FALSE(m_store.GetRecord(2).IsUsed());
    EXPECT_EQ(m_store.GetSampleCount(2), 0);
}

class MeasDataHRFileTest : public MeasDataHRTest {
protected:
    std::string Write(const CMeasDataHR& store) {
        return m_files.Write([&](CMyBinFile& f) { return store.Store(f); });
    }
    bool Read(CMeasDataHR& store, const std::string& bytes) {
        return m_files.Read(bytes, [&](CMyBinFile& f) { return store.Load(f); });
    }

    dut_test::DutFiles m_files;
};

TEST_F(MeasDataHRFileTest, EmptyAndFullStoresRoundTripByteForByte) {
    EXPECT_EQ(Write(m_store), dut_test::kEmptyBlock);
    for (int g = 0; g < 4; ++g) {
        for (int c = 0; c < 8; ++c) {
            // The positions run through 1 to 7, and every fifth probe has no reading, so the file
            // has to carry missing values as well as numbers.
            SetSensor(m_settings, g, c, 1 + (g * 8 + c) % 7, L"s" + std::to_wstring(g * 8 + c));
            m_temps[g * 8 + c] = (g * 8 + c) % 5 == 0 ? kNo : 20.0f + static_cast<float>(c);
        }
    }
    m_settings.SetAvgTemp(0, 1);
    for (int i = 0; i < HR_SERIES; ++i) {
        // The tap is the loop number, so the keys differ each time and all 12 slots are filled,
        // each with 500 samples.
        Record(i % 3, i, i % 3, HR_SAMPLES);
    }
    const std::string bytes = Write(m_store);
    CMeasDataHR loaded{&m_status};
    ASSERT_TRUE(Read(loaded, bytes));
    // Recording raised the flag in the status that both stores share; the load has cleared it
    // again.
    EXPECT_FALSE(Present(m_status)) << "a loaded test has taken no result yet";
    EXPECT_EQ(loaded.GetCount(), HR_SERIES);
    EXPECT_EQ(loaded.GetSampleCount(11), HR_SAMPLES);
    EXPECT_EQ(loaded.GetRecord(4).strName, m_store.GetRecord(4).strName);
    // Probe 31 is group 3, channel 7, and was set to 20 + 7 = 27.
    EXPECT_EQ(loaded.GetSample(7, 499).afReading[31], 27.0f);
    EXPECT_EQ(loaded.GetSample(7, 499).afMean, m_store.GetSample(7, 499).afMean);
    EXPECT_EQ(Write(loaded), bytes);
}

TEST_F(MeasDataHRFileTest, DamagedBlocksAreRefusedAndChangeNothing) {
    Record(1, -1, 0, 2);
    const std::string good = Write(m_store);
    // Series fields: time 8, keys 12, name "LV/2U-2N" 18, interval 2, 30 entries of 5 bytes.
    const size_t sampleCount = 6 + 8 + 12 + 18 + 2 + 150;
    // Confirms the computed offset before it is used to do damage. The name takes 18 bytes: eight
    // characters of two bytes and a two-byte end mark.
    ASSERT_EQ(good[sampleCount], 2);
    std::string thirteen = good;
    // Byte 2 is the low byte of the series count, after the two-byte version; 13 is one more than
    // the store holds.
    thirteen[2] = 13;
    std::string manySamples = good;
    // Low byte first, 0xF5 and 0x01 make 501, one sample over the limit.
    manySamples[sampleCount] = static_cast<char>(0xF5);
    manySamples[sampleCount + 1] = 0x01;
    std::string version2 = good;
    version2[0] = 2;
    // The last two blocks are cut short, one within the final sample and one at byte 40, inside
    // the name that spans bytes 26 to 43.
    for (const std::string& bad :
         {thirteen, manySamples, version2, good.substr(0, good.size() - 3), good.substr(0, 40)}) {
        CMeasDataHR other;
        // The store is filled with the good block first, so there is content that a refused load
        // could spoil.
        ASSERT_TRUE(Read(other, good));
        EXPECT_FALSE(Read(other, bad));
        EXPECT_EQ(Write(other), good);
    }
}

class MeasDataHRXmlTest : public MeasDataHRTest {
protected:
    void Import(std::string_view document) {
        dut_test::ReadXmlDocument(document, [this](XmlNode root) { m_store.ReadXml(root); });
    }
};

TEST_F(MeasDataHRXmlTest, BothSampleLayouts) {
    // The A12 attribute on Measured marks the newer layout. The second series lacks it, so its A09
    // and A11 are read as Others and Oil Top, and the 99 in A10 and A12 must not turn up anywhere.
    Import(R"(<Measurement><HeatRun>
      <H Time="2023-05-06 07:08:09" Winding="0" Tap="2" Phase="1" Description="HV/T2"
         Interval="20">
        <Sensors><S Index="31" Act="T" Value="6">core</S><S Index="38" Act="T">x</S></Sensors>
        <Measured A12="">
          <M A00="0" A01="1" A02="5" A03="45" A04="1.25" A05="20" A06="50" A07="40" A08="30"
             A09="60" A10="70" A11="25" A12="45" TS31="66"/>
        </Measured>
      </H>
      <H Time="2023-05-06 07:08:09" Winding="-1" Description="R1">
        <Measured><M A00="0" A01="1" A02="5" A03="45" A04="1.25" A05="20" A06="50" A07="40"
             A08="30" A09="25" A10="99" A11="45" A12="99"/></Measured>
      </H></HeatRun></Measurement>)");
    ASSERT_EQ(m_store.GetCount(), 2);
    const CHRSeries& s = m_store.GetRecord(0);
    EXPECT_EQ(s.nTime, ParseDateTime(L"2023-05-06 07:08:09"));
    EXPECT_EQ(s.nTap, 2);
    EXPECT_EQ(s.strName, L"HV/T2");
    EXPECT_EQ(s.nInterval, 20);
    // A sensor index is written as group digit then channel digit: 31 is group 3, channel 1,
    // stored at 3 * 8 + 1 = 25. TS31 follows the same rule.
    EXPECT_EQ(s.aSensors[3 * 8 + 1].Description, L"core");
    const CHRSample& a = s.aSamples[0];
    EXPECT_EQ(a.fCurrent, 5.0f);
    EXPECT_EQ(a.fAverageTemp, 45.0f);
    EXPECT_EQ(a.fResistance, 1.25f);
    EXPECT_EQ(a.afMean, (PositionMeans{20, 50, 40, 30, 60, 70, 25, 45}));
    EXPECT_EQ(a.afReading[3 * 8 + 1], 66.0f);
    const CHRSample& b = m_store.GetSample(1, 0);
    EXPECT_EQ(b.afMean, (PositionMeans{20, 50, 40, 30, kNo, kNo, 25, 45}))
        << "the older layout has no Winding and Core";
    EXPECT_TRUE(Present(m_status));

    // An import replaces what the store held. The series without a winding is kept, but the flag
    // raised by the first import goes down.
    Import(R"(<Measurement><HeatRun><H Time="2023-05-06 07:08:09" Winding="-1"/></HeatRun>
        </Measurement>)");
    EXPECT_EQ(m_store.GetCount(), 1);
    EXPECT_FALSE(Present(m_status)) << "only a series with a winding counts";
}

TEST_F(MeasDataHRTest, ExportSectionFieldByField) {
    std::vector<std::wstring> lines;
    m_store.ExportCsv(lines);
    // An empty store still writes its banner and the closing blank line.
    EXPECT_EQ(lines.size(), 2u);
    SetSensor(m_settings, 1, 0, 3, L"top");
    m_settings.SetSensor(0, 0, SensorEntry{0, L"", 1});
    m_temps[8] = 55.0f;
    // Flag 1 selects position 3, Rad. Top, so the average equals that single reading of 55.0.
    m_settings.SetAvgTemp(1, 1);
    Record(0, 4, 0, 3);
    lines.clear();
    m_store.ExportCsv(lines);
    // One banner, one heading, three rows describing the sensors, three samples and a blank line.
    ASSERT_EQ(lines.size(), 1u + 1u + 3u + 3u + 1u);
    EXPECT_EQ(lines[0], MakeBannerFromId(6042, 0) + L"\t");
    const std::vector<std::wstring> heading = Fields(lines[1]);
    // The 17 leading columns are followed by 30 sensor columns. The first group has six of them,
    // which puts the first sensor of group 1 in column 17 + 6 = 23.
    ASSERT_EQ(heading.size(), 47u);
    EXPECT_EQ(heading[6], L"Current [A]");
    EXPECT_EQ(heading[7], L"Resistance [\u03A9]");
    EXPECT_EQ(heading[16], L"Oil Top [\u00B0C]");
    EXPECT_EQ(heading[23], L"Sensor E1_1 [\u00B0C]");
    const std::vector<std::wstring> description = Fields(lines[2]);
    ASSERT_EQ(description.size(), 47u);
    EXPECT_EQ(description[0], L"Sensor Description");
    EXPECT_EQ(description[23], L"top");
    EXPECT_EQ(Fields(lines[3])[23], L"Rad. Top");
    EXPECT_EQ(Fields(lines[4])[23], L"Yes");
    EXPECT_EQ(Fields(lines[4])[17], L"No");

    const std::vector<std::wstring> first = Fields(lines[5]);
    ASSERT_EQ(first.size(), 47u);
    const std::vector<std::wstring> lead(first.begin(), first.begin() + 12);
    EXPECT_EQ(lead, (std::vector<std::wstring>{L"", FormatDateTime(kStart), L"HV/T4/1U-1N",
                                               L"10 sec", L"00:00:00", L"1", L"5.00", L"1.0000",
                                               L"55.0", L"--.-", L"--.-", L"55.0"}));
    EXPECT_EQ(first[16], L"55.0") << "Oil Top from Rad. Top alone";
    EXPECT_EQ(first[23], L"55.0");
    EXPECT_EQ(first[17], L"--.-");
    const std::vector<std::wstring> third = Fields(lines[7]);
    // Start time, name and interval appear in a series' first row and are left blank in later
    // ones, while elapsed time and sample number go on.
    EXPECT_EQ(third[1], L"");
    EXPECT_EQ(third[2], L"");
    EXPECT_EQ(third[3], L"");
    EXPECT_EQ(third[4], L"00:00:20");
    EXPECT_EQ(third[5], L"3");
    // The third sample has resistance 1 + 2 * 0.001, shown with four decimals.
    EXPECT_EQ(third[7], L"1.0020");
    EXPECT_EQ(lines[8], L"");
}

using MeasDataHRPrintTest = dut_test::PrintTest<MeasDataHRTest>;

TEST_F(MeasDataHRPrintTest, LatestSeriesPerWindingAndPhaseAtTheCurrentTap) {
    m_settings.SetAutoMode(1);
    Record(0, 3, 0, 1);  // an older series of the same pair
    Record(0, 3, 0, 0);  // continues the first
    Record(0, 2, 0, 1);  // another tap: not the current one
    Record(1, -1, 0, 1);
    // The current tap decides which HV series is printed, so the one at tap 2 is left out. LV has
    // no tap changer and is printed regardless.
    m_status.SetTap(0, 3);
    m_store.Print(m_printer, false, m_settings, &m_status);
    using dut_test::Bytes;
    // The column heading goes through the printer's encoding because the degree and ohm signs are
    // not ASCII. T shows --.- since no probe has a value in this test.
    const std::string expected =
        Bytes({0x1B, '!', 0, 0x1B, 'G', 0x1B, '-', 1}) + "COOLING CURVE MEASUREMENT\r" +
        Bytes({0x1B, 'H', 0x1B, '-', 0, 0x1B, 'J', 8, 0x1B, '!', 2}) + "HV/T3/1U-1N\r" +
        EncodePrinterText(L"   Time    I[A]  T[\u00B0C]  R[\u03A9]\r") +
        " 00:00:00  5.00  --.-  1.0000\r" + Bytes({0x1B, 'J', 8}) + "LV/2U-2N\r" +
        EncodePrinterText(L"   Time    I[A]  T[\u00B0C]  R[\u03A9]\r") +
        " 00:00:00  5.00  --.-  1.0000\r" + Bytes({0x1B, 'J', 8, 0x1B, 'J', 16});
    EXPECT_EQ(Captured(), expected);
}

}  // namespace
