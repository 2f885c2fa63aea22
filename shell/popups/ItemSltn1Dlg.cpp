#include "shell/popups/ItemSltn1Dlg.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "foundation/NumberText.h"
#include "foundation/UnitTexts.h"
#include "foundation/ui/DialogResult.h"
#include "foundation/ui/UiGlobals.h"
#include "shell/popups/KeyboardNrDlg.h"

namespace {

constexpr int kFirstButton = 22301;
constexpr int kUserDefinedLabel = 22317;
constexpr int kUserDefinedField = 22318;

constexpr uint16_t kNoUnit = 0;

constexpr int kAutoPrefix = 0;
constexpr int kNoPrefix = 4;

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

enum class ValueType { Float, Percent, Integer };

constexpr size_t kMaxPresets = 9;

struct CPresets {
    std::array<float, kMaxPresets> values{};
    int count = 0;
};

template <size_t N>
constexpr CPresets MakePresets(const float (&values)[N]) {
    static_assert(N <= kMaxPresets);
    CPresets presets;
    for (size_t i = 0; i < N; ++i) {
        presets.values.at(i) = values[i];
    }
    presets.count = static_cast<int>(N);
    return presets;
}

// One setting. Presets and fallback are what the setting stores (percent as a fraction); the
// range is what the keypad shows (percent in percent). Integer settings keep whole numbers in
// the float fields.
struct CItemKind {
    ValueType type = ValueType::Float;
    uint16_t unitId = kNoUnit;
    uint32_t format = 0;
    int prefixMode = kNoPrefix;
    CPresets presets;
    // Shown in the field while the current value is one of the presets.
    float fallback = 0.0f;
    float minimum = 0.0f;
    float maximum = 0.0f;
};

constexpr CItemKind Floats(uint16_t unitId, uint32_t format, CPresets presets, float fallback,
                           float minimum, float maximum) {
    return {ValueType::Float, unitId, format, kNoPrefix, presets, fallback, minimum, maximum};
}
constexpr CItemKind Percents(uint32_t format, CPresets presets, float fallback, float minimum,
                             float maximum) {
    return {ValueType::Percent, kUnitPercent, format, kNoPrefix, presets,
            fallback,           minimum,      maximum};
}
constexpr CItemKind Integers(uint16_t unitId, CPresets presets, float fallback, float minimum,
                             float maximum) {
    return {ValueType::Integer, unitId, 0, kNoPrefix, presets, fallback, minimum, maximum};
}

// Kind 0 as the per-channel currents of resistance and heat run offer it (variant 0); the
// variant 1 row follows the table.
constexpr std::array<CItemKind, CItemSltn1Dlg::kKinds> kKinds = {{
    Floats(kUnitAmpere, 0x103, MakePresets({0.1f, 0.25f, 0.5f, 1, 2, 4, 8, 12, 16}), 32, 0.05f, 32),
    Integers(kUnitSecond, MakePresets({10, 20, 30, 60, 90, 120}), 50, 1, 600),
    Integers(kNoUnit, MakePresets({10, 20, 30, 50, 100, 200}), 150, 10, 200),
    Floats(kUnitMinute, 0x102, MakePresets({1, 2, 4, 6, 8, 10}), 4, 0.1f, 20),
    Integers(kNoUnit, MakePresets({5, 10, 20, 30, 50}), 15, 3, 100),
    Percents(0x102, MakePresets({0.001f, 0.002f, 0.005f, 0.01f, 0.02f, 0.05f, 0.1f}), 0.025f, 0.1f,
             50),
    {ValueType::Float, kUnitWeber, 0x103, kAutoPrefix,
     MakePresets({0.01f, 0.02f, 0.05f, 0.1f, 0.2f, 0.5f}), 0.02f, 0.001f, 0.5f},
    Integers(kUnitSecond, MakePresets({5, 10, 15, 20, 30, 50}), 25, 5, 100),
    Floats(kUnitVolt, 0x103, MakePresets({0.25f, 0.5f, 1, 2.5f, 5, 10, 25, 50, 67}), 67, 0.25f, 67),
    Percents(0x104, MakePresets({0.001f, 0.002f, 0.003f, 0.005f}), 0.01f, 0.001f, 100),
    Floats(kUnitDegree, 0x002, MakePresets({0.1f, 0.2f, 0.5f, 1, 2}), 5, 0.01f, 10),
    Floats(kUnitMinute, 0x102, MakePresets({1, 2, 5, 10, 15, 30}), 5, 0.01f, 60),
    Floats(kUnitHour, 0x102, MakePresets({1, 1.5f, 2, 3, 4}), 1, 0.1f, 100),
    Floats(kUnitHour, 0x102, MakePresets({0.1f, 0.5f, 1, 2}), 1, 0.1f, 10),
    Floats(kUnitDegreePerHour, 0x102, MakePresets({0.1f, 0.2f, 0.5f, 1, 2, 5}), 1, 0.01f, 10),
    Percents(0x104, MakePresets({0.001f, 0.002f, 0.005f, 0.01f, 0.02f, 0.05f}), 0.01f, 0.001f, 100),
    Floats(kUnitHertz, 0x103, MakePresets({16.7f, 50, 55, 60}), 55, 15, 100),
    Percents(0x102, MakePresets({0.01f, 0.025f, 0.05f, 0.075f, 0.1f}), 0.025f, 1, 10),
    Integers(kNoUnit, MakePresets({1, 5, 10, 20, 30, 50}), 15, 1, 100),
    Floats(kUnitAmpere, 0x103, MakePresets({0.02f, 0.05f, 0.1f, 0.25f, 0.5f, 0.75f}), 0.5f, 0.01f,
           0.8f),
    Floats(kUnitAmpere, 0x103, MakePresets({0.1f, 0.25f, 0.5f, 1, 2, 4, 8, 10, 12}), 5, 0.1f, 12),
}};
// The test current of the other places: up to 32 A.
constexpr CItemKind kKind0Variant1 =
    Floats(kUnitAmpere, 0x103, MakePresets({0.1f, 0.25f, 0.5f, 1, 2, 4, 8, 16, 32}), 5, 0.05f, 32);

const CItemKind& KindOf(int kind, int variant) {
    return kind == 0 && variant != 0 ? kKind0Variant1 : kKinds.at(static_cast<size_t>(kind));
}

// What the operator reads for a stored value: percent for a fraction.
double Shown(const CItemKind& kind, double stored) {
    return kind.type == ValueType::Percent ? stored * 100.0 : stored;
}

// The text of a value as the setting shows it, `shown` in what the operator reads.
std::wstring FormatShown(const CItemKind& kind, double shown) {
    if (kind.type == ValueType::Integer) {
        const int v = static_cast<int>(shown);
        return kind.unitId != kNoUnit ? ValueUnitIntText(v, kNoPrefix, kind.unitId) : IntToText(v);
    }
    return ValueUnitFloatText(static_cast<float>(shown), kind.format, kind.prefixMode, kind.unitId);
}

// The value of a text as the setting reads it, in what the operator reads. Floats keep single
// precision, the precision in which the settings hold them.
double ParseShown(const CItemKind& kind, std::wstring_view text) {
    if (kind.type == ValueType::Integer) {
        return kind.unitId != kNoUnit ? TextToIntWithPrefix(text, kind.unitId) : TextToInt(text);
    }
    return TextToFloatWithPrefix(text, kind.unitId);
}

bool IsPreset(const CItemKind& kind, float preset, double current) {
    if (kind.type == ValueType::Integer) {
        return static_cast<double>(preset) == current;
    }
    return std::fabs(static_cast<double>(preset) - current) <= kSameValue;
}

}  // namespace

