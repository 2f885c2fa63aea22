/*
 * Calculates the voltages of the tap table from two entered values. Two modes share the same pair
 * of fields: nominal voltage with a step in volts or percent, or the voltages of the bottom and
 * top taps. Changing the mode swaps the captions and refills the fields from theDutData, while
 * editing a field changes just its text. OnBnClickedApply reads the fields, reduces either mode to
 * a first voltage and a signed step, and writes the cells of the container's table. The definition
 * itself is written later by the dialog's OK.
 */
#include "editors/dut/TapDefDlgP2.h"

#include "editors/dut/DutFields.h"
#include "editors/dut/TapDefDlg.h"
#include "editors/dut/TapDefP2Ids.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiGlobals.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/controls/Button.h"
#include "testrecord/DataGlobals.h"

namespace {

constexpr uint16_t kBitmapApply = 2222;
constexpr unsigned kTextNotCalculated = 3001;

// The step in volts, up to 10 kV; in percent of the nominal voltage, 0.1 to 10 %.
constexpr CFloatField kStepVoltsField{3109, 0.001f, 10000.0f,
                                      0,    5,      CFloatField::Units::MilliToKilo};
constexpr CFloatField kStepPercentField{3115, 0.1f, 10.0f, 4, 3, CFloatField::Units::None};

// The whole page is locked by turns-ratio results.
constexpr CMyPage::CtrlMask kTapDefDlgP2Locks[] = {
    {21001, 8}, {21002, 8}, {21003, 8}, {21004, 8}, {21005, 8}, {21006, 8},
    {21007, 8}, {21008, 8}, {21009, 8}, {21010, 8}, {21011, 8},
};

}  // namespace

CTapDefDlgP2::CTapDefDlgP2(ui::WindowSystem& system, CTapDefDlg& container)
    : CMyPage(system, kDialogId), m_container(container) {
    Bind(tap_def_p2_ids::kApply, m_btnApply);
}

bool CTapDefDlgP2::OnInitDialog() {
    SetPopupStyle(*this);
    TranslateDialog(kDialogId, *this);
    // Each caption control initially holds the wordings for both modes in one text. They must be
    // split off before OnBnClickedNominalStep, since that overwrites the control with the first
    // wording.
    if (const ui::Window* caption = FindDescendant(tap_def_p2_ids::kFirstCaption)) {
        SplitText(caption->Text(), m_strFirstCaptions, kPartSeparator);
    }
    if (const ui::Window* caption = FindDescendant(tap_def_p2_ids::kSecondCaption)) {
        SplitText(caption->Text(), m_strSecondCaptions, kPartSeparator);
    }
    LayoutControls();
    LoadFromData();
    // The page opens in nominal and step mode whatever was used before. The button is checked in
    // code, so its handler is called directly to set up captions and fields.
    Check(tap_def_p2_ids::kNominalStep, tap_def_p2_ids::kNominalStep, tap_def_p2_ids::kBottomTop);
    OnBnClickedNominalStep();
    return false;
}

void CTapDefDlgP2::LayoutControls() {
    for (const int id : {tap_def_p2_ids::kFirstCaption, tap_def_p2_ids::kSecondCaption}) {
        if (ui::Window* caption = FindDescendant(id)) {
            caption->SetFont(g_aFont20[1]);
        }
    }
    m_btnApply.SetLook(1, 0, 0, 0, 0, 0, kBitmapApply, 2, 10, 10, 0);
}

void CTapDefDlgP2::LoadFromData() {
    const int w = m_container.GetWinding();
    // The direction is taken from the stored voltages: if the first tap lies at or above the
    // nominal voltage, the voltage falls with rising tap position. A winding without a tap changer
    // starts with down.
    const bool down = !theDutData->HasTapChanger(w) ||
                      theDutData->GetFirstTapVoltage(w) >= theDutData->GetNominalVoltage(w);
    Check(down ? tap_def_p2_ids::kStepDown : tap_def_p2_ids::kStepUp, tap_def_p2_ids::kStepDown,
          tap_def_p2_ids::kStepUp);
    LockControlsWithResults(kTapDefDlgP2Locks);
}

bool CTapDefDlgP2::IsChecked(int controlId) const {
    const auto* button = static_cast<const ui::Button*>(FindDescendant(controlId));
    return button != nullptr && button->GetCheck() == ui::CheckState::Checked;
}

