/*
 * Holds the state that the user interface keeps about a measurement and answers questions about
 * errors, stored results and tap positions. Busy and unsaved-data changes go out through the
 * broadcast callback, while the measurement error itself stays in CMeasSystem and is read from
 * there. Tap movement is worked out from the recorded positions together with the tap list of the
 * test object. ResetTaps uses up the start positions given by SetFirstTestTaps, so these must be
 * set before the reset they are meant for.
 */
#include "instrument/meas/MeasStatus.h"

#include <utility>

#include "foundation/LangText.h"
#include "instrument/meas/DutNames.h"
#include "instrument/meas/MeasSystem.h"

namespace {

// The applications each mask bit of AnyDataPresent selects (-1: none).
constexpr std::array<std::array<int, 2>, 7> kMaskApps{{
    {0, -1},  // winding resistance
    {2, -1},  // heat run
    {3, -1},  // demagnetisation
    {5, -1},  // turns ratio
    {7, -1},  // tap changer
    {1, 6},   // temperature rise, magnetic balance
    {8, -1},  // short-circuit impedance
}};

bool ValidWinding(int w) {
    return w >= 0 && w < TAP_WINDINGS;
}

}  // namespace

CMeasStatus::CMeasStatus(CMeasSystem& system, const IDutNames& dut, Broadcast broadcast)
    : m_system(system), m_dut(dut), m_broadcast(std::move(broadcast)) {
    CProbeTable::Clear(m_probe.afTemp);
}

void CMeasStatus::SetBusy(bool on) {
    const uint8_t value = on ? 1 : 0;
    // Only a real change is announced, so callers may set the same value repeatedly without
    // flooding the windows with messages.
    if (value == m_bBusy) {
        return;
    }
    m_bBusy = value;
    if (m_broadcast) {
        m_broadcast(InstrEvent::BusyChanged);
    }
}

void CMeasStatus::SetUnsavedData(bool on) {
    const uint8_t value = on ? 1 : 0;
    if (value == m_bUnsavedData) {
        return;
    }
    m_bUnsavedData = value;
    if (m_broadcast) {
        m_broadcast(InstrEvent::UnsavedDataChanged);
    }
}

// Setting the latch leaves the error code alone. Clearing it also clears the code, so HasError
// turns false along with it.
void CMeasStatus::SetErrorLatched(bool on) {
    m_bErrorLatched = on ? 1 : 0;
    if (!on) {
        m_system.ClearMeasError();
    }
}

bool CMeasStatus::HasError() const {
    return m_system.GetMeasError() != 0;
}

bool CMeasStatus::IsFatalError() const {
    const int code = m_system.GetMeasError();
    if (code == 0) {
        return false;
    }
    if (m_bSequenceMode == 0) {
        return true;
    }
    // In a sequence, codes 1 to 4 and 8 to 12 let it go on to the next tap. Codes 5, 6 and 7 end
    // it, and so does any code outside 1 to 12, such as 13 or a negative one.
    return code == 5 || code == 6 || code == 7 || code < 0 || code > 12;
}

void CMeasStatus::SetDataPresent(int app, bool on) {
    if (app >= 0 && app < APP_COUNT) {
        m_abDataPresent[app] = on ? 1 : 0;
    }
}

// True as soon as one selected application holds results. Mask 0x20 sets bit 5 and so looks at
// applications 1 and 6. Bits beyond the table are ignored, and a mask of 0 gives false.
bool CMeasStatus::AnyDataPresent(uint32_t mask) const {
    for (size_t bit = 0; bit < kMaskApps.size(); ++bit) {
        if ((mask & (1u << bit)) == 0) {
            continue;
        }
        for (int app : kMaskApps[bit]) {
            if (app >= 0 && m_abDataPresent[app] != 0) {
                return true;
            }
        }
    }
    return false;
}

void CMeasStatus::SetTap(int w, int tap) {
    if (ValidWinding(w)) {
        m_anTap[w] = tap;
    }
}

void CMeasStatus::ResetTaps() {
    // The exchange hands over the stored taps and puts -1 back in their place, so a second reset
    // leaves all windings without a known tap.
    m_anTap = std::exchange(m_anFirstTestTap, {-1, -1, -1});
}

void CMeasStatus::SetFirstTestTaps(const std::array<int, TAP_WINDINGS>& taps) {
    m_anFirstTestTap = taps;
}

int CMeasStatus::RecordedTap(int w) const {
    return ValidWinding(w) ? m_anTap[w] : -1;
}

// Stricter than RecordedTap: a position recorded for a winding without tap changer is hidden here,
// whereas IsTapValid, IsFirstTap and IsLastTap still go by the recorded one.
int CMeasStatus::GetTap(int w) const {
    return ValidWinding(w) && m_dut.HasTapChanger(w) ? m_anTap[w] : -1;
}

bool CMeasStatus::IsTapValid(int w) const {
    return RecordedTap(w) >= 0;
}

bool CMeasStatus::IsFirstTap(int w) const {
    // An unknown tap, -1, also counts as the first one. Use IsTapValid to tell the two apart.
    return RecordedTap(w) < 1;
}

bool CMeasStatus::IsLastTap(int w) const {
    return RecordedTap(w) >= m_dut.GetTapCount(w) - 1;
}

// Steps once and skips at most one position. Going up from 3 with last tap 8, an unapproachable 4
// gives 5; if 4 is itself the last tap, it is returned all the same. A negative tap, a tap already
// at the end and any direction other than 0 or 1 come back unchanged.
int CMeasStatus::NextTap(int w, int direction, int tap) const {
    if (tap < 0) {
        return tap;
    }
    const int last = m_dut.GetTapCount(w) - 1;
    if (direction == 0 && tap < last) {
        const int next = tap + 1;
        // An intermediate position at the end would put the tap beyond the list.
        return m_dut.IsTapApproachable(w, next) || next == last ? next : next + 1;
    }
    if (direction == 1 && tap >= 1) {
        const int next = tap - 1;
        return m_dut.IsTapApproachable(w, next) || next == 0 ? next : next - 1;
    }
    return tap;
}

void GetMeasErrorText(const CMeasSystem& system, std::wstring& out) {
    // Code 7, the emergency button, shares the lock text; it has none of its own.
    static constexpr std::array<unsigned, 14> kTextIds{0,    3079, 3080, 3081, 3082, 3083, 3084,
                                                       3220, 3085, 3086, 3087, 3088, 3089, 3093};
    const int code = system.GetMeasError();
    // The code is the index into the table, whose entry 0 is unused. Code 0 and codes outside the
    // range empty the text, so an old message does not linger.
    out = code >= 1 && code <= MEAS_ERROR_DEFINITION ? LoadLangString(kTextIds[code])
                                                     : std::wstring();
}
