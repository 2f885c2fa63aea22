#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "apps/family/AppDialog.h"
#include "apps/family/ResultList.h"
#include "apps/family/ResultListStore.h"
#include "foundation/ui/MyButton.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/Static.h"
#include "shell/graph/QMGraph.h"
#include "testrecord/MeasDataTC.h"

// The tap changer test application (id 7, dialog 12000): the resistance before and after each
// switching of the on-load tap changer over a tap range, and a capture of the change itself.
// Its UI states go beyond the family's: 6 measuring with the static values recorded, 7 waiting
// for the tap change, 8 the change captured, 9 discharging.
//
// A run walks the transitions between neighbouring approachable taps of the tap-control
// winding: up the range, down it, or up and back down, for every selected phase in turn. Per
// transition the static values before the change are taken, the tap change is requested (the
// instrument switches the tap changer, or waits for the operator's), its capture is stored with
// its curves, and the static values after it, which are also those before the next one, complete
// the record. A run that ends early keeps its place in the store and can be resumed.
class CAppTC final : public CAppDialog {
public:
    // The UI states of the tap change (the family's are mapped around them).
    enum TcState : int {
        TC_MEASURING_STABLE = 6,
        TC_WAITING_FOR_TAP_CHANGE = 7,
        TC_TAP_CHANGE_CAPTURED = 8,
    };

    explicit CAppTC(ui::WindowSystem& system);

    // Its row of the application family.
    [[nodiscard]] static const CAppFamilyMember& FamilyRow();

    // 1 the configuration does not allow the test, 2 the tap range, the direction or the phase
    // is not defined, 3 the missing transitions do not fit (which keeps Start off here).
    int CheckStartConditions() override;
    // The static values wait to be recorded (Start records them).
    [[nodiscard]] bool IsMeasuring() const override;
    // The instrument waits for the operator's tap change (Start forces the capture).
    [[nodiscard]] bool IsWaitingForTapChange() const;
    // The last run ended before its sequence was complete and can be resumed.
    [[nodiscard]] bool IsResumable() const { return m_bResumable != 0; }
    // Whether the next start resumes the stored sequence position.
    void SetSequenceStopFlag(bool resume);
    void SetCleaningTaps(bool cleaning) { m_bCleaningTaps = cleaning ? 1 : 0; }
    [[nodiscard]] bool IsCleaningTaps() const { return m_bCleaningTaps != 0; }
    // The instrument operates a tap changer of at least two taps on the tap-control winding.
    [[nodiscard]] bool IsTapChangerAvailable() const;

    // Key 1 forces the tap change the instrument waits for, key 2 resumes an unfinished run.
    [[nodiscard]] KeyFunction FunctionOfKey(int key) const override;
    // Nothing starts while the taps are cleaned.
    [[nodiscard]] bool IsKeyEnabled(int key, const KeyContext& context) const override;
    // The clean-taps key.
    void OnAppRequest(uint32_t message) override;

    // The transition shown or measured: its lower and upper tap and whether it runs upwards.
    [[nodiscard]] int GetLowerTap() const { return m_nLowerTap; }
    [[nodiscard]] int GetUpperTap() const { return m_nUpperTap; }
    [[nodiscard]] bool IsDirectionUp() const { return m_bDirectionUp != 0; }
    [[nodiscard]] int GetMeasPhase() const { return m_nMeasPhase; }
    [[nodiscard]] int GetShownPhase() const { return m_nShownPhase; }

    // Whether the current has as good as stopped: the voltage over it then says nothing of the
    // winding's resistance.
    [[nodiscard]] static bool IsCurrentStopped(float current, float testCurrent);
    // Whether the captured change of phase p stopped the current: a diverter that opens the
    // winding instead of bridging the taps.
    [[nodiscard]] static bool IsInterrupted(const CTCRecord& record, int phase);

