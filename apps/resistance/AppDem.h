#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "apps/family/AppDialog.h"
#include "apps/family/ResultList.h"
#include "apps/family/ResultListStore.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/Static.h"
#include "shell/MyProgressCtrl.h"

// The demagnetisation application (id 3, dialog 14000): demagnetises the core through one
// winding phase, cycle by cycle, and keeps a row per completed run.
//
// The instrument first measures the winding (display states 2 to 6), then saturates the core
// both ways for the reference flux (7 to 10), and then reverses it cycle by cycle (11 to 14).
// Before each cycle (state 11) the dialog decides: the first decision always starts a cycle;
// later ones stop once the instrument finds the residual flux below the settings' limits or the
// settings' most cycles have run. The UI state follows the display state under the same
// numbers; the family's states 0 to 5 are the first phase's.
class CAppDem final : public CAppDialog {
public:
    // The display states past the family's: the first phase's analysis, the reference flux's
    // initialize, charging, discharging and analysis, and the cycles' decision, initialize,
    // charging and discharging.
    enum DemState : int {
        DEM_DISCHARGING = 5,
        DEM_ANALYSING = 6,
        DEM_REF_INITIALIZE = 7,
        DEM_REF_CHARGING = 8,
        DEM_REF_DISCHARGING = 9,
        DEM_REF_ANALYSING = 10,
        DEM_CYCLE_DECISION = 11,
        DEM_CYCLE_INITIALIZE = 12,
        DEM_CYCLE_CHARGING = 13,
        DEM_CYCLE_DISCHARGING = 14,
    };
    // The flux bar's halves each span the relative flux 0..1.
    static constexpr int kBarRange = 260;

    explicit CAppDem(ui::WindowSystem& system);

    // Its row of the application family.
    [[nodiscard]] static const CAppFamilyMember& FamilyRow();

    // 6 for an arbitrary-phase device, 3 with the store full (the start is allowed).
    int CheckStartConditions() override;

    // The cycles the running (or last) demagnetisation asked for.
    [[nodiscard]] int GetCycles() const { return m_nCycles; }
    // The two halves of the flux bar for a relative flux: negative, positive; none for no value.
    struct BarHalves {
        int negative = 0;
        int positive = 0;
    };
    [[nodiscard]] static BarHalves FluxBar(float relativeFlux);

protected:
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;

    bool StartRun() override;
    void OnRunEnded() override;
    bool StoreResult() override;
    void RefreshValues() override;
    void ClearValues() override;
    void OnStateEntered(int uiState) override;
    void AfterBusyChanged() override;
    void Poll() override;
    void FollowRunState(int runState) override;

    void OnNewTest(int kind) override;
    void OnDutChanged(uintptr_t what, intptr_t item) override;
    void OnDataChanged(uintptr_t what, intptr_t item) override;
    void OnViewModeChanged() override;

private:
    // Whether a value label shows what the store holds now, or only in the states that take it.
    enum class Refresh { InState, Forced };
    // The picture's frames by what runs: the first two phases, or the cycles.
    enum class Frames { Phases, Cycles };

    // Whether current flows in UI state `state`.
    [[nodiscard]] static bool CurrentFlows(int state);
    // A display state of the demagnetisation's own (6 to 14), with its status text.
    void EnterDemState(int state);
    // The decision before a cycle (display state 11).
    void StartNextCycle();
    // What the poll takes and shows while current flows.
    void FollowLiveValues(bool stateChanged);

    // --- The screen (AppDemScreen.cpp).
    void Layout();
    void ShowValues(Refresh refresh);
    void ShowCycles();
    void ShowParameters();
    void UpdateProgress();
    void SetBars(const BarHalves& halves);
    // The next frame of the running picture for banner phase `phase`.
    void ShowFrame(uint8_t phase);
    // After an operator's stop the picture rests on the first aborted frame.
    void RestOnAbortedFrame();
    void ShowList();
    void UpdateEditEnable();
    void OpenInjection();
    void PickCurrent();
    [[nodiscard]] static const ResultListTable& ListTable();
    [[nodiscard]] static std::unique_ptr<CResultListStore> MakeListStore();

    ui::Static m_status;
    ui::Static m_cycleLabel;
    ui::Static m_injectionCaption;
    ui::Static m_injection;
    ui::Static m_currentCaption;
    ui::Static m_current;
    ui::Static m_resistanceValue;
    ui::Static m_currentValue;
    ui::Static m_fluxValue;
    ui::Static m_picture;
    CMyProgressCtrl m_negativeBar;
    CMyProgressCtrl m_positiveBar;
    ui::ListView m_list;
    ui::Static m_columnTitles;
    CResultList m_results{*this, m_list, ListTable(), MakeListStore(),
                          [this] { return AutoSave(); }};

    std::wstring m_strCycleFormat;
    int m_nCycles = 0;
    int m_nValueCountdown = 0;
    bool m_bStateChanged = false;
};
