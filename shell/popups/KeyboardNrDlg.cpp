/*
 * Runs a modal number keypad for a float, an integer or an IPv4 address. The Edit methods copy the
 * caller's value and limits into members and call Run, whose mode decides which of those members
 * count. While the dialog opens, the controls are placed first and then filled from the members.
 * Touches become key strokes for the entry field, so the field's text is the only record of what
 * was typed until OnOK parses it. An accepted entry goes back into the value member before the
 * dialog ends, and the Edit method hands it to the caller only when Run reports IDOK.
 */
#include "shell/popups/KeyboardNrDlg.h"

#include <algorithm>

#include "foundation/LangText.h"
#include "foundation/NumberText.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/ButtonBitmaps.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/DialogResult.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/base/Format.h"
#include "platform/base/Numbers.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/base/VirtualKeys.h"
#include "platform/ui/gfx/Dc.h"
#include "shell/popups/KeyboardKeys.h"
#include "shell/popups/KeypadIds.h"

namespace {

// The touch labels, in the order of m_aKeys.
constexpr std::array<int, 14> kLabelKeys = {20105,
                                            20106,
                                            20107,
                                            20108,
                                            20109,
                                            20110,
                                            20111,
                                            20112,
                                            20113,
                                            20114,
                                            keypad_ids::kPoint,
                                            keypad_ids::kMinus,
                                            keypad_ids::kBackspace,
                                            keypad_ids::kClear};

// What a key types into the field.
struct KeyboardNrDlgKeyStroke {
    int controlId;
    uint16_t vk;
};
// Digits are missing because OnCommand computes their codes, and Clear because it sends no stroke.
constexpr KeyboardNrDlgKeyStroke kKeyboardNrDlgStrokes[] = {
    {keypad_ids::kPoint, ui::vk::kPeriod},      {keypad_ids::kMinus, ui::vk::kMinus},
    {keypad_ids::kBackspace, ui::vk::kBack},    {keypad_ids::kCursorLeft, ui::vk::kLeft},
    {keypad_ids::kCursorRight, ui::vk::kRight},
};

constexpr unsigned kTextInvalid = 3012;

// The text background of a range the entry missed (light red).
constexpr ui::Colorref kRangeErrorColor = 0x6464FF;

// The digit rows are 51 apart for keys 52 high, so rows share an edge pixel as neighbours in a row
// do: a key from 144 ends at 196, the next row starts at 195.
constexpr std::array<int, 6> kKeyboardNrDlgRowTops = {34, 85, 144, 195, 246, 297};
constexpr int kKeyboardNrDlgKeyHeight = 52;

// The keys with the room after the minus key that sets OK and Cancel under the unit buttons or
// beside the digits.
constexpr std::array<KeyPlace, 18> KeyTable(bool units) {
    // The gap after the minus key places OK and Cancel. From x = 10 the minus key starts at 114;
    // with units OK then stands at 114 + 52 + 85 = 251 and Cancel at 399, without units at 201 and
    // 349. The places of one row must stay together, since LayoutKeys restarts x whenever the row
    // number changes.
    return {{
        {keypad_ids::kCursorLeft, 0, 67},
        {keypad_ids::kCursorRight, 0, 67},
        {keypad_ids::kClear, 1, 133},
        {20112, 2, 53},
        {20113, 2, 53},
        {20114, 2, 53},
        {keypad_ids::kBackspace, 2, 92},
        {20109, 3, 53},
        {20110, 3, 53},
        {20111, 3, 53},
        {20106, 4, 53},
        {20107, 4, 53},
        {20108, 4, 53},
        {keypad_ids::kDigit0, 5, 53},
        {keypad_ids::kPoint, 5, 53},
        {keypad_ids::kMinus, 5, 53, units ? 85 : 35},
        {keypad_ids::kOk, 5, 140, 9},
        {keypad_ids::kCancel, 5, 140},
    }};
}

void SetupPopupButton(CMyButton& button, uint16_t bitmap) {
    button.SetLook(1, 0, 0, 0, 0, 0, bitmap, 2, 10, 10, 0);
}

}  // namespace

CKeyboardNrDlg::CKeyboardNrDlg(ui::WindowSystem& system) : ui::Dialog(system, kDialogId) {
    Bind(keypad_ids::kOk, m_btnOk);
    Bind(keypad_ids::kCancel, m_btnCancel);
    Bind(keypad_ids::kEntry, m_edValue);
    Bind(keypad_ids::kRange, m_stRange);
    for (size_t i = 0; i < m_aUnitButtons.size(); ++i) {
        Bind(keypad_ids::kFirstUnit + static_cast<int>(i), m_aUnitButtons[i]);
    }
    // Binding by index ties m_aKeys to the order of kLabelKeys, which Key() relies on to find a
    // label again.
    for (size_t i = 0; i < kLabelKeys.size(); ++i) {
        Bind(kLabelKeys[i], m_aKeys[i]);
    }
    Bind(keypad_ids::kCursorLeft, m_picLeft);
    Bind(keypad_ids::kCursorRight, m_picRight);
    // Ending with 0 instead of IDOK makes Run return false, so the caller's value stays as it was.
    OnMessage(WM_REMOTE_MODE_CHANGED, [this](const ui::Message&) {
        EndDialog(0);
        return intptr_t{0};
    });
}

