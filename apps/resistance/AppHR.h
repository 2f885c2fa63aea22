#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "apps/family/AppDialog.h"
#include "apps/resistance/AppHRIds.h"
#include "apps/resistance/family/ResWindingTable.h"
#include "foundation/ui/MyButton.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/Static.h"
#include "shell/graph/QMGraph.h"
#include "testrecord/MeasDataHR.h"

// The heat run (cooling curve) application (id 2, dialog 15000): the winding resistance over
// time from a timer start on. Its UI state word lives in its result store, where the main
// dialog and the remote control read it.
//
// Start Timer opens a run: the series of the selected phases (or the classic resistors' labels)
// are found or made, the timer starts and the run waits. Start Meas starts the measurement;
// from its measuring state on one sample per storage interval goes into each channel's series,
// timed from the timer start, until the point count; every stored sample is saved at once.
// Break Meas ends the measurement and waits again, with the run and its series kept. In the
// three-phase measuring mode the run first walks the three phases at 1 s per sample and then
// records the first phase at the set interval.
class CAppHR final : public CAppDialog {
public:
    explicit CAppHR(ui::WindowSystem& system);

    // Its row of the application family.
    [[nodiscard]] static const CAppFamilyMember& FamilyRow();

    // As the resistance application's, with series a run continues counted as room, and 4 when
    // a test current lies above what the instrument gives (the start is allowed, reduced).
    int CheckStartConditions() override;
    // A measurement is in progress: soft key 2 breaks it (Break Meas) instead of starting one.
    [[nodiscard]] bool IsCoolingActive() const;

    // Key 2 starts a measurement of the running cooling curve or breaks it.
    [[nodiscard]] KeyFunction FunctionOfKey(int key) const override;
    [[nodiscard]] bool IsKeyEnabled(int key, const KeyContext& context) const override;

    // The winding of side A (channel 0) or side B (1), -1 none, and the phase of the step the
    // channel records, -1 when it records none (a channel the measurement system left out).
    [[nodiscard]] int ChannelWinding(int channel) const {
        return m_anChannelWinding.at(static_cast<size_t>(channel));
    }
    [[nodiscard]] int ChannelPhase(int channel) const;
    // The points per phase of the three-phase cycle; 0 before its measuring state.
    [[nodiscard]] uint16_t CyclePoints() const { return m_nCyclePoints; }

protected:
    // ---------------------------------------------------------------------------------------
    // The run (AppHRRun.cpp).
    bool PrepareStart(StartStep step) override;
    bool StartRun() override;
    void RefreshLiveValues() override;
    void ClearLiveValues() override;
    void OnStateEntered(int uiState) override;
    void OnProgress(bool changed) override;
    void NextStep() override;
    void AfterBusyChanged() override;
    void OnRunEnded() override;
    // A measurement that ends on a Break waits again, the run kept; otherwise the step's
    // recording closes.
    void FollowRunState(int runState) override;
    // While waiting the run ends at once; a measurement is asked to stop.
    void CarryOutStop() override;

private:
    // Whether the three-phase cycle runs (phase steps 0..2).
    [[nodiscard]] static bool IsCycleRunning();
    [[nodiscard]] uint16_t StepInterval() const;
    [[nodiscard]] uint16_t StepPoints() const;
    // The series of the run that a start would overwrite are deleted when the operator agrees;
    // false when he does not. Test currents above the limit are reduced to it.
    bool PrepareSeries();
    // The run is open and waits for Start Meas: the series of the run found or made.
    void OpenRun();
    // The series of each busy channel (or resistor) found or made for the phase step.
    void AddStepSeries();
    void SetResistanceDefinition();
    // 0 started, else the measurement system's code.
    [[nodiscard]] int StartAutomated();
    [[nodiscard]] bool StartClassic();
    // The measurement the run is at: Start Meas, or the next phase step.
    [[nodiscard]] bool StartMeasurement();
    // A measuring state begins: its samples wait until the charge has settled.
    void BeginSampling(uint32_t now);
    // Whether the readings of the busy channels are the windings' now, no longer the charge's.
    bool IsChargeSettled(uint32_t now);
    void ComputeCyclePoints();
    void ReadSourceValues();
    void StoreSample(uint32_t now);
    // A Break: the run waits for Start Meas again.
    void WaitAfterBreak();
    // The run waits for Start Meas after a Break.
    [[nodiscard]] bool IsWaitingOnBreak() const;
    // The step's recording ends: states of the channels, empty series deleted.
    void CloseSeries();
    // The next step of the three-phase cycle, when the run goes on; false when it is over.
    bool ContinueCycle();
    void EndRun();
    // A state of the channel's (winding, phase), or the classic resistor's state.
    void SetChannelState(int channel, int state);
    [[nodiscard]] int ChannelSeries(int channel) const;
    [[nodiscard]] int ChannelCount() const;

