// The application dialogs inside the whole program on the simulated instrument: the active one
// follows a run of the measurement system through its states, and every one follows the
// instrument's lock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "instrument/assembly/Instrument.h"
#include "instrument/core/InstrCore.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "main/AppDialogs.h"
#include "platform/ui/core/Styles.h"
#include "resources/dialogs/AppFrames.h"
#include "tests/apps/MainStandIn.h"
#include "tests/program/TestProgram.h"

namespace {

const std::wstring kStandby = L"Standby ...";

// The nine dialogs with a stand-in for the main dialog, over the program's instrument.
class ProgramApps : public testing::Test {
protected:
    ProgramApps() {
        d.Do([this] {
            ASSERT_TRUE(m_main.Create(m_program.Root().Windows(),
                                      {.rect = ui::kScreenRect, .style = ui::style::kVisible}));
            m_dialogs = CreateAppDialogs(m_program.Root().Windows());
            ASSERT_TRUE(m_dialogs->CreateWindows(m_main));
            for (CAppDialog* app : m_dialogs->InRegistrationOrder()) {
                m_main.apps.push_back(app);
            }
        });
    }
    ~ProgramApps() override {
        d.Do([this] {
            m_dialogs->DestroyWindows();
            m_dialogs.reset();
            m_main.Destroy();
            g_nActiveApp = -1;
        });
    }

    [[nodiscard]] bool CoreInStandby() {
        return m_program.Root().Instrument().Core().GetStatus() == CInstrCore::STATUS_STANDBY;
    }
    [[nodiscard]] std::wstring Text(const CAppDialog& dialog, int control) {
        return d.Text(d.Ctl(dialog.Id(), control));
    }
    [[nodiscard]] bool Visible(const CAppDialog& dialog, int control) {
        return d.Read<bool>([&] { return IsShown(dialog, control); });
    }
    // On the user-interface thread.
    [[nodiscard]] static bool IsShown(const CAppDialog& dialog, int control) {
        return dialog.FindDescendant(control)->IsShown();
    }

    program_test::TestProgram m_program{{.scenario = "preset=resistor_box\nsim.noise=ideal\n"}};
    ui::TestDriver& d = m_program.Driver();
    apps_test::MainStandIn m_main;
    std::unique_ptr<CAppDialogs> m_dialogs;
};

// A winding resistance started through the measurement system: the active resistance dialog
// shows each state of the run in turn and hides "SAFE" from initialize on. (The run is not the
// dialog's own, so its end only shows standby.)
TEST_F(ProgramApps, TheActiveDialogFollowsARunThroughItsStates) {
    ASSERT_TRUE(m_program.IsRunning());
    ASSERT_TRUE(m_program.RunUntil([&] { return CoreInStandby(); }, 20'000));
    d.Do([this] { m_main.SelectApp(APP_RES); });
    const CAppDialog& res = m_dialogs->ByApp(APP_RES);
    ASSERT_EQ(d.Read<int>([] {
        theMeasSystem->SetCoreOption(0.003f);
        return theMeasSystem->StartResistance(1, 5.0f, false);
    }),
              1);
    std::vector<std::wstring> shown{Text(res, resources::kResFrame.nState)};
    bool safeDuringRun = false;
    const auto follow = [&] {
        d.Advance(50);
        const std::wstring text = Text(res, resources::kResFrame.nState);
        if (text != shown.back()) {
            shown.push_back(text);
        }
        if (text != kStandby) {
            safeDuringRun = safeDuringRun || Visible(res, resources::kResFrame.nSafePicture);
        }
    };
    for (int t = 0; t < 120'000 && shown.back() != L"Measuring (stable) ..."; t += 50) {
        follow();
    }
    d.Do([] { theMeasSystem->RequestNext(); });
    for (int t = 0; t < 60'000 && (shown.back() != kStandby || !CoreInStandby()); t += 50) {
        follow();
    }
    EXPECT_EQ(shown, (std::vector<std::wstring>{kStandby, L"Initialize ...", L"Charging ...",
                                                L"Measuring ...", L"Measuring (stable) ...",
                                                L"Discharging ...", kStandby}));
    EXPECT_FALSE(safeDuringRun);
    // The other dialogs never polled.
    EXPECT_EQ(Text(m_dialogs->ByApp(APP_TR), resources::kTRFrame.nState), kStandby);
}

// The instrument's interlock opens while the resistance application is active: its dialog shows
// the lock through its poll, every other one through the alarm message, and all hide it again
// when the interlock closes.
TEST_F(ProgramApps, EveryDialogFollowsTheLock) {
    ASSERT_TRUE(m_program.IsRunning());
    ASSERT_TRUE(m_program.RunUntil([&] { return CoreInStandby(); }, 20'000));
    d.Do([this] { m_main.SelectApp(APP_RES); });
    d.Advance(200);
    struct Alarm {
        const CAppDialog& dialog;
        int label;
    };
    const std::vector<Alarm> alarms = {
        {m_dialogs->ByApp(APP_RES), resources::kResFrame.nAlarm},
        {m_dialogs->ByApp(APP_HR), resources::kHRFrame.nAlarm},
        {m_dialogs->ByApp(APP_DEM), resources::kDemFrame.nAlarm},
        {m_dialogs->ByApp(APP_TR), resources::kTRFrame.nAlarm},
        {m_dialogs->ByApp(APP_VGD), resources::kVGDFrame.nAlarm},
        {m_dialogs->ByApp(APP_MB), resources::kMBFrame.nAlarm},
        {m_dialogs->ByApp(APP_TC), resources::kTCFrame.nAlarm},
        {m_dialogs->ByApp(APP_SCI), resources::kSCIFrame.nAlarm},
    };
    m_program.Switch("interlock=open");
    ASSERT_TRUE(m_program.RunUntil(
        [&] { return IsShown(m_dialogs->ByApp(APP_RES), resources::kResFrame.nAlarm); }, 20'000));
    d.Advance(100);
    const std::wstring locked = Text(m_dialogs->ByApp(APP_RES), resources::kResFrame.nAlarm);
    EXPECT_EQ(locked.rfind(L"System Locked: ", 0), 0u) << locked;
    for (const Alarm& alarm : alarms) {
        EXPECT_TRUE(Visible(alarm.dialog, alarm.label)) << alarm.dialog.TemplateId();
        EXPECT_EQ(Text(alarm.dialog, alarm.label), locked) << alarm.dialog.TemplateId();
    }
    // The temperature rise follows no lock.
    EXPECT_FALSE(Visible(m_dialogs->ByApp(APP_RIS), resources::kRisFrame.nAlarm));

    m_program.Switch("interlock=closed");
    ASSERT_TRUE(m_program.RunUntil(
        [&] { return !IsShown(m_dialogs->ByApp(APP_RES), resources::kResFrame.nAlarm); }, 60'000));
    d.Advance(100);
    for (const Alarm& alarm : alarms) {
        EXPECT_FALSE(Visible(alarm.dialog, alarm.label)) << alarm.dialog.TemplateId();
    }
}

}  // namespace
