#include "apps/resistance/AppRis.h"

#include "foundation/ui/WindowMessages.h"
#include "testrecord/LiveTest.h"

namespace {

// Step states of the store.
constexpr int kStep1 = 3;
constexpr int kStep1Stable = 4;
constexpr int kStep1Waiting = 5;
constexpr int kStep2 = 6;
constexpr int kStep2Waiting = 7;

constexpr int kDataSetEmpty = 5;

}  // namespace

CAppRis::CAppRis(ui::WindowSystem& system) : CAppDialog(system, APP_RIS) {}

int CAppRis::GetUiState() const {
    return theMeasDataRis->m_nStepState;
}

bool CAppRis::IsStepRunning() const {
    const int step = GetUiState();
    return step >= kStep1 && step <= kStep2Waiting;
}

bool CAppRis::IsHeatingStep() const {
    const int step = GetUiState();
    return step == kStep1 || step == kStep1Stable || step == kStep2;
}

bool CAppRis::IsWaitingStep() const {
    const int step = GetUiState();
    return step == kStep1Waiting || step == kStep2Waiting;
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

void CAppRis::PrevDataSet() {
    if (GetDataSetIndex() > GetFirstDataSetIndex()) {
        --theMeasDataRis->m_nDataSet;
    }
}

void CAppRis::NextDataSet() {
    if (GetDataSetIndex() < GetLastDataSetIndex()) {
        ++theMeasDataRis->m_nDataSet;
    }
}

// --- The soft keys.

KeyFunction CAppRis::FunctionOfKey(int key) const {
    if (key == 1 && IsWaitingStep()) {
        return kKeyNextStep;
    }
    if (key == 1 && IsHeatingStep()) {
        return kKeyContinueSequence;
    }
    return key == 2 ? kKeyResume : CAppDialog::FunctionOfKey(key);
}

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

void CAppRis::OnAppRequest(uint32_t message) {
    if (message == WM_RIS_PREV_DATASET) {
        PrevDataSet();
    } else if (message == WM_RIS_NEXT_DATASET) {
        NextDataSet();
    }
}
