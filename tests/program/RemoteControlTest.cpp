// The remote control in the whole program, over loopback: local and remote operation, the
// hand-over of the copy, the measurement keys, the state and error queries, the edge cases of
// the connection, and a client that abuses it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "editors/files/FileMgr.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/CoreCodes.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "main/MainDlgIds.h"
#include "platform/base/TextCodec.h"
#include "remote/RemoteCmdTable.h"
#include "remote/RemoteState.h"
#include "shell/StartupWarnDlg.h"
#include "testkit/LoopbackClient.h"
#include "testrecord/ConnectionTypes.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "testrecord/LiveTest.h"
#include "testrecord/SetupData.h"
#include "tests/platform/base/FilesTestSupport.h"
#include "tests/program/MainDlgFixture.h"
#include "tests/program/MessageProbe.h"
#include "tests/program/OperatorStarts.h"
#include "tests/program/ScriptedRun.h"

namespace program_test {
namespace {

// How far the abuse may grow the program; the address sanitizer keeps freed memory in its
// quarantine (256 MB by default), so its builds get that much more.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kGrowthBoundKilobytes = (64 + 256) * 1024;
#else
constexpr long kGrowthBoundKilobytes = 64 * 1024;
#endif

class RemoteControlTest : public MainDlgTest {
protected:
    RemoteControlTest() : MainDlgTest(TestProgram::Options{.remote = true}) {}

    void SetUp() override {
        MainDlgTest::SetUp();
        ASSERT_NE(m_program.RemotePort(), 0);
        ASSERT_TRUE(m_client.Connect(m_program.RemotePort()));
    }

    // A command line and the lines of its answer.
    std::string Ask(const std::string& line, int lines = 1) { return m_client.Ask(line, lines); }
    // A set command: sent with a query behind it, so that it has run when this returns, and the
    // messages it posted, and those their handlers posted in turn, have been handled too.
    void Set(const std::string& line) {
        ASSERT_EQ(Ask(line + ";Mode?\r\n").size() > 0, true);
        d.Settle();
    }
    int ActiveApp() {
        return d.Read<int>([] { return g_nActiveApp; });
    }

