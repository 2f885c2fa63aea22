// File failures in the whole program: an automatic save that fails while the instrument is under
// remote control shows nobody its box, leaves its file and cause in the event log, and the
// client that ran the measurement reads it in the run's error.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "editors/files/FileMgr.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasSystem.h"
#include "platform/base/Files.h"
#include "platform/base/TextCodec.h"
#include "testkit/LoopbackClient.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataTR.h"
#include "tests/program/MainDlgFixture.h"
#include "tests/program/RemoteRunClient.h"

namespace program_test {
namespace {

class ProgramFileFailures : public MainDlgTest {
protected:
    ProgramFileFailures() : MainDlgTest(TestProgram::Options{.remote = true}) {}
};

TEST_F(ProgramFileFailures, AnAutomaticSaveThatFailsUnderRemoteControlIsInTheEventLog) {
    testkit::LoopbackClient client(m_program.RemotePort());
    ASSERT_EQ(client.Ask("REN;Mode?\r\n"), "Remote\r\n");
    std::wstring log;
    d.Do([&] {
        theMeasSystem->SetDebugTextSink([&](const std::wstring& text, bool) { log += text; });
    });
    bool saved = true;
    d.Do([&] {
        const plat::FileFaultScope readOnly(plat::FileStep::Rename, EROFS);
        saved = theFileMgr->SaveTestRec();
    });
    EXPECT_FALSE(d.Read<bool>([&] { return saved; }));
    EXPECT_EQ(BoxText(), L"") << "the box answered itself";
    // The main dialog hands the event log on once a second.
    d.Advance(1000);
    const std::wstring lines = d.Read<std::wstring>([&] { return log; });
    const size_t line = lines.find(L" | file: rename '");
    ASSERT_NE(line, std::wstring::npos) << plat::EncodeUtf8(lines);
    EXPECT_TRUE(lines.substr(line, lines.find(L'\n', line) - line)
                    .ends_with(L"/program/Test.rec': Read-only file system"))
        << plat::EncodeUtf8(lines);
    d.Do([] { theMeasSystem->SetDebugTextSink({}); });
}

// The disk full as the run's result is saved: the client that checks MEAS:Error? for "NoError"
// learns that the test file does not hold it, until a save succeeds.
TEST_F(ProgramFileFailures, ARemoteRunWhoseResultIsNotSavedEndsInAnError) {
    RemoteRunClient client(d);
    ASSERT_TRUE(client.Connect(m_program.RemotePort()));
    std::wstring log;
    d.Do([&] {
        theMeasSystem->SetDebugTextSink([&](const std::wstring& text, bool) { log += text; });
    });
    client.Set("REN;MEAS:App TR;RemoteToLocal");
    {
        const plat::FileFaultScope full(plat::FileStep::Write, ENOSPC);
        client.Set("MEAS:Start");
        client.FollowThroughMeasuring();
    }
    EXPECT_EQ(client.Ask("Testing?;MEAS:State?;MEAS:Error?\r\n", 3),
              "0\r\nStandby\r\nUnknownError\r\n");
    EXPECT_EQ(d.Read<int>([] { return theMeasDataTR->GetCount(); }), 3) << "kept in its store";
    d.Advance(1000);
    const std::wstring lines = d.Read<std::wstring>([&] { return log; });
    EXPECT_NE(lines.find(L"/program/Test.rec': No space left on device"), std::wstring::npos)
        << plat::EncodeUtf8(lines);
    EXPECT_NE(lines.find(L"remote: a box answered itself: Error in saving file !"),
              std::wstring::npos)
        << plat::EncodeUtf8(lines);

    ASSERT_TRUE(d.Read<bool>([] { return theFileMgr->SaveTestRec(); }));
    EXPECT_EQ(client.Ask("MEAS:Error?\r\n"), "NoError\r\n");
    d.Do([] { theMeasSystem->SetDebugTextSink({}); });
}

}  // namespace
}  // namespace program_test
