/*
 * Describes the temperature rise application to the family, binds its controls and decides what
 * its soft keys do. The family row carries the poll period, the key rules and the remote keys; the
 * constructor adds the message handlers and the test for a run that is still opening. The step
 * state from GetUiState selects the function of key 1. The shown data set and the resume flag live
 * in the global result store, so keys, screen and run share one index, and changing it changes
 * what the next run records into.
 */
#include "apps/resistance/AppRis.h"

#include "apps/resistance/AppRisIds.h"
#include "foundation/BoardServices.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "platform/base/DataRoot.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"

namespace {

constexpr int kDataSetEmpty = 5;

}  // namespace

namespace {

// The temperature rise samples probes, not a run of the instrument.
constexpr uint32_t kRisPollMs = 200;

// OnAppRequest moves the index for these two; the handler the constructor sets for the same
// messages is OnDataSetChanged.
constexpr std::array<AppRequest, 2> kRisRequests{{{WM_RIS_PREV_DATASET}, {WM_RIS_NEXT_DATASET}}};
// The data set a remote hand-over chose.
constexpr std::array<uint32_t, 1> kRisKeyRefreshes{WM_RIS_DATASET_CHANGED};

// Key 1 starts, ends a heating step early or goes on after a waiting one; key 2 resumes; key 3
// stops.
constexpr std::array<RemoteKeyRow, 5> kRisRemote{{
    {WM_REMOTE_MEAS_START, 1, kKeyBmpStart, {WM_REMOTE_MODE_CHANGED, WM_START_REQUEST}},
    {WM_REMOTE_MEAS_START, 1, kKeyBmpContinue, {WM_CONTINUE_SEQUENCE}},
    {WM_REMOTE_MEAS_START, 1, kKeyBmpNext, {WM_NEXT_STEP}},
    {WM_REMOTE_MEAS_CONTINUE, 2, kKeyBmpResume, {WM_RESUME_MEASUREMENT}},
    {WM_REMOTE_MEAS_STOP, 3, kKeyBmpStop, {WM_STOP_REQUEST}},
}};

constexpr AppKeyRow kRisKeys{
    .key3 = kKeyStopOnKey3,
    .sideKeys = SideKeys::DataSets,
    .lock = LockCheck::No,
    .nextStepDisables = {1},
    .continueDisables = {1},
    .resume = ResumeStart::PauseCleared,
    .remote = kRisRemote,
    .requests = kRisRequests,
    .keyRefreshes = kRisKeyRefreshes,
    .setupWhileBusy = SetupWhileBusy::ReadOnly,
    .setupTitles = kRiseAndHeatRun,
};

// Its stop window counts its own step states.
constexpr CAppFamilyMember kRisRow{APP_RIS,
                                   &resources::kRisFrame,
                                   {StoreCount<theMeasDataRis>, RIS_DATA_SETS},
                                   kRisPollMs,
                                   {1, 7},
                                   kFamilyStates,
                                   nullptr,
                                   nullptr,
                                   CatchUp::No,
                                   ErrorFlag::Always,
                                   FM_VIEW_MODE_CHANGED | FM_NEXT_STEP,
                                   kRisKeys,
                                   LiveRefresh::Measuring,
                                   // The finished temperature rise goes on in the heat run.
                                   APP_HR};

}  // namespace

const CAppFamilyMember& CAppRis::FamilyRow() {
    return kRisRow;
}

CAppRis::CAppRis(ui::WindowSystem& system) : CAppDialog(system, FamilyRow()) {
    for (size_t i = 0; i < kRows; ++i) {
        Bind(ris_ids::kRowLabels.at(i), m_rowLabels.at(i));
        Bind(ris_ids::kValues.at(i), m_values.at(i));
    }
    // Gradients and marks have a count of their own, apart from the temperature rows, hence the
    // second loop.
    for (size_t k = 0; k < RIS_GRADIENTS; ++k) {
        Bind(ris_ids::kGradients.at(k), m_gradients.at(k));
        Bind(ris_ids::kMarks.at(k), m_marks.at(k));
    }
    Bind(ris_ids::kTempHeading, m_tempHeading);
    Bind(ris_ids::kGradientHeading, m_gradientHeading);
    Bind(ris_ids::kBlankBar, m_blankBar);
    Bind(ris_ids::kListHeadings, m_listHeadings);
    Bind(ris_ids::kList, m_list);
    Bind(ris_ids::kGraph, m_graph);
    // The path is set only when the sound file resolves; otherwise it stays empty.
    if (const auto wave = plat::TheDataRoot().Resolve(GetModuleFolder() + L"\\Phase1.wav")) {
        m_wavePath = *wave;
    }
    // Wraps a member function as a message handler that does nothing while the application is
    // inactive. The inner lambda copies the pointers, so it stays valid after the constructor has
    // returned.
    const auto whenActive = [this](void (CAppRis::*handler)()) {
        return [this, handler](const ui::Message&) -> intptr_t {
            if (IsActive()) {
                (this->*handler)();
            }
            return 0;
        };
    };
    OnMessage(WM_CONTINUE_SEQUENCE, whenActive(&CAppRis::OnContinue));
    for (const uint32_t message :
         {WM_RIS_PREV_DATASET, WM_RIS_NEXT_DATASET, WM_RIS_DATASET_CHANGED}) {
        OnMessage(message, whenActive(&CAppRis::OnDataSetChanged));
    }
    // Passed as a function, so the step state is looked at each time the family asks, not once
    // here.
    OpensRunWhile([this] { return IsOpeningStep(); });
}

