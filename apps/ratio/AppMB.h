#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "apps/family/ResultList.h"
#include "apps/family/ResultListStore.h"
#include "apps/ratio/family/RatioAppDialog.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/Static.h"
#include "testrecord/MBRecord.h"

// The magnetic balance application (id 6, dialog 18000): the test voltage on each phase of
// winding 0 in turn, the induced voltages of the other two in percent of it. One class in three
// sources: the run (AppMBRun.cpp), the value table, bar diagram and imbalance evaluation with
// the settings and pickers (AppMBScreen.cpp), and the result list (AppMBList.cpp).
// User-interface thread only.
class CAppMB final : public CRatioAppDialog {
public:
    explicit CAppMB(ui::WindowSystem& system);

    // Its row of the application family.
    [[nodiscard]] static const CAppFamilyMember& FamilyRow();
    ~CAppMB() override;

    // 6 for an arbitrary-phase or single-phase winding 0, 2 a winding of the pair with a tap
    // changer has no actual tap, 3 the store is full (the start is allowed).
    int CheckStartConditions() override;
    // Winding 0 is connected D, Y or Yn, the connections the test applies to.
    [[nodiscard]] static bool IsThreePhaseDut();

    // ---------------------------------------------------------------------------------------
    // The run (AppMBRun.cpp).

    // The measurement's injection mode of a winding connection code: Y 0, Yn 1, D 2, else -1.
    [[nodiscard]] static int MapConnectionToMbMode(int code);
    // Reading k of injection j is under way at step code 10 j + k; -1 before a run, 24 after.
    [[nodiscard]] int GetStepCode() const { return m_nStepCode; }
    // The last step code a run shows (reading 2 of injection 2), and the one its end leaves.
    static constexpr int kLastShownStep = 22;
    static constexpr int kEndedStep = 24;
    // The cell (injection, reading) that the table shows live at a step code: with automatic
    // recording the reading just finished, without it the one the operator records next.
    [[nodiscard]] static std::optional<std::pair<int, int>> LiveCell(int stepCode, bool automatic);

    // ---------------------------------------------------------------------------------------
    // The screen (AppMBScreen.cpp).

    // The y of the bars' base line and of the top of a full (100 %) bar: one pixel per percent.
    static constexpr int kBarBase = 250;
    static constexpr int kBarFull = 150;
    // The top of an induced bar of `ratio`; none for a reading without value. A ratio beyond
    // 0..1 (a reading of the applied phase's noise, an induced voltage above the applied one)
    // stays inside the bar's area.
    [[nodiscard]] static std::optional<int> BarTop(float ratio);

    // One comparison of the imbalance evaluation: two readings that a sound three-limb core
    // gives alike.
    struct Comparison {
        // The cells (injection, reading) compared.
        std::pair<int, int> a;
        std::pair<int, int> b;
    };
    // Left against right leg with the middle leg supplied; the middle leg supplied from the
    // left against from the right; the far leg supplied from the left against from the right.
    static constexpr std::array<Comparison, 3> kComparisons{{
        {{0, 1}, {0, 2}},
        {{1, 1}, {2, 2}},
        {{1, 2}, {2, 1}},
    }};
    // What a comparison finds in a record: nothing when either reading has no value, else the
    // two bar tops and whether the ratios differ by more than `threshold` (a fraction).
    struct Finding {
        int topA = kBarBase;
        int topB = kBarBase;
        bool imbalance = false;
    };
    [[nodiscard]] static std::optional<Finding> Compare(const CMBRecord& record,
                                                        const Comparison& comparison,
                                                        float threshold);

    // Mode of ShowValues: the stored record of the current tap, or the reading of the step in
    // progress.
    enum class ValueMode { Stored, Live };
    void ShowValues(ValueMode mode);
    // The voltages and currents of stored record `slot`.
    void FormatRecordTable(int slot);
    void ShowSettings();
    void ShowCurrentTap();
    // The phase names of the connection and middle phase, or the diagram hidden for a
    // connection the test does not apply to.
    void ApplyMiddlePhase();
    void ShowPercentLabels(bool show);
    void HideDiagramControls();

    // ---------------------------------------------------------------------------------------
    // The result list (AppMBList.cpp).

    // The six columns from the hidden titles label (once, at initialisation).
    void InitList();
    // Refills the list and shows its last row.
    void UpdateResults() { m_results.RefreshAndScroll(); }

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
    void NextStep() override;

    void OnNewTest(int kind) override;
    void OnDutChanged(uintptr_t what, intptr_t item) override;
    void OnDataChanged(uintptr_t what, intptr_t item) override;
    void OnTapChanged(int winding, TapSource source) override;
    void OnViewModeChanged() override;

    bool OnInitDialog() override;
    void OnPaint(ui::Dc& dc) override;
    ui::CtlColor OnCtlColor(ui::Dc& dc, ui::Window& control) override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;

private:
    // --- Run (AppMBRun.cpp).
    // The run's readings into the pending result.
    static void TakeLiveValues();
    bool StoreRecord();

    int m_nStepCode = -1;
    int m_nShownStepCode = -1;

    // --- Screen (AppMBScreen.cpp).

    void Layout();
    // Settings, phase names, the stored values (outside a run) and the list, after a change of
    // the definition, the settings or the test.
    void RefreshAll();
    void ShowPhaseNames();
    void ShowDiagramControls();
    void ShowViewMode();
    // One cell of the table from `record`: its voltage, and the injection current (reading 0)
    // or the percentage (the others).
    void ShowCell(const CMBRecord& record, int injection, int reading);
    // Markers back to their places, hidden.
    void PlaceMarkers();
    void DrawDiagram(ui::Dc& dc);
    // The lines of the evaluation, and its markers where it finds an imbalance.
    void DrawResults(ui::Dc& dc);
    void ShowMarkers();
    // The stored record the evaluation looks at: the current tap's, outside a run, for the
    // connections the test applies to; -1 none.
    [[nodiscard]] int EvaluatedRecord() const;
    // The stored record of winding 0's current tap; -1 none.
    [[nodiscard]] static int RecordOfCurrentTap();

    void PickThreshold();
    void PickMiddlePhase(int controlId);
    void OnClickedTap();
    // The screen takes no settings during a run or under the remote control.
    [[nodiscard]] static bool PickersLocked();

    ui::Static m_voltagePicture;
    ui::Static m_voltageLabel;
    ui::Static m_frequencyLabel;
    ui::Static m_voltageCaption;
    ui::Static m_thresholdCaption;
    ui::Static m_thresholdLabel;
    ui::Static m_tapPicture;
    ui::Static m_tapLabel;
    // [injection][leg]: left, middle, right.
    MbGrid<ui::Static> m_nameLabels;
    // [injection][reading].
    MbGrid<ui::Static> m_voltageLabels;
    // [injection][reading - 1]: the supplied phase (reading 0) has no percentage.
    std::array<std::array<ui::Static, MB_POSITIONS - 1>, MB_INJECTIONS> m_percentLabels;
    std::array<ui::Static, MB_INJECTIONS> m_currentLabels;
    std::array<ui::Static, MB_INJECTIONS> m_injectionPictures;
    std::array<ui::Static, 3> m_markers;
    ui::Static m_notice;

    // --- Result list (AppMBList.cpp).
    ui::ListView m_list;
    ui::Static m_columnTitles;
    [[nodiscard]] static const ResultListTable& ListTable();
    [[nodiscard]] static std::unique_ptr<CResultListStore> MakeListStore();
    CResultList m_results{*this, m_list, ListTable(), MakeListStore(),
                          [this] { return AutoSave(); }};
};
