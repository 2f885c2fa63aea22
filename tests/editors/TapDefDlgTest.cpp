/*
 * Drives the tap definition dialog by touches and keypad entries, as an operator would, then
 * compares the table, the messages and the data left in theDutData. A test prepares the winding's
 * data first, opens the dialog on a winding and a tab, edits, and leaves by OK or Cancel. The
 * helpers read the table back as text, so a voltage is checked as it is displayed rather than as
 * it is stored. Tests that compute voltages have to switch rated values on before opening, because
 * the voltage tab cannot be chosen without them.
 */
#include "editors/dut/TapDefDlg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DutUiTest.h"
#include "editors/dut/TapDefIds.h"
#include "editors/dut/TapDefP1Ids.h"
#include "editors/dut/TapDefP2Ids.h"
#include "foundation/NumberText.h"
#include "foundation/ui/WindowMessages.h"
#include "shell/popups/KeypadIds.h"
#include "testrecord/DataGlobals.h"

namespace editors_test {
namespace {

constexpr int kDlg = CTapDefDlg::kDialogId;
// Goes to TypeOnKeypad beside the digits; with it an entry of 110 ends up as 110000 V in the
// table.
constexpr int kKilo = 2;
// The texts of column 1: this one marks the nominal row. The two below mark its neighbours when
// three nominal taps are chosen, the second of them when the box kApproachable is ticked.
constexpr std::wstring_view kNominal = L"\u00AB\u00BB";
constexpr std::wstring_view kBeside = L"\u2022";
constexpr std::wstring_view kBesideApproachable = L"\u2039\u203A";

class TapDefDlgTest : public DutUiTest {
protected:
    // The lambda holds copies of winding and tab, so it does not depend on this call's arguments
    // still being there when it runs.
    void OpenTapDef(int winding, int tab) {
        Open([this, winding, tab] { return RunTapDefinition(ui.System(), winding, tab); }, kDlg);
    }
    // The qualification is needed: this one-argument Ctl hides the base's, and an unqualified call
    // with two arguments would not compile.
    ui::WindowId Ctl(int id) { return DutUiTest::Ctl(kDlg, id); }
    std::vector<std::vector<std::wstring>> Rows() { return Table(Ctl(tap_def_ids::kTable)); }
    std::vector<std::wstring> Column(int c) {
        std::vector<std::wstring> column;
        for (const auto& row : Rows()) {
            column.push_back(row[static_cast<size_t>(c)]);
        }
        return column;
    }
    // The voltages of the Voltage column in volts, 0 for an empty cell; the cells show five
    // significant digits.
    std::vector<float> Voltages() {
        std::vector<float> volts;
        // Column 2 carries text with a unit prefix, so "110.00 kV" comes back as 110000.
        for (const std::wstring& cell : Column(2)) {
            volts.push_back(TextToFloatWithPrefix(cell, 3109));
        }
        return volts;
    }
    // Suits accepted counts. A refused one, such as 51, leaves the keypad open over the dialog,
    // and the caller would have to close it.
    void SetPositions(int n) {
        driver.Click(Ctl(tap_def_p1_ids::kPositions));
        TypeNumber(std::to_wstring(n));
    }
    // Nominal and step in percent of it, up or down; then Apply.
    void ApplyNominalStep(const std::wstring& kiloVolts, const std::wstring& percent, bool down) {
        // The fields used below belong to the voltage page, while most tests open the dialog on
        // the general one.
        TouchTab(Ctl(tap_def_ids::kTab), CTapDefDlg::TAB_VOLTAGE);
        driver.Click(Ctl(tap_def_p2_ids::kFirstField));
        TypeOnKeypad(kiloVolts, kKilo);
        // The step is switched to percent before its number is typed, so 1.25 on a nominal 110 kV
        // means 1375 V and not a voltage of its own.
        driver.Click(Ctl(tap_def_p2_ids::kStepPercent));
        driver.Click(Ctl(tap_def_p2_ids::kSecondField));
        TypeNumber(percent);
        // The direction is seen from the first row towards the last: stepping down makes the
        // voltages fall as the row number rises, so rows above the nominal one lie higher than it.
        driver.Click(Ctl(down ? tap_def_p2_ids::kStepDown : tap_def_p2_ids::kStepUp));
        driver.Click(Ctl(tap_def_p2_ids::kApply));
    }
    // Has to run before OpenTapDef in tests that need the voltage tab.
    void UseRatedValues() {
        driver.Do([] { theDutData->SetVoltagesAvailable(true); });
    }
};

// Both ends are included: Numbers(1, 3) gives "1", "2", "3". A range whose start lies above its
// end gives an empty list.
std::vector<std::wstring> Numbers(int from, int to) {
    std::vector<std::wstring> names;
    for (int i = from; i <= to; ++i) {
        names.push_back(std::to_wstring(i));
    }
    return names;
}

// The tolerance is relative because the cells are rounded to five digits. 101375 V shows in steps
// of 10 V, so it may be off by 5 V, and 5e-5 of it allows 5.07 V. The size check leaves the
// function before a shorter list could be indexed past its end.
void ExpectVoltages(const std::vector<float>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], std::fabs(expected[i]) * 5e-5) << "row " << i;
    }
}