bool CAppRis::IsOpeningStep() const {
    switch (GetUiState()) {
        case STEP_1_INIT:
        case STEP_1_RESUME:
            return true;
        case STEP_1_WAITING:
            return m_bStep1DoneShown == 0;
        case STEP_2_WAITING:
            return m_bStep2DoneShown == 0;
        default:
            return false;
    }
}

// The range relies on the order of the step states: 3 to 7 count as running, while the two opening
// states 1 and 2 do not.
bool CAppRis::IsStepRunning() const {
    const int step = GetUiState();
    return step >= STEP_1 && step <= STEP_2_WAITING;
}

bool CAppRis::IsHeatingStep() const {
    const int step = GetUiState();
    return step == STEP_1 || step == STEP_1_STABLE || step == STEP_2;
}

bool CAppRis::IsWaitingStep() const {
    const int step = GetUiState();
    return step == STEP_1_WAITING || step == STEP_2_WAITING;
}

int CAppRis::CheckDataSetNotEmpty() const {
    return theMeasDataRis->GetSampleCount(GetDataSetIndex()) > 0 ? 0 : kDataSetEmpty;
}

void CAppRis::SetStepFlag(bool resume) {
    theMeasDataRis->m_bResume = resume ? 1 : 0;
}

int CAppRis::GetDataSetIndex() const {
    return theMeasDataRis->m_nDataSet;
}

int CAppRis::GetLastDataSetIndex() {
    return CMeasDataRis::GetMaxRecordIndex();
}

// Stops at the first data set instead of wrapping round: at index 0 the call changes nothing.
void CAppRis::PrevDataSet() {
    if (GetDataSetIndex() > GetFirstDataSetIndex()) {
        --theMeasDataRis->m_nDataSet;
    }
}

// Stops at the last data set in the same way, which keeps the index valid for the store.
void CAppRis::NextDataSet() {
    if (GetDataSetIndex() < GetLastDataSetIndex()) {
        ++theMeasDataRis->m_nDataSet;
    }
}

// --- The soft keys.

KeyFunction CAppRis::FunctionOfKey(int key) const {
    // Key 1 depends on the step: states 5 and 7 give the next step, states 3, 4 and 6 end the
    // heating early, and in the others the family decides. Key 2 means resume in every state;
    // IsKeyEnabled settles whether it can be pressed.
    if (key == 1 && IsWaitingStep()) {
        return kKeyNextStep;
    }
    if (key == 1 && IsHeatingStep()) {
        return kKeyContinueSequence;
    }
    return key == 2 ? kKeyResume : CAppDialog::FunctionOfKey(key);
}

// Resuming needs a ready instrument and a data set with samples. The data set keys are off while
// busy, because the run uses the same index, and at their end of the range: at index 0 key 4 is
// off.
bool CAppRis::IsKeyEnabled(int key, const KeyContext& context) const {
    switch (key) {
        case 2:
            return context.ready && CheckDataSetNotEmpty() == 0;
        case 4:
            return !context.busy && GetDataSetIndex() > GetFirstDataSetIndex();
        case 5:
            return !context.busy && GetDataSetIndex() < GetLastDataSetIndex();
        default:
            return CAppDialog::IsKeyEnabled(key, context);
    }
}

// Moves the index only and draws nothing; other messages are ignored.
void CAppRis::OnAppRequest(uint32_t message) {
    if (message == WM_RIS_PREV_DATASET) {
        PrevDataSet();
    } else if (message == WM_RIS_NEXT_DATASET) {
        NextDataSet();
    }
}
