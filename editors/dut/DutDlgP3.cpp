/*
 * Shows one set of controls per used winding and carries the chosen material between them and
 * theDutData. Opening the page fills the lists before it loads, because a selection is a row
 * number and needs its rows in place. A new choice changes only the constant shown beside it, and
 * the data gets the choice when StoreToData runs. A click on a label and a right press on the
 * label, list or constant of a winding lead to the same opening of its list.
 */
#include "editors/dut/DutDlgP3.h"

#include "editors/dut/DutP3Ids.h"
#include "foundation/LangText.h"
#include "foundation/NumberText.h"
#include "foundation/UnitTexts.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/gfx/Font.h"
#include "testrecord/DataGlobals.h"

namespace {

// Four significant digits without trailing zeros and without prefix: "235 °C".
constexpr uint32_t kConstantFormat = StrippedDigits(4);

// Each mask is the bit 1 << winding of the control's winding, in the same numbering as the set
// LoadFromData builds: 20505 is kMaterialList + 1 and so carries 2. The header 20507 belongs to no
// winding and stays out of the table.
constexpr CMyPage::CtrlMask kDutDlgP3WindingControls[] = {
    {20501, 1}, {20502, 2}, {20503, 4}, {20504, 1}, {20505, 2},
    {20506, 4}, {20508, 1}, {20509, 2}, {20510, 4},
};

size_t DutDlgP3Index(int winding) {
    return static_cast<size_t>(winding);
}

}  // namespace

CDutDlgP3::CDutDlgP3(ui::WindowSystem& system) : CMyPage(system, kDialogId) {
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        Bind(dut_p3_ids::kWindingLabel + w, m_lblWinding[DutDlgP3Index(w)]);
        Bind(dut_p3_ids::kMaterialList + w, m_cbMaterial[DutDlgP3Index(w)]);
        Bind(dut_p3_ids::kConstantLabel + w, m_lblConstant[DutDlgP3Index(w)]);
    }
    // One handler serves both messages, since each brings the control id in m.w. The id ranges of
    // labels, lists and constants do not overlap, so an id leads to one winding at most: 20509 is
    // kConstantLabel + 1 and opens the list of winding 1.
    const auto onRightPress = [this](const ui::Message& m) {
        const int id = static_cast<int>(m.w);
        for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
            if (id == dut_p3_ids::kWindingLabel + w || id == dut_p3_ids::kMaterialList + w ||
                id == dut_p3_ids::kConstantLabel + w) {
                OpenMaterialList(w);
            }
        }
        return intptr_t{0};
    };
    OnMessage(WM_LABEL_RCLICK, onRightPress);
    OnMessage(WM_COMBO_RCLICK, onRightPress);
}

bool CDutDlgP3::OnInitDialog() {
    SetPopupStyle(*this);
    TranslateDialog(kDialogId, *this);
    FillMaterialLists();
    FitMaterialLists();
    if (ui::Window* header = FindDescendant(dut_p3_ids::kHeader)) {
        header->SetFont(g_aFont20[1]);
    }
    LoadFromData();
    return false;
}

void CDutDlgP3::FillMaterialLists() {
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        if (!theDutData->IsWindingUsed(w)) {
            continue;
        }
        CMyComboBox& list = m_cbMaterial[DutDlgP3Index(w)];
        // Emptied first so that a second fill does not double the rows. The rows follow the order
        // of g_aWireMaterials, because storing and ShowTempConstant use the row number as index
        // into that array.
        list.ResetContent();
        for (const CWireMaterial& material : g_aWireMaterials) {
            list.AddString(LoadLangString(material.TextId));
        }
    }
}

