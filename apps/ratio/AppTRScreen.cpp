// The turns ratio screen: the settings at the top, the connection diagram with its markers,
// the value rows and the drawn value table, the touch actions, and how the screen follows the
// family's messages.
#include "apps/ratio/AppTR.h"

int CAppTR::GetDiagramKind(int code) {
    return 0;
}

void CAppTR::Layout() {}
void CAppTR::TranslateTexts() {}
void CAppTR::RefreshAll() {}
void CAppTR::ShowSettings() {}
void CAppTR::ShowCurrentTaps() {}
void CAppTR::ShowRatedVoltages() {}
void CAppTR::ShowRecordingMode() {}
void CAppTR::ShowPhaseRows() {}
void CAppTR::UpdateSecondSideIcon() {}
void CAppTR::ShowConnectionTexts() {}
void CAppTR::ShowRatioValues(ValueMode mode, int phaseCounter) {}
void CAppTR::ShowStoredValues(int slot0, int slot1, int slot2, bool singlePhase) {}
void CAppTR::PlacePhaseMarkers(int phase, bool show) {}
void CAppTR::RefreshValues() {}
void CAppTR::ClearValues() {}
void CAppTR::AfterBusyChanged() {}
void CAppTR::OnNewTest(int kind) {
    CAppDialog::OnNewTest(kind);
}
void CAppTR::OnDutChanged(uintptr_t what, intptr_t item) {}
void CAppTR::OnDataChanged(uintptr_t what, intptr_t item) {}
void CAppTR::OnTapChanged(int winding) {}
void CAppTR::OnSecondWindingToggled() {}
void CAppTR::OnViewModeChanged() {}

bool CAppTR::OnInitDialog() {
    return CAppDialog::OnInitDialog();
}

void CAppTR::OnPaint(ui::Dc& dc) {}

ui::CtlColor CAppTR::OnCtlColor(ui::Dc& dc, ui::Window& control) {
    return CAppDialog::OnCtlColor(dc, control);
}

void CAppTR::OnLButtonDown(ui::Point p) {}
void CAppTR::OnRButtonDown(ui::Point p) {}
void CAppTR::OnCommand(int controlId, int code, ui::WindowId from) {}
void CAppTR::OnClickedVoltage() {}
void CAppTR::OnClickedRatedVoltage() {}
void CAppTR::DrawValueTable(ui::Dc& dc) {}
void CAppTR::DrawSpacerCell(ui::Dc& dc, int row) {}
void CAppTR::DrawPhaseCell(ui::Dc& dc, int row) {}
void CAppTR::DrawRatioCell(ui::Dc& dc, int row) {}
void CAppTR::DrawDeviationCell(ui::Dc& dc, int row) {}
void CAppTR::ShowRecordValues(int phase, int record, ValueMode mode) {}
void CAppTR::ClearPhaseRow(int phase) {}
