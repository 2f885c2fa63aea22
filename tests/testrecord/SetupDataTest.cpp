/*
 * Checks a settings object against literal expectations: its defaults, which setters raise the
 * modified flag, which indices are refused, and how stored values become seconds, tap ranges and
 * display texts. The fixture builds the data globals before a test and destroys them afterwards.
 * Tests that need just the object create a local CSetupData, while those on winding connections,
 * tap ranges and export go through theSetupData, the first two also filling theDutData. Tests with
 * many similar inputs put them in a table and loop over it, adding the case's name or input to the
 * failure message.
 */
#include "testrecord/SetupData.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "instrument/SourceLimits.h"
#include "testrecord/DataGlobals.h"
#include "tests/resources/ProgramTexts.h"

namespace {

// The data globals (the definition is read by some operations) and the texts, per test.
class SetupDataTest : public ::testing::Test {
protected:
    // GoogleTest creates a new fixture object and calls this for each test, so what one test
    // writes to theSetupData or theDutData does not reach the next. With the active application at
    // -1, ConnectionAsMeasured expects connections to be reported unchanged.
    void SetUp() override {
        ConstructDataGlobals();
        g_nActiveApp = -1;
    }
    // ConnectionAsMeasured ends with g_nActiveApp at 0. The index is a global outside the fixture
    // object, so it has to be put back by hand.
    void TearDown() override {
        DestroyDataGlobals();
        g_nActiveApp = -1;
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so the texts
    // outlive the data globals.
    resources_test::ProgramTexts m_texts;
};

// The floats are compared exactly, which works because a default and its expectation round to the
// same float. Other tests build on these numbers, so a changed default also shows up there, for
// example in ValueTexts.
TEST_F(SetupDataTest, FullDefaults) {
    const CSetupData s;
    EXPECT_EQ(s.GetModified(), 0);
    EXPECT_EQ(s.GetCurrent(0), 4.0f);
    EXPECT_EQ(s.GetCurrent(2), 12.0f);
    EXPECT_EQ(s.GetVoltage(), 67.0f);
    // Exactly 55 stands for the choice shown as "50/60 Hz"; see the frequency cases in ValueTexts.
    EXPECT_EQ(s.GetFrequency(), 55.0f);
    EXPECT_EQ(s.GetClsMode(), 2);
    EXPECT_EQ(s.GetResolution(), 0.0003f);
    EXPECT_EQ(s.GetResolutionTC(), 0.0003f);
    EXPECT_EQ(s.GetTempRef(), 75.0f);
    EXPECT_EQ(s.GetTempManual(), 25.0f);
    EXPECT_EQ(s.GetHeatRunFlag(), 1);
    EXPECT_EQ(s.GetHeatRunInterval(), 10);
    EXPECT_EQ(s.GetHeatRunPoints(), 100);
    EXPECT_EQ(s.GetHeatRunTimeLimit(), 4.0f);
    EXPECT_EQ(s.GetDemagPhase(), 1);
    EXPECT_EQ(s.GetMaxCycles(), 20);
    EXPECT_EQ(s.GetDevThreshold(), 0.005f);
    EXPECT_EQ(s.GetPhaseAngleThreshold(), 2.0f);
    EXPECT_EQ(s.GetTemperatureRiseInterval(), 60);
    EXPECT_EQ(s.GetStep1Time(), 3.0f);
    EXPECT_EQ(s.GetStep2Time(), 1.0f);
    EXPECT_EQ(s.GetDeltaT(), 1.0f);
    for (int channel = 0; channel < CSetupData::kTempChannels; ++channel) {
        // Channel 5 is the one channel on by default. SensorLookups relies on this when it clears
        // channel 5 and expects no active channel to remain.
        EXPECT_EQ(s.GetActTemp(channel), channel == 5 ? 1 : 0) << channel;
        EXPECT_EQ(s.GetAvgTemp(channel), channel == 5 ? 1 : 0) << channel;
    }
    EXPECT_EQ(s.GetImbalanceThreshold(), 0.01f);
    EXPECT_EQ(s.GetTcLvShortMode(), 1);
    EXPECT_EQ(s.GetTcTriggerLevel(), 0.05f);
    EXPECT_EQ(s.GetTcCurrent(1), 12.0f);
    EXPECT_EQ(s.GetSciCurrent(), 0.8f);
    EXPECT_EQ(s.GetSciVoltage(), 67.0f);
    EXPECT_EQ(s.GetSciFrequency(), 50.0f);
    EXPECT_EQ(s.GetTapChangeTimeOut(), 10);
    EXPECT_EQ(s.GetTapControlWinding(), 0);
    for (int group = 0; group < CSetupData::kSensorGroups; ++group) {
        for (int slot = 0; slot < CSetupData::kSensorSlots; ++slot) {
            EXPECT_EQ(s.GetSensor(group, slot).Act, group == 0 && slot == 0 ? 1 : 0);
        }
    }
}

// Changes settings from both groups, those a keeping reset preserves and one it does not (the
// voltage), then resets in both ways.
TEST_F(SetupDataTest, ResetKeepsSensorsManualTemperatureAndTapControlOnlyWhenAsked) {
    CSetupData s;
    s.SetSensor(2, 3, {1, L"top", 3});
    s.SetTempManual(30.0f);
    s.SetTempManInput(1);
    s.SetTapChangeTimeOut(99);
    s.SetAllTapsTo(7);
    s.SetVoltage(100.0f);

    s.ResetToDefaults(true);
    EXPECT_EQ(s.GetSensor(2, 3).Description, L"top");
    EXPECT_EQ(s.GetTempManual(), 30.0f);
    EXPECT_EQ(s.GetTapChangeTimeOut(), 99);
    EXPECT_EQ(s.GetAllTapsTo(), 7);
    EXPECT_EQ(s.GetVoltage(), 67.0f);
    // The flag was already 1 from the setters above, such as the voltage going from 67 to 100. The
    // reset restores 67 but does not clear it.
    EXPECT_EQ(s.GetModified(), 1) << "a reset leaves the flag alone";

    // With both arguments false the kept settings go back to their defaults as well and the flag
    // becomes 0; with both true, below, it becomes 1.
    s.LoadFactoryDefaults(false, false);
    EXPECT_EQ(s.GetSensor(2, 3), SensorEntry{});
    EXPECT_EQ(s.GetSensor(0, 0).Act, 1);
    EXPECT_EQ(s.GetTempManual(), 25.0f);
    EXPECT_EQ(s.GetTempManInput(), 0);
    EXPECT_EQ(s.GetTapChangeTimeOut(), 10);
    EXPECT_EQ(s.GetAllTapsTo(), 0);
    EXPECT_EQ(s.GetModified(), 0);
    s.LoadFactoryDefaults(true, true);
    EXPECT_EQ(s.GetModified(), 1);
}

TEST_F(SetupDataTest, SettersFollowTheirChangeRule) {
    struct Case {
        const char* name;
        std::function<void(CSetupData&)> change;
        std::function<bool(const CSetupData&)> stored;
        bool modified;
    };
    // NaN needs care in a change rule: a test for a difference above some limit is false for NaN,
    // yet the setter must store it and mark the object. SetTcPhase takes the value first, so (0,
    // 2) clears phase 2 and leaves phase 0 at 1, whereas SetAvgTemp takes the channel first.
    const Case cases[] = {
        {"float within 1e-8", [](CSetupData& s) { s.SetTempRef(75.0f + 1e-9f); },
         [](const CSetupData& s) { return s.GetTempRef() == 75.0f; }, false},
        {"float by 1e-6", [](CSetupData& s) { s.SetResolution(0.003f + 1e-6f); },
         [](const CSetupData& s) { return s.GetResolution() == 0.003f + 1e-6f; }, true},
        {"float to NaN", [](CSetupData& s) { s.SetVoltage(NAN); },
         [](const CSetupData& s) { return std::isnan(s.GetVoltage()); }, true},
        {"indexed float", [](CSetupData& s) { s.SetTcCurrent(2, 1.5f); },
         [](const CSetupData& s) { return s.GetTcCurrent(2) == 1.5f; }, true},
        {"same value", [](CSetupData& s) { s.SetClsMode(2); },
         [](const CSetupData& s) { return s.GetClsMode() == 2; }, false},
        {"new value", [](CSetupData& s) { s.SetHeatRunPoints(500); },
         [](const CSetupData& s) { return s.GetHeatRunPoints() == 500; }, true},
        {"phase flag, flag first", [](CSetupData& s) { s.SetTcPhase(0, 2); },
         [](const CSetupData& s) { return s.GetTcPhase(2) == 0 && s.GetTcPhase(0) == 1; }, true},
        {"channel flag", [](CSetupData& s) { s.SetAvgTemp(0, 1); },
         [](const CSetupData& s) { return s.GetAvgTemp(0) == 1; }, true},
        {"tap-control block never marks",
         [](CSetupData& s) {
             s.SetTapControlWinding(2);
             s.SetOnLoad(1);
             s.SetShortUnusedWinding(1);
             s.SetRemoteControlled(1);
             s.SetTapChangeTimeOut(20);
             s.SetTapSelection(2);
             s.SetAllTapsFrom(3);
             s.SetAllTapsTo(4);
             // From 3 and to 4 become from 4 and to 3, so the swap does not put the ends in
             // ascending order. The flag stays 0 although the winding went from 0 to 2.
             s.SwapTapRange();
         },
         [](const CSetupData& s) {
             return s.GetTapControlWinding() == 2 && s.GetTapSelection() == 2 &&
                    s.GetAllTapsFrom() == 4 && s.GetAllTapsTo() == 3;
         },
         false},
        {"same sensor",
         [](CSetupData& s) {
             // Equals the default entry of group 0, slot 0, so there is nothing to mark.
             s.SetSensor(0, 0, {1, L"", 0});
         },
         [](const CSetupData& s) { return s.GetSensor(0, 0).Act == 1; }, false},
        {"sensor description in other case",
         [](CSetupData& s) {
             // The non-const GetSensor returns a reference, and writing through it bypasses the
             // flag. The expected mark therefore comes from SetSensor alone, which must compare
             // descriptions with regard to case.
             s.GetSensor(1, 1).Description = L"oil";
             s.SetSensor(1, 1, {0, L"Oil", 0});
         },
         [](const CSetupData& s) { return s.GetSensor(1, 1).Description == L"Oil"; }, true},
        {"sensor changed in place", [](CSetupData& s) { s.GetSensor(3, 7).Position = 5; },
         [](const CSetupData& s) { return s.GetSensor(3, 7).Position == 5; }, false},
        {"demagnetisation current", [](CSetupData& s) { s.SetDemagCurrent(2.0f); },
         [](const CSetupData& s) { return s.GetCurrent(0) == 2.0f; }, true},
    };
    for (const Case& c : cases) {
        // A new object per case starts with the flag at 0 and all defaults, so no case sees the
        // effect of an earlier one.
        CSetupData s;
        c.change(s);
        EXPECT_TRUE(c.stored(s)) << c.name;
        EXPECT_EQ(s.GetModified(), c.modified ? 1 : 0) << c.name;
    }
}

// Each index is one past the highest that other tests use: current 2, channel 5 and slot 7. The
// refused setter must throw before it touches the flag.
TEST_F(SetupDataTest, IndexOutsideItsRangeIsRefused) {
    CSetupData s;
    EXPECT_THROW((void)s.GetCurrent(3), std::out_of_range);
    EXPECT_THROW(s.SetActTemp(6, 1), std::out_of_range);
    EXPECT_THROW((void)s.GetSensor(0, 8), std::out_of_range);
    EXPECT_EQ(s.GetModified(), 0);
}

TEST_F(SetupDataTest, DemagnetisationWindingFromAFileIsCheckedWhereUsed) {
    CSetupData s;
    s.SetDemagWinding(1);
    EXPECT_EQ(s.GetDemagCurrent(), 12.0f);
    // The setter accepts 7 without throwing. The getter then answers with the no-value marker, the
    // text becomes dashes, and setting the current has no effect.
    s.SetDemagWinding(7);
    EXPECT_EQ(s.GetDemagCurrent(), NO_VALUE_FLOAT);
    EXPECT_EQ(s.FormatDemagCurrent(), L"--.-");
    // Clears whatever SetDemagWinding left in the flag, so the 0 expected below depends on
    // SetDemagCurrent alone.
    s.SetModified(0);
    s.SetDemagCurrent(1.0f);
    EXPECT_EQ(s.GetModified(), 0);
}

TEST_F(SetupDataTest, StepTimesInSeconds) {
    struct Case {
        float hours;
        int seconds;
    };
    // Hours times 3600: 0.5 gives 1800, and 0.0004 gives 1.44, which becomes 1. 1e9 hours would be
    // 3.6e12 seconds, beyond int, so the result stops at INT_MAX. Converting such a float to int
    // directly is undefined behaviour, hence limits and NaN must be handled before the conversion.
    const Case cases[] = {
        {0.5f, 1800},        {3.0f, 10800},   {0.0004f, 1},
        {-1.0f, -3600},      {1e9f, INT_MAX}, {-1e9f, INT_MIN},
        {INFINITY, INT_MAX}, {NAN, 0},        {NO_VALUE_FLOAT, INT_MAX},
    };
    for (const Case& c : cases) {
        CSetupData s;
        s.SetStep1Time(c.hours);
        s.SetStep2Time(c.hours);
        EXPECT_EQ(s.GetStep1Seconds(), c.seconds) << c.hours;
        EXPECT_EQ(s.GetStep2Seconds(), c.seconds) << c.hours;
    }
    CSetupData s;
    EXPECT_TRUE(s.HasStep2());
    // Even this tiny time counts as a second step; just zero means there is none.
    s.SetStep2Time(1e-30f);
    EXPECT_TRUE(s.HasStep2());
    // On a fresh object the setter sees a step from 1.0 to 0.0 rather than the minute one from
    // 1e-30.
    CSetupData none;
    none.SetStep2Time(0.0f);
    EXPECT_FALSE(none.HasStep2());
}

TEST_F(SetupDataTest, SensorLookups) {
    CSetupData s;
    EXPECT_TRUE(s.AnyActTemp());
    s.SetActTemp(5, 0);
    EXPECT_FALSE(s.AnyActTemp());

    // An entry holds the active flag, the description and the position. These two are active at
    // position 4 but lie in slots the search skips, and the one in group 3 is inactive, so the
    // lookup must still fail.
    s.GetSensor(0, 6) = {1, L"", 4};
    s.GetSensor(0, 7) = {1, L"", 4};
    s.GetSensor(3, 0) = {0, L"", 4};
    EXPECT_FALSE(s.HasActiveSensorAt(4)) << "group 0 slots 6 and 7 are not searched";
    // Slot 7 does count in group 3, so the skipping applies to group 0 and not to the slot number
    // in general.
    s.GetSensor(3, 7) = {1, L"", 4};
    EXPECT_TRUE(s.HasActiveSensorAt(4));
    EXPECT_FALSE(s.HasActiveSensorAt(5));

    EXPECT_EQ(s.GetSensorPositionName(3, 7), L"Rad. Bot.");
    const std::wstring names[] = {L"",        L"Ambient", L"Oil",    L"Rad. Top", L"Rad. Bot.",
                                  L"Winding", L"Core",    L"Others", L""};
    // Positions 1 to 7 have names. 0, 8 and the negative index below give an empty text instead of
    // an error.
    for (int position = 0; position <= 8; ++position) {
        EXPECT_EQ(GetSensorPositionName(position), names[position]) << position;
    }
    EXPECT_EQ(GetSensorPositionName(-1), L"");
}

TEST_F(SetupDataTest, ConnectionAsMeasured) {
    theDutData->SetConnection(0, 3);
    theDutData->SetConnection(1, 5);
    struct Case {
        int app;
        uint8_t ynZnMeas;
        int expected0;
    };
    // Winding 0 is stored as 3 and reported as 2 when the flag is 1 and the application is 0 or 2.
    // Other applications, or a flag of 0, leave the 3. Winding 1, stored as 5, stays 5 throughout.
    const Case cases[] = {{0, 1, 2}, {2, 1, 2}, {1, 1, 3}, {5, 1, 3}, {-1, 1, 3}, {0, 0, 3}};
    for (const Case& c : cases) {
        g_nActiveApp = c.app;
        theSetupData->SetYnZnMeas(c.ynZnMeas);
        EXPECT_EQ(theSetupData->GetWindingConnection(0), c.expected0) << c.app;
        EXPECT_EQ(theSetupData->GetWindingConnection(1), 5) << c.app;
    }
}

TEST_F(SetupDataTest, TapRangeFollowsTheApproachableTaps) {
    CSetupData& s = *theSetupData;
    s.SetAllTapsFrom(3);
    s.SetAllTapsTo(3);
    // Both ends were set to 3 beforehand, so the zeros show that InitTapRange overwrites an old
    // range even when the winding has no tap changer.
    s.InitTapRange();
    EXPECT_EQ(s.GetAllTapsFrom(), 0);
    EXPECT_EQ(s.GetAllTapsTo(), 0) << "winding 0 has no tap changer";

    theDutData->SetTapChanger(1, true);
    for (int tap = 0; tap < 5; ++tap) {
        // The first and last of the five taps get 3 in their second field, the middle ones 0. The
        // range must leave out both ends, giving 1 to 3.
        theDutData->SetTap(1, tap, {std::to_wstring(tap + 1), tap == 0 || tap == 4 ? 3 : 0, 1.0f});
    }
    // InitTapRange works on the selected winding, so the selection has to come first.
    s.SetTapControlWinding(1);
    EXPECT_TRUE(s.IsTapControlWindingValid());
    s.InitTapRange();
    EXPECT_EQ(s.GetAllTapsFrom(), 1);
    EXPECT_EQ(s.GetAllTapsTo(), 3);
    EXPECT_EQ(s.GetModified(), 0);

    // The setter takes any of these numbers; the validity check is a separate question that
    // callers have to ask.
    for (const int winding : {-1, 3, 70000}) {
        s.SetTapControlWinding(winding);
        EXPECT_FALSE(s.IsTapControlWindingValid()) << winding;
    }
}

TEST_F(SetupDataTest, TheImpedanceCurrentOfFreshSettingsLiesInTheRangeTheSourceDrives) {
    // The setting offers 0.01 A up to what the ratio source drives.
    constexpr float kLowest = 0.01f;
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "reset keeping the sensors" : "fresh");
        CSetupData s;
        // Moves the current off its default, so the reset has to bring it back. The impedance
        // current is not among the kept settings, so this holds for both values of keep.
        s.SetSciCurrent(5.0f);
        s.ResetToDefaults(keep);
        EXPECT_GE(s.GetSciCurrent(), kLowest);
        EXPECT_FALSE(RATIO_CURRENT.IsAbove(s.GetSciCurrent())) << s.GetSciCurrent();
    }
}

