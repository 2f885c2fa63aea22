#pragma once

#include <string>

// What the measurement status and the tap and winding names use of the device-under-test
// definition: tap counts and types, and the names of windings, taps and terminal pairs. The
// definition implements it; tests give a table. User-interface thread.
class IDutNames {
public:
    virtual ~IDutNames() = default;

    [[nodiscard]] virtual bool HasTapChanger(int winding) const = 0;
    [[nodiscard]] virtual int GetTapCount(int winding) const = 0;
    // False for an intermediate position the tap changer passes without stopping.
    [[nodiscard]] virtual bool IsTapApproachable(int winding, int tap) const = 0;
    // The tap name within the marker characters of its type.
    [[nodiscard]] virtual std::wstring GetTapLabel(int winding, int tap) const = 0;
    [[nodiscard]] virtual std::wstring GetTapName(int winding, int tap) const = 0;
    [[nodiscard]] virtual std::wstring GetWindingName(int winding) const = 0;
    [[nodiscard]] virtual std::wstring FormatTerminalPair(int winding, int phase, bool compact,
                                                          bool noNeutral) const = 0;
    [[nodiscard]] virtual std::wstring FormatWindingTerminals(int winding, int phase,
                                                              bool compact) const = 0;
};
