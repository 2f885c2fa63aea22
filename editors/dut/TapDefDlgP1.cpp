/*
 * Turns a few operator choices into changes of the dialog's tap table. The position count and the
 * bottom tap number are held in BoundedInt values; a step button or the keypad changes the value,
 * UpdateSpinValue writes it to its field, and the field's change notification in OnCommand then
 * adjusts or renames the table rows. The nominal and intermediate choices live in the check states
 * of the buttons, which the container queries when it marks and names rows. LoadFromData
 * suppresses the change notifications, so showing the stored definition leaves the table alone.
 */
#include "editors/dut/TapDefDlgP1.h"

#include "editors/dut/TapDefDlg.h"
#include "editors/dut/TapDefP1Ids.h"
#include "foundation/LangText.h"
#include "foundation/NumberText.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiGlobals.h"
#include "platform/base/Format.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/controls/Button.h"
#include "shell/popups/KeyboardNrDlg.h"
#include "testrecord/DataGlobals.h"

namespace {

constexpr uint16_t kBitmapUp = 2220;
constexpr uint16_t kBitmapDown = 2221;

constexpr unsigned kTextMinPositions = 3017;

// The step buttons in the order of m_btnSteps: up, down of the positions, up, down of the
// bottom tap.
constexpr std::array<int, 4> kStepButtons = {
    tap_def_p1_ids::kPositionsUp, tap_def_p1_ids::kPositionsDown, tap_def_p1_ids::kBottomUp,
    tap_def_p1_ids::kBottomDown};

// Locked by results: the number of positions and the nominal taps by every application that
// measures on the taps, the nominal and intermediate choices by turns ratio.
constexpr CMyPage::CtrlMask kLocks[] = {
    {20901, 27}, {20902, 27}, {20904, 27}, {20903, 27}, {20909, 27}, {20910, 27}, {20911, 27},
    {20909, 8},  {20910, 8},  {20911, 8},  {20912, 8},  {20913, 8},  {20914, 8},
};

}  // namespace

CTapDefDlgP1::CTapDefDlgP1(ui::WindowSystem& system, CTapDefDlg& container)
    : CMyPage(system, kDialogId), m_container(container) {
    for (size_t i = 0; i < kStepButtons.size(); ++i) {
        Bind(kStepButtons[i], m_btnSteps[i]);
    }
}

bool CTapDefDlgP1::OnInitDialog() {
    SetPopupStyle(*this);
    TranslateDialog(kDialogId, *this);
    LayoutControls();
    LoadFromData();
    return false;
}

void CTapDefDlgP1::LayoutControls() {
    for (const int id : {tap_def_p1_ids::kPositionsCaption, tap_def_p1_ids::kBottomCaption,
                         tap_def_p1_ids::kNominalGroup, tap_def_p1_ids::kIntermediateGroup}) {
        if (ui::Window* control = FindDescendant(id)) {
            control->SetFont(g_aFont20[1]);
        }
    }
    for (const int group : {tap_def_p1_ids::kNominalGroup, tap_def_p1_ids::kIntermediateGroup}) {
        if (ui::Window* box = FindDescendant(group)) {
            // The group boxes go to the back so that they do not cover the buttons placed inside
            // them.
            box->Lower();
        }
    }
    for (size_t i = 0; i < kStepButtons.size(); ++i) {
        m_btnSteps[i].SetLook(1, 0, 0, 0, 0, 0, i % 2 == 0 ? kBitmapUp : kBitmapDown, 2,
                              CMyButton::kMarginNotSet, CMyButton::kMarginNotSet, 0);
    }
}

