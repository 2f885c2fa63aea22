#include "shell/popups/ItemSltn1Dlg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "foundation/NumberText.h"
#include "foundation/ui/DialogResult.h"
#include "foundation/ui/UiGlobals.h"
#include "shell/popups/ItemSltn1Ids.h"
#include "shell/popups/KeyboardNrDlg.h"
#include "testrecord/SettingTable.h"
#include "testrecord/SettingText.h"

namespace {

// A float from the value control counts as a preset this close to it.
constexpr double kSameValue = 1e-8;

// Grid geometry: value buttons of 120 x 50 one pixel apart, and right of them the column of
// "User Defined" and its field.
constexpr ui::Size kCell{120, 50};
constexpr int kCellMargin = 2;
constexpr int kSideWidth = 146;
constexpr int kSideLeft = 12;
constexpr int kHeightMargin = 5;
constexpr ui::Size kLabelSize{130, 30};
constexpr ui::Size kFieldSize{130, 38};
// Grids of three rows and more put the label and the field lower.
constexpr int kTallGridRows = 3;
constexpr int kLabelTop = 23;
constexpr int kTallLabelTop = 35;
constexpr int kFieldTop = 53;
constexpr int kTallFieldTop = 65;

constexpr ui::Colorref kLabelText = ui::Rgb(60, 60, 60);

// One setting as the picker offers it: its row of the settings table and the preset row of the
// variant. Presets and fallback are what the setting stores (percent as a fraction); the range
// is what the keypad shows (percent in percent). Integer settings keep whole numbers in the
// float fields.
struct CItemKind {
    const CSettingRow& row;
    const CSettingPresets& presets;
};

CItemKind KindOf(SettingId setting, int variant) {
    const CSettingRow& row = SettingRowOf(setting);
    return {row, row.PresetsOf(variant)};
}

// What the operator reads for a stored value: percent for a fraction.
double Shown(const CItemKind& kind, double stored) {
    return kind.row.shown == SettingShown::Percent ? stored * kind.row.screenPerStored : stored;
}

bool IsPreset(const CItemKind& kind, float preset, double current) {
    if (kind.row.shown == SettingShown::Integer) {
        return static_cast<double>(preset) == current;
    }
    return std::fabs(static_cast<double>(preset) - current) <= kSameValue;
}

}  // namespace

CItemSltn1Dlg::CItemSltn1Dlg(ui::WindowSystem& system)
    : CPickerDlg(system, kDialogId, item_sltn1_ids::kFirstButton) {
    Bind(item_sltn1_ids::kUserDefinedLabel, m_stUserDefined);
    Bind(item_sltn1_ids::kUserDefinedField, m_edUserDefined);
}

bool CItemSltn1Dlg::Pick(SettingId setting, const ui::Window* caption, ui::Window* value,
                         PickerFont font, int variant) {
    return Setup(setting, caption != nullptr ? caption->Text() : std::wstring(), value, font,
                 variant);
}

bool CItemSltn1Dlg::Setup(SettingId setting, std::wstring caption, ui::Window* value,
                          PickerFont font, int variant) {
    if (std::ranges::find(kPickerSettings, setting) == kPickerSettings.end()) {
        return false;
    }
    m_setting = setting;
    m_strCaption = std::move(caption);
    m_pValue = value;
    m_font = font;
    m_nVariant = variant;
    return RunModal() == IDOK;
}

bool CItemSltn1Dlg::OnInitDialog() {
    CPickerDlg::OnInitDialog();
    SetButtonCount(KindOf(m_setting, m_nVariant).presets.count);
    PlaceButtons();
    FillItems();
    return true;
}

ui::CtlColor CItemSltn1Dlg::OnCtlColor(ui::Dc& dc, ui::Window& control) {
    if (&control == &m_stUserDefined) {
        dc.SetTextColor(kLabelText);
        dc.SetBkColor(kBackground);
        return ui::CtlColor::Fill(kBackground);
    }
    return {};
}

