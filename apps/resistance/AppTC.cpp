/*
 * Ties the tap changer test into the application family: a constant row describes it, the
 * constructor hooks two window messages, and the rest decides whether a run may start and what the
 * soft keys do. The answers come mostly from the shared setup, device data and record store, so
 * they follow any change there. Cleaning depends on a flag: a request sets it, the message handler
 * needs it, and it blocks keys 1 and 3 until CleanTaps clears it.
 */
#include "apps/resistance/AppTC.h"

#include <cmath>

#include "foundation/LangText.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasSystem.h"
#include "testrecord/ConnectionTypes.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"

namespace {

constexpr unsigned kTextNoDirection = 3611;
constexpr unsigned kTextSingleTap = 3619;
constexpr unsigned kTextNoPhase = 3623;
constexpr unsigned kTextNoTapChanger = 3628;

constexpr int kMeasuring = 4;

constexpr int kPhases = 3;

// The taps of the tap-control winding; 0 without one.
int TapControlTaps() {
    // The range test comes first, so HasTapChanger and GetTapCount only see a winding index from 0
    // to 2.
    const int w = theSetupData->GetTapControlWinding();
    return w >= 0 && w < 3 && theDutData->HasTapChanger(w) ? theDutData->GetTapCount(w) : 0;
}

}  // namespace

namespace {

// Measuring with the static values recorded is 6; 7 and 8 are the tap change, 9 discharging.
constexpr UiStateMap kTapChangerStates{{UI_STANDBY, UI_ALARM, 2, 3, 4, 6, 9}};

constexpr std::array<AppRequest, 1> kTCRequests{{{WM_TC_CLEAN_TAPS}}};

// Its start check must find nothing to warn about: a tap range without room is refused.
constexpr AppKeyRow kTCKeys{
    .pfnRecordsByKey = KeyRecordsAlways,
    .key3 = kKeyCleanTaps,
    .views = kViewsWithPhaseCurves,
    .readyCodes = {0},
    .nextStepDisables = {1},
    .continueDisables = {1},
    .resume = ResumeStart::PauseKept,
    .remote = kStopOnlyRemote,
    .requests = kTCRequests,
};

// Its UI states 7 to 9 are the tap change and the discharge.
constexpr CAppFamilyMember kTCRow{APP_TC,
                                  &resources::kTCFrame,
                                  {StoreCount<theMeasDataTC>, TC_CAPACITY},
                                  kRunStatePollMs,
                                  {2, 9},
                                  kTapChangerStates,
                                  &CMeasSystem::UpdateRunStateTap,
                                  &CMeasSystem::IsStable,
                                  CatchUp::No,
                                  ErrorFlag::Always,
                                  kCommonExtras | FM_NEXT_STEP,
                                  kTCKeys,
                                  LiveRefresh::WholeRun};

}  // namespace

// Static, because the constructor hands the row to CAppDialog before any member of this class
// exists.
const CAppFamilyMember& CAppTC::FamilyRow() {
    return kTCRow;
}

CAppTC::CAppTC(ui::WindowSystem& system) : CAppDialog(system, FamilyRow()) {
    BindControls();
    // The operator's tap change is done: the capture is forced.
    OnMessage(WM_CONTINUE_SEQUENCE, [this](const ui::Message&) {
        if (IsActive()) {
            theMeasSystem->TriggerScope();
        }
        return intptr_t{0};
    });
    OnMessage(WM_TC_CLEAN_TAPS, [this](const ui::Message&) {
        // Without the flag from OnAppRequest the message does nothing. CleanTaps drops the flag at
        // its end, so a further message needs a new request.
        if (IsActive() && IsCleaningTaps()) {
            CleanTaps();
        }
        return intptr_t{0};
    });
}

bool CAppTC::IsCurrentStopped(float current, float testCurrent) {
    // A healthy diverter's transition resistors keep a fifth of the current or more flowing.
    constexpr float kStoppedShare = 0.05f;
    // Magnitudes are compared, so polarity does not matter: at 10 A a sample of -0.4 A counts as
    // stopped, one of 0.6 A does not. With a test current of 0 the strict comparison is never
    // true.
    return std::fabs(current) < kStoppedShare * std::fabs(testCurrent);
}