// Shows the stored definition, not the state of the table. The table is filled separately by the
// dialog from the same data.
void CTapDefDlgP1::LoadFromData() {
    // Writing the fields raises kEditChange. Without this flag OnCommand would add, remove or
    // rename rows while the page is still being loaded.
    m_bLoading = true;
    const int w = m_container.GetWinding();
    if (theDutData->HasTapChanger(w)) {
        m_positions.value = theDutData->GetTapCount(w);
        m_bottomTap.value = TextToInt(theDutData->GetTapName(w, 0));
        // Any stored count other than 1 is shown as three nominal taps.
        const bool one = theDutData->GetNominalTapCount(w) == 1;
        SetChecked(tap_def_p1_ids::kOneNominal, one);
        SetChecked(tap_def_p1_ids::kThreeNominal, !one);
        EnableIntermediate(!one);
        SetChecked(tap_def_p1_ids::kContNaming, theDutData->HasContinuousTapNaming(w));
        SetChecked(tap_def_p1_ids::kApproachable, theDutData->AreAllTapsApproachable(w));
    } else {
        // One position until the operator gives more (OK asks for two at least).
        m_positions.value = 1;
        m_bottomTap.value = 1;
        SetChecked(tap_def_p1_ids::kOneNominal, true);
        SetChecked(tap_def_p1_ids::kThreeNominal, false);
        EnableIntermediate(false);
        SetChecked(tap_def_p1_ids::kContNaming, true);
        SetChecked(tap_def_p1_ids::kApproachable, true);
    }
    UpdateSpinValue(SPIN_POSITIONS);
    UpdateSpinValue(SPIN_BOTTOM);
    // Comes after EnableIntermediate and UpdateSpinValue, which set enabled states themselves and
    // would otherwise switch locked controls on again.
    LockControlsWithResults(kLocks);
    m_bLoading = false;
}

// The upper limit needs no check here, since Step and the keypad keep to it. A value below the
// minimum can only come from loading.
bool CTapDefDlgP1::Validate() {
    if (m_positions.value >= m_positions.minimum) {
        return true;
    }
    CMsgDlg(this).ShowMsgText(
        msgkind::kError, plat::Sprintf(LoadLangString(kTextMinPositions), m_positions.minimum));
    return false;
}

bool CTapDefDlgP1::IsOneNominal() const {
    return IsChecked(tap_def_p1_ids::kOneNominal);
}

bool CTapDefDlgP1::IsThreeNominal() const {
    return IsChecked(tap_def_p1_ids::kThreeNominal);
}

bool CTapDefDlgP1::IsContNaming() const {
    return IsChecked(tap_def_p1_ids::kContNaming);
}

bool CTapDefDlgP1::IsApproachable() const {
    return IsChecked(tap_def_p1_ids::kApproachable);
}

bool CTapDefDlgP1::IsChecked(int controlId) const {
    // The cast does not check the type, so the id must belong to a button. A control that is not
    // found reads as unchecked.
    const auto* button = static_cast<const ui::Button*>(FindDescendant(controlId));
    return button != nullptr && button->GetCheck() == ui::CheckState::Checked;
}

void CTapDefDlgP1::SetChecked(int controlId, bool checked) {
    if (auto* button = static_cast<ui::Button*>(FindDescendant(controlId))) {
        button->SetCheck(checked ? ui::CheckState::Checked : ui::CheckState::Unchecked);
    }
}

// Continuous naming and approachability concern the positions beside the nominal one, which exist
// with three nominal taps alone. The check states are kept while the controls are disabled.
void CTapDefDlgP1::EnableIntermediate(bool enabled) {
    for (const int id : {tap_def_p1_ids::kIntermediateGroup, tap_def_p1_ids::kContNaming,
                         tap_def_p1_ids::kApproachable}) {
        if (ui::Window* control = FindDescendant(id)) {
            control->SetEnabled(enabled);
        }
    }
}

void CTapDefDlgP1::Step(Spin spin, int delta) {
    BoundedInt& v = Value(spin);
    // Testing the present value is enough because the callers pass 1 or -1: from 49 a step reaches
    // 50, and at 50 nothing is added.
    if ((delta > 0 && v.value < v.maximum) || (delta < 0 && v.value > v.minimum)) {
        v.value += delta;
    }
    UpdateSpinValue(spin);
}

// Expects the new value to be in place already. Setting the text leads through OnCommand to
// OnChangePositions or RenameTaps, and these read the value, not the text.
void CTapDefDlgP1::UpdateSpinValue(Spin spin) {
    const BoundedInt& v = Value(spin);
    const size_t up = spin == SPIN_POSITIONS ? 0 : 2;
    m_btnSteps[up].SetEnabled(v.value < v.maximum);
    m_btnSteps[up + 1].SetEnabled(v.value > v.minimum);
    if (ui::Window* field = FindDescendant(spin == SPIN_POSITIONS ? tap_def_p1_ids::kPositions
                                                                  : tap_def_p1_ids::kBottom)) {
        field->SetText(IntToText(v.value));
    }
}

