#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "apps/family/ResultList.h"
#include "apps/family/ResultListStore.h"
#include "apps/family/TapSequence.h"
#include "apps/ratio/AppTRIds.h"
#include "apps/ratio/family/WindingPairDialog.h"
#include "platform/ui/controls/Static.h"
#include "testrecord/TRRecord.h"

struct CTRRecord;

// The turns ratio application (id 5, dialog 13000): winding 0 against the second side, phase
// by phase, at the actual taps or over a tap sequence. One class in three sources: the run
// (AppTRRun.cpp), the graphic view with its settings, values and touch actions
// (AppTRScreen.cpp), and the result list (AppTRList.cpp). User-interface thread only.
class CAppTR final : public CWindingPairDialog {
public:
    explicit CAppTR(ui::WindowSystem& system);

    // Its row of the application family.
    [[nodiscard]] static const CAppFamilyMember& FamilyRow();
    ~CAppTR() override;

    // 2 a winding of the pair with a tap changer has no actual tap, 3 a three-phase result
    // would not fit (the start is allowed).
    int CheckStartConditions() override;
    // An over-voltage protection offers to measure without compensation; a current too high
    // reads as the ratio's own cause (AppTRKeys.cpp).
    [[nodiscard]] MeasErrorAdvice AdviseMeasError(int code) const override;
    bool ApplyErrorAdvice(int code, int choice) override;

    // The winding measured against winding 0: winding 1, or winding 2 when it is the second side
    // shown.
    [[nodiscard]] static int SecondSideWinding();

    // ---------------------------------------------------------------------------------------
    // The run (AppTRRun.cpp).

    // `arbitrary`: the arbitrary-phase route. True when the measurement system took the start.
    [[nodiscard]] bool StartMeasurement(bool arbitrary);
    // The connection kinds, terminal sets and texts of the pair into the ratio measurement and
    // the store; the connection texts and phase rows of the screen follow.
    void SetupConnections() override;
    // The pending result into the store; true when the store took it.
    bool StoreRecord();
    void ShowLiveValues();

    // The taps of a run: the actual taps it asks for, and the sequence over the taps of the
    // tap-control winding when that is one of the pair.
    [[nodiscard]] CTapSequence& TapSequence() { return m_tapSequence; }
    [[nodiscard]] int GetPhaseCounter() const { return m_nPhaseCounter; }

    // ---------------------------------------------------------------------------------------
    // The screen (AppTRScreen.cpp).

    // Mode of ShowRatioValues.
    enum class ValueMode { Stored, Live };

    // The diagram kind of a winding connection: 1 D, 2 Z and Zn, 3 Single and CT PT, else 0.
    [[nodiscard]] static int GetDiagramKind(int code);

    void Layout();
    void TranslateTexts();
    void ShowSettings() override;
    void ShowCurrentTaps() override;
    void ShowRatedValues() override;
    void ShowRecordingMode() override;
    void ShowPhaseRows();
    void UpdateSecondSideIcon() override;
    void ShowStoredResult() override;
    // The connection texts of the three phases from the store, and the phase rows.
    void ShowConnectionTexts();
    void ShowRatioValues(ValueMode mode, int phaseCounter);
    // The records just stored (slot1, slot2 ignored for a single-phase result).
    void ShowStoredValues(int slot0, int slot1, int slot2, bool singlePhase);
    void PlacePhaseMarkers(int phase, bool show);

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
    ui::CtlColor OnCtlColor(ui::Dc& dc, ui::Window& control) override;
    void OnLButtonDown(ui::Point p) override;
    void OnRButtonDown(ui::Point p) override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;

private:
    // --- Run state (AppTRRun.cpp).
    CTapSequence m_tapSequence{*this};
    // The measurement system's phase counter at the last poll, and the one last acted on.
    int m_nPhaseCounter = -1;
    int m_nLastPhaseCounter = -1;
    // A result was stored at the end of the run just ended: its values are on the screen.
    bool m_bJustStored = false;

    // --- Screen (AppTRScreen.cpp).
    // The columns of the value rows below the diagram, each with one label per phase.
    enum ValueColumn { COL_CONNECTION, COL_RAW, COL_VOLTS, COL_DEVIATION, COL_PHASE, COL_CURRENT };
    static constexpr int kValueColumns = 6;
    static constexpr std::array<int, kValueColumns> kValueColumnIds{
        tr_ids::kConnectionLabels, tr_ids::kRawRatioLabels, tr_ids::kVoltsRatioLabels,
        tr_ids::kDeviationLabels,  tr_ids::kPhaseLabels,    tr_ids::kCurrentLabels};

    void OnClickedRatedVoltage();
    // A touch on the graphic view (either button): the tap areas and the second-side toggle.
    void OnTouch(ui::Point p);
    // The value table is drawn (graphic view, not on the arbitrary-phase route).
    [[nodiscard]] static bool IsValueTableShown();
    void InvalidateValueTable();
    void DrawValueTable(ui::Dc& dc);
    void DrawSpacerCell(ui::Dc& dc, int row);
    void DrawPhaseCell(ui::Dc& dc, int row);
    void DrawRatioCell(ui::Dc& dc, int row);
    void DrawDeviationCell(ui::Dc& dc, int row);
    // The value row of `phase` from a stored record (also the drawn table and the markers) or
    // from the pending values of the running measurement (the labels only).
    void ShowRecordValues(int phase, const CTRRecord& record, ValueMode mode);
    void ClearPhaseRow(int phase);
    void SetPhaseFlag(int phase, bool out);

    std::array<std::wstring, 3> m_strTurnsRatio;
    std::array<std::wstring, 3> m_strTurnsDeviation;
    std::array<uint8_t, 3> m_abRatioOut{};
    std::array<uint8_t, 3> m_abDeviationOut{};
    std::array<uint8_t, 3> m_abPhaseOut{};
    // "Data Recording: ", "Automatic / Fast", "Automatic / High Accuracy", "Manual".
    std::array<std::wstring, 4> m_strRecording;

    ui::Static m_recordingLabel;
    ui::Static m_voltagePicture;
    ui::Static m_voltageLabel;
    ui::Static m_frequencyLabel;
    ui::Static m_voltageCaption;
    std::array<ui::Static, 3> m_tapPictures;
    std::array<ui::Static, 3> m_tapLabels;
    ui::Static m_secondSideToggle;
    // Phases 1 to 3 in the first-side diagram, then in the second-side one.
    std::array<ui::Static, 6> m_markers;
    // Winding 0 and the second side.
    std::array<ui::Static, 2> m_ratedVoltageLabels;
    ui::Static m_arbitraryPicture;
    std::array<ui::Static, kValueColumns> m_headings;
    std::array<std::array<ui::Static, 3>, kValueColumns> m_valueLabels;

    // --- Result list (AppTRList.cpp).
    // The list's columns, and its store over the turns ratio results.
    [[nodiscard]] static const ResultListTable& ListTable();
    [[nodiscard]] static std::unique_ptr<CResultListStore> MakeListStore();
};
