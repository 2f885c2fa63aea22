#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "instrument/CoreCodes.h"
#include "instrument/core/CoreContext.h"

// One step of a measurement family: the status it shows, what the operator's stop request
// does before its work, and the work.
template <class Family>
struct StepRow {
    int m_nStep = 0;
    // CCoreContext::STATUS_KEEP: the step leaves the status as it is.
    int m_nStatus = CCoreContext::STATUS_KEEP;
    OnStop m_onStop = OnStop::Ignore;
    // With OnStop::Unwind: the step that discharges before the end step; 0 for none.
    int m_nDischarge = 0;
    void (Family::*m_pWork)() = nullptr;
};

// The base of the step families: the core's context and the components the families drive,
// and the one way a family's step row runs.
class CStepFamily : public CCoreCodes {
protected:
    static constexpr int STATUS_KEEP = CCoreContext::STATUS_KEEP;

    explicit CStepFamily(CCoreContext& core) : m_core(core) {}

    // What a family does with a step that has no row.
    enum class OtherSteps {
        Next,     // pushes the step after it
        Nothing,  // nothing: the next tick takes what lies under it on the stack
    };

    // Runs the current step's row: the status-and-stop guard, then the work. `endStep` is
    // where the family's runs end.
    template <class Family, std::size_t N>
    void RunRows(Family& family, const std::array<StepRow<Family>, N>& rows, int endStep,
                 OtherSteps others) {
        const int step = Step();
        const auto row = std::ranges::find(rows, step, &StepRow<Family>::m_nStep);
        if (row == rows.end()) {
            if (others == OtherSteps::Next) {
                m_core.PushStep(step + 1, 0);
            }
            return;
        }
        if (m_core.EnterStep(row->m_nStatus, row->m_onStop, endStep, row->m_nDischarge)) {
            (family.*(row->m_pWork))();
        }
    }

    [[nodiscard]] int Step() const { return m_core.GetStep(); }
    [[nodiscard]] int Cycle() const { return m_core.GetCycle(); }
    void Log(const std::wstring& text) { m_core.Log(text); }

    CCoreContext& m_core;
    CAdcEngine& m_adc = m_core.GetAdc();
    CSourceCtrl& m_source = m_core.GetSourceCtrl();
    CSafetyMonitor& m_safety = m_core.GetSafety();
    // Free counters of the family's steps; a step sets each before it counts with it.
    int m_nCountA = 0;
    int m_nCountB = 0;
    int m_nCountC = 0;
};
