/*
 * Edits the tap changers, nominal voltages and rated powers of the windings, with one row of
 * controls per winding at consecutive ids. Which rows show depends on the windings in use and on
 * whether the definition has voltages and powers. Entries stay in the controls until
 * StoreToData(), with two exceptions: the rated-values box writes its flag at once, and the tap
 * definition dialog stores for itself and reports back through OnDutChanged(). The enclosing
 * dialog supplies the winding names as currently edited.
 */
#include "editors/dut/DutDlgP2.h"

#include <cmath>

#include "editors/dut/DutDlg.h"
#include "editors/dut/DutFields.h"
#include "editors/dut/DutP2Ids.h"
#include "editors/dut/TapDefDlg.h"
#include "foundation/LangText.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/base/Format.h"
#include "platform/base/NoCase.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/controls/Button.h"
#include "testrecord/DataGlobals.h"

namespace {

constexpr unsigned kTextNominalVoltage = 3121;
constexpr unsigned kTextRatedPower = 3621;
constexpr unsigned kTextUndefinedTapChangerWinding = 3011;
// The first value of the change notice that OnDutChanged() acts on; the second is then the
// winding. The enclosing dialog's own notice carries 2 and is ignored here.
constexpr uintptr_t kDutTapsStored = 3;

// The range summary of a winding without defined taps.
constexpr std::wstring_view kUndefinedRange = L"--";

// The tap changers' rows at y = 52, 102, 152.
constexpr int kTapRowTop = 52;
constexpr int kRowPitch = 50;

// Shown by winding: the mask is the winding's bit.
constexpr CMyPage::CtrlMask kWindingControls[] = {
    {20402, 1}, {20403, 2}, {20404, 4}, {20405, 1}, {20406, 2},
    {20407, 4}, {20408, 1}, {20409, 2}, {20410, 4},
};
// Shown only while the definition has voltages. 20425 has no counterpart for the other windings
// and follows winding 0, as 20426 does among the powers.
constexpr CMyPage::CtrlMask kVoltageControls[] = {
    {20412, 1}, {20413, 2}, {20414, 4}, {20415, 1}, {20416, 2}, {20417, 4}, {20425, 1},
};
constexpr CMyPage::CtrlMask kPowerControls[] = {
    {20427, 1},
    {20428, 2},
    {20429, 4},
    {20426, 1},
};
// Locked while results of these applications exist: the tap changers by everything measured
// on the windings' taps, the voltages and the rated-values box by turns ratio and short-circuit
// impedance, the powers by short-circuit impedance.
constexpr CMyPage::CtrlMask kLocks[] = {
    {20402, 91}, {20403, 91}, {20404, 91}, {20415, 72}, {20416, 72},
    {20417, 72}, {20423, 72}, {20427, 64}, {20428, 64}, {20429, 64},
};

// Bit w stands for winding w, to match the masks in the tables above. With windings 0 and 2 in use
// the result is 1 + 4 = 5, so controls with mask 1 or 4 show and those with mask 2 do not.
uint32_t UsedWindingBits() {
    uint32_t bits = 0;
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        if (theDutData->IsWindingUsed(w)) {
            bits |= 1u << w;
        }
    }
    return bits;
}

// Converts a winding number to an array index. It checks nothing: a negative number would become a
// huge index, so numbers from outside must be tested first, as SetWindingCaption() and
// OnDutChanged() do.
size_t Index(int winding) {
    return static_cast<size_t>(winding);
}

}  // namespace

CDutDlgP2::CDutDlgP2(ui::WindowSystem& system, CDutDlg& container)
    : CMyPage(system, kDialogId), m_container(container) {
    // The ids of each kind of control must be consecutive, as base + w gives the control of
    // winding w here and in the rest of the page.
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        Bind(dut_p2_ids::kTapDefine + w, m_btnTapDef[Index(w)]);
        Bind(dut_p2_ids::kRatingLabel + w, m_lblRating[Index(w)]);
        Bind(dut_p2_ids::kVoltage + w, m_edVoltage[Index(w)]);
        Bind(dut_p2_ids::kPower + w, m_edPower[Index(w)]);
    }
    // One handler serves both messages: a right press on a voltage field or on its label acts as a
    // touch on the field. Ids of other controls are ignored.
    const auto onVoltageRightPress = [this](const ui::Message& m) {
        const int id = static_cast<int>(m.w);
        for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
            if (id == dut_p2_ids::kVoltage + w || id == dut_p2_ids::kRatingLabel + w) {
                OnVoltageField(w);
            }
        }
        return intptr_t{0};
    };
    OnMessage(WM_EDIT_RCLICK, onVoltageRightPress);
    OnMessage(WM_LABEL_RCLICK, onVoltageRightPress);
}

