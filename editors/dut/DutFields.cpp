/*
 * Runs the keyboard or keypad over a field's text and changes that text only on OK. Between edits
 * a number exists only as text: EditFloatField reads it, lets the keypad change it and formats it
 * again, so both directions need the same CFloatField.
 */
#include "editors/dut/DutFields.h"

#include <vector>

#include "foundation/NumberText.h"
#include "platform/ui/core/Window.h"
#include "shell/popups/KeyboardNrDlg.h"

void EditTextByKeyboard(ui::Window& dialog, ui::Window& field, CKeyboardDlg::Mode mode,
                        int captionId) {
    // A missing caption control only leaves the title empty.
    const ui::Window* caption = dialog.FindDescendant(captionId);
    std::wstring text = field.Text();
    CKeyboardDlg keyboard(*dialog.System());
    if (keyboard.Edit(mode, caption != nullptr ? caption->Text() : std::wstring(), text)) {
        field.SetText(text);
    }
}

float ReadFloatField(std::wstring_view text, const CFloatField& field) {
    return TextToFloatWithPrefix(text, field.unitId);
}

std::wstring FormatFloatField(float value, const CFloatField& field) {
    return ValueUnitFloatText(value, field.format, field.prefixMode, field.unitId);
}

namespace {

// The empty text stands for the unit without prefix.
std::vector<std::wstring> UnitPrefixes(CFloatField::Units units) {
    switch (units) {
        case CFloatField::Units::MilliToMega:
            return {g_strPrefixMilli, L"", g_strPrefixKilo, g_strPrefixMega};
        case CFloatField::Units::MilliToKilo:
            return {g_strPrefixMilli, L"", g_strPrefixKilo};
        case CFloatField::Units::NoneToGiga:
            return {L"", g_strPrefixKilo, g_strPrefixMega, g_strPrefixGiga};
        case CFloatField::Units::None:
            break;
    }
    return {};
}

}  // namespace

bool EditFloatField(ui::Window& dialog, std::wstring_view caption, std::wstring& text,
                    const CFloatField& field) {
    // The keypad starts from the shown text, so digits the format dropped are gone: 1234 VA shown
    // as 1.23 kVA starts as 1230.
    float value = ReadFloatField(text, field);
    CKeyboardNrDlg keypad(*dialog.System());
    if (!keypad.EditFloat(caption, value, field.minimum, field.maximum, field.prefixMode,
                          field.format, UnitPrefixes(field.units), field.unitId)) {
        return false;
    }
    text = FormatFloatField(value, field);
    return true;
}