TEST_F(SetupDataTest, ValueTexts) {
    CSetupData s;
    s.SetImbalanceThreshold(0.01f);
    struct Case {
        const char* name;
        std::function<std::wstring(const CSetupData&)> format;
        std::wstring expected;
    };
    // Trailing zeros are dropped, so 12.0 reads "12 A", except for the phase angle, which stays
    // "2.0". The imbalance is stored as a fraction and shown times 100, so 0.01 reads "1 %".
    const Case cases[] = {
        {"current", [](const CSetupData& d) { return d.FormatSetting(SettingId::Current, 1); },
         L"12 A"},
        {"tap-changer current",
         [](const CSetupData& d) { return d.FormatSetting(SettingId::TcCurrent, 0); }, L"4 A"},
        {"demagnetisation current", [](const CSetupData& d) { return d.FormatDemagCurrent(); },
         L"4 A"},
        {"voltage", [](const CSetupData& d) { return d.FormatSetting(SettingId::Voltage); },
         L"67 V"},
        {"impedance voltage",
         [](const CSetupData& d) { return d.FormatSetting(SettingId::SciVoltage); }, L"67 V"},
        {"impedance current", [](const CSetupData& d) { return d.FormatSciCurrent(); }, L"0.8 A"},
        {"impedance frequency",
         [](const CSetupData& d) { return d.FormatSetting(SettingId::SciFrequency); }, L"50 Hz"},
        {"time limit",
         [](const CSetupData& d) { return d.FormatSetting(SettingId::HeatRunTimeLimit); },
         L"4 min"},
        {"step 1", [](const CSetupData& d) { return d.FormatSetting(SettingId::Step1Time); },
         L"3 hr"},
        {"step 2", [](const CSetupData& d) { return d.FormatSetting(SettingId::Step2Time); },
         L"1 hr"},
        {"delta T", [](const CSetupData& d) { return d.FormatSetting(SettingId::DeltaT); },
         L"1 \u00B0C/h"},
        {"phase angle keeps zeros",
         [](const CSetupData& d) { return d.FormatSetting(SettingId::PhaseAngleThreshold); },
         L"2.0 \u00B0"},
        {"imbalance in percent",
         [](const CSetupData& d) { return d.FormatSetting(SettingId::ImbalanceThreshold); },
         L"1 %"},
        {"reference", [](const CSetupData& d) { return d.FormatTempRef(false, false); },
         L"75 \u00B0C"},
        {"reference, one decimal, no blanks",
         [](const CSetupData& d) { return d.FormatTempRef(true, true); }, L"75.0\u00B0C"},
        {"frequency 55", [](const CSetupData& d) { return d.FormatFrequency(); }, L"50/60 Hz"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.format(s), c.expected) << c.name;
    }
    // The frequency the source runs at: the setup's two choices by their texts, any other
    // value from a file as it is.
    const std::pair<float, const wchar_t*> frequencies[] = {
        {16.7f, L"16.7 Hz"}, {50.0f, L"50 Hz"}, {55.0001f, L"55 Hz"}, {60.0f, L"60 Hz"}};
    for (const auto& [frequency, text] : frequencies) {
        // 55.0001 is a different float from 55, so it misses the "50/60 Hz" choice and is printed
        // as a number, rounded to "55 Hz".
        s.SetFrequency(frequency);
        EXPECT_EQ(s.FormatFrequency(), text) << frequency;
    }
    // The marker must be recognised before the value is scaled to percent; the dashes carry no
    // unit.
    s.SetImbalanceThreshold(NO_VALUE_FLOAT);
    EXPECT_EQ(s.FormatSetting(SettingId::ImbalanceThreshold), L"--.-");
}

TEST_F(SetupDataTest, ExportSectionIsTheBannerAndAnEmptyLine) {
    std::vector<std::wstring> lines;
    theSetupData->ExportCsv(lines);
    // The parentheses around the vector keep the comma inside its braces from splitting the
    // macro's arguments.
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"***** Setup *****\t", L""}));
}

}  // namespace
