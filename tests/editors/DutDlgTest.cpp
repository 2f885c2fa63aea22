/*
 * Drives the dialog that edits theDutData through its five tab pages by touching its windows and
 * typing on the keyboard and keypad that pop up over it. A typed value first lives in the dialog,
 * where the other pages already show it, and reaches theDutData at OK; the box for the rated
 * values is the exception and acts at once. The tests therefore prepare theDutData before opening
 * the dialog, compare the shown text with the stored value before OK, and look at the outcome, the
 * stored values or the broadcasts after it. theDutData is touched only inside functions handed to
 * driver.Do and driver.Read.
 */
#include "editors/dut/DutDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DutUiTest.h"
#include "editors/dut/DutIds.h"
#include "editors/dut/DutP1Ids.h"
#include "editors/dut/DutP2Ids.h"
#include "editors/dut/DutP3Ids.h"
#include "editors/dut/DutP4Ids.h"
#include "editors/dut/DutP5Ids.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/TabControl.h"
#include "shell/popups/KeyboardIds.h"
#include "shell/popups/KeypadIds.h"
#include "testrecord/DataGlobals.h"

namespace editors_test {
namespace {

constexpr int kDlg = CDutDlg::kDialogId;
// Window ids of the pages in the order of their tabs, so that the position in this array is also
// the tab index.
constexpr std::array<int, 5> kPages = {20300, 20400, 20500, 20600, 20700};

class DutDlgTest : public DutUiTest {
protected:
    void OpenDut(int page) {
        Open([this, page] { return RunDutDialog(ui.System(), page); }, kDlg);
    }
    // Hides the two-argument Ctl of the base class. A control of another dialog, such as the
    // keyboard's Cancel, has to be looked up through DutUiTest::Ctl with that dialog's id.
    ui::WindowId Ctl(int id) { return DutUiTest::Ctl(kDlg, id); }
    // Selects a tab as the operator does, by a touch in the middle of it. ItemRect is relative to
    // the tab control and is converted to screen coordinates first, as ClickAt takes a point on
    // the screen: a tab from 100 to 180 across is touched at 140.
    void SelectTab(int index) {
        const ui::WindowId tab = Ctl(dut_ids::kTab);
        const ui::Point at = driver.Read<ui::Point>([&] {
            const auto* tabs = static_cast<const ui::TabControl*>(ui.System().Find(tab));
            const ui::Rect r = tabs->ClientToScreen(tabs->ItemRect(index));
            return ui::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        });
        driver.ClickAt(at);
    }
    int SelectedTab() {
        const ui::WindowId tab = Ctl(dut_ids::kTab);
        return driver.Read<int>(
            [&] { return static_cast<const ui::TabControl*>(ui.System().Find(tab))->GetCurSel(); });
    }
    // One character for each page in tab order, '1' when it is visible: "01000" means the second
    // page and no other. Comparing the whole string also catches two pages shown on top of each
    // other.
    std::string ShownPages() {
        std::string shown;
        for (const int page : kPages) {
            shown += driver.Visible(Ctl(page)) ? '1' : '0';
        }
        return shown;
    }
    // Types into a field by way of the keyboard its touch opens. Without a keyboard the ASSERT
    // leaves only this helper, before any typing; the calling test runs on with the failure
    // recorded.
    void EditText(int field, const std::wstring& text) {
        driver.Click(Ctl(field));
        ASSERT_TRUE(driver.FindTop(keyboard_ids::kDialog));
        TypeOnKeyboard(text);
    }
    // The voltage and power fields are shown only while this flag is set, so the tests that need
    // them call this before they open the dialog.
    void UseRatedValues() {
        driver.Do([] { theDutData->SetVoltagesAvailable(true); });
    }
};

// Opening on a page other than the first shows that the asked index is followed; after that each
// tab must bring up its own page and hide the other four.
TEST_F(DutDlgTest, OpensOnTheAskedPageWithEveryPageAndTheirTabs) {
    OpenDut(CDutDlg::PAGE_SPECIFICATION);
    EXPECT_EQ(SelectedTab(), 1);
    EXPECT_EQ(ShownPages(), "01000");
    const ui::WindowId tab = Ctl(dut_ids::kTab);
    const std::vector<std::wstring> tabs = driver.Read<std::vector<std::wstring>>([&] {
        const auto* t = static_cast<const ui::TabControl*>(ui.System().Find(tab));
        std::vector<std::wstring> texts;
        texts.reserve(static_cast<size_t>(t->ItemCount()));
        for (int i = 0; i < t->ItemCount(); ++i) {
            texts.push_back(t->ItemText(i));
        }
        return texts;
    });
    EXPECT_EQ(tabs, (std::vector<std::wstring>{L"Type", L"Specification", L"Material", L"Labels",
                                               L"Notes"}));
    for (int i = 0; i < 5; ++i) {
        SelectTab(i);
        EXPECT_EQ(SelectedTab(), i);
        // For i = 2 this becomes "00100".
        std::string expected(5, '0');
        expected[static_cast<size_t>(i)] = '1';
        EXPECT_EQ(ShownPages(), expected);
    }
}

// Takes a picture of each page. The definition is filled beforehand with a third winding and two
// taps, 110 kV and 108 kV, on the first one.
TEST_F(DutDlgTest, EveryPageAsTheOperatorSeesIt) {
    UseRatedValues();
    driver.Do([] {
        theDutData->SetConnection(2, 3);
        theDutData->SetTapChanger(0, true);
        theDutData->SetTap(0, 0, {L"1", 1, 110000.0f});
        theDutData->SetTap(0, 1, {L"2", 0, 108000.0f});
    });
    OpenDut(CDutDlg::PAGE_TYPE);
    // In tab order, since the same index selects the tab and names the picture.
    const char* names[] = {"dut_type", "dut_specification", "dut_material", "dut_labels",
                           "dut_notes"};
    for (int i = 0; i < 5; ++i) {
        SelectTab(i);
        Shoot(names[i]);
    }
}

TEST_F(DutDlgTest, TextsReachTheDefinitionAtOkOnlyAndDoNotMarkItModified) {
    // Cleared first, so that the 0 found after OK shows that storing texts did not set it.
    driver.Do([] { theDutData->m_bModified = 0; });
    OpenDut(CDutDlg::PAGE_TYPE);
    EditText(dut_p1_ids::kType, L"TR 40/110");
    EditText(dut_p1_ids::kSerialNumber, L"4711");
    EditText(dut_p1_ids::kOltcSerialNumber, L"OL-9");
    // The caption of the field, touched, opens its keyboard too.
    driver.Click(Ctl(dut_p1_ids::kOltcDriverCaption));
    EXPECT_EQ(KeyboardCaption(), L"Driver No.");
    TypeOnKeyboard(L"M-3");
    // A keyboard cancelled leaves the field.
    driver.Click(Ctl(dut_p1_ids::kType));
    driver.Click(DutUiTest::Ctl(keyboard_ids::kDialog, keyboard_ids::kCancel));
    EXPECT_EQ(driver.Text(Ctl(dut_p1_ids::kType)), L"TR 40/110");
    SelectTab(CDutDlg::PAGE_NOTES);
    driver.Click(Ctl(dut_p5_ids::kNotes));
    TypeOnKeyboard(L"first line\r\nsecond line");
    // The field already shows the new type, but the definition keeps its empty one until OK.
    EXPECT_EQ(driver.Read<std::wstring>([] { return theDutData->GetType(); }), L"");
    EXPECT_TRUE(TakeBroadcasts(WM_DUT_CHANGED).empty());
    driver.Click(Ctl(dut_ids::kOk));
    EXPECT_EQ(Outcome(), std::optional<bool>(true));
    EXPECT_EQ(driver.Read<std::vector<std::wstring>>([] {
        return std::vector<std::wstring>{theDutData->GetType(), theDutData->GetSerialNumber(),
                                         theDutData->GetOltcSerialNumber(),
                                         theDutData->GetOltcDriverNumber(), theDutData->GetNotes()};
    }),
              (std::vector<std::wstring>{L"TR 40/110", L"4711", L"OL-9", L"M-3",
                                         L"first line\r\nsecond line"}));
    EXPECT_EQ(driver.Read<int>([] { return theDutData->m_bModified; }), 0);
    // Exactly one broadcast, with the parameters 2 and 0, although five texts were stored.
    EXPECT_EQ(TakeBroadcasts(WM_DUT_CHANGED),
              (std::vector<std::pair<uintptr_t, intptr_t>>{{2, 0}}));
}

// Both ways out run on the same definition: a type stored by the first round would still be there
// in the second. The switch to remote mode closes the dialog without any button and has to end
// like Cancel, with a false result.
TEST_F(DutDlgTest, CancelAndARemoteSwitchStoreNothing) {
    for (const bool remoteSwitch : {false, true}) {
        SCOPED_TRACE(remoteSwitch);
        OpenDut(CDutDlg::PAGE_TYPE);
        EditText(dut_p1_ids::kType, L"changed");
        if (remoteSwitch) {
            driver.Broadcast(WM_REMOTE_MODE_CHANGED, 1);
        } else {
            driver.Click(Ctl(dut_ids::kCancel));
        }
        EXPECT_EQ(Outcome(), std::optional<bool>(false));
        EXPECT_FALSE(driver.FindTop(kDlg));
        EXPECT_EQ(driver.Read<std::wstring>([] { return theDutData->GetType(); }), L"");
    }
    EXPECT_TRUE(TakeBroadcasts(WM_DUT_CHANGED).empty());
}

// The typed 110 is shown as 110.00 kV and stored as 110000 V; 40 becomes 40.0 MVA and is stored as
// 40e6. The control ids count up by winding, so + 1 is the low-voltage one.
TEST_F(DutDlgTest, VoltagesAndPowersAreTypedInTheirUnitsAndStoredAtOk) {
    UseRatedValues();
    OpenDut(CDutDlg::PAGE_SPECIFICATION);
    driver.Click(Ctl(dut_p2_ids::kVoltage));
    EXPECT_EQ(driver.Text(driver.Top(keypad_ids::kDialog)), L"Nominal Voltage (HV)");
    TypeOnKeypad(L"110", 2);
    // The caption of the voltage opens the same keypad.
    driver.Click(Ctl(dut_p2_ids::kRatingLabel + 1));
    EXPECT_EQ(driver.Text(driver.Top(keypad_ids::kDialog)), L"Nominal Voltage (LV)");
    TypeOnKeypad(L"21", 2);
    driver.Click(Ctl(dut_p2_ids::kPower));
    EXPECT_EQ(driver.Text(driver.Top(keypad_ids::kDialog)), L"Rated Power (HV)");
    TypeOnKeypad(L"40", 2);
    EXPECT_EQ(driver.Text(Ctl(dut_p2_ids::kVoltage)), L"110.00 kV");
    EXPECT_EQ(driver.Text(Ctl(dut_p2_ids::kPower)), L"40.0 MVA");
    // Still the voltage from before the dialog, although the field shows 110.00 kV.
    EXPECT_EQ(driver.Read<float>([] { return theDutData->GetNominalVoltage(0); }), 0.0f);
    driver.Click(Ctl(dut_ids::kOk));
    EXPECT_EQ(Outcome(), std::optional<bool>(true));
    EXPECT_EQ(driver.Read<float>([] { return theDutData->GetNominalVoltage(0); }), 110000.0f);
    EXPECT_EQ(driver.Read<float>([] { return theDutData->GetNominalVoltage(1); }), 21000.0f);
    EXPECT_EQ(driver.Read<float>([] { return theDutData->m_fRatedPower[0]; }), 40e6f);
}

// The box writes to the definition directly, not through OK. It starts ticked, so one touch clears
// it, hides the rated values together with their group, and Cancel does not bring the flag back.
TEST_F(DutDlgTest, TheRatedValuesBoxActsAtOnceAndStaysAfterCancel) {
    UseRatedValues();
    OpenDut(CDutDlg::PAGE_SPECIFICATION);
    EXPECT_TRUE(driver.Visible(Ctl(dut_p2_ids::kRatingGroup)));
    driver.Click(Ctl(dut_p2_ids::kUseRated));
    EXPECT_FALSE(driver.Visible(Ctl(dut_p2_ids::kRatingGroup)));
    EXPECT_FALSE(driver.Visible(Ctl(dut_p2_ids::kVoltage)));
    EXPECT_FALSE(driver.Visible(Ctl(dut_p2_ids::kPower)));
    EXPECT_EQ(driver.ScreenRect(Ctl(dut_p2_ids::kTapRange)).Width(), 104);
    driver.Click(Ctl(dut_ids::kCancel));
    EXPECT_FALSE(driver.Read<bool>([] { return theDutData->GetVoltagesAvailable(); }));
}

// OK checks the pages before anything is stored. The message has to name the winding by the text
// being edited, X, while the definition still says LV, and the dialog goes from the Labels page to
// the one that holds the fault.
TEST_F(DutDlgTest, ATickedTapChangerWithoutTapsIsRefusedNamingTheWindingAsEdited) {
    OpenDut(CDutDlg::PAGE_SPECIFICATION);
    EXPECT_FALSE(driver.Enabled(Ctl(dut_p2_ids::kTapDefine + 1)));
    driver.Click(Ctl(dut_p2_ids::kTapBox + 1));
    EXPECT_TRUE(driver.Enabled(Ctl(dut_p2_ids::kTapDefine + 1)));
    // The low-voltage winding renamed on the Labels page, not yet stored.
    SelectTab(CDutDlg::PAGE_LABELS);
    TouchCell(Ctl(dut_p4_ids::kTable), 1, 1);
    EXPECT_EQ(KeyboardCaption(), L"Winding (Low-Voltage)");
    TypeOnKeyboard(L"X");
    driver.Click(Ctl(dut_ids::kOk));
    EXPECT_EQ(AnswerMessage(), L"Undefined Tap-Changer !\r\n\r\nWinding: X");
    EXPECT_EQ(SelectedTab(), CDutDlg::PAGE_SPECIFICATION);
    EXPECT_TRUE(driver.FindTop(kDlg));
    EXPECT_FALSE(driver.Read<bool>([] { return theDutData->HasTapChanger(1); }));
    EXPECT_EQ(driver.Read<std::wstring>([] { return theDutData->GetWindingName(1); }), L"LV");
    EXPECT_TRUE(TakeBroadcasts(WM_DUT_CHANGED).empty());
}

TEST_F(DutDlgTest, EmptyOrRepeatedNamesAndLabelsAreRefusedOnTheLabelsPage) {
    struct Case {
        const char* name;
        int row;
        // Column 0 is the caption, 1 the winding's name, 2 to 4 the phase terminals and 5 the
        // neutral.
        int column;
        std::wstring text;
        bool refused;
    };
    // Row 0 is the high-voltage winding (A, B, C, N), row 1 the low-voltage one (a, b, c, n).
    const Case cases[] = {
        {"a winding named as a terminal", 1, 1, L"A", true},
        {"an empty neutral", 0, 5, L"", true},
        {"a repeated terminal label", 1, 2, L"b", true},
        {"a name differing in case only", 1, 1, L"hv", false},
    };
    // Each round opens the dialog on the stored definition, so a refused row has to leave it
    // untouched for the next. The accepted row stands last because its name is stored and would
    // carry over into later rounds.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenDut(CDutDlg::PAGE_LABELS);
        TouchCell(Ctl(dut_p4_ids::kTable), c.row, c.column);
        TypeOnKeyboard(c.text);
        // The Labels page is refused while the Specification page, before it, accepts.
        SelectTab(CDutDlg::PAGE_TYPE);
        driver.Click(Ctl(dut_ids::kOk));
        if (c.refused) {
            EXPECT_EQ(AnswerMessage(),
                      L"Error:\r\n  . Name should not be empty\r\n  . Possibly duplicate names");
            EXPECT_EQ(SelectedTab(), CDutDlg::PAGE_LABELS);
            driver.Click(Ctl(dut_ids::kCancel));
        }
        // A refused row was ended with Cancel above and gives false. The accepted one closes at OK
        // without a message and gives true: names are compared with case, so "hv" may stand beside
        // "HV", just as the labels a and A do.
        EXPECT_EQ(Outcome(), std::optional<bool>(!c.refused));
    }
    EXPECT_EQ(driver.Read<std::wstring>([] { return theDutData->GetWindingName(1); }), L"hv");
}

// The controls of the other pages are read without selecting their tabs: they exist from the start
// and take the new name while hidden.
TEST_F(DutDlgTest, ARenamedWindingShowsOnTheOtherPagesAtOnceAndIsStoredAtOkOnly) {
    OpenDut(CDutDlg::PAGE_LABELS);
    EXPECT_EQ(
        Table(Ctl(dut_p4_ids::kTable)),
        (std::vector<std::vector<std::wstring>>{{L"High-Voltage", L"HV", L"A", L"B", L"C", L"N"},
                                                {L"Low-Voltage", L"LV", L"a", L"b", L"c", L"n"}}));
    TouchCell(Ctl(dut_p4_ids::kTable), 0, 1);
    TypeOnKeyboard(L"OS");
    EXPECT_EQ(driver.Text(Ctl(dut_p2_ids::kTapBox)), L"OS");
    EXPECT_EQ(driver.Text(Ctl(dut_p2_ids::kRatingLabel)), L"OS");
    EXPECT_EQ(driver.Text(Ctl(dut_p3_ids::kWindingLabel)), L"OS");
    EXPECT_EQ(driver.Read<std::wstring>([] { return theDutData->GetWindingName(0); }), L"HV");
    // A touch on the captions or beside the cells opens nothing.
    TouchCell(Ctl(dut_p4_ids::kTable), 0, 0);
    EXPECT_FALSE(driver.FindTop(keyboard_ids::kDialog));
    driver.Click(Ctl(dut_ids::kOk));
    EXPECT_EQ(driver.Read<std::wstring>([] { return theDutData->GetWindingName(0); }), L"OS");
}

// Twins are windings 1 and 2 with the same connection and vector group. The captions follow what
// is being edited, so a tap changer ticked on one of them, not yet stored, already ends the
// likeness.
TEST_F(DutDlgTest, TwoLowVoltageWindingsAlikeAreCaptionedAsTwins) {
    driver.Do([] {
        // Giving winding 2 a connection also adds the third row to the table; the default
        // definition has two.
        theDutData->SetConnection(2, theDutData->GetConnection(1));
        theDutData->SetVectorGroup(2, theDutData->GetVectorGroup(1, true));
    });
    OpenDut(CDutDlg::PAGE_LABELS);
    const auto captions = [&] {
        std::vector<std::wstring> column;
        for (const auto& row : Table(Ctl(dut_p4_ids::kTable))) {
            column.push_back(row[0]);
        }
        return column;
    };
    EXPECT_EQ(captions(),
              (std::vector<std::wstring>{L"High-Voltage", L"Low-Voltage 1", L"Low-Voltage 2"}));
    // A tap changer ticked on one of them makes them a low-voltage and a tertiary winding.
    SelectTab(CDutDlg::PAGE_SPECIFICATION);
    driver.Click(Ctl(dut_p2_ids::kTapBox + 2));
    SelectTab(CDutDlg::PAGE_LABELS);
    EXPECT_EQ(captions(),
              (std::vector<std::wstring>{L"High-Voltage", L"Low-Voltage", L"Ter.-Voltage"}));
}

TEST_F(DutDlgTest, AChosenMaterialShowsItsConstantAndIsStoredAtOk) {
    // 77 has no entry in the material list. It must come through OK unchanged, as nobody chooses
    // anything for that winding.
    driver.Do([] { theDutData->SetWireMaterial(1, 77); });
    OpenDut(CDutDlg::PAGE_MATERIAL);
    // A material the program does not know shows no choice and no constant.
    EXPECT_EQ(driver.Text(Ctl(dut_p3_ids::kMaterialList + 1)), L"");
    EXPECT_EQ(driver.Text(Ctl(dut_p3_ids::kConstantLabel + 1)), L"");
    EXPECT_EQ(driver.Text(Ctl(dut_p3_ids::kConstantLabel)), L"235 \u00B0C");
    driver.Click(Ctl(dut_p3_ids::kMaterialList));
    const ui::WindowId combo = Ctl(dut_p3_ids::kMaterialList);
    // The dropped list is a window of its own, outside the combo box, so its id is asked for after
    // the touch that opens it.
    const ui::WindowId dropped = driver.Read<ui::WindowId>([&] {
        return static_cast<const ui::ComboBox*>(ui.System().Find(combo))->DropListWindow().Id();
    });
    const ui::Rect list = driver.ScreenRect(dropped);
    // The third line: Aluminium.
    const int line = list.Height() / 3;
    // The middle of the third line: a list 60 high has lines of 20 and is touched at 50. This
    // holds only while the list shows exactly three lines; with four of them, 80 high, the point
    // would be 65 and fall on the fourth.
    driver.ClickAt({list.left + 20, list.top + line * 2 + line / 2});
    EXPECT_EQ(driver.Text(Ctl(dut_p3_ids::kConstantLabel)), L"225 \u00B0C");
    driver.Click(Ctl(dut_ids::kOk));
    EXPECT_EQ(driver.Read<int>([] { return theDutData->m_wWireMaterial[0]; }), 2);
    EXPECT_EQ(driver.Read<int>([] { return theDutData->m_wWireMaterial[1]; }), 77);
}

// Results lock only the fields they were worked out from: turns ratio locks the tap changers and
// voltages, short-circuit impedance the powers as well, winding resistance the tap changers alone,
// and vector group nothing.
TEST_F(DutDlgTest, FieldsLockWhileResultsDependOnThem) {
    UseRatedValues();
    struct Case {
        const char* name;
        std::vector<int> apps;
        bool tapBoxes;
        bool voltages;
        bool powers;
    };
    const Case cases[] = {
        {"no results", {}, true, true, true},
        {"turns ratio", {APP_TR}, false, false, true},
        {"short-circuit impedance", {APP_SCI}, false, false, false},
        {"winding resistance", {APP_RES}, false, true, true},
        {"vector group", {APP_VGD}, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the dialog opens, once for each round, so that every row is judged on a
        // freshly opened page.
        SetResults(c.apps);
        OpenDut(CDutDlg::PAGE_SPECIFICATION);
        for (int w = 0; w < 2; ++w) {
            EXPECT_EQ(driver.Enabled(Ctl(dut_p2_ids::kTapBox + w)), c.tapBoxes);
            EXPECT_EQ(driver.Enabled(Ctl(dut_p2_ids::kVoltage + w)), c.voltages);
            EXPECT_EQ(driver.Enabled(Ctl(dut_p2_ids::kPower + w)), c.powers);
        }
        // The box for the rated values locks with the voltages, not with the powers: after a turns
        // ratio test the powers can still be edited, but the box cannot be touched.
        EXPECT_EQ(driver.Enabled(Ctl(dut_p2_ids::kUseRated)), c.voltages);
        driver.Click(Ctl(dut_ids::kCancel));
    }
}

}  // namespace
}  // namespace editors_test
