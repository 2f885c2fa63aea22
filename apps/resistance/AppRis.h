#pragma once

#include "apps/family/AppDialog.h"

// The temperature rise application (id 1, dialog 17000): heats the transformer until its
// temperatures are stable (step 1), optionally loads it with rated current (step 2), and records
// the probe temperatures into one of six data sets. It runs a step machine of its own, kept in
// its result store, instead of following a run of the instrument.
class CAppRis final : public CAppDialog {
public:
    explicit CAppRis(ui::WindowSystem& system);

    // Its step state: what the stop waits for.
    [[nodiscard]] int GetUiState() const override;
    // Its Start key follows the steps (IsWaitingStep, IsHeatingStep), never a recording.
    [[nodiscard]] bool IsMeasuring() const override { return false; }

    // Step 1 or 2 runs, or waits for the operator.
    [[nodiscard]] bool IsStepRunning() const;
    // Step 1 (stable or not) or step 2 runs: Start continues with the next step.
    [[nodiscard]] bool IsHeatingStep() const;
    // A step is done and waits for the operator: Start goes on.
    [[nodiscard]] bool IsWaitingStep() const;
    // 0 when the shown data set holds samples (it can be resumed), 5 when it is empty.
    [[nodiscard]] int CheckDataSetNotEmpty() const;
    // The next start continues the shown data set.
    void SetStepFlag(bool resume);

    [[nodiscard]] int GetDataSetIndex() const;
    [[nodiscard]] static int GetFirstDataSetIndex() { return 0; }
    [[nodiscard]] static int GetLastDataSetIndex();
    // The data set shown and recorded next; they stay within the six.
    void PrevDataSet();
    void NextDataSet();

    // Key 1 follows the steps, key 2 resumes the data set shown, keys 4 and 5 step through the
    // data sets.
    [[nodiscard]] KeyFunction FunctionOfKey(int key) const override;
    [[nodiscard]] bool IsKeyEnabled(int key, const KeyContext& context) const override;
    // The data set keys.
    void OnAppRequest(uint32_t message) override;

protected:
    // A start records into the data set shown from its beginning, a resume goes on with it.
    void MarkResume(bool resume) override { SetStepFlag(resume); }
};
