#pragma once

#include "instrument/core/CoreContext.h"
#include "instrument/core/StepFamily.h"

// The base steps (family 0x0) bring the hardware to a safe state after power-up and after
// every run, wait for the interlock, discharge the test object, keep standby and null the
// acquisition offsets every two minutes; the end step (family 0x1000) closes every measurement.
class CBaseSteps final : public CStepFamily {
public:
    explicit CBaseSteps(CCoreContext& core) : CStepFamily(core) {}

    void DoBaseSteps();
    void DoSteps1000();

private:
    void DoDischargeWait();
};
