#pragma once

#include <atomic>
#include <cstdint>

#include "instrument/RatioHandover.h"
#include "instrument/RatioMeas.h"
#include "instrument/core/CoreContext.h"
#include "instrument/core/StepFamily.h"
#include "instrument/core/SupplyOffset.h"

// The alternating-voltage ratio family (0x7000: turns ratio, vector group, magnetic balance,
// short-circuit impedance). Three nested loop steps walk the sequences, their sequence steps
// and the measured quadruples; each sequence step is energised and de-energised on its own.
class CRatioSteps final : public CStepFamily {
public:
    explicit CRatioSteps(CCoreContext& core) : CStepFamily(core) {}

    void DoRatioSteps();

    // The ratio sequences the family plays (the first `seqCount`); set while no family runs,
    // before the start step. From here on the results handed over are the new run's, none
    // before its first step is complete.
    void SetRatioRun(const RatioSeqs* seqs, int seqCount);
    // The raw results of the steps the run has completed (CRatioHandover::TakeNewer); any
    // thread.
    bool TakeRatioResults(RatioResults& out, uint32_t& generation) const {
        return m_handover.TakeNewer(out, generation);
    }
    // The running ratio sequence, sequence step and quadruple; -1 before the first, and each
    // at its count once its loop has run out (a whole run ends with all three there).
    [[nodiscard]] int GetRatioSeqIndex() const { return m_nRatioSeqIndex.load(); }
    [[nodiscard]] int GetRatioStepIndex() const { return m_nRatioStepIndex.load(); }
    [[nodiscard]] int GetRatioQuadIndex() const { return m_nRatioQuadIndex.load(); }

    // The amplitude of the polarity check from the LV amplitude of the main measurement, the
    // mean absolute LV reading it was taken from and the present one: the present reading
    // scales it, within bounds, and a missing reading leaves it as it is.
    [[nodiscard]] static float PolarityCheckAmplitude(float amplitude, float reference,
                                                      float reading);

private:
    void StartRatio();
    void RatioNextSeq();
    void RatioNextStep();
    void RatioNextQuad();
    void RatioInit();
    void RatioEnergise();
    void RatioMeasure();
    void RatioPolarityEnergise();
    void RatioPolarityMeasure();
    void RatioRampDown();
    void RatioSwitchOff();
    // Once the bridge's current is still: a pair of terminals the injection tied on the
    // bridge's minus side is split across the bridge, so that what still circulates in the
    // windings between them runs out through the bridge's absorbing side, where the
    // switch-off reads it, instead of being cut by the relays at the run's end. True when it
    // split a pair (once a switch-off).
    [[nodiscard]] bool RatioReleaseTie();
    // Cycle 4 of the energise steps: the three channels, the frequency and the engine's
    // averaging; `u1` and `u2` are the limits of outputs 1 and 2. The offset is read afresh
    // after it.
    void RatioStartSource(float u1, float u2);
    // The measuring steps' detector over windows of the sequence's step size; false, with the
    // run ended as for an empty reading, when the detector refuses the supply's frequency.
    [[nodiscard]] bool RatioStartDetector();
    // Whether the window just evaluated is a reading. An empty one (the converters delivered
    // nothing of a voltage channel) is no value: the step is not handed over, and the run ends
    // on the converters' error; false then.
    [[nodiscard]] bool RatioHasReading();
    // Ends the run without the present step's value, on the converters' error.
    void RatioFailReading();
    // Whether the sequence step's `count` quadruples, all read, excited the test object: a
    // current the converters resolve, and an induced voltage they resolve on one quadruple at
    // least, unless the second side is shorted. Without them nothing is connected that could
    // have a ratio, and the run ends without the step, as a resistance run without current
    // does; false then.
    [[nodiscard]] bool RatioStepExcited(int count);
    // From cycle 6 of the energise steps: output 1 at `limit` plus the offset `record` reads,
    // within a window for the ramp. Taken once the reading is of samples the converters took
    // after the source started: a hardware thread that has fallen behind still reads what the
    // windings carried before (the last injection's feed, or what a run of direct current left
    // them), and that is no offset of the supply. Refused (error raised, run unwound) when the
    // offset is beyond the bound.
    enum class Offset { Taken, Waiting, Refused };
    [[nodiscard]] Offset RatioCompensateOffset(int record, float limit);

    std::atomic<const RatioSeqs*> m_pRatioSeq{nullptr};
    std::atomic<int> m_nSeqCount{0};
    std::atomic<int> m_nRatioSeqIndex{-1};
    std::atomic<int> m_nRatioStepIndex{-1};
    std::atomic<int> m_nRatioQuadIndex{-1};
    const RatioSeq* m_pRatioCurSeq = nullptr;
    const RatioStep* m_pRatioCurStep = nullptr;
    const RatioQuad* m_pRatioCurQuad = nullptr;
    RatioSeqResult* m_pSeqResult = nullptr;
    RatioStepResult* m_pStepResult = nullptr;
    RatioChannel* m_pChannelResult = nullptr;
    bool m_bRatioAutoRecord = false;
    // When the energise step started the source, and the cycle that took the offset (-1 before).
    CSupplyOffset m_offset;
    int m_nOffsetCycle = -1;
    // The least current the switch-off has read so far below 10 mA.
    float m_fLowestAmps = 0.0f;
    // The terminals the last energise put on the bridge's minus side, the control bit b it
    // wrote the relays with, and whether the switch-off has split a tied pair.
    uint8_t m_nMinusMask = 0;
    int m_nControlB = 1;
    bool m_bTieReleased = false;
    // The run's raw results as the steps measure them; the hardware thread's own.
    RatioResults m_aWork{};
    CRatioHandover m_handover;
};
