#pragma once

#include <atomic>
#include <cstdint>

#include "instrument/core/AdcEngine.h"
#include "instrument/core/AdcRecord.h"

// The flux integrator's and the demagnetisation's own state, for the tests that start a step
// from a flux a run would have left rather than integrate one, and the records' inner filter
// stages.
struct AdcEngineProbe {
    static std::atomic<float>& Flux(CAdcEngine& e) { return e.m_fFlux; }
    static std::atomic<float>& PrevFlux(CAdcEngine& e) { return e.m_fPrevFlux; }
    static std::atomic<float>& DemagFactor(CAdcEngine& e) { return e.m_fDemagFactor; }
    static std::atomic<float>& FluxAmplitude(CAdcEngine& e) { return e.m_fFluxAmplitude; }
    static const std::atomic<float>& FluxSign(const CAdcEngine& e) { return e.m_fFluxSign; }
    // The integrand's parts of the last sample: the current and the voltage less its drop.
    static const std::atomic<float>& FluxI(const CAdcEngine& e) { return e.m_fFluxI; }
    static const std::atomic<float>& FluxD(const CAdcEngine& e) { return e.m_fFluxD; }
    static const std::atomic<bool>& DemagDoneRel(const CAdcEngine& e) { return e.m_bDemagDoneRel; }
    static const std::atomic<bool>& DemagDoneAbs(const CAdcEngine& e) { return e.m_bDemagDoneAbs; }
    // The first two smoothing stages of a record.
    static int64_t Stage1(const CAdcRecord& r) { return r.m_nS1; }
    static int64_t Stage2(const CAdcRecord& r) { return r.m_nS2; }
};
