// The service window in the whole program on the simulator: shown by the corner gesture with
// the lines logged while it was hidden, its hardware monitor following a run, the scope capture
// saved as a MAT file that a MAT-file library reads back, and the turns ratio calibration
// written into config.ini only when every value is good.
#include <gtest/gtest.h>
#include <matio.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/ConfigIni.h"
#include "foundation/ui/MsgDlgIds.h"
#include "instrument/HwStatusSnapshot.h"
#include "instrument/core/AdcEngine.h"
#include "instrument/core/InstrCore.h"
#include "instrument/meas/MeasSystem.h"
#include "main/MainDlgIds.h"
#include "platform/base/Files.h"
#include "platform/base/HostServices.h"
#include "platform/base/Registry.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/controls/TabControl.h"
#include "resources/dialogs/ServiceIds.h"
#include "shell/popups/KeyboardIds.h"
#include "shell/service/DbgDlg.h"
#include "shell/service/DbgIds.h"
#include "shell/service/RatioCalibration.h"
#include "testrecord/DutData.h"
#include "testrecord/LiveTest.h"
#include "tests/program/MainDlgFixture.h"

namespace program_test {
namespace {

namespace ids = resources::service;

constexpr ui::Point kTopLeft{20, 3};
constexpr int kTabMonitor = 1;
constexpr int kTabService = 2;
constexpr std::wstring_view kAccessCode = L"7405qvServ";

class ServiceWindow : public MainDlgTest {
protected:
    ServiceWindow() = default;
    explicit ServiceWindow(const TestProgram::Options& options) : MainDlgTest(options) {}

    [[nodiscard]] ui::WindowId Window() { return d.Top(dbg_ids::kDialog); }
    [[nodiscard]] ui::WindowId Svc(int id) { return d.Ctl(Window(), id); }
    // Three quick presses top left; the largest size, so that every button can be pressed.
    void Open() {
        for (int i = 0; i < 3; ++i) {
            d.ClickAt(kTopLeft);
        }
        ASSERT_TRUE(d.Visible(Window()));
        d.Click(Svc(ids::kResize));
        d.Click(Svc(ids::kResize));
    }
    void SelectTab(int tab) {
        const ui::Rect item = d.Read<ui::Rect>(
            [&] { return dynamic_cast<ui::TabControl*>(FindWindow(ids::kTabs))->ItemRect(tab); });
        const ui::Rect control = d.ScreenRect(Svc(ids::kTabs));
        d.ClickAt({control.left + (item.left + item.right) / 2,
                   control.top + (item.top + item.bottom) / 2});
    }
    // A control of the window; user-interface thread.
    [[nodiscard]] ui::Window* FindWindow(int id) {
        for (ui::Window* window : m_program.Root().Windows().TopLevelWindows()) {
            if (window->TemplateId() == dbg_ids::kDialog) {
                return window->FindDescendant(id);
            }
        }
        return nullptr;
    }
    [[nodiscard]] std::vector<std::wstring> LogLines() {
        return d.Read<std::vector<std::wstring>>([&] {
            auto* list = dynamic_cast<ui::ListBox*>(FindWindow(ids::kLogList));
            std::vector<std::wstring> lines;
            lines.reserve(static_cast<size_t>(list->GetCount()));
            for (int i = 0; i < list->GetCount(); ++i) {
                lines.push_back(list->GetText(i));
            }
            return lines;
        });
    }
    [[nodiscard]] double Field(int id) { return std::stod(d.Text(Svc(id))); }
    // The code goes in on the on-screen keyboard, as on the instrument.
    void EnterCode(const std::wstring& code) {
        d.Do([&] { dynamic_cast<ui::Edit*>(FindWindow(ids::kCode))->SetText(L""); });
        d.Click(Svc(ids::kCode));
        ASSERT_TRUE(d.FindTop(keyboard_ids::kDialog));
        d.Type(code);
        d.Click(d.Ctl(d.Top(keyboard_ids::kDialog), keyboard_ids::kOk));
        EXPECT_FALSE(d.FindTop(keyboard_ids::kDialog));
        EXPECT_EQ(d.Text(Svc(ids::kCode)), code);
    }
    // The service page with its turns ratio group open.
    void UnlockServicePage() {
        SelectTab(kTabService);
        EnterCode(std::wstring(kAccessCode));
        d.Click(Svc(ids::kUnlock));
        ASSERT_TRUE(d.Visible(Svc(ids::kCalibrate)));
    }
    [[nodiscard]] std::filesystem::path ProgramFolder() {
        return m_program.DataRoot().ProgramFolder();
    }
    // What this test asked of the process-wide host stand-in, which no test here replaces and
    // which keeps what the tests before it asked.
    [[nodiscard]] std::vector<std::wstring> HostActions() const {
        std::vector<std::wstring> actions = Host().Actions();
        actions.erase(actions.begin(), actions.begin() + static_cast<ptrdiff_t>(m_nHostActions));
        return actions;
    }

private:
    static plat::SandboxHost& Host() { return dynamic_cast<plat::SandboxHost&>(plat::TheHost()); }

