// The export and print selection as the operator meets it: what it shows by mode, the rules
// that keep the tap-changer part with the current test and a print's choice of measurements
// with an application, and what OK and Cancel leave in the user settings.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editors/files/OutputSltnDlg.h"
#include "editors/files/OutputSltnIds.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/ui/controls/Button.h"
#include "resources/Strings.h"
#include "testkit/LiveTestRig.h"
#include "testrecord/DataGlobals.h"
#include "tests/shell/BroadcastRecorder.h"
#include "tests/shell/ShellUiTest.h"

namespace editors_test {
namespace {

// The tests open the selection in export or print mode, click its controls through the driver and
// compare what is shown with what ends up in theUserSettings. Open starts the dialog and stores
// its answer in m_result once it ends, and Result reads that answer. A recorder window collects
// broadcasts, so a test can also tell whether the program heard of a change. Settings that shape
// the dialog have to be made before Open. Two parameterised suites reuse the fixture, one for the
// print captions and one for the ways to end without OK.
constexpr int kOutputSltnDlgDialog = COutputSltnDlg::kDialogId;
// The box for application 0: ticking it in the print test sets GetPrintMeas(0).
constexpr int kResistance = 23005;
// The box for application 7. The control ids do not run parallel to the application numbers: 7
// applications on, the id is 11 higher.
constexpr int kTapChanger = 23016;

// A base class and not a set of members, because bases are built in the order they are listed and
// members only after them. The strings and the rig therefore exist before ShellUiTest is built and
// outlive it.
struct SelectionPlace {
    resources::BuiltInStrings strings;
    store_test::LiveTestRig live;
};

class OutputSltnDlgTest : protected SelectionPlace, public shell_test::ShellUiTest {
protected:
    // The recorder is created here so that it hears the broadcasts of the whole test. A
    // constructor cannot use ASSERT, hence EXPECT.
    OutputSltnDlgTest() {
        ui.Run([this] {
            EXPECT_TRUE(
                recorder.Create(ui.System(), {.rect = {0, 0, 10, 10}, .text = L"recorder"}).ok());
        });
    }
    // The window goes on the user-interface thread, in the destructor body, while the base class
    // that owns the user interface still stands.
    ~OutputSltnDlgTest() override {
        ui.Run([this] { recorder.Destroy(); });
    }

    void Open(OutputMode mode) {
        // Without the reset, a second Open in one test could show the answer of the first.
        m_result.reset();
        // Run returns only when the dialog ends, yet the next line already needs the open dialog.
        // The lambda thus outlives this call, and so mode is captured by value.
        driver.Do([this, mode] { m_result = COutputSltnDlg(ui.System()).Run(mode); });
        ASSERT_TRUE(driver.FindTop(kOutputSltnDlgDialog)) << "the selection did not open";
    }
    // Empty means that the dialog has not ended, which is different from false for a cancelled
    // one.
    std::optional<bool> Result() {
        return driver.Read<std::optional<bool>>([this] { return m_result; });
    }
    ui::WindowId Ctl(int id) { return driver.Ctl(driver.Top(kOutputSltnDlgDialog), id); }
    bool Checked(int id) {
        const ui::WindowId control = Ctl(id);
        return driver.Read<bool>([this, control] {
            return static_cast<const ui::Button*>(ui.System().Find(control))->GetCheck() ==
                   ui::CheckState::Checked;
        });
    }
    bool Enabled(int id) { return driver.Enabled(Ctl(id)); }
    bool Visible(int id) { return driver.Visible(Ctl(id)); }
    // T has to be named by the caller, as in Settings<bool>, because it cannot be deduced from a
    // lambda passed as std::function.
    template <class T>
    T Settings(const std::function<T(const CUserSettings&)>& read) {
        return driver.Read<T>([&read] { return read(*theUserSettings); });
    }
    // Gives the w value of each settings broadcast in order of arrival, so a comparison checks
    // their number as well as their content.
    std::vector<uintptr_t> SettingsBroadcasts() {
        return driver.Read<std::vector<uintptr_t>>([this] {
            std::vector<uintptr_t> found;
            for (const ui::Message& m : recorder.seen) {
                if (m.id == WM_USERSETTINGS_CHANGED) {
                    found.push_back(m.w);
                }
            }
            return found;
        });
    }

