// The winding resistance application in the whole program on the simulator, as an engineer runs
// it: a preset's definition loaded, the Start key pressed and the pop-ups answered; then the
// stored records against the scenario's windings, the test file saved after each measurement,
// and the outputs checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "apps/resistance/AppResIds.h"
#include "apps/resistance/ResCalIds.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/UnitTexts.h"
#include "foundation/ui/MsgDlgIds.h"
#include "resources/dialogs/AppFrames.h"
#include "shell/popups/TapChgingIds.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/MeasDataRes.h"
#include "tests/program/RemoteRunClient.h"
#include "tests/program/ResistanceProgram.h"

namespace program_test {
namespace {

// The windings stand at the scenario's reference temperature; the engineer types it in.
constexpr double kWindingCelsius = 20.0;
constexpr float kReferenceCelsius = 75.0f;

// What one record measures of a winding at the windings' temperature: a star phase to its
// neutral, or a delta phase in parallel with the other two.
double AtTemperature(double phaseOhms, double materialConstant) {
    return phaseOhms * (materialConstant + kWindingCelsius) / (materialConstant + 20.0);
}
constexpr double kDelta = 2.0 / 3.0;
constexpr double kCopper = 235.0;
constexpr double kAluminium = 225.0;

struct PresetCase {
    const char* preset;
    int actualTap;
    // The test current of each winding.
    float amps[2];
    // By winding: the resistance of each record and the wire's constant.
    double ohms[2];
    double constant[2];
};

const PresetCase kPresets[] = {
    {"ynd11_oltc",
     8,
     {10.0f, 10.0f},
     {AtTemperature(0.600, kCopper), kDelta* AtTemperature(0.070, kCopper)},
     {kCopper, kCopper}},
    {"dyn5_dist",
     2,
     {1.0f, 32.0f},
     {kDelta * AtTemperature(9.80, kCopper), AtTemperature(0.00131, kAluminium)},
     {kCopper, kAluminium}},
};

class PresetRun : public ResistanceRun, public testing::WithParamInterface<PresetCase> {
protected:
    PresetRun() : ResistanceRun(GetParam().preset) {}
};

// Both windings, every phase, from the Start key: each record within 0.1 % of the scenario's
// winding at its temperature, corrected to the reference temperature by the wire's constant,
// and the records in the test file saved after the measurements.
TEST_P(PresetRun, EveryPhaseOfBothWindingsFromTheStartKey) {
    const PresetCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(LoadPreset(std::wstring(c.preset, c.preset + std::strlen(c.preset))));
    SetTap(c.actualTap);
    SetManualTemperature(static_cast<float>(kWindingCelsius));
    d.Do([&c] {
        theSetupData->SetTempRef(kReferenceCelsius);
        theSetupData->SetCurrent(0, c.amps[0]);
        theSetupData->SetCurrent(1, c.amps[1]);
    });
    // As the settings dialog tells every dialog after OK.
    d.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
    ASSERT_TRUE(Look(kResStartKey).enabled) << AlarmText();
    d.Click(Key(kResStartKey));
    ASSERT_TRUE(RunToTheEnd(1'800'000));

    const std::vector<ResRecord> records = Records();
    ASSERT_EQ(records.size(), 6u);
    for (const ResRecord& r : records) {
        SCOPED_TRACE(testing::Message() << "winding " << r.winding << " phase " << r.phase);
        ASSERT_TRUE(r.winding == 0 || r.winding == 1);
        const double expected = c.ohms[r.winding];
        EXPECT_NEAR(r.resistance, expected, expected * 0.001);
        const double k = c.constant[r.winding];
        EXPECT_FLOAT_EQ(r.meanTemp, static_cast<float>(kWindingCelsius));
        EXPECT_NEAR(r.corrected, r.resistance * (kReferenceCelsius + k) / (kWindingCelsius + k),
                    r.resistance * 1e-5);
    }
    EXPECT_TRUE(OutputsOff());
    EXPECT_EQ(d.Read<int>([] { return theMeasSystem->GetMeasError(); }), 0);
    const std::vector<ResRecord> saved = SavedRecords();
    ASSERT_EQ(saved.size(), records.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(saved[i].resistance, records[i].resistance);
        EXPECT_EQ(saved[i].description, records[i].description);
    }
    Shoot(std::string("resistance-") + c.preset);

    // The records in the list, and from there the resistances per phase.
    d.Click(Key(kResListKey));
    Shoot(std::string("resistance-list-") + c.preset);
    d.Click(Key(kResSelectKey));
    ASSERT_TRUE(d.FindTop(res_cal_ids::kDialog)) << BoxText();
    Shoot(std::string("resistance-calculation-") + c.preset);
    d.Click(d.Ctl(d.Top(res_cal_ids::kDialog), res_cal_ids::kClose));
}

// Three resistors by hand in classic mode, each recorded under its label.
class ClassicRun : public ResistanceRun {
protected:
    ClassicRun() : ResistanceRun("resistor_box") {}
    // The three resistors at 1 A, measured once from the Start key.
    void RunClassicOnce() {
        ASSERT_NO_FATAL_FAILURE(ChooseResistance());
        d.Do([] {
            theSetupData->SetAutoMode(0);
            theSetupData->SetClsMode(3);
            theSetupData->SetCurrent(0, 1.0f);
        });
        d.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
        d.Click(Key(kResStartKey));
        ASSERT_TRUE(RunToTheEnd(300'000));
        m_before = Records();
        ASSERT_EQ(m_before.size(), 3u);
    }
    void ExpectEarlierRecordsKept() {
        const std::vector<ResRecord> after = Records();
        ASSERT_EQ(after.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(after[i].resistance, m_before[i].resistance);
        }
    }
    std::vector<ResRecord> m_before;
};

TEST_F(ClassicRun, ThreeResistorsOfTheBoxAreRecordedUnderTheirLabels) {
    ASSERT_NO_FATAL_FAILURE(RunClassicOnce());
    const std::vector<ResRecord>& records = m_before;
    const double ohms[] = {0.010, 0.100, 1.000};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].winding, -1);
        EXPECT_EQ(records[i].phase, static_cast<int>(i));
        EXPECT_NEAR(records[i].resistance, ohms[i], ohms[i] * 0.001);
    }
    EXPECT_NE(records[0].description, records[1].description);
    EXPECT_TRUE(OutputsOff());
    EXPECT_EQ(SavedRecords().size(), 3u);
    Shoot("resistance-classic");
}

// A Stop while the current rises and while it falls: the outputs go off, the stopped
// measurement keeps nothing, and the records of the run before stay.
class ClassicStop : public ClassicRun, public testing::WithParamInterface<int> {};

TEST_P(ClassicStop, AStopLeavesTheOutputsOffAndTheEarlierResults) {
    ASSERT_NO_FATAL_FAILURE(RunClassicOnce());
    // Each Record replaces the record of its label: the run after this one must not.
    d.Do([] { theSetupData->SetAutoRecordingRes(GetParam() == RUN_DISCHARGING ? 1 : 0); });
    d.Click(Key(kResStartKey));
    ASSERT_TRUE(RunUntilState(GetParam(), 120'000));
    if (GetParam() == RUN_DISCHARGING) {
        // The automatic Record took its values: the earlier ones are those now stored.
        d.Click(Key(kResStopKey));
        ASSERT_TRUE(RunToTheEnd(60'000));
        EXPECT_EQ(Records().size(), 3u);
    } else {
        d.Click(Key(kResStopKey));
        ASSERT_TRUE(RunToTheEnd(60'000));
        ExpectEarlierRecordsKept();
    }
    EXPECT_TRUE(OutputsOff());
    EXPECT_EQ(d.Read<int>([] { return theMeasSystem->GetRunState(); }), RUN_STANDBY);
}

INSTANTIATE_TEST_SUITE_P(States, ClassicStop, testing::Values(RUN_CHARGING, RUN_DISCHARGING));

// Record writes the recorded value where the phase or resistor shows it at once, not only when
// the measurement has ended: the cell of the automated phase, the classic resistor's label (with
// the temperature of its record).
struct RecordShownCase {
    const char* name;
    const char* scenario;
    bool classic;
    int label;
};

void PrintTo(const RecordShownCase& c, std::ostream* out) {
    *out << c.name;
}

class RecordShown : public ResistanceRun, public testing::WithParamInterface<RecordShownCase> {
protected:
    RecordShown() : ResistanceRun(GetParam().scenario) {}
};

TEST_P(RecordShown, AtOnceInItsPlace) {
    const RecordShownCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(ChooseResistance());
    d.Do([&c] {
        theSetupData->SetAutoMode(c.classic ? 0 : 1);
        theSetupData->SetClsMode(1);
        theSetupData->SetCurrent(0, 1.0f);
        theSetupData->SetAutoRecordingRes(0);
    });
    d.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
    if (!c.classic) {
        SetTap(8);
        SelectOnly(0, 0);
    }
    d.Click(Key(kResStartKey));
    ASSERT_TRUE(RunUntilState(RUN_MEASURING, 120'000));
    d.Advance(2000);
    const ui::WindowId label = d.Ctl(d.Ctl(Main(), resources::kResFrame.nDialog), c.label);
    // What the label shows from here on is what Record writes.
    d.Do([&] { m_program.Root().Windows().Find(label)->SetText(L"?"); });
    d.Broadcast(WM_NEXT_STEP, 0, 0);
    const std::vector<ResRecord> records = Records();
    ASSERT_EQ(records.size(), 1u);
    const std::wstring shown = d.Text(label);
    ASSERT_NE(shown, L"?");
    EXPECT_NEAR(TextToFloatWithPrefix(shown, kUnitOhm), records[0].resistance,
                records[0].resistance * 1e-4)
        << testing::PrintToString(shown);
    ASSERT_TRUE(RunToTheEnd(120'000));
}

INSTANTIATE_TEST_SUITE_P(Resistance, RecordShown,
                         testing::Values(RecordShownCase{"Automated", "ynd11_oltc", false,
                                                         res_ids::kTable.cell},
                                         RecordShownCase{"Classic", "resistor_box", true,
                                                         res_ids::kTable.resistorValue}),
                         [](const auto& row) { return std::string(row.param.name); });

// The interlock opened while the current flows ends the run with the lock's text; the records
// of the run before stay.
TEST_F(ClassicRun, TheInterlockOpenedMidRunShowsTheLockAndKeepsTheData) {
    ASSERT_NO_FATAL_FAILURE(RunClassicOnce());
    d.Do([] { theSetupData->SetAutoRecordingRes(0); });
    d.Click(Key(kResStartKey));
    ASSERT_TRUE(RunUntilState(RUN_MEASURING, 120'000));
    m_program.Switch("interlock=open");
    ASSERT_TRUE(RunToTheEnd(60'000));
    EXPECT_FALSE(AlarmText().empty());
    EXPECT_TRUE(OutputsOff());
    ExpectEarlierRecordsKept();
    Shoot("resistance-interlock");
    m_program.Switch("interlock=closed");
}

// The YNd11 transformer's tap changer, which the instrument moves.
class TapRun : public ResistanceRun {
protected:
    TapRun() : ResistanceRun("ynd11_oltc") {}
    void SetUp() override {
        ResistanceRun::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadPreset(L"ynd11_oltc"));
        SetTap(8);
        SelectOnly(0, 0);
        d.Do([] { theSetupData->SetCurrent(0, 10.0f); });
    }
    // On load from tap index `first` to `last`: the way is explained, the first tap confirmed.
    void StartOnLoadSequence(int first, int last) {
        SetTapSequence(first, last);
        d.Do([] { theSetupData->SetOnLoad(1); });
        d.Click(Key(kResStartKey));
        EXPECT_NE(BoxText().find(L"on load"), std::wstring::npos) << "the way is explained";
        d.Click(d.Ctl(d.Top(msg_dlg_ids::kDialog), msg_dlg_ids::kButton1));
        ASSERT_NO_FATAL_FAILURE(ConfirmSequenceStart());
    }
    // HV phase A to the neutral at tap index `tap`: one step's resistance per tap from the
    // nominal index 8.
    static double HvOhms(int tap) { return 0.600 + (8 - tap) * 0.0085; }
    void ExpectTapsFollowed(const std::vector<ResRecord>& records, int first, int step) {
        for (size_t i = 0; i < records.size(); ++i) {
            const int tap = first + step * static_cast<int>(i);
            SCOPED_TRACE(testing::Message() << "tap " << tap);
            EXPECT_EQ(records[i].winding, 0);
            EXPECT_EQ(records[i].phase, 0);
            EXPECT_EQ(records[i].tap, tap);
            EXPECT_NEAR(records[i].resistance, HvOhms(tap), HvOhms(tap) * 0.002);
        }
    }
};

// Five taps off load: the sequence starts at the end of the range nearer to the tap changer
// (a tie goes up), the instrument drives the tap changer there and from tap to tap, and each
// tap is a measurement of its own.
TEST_F(TapRun, AnInstrumentDrivenSequenceOverFiveTapsFollowsTheTap) {
    SetTapSequence(6, 10);
    d.Click(Key(kResStartKey));
    ASSERT_NO_FATAL_FAILURE(ConfirmSequenceStart());
    // Two taps measured, the third on its way.
    ASSERT_TRUE(m_program.RunUntil([] { return theMeasDataRes->GetCount() == 2; }, 900'000));
    ASSERT_TRUE(RunUntilState(RUN_MEASURING, 300'000));
    Shoot("resistance-sequence");
    ASSERT_TRUE(RunToTheEnd(1'800'000));
    const std::vector<ResRecord> records = Records();
    ASSERT_EQ(records.size(), 5u);
    ExpectTapsFollowed(records, 6, 1);
    EXPECT_EQ(d.Read<int>([] { return theMeasStatus->GetTap(0); }), 10);
    EXPECT_TRUE(OutputsOff());
    EXPECT_EQ(SavedRecords().size(), 5u);
}

// On load: the way is explained, the first tap confirmed, and the tap changes while the current
// flows, a Record at each tap.
TEST_F(TapRun, AnOnLoadSequenceRecordsEachTapUnderCurrent) {
    ASSERT_NO_FATAL_FAILURE(StartOnLoadSequence(7, 9));
    ASSERT_TRUE(RunToTheEnd(1'800'000));
    const std::vector<ResRecord> records = Records();
    ASSERT_EQ(records.size(), 3u);
    ExpectTapsFollowed(records, 7, 1);
    EXPECT_TRUE(OutputsOff());
}

// While the tap changer goes to the next tap of an on-load sequence, the reading moves with it:
// the state line keeps the stable reading just recorded until the tap-change pop-up has
// closed, and only then follows the run again, stability judged anew at the new tap.
TEST_F(TapRun, AnOnLoadTapChangeShowsTheRecordedStateUntilItsPopUpCloses) {
    ASSERT_NO_FATAL_FAILURE(StartOnLoadSequence(7, 9));
    ASSERT_TRUE(m_program.RunUntil([] { return theMeasDataRes->GetCount() == 1; }, 600'000));
    ASSERT_TRUE(d.FindTop(tap_chging_ids::kDialog)) << "the tap changer goes to the next tap";
    const std::wstring stable = L"Measuring (stable) ...";
    ASSERT_EQ(StateText(), stable);
    // The HV reading's own stability, as the instrument judges it under the pop-up.
    const auto hvStable = [] { return theMeasSystem->GetCore().GetLiveReadings().stable[0]; };
    bool unsettled = false;
    std::optional<std::wstring> followed;
    for (int64_t t = 0; d.FindTop(tap_chging_ids::kDialog); t += 50) {
        ASSERT_LT(t, 60'000) << "the tap change did not end";
        d.Advance(50);
        unsettled |= !d.Read<bool>(hvStable);
        if (!followed && StateText() != stable) {
            followed = StateText() + L" at " + std::to_wstring(t) + L" ms into the tap change";
        }
    }
    EXPECT_TRUE(unsettled) << "the tap change moved the reading";
    EXPECT_EQ(followed, std::nullopt) << "the state line followed the moving reading";
    // Then the run is followed again: the new tap's reading measures before it is stable.
    for (int64_t waited = 0; StateText() != L"Measuring ..." && waited < 60'000; waited += 50) {
        d.Advance(50);
    }
    EXPECT_EQ(StateText(), L"Measuring ...");
    EXPECT_EQ(d.Read<int>([] { return theMeasDataRes->GetCount(); }), 1);
    ASSERT_TRUE(RunToTheEnd(1'800'000));
    ExpectTapsFollowed(Records(), 7, 1);
}

// The same transformer with room, oil and windings all at one temperature, as after a day in a
// warm test bay or after a heat run, and the engineer types that temperature in. The winding
// keeps it while it is measured, so the reading stays flat, and the engineer records it after
// five minutes, once the core has long settled: the record holds the winding's resistance at
// that temperature by its copper's law and corrects back to what it has at the reference
// temperature.
constexpr int64_t kMeasuringMs = 300'000;

struct WarmCase {
    const char* name;
    const char* scenario;
    double celsius;
};

const WarmCase kWarmCases[] = {
    {"WarmBay", "preset=ynd11_oltc\nthermal.winding_c=30\nthermal.oil_c=30\nthermal.ambient_c=30\n",
     30.0},
    {"AfterAHeatRun",
     "preset=ynd11_oltc\nthermal.winding_c=60\nthermal.oil_c=60\nthermal.ambient_c=60\n", 60.0},
};

class WarmRun : public ResistanceRun, public testing::WithParamInterface<WarmCase> {
protected:
    WarmRun() : ResistanceRun(GetParam().scenario) {}
};

TEST_P(WarmRun, StoresTheWindingAtItsTemperatureAndCorrectsBack) {
    const double celsius = GetParam().celsius;
    SetTap(8);
    SelectOnly(0, 0);
    SetManualTemperature(static_cast<float>(celsius));
    d.Do([] {
        theSetupData->SetTempRef(kReferenceCelsius);
        theSetupData->SetCurrent(0, 10.0f);
        theSetupData->SetAutoRecordingRes(0);
    });
    d.Click(Key(kResStartKey));
    ASSERT_TRUE(RunUntilState(RUN_MEASURING, 300'000));
    d.Advance(kMeasuringMs);
    d.Broadcast(WM_NEXT_STEP, 0, 0);
    ASSERT_TRUE(RunToTheEnd(600'000));
    const std::vector<ResRecord> records = Records();
    ASSERT_EQ(records.size(), 1u);
    const double cold = 0.600;
    const double warm = cold * (kCopper + celsius) / (kCopper + kWindingCelsius);
    const double atReference = cold * (kCopper + kReferenceCelsius) / (kCopper + kWindingCelsius);
    EXPECT_NEAR(records[0].resistance, warm, warm * 1e-4);
    EXPECT_FLOAT_EQ(records[0].meanTemp, static_cast<float>(celsius));
    EXPECT_NEAR(records[0].corrected, atReference, atReference * 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Rooms, WarmRun, testing::ValuesIn(kWarmCases),
                         [](const testing::TestParamInfo<WarmCase>& param) {
                             return std::string(param.param.name);
                         });

// Over the remote control on a fresh data root: the application chosen and handed over, the run
// started as the Start key starts it, followed to its end, and a second one stopped.
class RemoteRun : public ResistanceRun {
protected:
    RemoteRun() : ResistanceRun("ynd11_oltc", true) {}
    RemoteRunClient m_client{d};
};

TEST_F(RemoteRun, MeasStartRunsTheMeasurementAndMeasStopStopsIt) {
    ASSERT_TRUE(m_client.Connect(m_program.RemotePort()));
    SetTap(8);
    SelectOnly(0, 0);
    d.Do([] { theSetupData->SetCurrent(0, 10.0f); });
    m_client.Set("REN");
    m_client.Set("MEAS:App RES");
    m_client.Set("RemoteToLocal");
    ASSERT_EQ(d.Read<int>([] { return g_nActiveApp; }), APP_RES);
    m_client.Set("MEAS:Start");
    EXPECT_EQ(m_client.Ask("Testing?\r\n"), "1\r\n");
    m_client.FollowToStandbyWithoutError();
    ASSERT_EQ(Records().size(), 1u);
    EXPECT_NEAR(Records()[0].resistance, 0.600, 0.600 * 0.002);

    // The phase measured shows its data: it is chosen again.
    SelectOnly(0, 0);
    m_client.Set("MEAS:Start");
    ASSERT_TRUE(RunUntilState(RUN_MEASURING, 120'000));
    m_client.Set("MEAS:Stop");
    ASSERT_TRUE(RunToTheEnd(60'000));
    EXPECT_EQ(m_client.Ask("Testing?;MEAS:State?\r\n", 2), "0\r\nStandby\r\n");
    EXPECT_TRUE(OutputsOff());
    EXPECT_EQ(Records().size(), 1u);
}

// Correction to the reference temperature asked over the remote control with no temperature to
// correct with (no probe, no manual temperature): the winding is measured and stored without a
// temperature, and the correction stays as asked. Nothing gives the measured value as the
// corrected one: the screen's cell, the list's and the export's corrected column and
// RES:DATA:R? have no corrected value, RES:DATA:T? no temperature, and the measured value stands
// in its own column of the list and the export.
TEST_F(RemoteRun, CorrectionWithoutATemperatureGivesNoCorrectedValue) {
    ASSERT_TRUE(m_client.Connect(m_program.RemotePort()));
    SetTap(8);
    SelectOnly(0, 0);
    d.Do([] { theSetupData->SetCurrent(0, 10.0f); });
    m_client.Set("REN");
    m_client.Set("RES:SET:Temp:Enable 1;RES:SET:Temp:Use 0,0,0,0,0,0,0");
    m_client.Set("MEAS:App RES");
    m_client.Set("RemoteToLocal");
    m_client.Set("MEAS:Start");
    m_client.FollowToStandbyWithoutError();
    const std::vector<ResRecord> records = Records();
    ASSERT_EQ(records.size(), 1u);
    const float measured = records[0].resistance;
    EXPECT_NEAR(measured, 0.600, 0.600 * 0.002);
    EXPECT_FALSE(IsDefinedFloat(records[0].meanTemp));
    EXPECT_FALSE(IsDefinedFloat(records[0].corrected));
    EXPECT_EQ(d.Read<int>([] { return theSetupData->GetTempCorrection(); }), 1);
    EXPECT_EQ(m_client.Ask("RES:DATA:R? HV,1;RES:DATA:T? HV,1\r\n", 2), "-\r\n-\r\n");

    const ui::WindowId dialog = d.Ctl(Main(), resources::kResFrame.nDialog);
    EXPECT_EQ(d.Text(d.Ctl(dialog, res_ids::kTable.cell)), NO_VALUE_TEXT);
    Shoot("res-no-temperature");

    // The export's line of the record: time, description, current, temperature, resistance,
    // corrected resistance.
    const std::vector<std::wstring> exported = d.Read<std::vector<std::wstring>>([] {
        std::vector<std::wstring> lines;
        theMeasDataRes->ExportCsv(lines, CStoreContext{*theDutData, *theSetupData});
        return lines;
    });
    ASSERT_EQ(exported.size(), 5u);
    std::vector<std::wstring> fields(1);
    for (const wchar_t c : exported[3]) {
        if (c == L'\t') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    ASSERT_GE(fields.size(), 6u);
    EXPECT_EQ(fields[3], NO_VALUE_TEXT);
    EXPECT_NEAR(std::stod(fields[4]), measured, measured * 1e-4);
    EXPECT_EQ(fields[5], NO_VALUE_TEXT);
}

INSTANTIATE_TEST_SUITE_P(Presets, PresetRun, testing::ValuesIn(kPresets),
                         [](const testing::TestParamInfo<PresetCase>& param) {
                             return std::string(param.param.preset);
                         });

}  // namespace
}  // namespace program_test
