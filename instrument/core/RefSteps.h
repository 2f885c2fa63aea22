#pragma once

#include "instrument/core/CoreContext.h"
#include "instrument/core/StepFamily.h"

// The reference calibrations: of the direct-voltage ranges (0x2001000) and of the
// alternating-voltage amplitude of the voltage ranges (0x2004000) against the external
// calibrator, of the current ranges against the main supply into known loads (0x2002000), and
// of the main supply itself (0x2003000). Like the hardware checks they put voltage on the
// terminals, so the dispatcher runs a step only while the interlock still permits it and the
// operator has not asked to stop; the calibrator's output is switched off where the run ends.
class CRefSteps final : public CStepFamily {
public:
    // 200 ms cycles a current-range point waits for a stable reading after its first 50; past
    // them the run ends with ERR_CURRENT_LOW.
    static constexpr int REF2_STABLE_WAIT_CYCLES = 150;

    explicit CRefSteps(CCoreContext& core) : CStepFamily(core) {}

    void DoRefSteps1();
    void DoRefSteps2();
    void DoRefSteps3();
    void DoRefSteps4();

private:
    void Ref1Range(int range);
    void Ref2Setup(int range);
    void Ref2PointSource(int path);
    void Ref2PointWait(int path);
    // Every channel of the main supply without current, sent; with `off` the outputs too.
    void Ref2ChannelsIdle(bool off);
    void Ref3Start(bool voltage);
    // The lines and group relays of the current or the voltage sequence (not written).
    void Ref3Masks(bool voltage);
    void Ref3Drive(bool voltage, int point);
    void Ref3Take(bool voltage, int point);
};