    std::optional<bool> m_result;            // user-interface thread
    shell_test::BroadcastRecorder recorder;  // user-interface thread
};

TEST_F(OutputSltnDlgTest, TheExportShowsItsTargetAndItsTests) {
    // Clearing application 7 unticks the tap changer, which would otherwise force "Actual File"
    // and disable "All Files".
    driver.Do([] {
        theUserSettings->SetExportUSB(false);
        theUserSettings->SetExportSet(0, false);
        theUserSettings->SetExportMeas(7, false);
    });
    Open(OutputMode::Export);
    Shoot("output-selection-export");
    EXPECT_EQ(driver.Text(driver.Top(kOutputSltnDlgDialog)), L"Export Selection");
    for (const int id :
         {output_sltn_ids::kDefinitionPart, output_sltn_ids::kSettingsPart, output_sltn_ids::kUsb,
          output_sltn_ids::kInternal, output_sltn_ids::kAllFiles, output_sltn_ids::kActualFile}) {
        EXPECT_TRUE(Visible(id)) << id;
    }
    EXPECT_FALSE(Visible(output_sltn_ids::kAllMeas));
    EXPECT_FALSE(Visible(output_sltn_ids::kLastMeas));
    EXPECT_FALSE(Checked(output_sltn_ids::kDefinitionPart));
    EXPECT_TRUE(Checked(output_sltn_ids::kSettingsPart));
    EXPECT_TRUE(Checked(kResistance));
    EXPECT_TRUE(Checked(output_sltn_ids::kInternal));
    EXPECT_FALSE(Checked(output_sltn_ids::kUsb));
    EXPECT_TRUE(Checked(output_sltn_ids::kAllFiles));
    EXPECT_TRUE(Enabled(output_sltn_ids::kAllFiles));

    driver.Click(Ctl(output_sltn_ids::kDefinitionPart));
    driver.Click(Ctl(output_sltn_ids::kUsb));
    driver.Click(Ctl(output_sltn_ids::kOk));
    EXPECT_EQ(Result(), std::optional(true));
    // Set 0 is the definition part and set 1 the settings part. The first was switched on by the
    // click, the second was on already.
    EXPECT_TRUE(Settings<bool>([](const CUserSettings& s) {
        return s.GetExportSet(0) && s.GetExportSet(1) && s.GetExportMeas(0) && s.GetExportUSB() &&
               s.GetExportAll();
    }));
    // Exactly one broadcast, carrying 2; a repeated one would fail as well.
    EXPECT_EQ(SettingsBroadcasts(), std::vector<uintptr_t>{2});
}

TEST_F(OutputSltnDlgTest, TheTapChangerPartGoesOutOnlyWithTheCurrentTest) {
    // As the defaults have it.
    Open(OutputMode::Export);
    // The stored default is all files, but the ticked tap changer overrides it on screen.
    EXPECT_TRUE(Checked(kTapChanger));
    EXPECT_TRUE(Checked(output_sltn_ids::kActualFile));
    EXPECT_FALSE(Checked(output_sltn_ids::kAllFiles));
    EXPECT_FALSE(Enabled(output_sltn_ids::kAllFiles));

    // Unticked, "All Files" may be chosen again, but is not chosen for the operator.
    driver.Click(Ctl(kTapChanger));
    EXPECT_TRUE(Enabled(output_sltn_ids::kAllFiles));
    EXPECT_FALSE(Checked(output_sltn_ids::kAllFiles));
    driver.Click(Ctl(kTapChanger));
    EXPECT_FALSE(Enabled(output_sltn_ids::kAllFiles));

    driver.Click(Ctl(output_sltn_ids::kOk));
    EXPECT_EQ(Result(), std::optional(true));
    // OK stores the forced choice, so the default of true turns into false.
    EXPECT_FALSE(Settings<bool>([](const CUserSettings& s) { return s.GetExportAll(); }));
}

TEST_F(OutputSltnDlgTest, APrintChoosesHowManyMeasurementsOnlyWithAnApplication) {
    driver.Do([] {
        // Print and export flags are both cleared, so that the check at the end can show that a
        // print leaves the export's flags alone.
        for (int app = 0; app < CUserSettings::kApplications; ++app) {
            theUserSettings->SetPrintMeas(app, false);
            theUserSettings->SetExportMeas(app, false);
        }
    });
    Open(OutputMode::Print);
    Shoot("output-selection-print");
    EXPECT_EQ(driver.Text(driver.Top(kOutputSltnDlgDialog)), L"Print Selection");
    EXPECT_FALSE(Visible(output_sltn_ids::kSettingsPart));
    for (const int id : {output_sltn_ids::kUsb, output_sltn_ids::kInternal,
                         output_sltn_ids::kAllFiles, output_sltn_ids::kActualFile}) {
        EXPECT_FALSE(Visible(id)) << id;
    }
    EXPECT_FALSE(Enabled(output_sltn_ids::kAllMeas));
    EXPECT_FALSE(Enabled(output_sltn_ids::kLastMeas));
    // One ticked application is enough to enable both choices.
    driver.Click(Ctl(kResistance));
    EXPECT_TRUE(Enabled(output_sltn_ids::kAllMeas));
    EXPECT_TRUE(Enabled(output_sltn_ids::kLastMeas));
    driver.Click(Ctl(output_sltn_ids::kLastMeas));
    driver.Click(Ctl(output_sltn_ids::kOk));
    EXPECT_EQ(Result(), std::optional(true));
    EXPECT_TRUE(Settings<bool>([](const CUserSettings& s) {
        return s.GetPrintMeas(0) && !s.GetPrintAllMeas() && !s.GetExportMeas(0);
    }));
}

// Pairs the automatic mode with the two captions expected for it.
struct CaptionCase {
    uint8_t autoMode;
    const wchar_t* all;
    const wchar_t* last;
};

class PrintCaptionTest : public OutputSltnDlgTest,
                         public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(PrintCaptionTest, TheAutomatedResistanceTestCountsTapsTheOthersMeasurements) {
    // The mode is set before the dialog opens, so the captions are those it opens with.
    driver.Do([] { theSetupData->SetAutoMode(GetParam().autoMode); });
    Open(OutputMode::Print);
    EXPECT_EQ(driver.Text(Ctl(output_sltn_ids::kAllMeas)), GetParam().all);
    EXPECT_EQ(driver.Text(Ctl(output_sltn_ids::kLastMeas)), GetParam().last);
    driver.Click(Ctl(output_sltn_ids::kCancel));
    EXPECT_EQ(Result(), std::optional(false));
}

INSTANTIATE_TEST_SUITE_P(Modes, PrintCaptionTest,
                         ::testing::Values(CaptionCase{1, L"All Taps", L"Actual Tap"},
                                           CaptionCase{0, L"All Meas.", L"Last Meas."}));

// Holds a way to end the dialog as a function. The window is passed for ends that click a control;
// a broadcast has no use for it.
struct EndCase {
    const char* what;
    std::function<void(ui::TestDriver&, ui::WindowId)> end;
};

class SelectionEndTest : public OutputSltnDlgTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SelectionEndTest, ADialogEndedWithoutOkStoresNothing) {
    Open(OutputMode::Export);
    // Both boxes are on by default, so these clicks switch them off, and storing them by mistake
    // would break the checks below.
    driver.Click(Ctl(output_sltn_ids::kDefinitionPart));
    driver.Click(Ctl(kTapChanger));
    GetParam().end(driver, driver.Top(kOutputSltnDlgDialog));
    EXPECT_EQ(Result(), std::optional(false));
    EXPECT_FALSE(driver.FindTop(kOutputSltnDlgDialog));
    // The defaults, untouched.
    EXPECT_TRUE(Settings<bool>([](const CUserSettings& s) {
        // GetExportAll must still be true, although the dialog opened with "Actual File" ticked.
        return !s.IsModified() && s.GetExportSet(0) && s.GetExportMeas(7) && s.GetExportAll();
    }));
    EXPECT_TRUE(SettingsBroadcasts().empty());
}

// The last argument makes each case's text part of the test name, so it may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Ends, SelectionEndTest,
                         ::testing::Values(EndCase{"Cancel",
                                                   [](ui::TestDriver& d, ui::WindowId dialog) {
                                                       d.Click(
                                                           d.Ctl(dialog, output_sltn_ids::kCancel));
                                                   }},
                                           EndCase{"RemoteControl",
                                                   [](ui::TestDriver& d, ui::WindowId) {
                                                       // Nothing is clicked here: the dialog has to close
                                                       // itself on the broadcast and answer false, as
                                                       // Cancel does.
                                                       d.Broadcast(WM_REMOTE_MODE_CHANGED);
                                                   }}),
                         [](const auto& param) { return std::string(param.param.what); });

}  // namespace
}  // namespace editors_test
