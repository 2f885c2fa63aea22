#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "apps/family/AppDialog.h"
#include "apps/family/ResultList.h"
#include "apps/family/ResultListStore.h"
#include "apps/family/TapSequence.h"
#include "apps/resistance/AppResIds.h"
#include "apps/resistance/family/ResWindingTable.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/Static.h"

// The winding resistance application (id 0, dialog 11000): the windings of the definition,
// phase by phase, in automated mode, or up to three resistors by hand in classic mode.
class CAppRes final : public CAppDialog {
public:
    explicit CAppRes(ui::WindowSystem& system);

    // Its row of the application family.
    [[nodiscard]] static const CAppFamilyMember& FamilyRow();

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

    // ---------------------------------------------------------------------------------------
    // The screen.
    // The windings with the states of their phases, the result cells per side, the tap changers,
    // the test currents, the temperatures and the recording mode in automated mode; the
    // resistors with their labels in classic mode; what a touch selects or opens
    // (AppResScreen.cpp).

    // Whether a classic resistor's corrected value takes the temperature of the last Record or
    // the present one.
    enum class ResistorTemp { Present, Recorded };

    // Shows the controls of the mode and of the windings shown, and places them.
    void BuildTable();
    // The live current labels while current flows, the current settings otherwise (at charging
    // and at the end of a measurement).
    void CheckWindingStates();
    // The live values of the running measurement: the resistance cells of the busy channels (or
    // the classic resistors) until a Record took them, and the currents.
    void ShowLiveValues();
    // The records of the actual tap of winding w in its cells.
    void ShowTapResult(int w);
    // The live resistance of channel c in the cell of (w, p).
    void FormatLiveResult(int channel, int w, int p);
    void FormatResistorResult(int i, ResistorTemp temp);
    void ShowTempReference();
    void ShowCorrectionTemperature();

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

private:
    // The controls of the screen beside the table, bound as the dialog is made.
    struct ScreenControls {
        explicit ScreenControls(CAppRes& dialog);

        ui::Static tempPicture;
        ui::Static actTemp;
        ui::Static refTemp;
        ui::Static recording;
    };

    void TranslateTexts();
    void Layout();
    // Everything from the stores and settings, as after a new test.
    void ResetDisplay();
    void ShowStoredValues();
    void ShowResistorResults(ResistorTemp temp);
    void ShowTapNames();
    void ShowRecordingMode();
    // The cells and symbol of winding w, all windings for w < 0.
    void InvalidatePhases(int w);
    void OnToggleSelectAll();
    // A touch on a phase of a shown winding toggles its selection; true when there was one.
    bool TouchPhase(ui::Point p);

    CResWindingTable m_table{*this, res_ids::kTable, ui::Rgb(0, 0, 0), CurrentAboveLimit::Warn};
    ScreenControls m_screen{*this};
    // "Data Recording: " and its four endings.
    std::array<std::wstring, 5> m_astrRecordingMode;
    std::wstring m_strRefFormat;
    std::wstring m_strActFormat;

    // ---------------------------------------------------------------------------------------
    // The list (AppResList.cpp): every record of the store, by time or date, description,
    // current, temperature, resistance and the resistance at the reference temperature.
public:
    // The six columns from the hidden titles label (once, at initialisation).
    void InitList();
    // In the list view only.
    void ShowList();
    // The rows from the store, and the titles that name the reference temperature: after a new
    // test, changed settings or correction, a definition whose wire may have changed.
    void FillResultList() { m_results.Refresh(); }
    // After a Record into `record`: the rows, with that record's row in view (a record that
    // overwrote an earlier one keeps its place).
    void FillRecordList(int record) { m_results.RefreshAndShow(record); }

private:
    ui::ListView m_list;
    ui::Static m_columnTitles;
    [[nodiscard]] static const ResultListTable& ListTable();
    // The temperature details of a record open beside its cell, over `owner`.
    [[nodiscard]] static std::unique_ptr<CResultListStore> MakeListStore(ui::Window& owner);
    CResultList m_results{*this, m_list, ListTable(), MakeListStore(*this),
                          [this] { return AutoSave(); }};

    // ---------------------------------------------------------------------------------------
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
    // The family's poll, and the actual temperature twice a second.
    void Poll() override;
    bool PrepareStart(StartStep step) override;
    bool StartRun() override;
    void RefreshLiveValues() override;
    void ClearLiveValues() override;
    void OnStateEntered(int uiState) override;
    void NextStep() override;
    void OnRunEnded() override;
    void AfterBusyChanged() override;

private:
    // How StartRun starts: the definition of the selected phases of the shown pair, or of the
    // tap-control winding alone (on load), and its first measurement; the next measurement of
    // the definition's queue; or the classic resistors.
    enum class NextStart { Selected, TapControlWinding, Queued, Classic };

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
    NextStart m_nextStart = NextStart::Selected;
    int m_nWindingA = -1;
    int m_nWindingB = -1;
    std::array<int, 2> m_anChannelWinding{-1, -1};
    std::array<int, 2> m_anChannelPhase{-1, -1};
    bool m_bRecorded = false;
    bool m_bOnLoadSequence = false;
    bool m_bOnLoadDone = false;
    // The polls since the actual temperature was last shown.
    int m_nPollsSinceTemp = 0;
    static constexpr int kPollsPerTempShown = 500 / static_cast<int>(kRunStatePollMs);
};
