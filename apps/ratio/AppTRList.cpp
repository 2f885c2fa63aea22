// The turns ratio result list: one row per stored phase result, switchable columns, sorting
// by the first two headings, and the description edit and delete through the change/delete
// pop-up.
#include "apps/ratio/AppTR.h"

void CAppTR::InitList() {}
void CAppTR::RefreshList() {}
void CAppTR::RefreshListAndScroll() {}
void CAppTR::AdjustListColumns() {}

bool CAppTR::EditRecordDescription(int record) {
    return false;
}

void CAppTR::OnListClick(int item, int column) {}

intptr_t CAppTR::OnNotify(const ui::NotifyHeader& header) {
    return 0;
}