CItemSltn1Dlg::CItemSltn1Dlg(ui::WindowSystem& system)
    : CPickerDlg(system, kDialogId, kFirstButton) {
    Bind(kUserDefinedLabel, m_stUserDefined);
    Bind(kUserDefinedField, m_edUserDefined);
}

bool CItemSltn1Dlg::Pick(int kind, const ui::Window* caption, ui::Window* value, PickerFont font,
                         int variant) {
    return Setup(kind, caption != nullptr ? caption->Text() : std::wstring(), value, font, variant);
}

bool CItemSltn1Dlg::Setup(int kind, std::wstring caption, ui::Window* value, PickerFont font,
                          int variant) {
    if (kind < 0 || kind >= kKinds) {
        return false;
    }
    m_nKind = kind;
    m_strCaption = std::move(caption);
    m_pValue = value;
    m_font = font;
    m_nVariant = variant;
    return RunModal() == IDOK;
}

bool CItemSltn1Dlg::OnInitDialog() {
    CPickerDlg::OnInitDialog();
    SetButtonCount(KindOf(m_nKind, m_nVariant).presets.count);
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
    const CItemKind& kind = KindOf(m_nKind, m_nVariant);
    double current = ParseShown(kind, m_pValue != nullptr ? m_pValue->Text() : std::wstring());
    if (kind.type == ValueType::Percent) {
        // The fraction as the settings hold it, in single precision.
        current = static_cast<float>(current * 0.01);
    }
    bool matched = false;
    for (int i = 0; i < kind.presets.count; ++i) {
        const float preset = kind.presets.values.at(static_cast<size_t>(i));
        CMyButton& button = ButtonAt(i);
        button.SetText(FormatShown(kind, Shown(kind, preset)));
        if (IsPreset(kind, preset, current)) {
            button.SetSelected(1);
            matched = true;
        }
    }
    m_edUserDefined.SetText(FormatShown(kind, Shown(kind, matched ? kind.fallback : current)));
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
    const CItemKind& kind = KindOf(m_nKind, m_nVariant);
    const double shown = ParseShown(kind, m_edUserDefined.Text());
    CKeyboardNrDlg keypad(*System());
    std::wstring text;
    if (kind.type == ValueType::Integer) {
        int value = static_cast<int>(shown);
        if (!keypad.EditInt(m_strCaption, value, static_cast<int>(kind.minimum),
                            static_cast<int>(kind.maximum), {}, kind.unitId)) {
            return false;
        }
        text = FormatShown(kind, value);
    } else {
        float value = static_cast<float>(shown);
        if (!keypad.EditFloat(m_strCaption, value, kind.minimum, kind.maximum, kind.prefixMode,
                              kind.format, {}, kind.unitId)) {
            return false;
        }
        text = FormatShown(kind, value);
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