// Walks the ids from first to last, so the buttons of a group must have consecutive ids with
// nothing else in between.
void CTapDefDlgP2::Check(int controlId, int firstOfGroup, int lastOfGroup) {
    for (int id = firstOfGroup; id <= lastOfGroup; ++id) {
        if (auto* button = static_cast<ui::Button*>(FindDescendant(id))) {
            button->SetCheck(id == controlId ? ui::CheckState::Checked : ui::CheckState::Unchecked);
        }
    }
}

void CTapDefDlgP2::SetDlgText(int controlId, std::wstring_view text) {
    if (ui::Window* control = FindDescendant(controlId)) {
        control->SetText(text);
    }
}

std::wstring CTapDefDlgP2::DlgText(int controlId) const {
    const ui::Window* control = FindDescendant(controlId);
    return control != nullptr ? control->Text() : std::wstring();
}

void CTapDefDlgP2::OnBnClickedNominalStep() {
    SetFocus();
    const int w = m_container.GetWinding();
    SetDlgText(tap_def_p2_ids::kFirstCaption, m_strFirstCaptions[0]);
    SetDlgText(tap_def_p2_ids::kSecondCaption, m_strSecondCaptions[0]);
    // The id range from kStepVolts to kStepUp covers the unit and the direction choices, which
    // have a meaning in this mode alone.
    for (int id = tap_def_p2_ids::kStepVolts; id <= tap_def_p2_ids::kStepUp; ++id) {
        if (ui::Window* control = FindDescendant(id)) {
            control->SetEnabled(true);
        }
    }
    SetDlgText(tap_def_p2_ids::kFirstField, theDutData->FormatNominalVoltage(w));
    // An earlier choice of percent is kept when the operator returns to this mode. In other cases,
    // such as the first call with neither unit checked, volts is selected so that Apply has a
    // definite unit.
    if (!IsChecked(tap_def_p2_ids::kStepVolts) && IsChecked(tap_def_p2_ids::kStepPercent)) {
        SetDlgText(tap_def_p2_ids::kSecondField, theDutData->FormatTapStepPercent(w));
    } else {
        Check(tap_def_p2_ids::kStepVolts, tap_def_p2_ids::kStepVolts, tap_def_p2_ids::kStepPercent);
        SetDlgText(tap_def_p2_ids::kSecondField, theDutData->FormatTapStepVoltage(w));
    }
}

void CTapDefDlgP2::OnBnClickedBottomTop() {
    SetFocus();
    const int w = m_container.GetWinding();
    SetDlgText(tap_def_p2_ids::kFirstCaption, m_strFirstCaptions[1]);
    SetDlgText(tap_def_p2_ids::kSecondCaption, m_strSecondCaptions[1]);
    // The unit and direction choices are switched off because the step and its sign follow from
    // the two end voltages.
    for (int id = tap_def_p2_ids::kStepVolts; id <= tap_def_p2_ids::kStepUp; ++id) {
        if (ui::Window* control = FindDescendant(id)) {
            control->SetEnabled(false);
        }
    }
    SetDlgText(tap_def_p2_ids::kFirstField, theDutData->FormatFirstTapVoltage(w));
    SetDlgText(tap_def_p2_ids::kSecondField, theDutData->FormatLastTapVoltage(w));
}

void CTapDefDlgP2::EditVoltageField(int fieldId) {
    ui::Window* field = FindDescendant(fieldId);
    const ui::Window* caption =
        FindDescendant(fieldId == tap_def_p2_ids::kFirstField ? tap_def_p2_ids::kFirstCaption
                                                              : tap_def_p2_ids::kSecondCaption);
    if (field == nullptr || caption == nullptr) {
        return;
    }
    // The first field is a voltage in both modes. The second is a voltage for bottom and top,
    // otherwise a step in the selected unit, so its limits and format change with the buttons.
    const CFloatField& format =
        fieldId == tap_def_p2_ids::kFirstField || IsChecked(tap_def_p2_ids::kBottomTop)
            ? kVoltageField
        : IsChecked(tap_def_p2_ids::kStepPercent) ? kStepPercentField
                                                  : kStepVoltsField;
    std::wstring text = field->Text();
    if (EditFloatField(*this, caption->Text(), text, format)) {
        field->SetText(text);
    }
}

