#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "apps/family/AppDialog.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/Static.h"
#include "shell/graph/QMGraph.h"
#include "testrecord/MeasDataRis.h"

// The temperature rise application (id 1, dialog 17000): heats the transformer until its
// temperatures are stable (step 1), optionally loads it with rated current (step 2), and records
// the probe temperatures into one of six data sets. It runs a step machine of its own, kept in
// its result store, instead of following a run of the instrument: the poll takes a sample every
// interval, counted from the start of the run so that the samples do not drift with the poll,
// stores it and saves the test at once. Step 1 is stable while every gradient chosen for the
// check stays within the threshold; it is done when that lasted the stable time. The operator
// then goes on to step 2 or, at the end, to the cooling curve of the heat run.
class CAppRis final : public CAppDialog {
public:
    // The step states, as the remote control names them.
    enum StepState : int32_t {
        STEP_IDLE = 0,
        STEP_1_INIT = 1,
        STEP_1_RESUME = 2,
        STEP_1 = 3,
        STEP_1_STABLE = 4,
        STEP_1_WAITING = 5,
        STEP_2 = 6,
        STEP_2_WAITING = 7,
        STEP_COOLING_CURVE = 8,
        STEP_DATA_MAX = 9,
        STEP_FINISHED = 10,
    };

    explicit CAppRis(ui::WindowSystem& system);

    // Its row of the application family.
    [[nodiscard]] static const CAppFamilyMember& FamilyRow();

    // Always ready; the hint label names the lock that ended the last run, until the next start.
    [[nodiscard]] int CheckStartConditions() override;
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

    [[nodiscard]] const CQMGraph& Graph() const { return m_graph; }

    // What reads the 32 probe temperatures the run samples; by default the measurement system's
    // live table, which the measurement status keeps too.
    using ProbeReader = std::function<void(ProbeValues&)>;
    void SetProbeReader(ProbeReader reader) { m_readProbes = std::move(reader); }

protected:
    // A start records into the data set shown from its beginning, a resume goes on with it.
    void MarkResume(bool resume) override { SetStepFlag(resume); }

    // ---------------------------------------------------------------------------------------
    // The run (AppRisRun.cpp).
    // The overwrite question, the check list and the position check of a new start.
    bool PrepareStart(StartStep step) override;
    bool StartRun() override;
    void Poll() override;
    void NextStep() override;
    // The run ends at the next poll, without going on to the heat run.
    void CarryOutStop() override;

private:
    enum class Sample { NotDue, Stored, Full };

    // Beyond the family's opening, the run opens until its first sample has entered step 1, and
    // a step that is done opens until its message has been shown: Next acts only then.
    [[nodiscard]] bool IsOpeningStep() const;

    void SetStepState(int32_t state);
    // Enters a state and shows its text; the states the main dialog's keys follow tell it.
    void EnterStep(int32_t state, unsigned text);
    void Step();
    void BeginDataSet(bool resume);
    // Where a resumed data set's time line goes on, in seconds since its start: the time passed
    // since, but never before its last sample (the clock was set back, or the data set comes
    // from an instrument whose clock ran ahead) and never beyond what the tick counts.
    [[nodiscard]] static int64_t ResumedSeconds(int dataSet);
    [[nodiscard]] Sample SampleIfDue();
    [[nodiscard]] bool StoreSample(uint32_t now);
    void ComputeMeans();
    // Whether every gradient chosen for the check is within the threshold; sets the marks.
    [[nodiscard]] bool CheckStability();
    void EndStep1();
    void EndStep2();
    // The remaining time of a step, once a second of the data set's time line.
    void ShowCountdown(CCountdown& timer);
    // A step is done: sampling goes on and the step's message shows once.
    void WaitForOperator(CCountdown& timer, uint8_t& shown, unsigned text);
    // The instrument locked while the run went on: the run ends with the lock's error, as
    // every run of the instrument does.
    void EndOnLock();
    void EndRun();
    void OnContinue();
    void PlayStepSound() const;

    uint8_t m_bDataMaxShown = 0;
    uint8_t m_bStep1DoneShown = 0;
    uint8_t m_bStep2DoneShown = 0;
    uint8_t m_bRunActive = 0;
    uint8_t m_bSwitchToHeatRun = 0;
    CCountdown m_stableTimer;
    CCountdown m_ratedTimer;
    std::filesystem::path m_wavePath;
    uint32_t m_dwRunStartTick = 0;
    uint16_t m_nNextSample = 0;
    uint16_t m_nRunFirstSample = 0;
    // The lock that ended the last run, as it named itself then; empty when none did.
    std::wstring m_strEndingLock;
    ProbeReader m_readProbes;

    // ---------------------------------------------------------------------------------------
    // The screen (AppRisScreen.cpp): the seven temperature rows with their gradients and
    // stability marks, the graph of the shown data set and its sample list.
protected:
    bool OnInitDialog() override;
    void OnPaint(ui::Dc& dc) override;
    ui::CtlColor OnCtlColor(ui::Dc& dc, ui::Window& control) override;
    void OnNewTest(int kind) override;
    void OnDataChanged(uintptr_t what, intptr_t item) override;
    void OnViewModeChanged() override;
    // The list shows the samples; a tap selects none.
    ui::ListView* GetResultList() override { return &m_list; }
    void OnListClick(int item, int column) override {}

private:
    static constexpr size_t kRows = 7;

    void BuildGraph();
    void SetupGraphSeries();
    void ShowViewControls();
    // The position rows of the enabled probes, and the stable time.
    void ShowStepTimes();
    // The pending means; `clearGradients` shows the gradients as no value.
    void ShowChannelValues(bool clearGradients);
    void ShowSampleValues(int dataSet, int sample);
    void ShowGradients(const RisGradients& gradients);
    // The stability marks of the channels checked, while step 1 runs.
    void ShowStabilityMarks();
    void AddGraphPoints(int dataSet, int sample, bool redraw);
    void RebuildGraph(int dataSet);
    void ShowGraphLabels(int dataSet);
    void FillSampleList(int dataSet);
    void AppendSampleRow(int dataSet);
    void FormatSampleRow(int row, const CRisSample& sample);
    void ShowDataSet();
    void OnDataSetChanged();
    void ShowTimeLabel(int seconds);

    std::array<ui::Static, kRows> m_rowLabels;
    std::array<ui::Static, kRows> m_values;
    std::array<ui::Static, RIS_GRADIENTS> m_gradients;
    std::array<ui::Static, RIS_GRADIENTS> m_marks;
    ui::Static m_tempHeading;
    ui::Static m_gradientHeading;
    ui::Static m_blankBar;
    ui::Static m_listHeadings;
    ui::ListView m_list;
    std::shared_ptr<const ui::ImageList> m_rowHeight;
    CQMGraph m_graph;
    std::wstring m_strTimeHeading;
    std::array<uint8_t, kRows> m_abPenUp{};
};