    StartStep m_nextStart = StartStep::First;
    // When the present measurement entered its measuring state, and from its first sample on
    // when that was taken: the later samples are due from there.
    uint32_t m_dwMeasuringTick = 0;
    // The instrument's count of live readings as the measuring state began.
    uint32_t m_nEntryReadings = 0;
    // The readings of the channels that the charge's settling is judged against, and when.
    std::array<float, HR_SECOND_SET_CHANNELS> m_afSettleReference{};
    uint32_t m_dwSettleTick = 0;
    bool m_bSettleReference = false;
    uint32_t m_dwRecordingTick = 0;
    std::array<int, 2> m_anChannelWinding{-1, -1};
    // Per phase slot 0..2, the phase of channel 0 and 1.
    std::array<std::array<int, 2>, 3> m_anStepPhase{{{-1, -1}, {-1, -1}, {-1, -1}}};
    bool m_bRecording = false;
    uint16_t m_nCyclePoints = 0;
    bool m_bCyclePointsRaised = false;
    bool m_bCycleBreak = false;
    int m_nTempCountdown = 0;
    int m_nFlashCountdown = 0;
    bool m_bFlashPhase = false;

    // ---------------------------------------------------------------------------------------
    // The screen (AppHRScreen.cpp): the status additions, the winding table or the resistors,
    // the cooling curves and the sample list.
protected:
    bool OnInitDialog() override;
    void OnPaint(ui::Dc& dc) override;
    ui::CtlColor OnCtlColor(ui::Dc& dc, ui::Window& control) override;
    void OnLButtonDown(ui::Point p) override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;
    void RefreshValues() override;
    void ClearValues() override;
    void OnNewTest(int kind) override;
    void OnDutChanged(uintptr_t what, intptr_t item) override;
    void OnDataChanged(uintptr_t what, intptr_t item) override;
    void OnTapChanged(int winding, TapSource source) override;
    void OnSecondWindingToggled() override;
    void OnViewModeChanged() override;
    void OnListClick(int item, int column) override;
    ui::ListView* GetResultList() override { return &m_list; }

public:
    // The graph from the store: per winding (or resistor) up to three series at the actual taps.
    void RebuildGraph();
    // The series shown in the list view (-1 none), and the page refilled from it.
    [[nodiscard]] int ShownRecord() const { return m_nShownRecord; }
    void ShowRecord();
    // One series back (-1) or on (+1); nothing in remote mode.
    void BrowseRecord(int step);
    [[nodiscard]] const CQMGraph& Graph() const { return m_graph; }

private:
    void ConfigureGraph();
    void AddSeriesToGraph(int series, int curve);
    // The newest sample of the channel's series on its curve.
    void AppendToGraph(int channel);
    void ShowRecordCounter();
    void FillRunningList(int channel);
    void FillSampleList(int channel);
    void AdjustListColumns();
    void FormatSampleRow(int row, const CHRSample& sample);
    void EditRecord();
    void EditRecordDescription();
    void LayoutWindingControls();
    void ShowViewControls();
    void ShowPointCounter();
    void ShowTemperature();
    void ShowTapResistance(int w);
    // The value of classic resistor i in its label.
    void ShowResistance(int resistor);
    // The live resistance of the channel in its cell (or resistor value).
    void ShowChannelValue(int channel);
    void ShowLiveValues();
    void CheckWindingStates();
    // The other shown winding follows the phase selected on w (the pair the measurement system
    // measures at once); true when it changed.
    bool SelectPairedPhase(int w);
    bool TouchPhase(ui::Point p);
    void ResetDisplay();
    // The dialog and every cell of the winding table redrawn.
    void RedrawTable();

    struct ScreenControls {
        explicit ScreenControls(CAppHR& dialog);

        ui::Static points;
        ui::Static temperature;
    };
    struct ListPage {
        explicit ListPage(CAppHR& dialog);

        ui::Static panel;
        ui::Static separator;
        ui::Static counter;
        ui::Edit description;
        ui::Static startCaption;
        ui::Static startDate;
        ui::Static startTime;
        ui::Static intervalCaption;
        ui::Static interval;
        CMyButton previous;
        CMyButton next;
        ui::Static columnTitles;
    };

    CResWindingTable m_table{*this, hr_ids::kTable, 0x990033, CurrentAboveLimit::Accept};
    ScreenControls m_screen{*this};
    ListPage m_page{*this};
    ui::ListView m_list;
    CQMGraph m_graph;
    std::wstring m_strPointFormat;
    std::wstring m_strTempFormat;
    int m_nShownRecord = -1;
    bool m_bScrollWidths = false;
    // By phase slot and winding: the phase drawn in curve winding + 3 x slot, -1 none.
    std::array<std::array<int, 3>, 3> m_anCurvePhase{};
};