// Fills the voltages of the whole table, replacing what was typed there. The calculation either
// succeeds in full or shows a message and leaves the table untouched.
void CTapDefDlgP2::OnBnClickedApply() {
    const int n = m_container.GetRowCount();
    const bool single = m_container.IsSingleNominal();
    // The two positions beside the nominal one take the nominal voltage and add no step.
    const int m = single ? n : n - 2;
    const float firstValue = ReadFloatField(DlgText(tap_def_p2_ids::kFirstField), kVoltageField);
    float first = 0.0f;
    float step = 0.0f;
    // At least two distinct steps of the winding are needed; this also keeps the division by m - 1
    // below from dividing by zero.
    bool ok = m >= 2;
    if (ok && IsChecked(tap_def_p2_ids::kBottomTop)) {
        first = firstValue;
        // Five rows with one nominal tap, bottom 100 V and top 120 V give (120 - 100) / 4 = 5 V. A
        // top below the bottom gives a negative step.
        step = (ReadFloatField(DlgText(tap_def_p2_ids::kSecondField), kVoltageField) - first) /
               static_cast<float>(m - 1);
    } else if (ok) {
        const float nominal = firstValue;
        // 1.5 percent of 110000 V gives 1.5 * 0.01 * 110000 = 1650 V.
        step = IsChecked(tap_def_p2_ids::kStepVolts)
                   ? ReadFloatField(DlgText(tap_def_p2_ids::kSecondField), kStepVoltsField)
                   : ReadFloatField(DlgText(tap_def_p2_ids::kSecondField), kStepPercentField) *
                         0.01f * nominal;
        if (IsChecked(tap_def_p2_ids::kStepDown)) {
            step = -step;
        }
        const int row = m_container.FindNominalRow();
        // k is the number of steps from the first row to the nominal one; with three nominal taps
        // the extra row below it does not count. No nominal row gives a negative k and is refused,
        // as is a nominal first row with three taps.
        const int k = single ? row : row - 1;
        ok = k >= 0;
        // With 110000 V, a step of -1650 V and k = 4 the first tap gets 116600 V, and four steps
        // later the nominal voltage is reached again.
        first = nominal - static_cast<float>(k) * step;
    }
    if (!ok) {
        CMsgDlg(this).ShowMsg(msgkind::kError, kTextNotCalculated);
        return;
    }
    // c counts the steps, not the rows. With seven rows, row index 3 nominal, first 100 V and step
    // 5 V, the cells become 100, 105, 110, 110, 110, 115, 120: the row before the nominal one uses
    // c = 2 already, and the row after it uses c - 1 because c has moved on to 3.
    int c = 0;
    bool passedNominal = false;
    for (int i = 0; i < n; ++i) {
        if (!single && m_container.IsExtraNominalRow(i)) {
            m_container.SetVoltageCell(
                i, first + static_cast<float>(passedNominal ? c - 1 : c) * step);
            continue;
        }
        passedNominal = passedNominal || m_container.IsNominalRow(i);
        m_container.SetVoltageCell(i, first + static_cast<float>(c) * step);
        ++c;
    }
}

void CTapDefDlgP2::OnCommand(int controlId, int code, ui::WindowId) {
    if (code == ui::notify::kEditSetFocus &&
        (controlId == tap_def_p2_ids::kFirstField || controlId == tap_def_p2_ids::kSecondField)) {
        // Taking the focus off the field first lets a later click on it raise this notification
        // again.
        SetFocus();
        EditVoltageField(controlId);
        return;
    }
    if (code != ui::notify::kClicked) {
        return;
    }
    const int w = m_container.GetWinding();
    switch (controlId) {
        case tap_def_p2_ids::kNominalStep:
            OnBnClickedNominalStep();
            break;
        case tap_def_p2_ids::kBottomTop:
            OnBnClickedBottomTop();
            break;
        case tap_def_p2_ids::kStepVolts:
            // Switching the unit refills the field from the stored definition; a step typed before
            // is not converted.
            SetDlgText(tap_def_p2_ids::kSecondField, theDutData->FormatTapStepVoltage(w));
            break;
        case tap_def_p2_ids::kStepPercent:
            SetFocus();
            SetDlgText(tap_def_p2_ids::kSecondField, theDutData->FormatTapStepPercent(w));
            break;
        case tap_def_p2_ids::kFirstCaption:
        case tap_def_p2_ids::kSecondCaption:
            if (ui::Window* field = FindDescendant(controlId == tap_def_p2_ids::kFirstCaption
                                                       ? tap_def_p2_ids::kFirstField
                                                       : tap_def_p2_ids::kSecondField);
                field != nullptr && field->IsEnabled()) {
                // The focus leads to the kEditSetFocus branch above, which opens the editor for
                // the field.
                field->SetFocus();
            }
            break;
        case tap_def_p2_ids::kApply:
            OnBnClickedApply();
            break;
        default:
            break;
    }
}