bool CDutDlgP2::OnInitDialog() {
    SetPopupStyle(*this);
    TranslateDialog(kDialogId, *this);
    for (const int group : {dut_p2_ids::kTapGroup, dut_p2_ids::kRatingGroup}) {
        if (ui::Window* box = FindDescendant(group)) {
            box->SetFont(g_aFont20[1]);
        }
    }
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        m_btnTapDef[Index(w)].SetLook(1, 0, 0, 0, 0, 0, 2204, 2, 0, 0, 0);
    }
    LayoutControls();
    LoadFromData();
    return false;
}

void CDutDlgP2::LayoutControls() {
    // With voltages the tap group and the range fields are both 100 wider. This is why the layout
    // runs again when the rated-values box is clicked.
    const bool rated = theDutData->HasVoltages();
    const int groupWidth = rated ? 386 : 286;
    const int rangeWidth = rated ? 204 : 104;
    for (const int group : {dut_p2_ids::kTapGroup, dut_p2_ids::kRatingGroup}) {
        if (ui::Window* box = FindDescendant(group)) {
            if (group == dut_p2_ids::kTapGroup) {
                box->Move({12, 11, 12 + groupWidth, 11 + 275});
            }
            // Keeps the group boxes behind the controls they frame. The rating group is lowered
            // but not moved.
            box->Lower();
        }
    }
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        if (ui::Window* range = FindDescendant(dut_p2_ids::kTapRange + w)) {
            // The range sits 2 below the top of its row. For winding 1 that is 52 + 50 + 2 = 104,
            // and with a height of 34 it ends at 138.
            const int y = kTapRowTop + w * kRowPitch + 2;
            range->Move({192, y, 192 + rangeWidth, y + 34});
        }
    }
}

void CDutDlgP2::LoadFromData() {
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        // Unused windings are left alone; ShowRatingControls() hides their rows.
        if (!theDutData->IsWindingUsed(w)) {
            continue;
        }
        const std::wstring name = theDutData->GetWindingName(w);
        SetWindingCaption(w, name);
        m_edVoltage[Index(w)].SetText(theDutData->FormatNominalVoltage(w));
        m_edPower[Index(w)].SetText(theDutData->FormatRatedPower(w));
        if (auto* box = static_cast<ui::Button*>(FindDescendant(dut_p2_ids::kTapBox + w))) {
            const bool tapChanger = theDutData->HasTapChanger(w);
            box->SetCheck(tapChanger ? ui::CheckState::Checked : ui::CheckState::Unchecked);
            // The tap definition can be opened only for a winding with a tap changer, so the
            // button follows the tick, here and again in OnCommand().
            m_btnTapDef[Index(w)].SetEnabled(tapChanger);
        }
    }
    RefreshTapRanges();
    ShowRatingControls();
    LockControlsWithResults(kLocks);
    if (auto* box = static_cast<ui::Button*>(FindDescendant(dut_p2_ids::kUseRated))) {
        box->SetCheck(theDutData->GetVoltagesAvailable() ? ui::CheckState::Checked
                                                         : ui::CheckState::Unchecked);
        // Shown whether ticked or not, so that the operator can switch the flag either way.
        box->SetVisible(true);
    }
}

void CDutDlgP2::ShowRatingControls() {
    const uint32_t used = UsedWindingBits();
    const bool rated = theDutData->HasVoltages();
    ShowControlsByMask(kWindingControls, used);
    // An empty mask matches no winding and so hides the whole table. The powers have a condition
    // of their own and do not depend on the voltages being shown.
    ShowControlsByMask(kVoltageControls, rated ? used : 0);
    ShowControlsByMask(kPowerControls, theDutData->HasRatedPower() ? used : 0);
    if (ui::Window* group = FindDescendant(dut_p2_ids::kRatingGroup)) {
        group->SetVisible(rated);
    }
}

