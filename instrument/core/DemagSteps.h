#pragma once

#include "instrument/core/CoreContext.h"
#include "instrument/core/StepFamily.h"

// The demagnetisation family (0x5000): it saturates the core in one direction, measures the
// swing of the flux by reversing it, and then reverses it cycle by cycle with a shrinking trip
// flux, each pulse through the resistance family's charge and discharge, until the
// application finds the residual flux small enough.
class CDemagSteps final : public CStepFamily {
public:
    // Demagnetisation cycles a run may take before it ends on its own.
    static constexpr int MAX_CYCLES = 60;
    // The cycle step, which waits for the application's request for the next reversal.
    static constexpr int STEP_CYCLE = 0x5200;

    explicit CDemagSteps(CCoreContext& core) : CStepFamily(core) {}

    void DoDemagSteps();

private:
    enum class Direction { Forward, Reversed };

    void StartDemag();
    void DemagStart();
    void DemagSaturationWait();
    void DemagReverse();
    void DemagSwingCheck();
    void DemagCycle();
    // The current paths of the magnetising pulse.
    void SetDemagMasks(Direction direction);
    // The flux integral lacks rows the converters lost: the run ends with the converters'
    // error, as it cannot judge the core by it (true), instead of reversing by a wrong flux.
    bool FluxLost();

    int m_nDemagCycles = 0;
};
