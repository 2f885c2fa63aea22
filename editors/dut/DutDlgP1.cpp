/*
 * Shows and edits four identity texts of the device under test, driven by one table that ties each
 * field to its caption and to the getter and setter of the definition. Loading, storing and
 * opening the keyboard all walk that table. Touches and right presses lead to EditField(), which
 * changes the text on the page; the definition itself changes in StoreToData().
 */
#include "editors/dut/DutDlgP1.h"

#include <string>
#include <string_view>

#include "editors/dut/DutFields.h"
#include "editors/dut/DutP1Ids.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/ui/base/MessageIds.h"
#include "testrecord/DataGlobals.h"

namespace {

// The identity texts, each field with its caption, in the order they are stored.
struct IdentityField {
    int field;
    int caption;
    // Pointers to member functions of CDutData, called on theDutData, so one loop can serve the
    // four texts.
    std::wstring (CDutData::*get)() const;
    void (CDutData::*set)(std::wstring_view);
};
// The position in this table is also the index into m_edFields and m_lblCaptions. A new entry
// needs both arrays in the header to grow with it.
constexpr std::array<IdentityField, 4> kFields = {{
    {dut_p1_ids::kType, dut_p1_ids::kTypeCaption, &CDutData::GetType, &CDutData::SetType},
    {dut_p1_ids::kSerialNumber, dut_p1_ids::kSerialCaption, &CDutData::GetSerialNumber,
     &CDutData::SetSerialNumber},
    {dut_p1_ids::kOltcSerialNumber, dut_p1_ids::kOltcSerialCaption, &CDutData::GetOltcSerialNumber,
     &CDutData::SetOltcSerialNumber},
    {dut_p1_ids::kOltcDriverNumber, dut_p1_ids::kOltcDriverCaption, &CDutData::GetOltcDriverNumber,
     &CDutData::SetOltcDriverNumber},
}};
constexpr std::array<int, 2> kGroups = {20301, 20306};

}  // namespace

CDutDlgP1::CDutDlgP1(ui::WindowSystem& system) : CMyPage(system, kDialogId) {
    for (size_t i = 0; i < kFields.size(); ++i) {
        Bind(kFields[i].field, m_edFields[i]);
        Bind(kFields[i].caption, m_lblCaptions[i]);
    }
    // A right press on a field or its caption opens the keyboard as a touch does.
    for (const uint32_t id : {WM_EDIT_RCLICK, WM_LABEL_RCLICK}) {
        // The message carries the id of the pressed control in m.w. Field and caption both lead to
        // the field's id, and an id outside the table opens nothing.
        OnMessage(id, [this](const ui::Message& m) {
            for (const IdentityField& f : kFields) {
                if (static_cast<int>(m.w) == f.field || static_cast<int>(m.w) == f.caption) {
                    EditField(f.field);
                }
            }
            return intptr_t{0};
        });
    }
}

bool CDutDlgP1::OnInitDialog() {
    SetPopupStyle(*this);
    TranslateDialog(kDialogId, *this);
    for (const int group : kGroups) {
        if (ui::Window* box = FindDescendant(group)) {
            box->SetFont(g_aFont20[1]);
            // Puts the group box behind the fields it frames, so that it does not cover them.
            box->Lower();
        }
    }
    for (CMyLabel& caption : m_lblCaptions) {
        caption.SetFont(g_aFont20[1]);
    }
    LoadFromData();
    return false;
}

void CDutDlgP1::LoadFromData() {
    for (const IdentityField& f : kFields) {
        if (ui::Window* field = FindDescendant(f.field)) {
            field->SetText(((*theDutData).*f.get)());
        }
    }
}

// Writes each text back whether it was edited or not. A field that is not found is skipped, and
// its stored text stays.
void CDutDlgP1::StoreToData() {
    for (const IdentityField& f : kFields) {
        if (const ui::Window* field = FindDescendant(f.field)) {
            ((*theDutData).*f.set)(field->Text());
        }
    }
}

// The two controls report a touch differently: a field by gaining the focus, a caption by a click.
void CDutDlgP1::OnCommand(int controlId, int code, ui::WindowId) {
    for (const IdentityField& f : kFields) {
        if ((controlId == f.field && code == ui::notify::kEditSetFocus) ||
            (controlId == f.caption && code == ui::notify::kClicked)) {
            EditField(f.field);
        }
    }
}

void CDutDlgP1::EditField(int fieldId) {
    // Away from the field first, so that the next touch on it opens the keyboard again.
    SetFocus();
    for (const IdentityField& f : kFields) {
        if (f.field == fieldId) {
            if (ui::Window* field = FindDescendant(f.field)) {
                // The keyboard works on the field itself, so a Cancel of the dialog leaves the
                // definition's text as it was.
                EditTextByKeyboard(*this, *field, CKeyboardDlg::Mode::Line, f.caption);
            }
        }
    }
}
