// A run as a script drives it over the remote control: its settings sent, the application
// started (or handed over for the operator to start at the instrument), and followed to its end.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/testing/TestDriver.h"
#include "tests/program/RemoteRunClient.h"
#include "tests/program/TestProgram.h"

namespace program_test {

// What the operator does at the instrument to start an application that no script can start:
// chooses it, sets it up and presses its Start key.
using AtTheInstrument = void (*)(TestProgram& program);

// One run: the settings a script sends first, then the application it starts, or, where
// `operate` is given, hands over for the operator to start; either way the script follows it,
// and sends `onceOpen` once the run is open (the heat run waits there for MEAS:Continue to
// measure).
struct Step {
    std::string settings;
    std::string app;
    AtTheInstrument operate = nullptr;
    std::string onceOpen = {};
};

// The run started and followed to its end, as a script follows it: Testing? answers 1 once the
// run has begun, and the run has ended when it answers 0 with the instrument in standby, or, with
// `endsLocked`, in any state (a fault that lasts keeps the instrument from its standby). After
// each poll `eachPoll` sees the two answers. Returns the error the run ended with ("Running"
// when it did not end within the bound) and the states it went through.
// The longest a followed run may take on the clock. Both windings of a 25 MVA transformer,
// six phases that each charge a large core, take about 17 minutes.
inline constexpr int kRunBoundPolls = 40 * 60 * 4;

inline std::string RunScripted(TestProgram& program, RemoteRunClient& client, const Step& step,
                               const std::function<void(const std::string&)>& eachPoll = {},
                               bool endsLocked = false) {
    if (!step.settings.empty()) {
        client.Set(step.settings);
    }
    if (step.operate != nullptr) {
        client.Set("GTL");
        step.operate(program);
    } else {
        client.Set("MEAS:App " + step.app + ";RemoteToLocal");
        EXPECT_EQ(client.Ask("MEAS:App?\r\n"), step.app + "\r\n");
        client.Set("MEAS:Start");
    }
    ui::TestDriver& d = program.Driver();
    std::string seen;
    std::string last;
    bool begun = false;
    bool ended = false;
    for (int t = 0; t < kRunBoundPolls && !ended; ++t) {
        const std::string now = client.Ask("Testing?;MEAS:State?\r\n", 2);
        if (!begun && now.starts_with("1") && !step.onceOpen.empty()) {
            client.Set(step.onceOpen);
        }
        begun = begun || now.starts_with("1");
        if (now != last) {
            seen += " " + now.substr(3, now.size() - 5);
            last = now;
        }
        ended = begun && (endsLocked ? now.starts_with("0") : now == "0\r\nStandby\r\n");
        if (!ended) {
            if (eachPoll) {
                eachPoll(now);
            }
            d.Advance(250);
        }
    }
    const std::string error = client.Ask("MEAS:Error?\r\n");
    if (step.operate != nullptr) {
        client.Set("REN");
    }
    // A run still going at the bound has not ended with its error yet.
    return (ended ? error.substr(0, error.size() - 2) : "Running") + " after" + seen;
}

}  // namespace program_test
