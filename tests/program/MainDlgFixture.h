#pragma once

// The whole program at its main dialog: the start-up warning closed and the instrument in
// standby, the factory definition loaded unless the test brings its own data root, with short
// names for the main dialog's controls and the applications' buttons; and the same with a tap
// changer on the first winding.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "editors/files/FileIds.h"
#include "editors/files/FileMgr.h"
#include "foundation/ui/MsgDlgIds.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/AppIds.h"
#include "instrument/assembly/Instrument.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "main/MainDlgIds.h"
#include "platform/base/DataRoot.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/testing/TestDriver.h"
#include "resources/dialogs/AppFrames.h"
#include "shell/popups/KeyboardIds.h"
#include "testrecord/DataGlobals.h"
#include "tests/program/TestProgram.h"

namespace program_test {

// Soft key 1 starts every application's run.
inline constexpr int kStartKey = 1;
// The application dialogs by application id.
inline constexpr std::array<int, APP_COUNT> kAppDialogs = {
    resources::kResFrame.nDialog, resources::kRisFrame.nDialog, resources::kHRFrame.nDialog,
    resources::kDemFrame.nDialog, resources::kVGDFrame.nDialog, resources::kTRFrame.nDialog,
    resources::kMBFrame.nDialog,  resources::kTCFrame.nDialog,  resources::kSCIFrame.nDialog};
// The File key of the soft keys; the ids of the menu it opens are in editors/files/FileIds.h.
inline constexpr int kFileKey = 8;
// Definition button, then the winding buttons.
inline constexpr std::array<int, 6> kTopButtons = {
    main_ids::kDefinitionButton,   main_ids::kConnection0Button, main_ids::kConnection1Button,
    main_ids::kVectorGroup1Button, main_ids::kConnection2Button, main_ids::kVectorGroup2Button};

// The application chosen on its button, as the operator does: the column scrolled from its top
// until the button shows.
inline void ChooseOnItsButton(ui::TestDriver& d, int app) {
    const ui::WindowId main = d.Top(main_ids::kDialog);
    const ui::WindowId button = d.Ctl(main, main_ids::kAppButtons.at(static_cast<size_t>(app)));
    const ui::WindowId up = d.Ctl(main, main_ids::kScrollUpButton);
    for (int scroll = 0; scroll < APP_COUNT && d.Describe(up)["enabled"] == L"1"; ++scroll) {
        d.Click(up);
    }
    for (int scroll = 0; scroll < APP_COUNT && !d.Visible(button); ++scroll) {
        d.Click(d.Ctl(main, main_ids::kScrollDownButton));
    }
    d.Click(button);
    ASSERT_EQ(d.Read<int>([] { return g_nActiveApp; }), app);
}

// Soft key 1 to 8.
inline ui::WindowId SoftKey(ui::TestDriver& d, int key) {
    return d.Ctl(d.Top(main_ids::kDialog), main_ids::SoftKeyId(key));
}

// A command of the File key's menu touched where the menu shows it.
inline void ChooseFileCommand(ui::TestDriver& d, int command) {
    d.Click(SoftKey(d, kFileKey));
    ASSERT_TRUE(d.FindTop(file_ids::kDialog));
    const std::optional<ui::Point> at = d.ClickPoint(d.Ctl(d.Top(file_ids::kDialog), command));
    ASSERT_TRUE(at) << "command " << command << " not on the menu";
    d.ClickAt(*at);
}

// Winding 0's actual tap, as the tap pop-up sets it.
inline void SetActualTap(ui::TestDriver& d, int index) {
    d.Do([index] { theMeasStatus->SetTap(0, index); });
    d.Broadcast(WM_TAP_CHANGED, 0, 1);
}

// A sequence over the taps `from` to `to` of winding 0's tap changer, which the instrument
// operates.
inline void SetTapSequence(ui::TestDriver& d, int from, int to) {
    d.Do([from, to] {
        CSetupData& setup = *theSetupData;
        setup.SetTapControlWinding(0);
        setup.SetRemoteControlled(1);
        setup.SetTapSelection(TAP_SELECTION_ALL);
        setup.SetAllTapsFrom(from);
        setup.SetAllTapsTo(to);
    });
}

// A soft key as the operator sees it: its caption, its picture, whether it takes a press.
struct KeyLook {
    std::wstring text;
    int bitmap = 0;
    bool enabled = false;

