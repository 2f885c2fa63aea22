#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/popups/KeyboardDlg.h"
#include "testrecord/DutData.h"

namespace ui {
class Window;
}

// How the definition's editors let the operator change one field: its text on the text keyboard,
// or its value on the number keypad in the field's own unit. The field keeps the edited text;
// nothing reaches the definition until the editor stores. User-interface thread only.

// The text keyboard over the field, titled with the text of the dialog's caption control
// `captionId`; OK puts the typed text into the field, Cancel leaves it.
void EditTextByKeyboard(ui::Window& dialog, ui::Window& field, CKeyboardDlg::Mode mode,
                        int captionId);

// A value with unit as the definition's fields show it.
struct CFloatField {
    uint16_t unitId = 0;
    float minimum = 0.0f;
    float maximum = 0.0f;
    int prefixMode = 0;
    uint32_t format = 0;
    // The unit buttons: which prefixes of the unit the keypad offers.
    enum class Units { MilliToMega, MilliToKilo, NoneToGiga, None };
    Units units = Units::None;
};

// Volts from 1 mV to 10 MV in five digits: nominal and tap voltages.
inline constexpr CFloatField kVoltageField{3109, 0.001f, DUT_VOLTAGE_MAX,
                                           0,    5,      CFloatField::Units::MilliToMega};
// Volt-amperes from 1 VA to 10 GVA in three digits.
inline constexpr CFloatField kPowerField{3622, 1.0f, DUT_POWER_MAX,
                                         0,    3,    CFloatField::Units::NoneToGiga};

// The field's value as it reads in the field's unit.
[[nodiscard]] float ReadFloatField(std::wstring_view text, const CFloatField& field);
[[nodiscard]] std::wstring FormatFloatField(float value, const CFloatField& field);
// The keypad titled `caption`, starting from the value `text` shows; OK puts the entry into
// `text` in the field's format and gives true, Cancel gives false and leaves it.
[[nodiscard]] bool EditFloatField(ui::Window& dialog, std::wstring_view caption, std::wstring& text,
                                  const CFloatField& field);
