#pragma once

#include <cstdint>
#include <string>

#include "instrument/meas/DutNames.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "testkit/FakeMeasCore.h"

namespace store_test {

// Names nobody asks for here: the stores take their texts from their own definition. The
// status asks which windings have taps.
class NoDutNames : public IDutNames {
public:
    [[nodiscard]] bool HasTapChanger(int w) const override { return w == tapWinding; }
    [[nodiscard]] int GetTapCount(int w) const override { return w == tapWinding ? 30 : 1; }
    [[nodiscard]] bool IsTapApproachable(int, int) const override { return true; }
    [[nodiscard]] std::wstring GetTapLabel(int, int) const override { return {}; }
    [[nodiscard]] std::wstring GetTapName(int, int) const override { return {}; }
    [[nodiscard]] std::wstring GetWindingName(int) const override { return {}; }
    [[nodiscard]] std::wstring FormatTerminalPair(int, int, bool, bool) const override {
        return {};
    }
    [[nodiscard]] std::wstring FormatWindingTerminals(int, int, bool) const override { return {}; }

    int tapWinding = -1;
};

// Whether an application's data-present flag is set, read through the status's mask (each
// application alone in its bit, or with its pair).
[[nodiscard]] inline bool IsDataPresent(const CMeasStatus& status, int app) {
    static constexpr int kBit[] = {0, 5, 1, 2, -1, 3, 5, 4, 6};
    return kBit[app] >= 0 && status.AnyDataPresent(1u << kBit[app]);
}

// A measurement status of the test's own.
class StatusRig {
public:
    [[nodiscard]] bool Present(int app) const { return IsDataPresent(status, app); }

    FakeMeasCore core;
    CMeasSystem system{core};
    NoDutNames names;
    CMeasStatus status{system, names, [](InstrEvent) {}};
};

}  // namespace store_test
