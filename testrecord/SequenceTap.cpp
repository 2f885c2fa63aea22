#include "testrecord/SequenceTap.h"

#include <algorithm>
#include <cstdint>

#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"

bool CSequenceTap::StepTap(const CDutData& dut, const CSetupData& setup, TapDirection direction) {
    const int w = setup.GetTapControlWinding();
    const int n = dut.GetTapCount(w);
    const int selection = setup.GetTapSelection();
    const bool down = direction == TapDirection::Down;
    const int step = down ? -1 : 1;
    // Worked in 64 bits: the tap and the range come from files and the remote control.
    long long tap = m_nTap;
    long long first = 0;
    long long last = n - 1;
    if (selection == TAP_SELECTION_ALL) {
        first = setup.GetAllTapsFrom();
        last = setup.GetAllTapsTo();
        tap += step;
    } else if (selection == TAP_SELECTION_NOMINAL_ENDS) {
        const int nominal = dut.GetNominalTapIndex(w);
        // Through the nominal tap to the end: every move stops at the nominal tap or an end. A
        // tap beyond an end walks from that end, not over every index in between.
        tap = down ? std::min<long long>(tap, n) : std::max<long long>(tap, -1);
        do {
            tap += step;
        } while (tap != nominal && (down ? tap > first : tap < last));
    } else {
        return false;
    }
    if (tap >= 0 && tap < n && !dut.IsTapApproachable(w, static_cast<int>(tap))) {
        tap += step;
    }
    if (tap < INT32_MIN || tap > INT32_MAX) {
        return false;
    }
    m_nTap = static_cast<int32_t>(tap);
    return down ? tap >= first : tap <= last;
}
