#pragma once

#include <optional>

#include "instrument/core/CoreContext.h"
#include "instrument/core/StepFamily.h"
#include "instrument/core/SwitchBoard.h"

// The direct-current families: the resistance of one current path (0x3000, whose charge and
// discharge the demagnetisation borrows for every magnetising pulse), the high- and
// low-voltage windings at once (0x2000), and the zero-flux ramp (0x4000), which charges all
// three supply channels linearly over the request's ramp time.
class CResistanceSteps final : public CStepFamily {
public:
    // 200 ms cycles of a charge without current (a discharge step's are the core's).
    static constexpr int CHARGE_TIMEOUT_CYCLES = 300;
    // 200 ms cycles in which the current of a decay that ends a stopped or failed run has not
    // fallen by a tenth, after which the decay is held; a healthy decay, absorbed by the
    // outputs, falls by a tenth far sooner.
    static constexpr int DISCHARGE_STALL_CYCLES = 25;
    // 200 ms cycles that a step waits for a charged winding to settle (its resistance stable, or
    // rising as a warming one's), after which it goes on with the winding as it is: one that
    // cools, falling slowly, settles only when it has cooled.
    static constexpr int SETTLE_TIMEOUT_CYCLES = 600;
    // 200 ms cycles that the lines may take to become still after a decay, within the 3 s that
    // a run's end may grow by; a current still flowing then runs in no loop the outputs absorb.
    static constexpr int STILL_WAIT_CYCLES = 12;
    // The steps of one current path that the demagnetisation borrows: the set-up, the ratio
    // check that starts the charge, and the discharge.
    static constexpr int STEP_SETUP = 0x3000;
    static constexpr int STEP_RATIO_CHECK = 0x3010;
    static constexpr int STEP_DISCHARGE = 0x3300;
    // The measuring steps of one current path and of the HV and LV windings.
    static constexpr int STEP_MEASURE = 0x3200;
    static constexpr int STEP_HV_LV_MEASURE = 0x2200;

    explicit CResistanceSteps(CCoreContext& core) : CStepFamily(core) {}

    void DoResistanceSteps();
    void DoResistanceHvLvSteps();
    void DoZeroFluxSteps();

private:
    // Whether the acquisition's start nulls the offsets of the current channels first.
    enum class CurrentNulling { No, Yes };
    // Whether the current multiplexer's log line names the short of the unused winding.
    enum class ShortMask { Hidden, Shown };

    // The resistance family (0x3000).
    void StartResistance();
    void ResistanceSetupStep();
    void ResistanceRatioCheck();
    void ChargePowerLimited();
    void ChargeFull();
    void ResistanceLowPowerSwitch();
    void ResistanceShortUnused();
    void ResistanceMeasure();
    void CaptureArm();
    void CaptureWait();
    void ResistanceDischarge();
    void ResistanceDischargeSetup();
    void ResistanceVoltageDown();
    void ResistanceDecay();
    void ResistanceDecayEnd();
    void ResistanceSetup();
    void ResistanceRatioCheckStart();
    void ResistanceRatioCheckEnd();
    void ResistanceCharge(float target, bool powerLimited);

    // The HV and LV family (0x2000).
    void StartHvLv();
    void HvLvSetupStep();
    void HvLvWaitIdle();
    void HvLvApply();
    void HvLvRatioCheckStart();
    void HvLvRatioCheck();
    void HvLvChargeStartStep();
    void HvLvCharge();
    void HvLvStart();
    void HvLvMux();
    void HvLvLowVoltageCharge();
    void HvLvMeasure();
    void HvLvDischarge();
    void HvLvVoltageDown();
    void HvLvDecayLow();
    void HvLvDecayHigh();
    void HvLvSetup();
    void HvLvRatioCheckEnd();
    void HvLvChargeStart();
    // The absorbing voltage of the HV outputs while the HV and LV run discharges `current` (of
    // either sign): the voltage the LV winding then sees stays within 100 V.
    [[nodiscard]] float HvAbsorbBound(float current) const;

    // The zero-flux family (0x4000).
    void StartZeroFlux();
    void ZeroFluxSetupStep();
    void ZeroFluxRampUp();
    void ZeroFluxMeasure();
    void ZeroFluxRampDown();
    void ZeroFluxSetup();

