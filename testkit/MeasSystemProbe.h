#pragma once

#include <array>
#include <cstdint>

#include "instrument/meas/MeasSystem.h"

// The measurement system's own state, for the tests that set it up as a run would have left it
// rather than run one.
struct MeasSystemProbe {
    static int& RunState(CMeasSystem& s) { return s.m_nRunState; }
    static int& MeasError(CMeasSystem& s) { return s.m_nMeasError; }
    static uint8_t& Stable(CMeasSystem& s) { return s.m_bStable; }
    static std::array<uint8_t, 3>& WindingSelection(CMeasSystem& s) { return s.m_abWindingSel; }
    static uint8_t& DemagSecondSide(CMeasSystem& s) { return s.m_bDemagSecondSide; }
    static LiveSnapshot& Live(CMeasSystem& s) { return s.m_live; }
    static TempSnapshot& Temperatures(CMeasSystem& s) { return s.m_temp; }
    static CRatioMeas& Ratio(CMeasSystem& s) { return s.m_device.GetRatio(); }
};