// OK is pressed three times with a different obstacle removed in between: first the single row,
// then the missing voltages. The dialog has to survive both refusals, since the test goes on
// working in it.
TEST_F(TapDefDlgTest, AWindingWithoutTapChangerStartsWithOneNominalRowThatOkRefuses) {
    UseRatedValues();
    driver.Do([] { theDutData->SetNominalVoltage(0, 110000.0f); });
    OpenTapDef(0, CTapDefDlg::TAB_GENERAL);
    EXPECT_EQ(driver.Text(driver.Top(kDlg)), L"Tap Definition (HV)");
    EXPECT_EQ(
        Rows(),
        (std::vector<std::vector<std::wstring>>{{L"1", std::wstring(kNominal), L"110.00 kV"}}));
    EXPECT_EQ(driver.Text(Ctl(tap_def_p1_ids::kPositions)), L"1");
    EXPECT_EQ(driver.Text(Ctl(tap_def_p1_ids::kBottom)), L"1");
    Shoot("tapdef_general");
    driver.Click(Ctl(tap_def_ids::kOk));
    EXPECT_EQ(AnswerMessage(), L"Min. number of tap position is 2 !");
    // Three positions: rows 2 and 3 follow, and OK stores them with the tap changer.
    driver.Click(Ctl(tap_def_p1_ids::kPositionsUp));
    driver.Click(Ctl(tap_def_p1_ids::kPositionsUp));
    EXPECT_EQ(Column(0), Numbers(1, 3));
    TouchTab(Ctl(tap_def_ids::kTab), CTapDefDlg::TAB_VOLTAGE);
    Shoot("tapdef_voltage");
    // Nothing has been applied for the two added rows yet, so the count now passes and the voltage
    // check is the one that stops OK.
    driver.Click(Ctl(tap_def_ids::kOk));
    EXPECT_EQ(AnswerMessage(), L"Invalid Tap Voltage !");
    EXPECT_EQ(SelectedTab(Ctl(tap_def_ids::kTab)), CTapDefDlg::TAB_VOLTAGE);
    ApplyNominalStep(L"110", L"1", true);
    driver.Click(Ctl(tap_def_ids::kOk));
    EXPECT_EQ(Outcome(), std::optional<bool>(true));
    EXPECT_TRUE(driver.Read<bool>([] { return theDutData->HasTapChanger(0); }));
    EXPECT_EQ(driver.Read<int>([] { return theDutData->GetTapCount(0); }), 3);
    // The list holds a single entry although OK was pressed three times, so the refusals announced
    // no change.
    EXPECT_EQ(TakeBroadcasts(WM_DUT_CHANGED),
              (std::vector<std::pair<uintptr_t, intptr_t>>{{3, 0}}));
}