// Reads the ranges from the stored definition, not from entries on the page, so it is right to
// call it after the definition has changed.
void CDutDlgP2::RefreshTapRanges() {
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        if (theDutData->IsWindingUsed(w)) {
            if (ui::Window* range = FindDescendant(dut_p2_ids::kTapRange + w)) {
                range->SetText(theDutData->FormatTapRange(w));
            }
        }
    }
}

void CDutDlgP2::StoreToData() {
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        if (!theDutData->IsWindingUsed(w)) {
            continue;
        }
        // Stored before the voltage, because HasTapChanger() below must answer for the tick just
        // made and not for the earlier state.
        theDutData->SetTapChanger(w, IsTapChangerTicked(w));
        // With a tap changer the nominal voltage is the nominal tap's, which the tap definition
        // stores.
        if (!theDutData->HasTapChanger(w)) {
            theDutData->SetNominalVoltage(
                w, ReadFloatField(m_edVoltage[Index(w)].Text(), kVoltageField));
        }
        // Stored for each used winding even while the power fields are hidden; the field then
        // still holds the text that LoadFromData() put there.
        theDutData->SetRatedPower(w, ReadFloatField(m_edPower[Index(w)].Text(), kPowerField));
    }
    if (const auto* box = static_cast<const ui::Button*>(FindDescendant(dut_p2_ids::kUseRated))) {
        theDutData->SetVoltagesAvailable(box->GetCheck() == ui::CheckState::Checked);
    }
}

// Refuses a used winding whose tap changer is ticked but has no taps defined, and stops at the
// first one found. The test compares the text on the page, so kUndefinedRange must stay the same
// as what FormatTapRange() gives for undefined taps.
bool CDutDlgP2::Validate() {
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        if (!theDutData->IsWindingUsed(w) || !IsTapChangerTicked(w)) {
            continue;
        }
        const ui::Window* range = FindDescendant(dut_p2_ids::kTapRange + w);
        if (range != nullptr && plat::EqualsNoCase(range->Text(), kUndefinedRange)) {
            // The message names the winding as the Labels page has it now, which may not be stored
            // yet.
            CMsgDlg(this).ShowMsgText(msgkind::kError,
                                      plat::Sprintf(LoadLangString(kTextUndefinedTapChangerWinding),
                                                    m_container.GetEditedWindingName(w)));
            return false;
        }
    }
    return true;
}

// Refreshes just the voltage and the range of the winding whose taps were stored. A full
// LoadFromData() would overwrite ticks and values on the page that are not stored yet. The range
// check protects the array index.
intptr_t CDutDlgP2::OnDutChanged(uintptr_t wParam, intptr_t lParam) {
    const int w = static_cast<int>(lParam);
    if (wParam == kDutTapsStored && w >= 0 && w < DUT_WINDING_COUNT) {
        m_edVoltage[Index(w)].SetText(theDutData->FormatNominalVoltage(w));
        if (ui::Window* range = FindDescendant(dut_p2_ids::kTapRange + w)) {
            range->SetText(theDutData->FormatTapRange(w));
        }
    }
    return 0;
}

// Compares windings 1 and 2 as entered on the page, stored or not. The tolerance is so small that
// from 0.125 upwards two floats pass only if they are identical: 10 and 10 pass, 10 and 10.1 do
// not. A ticked tap changer on either winding makes the answer false.
bool CDutDlgP2::IsTertiaryLikeSecondary() const {
    const float v1 = ReadFloatField(m_edVoltage[1].Text(), kVoltageField);
    const float v2 = ReadFloatField(m_edVoltage[2].Text(), kVoltageField);
    return std::fabs(v1 - v2) <= 1e-8f && !IsTapChangerTicked(1) && !IsTapChangerTicked(2);
}

void CDutDlgP2::SetWindingCaption(int winding, std::wstring_view name) {
    if (winding < 0 || winding >= DUT_WINDING_COUNT) {
        return;
    }
    // The text of the tick box is also the winding name that the voltage and power prompts read,
    // so a rename reaches them too.
    if (ui::Window* box = FindDescendant(dut_p2_ids::kTapBox + winding)) {
        box->SetText(name);
    }
    m_lblRating[Index(winding)].SetText(name);
}

