#pragma once

#include <cstdint>

class CDutData;
class CSetupData;

// Which way a tap sequence walks over the tap indexes of the tap-control winding.
enum class TapDirection { Up, Down };

// The tap a tap sequence measures next, kept by the result store of the application that walks
// the sequence.
class CSequenceTap {
public:
    [[nodiscard]] int GetTap() const { return m_nTap; }
    void SetTap(int tap) { m_nTap = tap; }

    // Moves on to the next tap of the settings' tap selection on the tap-control winding: with
    // the first, nominal and last tap through the nominal tap to the end of the winding's taps,
    // with all taps one tap within the range; a tap that is not approached is passed over once.
    // False when the tap ran past the end of the range, and at once for a single tap. A tap
    // beyond the 32-bit range (a range or tap from a file or the remote control) ends the
    // sequence and is not kept.
    [[nodiscard]] bool StepTap(const CDutData& dut, const CSetupData& setup,
                               TapDirection direction);

private:
    int32_t m_nTap = 0;
};