bool CKeyboardNrDlg::EditFloat(std::wstring_view caption, float& value, float minimum,
                               float maximum, int prefixMode, uint32_t format,
                               std::span<const std::wstring> unitPrefixes, uint16_t unitId) {
    // The value, limits and format must be in place before Run, because SetupKeys reads them while
    // the dialog opens.
    m_fValue = value;
    m_fMin = minimum;
    m_fMax = maximum;
    m_nPrefixMode = prefixMode;
    m_nFormat = format;
    if (!Run(Mode::Float, caption, unitPrefixes, unitId)) {
        return false;
    }
    value = m_fValue;
    return true;
}

bool CKeyboardNrDlg::EditInt(std::wstring_view caption, int& value, int minimum, int maximum,
                             std::span<const std::wstring> unitPrefixes, uint16_t unitId) {
    m_nValue = value;
    m_nMin = minimum;
    m_nMax = maximum;
    m_nPrefixMode = prefixmode::kNone;
    if (!Run(Mode::Int, caption, unitPrefixes, unitId)) {
        return false;
    }
    value = m_nValue;
    return true;
}

bool CKeyboardNrDlg::EditText(std::wstring_view caption, std::wstring& text) {
    m_strValue = text;
    // Without prefixes and with unit id 0 there are no unit buttons, and the limits left in the
    // members are not looked at in this mode.
    if (!Run(Mode::Text, caption, {}, 0)) {
        return false;
    }
    text = m_strValue;
    return true;
}

bool CKeyboardNrDlg::Run(Mode mode, std::wstring_view caption,
                         std::span<const std::wstring> unitPrefixes, uint16_t unitId) {
    m_mode = mode;
    m_strCaption = caption;
    // Prefixes beyond kMaxUnits are dropped. Entries past the count may hold text from an earlier
    // use, so readers must stop at m_nUnitCount.
    m_nUnitCount = std::min(unitPrefixes.size(), kMaxUnits);
    std::copy_n(unitPrefixes.begin(), m_nUnitCount, m_astrUnitPrefix.begin());
    m_nUnitId = unitId;
    m_bRangeError = false;
    return RunModal() == IDOK;
}

bool CKeyboardNrDlg::OnInitDialog() {
    SetPopupStyleBorder(*this);
    TranslateDialog(kDialogId, *this);
    SetText(m_strCaption);
    // The translated text of the range line is the format for the two limits. It has to be saved
    // before SetupKeys overwrites that line with the finished text.
    m_strRangeFormat = m_stRange.Text();
    Layout();
    SetupKeys();
    m_edValue.SetFocus();
    // Selecting the whole text lets the first typed digit replace the shown value; this must
    // follow SetupKeys, which sets the text.
    m_edValue.SetSel(0, -1);
    m_edValue.ScrollCaret();
    return false;
}

void CKeyboardNrDlg::Layout() {
    const bool units = m_nUnitCount > 0;
    const int x = units ? 125 : 150;
    // Both sizes are centred on x = 400: 125 to 675 with unit buttons, 150 to 650 without.
    Move({x, 60, x + (units ? 550 : 500), 60 + 360});
    m_edValue.Move({10, 44, 10 + 298, 44 + 44});
    m_edValue.SetFont(g_aFont32[1]);
    m_stRange.Move({10, 99, 10 + 308, 99 + 30});
    m_stRange.SetFont(g_aFont16Bold[1]);
    for (size_t i = 0; i < m_aUnitButtons.size(); ++i) {
        const int y = 34 + 34 * static_cast<int>(i);
        m_aUnitButtons[i].Move({318, y, 318 + 80, y + 34});
    }
    const int rightLeft = units ? 405 : 355;
    constexpr int kDigitsLeft = 10;
    // The cursor and Clear rows start right of the entry field, and further right when the unit
    // buttons, which end at 398, stand between. Two cursor keys of 67 sharing an edge pixel are as
    // wide as Clear, 133.
    const std::array<int, 6> lefts = {rightLeft,   rightLeft,   kDigitsLeft,
                                      kDigitsLeft, kDigitsLeft, kDigitsLeft};
    const std::array<KeyPlace, 18> keys = KeyTable(units);
    LayoutKeys(*this, keys, {kKeyboardNrDlgRowTops, lefts, kKeyboardNrDlgKeyHeight});

    SetupPopupButton(m_btnOk, kBitmapOk);
    SetupPopupButton(m_btnCancel, kBitmapCancel);
    for (CMyBtnLabel& key : m_aKeys) {
        key.SetColors(1, 1, 1);
    }
    // These two follow the loop, which would otherwise overwrite their colours.
    Key(keypad_ids::kBackspace).SetColors(1, 0, 1);
    Key(keypad_ids::kClear).SetColors(1, 0, 0);
    m_picLeft.SetState(1, 1);
    m_picRight.SetState(1, 1);
}

