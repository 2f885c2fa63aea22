// Every numeric field of every settings page, for each application that shows it: a valid value
// typed on the keypad reaches the settings record at OK and marks it changed; a value out of
// range and one that is no number are refused by the keypad, which stays open with its range
// line marked.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "editors/setup/SetupIds.h"
#include "editors/setup/SetupP2Ids.h"
#include "editors/setup/SetupP6Ids.h"
#include "platform/ui/controls/ComboBox.h"
#include "shell/popups/ItemSltn1Ids.h"
#include "shell/popups/KeypadIds.h"
#include "tests/editors/SetupTestSupport.h"

namespace editors_test {
namespace {

// A table row drives one numeric field from opening to storage: the tests for the pages list rows
// and hand them one by one to Check, which opens the dialog, types the refused texts, then the
// valid one, and compares the record after OK. The last three tests drive the dialog directly
// instead, because their fields depend on one another or on an option. All of them work on the one
// record behind theSetupData, so a test sets the values it relies on before it opens the dialog.
struct FieldCase {
    int app;
    int tab;
    int field;
    // Typed in the unit the page shows, which may differ from the unit of the record.
    std::wstring valid;
    // Reads the value back from the record itself, not from the page, so a field that only
    // displays the new number still fails.
    std::function<float(const CSetupData&)> stored;
    // In the unit of the record: a row that types 2.5 percent expects 0.025 here.
    float expected;
    std::wstring outOfRange;
    // The tap-control block never marks the record.
    bool marks = true;
};

class SetupFieldsTest : public SetupTest {
protected:
    // The order matters: the mark is cleared first, so that a mark found after OK can only come
    // from this case, and the refused texts go in before the valid one, because a taken value
    // closes the keypad.
    void Check(const FieldCase& c) {
        SCOPED_TRACE(testing::Message() << "application " << c.app << ", field " << c.field);
        driver.Do([] { theSetupData->SetModified(0); });
        Open(c.app, c.tab);
        OpenKeypad(c.field);
        // Both texts go into the same open keypad, without reopening it between them. The literal
        // is wrapped in std::wstring because a braced list in a range-for needs elements of one
        // type.
        for (const std::wstring& refused : {c.outOfRange, std::wstring(L"1.2.3")}) {
            SCOPED_TRACE(testing::PrintToString(refused));
            EXPECT_FALSE(TypeOnKeypad(refused)) << "refused";
            EXPECT_TRUE(RangeMarked());
        }
        EXPECT_TRUE(TypeOnKeypad(c.valid));
        // Taking the value must leave no value picker open either; otherwise the click on OK below
        // would meet a pop-up still on the screen.
        EXPECT_FALSE(driver.FindTop(item_sltn1_ids::kDialog));
        // Up to OK the typed value belongs to the dialog alone, which is what lets Cancel drop it.
        EXPECT_EQ(driver.Read<uint8_t>([] { return theSetupData->GetModified(); }), 0)
            << "nothing stored before OK";
        driver.Click(Ctl(setup_ids::kOk));
        EXPECT_EQ(Result(), true);
        const float stored = driver.Read<float>([&] { return c.stored(*theSetupData); });
        // The tolerance is relative, since the stored values run from 0.01 to 150: for 0.025 it is
        // 0.00000025, for 150 it is 0.0015. An expected value of zero would have to match exactly.
        EXPECT_NEAR(stored, c.expected, std::fabs(c.expected) * 1e-5f);
        EXPECT_EQ(driver.Read<uint8_t>([] { return theSetupData->GetModified(); }),
                  c.marks ? 1 : 0);
        // Exactly one broadcast is expected even from rows with marks false, so listeners hear of
        // a change that the modified mark does not show.
        EXPECT_EQ(Broadcasts(WM_DATA_CHANGED).size(), 1u);
    }
};

float Current0(const CSetupData& s) {
    return s.GetCurrent(0);
}

TEST_F(SetupFieldsTest, MeasurementPage) {
    const FieldCase cases[] = {
        {0, 0, 21205, L"2.5", Current0, 2.5f, L"40"},
        {1, 2, 21205, L"3", Current0, 3.0f, L"40"},
        {2, 2, 21205, L"1", Current0, 1.0f, L"40"},
        {3, 0, 21205, L"6", Current0, 6.0f, L"40"},
        {7, 0, 21205, L"2", [](const CSetupData& s) { return s.GetTcCurrent(0); }, 2.0f, L"40"},
        {3, 0, 21224, L"15", [](const CSetupData& s) { return float(s.GetMaxCycles()); }, 15.0f,
         L"500"},
        {3, 0, 21226, L"2.5", [](const CSetupData& s) { return s.GetRelResidualFlux(); }, 0.025f,
         L"90"},
        {3, 0, 21228, L"30", [](const CSetupData& s) { return s.GetAbsResidualFlux(); }, 0.03f,
         L"900"},
        {4, 0, 21236, L"10", [](const CSetupData& s) { return s.GetVoltage(); }, 10.0f, L"100"},
        {5, 0, 21236, L"5", [](const CSetupData& s) { return s.GetVoltage(); }, 5.0f, L"100"},
        {6, 0, 21236, L"25", [](const CSetupData& s) { return s.GetVoltage(); }, 25.0f, L"100"},
        {8, 0, 21236, L"20", [](const CSetupData& s) { return s.GetSciVoltage(); }, 20.0f, L"100"},
        {4, 0, 21248, L"0.3", [](const CSetupData& s) { return s.GetPhaseAngleThreshold(); }, 0.3f,
         L"50"},
        {5, 0, 21238, L"1", [](const CSetupData& s) { return s.GetDevThreshold(); }, 0.01f, L"200"},
        {6, 0, 21260, L"2", [](const CSetupData& s) { return s.GetImbalanceThreshold(); }, 0.02f,
         L"200"},
        {8, 0, 21279, L"0.3", [](const CSetupData& s) { return s.GetSciCurrent(); }, 0.3f, L"5"},
        {8, 0, 21278, L"60", [](const CSetupData& s) { return s.GetSciFrequency(); }, 60.0f,
         L"500"},
    };
    // The rows share one record. Successive rows with the same getter therefore expect different
    // numbers, so that a value left by the row before cannot pass for a new one. Keep this when
    // adding rows.
    for (const FieldCase& c : cases) {
        Check(c);
    }
}

TEST_F(SetupFieldsTest, DataPage) {
    // The cast lets whole-number settings share the float comparison in Check; values of this size
    // convert exactly.
    const auto interval = [](const CSetupData& s) { return float(s.GetHeatRunInterval()); };
    const auto points = [](const CSetupData& s) { return float(s.GetHeatRunPoints()); };
    const FieldCase cases[] = {
        {1, 1, 21309, L"45", interval, 45.0f, L"900"},
        {2, 1, 21309, L"50", interval, 50.0f, L"900"},
        {1, 1, 21311, L"120", points, 120.0f, L"500"},
        {2, 1, 21311, L"150", points, 150.0f, L"500"},
    };
    for (const FieldCase& c : cases) {
        Check(c);
    }
}

TEST_F(SetupFieldsTest, RisePage) {
    // The page takes this interval in minutes and the record keeps seconds, so 2 becomes 120. The
    // other three fields of this page are stored as typed.
    const auto interval = [](const CSetupData& s) { return float(s.GetTemperatureRiseInterval()); };
    const auto deltaT = [](const CSetupData& s) { return s.GetDeltaT(); };
    const auto step1 = [](const CSetupData& s) { return s.GetStep1Time(); };
    const auto step2 = [](const CSetupData& s) { return s.GetStep2Time(); };
    const FieldCase cases[] = {
        // Half a minute is stored as 30 seconds.
        {1, 0, 24001, L"0.5", interval, 30.0f, L"100"},
        {2, 0, 24001, L"2", interval, 120.0f, L"100"},
        {1, 0, 24002, L"0.5", deltaT, 0.5f, L"50"},
        {2, 0, 24002, L"2", deltaT, 2.0f, L"50"},
        {1, 0, 24005, L"2", step1, 2.0f, L"500"},
        {2, 0, 24005, L"4", step1, 4.0f, L"500"},
        {1, 0, 24006, L"2", step2, 2.0f, L"50"},
        {2, 0, 24006, L"0.5", step2, 0.5f, L"50"},
    };
    for (const FieldCase& c : cases) {
        Check(c);
    }
}

TEST_F(SetupFieldsTest, TapControlPage) {
    // Has to run before the first dialog opens, since the rows below expect the time-out field to
    // be available in seven applications.
    UseRemoteTapChangerOnWinding0();
    const auto timeOut = [](const CSetupData& s) { return float(s.GetTapChangeTimeOut()); };
    const auto trigger = [](const CSetupData& s) { return s.GetTcTriggerLevel(); };
    const auto cycles = [](const CSetupData& s) { return float(s.GetTcCleaningCycles()); };
    // Only the time-out rows carry false. The trigger level and the cleaning cycles are on the
    // same tab of application 7 and do mark the record. The trigger level is typed in percent: 7.5
    // is stored as 0.075.
    const FieldCase cases[] = {
        {0, 2, 21416, L"20", timeOut, 20.0f, L"500", false},
        {3, 1, 21416, L"25", timeOut, 25.0f, L"500", false},
        {4, 1, 21416, L"35", timeOut, 35.0f, L"500", false},
        {5, 2, 21416, L"40", timeOut, 40.0f, L"500", false},
        {6, 2, 21416, L"45", timeOut, 45.0f, L"500", false},
        {8, 2, 21416, L"50", timeOut, 50.0f, L"500", false},
        {7, 2, 21416, L"55", timeOut, 55.0f, L"500", false},
        {7, 2, 21433, L"7.5", trigger, 0.075f, L"20"},
        {7, 2, 21431, L"20", cycles, 20.0f, L"500"},
    };
    for (const FieldCase& c : cases) {
        Check(c);
    }
}

// "Test for" follows the values: it names the standard they match, "User Defined" otherwise;
// choosing a standard fills its values, and "Dry Type" greys the rated-current phase time.
TEST_F(SetupFieldsTest, RiseStandardFollowsTheValues) {
    const auto selection = [this] {
        return driver.Describe(PageCtl(setup_p6_ids::kStandard)).at("selection");
    };
    // Puts in the complete set of values that the list recognises as entry 1. All six ActTemp
    // entries are written, not just the one that is set, so nothing left from the defaults can
    // spoil the match.
    driver.Do([] {
        CSetupData& s = *theSetupData;
        s.SetDeltaT(0.33f);
        s.SetStep1Time(3.0f);
        s.SetStep2Time(1.0f);
        for (int k = 0; k < 6; ++k) {
            s.SetActTemp(k, k == 5 ? 1 : 0);
        }
        s.SetTemperatureRiseInterval(60);
    });
    Open(2);
    EXPECT_EQ(selection(), L"1") << "Oil Type ANSI";
    // The text is 499 intervals long: 499 times 60 seconds is 29940 seconds, or 8 hours 19
    // minutes.
    EXPECT_EQ(Text(setup_p6_ids::kMaxTime), L"-> Max. Recording Time: 8 hr 19 min");
    // A failed ASSERT_TRUE leaves only this lambda, not the test, so the checks after a call still
    // run.
    const auto pickStep1 = [this](const std::wstring& hours) {
        OpenKeypad(setup_p6_ids::kStep1);
        ASSERT_TRUE(TypeOnKeypad(hours));
    };
    // One differing value is enough to lose the standard, and restoring it brings the standard
    // back while the dialog stays open.
    pickStep1(L"2");
    EXPECT_EQ(selection(), L"3") << "User Defined";
    pickStep1(L"3");
    EXPECT_EQ(selection(), L"1");

    const ui::WindowId list = PageCtl(setup_p6_ids::kStandard);
    // Selecting the entry and telling the page are two separate steps here; the values are filled
    // in by the page's handling of the command, which carries the control number with the
    // notification code and the list's window id.
    driver.Do([this, list] {
        ui::Window* combo = ui.System().Find(list);
        static_cast<ui::ComboBox*>(combo)->SetCurSel(2);
        // As the list tells its page after the operator chose a line.
        combo->Parent()->Handle(
            {combo->Parent()->Id(), ui::msg::kCommand,
             ui::MakeCommandW(setup_p6_ids::kStandard, ui::notify::kComboSelectionChange),
             static_cast<intptr_t>(list.Value())});
    });
    EXPECT_EQ(Text(24002), L"1 \u00B0C/h");
    EXPECT_EQ(Text(setup_p6_ids::kStep1), L"3 hr");
    EXPECT_EQ(Text(setup_p6_ids::kStep2), L"0 hr");
    EXPECT_FALSE(driver.Enabled(PageCtl(setup_p6_ids::kStep2)));
    for (const int box : {24017, 24015, 24016, 24020}) {
        EXPECT_FALSE(Checked(box));
    }
    EXPECT_TRUE(Checked(24018));
    EXPECT_TRUE(Checked(24019));
    driver.Click(Ctl(setup_ids::kOk));
    // Read has to return something, hence the true; the checks themselves run inside the call.
    // ActTemp 5 was set to 1 at the start, so its 0 shows that choosing the standard also clears
    // entries it does not use.
    driver.Read<bool>([] {
        EXPECT_EQ(theSetupData->GetStep2Time(), 0.0f);
        EXPECT_EQ(theSetupData->GetActTemp(3), 1);
        EXPECT_EQ(theSetupData->GetActTemp(5), 0);
        return true;
    });

    driver.Do([] { theSetupData->SetTemperatureRiseInterval(1800); });
    Open(1);
    // Again 499 intervals, now of 1800 seconds: 898200 seconds, or 249 hours 30 minutes.
    EXPECT_EQ(Text(setup_p6_ids::kMaxTime), L"-> Max. Recording Time: 249 hr 30 min");
    driver.Click(Ctl(setup_ids::kCancel));
}

// Settings as a new data root makes them: the data page of the resistance and of the tap changer
// shows High Accuracy, the criterion the measuring steps judge by.
TEST_F(SetupFieldsTest, TheDefaultStabilityCriterionIsHighAccuracy) {
    driver.Do([] { theSetupData->LoadFactoryDefaults(false, false); });
    for (const auto& [app, tab] : {std::pair{0, 1}, std::pair{7, 1}}) {
        SCOPED_TRACE(testing::Message() << "application " << app);
        Open(app, tab);
        EXPECT_TRUE(Checked(setup_p2_ids::kHighAccuracy));
        EXPECT_EQ(Text(setup_p2_ids::kThreshold), L"0.0003 %/sec");
        // Closes the dialog without storing, so the second application also starts from the
        // factory values.
        driver.Click(Ctl(setup_ids::kCancel));
    }
}

// The stability criterion: a preset loads with its option; the first touch of the field takes
// the typed value's option without the keypad, the next opens the keypad, which refuses values
// beyond 0.0001 to 0.1 %/sec and what is no number.
TEST_F(SetupFieldsTest, StabilityCriterionOfResistanceAndTapChanger) {
    struct Case {
        int app;
        int tab;
        std::function<float(const CSetupData&)> stored;
    };
    const Case cases[] = {
        {0, 1, [](const CSetupData& s) { return s.GetResolution(); }},
        {7, 1, [](const CSetupData& s) { return s.GetResolutionTC(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "application " << c.app);
        // Runs for each application, because the pass before ends with the Fast preset stored.
        // Both criteria start at the High Accuracy value, whichever of them the case reads.
        driver.Do([] {
            theSetupData->SetResolution(0.0003f);
            theSetupData->SetResolutionTC(0.0003f);
            theSetupData->SetTcRecordStaticSimultaneous(1);
        });
        Open(c.app, c.tab);
        EXPECT_TRUE(Checked(setup_p2_ids::kHighAccuracy));
        EXPECT_EQ(Text(setup_p2_ids::kThreshold), L"0.0003 %/sec");
        driver.Click(PageCtl(setup_p2_ids::kThreshold));
        EXPECT_FALSE(driver.FindTop(keypad_ids::kDialog)) << "the first touch only selects";
        EXPECT_TRUE(Checked(setup_p2_ids::kUserDefined));
        driver.Click(PageCtl(setup_p2_ids::kThreshold));
        ASSERT_TRUE(driver.FindTop(keypad_ids::kDialog));
        // One value above the upper limit, one below the lower limit and one that is no number.
        // The loop variable is a copy because the list holds plain literals that are converted to
        // strings.
        for (const std::wstring refused : {L"0.5", L"0.00001", L"1.2.3"}) {
            SCOPED_TRACE(testing::PrintToString(refused));
            EXPECT_FALSE(TypeOnKeypad(refused));
            EXPECT_TRUE(RangeMarked());
        }
        EXPECT_TRUE(TypeOnKeypad(L"0.0005"));
        EXPECT_EQ(Text(setup_p2_ids::kThreshold), L"0.0005 %/sec");
        driver.Click(Ctl(setup_ids::kOk));
        // Although shown in %/sec, this value is stored as typed, without division by 100. The
        // tolerance is absolute and tiny to suit such small numbers; the relative one in Check
        // would allow 0.000000005 here.
        EXPECT_NEAR(driver.Read<float>([&] { return c.stored(*theSetupData); }), 0.0005f, 1e-9f);

        // A loaded user value shows with its option; Fast then stores its preset.
        Open(c.app, c.tab);
        EXPECT_TRUE(Checked(setup_p2_ids::kUserDefined));
        // Choosing a preset replaces the user value in the field at once, but the record receives
        // it only at OK.
        driver.Click(PageCtl(setup_p2_ids::kFast));
        EXPECT_EQ(Text(setup_p2_ids::kThreshold), L"0.003 %/sec");
        driver.Click(Ctl(setup_ids::kOk));
        EXPECT_NEAR(driver.Read<float>([&] { return c.stored(*theSetupData); }), 0.003f, 1e-9f);
    }
}

}  // namespace
}  // namespace editors_test
