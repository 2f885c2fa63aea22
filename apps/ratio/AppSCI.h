#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "apps/family/ResultList.h"
#include "apps/family/ResultListStore.h"
#include "apps/family/TapSequence.h"
#include "apps/ratio/AppSCIIds.h"
#include "apps/ratio/family/WindingPairDialog.h"
#include "platform/ui/controls/Static.h"

struct CSCIRecord;

// The short-circuit impedance application (id 8, dialog 19000): winding 0 with the second side
// short-circuited, phase by phase, at the actual taps or over a tap sequence. One class in
// three sources: the run (AppSCIRun.cpp), the graphic view with its settings, result table,
// drawn parameter table and touch actions (AppSCIScreen.cpp), and the result list
// (AppSCIList.cpp). User-interface thread only.
class CAppSCI final : public CWindingPairDialog {
public:
    explicit CAppSCI(ui::WindowSystem& system);

    // Its row of the application family.
    [[nodiscard]] static const CAppFamilyMember& FamilyRow();
    ~CAppSCI() override;

    // 2 a winding of the pair with a tap changer has no actual tap, 3 the store is full (the
    // start is allowed).
    int CheckStartConditions() override;

    // ---------------------------------------------------------------------------------------
    // The run (AppSCIRun.cpp).

    // The ratio measurement's connection kind of a winding connection code: every three-phase
    // connection goes in as delta, Single and CT PT as single phase, none as 255.
    [[nodiscard]] static uint8_t ConnectionKind(int code);
    // The test current of a run: the setting, held to what the ratio source can drive.
    [[nodiscard]] static float TestCurrent();

    // True when the measurement system took the start.
    [[nodiscard]] bool StartMeasurement();
    // The connection kinds, terminal sets and texts of the pair into the ratio measurement and
    // the store; the connection rows of the result table follow.
    void SetupConnections() override;
    // The pending result into the store; true when the store took it. A result of an open
    // second winding is not stored.
    bool StoreRecord();
    // Whether a result measured the magnetising impedance, not the leakage: a short-circuit
    // voltage above the rated voltage, or, without rated values, a current the source could not
    // drive to a hundredth of the test current, in any of its first `phases` phases.
    [[nodiscard]] static bool IsSecondSideOpen(const CSCIRecord& result, int phases,
                                               float testCurrent);

    [[nodiscard]] CTapSequence& TapSequence() { return m_tapSequence; }
    // The phase being measured (the measurement system's request index) at the last poll.
    [[nodiscard]] int GetPhase() const { return m_nPhase; }

    // ---------------------------------------------------------------------------------------
    // The screen (AppSCIScreen.cpp).

    // What the result table shows: the stored record of the current pair and taps, or the
    // pending result of the running measurement.
    enum class ValueMode { Stored, Live };

    void Layout();
    void TranslateTexts();
    void ShowSettings() override;
    void ShowCurrentTaps() override;
    void ShowRatedValues() override;
    void ShowRecordingMode() override;
    void UpdateSecondSideIcon() override;
    void ShowStoredResult() override;
    // The connection and short texts of the result table, and its rows for the phase mode.
    void ShowConnectionTexts();
    // `lastPhase`: the phase the running measurement is at (Live).
    void UpdateResultTable(ValueMode mode, int lastPhase);
    // A stored record in the result table and the drawn table.
    void FillResultTable(int slot);
    // The run's result, which the store refused, in the result table as measured.
    void ShowRunResult();
    void ClearResultTable();
    // The three-phase impedance, ε and voltage texts of the drawn table.
    [[nodiscard]] const std::array<std::wstring, 3>& ThreePhaseTexts() const {
        return m_strThreePhase;
    }

protected:
    // --- The family's hooks.
    bool PrepareStart(StartStep step) override;
    bool StartRun() override;
    bool StoreResult() override;
    void RefreshValues() override;
    void ClearValues() override;
    void RefreshLiveValues() override;
    void OnStateEntered(int uiState) override;
    void OnProgress(bool changed) override;
    void NextStep() override;

    void OnDataChanged(uintptr_t what, intptr_t item) override;
    void OnViewModeChanged() override;

    bool OnInitDialog() override;
    void OnPaint(ui::Dc& dc) override;
    void OnLButtonDown(ui::Point p) override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;

private:
    // --- Run state (AppSCIRun.cpp).
    CTapSequence m_tapSequence{*this};
    // The measurement system's request index at the last poll, and the one last acted on.
    int m_nPhase = -1;
    int m_nLastPhase = -1;
    // The result of the run just ended is on the screen: stored, or refused by a full store.
    bool m_bResultShown = false;
    // The last run found the second winding open: Start says so until the next run.
    bool m_bSecondSideOpen = false;
    // The values of the measurement into the pending result.
    static void Evaluate();

    // --- Screen (AppSCIScreen.cpp).
    // The columns of the result table, each with its heading and one label per phase.
    enum ResultColumn {
        COL_CONNECTION,
        COL_SHORT,
        COL_VOLTAGE,
        COL_CURRENT,
        COL_FREQUENCY,
        COL_IMPEDANCE,
        COL_EPSILON
    };
    static constexpr int kResultColumns = 7;
    static constexpr std::array<sci_ids::ResultColumnIds, kResultColumns> kColumnIds{
        sci_ids::kConnectionColumn, sci_ids::kShortColumn,     sci_ids::kVoltageColumn,
        sci_ids::kCurrentColumn,    sci_ids::kFrequencyColumn, sci_ids::kImpedanceColumn,
        sci_ids::kEpsilonColumn};

    // A test value picker: kind, anchor, value label; the setter and the message it posts.
    enum class Picker { Voltage, Current, Frequency };
    void OnClickedPicker(Picker picker);
    // Rows 2 and 3 hidden for a single-phase result.
    void ShowPhaseRows();
    void ShowRecordValues(int phase, const CSCIRecord& record);
    void ClearPhaseRow(int phase);
    void SetThreePhaseTexts(const CSCIRecord& record);
    void InvalidateParameterTable();
    void DrawParameterTable(ui::Dc& dc);

    // Impedance, ε and voltage.
    std::array<std::wstring, 3> m_strThreePhase;
    // "Data Recording: ", "Automatic", "Manual".
    std::array<std::wstring, 3> m_strRecording;

    ui::Static m_pickerPicture;
    ui::Static m_voltageLabel;
    ui::Static m_currentLabel;
    ui::Static m_frequencyLabel;
    ui::Static m_voltageAnchor;
    ui::Static m_currentAnchor;
    ui::Static m_recordingLabel;
    std::array<ui::Static, 3> m_tapPictures;
    std::array<ui::Static, 3> m_tapLabels;
    ui::Static m_secondSideToggle;
    // Winding 0 and the second side.
    std::array<ui::Static, 2> m_ratedVoltageLabels;
    std::array<ui::Static, 2> m_ratedCurrentLabels;
    std::array<ui::Static, kResultColumns> m_headings;
    std::array<std::array<ui::Static, 3>, kResultColumns> m_valueLabels;

    // --- Result list (AppSCIList.cpp).
    // The list's columns, and its store over the short-circuit results, a row per phase.
    [[nodiscard]] static const ResultListTable& ListTable();
    [[nodiscard]] static std::unique_ptr<CResultListStore> MakeListStore();
};
