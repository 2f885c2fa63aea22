/*
 * Holds a measurement error's box back until the run is over. OnError disables keys and notes the
 * request in m_bPending, OnTick polls the busy state and turns the note into a WM_SHOW_MEAS_ERROR
 * broadcast, and Show reads the error code only then and builds the box from the advice for it.
 */
#include "main/MeasErrorDisplay.h"

#include <string>

#include "apps/family/AppDialog.h"
#include "foundation/LangText.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasSystem.h"
#include "main/MainSoftKeys.h"
#include "platform/ui/core/WindowSystem.h"
#include "testrecord/DataGlobals.h"

void CMeasErrorDisplay::OnError(bool shown, const CAppDialog* active) {
    if (active != nullptr && theMeasStatus->IsBusy()) {
        m_keys.Enable(active->GetMember().keys.errorDisables, false);
    }
    // An error that asks for no box leaves an earlier request standing.
    if (shown) {
        m_bPending = true;
    }
}

void CMeasErrorDisplay::OnTick() {
    if (m_bPending && !theMeasStatus->IsBusy()) {
        // Cleared as the broadcast goes out, so several errors during one run give a single box
        // request.
        m_bPending = false;
        m_dialog.System()->Broadcast(WM_SHOW_MEAS_ERROR);
    }
}

void CMeasErrorDisplay::Show(CAppDialog* active) {
    const int code = theMeasSystem->GetMeasError();
    const MeasErrorAdvice advice =
        active != nullptr ? active->AdviseMeasError(code) : CommonMeasErrorAdvice(code);
    CMsgDlg box(&m_dialog);
    if (advice.rows.empty()) {
        (void)box.ShowMsgText(msgkind::kError, advice.text);
        return;
    }
    for (size_t row = 0; row < advice.rows.size(); ++row) {
        const AdviceRow& r = advice.rows[row];
        // The blank row keeps the gap between the two groups of advice.
        const std::wstring rowText = r.text != 0 ? LoadLangString(r.text) : L" ";
        box.SetApplyRow(static_cast<int>(row), rowText, r.applicable, !r.applicable, true);
    }
    int choice = 0;
    // The code read before the box opened is the one applied; the broadcast follows only when
    // ApplyErrorAdvice returns true.
    if (box.ShowSelect(msgkind::kSelect, advice.text, &choice) && active != nullptr &&
        active->ApplyErrorAdvice(code, choice)) {
        m_dialog.System()->Broadcast(WM_DATA_CHANGED, DATA_SETTINGS);
    }
}