    // The quantity each view draws: the single-transition view's (0 voltage, 1 current,
    // 2 resistance) and the all-transitions view's (0 static resistance, 1 dynamic resistance,
    // 2 dynamic current, 3 dynamic voltage).
    [[nodiscard]] int GetSingleCurveKind() const { return m_nSingleCurveKind; }
    [[nodiscard]] int GetAllCurveKind() const { return m_nAllCurveKind; }
    [[nodiscard]] const CQMGraph& Graph() const { return m_graph; }
    // The position of a transition along the all-transitions view: upward transitions from the
    // i-th approachable tap at i, then the downward ones, from the highest tap at N - 1 on.
    [[nodiscard]] static int GetSequencePosition(const CTCRecord& record);
    // The tick label of a position: the name of the from tap of its transition.
    [[nodiscard]] static std::wstring FormatPositionLabel(float value);
    // Zoom mode shows the zoom buttons in place of the curve choice and the transition.
    [[nodiscard]] bool IsZoomMode() const { return m_bZoomMode != 0; }
    [[nodiscard]] int GetTimeZoom() const { return m_nTimeZoom; }
    [[nodiscard]] int GetYZoom() const { return m_nYZoom; }
    // The positions of the all-transitions view's zoom window, ascending.
    [[nodiscard]] const std::deque<int>& GetPositionWindow() const { return m_lstPositions; }

protected:
    // A start begins the sequence anew, a resume goes on from the stored position.
    void MarkResume(bool resume) override { SetSequenceStopFlag(resume); }

    // ---------------------------------------------------------------------------------------
    // The run (AppTCRun.cpp).
    bool PrepareStart(StartStep step) override;
    bool StartRun() override;
    void OnRunEnded() override;
    void FollowRunState(int runState) override;
    void OnProgress(bool changed) override;
    void NextStep() override;
    void RefreshLiveValues() override;

    // ---------------------------------------------------------------------------------------
    // The screen (AppTCScreen.cpp).
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;
    ui::CtlColor OnCtlColor(ui::Dc& dc, ui::Window& control) override;
    void OnNewTest(int kind) override;
    void OnDutChanged(uintptr_t what, intptr_t item) override;
    void OnDataChanged(uintptr_t what, intptr_t item) override;
    void OnViewModeChanged() override;
    void RefreshValues() override;
    void AfterBusyChanged() override;

private:
    // Which transition a pair of taps is measured in: from the lower to the upper tap, or back.
    enum class Direction { Up, Down };

    // The phase a run starts with, and the phase after `phase` among the selected ones (the
    // same phase when there is none after it).
    [[nodiscard]] static int FirstSelectedPhase();
    [[nodiscard]] static int NextSelectedPhase(int phase);
    // The pair and direction a run starts from; false when the tap range is not given.
    bool PrepareTransition(bool resume);
    // The operator confirms the tap changer's position, and with remote operation the
    // instrument brings it to the first tap; false when he does not go on or a move failed.
    bool PrepareTapChanger();
    // The transition's from and to tap by the running direction.
    [[nodiscard]] int FromTap() const { return m_bDirectionUp != 0 ? m_nLowerTap : m_nUpperTap; }
    [[nodiscard]] int ToTap() const { return m_bDirectionUp != 0 ? m_nUpperTap : m_nLowerTap; }
    // The description of phase p for the transition from `from` to `to`.
    [[nodiscard]] static std::wstring Description(int from, int to, int phase);
    // The store keeps the pair and the direction, so that a resume goes on from them.
    void KeepSequencePosition();
    void ToggleDirection();
    // The recording rule of the measuring state.
    void FollowMeasuring();
    void RecordStaticValues();
    // The captured change goes into the store with its curves.
    void TakeCapture();
    // The pending transition into its record, with the curves of the capture or without; false
    // when the store is full.
    bool StoreTransition(bool withCurves);
    // The next pair of the sequence, or its end (a stop is requested).
    void StepSequence();
    // A full store ends the run, resumable, with the store-full text.
    void StopOnFullStore();
    void EnterTcState(int state, const std::wstring& text, bool announce);
    void SetResumable(bool resumable);
    void CleanTaps();