    testkit::LoopbackClient m_client;
};

TEST_F(RemoteControlTest, IdentifiesTheInstrument) {
    EXPECT_EQ(Ask("*IDN?\r\n", 3), "Brisko\r\nOrvel Tester 7405\r\nSN: 00000000\r\n");
    EXPECT_EQ(Ask("*IDN? 1;Versions?\r\n"), "0.1.0,0,5\r\n") << "*IDN with an argument is silent";
    EXPECT_EQ(Ask("CalDate?\r\n"), "1900-01-01\r\n");
}

// REN takes the copy and locks local operation; a second REN does nothing; GTL gives the
// instrument back, and GTL in local mode posts nothing.
TEST_F(RemoteControlTest, RemoteModeLocksLocalOperationUntilGoToLocal) {
    MessageProbe probe(d, m_program.Root().Windows(), {WM_REMOTE_MODE_CHANGED});
    Set("GTL");
    EXPECT_EQ(probe.Count(WM_REMOTE_MODE_CHANGED), 0);
    EXPECT_EQ(Ask("Mode?\r\n"), "Local\r\n");

    Set("REN");
    Set("REN");
    EXPECT_EQ(Ask("Mode?\r\n"), "Remote\r\n");
    EXPECT_EQ(probe.Count(WM_REMOTE_MODE_CHANGED), 1);
    d.Click(Ctl(main_ids::kAppButtons[APP_TR]));
    EXPECT_EQ(ActiveApp(), APP_RES) << "the application buttons are locked";

    Set("GTL");
    EXPECT_EQ(Ask("Mode?\r\n"), "Local\r\n");
    EXPECT_EQ(probe.Count(WM_REMOTE_MODE_CHANGED), 2);
    d.Click(Ctl(main_ids::kAppButtons[APP_TR]));
    EXPECT_EQ(ActiveApp(), APP_TR);

    // The operator's File/Local key leaves remote mode through the installed state.
    Set("REN");
    d.Do([] {
        CRemoteHost host;
        EXPECT_TRUE(RemoteStateScope::Current()->LeaveRemoteMode(host));
    });
    EXPECT_EQ(Ask("Mode?\r\n"), "Local\r\n");
}

// The application chosen remotely changes the copy only; RemoteToLocal hands it over. The
// hand-over changes nothing else but the tap-changer flags and the overwrite flags.
TEST_F(RemoteControlTest, RemoteToLocalHandsTheCopyOver) {
    d.Do([] {
        theDutData->SetTapChanger(0, true);
        theSetupData->SetOverwriteRes(0);
        theSetupData->SetHeatRunFlag(0);
        theSetupData->SetVoltage(33.0f);
        theSetupData->SetModified(0);
    });
    Set("MEAS:App TR");
    EXPECT_EQ(Ask("MEAS:App?\r\n"), "RES\r\n") << "not in local mode";
    Set("RemoteToLocal");
    EXPECT_EQ(ActiveApp(), APP_RES) << "not in local mode";

    Set("REN");
    Set("MEAS:App tr");
    Set("MEAS:App Spare9");
    EXPECT_EQ(Ask("MEAS:App?\r\n"), "TR\r\n");
    EXPECT_EQ(ActiveApp(), APP_RES);
    Set("REN");
    EXPECT_EQ(Ask("MEAS:App?\r\n"), "TR\r\n") << "REN in remote mode keeps the copy";

    MessageProbe probe(d, m_program.Root().Windows(),
                       {WM_DUT_CHANGED, WM_DATA_CHANGED, WM_SECOND_WINDING_TOGGLED});
    Set("RemoteToLocal");
    d.Advance(100);
    EXPECT_EQ(ActiveApp(), APP_TR);
    EXPECT_EQ(probe.Count(WM_DUT_CHANGED), 2);
    EXPECT_EQ(probe.Count(WM_DATA_CHANGED), 3);
    EXPECT_EQ(probe.Count(WM_SECOND_WINDING_TOGGLED), 1);
    d.Do([] {
        EXPECT_FALSE(theDutData->HasTapChanger(0));
        EXPECT_EQ(theSetupData->GetOverwriteRes(), 1);
        EXPECT_EQ(theSetupData->GetHeatRunFlag(), 1);
        EXPECT_FLOAT_EQ(theSetupData->GetVoltage(), 33.0f);
        EXPECT_EQ(theSetupData->GetModified(), 0) << "the hand-over is not an edit";
    });
    // Twice in a row: the messages again, nothing changed.
    Set("RemoteToLocal");
    d.Advance(100);
    EXPECT_EQ(probe.Count(WM_DUT_CHANGED), 4);
    EXPECT_EQ(ActiveApp(), APP_TR);

    // GTL, then REN, captures afresh.
    Set("MEAS:App HR");
    Set("GTL");
    Set("REN");
    EXPECT_EQ(Ask("MEAS:App?\r\n"), "TR\r\n");
}

// MEAS:Start acts like the Start key, in local mode only: a turns ratio run on the definition
// the program starts with, followed through MEAS:State to its end, with the result stored.
// RemoteToLocal is refused while it runs and hands the copy over once it has ended; Stop and
// Continue reach the application only while a run shows their keys.
TEST_F(RemoteControlTest, MeasStartRunsAMeasurementLikeTheStartKey) {
    MessageProbe probe(d, m_program.Root().Windows(), {WM_START_REQUEST, WM_NEXT_STEP});
    Set("MEAS:Start");
    d.Advance(100);
    EXPECT_EQ(probe.Count(WM_START_REQUEST), 0) << "not in local mode";

    Set("REN");
    Set("MEAS:App TR");
    Set("RemoteToLocal");
    ASSERT_EQ(ActiveApp(), APP_TR);
    Set("MEAS:Continue");
    d.Advance(100);
    EXPECT_EQ(probe.Count(WM_NEXT_STEP), 0) << "no run to record";

    Set("MEAS:Start");
    EXPECT_EQ(probe.Count(WM_START_REQUEST), 1);
    EXPECT_EQ(Ask("Testing?\r\n"), "1\r\n");
    std::vector<std::string> states;
    bool refusedWhileBusy = false;
    for (int t = 0; t < 600 && Ask("Testing?\r\n") == "1\r\n"; ++t) {
        std::string state = Ask("MEAS:State?\r\n");
        if (states.empty() || states.back() != state) {
            states.push_back(state);
        }
        if (state == "Measuring\r\n" && !refusedWhileBusy) {
            Set("MEAS:App MB");
            Set("RemoteToLocal");
            refusedWhileBusy = ActiveApp() == APP_TR;
            ASSERT_TRUE(refusedWhileBusy) << "the hand-over waits for the run";
        }
        d.Advance(500);
    }
    EXPECT_TRUE(refusedWhileBusy);
    EXPECT_NE(std::find(states.begin(), states.end(), "Measuring\r\n"), states.end());
    EXPECT_EQ(Ask("Testing?;MEAS:State?;MEAS:Error?\r\n", 3), "0\r\nStandby\r\nNoError\r\n");
    EXPECT_EQ(d.Read<int>([] { return theMeasDataTR->GetCount(); }), 3);

    Set("RemoteToLocal");
    d.Advance(100);
    EXPECT_EQ(ActiveApp(), APP_MB);
}

// A start on the line of the hand-over that chose its application is judged by that
// application's keys, not by those of the one it replaces: from a resistance (Start) to a heat
// run (Start Timer) and back, and to the vector group from a heat run.
TEST_F(RemoteControlTest, AStartBehindAHandOverIsJudgedByTheChosenApplication) {
    struct Case {
        int from;
        const char* to;
        int app;
    };
    constexpr Case kCases[] = {
        {APP_RES, "HR", APP_HR},
        {APP_HR, "RES", APP_RES},
        {APP_HR, "VGD", APP_VGD},
    };
    constexpr std::string_view kNames[] = {"RES", "TRISE", "HR"};
    MessageProbe probe(d, m_program.Root().Windows(), {WM_START_REQUEST});
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.to);
        Set(std::string("REN;MEAS:App ") + std::string(kNames[static_cast<size_t>(c.from)]) +
            ";RemoteToLocal;GTL");
        ASSERT_EQ(ActiveApp(), c.from);
        const int starts = probe.Count(WM_START_REQUEST);
        Set(std::string("REN;MEAS:App ") + c.to + ";RemoteToLocal;MEAS:Start");
        EXPECT_EQ(ActiveApp(), c.app);
        EXPECT_EQ(probe.Count(WM_START_REQUEST), starts + 1) << "the start was taken";
        Set("MEAS:Stop");
        ASSERT_TRUE(m_program.RunUntil([] { return !theMeasStatus->IsBusy(); }, 300'000));
        Set("GTL");
    }
}

// A MEAS:Start that does not become a run is named in the event log with its reason, whichever
// part of the program refuses it; a box that refused it, which answered itself, gives its text.
// MEAS:Error? then answers for it: the lock's word, or UnknownError.
TEST_F(RemoteControlTest, EveryStartThatIsNotTakenIsNamedInTheEventLog) {
    struct Case {
        const char* name;
        const char* interlock;
        std::string line;
        std::vector<std::wstring> logged;
        const char* error;
    };
    const Case cases[] = {
        {"a locked instrument",
         "open",
         "REN;MEAS:App RES;RemoteToLocal;MEAS:Start",
         {L"remote: MEAS:Start not taken, no key offers it now"},
         "Interlock\r\n"},
        {"before REN",
         "closed",
         "MEAS:Start",
         {L"remote: MEAS:Start not taken, not in remote mode"},
         "UnknownError\r\n"},
        {"a temperature rise without a probe at a heated position",
         "closed",
         "REN;MEAS:App TRISE;RemoteToLocal;MEAS:Start",
         {L"remote: a box answered itself: ", L"remote: MEAS:Start not taken, the application"},
         "UnknownError\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool locked = std::string_view(c.interlock) == "open";
        m_program.Switch(std::string("interlock=") + c.interlock);
        ASSERT_TRUE(m_program.RunUntil(
            [locked] { return (theMeasSystem->GetRunState() == RUN_LOCKED) == locked; }, 20'000));
        std::wstring log;
        d.Do([&log] {
            theMeasSystem->SetDebugTextSink(
                [&log](const std::wstring& text, bool) { log += text; });
        });
        Set(c.line);
        d.Advance(2000);
        EXPECT_EQ(Ask("Testing?;MEAS:Error?\r\n", 2), std::string("0\r\n") + c.error);
        const std::wstring lines = d.Read<std::wstring>([&log] { return log; });
        for (const std::wstring& line : c.logged) {
            EXPECT_NE(lines.find(line), std::wstring::npos) << plat::EncodeUtf8(lines);
        }
        d.Do([] { theMeasSystem->SetDebugTextSink({}); });
        Set("GTL");
    }
}

// A start sent in the moment the instrument has met an open interlock, before the screen has
// followed it there, is judged on the interlock: it is not placed (to be dropped by the
// instrument or run once the interlock closes), and the script learns it from MEAS:Error?, not
// only the event log, until the next start answers for itself.
TEST_F(RemoteControlTest, AStartAsTheInterlockOpensAnswersInterlock) {
    Set("REN;MEAS:App RES;RemoteToLocal");
    std::wstring log;
    d.Do([&log] {
        theMeasSystem->SetDebugTextSink([&log](const std::wstring& text, bool) { log += text; });
    });
    // Placed in the moment the instrument has met the open interlock and the screen, which reads
    // the instrument's state ten times a second, still shows standby.
    m_program.Switch("interlock=open");
    bool met = false;
    for (int ms = 0; ms < 1000 && !met; ms += 10) {
        d.Advance(10);
        met = d.Read<bool>(
            [] { return theMeasSystem->GetCore().GetStatus() == CCoreCodes::STATUS_INTERLOCK; });
    }
    ASSERT_TRUE(met);
    ASSERT_EQ(d.Read<int>([] { return theMeasSystem->GetRunState(); }), RUN_STANDBY);
    Set("MEAS:Start");
    EXPECT_FALSE(d.Read<bool>([] { return theMeasStatus->IsBusy(); }));
    d.Advance(1000);
    EXPECT_EQ(Ask("Testing?;MEAS:Error?\r\n", 2), "0\r\nInterlock\r\n");
    const std::wstring said = d.Read<std::wstring>([&log] { return log; });
    EXPECT_NE(said.find(L"remote: MEAS:Start not taken"), std::wstring::npos);
    EXPECT_EQ(said.find(L"MesRequest"), std::wstring::npos)
        << "nothing was asked of the instrument";
    d.Do([] { theMeasSystem->SetDebugTextSink({}); });

    m_program.Switch("interlock=closed");
    ASSERT_TRUE(
        m_program.RunUntil([] { return theMeasSystem->GetRunState() == RUN_STANDBY; }, 20'000));
    EXPECT_EQ(Ask("MEAS:Error?\r\n"), "Interlock\r\n") << "until the next start";
    Set("MEAS:Start");
    ASSERT_TRUE(m_program.RunUntil([] { return theMeasStatus->IsBusy(); }, 5'000));
    EXPECT_EQ(Ask("MEAS:Error?\r\n"), "NoError\r\n");
    Set("MEAS:Stop");
    ASSERT_TRUE(m_program.RunUntil([] { return !theMeasStatus->IsBusy(); }, 300'000));
    Set("GTL");
}

// A start sent in the moment MEAS:State? first reads Standby again, before the screen, which
// reads the instrument's state on its own beat, has followed it there: the start is taken, as a
// script that waits for Standby before its start relies on.
TEST_F(RemoteControlTest, AStartOnTheFirstStandbyIsTaken) {
    Set("REN;MEAS:App RES;RemoteToLocal");
    m_program.Switch("interlock=open");
    ASSERT_TRUE(RunUntilState(RUN_LOCKED, 20'000));
    m_program.Switch("interlock=closed");
    bool standby = false;
    for (int ms = 0; ms < 60'000 && !standby; ms += 5) {
        d.Advance(5);
        standby = Ask("MEAS:State?\r\n") == "Standby\r\n";
    }
    ASSERT_TRUE(standby);
    ASSERT_NE(d.Read<int>([] { return theMeasSystem->GetRunState(); }), RUN_STANDBY)
        << "the screen has not followed yet";
    Set("MEAS:Start");
    ASSERT_TRUE(m_program.RunUntil([] { return theMeasStatus->IsBusy(); }, 5'000));
    d.Advance(1'000);
    EXPECT_EQ(Ask("Testing?;MEAS:Error?\r\n", 2), "1\r\nNoError\r\n");
    Set("MEAS:Stop");
    ASSERT_TRUE(m_program.RunUntil([] { return !theMeasStatus->IsBusy(); }, 300'000));
    Set("GTL");
}

// How each application's start is taken: over the remote control by its name, after the
// settings and the simulator's switches it needs, or at the instrument by the operator where no
// script can start it.
struct TakenStart {
    const char* name;
    std::vector<const char*> switches;
    std::string settings;
    AtTheInstrument operate = nullptr;
    // The soft key that stops its run.
    int stopKey = 2;
};

void PrintTo(const TakenStart& s, std::ostream* os) {
    *os << s.name;
}

// In the order of the application ids.
const TakenStart kTakenStarts[] = {
    {.name = "RES"},
    // The probes on the ambient, the oil and the winding, read once a second, at heated
    // positions.
    {.name = "TRISE",
     .switches = {"probe.int.0=ambient", "probe.int.1=oil", "probe.int.2=winding"},
     .settings = "TEMP:SET:Sensor 0,1,1,Amb;TEMP:SET:Sensor 0,2,1,Oil;TEMP:SET:Sensor 0,3,1,Wdg;"
                 "TRISE:SET:StableTemp:Use 1,0,0,1,0,0",
     .stopKey = 3},
    // Its start is the timer's, which places nothing on the instrument yet.
    {.name = "HR",
     .settings = "HR:SET:Mode 1Ph;HR:SET:Interval 2;HR:SET:NumPoints 10",
     .stopKey = 3},
    {.name = "DEM"},
    {.name = "VGD"},
    {.name = "TR"},
    {.name = "MB", .operate = StartMagneticBalance},
    {.name = "TCT", .operate = StartTapChanger},
    {.name = "SCI", .operate = StartShortCircuitImpedance},
};
static_assert(std::size(kTakenStarts) == APP_COUNT);

class EveryApplicationStart : public RemoteControlTest,
                              public testing::WithParamInterface<TakenStart> {};

// Whatever an earlier run or an earlier start left on MEAS:Error? (here a run that ended on the
// over-voltage protection, then a start refused at the interlock), a start of any application
// that the program takes answers NoError while its run goes and after it ended well: a script
// that checks MEAS:Error? after every run does not reject a good one.
TEST_P(EveryApplicationStart, ATakenStartAnswersNoErrorUntilItsRunEndsInError) {
    const TakenStart& s = GetParam();
    for (const char* line : s.switches) {
        m_program.Switch(line);
    }
    // The error bits an over-voltage run ended with, as the instrument keeps them.
    d.Do([this] { m_program.Root().Instrument().Core().RaiseError(CCoreCodes::ERR_OVP_TRIPPED); });
    m_program.Switch("interlock=open");
    ASSERT_TRUE(RunUntilState(RUN_LOCKED, 20'000));
    Set("REN;MEAS:Start");
    ASSERT_EQ(Ask("MEAS:Error?\r\n"), "OverVoltageProtection,Interlock\r\n");
    m_program.Switch("interlock=closed");
    ASSERT_TRUE(RunUntilState(RUN_STANDBY, 20'000));

    if (!s.settings.empty()) {
        Set(s.settings);
    }
    if (s.operate != nullptr) {
        Set("GTL");
        ASSERT_NO_FATAL_FAILURE(s.operate(m_program));
    } else {
        Set(std::string("MEAS:App ") + s.name + ";RemoteToLocal;MEAS:Start");
    }
    ASSERT_TRUE(m_program.RunUntil([] { return theMeasStatus->IsBusy(); }, 5'000));
    d.Advance(2'000);
    EXPECT_EQ(Ask("Testing?;MEAS:Error?\r\n", 2), "1\r\nNoError\r\n");
    // The keys shown when the run began still held the error the start then cleared.
    EXPECT_EQ(d.Describe(SoftKey(d, s.stopKey))["enabled"], L"1") << "Stop takes a press";
    d.Broadcast(WM_STOP_REQUEST);
    ASSERT_TRUE(RunToTheEnd(300'000));
    EXPECT_EQ(Ask("MEAS:Error?\r\n"), "NoError\r\n");
}

INSTANTIATE_TEST_SUITE_P(Applications, EveryApplicationStart, testing::ValuesIn(kTakenStarts),
                         [](const testing::TestParamInfo<TakenStart>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(RemoteControlTest, StateAndErrorFollowTheInstrument) {
    m_program.Switch("interlock=open");
    ASSERT_TRUE(
        m_program.RunUntil([] { return theMeasSystem->GetRunState() == RUN_LOCKED; }, 20'000));
    EXPECT_EQ(Ask("MEAS:State?\r\n"), "Interlock\r\n");
    m_program.Switch("interlock=closed");
    ASSERT_TRUE(
        m_program.RunUntil([] { return theMeasSystem->GetRunState() == RUN_STANDBY; }, 20'000));
    EXPECT_EQ(Ask("MEAS:State?;MEAS:Error?\r\n", 2), "Standby\r\nNoError\r\n");
}

// Lines as the remote reference gives them: a command of 256 characters is taken whether ";" or
// CR LF ends it, and a longer one is dropped with the rest of its line; a blank at the end of a
// command belongs to no argument; twelve terminal labels are taken, thirteen refused rather than
// kept with a comma in the twelfth.
TEST_F(RemoteControlTest, LinesAsTheReferenceGivesThem) {
    // The query Mode? preceded by blanks to `length` characters.
    const auto mode = [](size_t length) { return std::string(length - 5, ' ') + "Mode?"; };
    const struct {
        const char* what;
        std::string line;
        std::string reply;
    } cases[] = {
        {"256 characters ended by CR LF", mode(256) + "\r\nTesting?\r\n", "Local\r\n0\r\n"},
        {"256 characters ended by ;", mode(256) + ";Testing?\r\n", "Local\r\n0\r\n"},
        {"257 characters ended by CR LF", mode(257) + "\r\nTesting?\r\n", "0\r\n"},
        {"256 characters and a CR before ;", mode(256) + "\r;Mode?\r\nTesting?\r\n", "0\r\n"},
        {"a blank after the argument", "DUT:SET:Lock 1 \r\nDUT:SET:Lock?\r\n", "1\r\n"},
        {"twelve labels, then thirteen",
         "DUT:SET:TerminalName 1U,1V,1W,1N,2U,2V,2W,2N,3U,3V,3W,3N\r\n"
         "DUT:SET:TerminalName A,B,C,N,a,b,c,n,T1,T2,T3,T11,T12\r\nDUT:SET:TerminalName?\r\n",
         "1U,1V,1W,1N,2U,2V,2W,2N,3U,3V,3W,3N\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lines = std::count(c.reply.begin(), c.reply.end(), '\n');
        EXPECT_EQ(Ask(c.line, static_cast<int>(lines)), c.reply);
    }
}

// The edge cases of the connection, with real commands.
TEST_F(RemoteControlTest, ConnectionEdgeCases) {
    // Split over two segments; several in one, answered together.
    ASSERT_TRUE(m_client.Send("Mo"));
    EXPECT_EQ(Ask("de?\r\n"), "Local\r\n");
    EXPECT_EQ(Ask("Mode?;Testing?;MEAS:State?\r\n", 3), "Local\r\n0\r\nStandby\r\n");
    // A segment of more than 256 bytes.
    std::string many;
    for (int i = 0; i < 40; ++i) {
        many += "Mode?;";
    }
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        expected += "Local\r\n";
    }
    EXPECT_EQ(Ask(many + "\r\n", 40), expected);
    // A client that leaves in the middle of a line leaves nothing for the next one.
    ASSERT_TRUE(m_client.Send("REN;Mo"));
    EXPECT_EQ(Ask("de?\r\n"), "Remote\r\n");
    ASSERT_TRUE(m_client.Send("GT"));
    testkit::LoopbackClient second(m_program.RemotePort());
    EXPECT_TRUE(m_client.WaitClosed()) << "the second client replaced the first";
    EXPECT_EQ(second.Ask("L;Mode?\r\n"), "Remote\r\n");
}

// A Dd6 transformer, 20 kV over 10 kV: a turns ratio of 2.
constexpr std::string_view kDd6Scenario =
    "preset=dyn5_dist\ndut.lv.connection=d\ndut.lv.rated_v=10000\ndut.lv.phase_ohms=2.4\n"
    "dut.clock=6\n";
constexpr float kDd6Turns = 2.0f;

// The template a first run of the program leaves once the operator has defined the Dd6
// transformer.
std::string Dd6Template() {
    TestProgram first({.scenario = kDd6Scenario});
    first.CloseStartupWarning();
    first.Driver().Do([] {
        CDutData& dut = *theDutData;
        dut.SetConnection(0, CONNECTION_D);
        dut.SetConnection(1, CONNECTION_D);
        dut.SetVectorGroup(1, 6);
        dut.SetNominalVoltage(0, 20000.0f);
        dut.SetNominalVoltage(1, 10000.0f);
        EXPECT_TRUE(theFileMgr->SaveTemplate());
    });
    const auto file = first.DataRoot().Resolve(L"\\Program\\Template.dat");
    return file ? plat::test::Content(*file) : std::string();
}

// A client that takes the instrument over right after the start, while the start-up warning
// still shows, works on what the template holds, as the operator would have: REN ends the
// warning, and the start-up file handling runs before the copy is taken. A run after the
// hand-over then measures the template's Dd6 transformer, not the factory definition.
TEST(RemoteControlAtStart, RenRightAfterTheStartCopiesTheTemplatesDefinition) {
    const std::string templateBytes = Dd6Template();
    ASSERT_FALSE(templateBytes.empty());
    TestProgram program({.scenario = kDd6Scenario,
                         .prepare =
                             [&](const std::filesystem::path& root) {
                                 std::filesystem::create_directories(root / "program");
                                 plat::test::PutFile(root / "program" / "Template.dat",
                                                     templateBytes);
                             },
                         .remote = true});
    ASSERT_TRUE(program.IsRunning());
    ui::TestDriver& d = program.Driver();
    MessageProbe probe(d, program.Root().Windows(), {WM_NEW_TEST});
    testkit::LoopbackClient client(program.RemotePort());
    ASSERT_EQ(client.Ask("REN;Mode?\r\n"), "Remote\r\n");
    d.Settle();
    EXPECT_FALSE(d.Visible(d.Top(CStartupWarnDlg::kDialogId)));
    EXPECT_EQ(client.Ask("DUT:SET:VectorGroup?\r\n").rfind("D,D,6,", 0), 0u)
        << "the copy holds the template's Dd6";

    ASSERT_TRUE(
        program.RunUntil([] { return theMeasSystem->GetRunState() == RUN_STANDBY; }, 20'000));
    EXPECT_EQ(probe.Count(WM_NEW_TEST), 1)
        << "the main dialog, seeing the warning gone, loads the template no second time";
    ASSERT_EQ(client.Ask("MEAS:App TR;RemoteToLocal;MEAS:Start;Mode?\r\n"), "Remote\r\n");
    d.Settle();
    ASSERT_TRUE(program.RunUntil([] { return !theMeasStatus->IsBusy(); }, 300'000));
    EXPECT_EQ(client.Ask("MEAS:Error?\r\n"), "NoError\r\n");
    const std::vector<float> turns = d.Read<std::vector<float>>([] {
        std::vector<float> out;
        out.reserve(static_cast<size_t>(theMeasDataTR->GetCount()));
        for (int i = 0; i < theMeasDataTR->GetCount(); ++i) {
            out.push_back(theMeasDataTR->GetRecord(i).RatioTurns);
        }
        return out;
    });
    ASSERT_EQ(turns.size(), 3u);
    for (const float ratio : turns) {
        EXPECT_NEAR(ratio, kDd6Turns, kDd6Turns * 0.005f);
    }
}

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

// Reconnects, garbage, a flood of queries and a client that never reads: afterwards the server
// answers a normal query and the program has not grown without bound.
TEST_F(RemoteControlTest, SurvivesAbuse) {
    const uint16_t port = m_program.RemotePort();
    EXPECT_EQ(Ask("Mode?\r\n"), "Local\r\n");
    const long before = ResidentKilobytes();

    for (int i = 0; i < 1000; ++i) {
        testkit::LoopbackClient brief(port);
        ASSERT_TRUE(brief.IsOpen());
    }
    {
        testkit::LoopbackClient garbage(port);
        std::string block(64 * 1024, '\0');
        uint32_t seed = 12345;
        for (int i = 0; i < 160; ++i) {  // 10 MB
            for (char& c : block) {
                seed = seed * 1664525u + 1013904223u;
                c = static_cast<char>(seed >> 24);
            }
            ASSERT_TRUE(garbage.Send(block));
        }
    }
    {
        testkit::LoopbackClient flood(port);
        std::string queries;
        for (int i = 0; i < 200; ++i) {
            queries += "Mode?;MEAS:State?;*IDN?;";
        }
        queries += "\r\n";
        for (int i = 0; i < 50; ++i) {
            ASSERT_TRUE(flood.Send(queries));
            ASSERT_FALSE(flood.ReadLines(1000).empty());
        }
    }
    {
        // Never reads: closed by the server once its replies pile up (behind the full socket
        // buffers; shrinking the client's receive buffer would make loopback back off instead).
        testkit::LoopbackClient sluggard(port);
        std::string queries;
        for (int i = 0; i < 100; ++i) {
            queries += "*IDN?;";
        }
        queries += "\r\n";
        bool closed = false;
        for (int i = 0; i < 20'000 && !closed; ++i) {
            closed = !sluggard.Send(queries);
        }
        EXPECT_TRUE(closed);
    }
    testkit::LoopbackClient after(port);
    EXPECT_EQ(after.Ask("Mode?\r\n"), "Local\r\n");
    EXPECT_LT(ResidentKilobytes() - before, kGrowthBoundKilobytes) << "kB grown";
}

}  // namespace
}  // namespace program_test
