#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

// The transient recorder of the acquisition engine: five traces of 3250 points in a ring, 6500
// points a second (0.5 s), the time base its files and the tap changer's store count in. A
// trigger on one trace leaving a band around its value (or a forced trigger) starts the
// post-trigger count; when it runs out the traces are put in time order and the capture is
// finished. The hardware thread adds the points; the service page arms, triggers and saves
// from the user-interface thread, so every operation takes the lock.
class CScopeCapture {
public:
    // "<folder>\Scope<n>.mat" with the smallest n not yet used in the folder.
    [[nodiscard]] static std::wstring NextFileName(std::wstring_view folder);

    static constexpr int kPoints = 3250;
    static constexpr int kPointRate = 6500;
    static constexpr int kTraces = 5;
    enum Trace { Voltage1 = 0, Voltage2 = 1, Current1 = 2, Current2 = 3, CurrentSum = 4 };
    enum class StepEvent { None, Triggered, Finished };
    using TraceData = std::array<float, kPoints>;
    // The two voltages when the capture is armed. A step the instrument applies is judged by
    // what it changes: a winding still carries a voltage of its own after an earlier current (a
    // delta's circulating current takes half a minute to die away), and that level is no part
    // of the step's answer.
    struct VoltageLevels {
        float voltage1;
        float voltage2;
    };
    // The changes of the two voltage traces from their armed levels, summed over the points
    // captured.
    struct StepSums {
        float voltage1 = 0.0f;
        float voltage2 = 0.0f;
    };

    // Level and pretrigger limited to 0..1; the pre-trigger count from the fraction. Mode 1
    // sets the band (1 -+ level) x reference, mode 10 a band no signal leaves, so that only a
    // forced trigger starts the count; other modes keep the band.
    void SetTriggerLevels(int sourceTrace, float reference, float pretrigger, int mode,
                          float level);
    void Arm(bool voltages, bool currents, VoltageLevels levels = {});
    void ForceTrigger();
    void Reset();
    // Forgets a finished capture, so that the next one is seen to finish.
    void ClearFinished();
    // One point per trace, in physical units; the sum trace is made here.
    StepEvent Step(float voltage1, float voltage2, float current1, float current2);
    // The step sums, and their ratio: trace 0's over trace 1's; the no-value float when the
    // sum of trace 1 is 0.
    float ComputeRatio();

    // Writes the selected traces of Voltage1..Current2 as a level-5 MAT file at a host path,
    // through a temporary file that never replaces an existing file. The traces are copied
    // first, so a capture that runs meanwhile cannot tear them. False with the cause in
    // `error` when the file was not written.
    [[nodiscard]] bool WriteMat(const std::string& hostPath, const std::array<bool, 4>& select,
                                std::string& error) const;
    // The file's bytes for the given traces.
    [[nodiscard]] static std::string FormatMat(const std::array<const TraceData*, 4>& traces);

    [[nodiscard]] TraceData GetTrace(int trace) const;
    [[nodiscard]] bool IsCapturing() const;
    [[nodiscard]] bool IsTriggered() const;
    [[nodiscard]] bool IsFinished() const;
    [[nodiscard]] int GetSourceTrace() const;
    [[nodiscard]] int GetPretrigger() const;
    [[nodiscard]] float GetLevel() const;
    [[nodiscard]] float GetLower() const;
    [[nodiscard]] float GetUpper() const;
    [[nodiscard]] float GetRatio() const;
    // The sums of the last ComputeRatio.
    [[nodiscard]] StepSums GetStepSums() const;
    // The levels the last Arm was given.
    [[nodiscard]] VoltageLevels GetArmedLevels() const;
    // The points taken since the trigger.
    [[nodiscard]] int GetPointsAfterTrigger() const;

private:
    mutable std::mutex m_lock;
    std::array<TraceData, kTraces> m_aTraces{};
    bool m_bCapturing = false;
    bool m_bTriggered = false;
    bool m_bFinished = false;
    int m_nWrite = 0;
    // Points written since the arm, up to the ring's length, and where they begin: the rest
    // still hold the arm's 0, and a finished capture in time order ends with them.
    int m_nCaptured = 0;
    int m_nFirstCaptured = 0;
    int m_nPre = 0;
    int m_nPost = kPoints;
    int m_nPostCounter = 0;
    int m_nSource = 0;
    float m_fLevel = 0.0f;
    float m_fLower = 0.0f;
    float m_fUpper = 0.0f;
    bool m_bVoltages = false;
    bool m_bCurrents = false;
    VoltageLevels m_levels{};
    StepSums m_sums;
    float m_fRatio = 0.0f;
};