    // --- The screen.
    // The controls are bound before the dialog is made.
    void BindControls();
    void SetupControls();
    void SetupGraph();
    void RefreshAll();
    [[nodiscard]] static bool IsConfigurationSupported();
    // The controls of the view mode; all hidden when the configuration does not allow the test.
    void LayoutView();
    // The static values of the shown transition before the change, or the live values.
    void ShowStoredValues();
    // A run that ended before its next change was taken shows the last change it took, not the
    // empty one it waited for.
    void ShowLastTransitionTaken();
    void ShowLiveValues();
    // At the start of a run: no values and no switching times, and with `clearGraph` no curves.
    void ClearRunDisplay(bool clearGraph);
    void ShowTestCurrent();
    void ShowRecordingMode();
    void ShowTemperatures();
    void ShowTapNames();
    void ShowPhaseText();
    void UpdateTapButtons();
    // The curves of the view shown, with their title on the curve button; in the
    // all-transitions view only those of the positions [first, last) of `window`.
    void ShowCurves(std::optional<std::pair<int, int>> window = std::nullopt);
    void LoadSingleCurves(int record);
    void LoadAllCurves(std::optional<std::pair<int, int>> window);
    void PlotTransition(const CTCRecord& record, int step,
                        std::optional<std::pair<int, int>> window);
    // Steps the shown transition up (+1) or down (-1) through the approachable taps.
    void StepShownTransition(int direction);
    // Keeps the shown pair on neighbouring approachable taps of the tap changer.
    void NormalizeTapPair();
    // The taps the shown pair may reach: the lowest and highest approachable tap.
    [[nodiscard]] static int LowestPairTap();
    [[nodiscard]] static int HighestPairTap();
    void ReverseShownTransition();
    void PickCurveKind();
    void PickTestCurrent();

    // --- The zoom (AppTCZoom.cpp).
    void ToggleZoomMode();
    // The zoom buttons' rules: the Y column in both views, the X row on the time axis of the
    // single-transition view or on the position window of the all-transitions view.
    void ZoomY(int controlId);
    void ZoomTime(int controlId);
    void ZoomPositions(int controlId);
    void ResetPositionWindow();
    // The curves of the position window, on its own X range and ticks.
    void ShowPositionWindow();
    // Both limits of an axis fixed at [low, high], the graph rescaled and drawn.
    void FixY(float low, float high);
    void FixTime(float low, float high);
    void UpdateZoomButtons();
    [[nodiscard]] static const ResultListTable& ListTable();
    [[nodiscard]] std::unique_ptr<CResultListStore> MakeListStore();

    int m_nLowerTap = 0;
    int m_nUpperTap = 1;
    uint8_t m_bDirectionUp = 1;
    int m_nMeasPhase = 0;
    int m_nShownPhase = 0;
    uint8_t m_bBeforeTaken = 0;
    uint8_t m_bAfterTaken = 0;
    uint8_t m_bGoingDown = 0;
    uint8_t m_bSequenceEnd = 0;
    uint8_t m_bRecordRequest = 0;
    uint8_t m_bRunStarted = 0;
    uint8_t m_bResumable = 0;
    uint8_t m_bCleaningTaps = 0;
    uint8_t m_bStoreFull = 0;
    // Polls until the probes are read again.
    int m_nTempCountdown = 0;
    // The from and to tap of the last transition the run stored.
    std::optional<std::pair<int, int>> m_lastTaken;
    // Whether the start being prepared resumes the stored position, and which start it is.
    bool m_bResuming = false;
    StartStep m_nextStart = StartStep::First;

    int m_nSingleCurveKind = 1;
    int m_nAllCurveKind = 2;
    uint8_t m_bZoomMode = 0;
    int m_nTimeZoom = 1;
    int m_nYZoom = 1;
    float m_fYDataMin = 0.0f;
    float m_fYDataMax = 0.0f;
    std::deque<int> m_lstPositions;
    int m_nFirstPosition = 0;
    int m_nLastPosition = 0;
    int m_nPositionCount = 0;

    CQMGraph m_graph;
    ui::Static m_recording;
    std::array<ui::Static, 4> m_values;
    ui::Static m_lowerTap;
    ui::Static m_upperTap;
    ui::Static m_arrow;
    ui::Static m_phaseText;
    ui::Static m_notAvailable;
    ui::Static m_refTemp;
    ui::Static m_actTemp;
    ui::Static m_listTitles;
    // The caption of the test current picker.
    ui::Static m_currentCaption;
    CMyButton m_stepUp;
    CMyButton m_stepDown;
    CMyButton m_curveChoice;
    CMyButton m_zoom;
    // 12028 to 12037: the X row, then the Y column.
    std::array<CMyButton, 10> m_zoomButtons;
    ui::ListView m_list;
    std::unique_ptr<CResultList> m_results;
    std::array<std::wstring, 5> m_astrRecording;
    std::wstring m_strRefFormat;
    std::wstring m_strActFormat;
};
