// The turns ratio run: routes, actual taps, tap sequences, the request to the measurement
// system, the phase-by-phase follow-up and the stored result.
#include "apps/ratio/AppTR.h"

int CAppTR::MapConnectionToColumn(int code) {
    return 0;
}

bool CAppTR::StartRun() {
    return false;
}

bool CAppTR::StartRun(bool arbitrary) {
    return false;
}

bool CAppTR::EnsureActualTaps() {
    return false;
}

void CAppTR::ChooseSequenceDirection() {}

bool CAppTR::StartSequenceStep(bool arbitrary, bool first) {
    return false;
}

bool CAppTR::DriveTapToSequenceTap() {
    return false;
}

bool CAppTR::StartMeasurement(bool arbitrary) {
    return false;
}

void CAppTR::SetupConnections() {}

bool CAppTR::StoreRecord() {
    return false;
}

void CAppTR::ShowLiveValues() {}

bool CAppTR::IsSequenceRun() {
    return false;
}

bool CAppTR::StoreResult() {
    return StoreRecord();
}

void CAppTR::RefreshLiveValues() {
    ShowLiveValues();
}

void CAppTR::OnStateEntered(int uiState) {}

void CAppTR::OnProgress(bool changed) {}

bool CAppTR::StartNextSequenceStep() {
    return false;
}

void CAppTR::NextStep() {}