bool CAppTC::IsInterrupted(const CTCRecord& record, int phase) {
    // False here means that there is no curve to judge by, not that the current kept flowing.
    if (phase < 0 || phase >= kPhases || record.curveValid.at(static_cast<size_t>(phase)) == 0) {
        return false;
    }
    const TcCurve& curve = record.curve.at(static_cast<size_t>(phase));
    // A single sample below the limit is enough, however short the break.
    for (size_t j = 0; j < curve.Held(); ++j) {
        if (IsCurrentStopped(curve[j].current, record.testCurrent)) {
            return true;
        }
    }
    return false;
}

bool CAppTC::IsMeasuring() const {
    return GetUiState() == kMeasuring;
}

bool CAppTC::IsWaitingForTapChange() const {
    return GetUiState() == TC_WAITING_FOR_TAP_CHANGE;
}

// The flag lives in the store; PrepareStart reads it at the first step of a run and clears it, so
// it holds for one start.
void CAppTC::SetSequenceStopFlag(bool resume) {
    theMeasDataTC->SetResumeFlag(resume ? 1 : 0);
}

bool CAppTC::IsTapChangerAvailable() const {
    return theSetupData->GetRemoteControlled() != 0 && TapControlTaps() >= 2;
}

// The first failing check decides the hint, so the later ones can rely on at least two taps and a
// chosen direction.
int CAppTC::CheckStartConditions() {
    const CDutData& dut = *theDutData;
    CSetupData& setup = *theSetupData;
    const int w = setup.GetTapControlWinding();
    const int taps = TapControlTaps();
    const bool up = setup.GetTcTapsUp() != 0;
    const bool down = setup.GetTcTapsDown() != 0;
    if (taps < 2) {
        return ShowStartHint(START_NO_TAP, LoadLangString(kTextNoTapChanger));
    }
    if (!up && !down) {
        return ShowStartHint(START_NO_TAP, LoadLangString(kTextNoDirection));
    }
    if (!dut.IsThreePhaseDut()) {
        // A single phase needs no choice.
        setup.SetTcPhase(1, 0);
    } else {
        bool anyPhase = false;
        for (int p = 0; p < kPhases; ++p) {
            anyPhase = anyPhase || setup.GetTcPhase(p) != 0;
        }
        if (!anyPhase) {
            return ShowStartHint(START_NO_TAP, LoadLangString(kTextNoPhase));
        }
    }
    // A range that begins and ends at the same tap holds no pair to switch between.
    if (setup.GetAllTapsFrom() == setup.GetAllTapsTo()) {
        return ShowStartHint(START_NO_TAP, LoadLangString(kTextSingleTap));
    }
    // Five taps in both directions plan 2 * (5 - 1) = 8 transitions; with 3 of them counted in the
    // store, room for 5 more is needed.
    const int planned = (up && down ? 2 : 1) * (taps - 1);
    const int missing = planned - theMeasDataTC->CountTransitions(w, up, down);
    if (missing > 0 && !HasRoomFor(missing)) {
        return ShowStartHint(START_NO_SPACE);
    }
    if (dut.GetConnection(0) == CONNECTION_ARBITRARY || w < 0 || w > 2) {
        return ShowStartHint(START_NO_WINDING, {});
    }
    return ShowStartHint(START_READY);
}

// --- The soft keys.

KeyFunction CAppTC::FunctionOfKey(int key) const {
    if (key == 1 && IsWaitingForTapChange()) {
        return kKeyContinueSequence;
    }
    if (key == 2) {
        return IsResumable() ? kKeyResume : kKeyStop;
    }
    return CAppDialog::FunctionOfKey(key);
}

bool CAppTC::IsKeyEnabled(int key, const KeyContext& context) const {
    switch (key) {
        case 1:
            return !IsCleaningTaps() && CAppDialog::IsKeyEnabled(key, context);
        case 2:
            // In a run the key stops it, until the stop has been requested; outside a run it only
            // works when there is something to resume. An error disables it either way.
            return !context.error && (context.busy ? !context.aborted : IsResumable());
        case 3:
            return context.ready && !IsCleaningTaps() && IsTapChangerAvailable();
        default:
            return CAppDialog::IsKeyEnabled(key, context);
    }
}

void CAppTC::OnAppRequest(uint32_t message) {
    if (message == WM_TC_CLEAN_TAPS) {
        SetCleaningTaps(true);
    }
}
