// The texts of the definition, tap definition and settings fields fit the room their controls
// have.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DutUiTest.h"
#include "editors/dut/DutDlg.h"
#include "editors/dut/TapDefDlg.h"
#include "editors/setup/SetupDlg.h"
#include "editors/setup/SetupP5Ids.h"
#include "platform/ui/controls/Edit.h"
#include "shell/ProgramState.h"
#include "testrecord/DataGlobals.h"
#include "tests/shell/TextFitSupport.h"

namespace editors_test {
namespace {

// One control to look at. The name goes into the failure trace alone; the control is found by its
// number in the dialog that is open.
struct FitCase {
    const char* name;
    int control;
    // The text put into the control; empty for its own.
    std::wstring text;
    // How far inside the control's right edge its text ends at the most.
    int inset = 0;
};

// Decides from the pixels of a screen picture whether a text is cut, so a wider font or a narrower
// control shows up without any width being computed here.
class TextFitTest : public DutUiTest {
protected:
    // Checks each control of the open dialog `dialogId`.
    void CheckFits(int dialogId, const std::vector<FitCase>& cases) {
        // All texts go in before the picture is taken, so one settled picture serves the whole
        // list. The controls must therefore be on the same tab, and a second tab needs a second
        // call.
        for (const FitCase& c : cases) {
            if (!c.text.empty()) {
                SetText(Ctl(dialogId, c.control), c.text);
            }
        }
        driver.Settle();
        const ui::Bitmap picture = shell_test::ScreenPicture(driver);
        for (const FitCase& c : cases) {
            // The trace names the control, since the expectation is the same line for each case.
            SCOPED_TRACE(c.name);
            const ui::Rect box = driver.ScreenRect(Ctl(dialogId, c.control));
            EXPECT_FALSE(shell_test::TextTouchesEnd(picture, box, c.inset))
                << "the text is cut at " << box.right - c.inset;
        }
    }
};

// An edit keeps this margin free inside its right edge, so its text is already too long when it
// reaches the margin. Captions are checked with 0, up to the edge itself.
constexpr int kEditRoom = ui::Edit::kMargin;

TEST_F(TextFitTest, DefinitionRatingFields) {
    // Set before the dialog opens, so that it is built from a definition that has voltages.
    driver.Do([] { theDutData->SetVoltagesAvailable(true); });
    Open([this] { return RunDutDialog(ui.System(), CDutDlg::PAGE_SPECIFICATION); },
         CDutDlg::kDialogId);
    CheckFits(CDutDlg::kDialogId, {
                                      {"HV voltage", 20415, L"110.00 kV", kEditRoom},
                                      {"LV voltage", 20416, L"21.000 kV", kEditRoom},
                                      {"HV power", 20427, L"40.0 MVA", kEditRoom},
                                  });
}

TEST_F(TextFitTest, TapDefinitionCaptions) {
    driver.Do([] {
        theDutData->SetVoltagesAvailable(true);
        // Winding 0 needs its tap changer before the tap definition is opened for that winding.
        theDutData->SetTapChanger(0, true);
    });
    Open([this] { return RunTapDefinition(ui.System(), 0, CTapDefDlg::TAB_GENERAL); },
         CTapDefDlg::kDialogId);
    CheckFits(CTapDefDlg::kDialogId, {
                                         {"No. of Tap Positions", 20901, L"", 0},
                                         {"Cont. Naming", 20913, L"", 0},
                                         {"Approachable", 20914, L"", 0},
                                     });
    // The voltage tab's controls are checked in a round of their own, after the switch, because
    // the picture shows one tab at a time.
    TouchTab(Ctl(CTapDefDlg::kDialogId, 20803), CTapDefDlg::TAB_VOLTAGE);
    CheckFits(CTapDefDlg::kDialogId, {
                                         {"Step Down", 21009, L"", 0},
                                         {"Nominal", 21004, L"110.00 kV", kEditRoom},
                                     });
}

TEST_F(TextFitTest, NetworkAddresses) {
    constexpr int kMiscellaneousTab = 4;
    Open(
        [] {
            g_nActiveApp = 0;
            return RunSetupDialog(L"App", kMiscellaneousTab, false);
        },
        CSetupDlg::kDialogId);
    // The click toggles the box, so it is made only when DHCP is on; an unconditional click would
    // switch DHCP on where it was off.
    if (driver.Describe(Ctl(CSetupDlg::kDialogId, setup_p5_ids::kDhcp)).at("check") == L"1") {
        driver.Click(Ctl(CSetupDlg::kDialogId, setup_p5_ids::kDhcp));
    }
    // Stops here if the address fields are still disabled, before any text is put into them.
    ASSERT_TRUE(driver.Enabled(Ctl(CSetupDlg::kDialogId, 21606)));
    CheckFits(CSetupDlg::kDialogId, {
                                        {"IP address", 21604, L"192.168.100.200", kEditRoom},
                                        {"subnet mask", 21606, L"255.255.255.255", kEditRoom},
                                        {"gateway", 21623, L"192.168.100.254", kEditRoom},
                                    });
}

}  // namespace
}  // namespace editors_test
