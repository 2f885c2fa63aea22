#include "editors/dut/DutDlgP5.h"

#include <string>

#include "editors/dut/DutP5Ids.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/ui/base/MessageIds.h"
#include "shell/popups/KeyboardDlg.h"
#include "testrecord/DataGlobals.h"

CDutDlgP5::CDutDlgP5(ui::WindowSystem& system) : CMyPage(system, kDialogId) {
    Bind(dut_p5_ids::kNotes, m_edNotes);
    OnMessage(WM_EDIT_RCLICK, [this](const ui::Message& m) {
        if (static_cast<int>(m.w) == dut_p5_ids::kNotes) {
            EditNotes();
        }
        return intptr_t{0};
    });
}

bool CDutDlgP5::OnInitDialog() {
    SetPopupStyle(*this);
    TranslateDialog(kDialogId, *this);
    LoadFromData();
    return false;
}

void CDutDlgP5::LoadFromData() {
    m_edNotes.SetText(theDutData->GetNotes());
}

void CDutDlgP5::StoreToData() {
    theDutData->SetNotes(m_edNotes.Text());
}

void CDutDlgP5::OnCommand(int controlId, int code, ui::WindowId) {
    if (controlId == dut_p5_ids::kNotes && code == ui::notify::kEditSetFocus) {
        EditNotes();
    }
}

void CDutDlgP5::EditNotes() {
    // The focus leaves the field first: when the keyboard closes it comes back to the page, not
    // to the field, so the keyboard does not open again by itself, while the next touch on the
    // field does open it.
    SetFocus();
    std::wstring text = m_edNotes.Text();
    CKeyboardDlg keyboard(*System());
    if (keyboard.Edit(CKeyboardDlg::Mode::Notes, Text(), text)) {
        m_edNotes.SetText(text);
    }
}
