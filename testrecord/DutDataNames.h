/*
 * Lets code that knows only IDutNames ask a CDutData for its tap and winding names, by passing
 * each call on with its arguments unchanged.
 */
#pragma once

#include <string>

#include "instrument/meas/DutNames.h"
#include "testrecord/DutData.h"

// The device-under-test definition as the measurement status and the tap and winding names
// read it.
class CDutDataNames final : public IDutNames {
public:
    // Only binds the reference and reads nothing from the definition.
    explicit CDutDataNames(const CDutData& dut) : m_dut(dut) {}

    [[nodiscard]] bool HasTapChanger(int winding) const override {
        return m_dut.HasTapChanger(winding);
    }
    [[nodiscard]] int GetTapCount(int winding) const override { return m_dut.GetTapCount(winding); }
    [[nodiscard]] bool IsTapApproachable(int winding, int tap) const override {
        return m_dut.IsTapApproachable(winding, tap);
    }
    [[nodiscard]] std::wstring GetTapLabel(int winding, int tap) const override {
        return m_dut.GetTapLabel(winding, tap);
    }
    [[nodiscard]] std::wstring GetTapName(int winding, int tap) const override {
        return m_dut.GetTapName(winding, tap);
    }
    [[nodiscard]] std::wstring GetWindingName(int winding) const override {
        return m_dut.GetWindingName(winding);
    }
    [[nodiscard]] std::wstring FormatTerminalPair(int winding, int phase, bool compact,
                                                  bool noNeutral) const override {
        return m_dut.FormatTerminalPair(winding, phase, compact, noNeutral);
    }
    [[nodiscard]] std::wstring FormatWindingTerminals(int winding, int phase,
                                                      bool compact) const override {
        return m_dut.FormatWindingTerminals(winding, phase, compact);
    }

private:
    // Not owned and not copied: the definition must outlive this object, and a change to it shows
    // in the very next call. CLiveTest keeps to this by making the adapter after theDutData and
    // dropping it before theDutData is destroyed.
    const CDutData& m_dut;
};
