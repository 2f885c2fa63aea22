#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "apps/ratio/family/RatioAppDialog.h"
#include "platform/ui/controls/Static.h"
#include "shell/MyBtnLabel.h"
#include "testrecord/MeasDataVGD.h"

// The vector group detection application (id 4, dialog 16000): one ratio-type run between
// winding 0 and the second side that finds the clock number from three phase shifts and the
// neutrals of both sides, and narrows the 5 x 5 matrix of connection pairs while it proceeds.
// After a run the operator may touch a remaining pair; it goes into the definition with the
// clock number found. It starts on any definition but a single-phase one, and has no taps, no
// sequence and no list. One class in two sources: the run (AppVGDRun.cpp) and the screen with
// its touch actions (AppVGD.cpp). User-interface thread only.
class CAppVGD final : public CRatioAppDialog {
public:
    explicit CAppVGD(ui::WindowSystem& system);

    // Its row of the application family.
    [[nodiscard]] static const CAppFamilyMember& FamilyRow();

    // Where the run's values come from: the measurement system's evaluation by default.
    using LiveSource = std::function<VgdLiveValues()>;
    void SetLiveSource(LiveSource source) { m_liveSource = std::move(source); }

    // ---------------------------------------------------------------------------------------
    // The run (AppVGDRun.cpp).

    // 6 (not available) when winding 0 or the second side is single-phase: between such
    // windings there is no phase shift to find.
    int CheckStartConditions() override;

    // The progress codes at which the run has finished a step, in the order the run passes
    // them: the start, phase shifts 1 and 2, all three shifts (10), the secondary neutral (11)
    // and the primary neutral (22).
    static constexpr std::array<int, 6> kStepCodes{0, 1, 2, 10, 11, 22};

    // True when the measurement system took the start.
    [[nodiscard]] bool StartMeasurement();
    // The code of the last step acted on; -1 before the run's first.
    [[nodiscard]] int GetStepCode() const;

    // ---------------------------------------------------------------------------------------
    // The screen (AppVGD.cpp).

    // The pending result of the running measurement, or the stored record of the pair shown.
    enum class Shown { Live, Stored };
    // Whether the matrix buttons of candidates take a touch.
    enum class Touch { Off, On };

    void Layout();
    void ShowSettings();
    void UpdateSecondSideIcon();
    // Live: the pending result as far as step `code` has come.
    void ShowResults(Shown shown, int code = -1);
    // The 25 buttons from the pending matrix (record -1) or from stored record `record`.
    void UpdateMatrixButtons(Touch touch, int record);
    // Writes the connection pair and the clock of the pair's stored record into the
    // definition (connection codes of the definition).
    void AssignVectorGroup(int primary, int secondary);
    void PickVoltage();

protected:
    // --- The family's hooks.
    bool StartRun() override;
    void OnRunEnded() override;
    bool StoreResult() override;
    void RefreshValues() override;
    void ClearValues() override;
    void RefreshLiveValues() override;
    void OnStateEntered(int uiState) override;
    void OnProgress(bool changed) override;
    void AfterBusyChanged() override;

    void OnNewTest(int kind) override;
    void OnDutChanged(uintptr_t what, intptr_t item) override;
    void OnDataChanged(uintptr_t what, intptr_t item) override;
    void OnSecondWindingToggled() override;

    bool OnInitDialog() override;
    void OnLButtonDown(ui::Point p) override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;

private:
    // --- Run (AppVGDRun.cpp).
    // The pending values from the measurement system.
    void TakeLiveValues();
    // What the run does once it has passed step `code`.
    void ActOnStep(int code);

    LiveSource m_liveSource;
    // The measurement system's progress code at the last poll.
    int m_nProgress = -1;
    // The next of kStepCodes to act on.
    size_t m_nNextStep = 0;
    // The run has shown a state of its own: until then the counters are the last run's.
    bool m_bRunShown = false;

    // --- Screen (AppVGD.cpp).
    static constexpr int kCells = VGD_CONNECTIONS * VGD_CONNECTIONS;

    void ShowClock(int clock);
    void ShowNeutrals(const CVGDRecord& record);
    void ShowPhaseShifts(const CVGDRecord& record);
    void ShowPrompt(bool shown);
    // All buttons disabled and grey.
    void ResetMatrixButtons();
    // Neutrals not yet known, no shifts, no clock, no prompt, the matrix reset.
    void ClearResultsView();

    std::array<CMyBtnLabel, kCells> m_cells;
    ui::Static m_voltagePicture;
    ui::Static m_voltageLabel;
    ui::Static m_frequencyLabel;
    ui::Static m_voltageCaption;
    // The primary winding's name above the matrix and beside its neutral; the secondary's.
    std::array<ui::Static, 2> m_primaryNames;
    std::array<ui::Static, 2> m_secondaryNames;
    ui::Static m_prompt;
    ui::Static m_arrow;
    ui::Static m_secondSideToggle;
    // The row labels "1." to "3." and the phase shifts beside them.
    std::array<ui::Static, 3> m_shiftRows;
    std::array<ui::Static, 3> m_shiftLabels;
    ui::Static m_clockFace;
    ui::Static m_primaryNeutral;
    ui::Static m_secondaryNeutral;
    std::array<ui::Static, 2> m_headings;
};
