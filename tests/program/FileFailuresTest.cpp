// File failures in the whole program: an automatic save that fails while the instrument is under
// remote control shows nobody its box, and leaves its file and cause in the event log.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "editors/files/FileMgr.h"
#include "instrument/InstrumentGlobals.h"
#include "instrument/MeasSystem.h"
#include "platform/base/Files.h"
#include "platform/base/TextCodec.h"
#include "testkit/LoopbackClient.h"
#include "tests/program/MainDlgFixture.h"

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

}  // namespace
}  // namespace program_test
