#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/ui/MyButton.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Dialog.h"
#include "shell/MyBtnLabel.h"
#include "shell/MyBtnPicture.h"
#include "shell/popups/KeypadIds.h"

namespace ui {
class WindowSystem;
}

// The on-screen number keypad: one value in an entry field, the range it must lie in, up to four
// unit buttons and touch keys for digits, point, minus, the cursor, Backspace and Clear. The keys
// type into the field as a real keyboard would, and Enter on a real keyboard is OK.
//
// OK takes the entry only when the whole field reads as a number (blanks around it aside) that
// lies in the range, both ends included; anything else turns the range line light red and the
// keypad stays open, until the next key or unit button clears the mark. The number counts in the
// unit of the selected unit button, or, with none selected (or no unit buttons at all), in the
// unit the value was shown in: 20 shown as milliwebers reads back as 0.02 Wb.
//
// A stack object of its caller, one entry per use; each entry is true when the operator confirmed
// a new value, which only then replaces the caller's. A switch between remote and local
// operation closes the keypad without a value.
class CKeyboardNrDlg : public ui::Dialog {
public:
    static constexpr int kDialogId = keypad_ids::kDialog;
    static constexpr size_t kMaxUnits = 4;

    explicit CKeyboardNrDlg(ui::WindowSystem& system);

    // A float shown by the format word and prefix mode of ValueUnitFloatText (NumberText.h) in
    // the unit `unitId` (0: none). Each of `unitPrefixes` (at most four are used) makes a unit
    // button reading that prefix text and the unit's text: {g_strPrefixMilli, L"",
    // g_strPrefixKilo, g_strPrefixMega} with the volt unit gives mV, V, kV and MV.
    [[nodiscard]] bool EditFloat(std::wstring_view caption, float& value, float minimum,
                                 float maximum, int prefixMode, uint32_t format,
                                 std::span<const std::wstring> unitPrefixes, uint16_t unitId);
    // An integer, always shown without prefix; the unit buttons as for EditFloat.
    [[nodiscard]] bool EditInt(std::wstring_view caption, int& value, int minimum, int maximum,
                               std::span<const std::wstring> unitPrefixes, uint16_t unitId);
    // An IPv4 address (IsValidIPv4); anything else is refused with "Invalid !".
    [[nodiscard]] bool EditText(std::wstring_view caption, std::wstring& text);

protected:
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;
    void OnPaint(ui::Dc& dc) override;
    ui::CtlColor OnCtlColor(ui::Dc& dc, ui::Window& control) override;
    bool PreTranslate(const ui::Message& message) override;

private:
    enum class Mode { Float, Int, Text };

    [[nodiscard]] bool Run(Mode mode, std::wstring_view caption,
                           std::span<const std::wstring> unitPrefixes, uint16_t unitId);
    void Layout();
    void SetupKeys();
    void OnOK();
    // The unit part the entry is read with: the selected unit button's caption, else the unit
    // the value was shown in.
    [[nodiscard]] std::wstring EntryUnit() const;
    // The entry when the whole field is a number, scaled by the prefix of EntryUnit().
    [[nodiscard]] std::optional<float> ParseFloat() const;
    [[nodiscard]] std::optional<int> ParseInt() const;
    void SetRangeError(bool error);
    CMyBtnLabel& Key(int controlId);

    Mode m_mode = Mode::Float;
    std::wstring m_strCaption;
    float m_fValue = 0.0f;
    float m_fMin = 0.0f;
    float m_fMax = 0.0f;
    int m_nValue = 0;
    int m_nMin = 0;
    int m_nMax = 0;
    std::wstring m_strValue;
    int m_nPrefixMode = 0;
    uint32_t m_nFormat = 0;
    size_t m_nUnitCount = 0;
    std::array<std::wstring, kMaxUnits> m_astrUnitPrefix;
    uint16_t m_nUnitId = 0;
    // The unit text the value was shown in (empty without a unit).
    std::wstring m_strShownUnit;
    bool m_bRangeError = false;
    std::wstring m_strRangeFormat;

    CMyButton m_btnOk;
    CMyButton m_btnCancel;
    ui::Edit m_edValue;
    ui::Static m_stRange;
    std::array<ui::Button, kMaxUnits> m_aUnitButtons;
    std::array<CMyBtnLabel, 14> m_aKeys;
    CMyBtnPicture m_picLeft;
    CMyBtnPicture m_picRight;
};
