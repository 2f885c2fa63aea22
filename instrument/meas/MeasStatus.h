#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "instrument/AppIds.h"
#include "instrument/InstrEvent.h"
#include "instrument/SourceLimits.h"
#include "instrument/meas/ProbeTable.h"

class CMeasSystem;
class IDutNames;

inline constexpr int TAP_WINDINGS = 3;

// The user-interface side of a measurement: busy, stopped by the operator, paused, error taken
// note of, the current tap of each winding, which applications hold results, unsaved data and
// the automatic tap sequence; and the instrument's live temperature table. The busy and
// unsaved-data flags announce their changes to every top-level window. User-interface thread.
class CMeasStatus {
public:
    // Receives BusyChanged and UnsavedDataChanged; the program announces them to every
    // top-level window.
    using Broadcast = InstrEventSink;

    CMeasStatus(CMeasSystem& system, const IDutNames& dut, Broadcast broadcast);

    void SetBusy(bool on);
    [[nodiscard]] bool IsBusy() const { return m_bBusy != 0; }
    void SetUnsavedData(bool on);
    [[nodiscard]] bool HasUnsavedData() const { return m_bUnsavedData != 0; }
    // The last automatic save of the live test failed: its file holds less than the stores,
    // until a save succeeds. A client that ran the measurement asks for it with its error.
    void SetAutoSaveFailed(bool on) { m_bAutoSaveFailed = on ? 1 : 0; }
    [[nodiscard]] bool HasAutoSaveFailed() const { return m_bAutoSaveFailed != 0; }
    void SetAborted(bool on) { m_bAborted = on ? 1 : 0; }
    [[nodiscard]] bool IsAborted() const { return m_bAborted != 0; }
    void SetPaused(bool on) { m_bPaused = on ? 1 : 0; }
    [[nodiscard]] bool IsPaused() const { return m_bPaused != 0; }
    // An automatic multi-tap sequence runs; it goes on to the next tap after most errors.
    void SetSequenceMode(bool on) { m_bSequenceMode = on ? 1 : 0; }
    // Clearing the latch also clears the measurement error code.
    void SetErrorLatched(bool on);
    [[nodiscard]] bool IsErrorLatched() const { return m_bErrorLatched != 0; }
    [[nodiscard]] bool HasError() const;
    // Whether the present measurement error ends the run: every error outside a sequence, and
    // in sequence mode only supply fail (5), acquisition initialisation (6) and emergency (7).
    [[nodiscard]] bool IsFatalError() const;
    [[nodiscard]] static float GetMaxTestCurrent() { return SOURCE_16A_CURRENT_MAX; }

    // Application ids 0..8; other ids are ignored.
    void SetDataPresent(int app, bool on);
    // Mask bits: 0 resistance, 1 heat run, 2 demagnetisation, 3 turns ratio, 4 tap changer,
    // 5 temperature rise or magnetic balance, 6 short-circuit impedance.
    [[nodiscard]] bool AnyDataPresent(uint32_t mask) const;

    // Windings 0..2; other windings have no tap and are ignored.
    void SetTap(int w, int tap);
    // Every winding back to no known tap; once after SetFirstTestTaps, to those taps instead.
    void ResetTaps();
    // The taps the next ResetTaps gives, once: a new data root's first test stands where the
    // simulated tap changer stands.
    void SetFirstTestTaps(const std::array<int, TAP_WINDINGS>& taps);
    // -1 for a winding without tap changer or without a known tap.
    [[nodiscard]] int GetTap(int w) const;
    [[nodiscard]] bool IsTapValid(int w) const;
    [[nodiscard]] bool IsFirstTap(int w) const;
    [[nodiscard]] bool IsLastTap(int w) const;
    // The neighbouring tap up (direction 0) or down (1), one further past a position that
    // cannot be approached, but never beyond the first or the last tap.
    [[nodiscard]] int NextTap(int w, int direction, int tap) const;

    [[nodiscard]] ProbeLive& GetProbe() { return m_probe; }
    [[nodiscard]] const ProbeLive& GetProbe() const { return m_probe; }
    [[nodiscard]] CMeasSystem& GetSystem() const { return m_system; }
    [[nodiscard]] const IDutNames& GetDut() const { return m_dut; }

private:
    [[nodiscard]] int RecordedTap(int w) const;

    CMeasSystem& m_system;
    const IDutNames& m_dut;
    Broadcast m_broadcast;

    uint8_t m_bBusy = 0;
    uint8_t m_bAborted = 0;
    uint8_t m_bPaused = 0;
    uint8_t m_bErrorLatched = 0;
    std::array<int, TAP_WINDINGS> m_anTap{-1, -1, -1};
    std::array<int, TAP_WINDINGS> m_anFirstTestTap{-1, -1, -1};
    ProbeLive m_probe{};
    std::array<uint8_t, APP_COUNT> m_abDataPresent{};
    uint8_t m_bUnsavedData = 0;
    uint8_t m_bAutoSaveFailed = 0;
    uint8_t m_bSequenceMode = 0;
};

// The text of the measurement error code.
void GetMeasErrorText(const CMeasSystem& system, std::wstring& out);