    size_t m_nHostActions = Host().Actions().size();
};

bool Contains(const std::vector<std::wstring>& lines, std::wstring_view text) {
    for (const std::wstring& line : lines) {
        if (line.find(text) != std::wstring::npos) {
            return true;
        }
    }
    return false;
}

// The window exists hidden from the start and collects the event log meanwhile; the gesture
// shows it with those lines, which the run's log file beside the program holds too. Hide hides
// it again, and it goes on collecting.
TEST_F(ServiceWindow, TheGestureShowsTheLinesLoggedWhileItWasHidden) {
    ASSERT_TRUE(d.FindTop(dbg_ids::kDialog));
    EXPECT_FALSE(d.Visible(Window()));
    d.Do([] { theMeasSystem->GetCore().Log(L"logged while hidden"); });
    d.Advance(1100);
    Open();
    EXPECT_TRUE(Contains(LogLines(), L"| logged while hidden"));
    EXPECT_TRUE(Contains(LogLines(), L"| instrument: standby"));
    Shoot("service_log_page");

    d.Click(Svc(ids::kHide));
    EXPECT_FALSE(d.Visible(Window()));
    d.Do([] { theMeasSystem->GetCore().Log(L"hidden again"); });
    d.Advance(1100);
    EXPECT_TRUE(Contains(LogLines(), L"| hidden again"));

    auto logs = plat::ListFolder(ProgramFolder() / "Log", L"_*.log");
    ASSERT_TRUE(logs);
    ASSERT_EQ(logs->size(), 1u);
    const auto bytes = plat::ReadFile(ProgramFolder() / "Log" / plat::EncodeUtf8((*logs)[0].name));
    ASSERT_TRUE(bytes);
    EXPECT_NE(bytes->find(" | logged while hidden\r\n"), std::string::npos);
    EXPECT_NE(bytes->find(" | hidden again\r\n"), std::string::npos);
}

// Once a second while it can be seen, the monitor shows the resistance run's test current on
// I1 and a voltage on U1, with the core measuring.
TEST_F(ServiceWindow, TheMonitorFollowsAResistanceMeasurement) {
    Open();
    SelectTab(kTabMonitor);
    ASSERT_EQ(d.Read<int>([] { return theMeasSystem->StartResistance(1, 5.0f, false); }), 1);
    EXPECT_TRUE(m_program.RunUntil(
        [&] {
            const auto* current = FindWindow(ids::kChannel[CHwStatusSnapshot::ROW_DC][2]);
            const auto* state = FindWindow(ids::kCoreState);
            return state->Text() == std::to_wstring(CInstrCore::STATUS_MEASURING) &&
                   std::fabs(std::stod(current->Text()) - 5.0) < 0.05;
        },
        120'000, 1000));
    EXPECT_GT(Field(ids::kChannel[CHwStatusSnapshot::ROW_DC][0]), 0.0);
    Shoot("service_monitor_page");

    // Hidden, the fields keep what they showed last.
    const std::wstring shown = d.Text(Svc(ids::kCoreState));
    d.Click(Svc(ids::kHide));
    d.Do([] { theMeasSystem->RequestStop(); });
    ASSERT_TRUE(
        m_program.RunUntil([] { return theMeasSystem->GetRunState() == RUN_STANDBY; }, 60'000));
    d.Advance(2000);
    EXPECT_EQ(d.Read<std::wstring>([&] { return FindWindow(ids::kCoreState)->Text(); }), shown);
}

// The monitor's fields in their formats; a reading that rounds to zero shows no minus sign,
// a small negative one keeps it.
TEST_F(ServiceWindow, TheMonitorShowsReadingsThatRoundToZeroWithoutASign) {
    CHwStatusSnapshot snapshot;
    snapshot.afChannel[CHwStatusSnapshot::ROW_DC] = {-2e-7f, -0.5f, -4e-7f, 3e-7f};
    snapshot.afActual[CHwStatusSnapshot::ROW_CURRENT][0] = -0.0004f;
    snapshot.afMonitor[CHwStatusSnapshot::ROW_M12V][0] = -12.04f;
    snapshot.afMonitor[CHwStatusSnapshot::ROW_COOLER][0] = -0.04f;
    // Hidden, the window gets no snapshot of its own that would replace this one.
    ASSERT_FALSE(d.Visible(Window()));
    d.Do([&] {
        for (ui::Window* window : m_program.Root().Windows().TopLevelWindows()) {
            if (auto* service = dynamic_cast<CDbgDlg*>(window)) {
                service->UpdateRatioDebug(snapshot);
            }
        }
    });
    struct Case {
        int id;
        const wchar_t* text;
    };
    for (const Case& c :
         {Case{ids::kChannel[0][0], L"0.000000"}, Case{ids::kChannel[0][1], L"-0.500000"},
          Case{ids::kChannel[0][2], L"0.000000"}, Case{ids::kChannel[0][3], L"0.000000"},
          Case{ids::kActual[CHwStatusSnapshot::ROW_CURRENT][0], L"0.000"},
          Case{ids::kMonitor[CHwStatusSnapshot::ROW_M12V][0], L"-12.0"},
          Case{ids::kMonitor[CHwStatusSnapshot::ROW_COOLER][0], L"0.0"}}) {
        EXPECT_EQ(d.Text(Svc(c.id)), c.text) << c.id;
    }
}

// A capture started from the monitor finishes, the filter comes back to 12, and two saves
// write Scope0.mat and Scope1.mat beside the program, whose four traces matio reads back.
TEST_F(ServiceWindow, AScopeCaptureIsSavedAsAMatFileThatAMatReaderReads) {
    Open();
    SelectTab(kTabMonitor);
    // The capture's buttons are at the foot of the page, below the window's largest size.
    d.Click(Svc(ids::kPageButtons[3]));
    d.Click(Svc(ids::kPageButtons[3]));
    d.Click(Svc(ids::kCaptureStart));
    EXPECT_EQ(d.Read<int>([] { return theMeasSystem->GetService().GetFilterShift(); }), 0);
    ASSERT_TRUE(m_program.RunUntil(
        [&] { return FindWindow(ids::kCaptureFinished)->Text() == L"1"; }, 60'000, 500));
    d.Advance(1100);
    EXPECT_EQ(d.Read<int>([] { return theMeasSystem->GetService().GetFilterShift(); }), 12);

    d.Click(Svc(ids::kCaptureSave));
    d.Click(Svc(ids::kCaptureSave));
    EXPECT_FALSE(d.FindTop(msg_dlg_ids::kDialog));
    EXPECT_TRUE(std::filesystem::exists(ProgramFolder() / "Scope1.mat"));
    const std::string file = (ProgramFolder() / "Scope0.mat").string();
    mat_t* mat = Mat_Open(file.c_str(), MAT_ACC_RDONLY);
    ASSERT_NE(mat, nullptr);
    for (const char* name : {"Voltage1", "Voltage2", "Current1", "Current2"}) {
        matvar_t* var = Mat_VarRead(mat, name);
        ASSERT_NE(var, nullptr) << name;
        EXPECT_EQ(var->rank, 2) << name;
        EXPECT_EQ(var->dims[0] * var->dims[1], static_cast<size_t>(CScopeCapture::kPoints)) << name;
        Mat_VarFree(var);
    }
    Mat_Close(mat);
}

// "Export Ratio" writes the raw ratio results to the flash disk and to the stick; without a
// stick the stick's file is reported as not written, and no stick appears.
TEST_F(ServiceWindow, ExportRatioWritesToTheStickOnlyWhenItIsThere) {
    const std::filesystem::path root = m_program.DataRoot().Root();
    Open();
    SelectTab(kTabMonitor);
    // Down to the buttons under the flags, and to the right until Export Ratio shows whole.
    d.Click(Svc(ids::kPageButtons[3]));
    d.Click(Svc(ids::kPageButtons[3]));
    d.Click(Svc(ids::kPageButtons[1]));
    for (const bool stick : {false, true}) {
        SCOPED_TRACE(stick ? "with a stick" : "without a stick");
        if (stick) {
            ASSERT_TRUE(plat::CreateFolder(root / "usb"));
        }
        d.Click(Svc(ids::kExportRatio));
        if (stick) {
            EXPECT_FALSE(d.FindTop(msg_dlg_ids::kDialog)) << plat::EncodeUtf8(BoxText());
            EXPECT_TRUE(std::filesystem::exists(root / "usb" / "QM7405" / "RatioDebug0.csv"));
        } else {
            EXPECT_EQ(BoxText(), L"File Not Written !\r\n\\Hard Disk\\QM7405\\RatioDebug0.csv\r\n");
            d.Answer(msg_dlg_ids::kButton1);
            EXPECT_FALSE(std::filesystem::exists(root / "usb"));
        }
        EXPECT_TRUE(std::filesystem::exists(root / "flash" / "Debug" /
                                            (stick ? "RatioDebug1.csv" : "RatioDebug0.csv")));
    }
}

// The reference transformer of the calibration: winding 1 at 10 kV, winding 2 over 37 taps
// from 1100 V down by 10 V a tap, each measured with a ratio 0.1 % above the nominal one and a
// phase of 0.01 degree per tap.
void PutReferenceResults(int badTap) {
    CDutData& dut = *theDutData;
    dut.SetNominalVoltage(0, 10000.0f);
    CMeasDataTR& results = *theMeasDataTR;
    results.Reset();
    for (int t = 0; t < 37; ++t) {
        const float ut = 1100.0f - 10.0f * static_cast<float>(t);
        dut.SetTap(1, t, CDutTap{L"T" + std::to_wstring(t + 1), 0, ut});
        CTRRecord& r = results.GetRecord(t);
        r.Time = 1;
        r.WindingPair = 0;
        r.Tap1 = -1;
        r.Tap2 = t;
        r.PhaseIndex = 0;
        r.RatioRaw = t == badTap ? 0.0f : 10000.0f / ut * 1.001f;
        r.PhaseAngle = 0.01f * static_cast<float>(t);
    }
}

// The calibration behind the access code: a value of 0 refuses it and config.ini stays; the
// good results give corrections that "Save INI" writes and the calibration file's own reader
// loads as they were calculated.
TEST_F(ServiceWindow, TheTurnsRatioCalibrationIsWrittenOnlyWhenEveryValueIsGood) {
    Open();
    SelectTab(kTabService);
    EXPECT_FALSE(d.Visible(Svc(ids::kCalibrate)));
    EnterCode(L"wrong");
    d.Click(Svc(ids::kUnlock));
    EXPECT_FALSE(d.Visible(Svc(ids::kCalibrate)));
    UnlockServicePage();
    EXPECT_FALSE(d.Visible(Svc(ids::kCode)));

    const auto config = plat::ReadFile(ProgramFolder() / "config.ini");
    ASSERT_TRUE(config);
    d.Do([] { PutReferenceResults(20); });
    d.Click(Svc(ids::kCalibrate));
    EXPECT_NE(BoxText().find(L"Tap 21"), std::wstring::npos);
    d.Answer(msg_dlg_ids::kButton1);
    EXPECT_EQ(d.Describe(Svc(ids::kCalibratedMark))["check"], L"0");

    d.Do([] { PutReferenceResults(-1); });
    CRatioTable before{};
    CRatioTable phaseBefore{};
    d.Do([&] { theMeasSystem->GetService().GetRatioCorrections().Get(before, phaseBefore); });
    d.Click(Svc(ids::kCalibrate));
    EXPECT_TRUE(BoxText().empty());
    d.Click(Svc(ids::kSaveIni));
    EXPECT_TRUE(BoxText().empty());
    Shoot("service_page_calibrated");
    EXPECT_NE(*plat::ReadFile(ProgramFolder() / "config.ini"), *config);

    // Tap t: 90 V x (Ut / Un) less 90 V / (1.001 x Un / Ut).
    const auto amplitude = [](int t) {
        const double ut = 1100.0 - 10.0 * t;
        return 90.0 * ut / 10000.0 - 90.0 / (10000.0 / ut * 1.001);
    };
    CConfigIni reread;
    EXPECT_EQ(reread.Load(), CONFIG_STATE_CURRENT);
    const CCalibValues& v = reread.GetValues();
    struct Point {
        size_t table;
        size_t point;
        int tap;
    };
    for (const Point& p : {Point{0, 0, 0}, Point{0, 5, 4}, Point{0, 19, 17}, Point{2, 0, 18},
                           Point{2, 12, 29}, Point{2, 19, 29}, Point{3, 7, 36}, Point{3, 19, 36}}) {
        EXPECT_NEAR(v.m_afRatioAmp[p.table][p.point], before[p.table][p.point] + amplitude(p.tap),
                    1e-5)
            << p.table << "-" << p.point;
        EXPECT_NEAR(v.m_afRatioPhase[p.table][p.point],
                    phaseBefore[p.table][p.point] + 0.01 * p.tap, 1e-5)
            << p.table << "-" << p.point;
    }
    EXPECT_EQ(v.m_afRatioAmp[1], before[1]);
    EXPECT_EQ(d.Read<float>([] { return theMeasDataTR->GetRecord(3).PhaseAngle; }), 0.0f);
    EXPECT_NEAR(d.Read<float>([] { return theMeasDataTR->GetRecord(3).RatioRaw; }),
                10000.0f / 1070.0f, 1e-4f);
}

// The hardware thread takes its calibration from the file's values while a run sets up, so
// "Save INI" waits until no measurement runs.
TEST_F(ServiceWindow, SaveIniIsRefusedWhileAMeasurementRuns) {
    Open();
    UnlockServicePage();
    const auto config = plat::ReadFile(ProgramFolder() / "config.ini");
    ASSERT_TRUE(config);
    d.Click(Key(1));
    ASSERT_TRUE(IsBusy()) << "the resistance application's Start key";
    d.Click(Svc(ids::kSaveIni));
    EXPECT_EQ(BoxText(), L"Not while a measurement runs !");
    d.Answer(msg_dlg_ids::kButton1);
    EXPECT_EQ(d.Describe(Svc(ids::kSavedMark))["check"], L"0");
    EXPECT_EQ(*plat::ReadFile(ProgramFolder() / "config.ini"), *config);
    d.Click(Svc(ids::kHide));
    d.Click(Key(2));
    EXPECT_TRUE(m_program.RunUntil([] { return !theMeasStatus->IsBusy(); }, 60'000));
}

// The simulator's ratio reference, whose definition a fresh data root takes from it: winding 1
// at 90 V, winding 2 with 37 taps from 90 V down to 9 mV.
class ServiceCalibration : public ServiceWindow {
protected:
    ServiceCalibration() : ServiceWindow(TestProgram::Options{.scenario = ReferenceScenario()}) {}

    static std::string_view ReferenceScenario() {
        static const std::string file =
            (std::filesystem::path(TESTSET_SCENARIO_DIR) / "ratio_reference.scn").string();
        return file;
    }
    // The reference turned by hand to a tap and measured there with the Start key.
    void MeasureTap(int tap) {
        m_program.Switch("tap=" + std::to_string(tap + 1));
        d.Do([tap] { theMeasStatus->SetTap(1, tap); });
        d.Broadcast(WM_TAP_CHANGED, 1);
        d.Click(Key(1));
        ASSERT_TRUE(m_program.RunUntil([] { return !theMeasStatus->IsBusy(); }, 300'000)) << tap;
    }
};

struct Measured {
    float ratio = 0.0f;
    float phase = 0.0f;
};

// The reference's taps measured one by one give the corrections, which "Save INI" writes and
// the calibration file's own reader loads as the taps' results say; one tap's ratio of 0 refuses
// the calibration and leaves config.ini and the instrument's tables as they were.
TEST_F(ServiceCalibration, TheReferencesThirtySevenTapsGiveTheCorrectionsInConfigIni) {
    ASSERT_EQ(d.Read<int>([] { return theDutData->GetTapCount(1); }), kCalibrationTaps);
    const float un = d.Read<float>([] { return theDutData->GetNominalVoltage(0); });
    std::vector<float> ut;
    for (int t = 0; t < kCalibrationTaps; ++t) {
        ut.push_back(d.Read<float>([t] { return theDutData->GetTap(1, t).m_fVoltage; }));
    }
    d.Click(Ctl(main_ids::kAppButtons[APP_TR]));
    for (int t = 0; t < kCalibrationTaps; ++t) {
        ASSERT_NO_FATAL_FAILURE(MeasureTap(t));
    }
    const auto measured = d.Read<std::vector<Measured>>([] {
        std::vector<Measured> out;
        for (int t = 0; t < kCalibrationTaps; ++t) {
            const int slot = theMeasDataTR->FindRecord(0, -1, t, 0, false);
            out.push_back(slot < 0 ? Measured{}
                                   : Measured{theMeasDataTR->GetRecord(slot).RatioRaw,
                                              theMeasDataTR->GetRecord(slot).PhaseAngle});
        }
        return out;
    });
    for (int t = 0; t < kCalibrationTaps; ++t) {
        const double nominal = un / ut[static_cast<size_t>(t)];
        EXPECT_NEAR(measured[static_cast<size_t>(t)].ratio, nominal, nominal * 0.01) << t;
    }

    Open();
    UnlockServicePage();
    const auto config = plat::ReadFile(ProgramFolder() / "config.ini");
    ASSERT_TRUE(config);
    CRatioTable amp{};
    CRatioTable phase{};
    const auto corrections = [&] {
        d.Do([&] { theMeasSystem->GetService().GetRatioCorrections().Get(amp, phase); });
        return std::pair{amp, phase};
    };
    const auto before = corrections();
    constexpr int kBadTap = 20;
    d.Do([] {
        theMeasDataTR->GetRecord(theMeasDataTR->FindRecord(0, -1, kBadTap, 0, false)).RatioRaw =
            0.0f;
    });
    d.Click(Svc(ids::kCalibrate));
    EXPECT_NE(BoxText().find(L"Tap 21"), std::wstring::npos) << plat::EncodeUtf8(BoxText());
    d.Answer(msg_dlg_ids::kButton1);
    EXPECT_EQ(d.Describe(Svc(ids::kCalibratedMark))["check"], L"0");
    EXPECT_EQ(corrections(), before);
    EXPECT_EQ(*plat::ReadFile(ProgramFolder() / "config.ini"), *config);

    d.Do([ratio = measured[kBadTap].ratio] {
        theMeasDataTR->GetRecord(theMeasDataTR->FindRecord(0, -1, kBadTap, 0, false)).RatioRaw =
            ratio;
    });
    d.Click(Svc(ids::kCalibrate));
    EXPECT_TRUE(BoxText().empty());
    EXPECT_EQ(d.Describe(Svc(ids::kCalibratedMark))["check"], L"1");
    d.Click(Svc(ids::kSaveIni));
    EXPECT_TRUE(BoxText().empty());
    EXPECT_EQ(d.Describe(Svc(ids::kSavedMark))["check"], L"1");

    // Each point takes its tap's secondary voltage at 90 V primary, nominal less measured.
    CConfigIni reread;
    EXPECT_EQ(reread.Load(), CONFIG_STATE_CURRENT);
    const CCalibValues& v = reread.GetValues();
    const auto tapOf = [](size_t table, int point) {
        switch (table) {
            case 0:
                return point == 0 ? 0 : std::min(point - 1, 17);
            case 2:
                return point == 0 ? 18 : std::min(point + 17, 29);
            default:
                return point == 0 ? 30 : std::min(point + 29, 36);
        }
    };
    for (size_t table : {0u, 2u, 3u}) {
        for (int p = 0; p < CONFIG_RATIO_POINTS; ++p) {
            const auto t = static_cast<size_t>(tapOf(table, p));
            const size_t point = static_cast<size_t>(p);
            const double correction = 90.0 * ut[t] / un - 90.0 / measured[t].ratio;
            EXPECT_NEAR(v.m_afRatioAmp[table][point], before.first[table][point] + correction,
                        1e-4 * ut[t] + 1e-6)
                << table << "-" << p;
            EXPECT_NEAR(v.m_afRatioPhase[table][point],
                        before.second[table][point] + measured[t].phase, 1e-5)
                << table << "-" << p;
        }
    }
    EXPECT_EQ(v.m_afRatioAmp[1], before.first[1]);
    EXPECT_EQ(v.m_afRatioPhase[1], before.second[1]);
}

// The board commands go to the host stand-in, which records them; the factory reset asks
// first and does nothing when the question is cancelled.
TEST_F(ServiceWindow, BoardCommandsAreRecordedAndTheFactoryResetAsksFirst) {
    Open();
    SelectTab(kTabService);
    d.Click(Svc(ids::kTouchCalibration));
    d.Click(Svc(ids::kFactoryReset));
    EXPECT_NE(BoxText().find(L"Factory Reset"), std::wstring::npos);
    d.Answer(22802);
    d.Click(Svc(ids::kKeyboardInput));
    EXPECT_EQ(BoxText(), L"Reboot to take effect !");
    d.Answer(msg_dlg_ids::kButton1);
    const std::vector<std::wstring> actions = HostActions();
    EXPECT_TRUE(Contains(actions, L"ndcucfg -c \"touch calibrate\""));
    EXPECT_FALSE(Contains(actions, L"reg erase"));
    EXPECT_FALSE(Contains(actions, L"reboot"));
    EXPECT_EQ(d.Read<std::optional<std::wstring>>([] {
        return plat::TheRegistry().GetString(plat::RegRoot::CurrentUser,
                                             L"keyboard layout\\Preload", L"Default");
    }),
              std::wstring(L"00000409"));
}

// What the board was asked to do is found in the event log and the run's log file, as the
// instrument's own lines are.
TEST_F(ServiceWindow, BoardCommandsGoIntoTheEventLogAndTheLogFile) {
    Open();
    SelectTab(kTabService);
    d.Click(Svc(ids::kTouchCalibration));
    d.Advance(1100);
    const std::wstring_view line = L"| host: start program ndcucfg -c \"touch calibrate\"";
    EXPECT_TRUE(Contains(LogLines(), line));
    auto logs = plat::ListFolder(ProgramFolder() / "Log", L"_*.log");
    ASSERT_TRUE(logs);
    ASSERT_EQ(logs->size(), 1u);
    const auto bytes = plat::ReadFile(ProgramFolder() / "Log" / plat::EncodeUtf8((*logs)[0].name));
    ASSERT_TRUE(bytes);
    EXPECT_NE(bytes->find(plat::EncodeUtf8(line)), std::string::npos);
}

// "Set Keyboard Input" and "Save Win Registry" end in the board's registry save, which the event
// log names as it names the other board commands; each press adds its line.
TEST_F(ServiceWindow, RegistrySavesGoIntoTheEventLog) {
    Open();
    SelectTab(kTabService);
    const std::wstring_view line = L"| host: start program ndcucfg -c \"reg save\"";
    long saves = 0;
    for (const int button : {ids::kKeyboardInput, ids::kSaveRegistry}) {
        SCOPED_TRACE(button);
        d.Click(Svc(button));
        EXPECT_EQ(BoxText(), L"Reboot to take effect !");
        d.Answer(msg_dlg_ids::kButton1);
        d.Advance(1100);
        ++saves;
        const std::vector<std::wstring> lines = LogLines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::wstring& l) { return l.find(line) != l.npos; }),
                  saves);
    }
}

// A confirmed factory reset erases and saves the board's registry, then restarts the instrument
// as the setup's restart does: the program ends in order, the outputs off.
TEST_F(ServiceWindow, AConfirmedFactoryResetEndsTheProgramAsARestartDoes) {
    Open();
    SelectTab(kTabService);
    d.Click(Svc(ids::kFactoryReset));
    EXPECT_NE(BoxText().find(L"Factory Reset"), std::wstring::npos);
    const std::optional<ui::Point> ok =
        d.ClickPoint(d.Ctl(d.Top(msg_dlg_ids::kDialog), msg_dlg_ids::kButton1));
    ASSERT_TRUE(ok);
    m_program.TapWithoutWaiting(*ok);
    ASSERT_TRUE(m_program.WaitUntilEnded());
    EXPECT_EQ(m_program.Root().ExitStatus(), 0);
    const std::vector<std::wstring> expected = {L"start program ndcucfg -c \"reg erase\"",
                                                L"start program ndcucfg -c \"reg save\"",
                                                L"reboot requested"};
    EXPECT_EQ(HostActions(), expected);
    m_program.End();
    const std::vector<std::string> said = m_program.Said();
    EXPECT_NE(std::find(said.begin(), said.end(),
                        "restart requested: the program ends as for a restart of the instrument"),
              said.end());
    EXPECT_EQ(said.back(), "instrument: stopped, outputs off");
}

}  // namespace
}  // namespace program_test