bool CDutDlgP2::IsTapChangerTicked(int winding) const {
    const auto* box = static_cast<const ui::Button*>(FindDescendant(dut_p2_ids::kTapBox + winding));
    // A box that is not found counts as not ticked.
    return box != nullptr && box->GetCheck() == ui::CheckState::Checked;
}

void CDutDlgP2::OnCommand(int controlId, int code, ui::WindowId) {
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        if (code == ui::notify::kClicked) {
            if (controlId == dut_p2_ids::kTapBox + w) {
                SetFocus();
                // The tick changes only the button for now; the definition learns of it in
                // StoreToData().
                m_btnTapDef[Index(w)].SetEnabled(IsTapChangerTicked(w));
            } else if (controlId == dut_p2_ids::kTapDefine + w) {
                OpenTapDefinition(w, CTapDefDlg::TAB_GENERAL);
            } else if (controlId == dut_p2_ids::kTapRange + w &&
                       m_btnTapDef[Index(w)].IsEnabled()) {
                // A click on the range text stands in for the button, and only while that is
                // enabled, so a winding without a tap changer does not open the definition.
                m_btnTapDef[Index(w)].Click();
            } else if (controlId == dut_p2_ids::kRatingLabel + w) {
                // Giving the field the focus raises kEditSetFocus, which leads to OnVoltageField()
                // as a direct touch would.
                m_edVoltage[Index(w)].SetFocus();
            }
        } else if (code == ui::notify::kEditSetFocus) {
            if (controlId == dut_p2_ids::kVoltage + w) {
                OnVoltageField(w);
            } else if (controlId == dut_p2_ids::kPower + w) {
                // Takes the focus off the field, so that the next touch raises the notice again.
                SetFocus();
                EditRatedPower(w);
            }
        }
    }
    // Outside the loop because there is one such box for the page, not one per winding.
    if (controlId == dut_p2_ids::kUseRated && code == ui::notify::kClicked) {
        OnBnClickedUseRatedValues();
    }
}

void CDutDlgP2::OnVoltageField(int winding) {
    SetFocus();
    // With a tap changer the nominal voltage is the nominal tap's.
    if (IsTapChangerTicked(winding)) {
        OpenTapDefinition(winding, CTapDefDlg::TAB_VOLTAGE);
    } else {
        EditNominalVoltage(winding);
    }
}

// The result is not needed: when taps are stored, the notice to OnDutChanged() brings the page up
// to date.
void CDutDlgP2::OpenTapDefinition(int winding, int startTab) {
    CTapDefDlg dialog(*System());
    (void)dialog.Run(winding, startTab);
}

void CDutDlgP2::EditNominalVoltage(int winding) {
    const ui::Window* box = FindDescendant(dut_p2_ids::kTapBox + winding);
    // The prompt works on a copy, and the field takes it over only when the entry is confirmed.
    std::wstring text = m_edVoltage[Index(winding)].Text();
    if (EditFloatField(*this,
                       plat::Sprintf(LoadLangString(kTextNominalVoltage),
                                     box != nullptr ? box->Text() : std::wstring()),
                       text, kVoltageField)) {
        m_edVoltage[Index(winding)].SetText(text);
    }
}

void CDutDlgP2::EditRatedPower(int winding) {
    const ui::Window* box = FindDescendant(dut_p2_ids::kTapBox + winding);
    std::wstring text = m_edPower[Index(winding)].Text();
    if (EditFloatField(*this,
                       plat::Sprintf(LoadLangString(kTextRatedPower),
                                     box != nullptr ? box->Text() : std::wstring()),
                       text, kPowerField)) {
        m_edPower[Index(winding)].SetText(text);
    }
}

void CDutDlgP2::OnBnClickedUseRatedValues() {
    SetFocus();
    if (const auto* box = static_cast<const ui::Button*>(FindDescendant(dut_p2_ids::kUseRated))) {
        // Written straight to the definition, because the three calls below take their widths,
        // texts and visibility from it. The fields are not loaded again, so voltages and powers
        // typed but not stored survive the switch.
        theDutData->SetVoltagesAvailable(box->GetCheck() == ui::CheckState::Checked);
    }
    LayoutControls();
    RefreshTapRanges();
    ShowRatingControls();
}