void CItemSltn1Dlg::PlaceButtons() {
    const int count = ButtonCount();
    const int columns = AutoColumns(count);
    const int rows = RowsFor(count, columns);
    const ui::Size size{(kCell.cx + 1) * columns + kSideWidth,
                        (kCell.cy + 1) * rows + kHeightMargin};
    PlaceBeside(m_pValue != nullptr ? m_pValue->ScreenRect() : ui::Rect{}, size, TopEdge::Free);

    const uint8_t tahoma = m_font == PickerFont::Tahoma ? 1 : 0;
    for (int i = 0; i < count; ++i) {
        const ui::Point at = CellOrigin(i, rows, kCell, kCellMargin);
        ButtonAt(i).Setup(at.x, at.y, kCell.cx, kCell.cy, 1, 0, 0, 1, tahoma, 0, 0, 2,
                          CMyButton::kMarginNotSet, CMyButton::kMarginNotSet, 0);
    }

    const int sideLeft = (kCell.cx + 1) * columns + kSideLeft;
    const bool tall = rows >= kTallGridRows;
    const int labelTop = tall ? kTallLabelTop : kLabelTop;
    const int fieldTop = tall ? kTallFieldTop : kFieldTop;
    m_stUserDefined.Move({sideLeft, labelTop, sideLeft + kLabelSize.cx, labelTop + kLabelSize.cy});
    m_stUserDefined.SetFont(g_aFont20[1]);
    m_edUserDefined.Move({sideLeft, fieldTop, sideLeft + kFieldSize.cx, fieldTop + kFieldSize.cy});
    if (m_font == PickerFont::Tahoma) {
        m_edUserDefined.SetFont(g_aFont24[0]);
    }
}

void CItemSltn1Dlg::FillItems() {
    const CItemKind kind = KindOf(m_setting, m_nVariant);
    double current =
        ParseShownSetting(kind.row, m_pValue != nullptr ? m_pValue->Text() : std::wstring());
    if (kind.row.shown == SettingShown::Percent) {
        // The fraction as the settings hold it, in single precision.
        current = static_cast<float>(current * 0.01);
    }
    bool matched = false;
    for (int i = 0; i < kind.presets.count; ++i) {
        const float preset = kind.presets.values.at(static_cast<size_t>(i));
        CMyButton& button = ButtonAt(i);
        button.SetText(ShownSettingText(kind.row, Shown(kind, preset)));
        if (IsPreset(kind, preset, current)) {
            button.SetSelected(1);
            matched = true;
        }
    }
    m_edUserDefined.SetText(
        ShownSettingText(kind.row, Shown(kind, matched ? kind.presets.fallback : current)));
}

void CItemSltn1Dlg::OnChoose(int index) {
    SetResult(ButtonAt(index).Text());
}

void CItemSltn1Dlg::OnReleaseElsewhere(ui::Point p) {
    if (!m_stUserDefined.WindowRect().Contains(p) && !m_edUserDefined.WindowRect().Contains(p)) {
        End(0);
        return;
    }
    if (EditUserDefinedValue()) {
        SetResult(m_edUserDefined.Text());
    } else {
        End(0);
    }
}

bool CItemSltn1Dlg::EditUserDefinedValue() {
    const CItemKind kind = KindOf(m_setting, m_nVariant);
    const CSettingRow& row = kind.row;
    const double shown = ParseShownSetting(kind.row, m_edUserDefined.Text());
    CKeyboardNrDlg keypad(*System());
    std::wstring text;
    if (row.shown == SettingShown::Integer) {
        int value = static_cast<int>(shown);
        if (!keypad.EditInt(m_strCaption, value, static_cast<int>(row.screen.low),
                            static_cast<int>(row.screen.high), {}, row.unitId)) {
            return false;
        }
        text = ShownSettingText(kind.row, value);
    } else {
        float value = static_cast<float>(shown);
        if (!keypad.EditFloat(m_strCaption, value, row.screen.low, row.screen.high, row.prefixMode,
                              row.format, {}, row.unitId)) {
            return false;
        }
        text = ShownSettingText(kind.row, value);
    }
    // A switch to remote operation ends the keypad and this pop-up alike.
    if (HasEnded()) {
        return false;
    }
    m_edUserDefined.SetText(text);
    return true;
}

void CItemSltn1Dlg::SetResult(const std::wstring& text) {
    if (HasEnded()) {
        return;
    }
    if (m_pValue != nullptr) {
        m_pValue->SetText(text);
    }
    End(IDOK);
}
