#pragma once

#include <functional>
#include <utility>

#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "testkit/FakeMeasCore.h"
#include "testkit/StatusRig.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"

namespace store_test {

// The live test as the program builds it (CLiveTest), over a measurement system of the test's
// own whose core the test plays.
class LiveTestRig {
public:
    struct Options {
        // Where the measurement status's events go.
        CMeasStatus::Broadcast broadcast;
        // Runs once the status exists and before the stores are built.
        std::function<void(CMeasStatus&)> before;
    };

    explicit LiveTestRig(Options options)
        : m_live({
              .buildSystem = [this]() -> CMeasSystem& { return m_system; },
              .broadcast = std::move(options.broadcast),
              .own = {{CLiveTest::After::MeasStatus,
                       {"before the stores",
                        [before = std::move(options.before)] {
                            if (before) {
                                before(*theMeasStatus);
                            }
                        },
                        [] {}}}},
          }) {}
    LiveTestRig() : LiveTestRig(Options{}) {}
    LiveTestRig(const LiveTestRig&) = delete;
    LiveTestRig& operator=(const LiveTestRig&) = delete;

    [[nodiscard]] bool Present(int app) const { return IsDataPresent(*theMeasStatus, app); }
    [[nodiscard]] CMeasStatus& Status() { return *theMeasStatus; }

    FakeMeasCore core;

private:
    CMeasSystem m_system{core};
    CLiveTest m_live;
};

}  // namespace store_test
