// The simulator's own lines reach the program's event log: those from before the instrument
// existed (a scenario switch it refused) and those from the program's traffic.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasSystem.h"
#include "platform/devices/PifDriver.h"
#include "sim/Hardware.h"
#include "tests/program/TestProgram.h"

namespace program_test {
namespace {

TEST(SimulatorLog, TheSimulatorsOwnLinesReachTheEventLog) {
    // A swap of a terminal with itself is no swap: the simulator refuses it as it is built.
    TestProgram program({.scenario = "preset=resistor_box\nfault.swap=H1:H1\n"});
    ASSERT_TRUE(program.IsRunning());
    std::wstring log;
    program.Driver().Do([&] {
        theMeasSystem->SetDebugTextSink([&](const std::wstring& text, bool) { log += text; });
    });
    // A register the board does not have.
    std::vector<uint16_t> words{0x0170};
    ASSERT_EQ(program.Root().Hardware().Pif().Transfer(plat::IPifDriver::kWriteCode, words), 2);
    // The main dialog hands the event log's new lines on once a second.
    program.Driver().Advance(1400);
    const std::wstring text = program.Driver().Read<std::wstring>([&] { return log; });
    EXPECT_NE(text.find(L"| scenario switch 'fault.swap=H1:H1': "), std::wstring::npos);
    EXPECT_NE(text.find(L"| write of unknown register 0x70 := 0x01\n"), std::wstring::npos);
    program.Driver().Do([] { theMeasSystem->SetDebugTextSink({}); });
}

}  // namespace
}  // namespace program_test
