#pragma once

#include <array>
#include <string>

#include "apps/family/AppDialog.h"
#include "apps/family/TapSequence.h"

// The winding resistance application (id 0, dialog 11000): the windings of the definition,
// phase by phase, in automated mode, or up to three resistors by hand in classic mode.
class CAppRes final : public CAppDialog {
public:
    explicit CAppRes(ui::WindowSystem& system);

    // 1 no phase selected (automated), 2 a selected winding with a tap changer has no actual
    // tap (single tap), 3 the store lacks room for the measurements of the run.
    int CheckStartConditions() override;
    // Whether soft key 3 selects all phases (true) or none.
    [[nodiscard]] bool HasUnselectedPhases() const;

    // Key 3 selects all phases or none in automated mode, and opens the winding calculation
    // from the list.
    [[nodiscard]] KeyFunction FunctionOfKey(int key) const override;
    [[nodiscard]] bool IsKeyEnabled(int key, const KeyContext& context) const override;
    // The next tap of a sequence, as a start that keeps the pause.
    void OnAppRequest(uint32_t message) override;
    // An over-voltage protection or a current too high offers to change the settings that
    // cause it.
    [[nodiscard]] MeasErrorAdvice AdviseMeasError(int code) const override;
    bool ApplyErrorAdvice(int code, int choice) override;

    // The run (AppResRun.cpp). A run measures in automated mode the queue of single
    // measurements the measurement system builds from the selected phases of the shown pair,
    // at the actual taps or over a tap sequence (off load: a new charge per tap; on load: the
    // tap changes while the current flows), or in classic mode the resistors together. Each
    // measurement charges, is recorded (when stable, or with the Start key) and discharges.
    // The screen reads the live values from the store's live block (theMeasDataRes), by the
    // winding and phase of each channel.
public:
    // The winding and phase the measuring channel (0, 1) measures now; -1 when idle.
    [[nodiscard]] int ChannelWinding(int channel) const { return m_anChannelWinding.at(channel); }
    [[nodiscard]] int ChannelPhase(int channel) const { return m_anChannelPhase.at(channel); }
    // The values of the running measurement have been recorded.
    [[nodiscard]] bool IsRecorded() const { return m_bRecorded; }
    // The value is reported stable (the stable mark).
    [[nodiscard]] bool IsStable() const { return IsUiState(UI_MEASURING_STABLE); }
    [[nodiscard]] bool IsOnLoadSequence() const { return m_bOnLoadSequence; }
    [[nodiscard]] CTapSequence& TapSequence() { return m_tapSequence; }
    // The label a classic resistor is recorded under: its edit's text.
    [[nodiscard]] std::wstring ResistorLabel(int resistor) const;

    // Record: the live values into the store (per winding, tap and phase, or per resistor
    // label) and the test saved; true when a record was stored.
    bool RecordValues();

protected:
    bool PrepareStart(StartStep step) override;
    bool StartRun() override;
    void RefreshLiveValues() override;
    void OnStateEntered(int uiState) override;
    void NextStep() override;
    void OnRunEnded() override;
    void AfterBusyChanged() override;
    // While the tap changes under current the run state is not followed.
    bool UpdateState() override;

private:
    // How StartRun starts: the definition of the selected phases and its first measurement,
    // the next measurement of the definition's queue, or the classic resistors.
    enum class NextStart { Define, Queued, Classic };

    // Temperature correction needs a temperature: without one it is switched off.
    void CheckTempCorrection();
    // Whether an on-load sequence runs: on winding 0, over all taps, in automated mode.
    [[nodiscard]] static bool IsOnLoadStart();
    bool PrepareFirst();
    bool PrepareNext();
    // The next start defines the selected phases of the shown pair; true.
    bool DefineSelected();
    // The explanation of the on-load sequence, its range, its first tap.
    bool PrepareOnLoad();
    void DefineMeasurement();
    [[nodiscard]] bool StartAutomated();
    [[nodiscard]] bool StartClassic();
    // Takes the live values of the running measurement (resistances only before a Record).
    void ReadSourceValues();
    // The next tap of an on-load sequence, reached under current; the end of the range stops
    // the phase.
    void SequenceNext();
    // The new measurement has nothing recorded yet.
    void ResetRecorded();
    // What the phases a channel measures show; the screen redraws the winding.
    void SetChannelPhaseState(int channel, int state);

    CTapSequence m_tapSequence{*this};
    NextStart m_nextStart = NextStart::Define;
    int m_nWindingA = -1;
    int m_nWindingB = -1;
    std::array<int, 2> m_anChannelWinding{-1, -1};
    std::array<int, 2> m_anChannelPhase{-1, -1};
    bool m_bRecorded = false;
    bool m_bOnLoadSequence = false;
    bool m_bOnLoadDone = false;
    bool m_bTapChanging = false;
};
