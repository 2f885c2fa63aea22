#pragma once

#include "instrument/core/CoreContext.h"
#include "instrument/core/HwCheck.h"
#include "instrument/core/StepFamily.h"
#include "instrument/core/SupplyOffset.h"

// The hardware checks test the measuring paths on the instrument's own internal wiring, without
// a test object: the relays and current paths (check 1, 0x1001000), the supply outputs and the
// measuring ranges (check 2, 0x1004000), the rails and the supply's own readings (check 3,
// 0x1002000) and the alternating-voltage path (check 4, 0x1003000). They put supply voltage on
// the terminals, so the dispatcher runs a step only while the interlock still permits it and
// the operator has not asked to stop. Each check writes its results into the hardware status
// block (CHwCheck).
class CHwCheckSteps final : public CStepFamily {
public:
    explicit CHwCheckSteps(CCoreContext& core) : CStepFamily(core) {}

    void DoHwCheck1Steps();
    void DoHwCheck2Steps();
    void DoHwCheck3Steps();
    void DoHwCheck4Steps();

private:
    // How a check starts: the voltage and margin of both outputs, the source mode, the state
    // of both current lines, and whether the engine nulls the current channels
    // (kCmdNullCurrent) after the choice of the current ranges.
    struct HwCheckStart {
        float m_fVolts = 0.0f;
        float m_fMargin = 0.0f;
        int m_nSource = 0;
        int m_nLineState = 0;
        bool m_bNullCurrents = false;
    };
    // The first step common to the checks: the engine's start, the outputs, all relay groups
    // open.
    void HwCheckFirstStep(const HwCheckStart& start);
    // The second step of checks 1 to 3: false while the engine is busy.
    bool HwCheckEngineReady();
    void Check3Lane(int lane, int byte, bool passed);

    CHwCheck& m_hwCheck = m_core.GetHwCheck();
    // Check 4's supply start, for its offset.
    CSupplyOffset m_offset;
};