TEST_F(TapDefDlgTest, TapsAreNamedAndTheirVoltagesComputedFromAFewNumbers) {
    UseRatedValues();
    // One way of filling the table. The row index counts from 0; approachable and contNaming
    // matter just when three is set; voltages runs after the nominal row is chosen, because
    // percent steps are counted from that row.
    struct Case {
        const char* name;
        int positions;
        int nominalRow;
        bool three;
        bool approachable;
        bool contNaming;
        std::function<void()> voltages;
        std::vector<std::wstring> names;
        std::vector<double> volts;
    };
    // An evenly spaced list: steps(20000, 500, 5) gives 20000, 20500, 21000, 21500 and 22000.
    const auto steps = [](double first, double step, int n) {
        std::vector<double> v;
        v.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            v.push_back(first + step * i);
        }
        return v;
    };
    // Nineteen rows with three nominal taps around row 9: the rows beside the nominal one repeat
    // its voltage.
    std::vector<double> threeNominal = steps(121000, -1375, 9);
    // The nine steps end at 121000 - 8 * 1375 = 110000, and two more copies make rows 8 to 10
    // equal. The eight rows after them run from 108625 down to 99000, nineteen in all.
    threeNominal.insert(threeNominal.end(), {110000, 110000});
    for (const double v : steps(108625, -1375, 8)) {
        threeNominal.push_back(v);
    }
    std::vector<std::wstring> threeNames = Numbers(1, 8);
    // Discontinuous naming gives the three nominal taps one number: 8 names, then "9-", "9", "9+",
    // then 10 to 17, which again makes nineteen.
    threeNames.insert(threeNames.end(), {L"9-", L"9", L"9+"});
    for (const std::wstring& n : Numbers(10, 17)) {
        threeNames.push_back(n);
    }
    // With the nominal row at index 8 and 1.25 % of 110 kV as the step, the first row is 110000 +
    // 8 * 1375 = 121000 and the seventeenth 99000. Bottom and top spread 110 kV to 90 kV over 16
    // gaps of 1250 V.
    const Case cases[] = {
        {"seventeen positions stepping down 1.25 %", 17, 8, false, false, false,
         [this] { ApplyNominalStep(L"110", L"1.25", true); }, Numbers(1, 17),
         steps(121000, -1375, 17)},
        {"three nominal taps, discontinuous names", 19, 9, true, false, false,
         [this] { ApplyNominalStep(L"110", L"1.25", true); }, threeNames, threeNominal},
        {"three nominal taps, continuous names", 19, 9, true, true, true,
         [this] { ApplyNominalStep(L"110", L"1.25", true); }, Numbers(1, 19), threeNominal},
        {"nominal at the bottom stepping up 2.5 %", 5, 0, false, false, false,
         [this] { ApplyNominalStep(L"20", L"2.5", false); }, Numbers(1, 5), steps(20000, 500, 5)},
        {"bottom and top", 17, 8, false, false, false,
         [this] {
             TouchTab(Ctl(tap_def_ids::kTab), CTapDefDlg::TAB_VOLTAGE);
             // With bottom and top chosen, the second field takes a voltage instead of a step,
             // hence the kilo prefix on both entries.
             driver.Click(Ctl(tap_def_p2_ids::kBottomTop));
             driver.Click(Ctl(tap_def_p2_ids::kFirstField));
             TypeOnKeypad(L"110", kKilo);
             driver.Click(Ctl(tap_def_p2_ids::kSecondField));
             TypeOnKeypad(L"90", kKilo);
             driver.Click(Ctl(tap_def_p2_ids::kApply));
         },
         Numbers(1, 17), steps(110000, -1250, 17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenTapDef(0, CTapDefDlg::TAB_GENERAL);
        // The count comes first: a table with one row has no row 8 or 9 to touch as the nominal
        // one.
        SetPositions(c.positions);
        driver.Click(Ctl(c.three ? tap_def_p1_ids::kThreeNominal : tap_def_p1_ids::kOneNominal));
        if (c.three) {
            // Both boxes start ticked.
            if (!c.approachable) {
                // A click toggles the box, so a case that wants it ticked must leave it alone.
                driver.Click(Ctl(tap_def_p1_ids::kApproachable));
            }
            if (!c.contNaming) {
                driver.Click(Ctl(tap_def_p1_ids::kContNaming));
            }
        }
        TouchCell(Ctl(tap_def_ids::kTable), c.nominalRow, 1);
        c.voltages();
        EXPECT_EQ(Column(0), c.names);
        ExpectVoltages(Voltages(), c.volts);
        const std::vector<std::wstring> markers = Column(1);
        EXPECT_EQ(markers[static_cast<size_t>(c.nominalRow)], kNominal);
        if (c.three) {
            // The neighbours exist here because the cases with three nominal taps use row 9; with
            // row 0 the index below would wrap round to a huge value.
            const std::wstring_view beside = c.approachable ? kBesideApproachable : kBeside;
            EXPECT_EQ(markers[static_cast<size_t>(c.nominalRow - 1)], beside);
            EXPECT_EQ(markers[static_cast<size_t>(c.nominalRow + 1)], beside);
        }
        // Leaving by Cancel keeps one case's taps out of the data the next case opens with.
        driver.Click(Ctl(tap_def_ids::kCancel));
    }
}

TEST_F(TapDefDlgTest, VoltagesThatCannotBeComputedAreRefusedAndTheTableStays) {
    UseRatedValues();
    OpenTapDef(0, CTapDefDlg::TAB_GENERAL);
    SetPositions(5);
    driver.Click(Ctl(tap_def_p1_ids::kThreeNominal));
    // The nominal row at the bottom leaves no row below it for its neighbour.
    TouchCell(Ctl(tap_def_ids::kTable), 0, 1);
    EXPECT_EQ(Column(1),
              (std::vector<std::wstring>{std::wstring(kNominal), std::wstring(kBesideApproachable),
                                         L"", L"", L""}));
    // Taken after the count and the nominal row are set, so any difference later could come just
    // from the refused Apply.
    const std::vector<std::wstring> before = Column(2);
    ApplyNominalStep(L"110", L"1", true);
    EXPECT_EQ(AnswerMessage(), L"Tap voltage could not be calculated correctly, check the table !");
    EXPECT_EQ(Column(2), before);
}

TEST_F(TapDefDlgTest, OkRefusesAMissingNameOrNominalTapAndStoresNothing) {
    OpenTapDef(1, CTapDefDlg::TAB_GENERAL);
    SetPositions(4);
    // Without rated values the second tab is blank and cannot be chosen.
    TouchTab(Ctl(tap_def_ids::kTab), CTapDefDlg::TAB_VOLTAGE);
    EXPECT_EQ(SelectedTab(Ctl(tap_def_ids::kTab)), CTapDefDlg::TAB_GENERAL);
    // The nominal row removed with the last position.
    TouchCell(Ctl(tap_def_ids::kTable), 3, 1);
    // Going from four rows to three drops the row that was just marked, and no other row inherits
    // the mark.
    SetPositions(3);
    driver.Click(Ctl(tap_def_ids::kOk));
    EXPECT_EQ(AnswerMessage(), L"Nominal Tap not Defined !");
    // A nominal row is chosen again so that the empty name is the one thing left for OK to refuse.
    TouchCell(Ctl(tap_def_ids::kTable), 1, 1);
    TouchCell(Ctl(tap_def_ids::kTable), 2, 0);
    TypeOnKeyboard(L"");
    driver.Click(Ctl(tap_def_ids::kOk));
    EXPECT_EQ(AnswerMessage(), L"Invalid Tap Name !");
    EXPECT_EQ(SelectedTab(Ctl(tap_def_ids::kTab)), CTapDefDlg::TAB_GENERAL);
    driver.Click(Ctl(tap_def_ids::kCancel));
    EXPECT_FALSE(driver.Read<bool>([] { return theDutData->HasTapChanger(1); }));
    EXPECT_TRUE(TakeBroadcasts(WM_DUT_CHANGED).empty());
}

TEST_F(TapDefDlgTest, PositionsStayWithinTheDefinitionsCapacity) {
    OpenTapDef(0, CTapDefDlg::TAB_GENERAL);
    SetPositions(50);
    EXPECT_EQ(Rows().size(), 50u);
    EXPECT_FALSE(driver.Enabled(Ctl(tap_def_p1_ids::kPositionsUp)));
    // The keypad refuses more; the table keeps 50.
    driver.Click(Ctl(tap_def_p1_ids::kPositions));
    // The refused entry keeps the keypad open, so it is closed through its control 20102 before
    // the dialog is driven further.
    TypeNumber(L"51");
    EXPECT_TRUE(driver.FindTop(keypad_ids::kDialog));
    driver.Click(DutUiTest::Ctl(keypad_ids::kDialog, 20102));
    EXPECT_EQ(Rows().size(), 50u);
    // More than nine rows narrow the columns for the scroll bar; nine widen them again.
    const auto widths = [&] {
        const ui::WindowId table = Ctl(tap_def_ids::kTable);
        return driver.Read<std::vector<int>>([&] {
            const auto* list = static_cast<const ui::ListView*>(ui.System().Find(table));
            return std::vector<int>{list->ColumnWidth(0), list->ColumnWidth(1),
                                    list->ColumnWidth(2)};
        });
    };
    // The three columns add up to 290 here and to 330 with nine rows, which leaves 40 for the
    // scroll bar.
    EXPECT_EQ(widths(), (std::vector<int>{75, 90, 125}));
    SetPositions(9);
    EXPECT_EQ(widths(), (std::vector<int>{85, 100, 145}));
    SetPositions(2);
    EXPECT_FALSE(driver.Enabled(Ctl(tap_def_p1_ids::kPositionsDown)));
    driver.Click(Ctl(tap_def_p1_ids::kOneNominal));
    // OK refuses a table without a nominal tap, so one is marked. No voltages are entered: rated
    // values were not switched on in this test, and OK takes the rows without them.
    TouchCell(Ctl(tap_def_ids::kTable), 0, 1);
    driver.Click(Ctl(tap_def_ids::kOk));
    EXPECT_EQ(driver.Read<int>([] { return theDutData->GetTapCount(0); }), 2);
}

TEST_F(TapDefDlgTest, ColumnsLockWhileResultsDependOnThem) {
    UseRatedValues();
    driver.Do([] {
        theDutData->SetTapChanger(0, true);
        // The second row starts without the nominal mark, so a touch on it shows whether the mark
        // can still be moved.
        theDutData->SetTap(0, 0, {L"1", 1, 110000.0f});
        theDutData->SetTap(0, 1, {L"2", 0, 100000.0f});
    });
    // Which results exist, and whether a touch may then still change the nominal mark and the
    // voltage. Turns ratio results lock both columns, winding resistance results the nominal mark
    // alone.
    struct Case {
        const char* name;
        std::vector<int> apps;
        bool nominal;
        bool voltage;
    };
    const Case cases[] = {
        {"turns ratio", {APP_TR}, false, false},
        {"winding resistance", {APP_RES}, false, true},
        {"none", {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetResults(c.apps);
        OpenTapDef(0, CTapDefDlg::TAB_GENERAL);
        TouchCell(Ctl(tap_def_ids::kTable), 1, 1);
        // Compares two truths, so the check fails both when a locked mark moves and when a free
        // one stays put.
        EXPECT_EQ(Column(1)[1] == kNominal, c.nominal);
        TouchCell(Ctl(tap_def_ids::kTable), 1, 2);
        // The keypad appearing is the sign that the voltage cell accepts a touch.
        EXPECT_EQ(static_cast<bool>(driver.FindTop(keypad_ids::kDialog)), c.voltage);
        if (c.voltage) {
            driver.Click(DutUiTest::Ctl(keypad_ids::kDialog, 20102));
        }
        // Names stay editable.
        TouchCell(Ctl(tap_def_ids::kTable), 1, 0);
        TypeOnKeyboard(L"2a");
        EXPECT_EQ(Column(0)[1], L"2a");
        // Cancel drops the new name and a moved mark, so the next case finds the taps as they were
        // set up.
        driver.Click(Ctl(tap_def_ids::kCancel));
    }
}

}  // namespace
}  // namespace editors_test