// The drop-down shows every material at once. The height the layout gives it held them on the
// board, whose field and rows take less room than ours: our rows and frame decide here.
void CDutDlgP3::FitMaterialLists() {
    constexpr int kListFrame = 2;
    const int rows = static_cast<int>(g_aWireMaterials.size());
    for (CMyComboBox& list : m_cbMaterial) {
        // Without a window or a font there is no row height to measure, so such a list keeps its
        // height.
        if (!list.IsCreated() || list.GetFont() == nullptr) {
            continue;
        }
        // The height covers the closed field and the opened rows together: a field of 40 and three
        // rows of 30 give 40 + 90 + 2 = 132.
        const int row = list.GetFont()->LineHeight() + ui::ListBox::kRowPadding;
        list.SetSize({list.WindowRect().Width(), list.FieldHeight() + rows * row + kListFrame});
    }
}

void CDutDlgP3::LoadFromData() {
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        if (!theDutData->IsWindingUsed(w)) {
            continue;
        }
        m_lblWinding[DutDlgP3Index(w)].SetText(theDutData->GetWindingName(w));
        m_cbMaterial[DutDlgP3Index(w)].SetCurSel(theDutData->GetWireMaterialIndex(w));
        m_lblConstant[DutDlgP3Index(w)].SetText(theDutData->FormatWireTempConstant(w));
    }
    // Windings 0 and 2 in use give 1 | 4 = 5.
    uint32_t used = 0;
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        used |= theDutData->IsWindingUsed(w) ? 1u << w : 0u;
    }
    ShowControlsByMask(kDutDlgP3WindingControls, used);
}

void CDutDlgP3::StoreToData() {
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        // A row outside the array writes nothing, which is how a stored material without a list
        // row survives. The data takes the material's code, not its row.
        const int row = m_cbMaterial[DutDlgP3Index(w)].GetCurSel();
        if (theDutData->IsWindingUsed(w) && row >= 0 &&
            row < static_cast<int>(g_aWireMaterials.size())) {
            theDutData->SetWireMaterial(w, g_aWireMaterials[static_cast<size_t>(row)].Code);
        }
    }
}

// Compares the rows selected now, so a choice counts before it is stored.
bool CDutDlgP3::IsTertiaryLikeSecondary() const {
    return m_cbMaterial[1].GetCurSel() == m_cbMaterial[2].GetCurSel();
}

void CDutDlgP3::SetWindingCaption(int winding, std::wstring_view name) {
    if (winding >= 0 && winding < DUT_WINDING_COUNT) {
        m_lblWinding[DutDlgP3Index(winding)].SetText(name);
    }
}

void CDutDlgP3::OnCommand(int controlId, int code, ui::WindowId) {
    for (int w = 0; w < DUT_WINDING_COUNT; ++w) {
        if (code == ui::notify::kClicked && (controlId == dut_p3_ids::kWindingLabel + w ||
                                             controlId == dut_p3_ids::kConstantLabel + w)) {
            OpenMaterialList(w);
        } else if (code == ui::notify::kComboSelectionChange &&
                   controlId == dut_p3_ids::kMaterialList + w) {
            ShowTempConstant(w);
        }
    }
}

// Reads the constant from the material table, not from theDutData, which still holds the old
// material at this point. Without a valid row the label is cleared, so that no earlier constant
// stays beside an empty choice.
void CDutDlgP3::ShowTempConstant(int winding) {
    const int row = m_cbMaterial[DutDlgP3Index(winding)].GetCurSel();
    const bool known = row >= 0 && row < static_cast<int>(g_aWireMaterials.size());
    m_lblConstant[DutDlgP3Index(winding)].SetText(
        known ? ValueUnitFloatText(g_aWireMaterials[static_cast<size_t>(row)].TempConstant,
                                   kConstantFormat, prefixmode::kNone, kUnitDegreeCelsius)
              : std::wstring());
}

void CDutDlgP3::OpenMaterialList(int winding) {
    CMyComboBox& list = m_cbMaterial[DutDlgP3Index(winding)];
    if (list.IsVisible() && list.IsEnabled()) {
        list.ShowDropDown(true);
    }
}
