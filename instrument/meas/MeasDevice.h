#pragma once

#include <string>

#include "instrument/RatioMeas.h"
#include "instrument/meas/MeasCore.h"
#include "instrument/meas/VectGrpMap.h"

// Results of CMeasDevice::RunNextQueuedRequest other than a started index.
inline constexpr int QUEUE_SLOT_EMPTY = -10;
inline constexpr int QUEUE_REFUSED = -100;
inline constexpr int QUEUE_USED_UP = -1000;

// The test currents a request mode hands to the source: CurrentHV, CurrentLV, both or none.
enum class RequestCurrents { None, HV, LV, Both };

// Turns a measurement request into a prepared instrument and a start step of the core: sets up
// the source for the request's mode, the acquisition ranges, logs the request and places the
// step. Carries the operator's stop and continue requests, and plays the request queue the
// terminal map builds. User-interface thread.
//
// Every start is refused (0, nothing changed) while a step family runs or a start step waits,
// and when it would place no step, so that a caller never waits for a run that cannot come.
class CMeasDevice {
public:
    explicit CMeasDevice(IMeasCore& core);
    virtual ~CMeasDevice() = default;
    CMeasDevice(const CMeasDevice&) = delete;
    CMeasDevice& operator=(const CMeasDevice&) = delete;

    // Starts the terminal map's current request: 1 when its start step was placed.
    [[nodiscard]] int RequestMeasurement();
    // -1 plays the slot at the queue cursor, 0..5 that slot: the index when its request
    // started, QUEUE_SLOT_EMPTY for an empty slot, QUEUE_REFUSED when the start was refused,
    // QUEUE_USED_UP past the last slot or for any other index. The cursor moves on after an
    // empty or started slot it pointed at.
    int RunNextQueuedRequest(int index);
    // 1 when the ratio start step was placed: the ratio measurement must hold sequences.
    [[nodiscard]] int StartRatio();
    // 1 when the single-phase start step was placed: the template must hold steps.
    [[nodiscard]] int StartRatio1Ph();
    // 1 when the demagnetisation start step was placed; the current flows in by the terminals
    // of m1 and out by those of m2, from outputs at `voltageV`.
    [[nodiscard]] int StartDemag(int m1, int m2, float current, float endRel, float endAbs,
                                 float voltageV);

    void RequestStop() { m_core.RequestStop(); }
    void RequestNext() { m_core.RequestNext(); }
    void RequestNextWithValue(int value) { m_core.RequestNextWithValue(value); }
    void SetCoreOption(float value) { m_core.SetStabilityCriterion(value); }

    [[nodiscard]] static RequestCurrents CurrentsOf(RequestMode mode);

    // A step family runs or a start step waits.
    [[nodiscard]] bool IsOccupied() const;

    [[nodiscard]] CRatioMeas& GetRatio() { return m_ratio; }
    [[nodiscard]] const CRatioMeas& GetRatio() const { return m_ratio; }
    [[nodiscard]] CVectGrpMap& GetMap() { return m_map; }
    [[nodiscard]] IMeasCore& GetCore() const { return m_core; }
    [[nodiscard]] const CVectGrpMap& GetMap() const { return m_map; }

private:
    void Log(const std::wstring& text);
    // Points the core at the sequences and results; false when nothing may be played (no
    // sequence, or one without a sequence step).
    bool PointRatioRun();

    CRatioMeas m_ratio;
    CVectGrpMap m_map;
    IMeasCore& m_core;
};