void CKeyboardNrDlg::SetupKeys() {
    std::wstring number;
    std::wstring minText;
    std::wstring maxText;
    m_strShownUnit.clear();
    bool negativeAllowed = false;
    switch (m_mode) {
        case Mode::Float:
            if (m_nUnitId != 0) {
                // Number and unit are split because the field may hold only the number: ParseFloat
                // refuses text that is not a number as a whole. The limits keep their unit, as
                // they are only displayed.
                FormatValueUnitFloatParts(m_fValue, number, m_strShownUnit, m_nFormat,
                                          m_nPrefixMode, m_nUnitId);
                minText = ValueUnitFloatText(m_fMin, m_nFormat, m_nPrefixMode, m_nUnitId);
                maxText = ValueUnitFloatText(m_fMax, m_nFormat, m_nPrefixMode, m_nUnitId);
            } else {
                number = FormatSignificant(m_fValue, m_nFormat);
                minText = FormatSignificant(m_fMin, m_nFormat);
                maxText = FormatSignificant(m_fMax, m_nFormat);
            }
            negativeAllowed = m_fMin < 0.0f;
            break;
        case Mode::Int:
            if (m_nUnitId != 0) {
                FormatValueUnitIntParts(m_nValue, number, m_strShownUnit, m_nPrefixMode, m_nUnitId);
                minText = ValueUnitIntText(m_nMin, m_nPrefixMode, m_nUnitId);
                maxText = ValueUnitIntText(m_nMax, m_nPrefixMode, m_nUnitId);
            } else {
                number = IntToText(m_nValue);
                minText = IntToText(m_nMin);
                maxText = IntToText(m_nMax);
            }
            negativeAllowed = m_nMin < 0;
            break;
        case Mode::Text:
            number = m_strValue;
            break;
    }
    // Hiding the key does not keep a minus out, since a real keyboard can still type one; the
    // range check in OnOK decides. The point stays for addresses as well as floats.
    Key(keypad_ids::kMinus).SetVisible(negativeAllowed);
    Key(keypad_ids::kPoint).SetVisible(m_mode != Mode::Int);
    m_edValue.SetText(number);

    const std::wstring unitName = m_nUnitId == 0 ? std::wstring() : LoadLangString(m_nUnitId);
    for (size_t i = 0; i < m_aUnitButtons.size(); ++i) {
        ui::Button& button = m_aUnitButtons[i];
        if (i >= m_nUnitCount) {
            button.SetVisible(false);
            continue;
        }
        const std::wstring caption = m_astrUnitPrefix[i] + unitName;
        button.SetText(caption);
        // The button whose caption equals the shown unit starts selected. If none matches,
        // EntryUnit falls back to m_strShownUnit, so an untouched entry is still read in the unit
        // it was shown in.
        button.SetCheck(caption == m_strShownUnit ? ui::CheckState::Checked
                                                  : ui::CheckState::Unchecked);
    }

    if (m_mode == Mode::Text) {
        m_stRange.SetVisible(false);
    } else {
        m_stRange.SetText(plat::Sprintf(m_strRangeFormat, minText, maxText));
    }
}

void CKeyboardNrDlg::OnCommand(int controlId, int code, ui::WindowId) {
    if (code != ui::notify::kClicked) {
        return;
    }
    if (controlId == keypad_ids::kOk) {
        OnOK();
        return;
    }
    if (controlId == keypad_ids::kCancel) {
        OnBnClickedCancel(*this);
        return;
    }
    if (controlId >= keypad_ids::kFirstUnit &&
        controlId < keypad_ids::kFirstUnit + static_cast<int>(kMaxUnits)) {
        // The number in the field is not converted here. The selected unit takes effect only when
        // OnOK reads the entry, so a typed 5 stays 5 and counts in the unit selected then.
        SetRangeError(false);
        m_edValue.SetFocus();
        return;
    }
    if (controlId == keypad_ids::kClear) {
        SetRangeError(false);
        ClearEntryField(m_edValue);
        return;
    }
    uint16_t vk = 0;
    if (controlId >= keypad_ids::kDigit0 && controlId <= keypad_ids::kDigit9) {
        // This needs consecutive digit ids: the id kDigit0 + 7 gives the key code of the digit 7.
        vk = static_cast<uint16_t>(ui::vk::kDigit0 + (controlId - keypad_ids::kDigit0));
    } else {
        const auto* stroke = std::find_if(
            std::begin(kKeyboardNrDlgStrokes), std::end(kKeyboardNrDlgStrokes),
            [controlId](const KeyboardNrDlgKeyStroke& s) { return s.controlId == controlId; });
        // Other ids leave the range mark and the focus alone.
        if (stroke == std::end(kKeyboardNrDlgStrokes)) {
            return;
        }
        vk = stroke->vk;
    }
    SetRangeError(false);
    SendKeyStroke(m_edValue, vk);
}