void CTapDefDlgP1::EditSpinValue(Spin spin) {
    const ui::Window* caption =
        FindDescendant(spin == SPIN_POSITIONS ? tap_def_p1_ids::kPositionsCaption
                                              : tap_def_p1_ids::kBottomCaption);
    BoundedInt& v = Value(spin);
    // The keypad works on a copy, so a cancelled entry leaves the value, the field and the table
    // as they were.
    int value = v.value;
    CKeyboardNrDlg keypad(*System());
    if (keypad.EditInt(caption != nullptr ? caption->Text() : std::wstring(), value, v.minimum,
                       v.maximum, {}, 0)) {
        v.value = value;
        UpdateSpinValue(spin);
    }
}

// Compares with the actual rows, so writing the same count again changes nothing. With 5 rows, a
// count of 7 appends two at the end and a count of 3 removes the last two; the remaining rows keep
// their names, markers and voltages.
void CTapDefDlgP1::OnChangePositions() {
    const int rows = m_container.GetRowCount();
    const int wanted = m_positions.value;
    if (wanted > rows) {
        m_container.AppendRows(wanted - rows);
    } else if (rows > wanted) {
        m_container.RemoveLastRows(rows - wanted);
    }
    // The row count decides whether the scroll bar needs room, so the widths are checked after a
    // change.
    if (wanted != rows) {
        m_container.AdjustColumnWidths();
    }
}

void CTapDefDlgP1::OnNominalCount(bool three) {
    SetFocus();
    EnableIntermediate(three);
    // The nominal row stays where it is and is marked again, which adds or clears the extra
    // markers beside it. The container reads the button states for this, not the parameter.
    // Without a nominal row there is nothing to mark or rename yet.
    const int row = m_container.FindNominalRow();
    if (row >= 0) {
        m_container.SetNominalRow(row);
        m_container.RenameTaps();
    }
}

void CTapDefDlgP1::OnCommand(int controlId, int code, ui::WindowId) {
    if (code == ui::notify::kEditChange) {
        if (m_bLoading) {
            return;
        }
        if (controlId == tap_def_p1_ids::kPositions) {
            OnChangePositions();
        } else if (controlId == tap_def_p1_ids::kBottom) {
            m_container.RenameTaps();
        }
        return;
    }
    if (code == ui::notify::kEditSetFocus) {
        if (controlId == tap_def_p1_ids::kPositions || controlId == tap_def_p1_ids::kBottom) {
            // Focus goes back to the page before the keypad opens, so the field is not left in
            // editing state and the next click on it raises the notification again.
            SetFocus();
            EditSpinValue(controlId == tap_def_p1_ids::kPositions ? SPIN_POSITIONS : SPIN_BOTTOM);
        }
        return;
    }
    if (code != ui::notify::kClicked) {
        return;
    }
    switch (controlId) {
        case tap_def_p1_ids::kPositionsUp:
            Step(SPIN_POSITIONS, 1);
            break;
        case tap_def_p1_ids::kPositionsDown:
            Step(SPIN_POSITIONS, -1);
            break;
        case tap_def_p1_ids::kBottomUp:
            Step(SPIN_BOTTOM, 1);
            break;
        case tap_def_p1_ids::kBottomDown:
            Step(SPIN_BOTTOM, -1);
            break;
        case tap_def_p1_ids::kPositionsCaption:
        case tap_def_p1_ids::kBottomCaption:
            if (ui::Window* field = FindDescendant(controlId == tap_def_p1_ids::kPositionsCaption
                                                       ? tap_def_p1_ids::kPositions
                                                       : tap_def_p1_ids::kBottom);
                field != nullptr && field->IsEnabled()) {
                // Giving the field the focus opens its keypad through the kEditSetFocus branch
                // above, so a click on the caption acts like one on the field.
                field->SetFocus();
            }
            break;
        case tap_def_p1_ids::kOneNominal:
            OnNominalCount(false);
            break;
        case tap_def_p1_ids::kThreeNominal:
            OnNominalCount(true);
            break;
        case tap_def_p1_ids::kContNaming:
            // Naming does not affect the markers, so new names are sufficient here.
            m_container.RenameTaps();
            break;
        case tap_def_p1_ids::kApproachable:
            // Changes the extra rows between the approachable and the skipped marker. The names
            // stay valid, because IsExtraNominalRow accepts both types.
            if (const int row = m_container.FindNominalRow(); row >= 0) {
                m_container.SetNominalRow(row);
            }
            break;
        default:
            break;
    }
}