    friend bool operator==(const KeyLook&, const KeyLook&) = default;
    friend std::ostream& operator<<(std::ostream& out, const KeyLook& k) {
        std::string shown = plat::EncodeUtf8(k.text);
        for (char& c : shown) {
            c = c == '\r' ? '|' : c == '\n' ? '|' : c;
        }
        return out << "[" << shown << "] " << k.bitmap << (k.enabled ? " on" : " off");
    }
};

// The template of an instrument whose operator never changed the factory definition and settings,
// put into a data root before the program starts there: a new data root would start on the
// transformer the scenario simulates.
inline void PutFactoryTemplate(const std::filesystem::path& root) {
    plat::DataRoot data(root);
    ASSERT_TRUE(data.Prepare());
    plat::DataRootScope scope(data);
    CFileMgr files;
    ASSERT_TRUE(
        files.SaveTestDat(files.GetTemplatePath(), CFileMgr::Target::Side, true, false, false));
}

class MainDlgTest : public testing::Test {
protected:
    // The main dialog with the factory definition.
    MainDlgTest() : m_program(TestProgram::Options{.prepare = PutFactoryTemplate}) {}
    explicit MainDlgTest(const TestProgram::Options& options) : m_program(options) {}

    void SetUp() override {
        ASSERT_TRUE(m_program.IsRunning());
        m_program.CloseStartupWarning();
        ASSERT_TRUE(
            m_program.RunUntil([] { return theMeasSystem->GetRunState() == RUN_STANDBY; }, 20'000));
    }

    [[nodiscard]] ui::WindowId Main() { return d.Top(main_ids::kDialog); }
    [[nodiscard]] ui::WindowId Ctl(int id) { return d.Ctl(Main(), id); }
    [[nodiscard]] ui::WindowId Key(int key) { return SoftKey(d, key); }
    [[nodiscard]] KeyLook Look(int key) {
        ui::Window::Properties p = d.Describe(Key(key));
        return {p["text"], std::stoi(p["bitmap"]), p["enabled"] == L"1"};
    }
    [[nodiscard]] int Bitmap(ui::WindowId button) {
        return std::stoi(d.Describe(button)["bitmap"]);
    }
    [[nodiscard]] bool IsBusy() {
        return d.Read<bool>([] { return theMeasStatus->IsBusy(); });
    }
    // Runs the program until the measurement is over, or `limitMs` has gone by.
    [[nodiscard]] bool RunToTheEnd(int64_t limitMs) {
        return m_program.RunUntil([] { return !theMeasStatus->IsBusy(); }, limitMs);
    }
    [[nodiscard]] bool RunUntilState(int runState, int64_t limitMs) {
        return m_program.RunUntil([runState] { return theMeasSystem->GetRunState() == runState; },
                                  limitMs);
    }
    [[nodiscard]] bool OutputsOff() {
        return d.Read<bool>([this] { return m_program.Root().Instrument().AreOutputsOff(); });
    }
    void SetTap(int index) { SetActualTap(d, index); }
    void SetTapSequence(int from, int to) { program_test::SetTapSequence(d, from, to); }
    // The text of the message box that is open, empty when none is.
    [[nodiscard]] std::wstring BoxText() {
        const ui::WindowId box = d.FindTop(msg_dlg_ids::kDialog);
        return box ? d.Text(d.Ctl(box, msg_dlg_ids::kText)) : std::wstring();
    }
    // The screen as "artefacts/<name>.png" below the working folder, to look at.
    void Shoot(const std::string& name) {
        const std::filesystem::path shot =
            std::filesystem::current_path() / "artefacts" / (name + ".png");
        std::filesystem::create_directories(shot.parent_path());
        EXPECT_TRUE(d.Screenshot(shot).ok());
    }

    TestProgram m_program;
    ui::TestDriver& d = m_program.Driver();
};

class MainDlgTapKeys : public MainDlgTest {
protected:
    // Winding 0 with a tap changer of five taps, the instrument's tap control on it, tap 2.
    void SetUp() override {
        MainDlgTest::SetUp();
        d.Do([] {
            theDutData->SetTapChanger(0, true);
            for (int tap = 0; tap < 5; ++tap) {
                theDutData->SetTap(0, tap, {std::to_wstring(tap + 1), 0, 10000.0f + 100 * tap});
            }
            theSetupData->SetTapControlWinding(0);
            theMeasStatus->SetTap(0, 2);
        });
        d.Broadcast(WM_TAP_CHANGED, 0);
    }
    [[nodiscard]] int Tap() {
        return d.Read<int>([] { return theMeasStatus->GetTap(0); });
    }
};

}  // namespace program_test