void CKeyboardNrDlg::OnPaint(ui::Dc& dc) {
    DrawCaptionBar(dc, *this);
}

ui::CtlColor CKeyboardNrDlg::OnCtlColor(ui::Dc& dc, ui::Window& control) {
    if (&control == &m_stRange && m_bRangeError) {
        dc.SetBkColor(kRangeErrorColor);
        // The same colour goes behind the text and over the rest of the line, so the mark is one
        // even bar.
        return ui::CtlColor::Fill(kRangeErrorColor);
    }
    return {};
}

bool CKeyboardNrDlg::PreTranslate(const ui::Message& message) {
    // Enter is taken before the base class handles it, so it confirms the entry even while another
    // control, such as Cancel, has the focus.
    if (message.id == ui::msg::kKeyDown && message.w == ui::vk::kReturn) {
        OnOK();
        return true;
    }
    return ui::Dialog::PreTranslate(message);
}

void CKeyboardNrDlg::OnOK() {
    // After a refusal the operator can go on typing at once, because the field has the focus
    // again.
    m_edValue.SetFocus();
    switch (m_mode) {
        case Mode::Float:
            // An unreadable entry and one outside the limits both end at the range mark below. A
            // NaN fails these comparisons too, so it cannot be accepted.
            if (const std::optional<float> v = ParseFloat(); v && *v >= m_fMin && *v <= m_fMax) {
                m_fValue = *v;
                EndDialog(IDOK);
                return;
            }
            break;
        case Mode::Int:
            if (const std::optional<int> v = ParseInt(); v && *v >= m_nMin && *v <= m_nMax) {
                m_nValue = *v;
                EndDialog(IDOK);
                return;
            }
            break;
        case Mode::Text:
            if (IsValidIPv4(m_edValue.Text())) {
                m_strValue = m_edValue.Text();
                EndDialog(IDOK);
                return;
            }
            // The range line is hidden in this mode, so a refusal needs a message box, and the
            // return skips the range mark.
            CMsgDlg(this).ShowMsg(msgkind::kError, kTextInvalid);
            return;
    }
    SetRangeError(true);
}

std::wstring CKeyboardNrDlg::EntryUnit() const {
    // Only the buttons in use are asked, since SetupKeys gives the hidden ones no caption.
    for (size_t i = 0; i < m_nUnitCount; ++i) {
        if (m_aUnitButtons[i].GetCheck() == ui::CheckState::Checked) {
            return m_aUnitButtons[i].Text();
        }
    }
    return m_strShownUnit;
}

std::optional<float> CKeyboardNrDlg::ParseFloat() const {
    const std::wstring& text = m_edValue.Text();
    // This only tests that the text is a number; its result is dropped, and the value comes from
    // the parser below, which also takes the unit into account.
    if (!plat::ParseDouble(text)) {
        return std::nullopt;
    }
    return ParseValueUnitFloat(text, EntryUnit(), m_nUnitId);
}

std::optional<int> CKeyboardNrDlg::ParseInt() const {
    const std::wstring& text = m_edValue.Text();
    // The test applies to the number as typed, before the unit's prefix is considered.
    if (!plat::ParseInt32(text)) {
        return std::nullopt;
    }
    return ParseValueUnitInt(text, EntryUnit(), m_nUnitId);
}

void CKeyboardNrDlg::SetRangeError(bool error) {
    m_bRangeError = error;
    // The repaint makes OnCtlColor choose the background again from the new flag; the text of the
    // line does not change.
    m_stRange.Invalidate();
}

CMyBtnLabel& CKeyboardNrDlg::Key(int controlId) {
    const auto* at = std::find(kLabelKeys.begin(), kLabelKeys.end(), controlId);
    // An id not in kLabelKeys gives the index 14, one past the end, and at() throws instead of
    // returning a wrong key.
    return m_aKeys.at(static_cast<size_t>(at - kLabelKeys.begin()));
}