    // Helpers of the three families.
    //
    // The acquisition a direct-current run starts from: counters, latched alerts, OVP count,
    // error bits and the overdue-discharge flag afresh, the request's two current ranges, both
    // voltage inputs on range 0 with the request's multiplexer.
    void StartDcAcquisition(CurrentNulling nulling);
    void LogMux(ShortMask shortMask);
    // A measuring step that holds the reading until the operator's next request or a stop; on
    // either it leaves the measuring filters, and a stop unwinds through `discharge`.
    void HoldMeasuring(int discharge);
    // The measuring steps judge the readings by the criterion the operator set, handed over
    // with the run; the flags start anew.
    void JudgeStability(CAdcEngine::StableFlags flags);
    [[nodiscard]] float LowCurrentBound(float reference) const;
    // The stability count of the charging steps over the given current-stable flag.
    void CountStable(bool stable);
    // Too little current after the stability count passed 75, or after the charge timeout.
    [[nodiscard]] bool IsCurrentTooLow(float current, float reference) const;
    [[nodiscard]] bool IsStableEnough(float current, float reference) const;
    // Raises the low-current error and ends the run through `discharge`.
    void EndOnLowCurrent(float current, int discharge);
    // The end of a discharge: the regulation stops, and every channel takes its current away
    // while it may still absorb up to its largest voltage.
    void ReleaseOutputs();
    // The pair of terminals the run ties on one bus, if it ties one.
    [[nodiscard]] std::optional<CSwitchBoard::TiedPair> TiedPair() const;
    // The step after every decay, before the end step or a demagnetising reversal switches
    // relays: the outputs absorb what the lines still carry until it is still, the lines on the
    // finest range that reads it; then the lines are back on the request's ranges.
    void AwaitStillLines();
    void RestoreLines();
    // After the lines are still, where the run tied a pair on a bus: the pair is split
    // and what circulates between them is absorbed by an output before the end step opens the
    // relays.
    void ReleaseTie();
    // Both lines and their converters on `range`, read from kLineReadDelayCycles cycles on;
    // the caller writes the board.
    void SetLineRange(int range);
    // The finest range, from the lines' present one on, that reads `magnitude`.
    [[nodiscard]] int FinestLineRangeFor(float magnitude) const;
    // What output 2 absorbs a tie's current at, as high as the other winding allows.
    [[nodiscard]] float TieAbsorbVolts(uint8_t tied) const;
    // The common decay test; counts the cycles below 0.01 A in m_nCountA.
    bool IsDecayed(float current);
    // Whether a discharge step that waits for the current to fall has the outputs absorbing
    // (a decay), or still brings their voltage or current down by steps.
    enum class Waits { ForDecay, ForRamp };
    // Once in every cycle of a discharge step that waits for the current to fall, before its own
    // test, with the current it waits for. The discharge cannot take the energy as it should
    // after DISCHARGE_TIMEOUT_CYCLES and `rampCycles` more; nor, in a decay that ends a stopped
    // or failed run (a stop request, the operator's or the application's that ended the
    // measurement, or an error), once its current, still 0.01 A or more, has not fallen by a
    // tenth for DISCHARGE_STALL_CYCLES. A current that still falls at all flows in a loop of the
    // winding that the outputs take little of: the discharge is held (HoldDischarge) and the
    // step goes on waiting for it. One that does not fall, then or while held, is no current of
    // the winding but a converter's drifted zero, and waiting would never end: true, the
    // discharge given up there (GiveUpDischarge).
    [[nodiscard]] bool GivesUpDischarge(float current, Waits waits, int rampCycles = 0);
    // A discharge held: a relay that opened now would cut a winding's current, which drives the
    // inputs into their clamps and the over-voltage protection. The path stays closed, the
    // outputs keep absorbing and the run stays busy until the current has decayed; the event
    // log says so once with `what`, the core shows that energy remains, and the run ends with
    // ERR_CURRENT_HIGH ("Current is too high").
    void HoldDischarge(const wchar_t* what);
    // A discharge given up: logged with `what`, error ERR_CURRENT_HIGH, the outputs off, and the
    // run on to the end step, which resets the hardware.
    void GiveUpDischarge(const wchar_t* what);

    // Whether the check pulse's capture can be judged, after `waited` cycles of waiting for it.
    [[nodiscard]] bool IsCheckPulseCaptured(int waited) const;
    // Whether the sense pair of a single winding's run is on a winding, from the check pulse's
    // capture: it saw the pulse, or a voltage of the winding's own; runs on both pairs pass.
    [[nodiscard]] bool SensesCheckPulse() const;

    // The ratio of the check pulse; set to 1000 where the check could not judge it.
    float m_fScopeRatio = 0.0f;
    // The least current magnitude of the discharge step so far, and the cycle that brought it.
    float m_fDischargeLeast = 0.0f;
    int m_nDischargeFellAt = 0;
    // The same at kStillFallingShare: whether the current falls at all.
    float m_fFallingLeast = 0.0f;
    int m_nFallingAt = 0;
    // The lines' range while they are let become still or a tie is released, and the cycle
    // from which they read on it; whether output 2 absorbs a released tie's current.
    int m_nLineRange = 0;
    int m_nLineReadAt = 0;
    bool m_bTieAbsorbing = false;
};
