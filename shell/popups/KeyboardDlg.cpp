/*
 * Shows a modal on-screen keyboard for one text and hands the text back only when it is confirmed.
 * A touched character key puts nothing into the field itself: OnCommand sends a key stroke to the
 * entry field, and the key messages pass through PreTranslate before the field sees them. There
 * the shift and caps lock state is read back from the system keyboard, and the key captions follow
 * it. Edit stores mode, caption and text before the dialog runs, and OnInitDialog splits the
 * captions into their two halves before the first are shown.
 */
#include "shell/popups/KeyboardDlg.h"

#include <algorithm>
#include <iterator>

#include "foundation/LangText.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/ButtonBitmaps.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/DialogResult.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/base/Format.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/base/VirtualKeys.h"
#include "platform/ui/core/Keyboard.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/Dc.h"
#include "shell/popups/KeyboardIds.h"
#include "shell/popups/KeyboardKeys.h"

namespace {

using namespace keyboard_ids;

// The labels 20005..20058 stand in m_aLabels in id order, Backspace and Clear after them.
constexpr int kLastRunLabel = kPaste;
// With the run 20005..20058 this is 20058 - 20005 + 1 = 54, the first index after the run; Clear
// follows at 55.
constexpr size_t kBackspaceLabel = kLastRunLabel - kLetterA + 1;
constexpr size_t kClearLabel = kBackspaceLabel + 1;
// The pictures 20059..20062, then 20064..20067.
constexpr size_t kSecondPictureRun = 4;

// Caption pair i of the digit and symbol keys: the digits 0..9, then the symbols.
constexpr int SymbolKeyId(size_t i) {
    // Index 3 gives kDigit0 + 3, and index 12 gives kFirstSymbol + 2, so the two id runs need not
    // adjoin.
    constexpr size_t kDigits = 10;
    return i < kDigits ? kDigit0 + static_cast<int>(i)
                       : kFirstSymbol + static_cast<int>(i - kDigits);
}

// What the keys other than letters and digits type.
struct KeyStroke {
    int controlId;
    uint16_t vk;
    uint16_t modifier;
};
// These are keys, not characters, so the shift state decides which of a key's two characters is
// typed. Copy and Paste are sent as Ctrl+C and Ctrl+V. OK, Cancel, Clear and the two shift keys
// are absent because OnCommand handles them before it searches here.
constexpr KeyStroke kStrokes[] = {
    {kSpace, ui::vk::kSpace, kNoModifier},
    {20042, ui::vk::kBackquote, kNoModifier},
    {20043, ui::vk::kMinus, kNoModifier},
    {20044, ui::vk::kEquals, kNoModifier},
    {20045, ui::vk::kLeftBracket, kNoModifier},
    {20046, ui::vk::kRightBracket, kNoModifier},
    {20047, ui::vk::kSemicolon, kNoModifier},
    {20048, ui::vk::kQuote, kNoModifier},
    {20049, ui::vk::kBackslash, kNoModifier},
    {20050, ui::vk::kComma, kNoModifier},
    {20051, ui::vk::kPeriod, kNoModifier},
    {20052, ui::vk::kSlash, kNoModifier},
    {kCapsLock, ui::vk::kCapsLock, kNoModifier},
    {kDelete, ui::vk::kDelete, kNoModifier},
    {kHome, ui::vk::kHome, kNoModifier},
    {kEnd, ui::vk::kEnd, kNoModifier},
    {kCopy, 'C', ui::vk::kControl},
    {kPaste, 'V', ui::vk::kControl},
    {kCursorLeft, ui::vk::kLeft, kNoModifier},
    {kCursorRight, ui::vk::kRight, kNoModifier},
    {kCursorUp, ui::vk::kUp, kNoModifier},
    {kCursorDown, ui::vk::kDown, kNoModifier},
    {kBackspace, ui::vk::kBack, kNoModifier},
    {kTab, ui::vk::kTab, kNoModifier},
    {kEnter, ui::vk::kReturn, kNoModifier},
};

// Neighbouring rows within a block are 51 pixels apart and the keys 52 high, so their edges
// overlap by one pixel. The steps of 57, from 135 to 192 and from 345 to 402, set the cursor block
// and the bottom row apart.
constexpr std::array<int, 7> kRowTops = {84, 135, 192, 243, 294, 345, 402};
// The two top rows start at 367 to leave the space on their left to the entry field.
constexpr std::array<int, 7> kRowLefts = {367, 367, 5, 5, 5, 5, 5};
constexpr int kKeyHeight = 52;
// Enter covers two rows: from 243 it reaches 243 + 103 = 346, the bottom edge of the row that
// starts at 294.
constexpr int kEnterHeight = 103;
constexpr int kKey = 53;

// The order within a row is the order on the screen. The entries with id 0 fill a place without a
// control: they give row 0 six places with the same widths as row 1, so that Clear, Home and Copy
// line up with Delete, End and Paste below them.
constexpr KeyPlace kKeyTable[] = {
    {0, 0, 67},
    {kCursorUp, 0, 67, 9},
    {0, 0, 67},
    {kClear, 0, 67},
    {kHome, 0, 67},
    {kCopy, 0, 67},
    {kCursorLeft, 1, 67},
    {kCursorDown, 1, 67},
    {kCursorRight, 1, 67, 9},
    {kDelete, 1, 67},
    {kEnd, 1, 67},
    {kPaste, 1, 67},
    {20042, 2, kKey},
    {20032, 2, kKey},
    {20033, 2, kKey},
    {20034, 2, kKey},
    {20035, 2, kKey},
    {20036, 2, kKey},
    {20037, 2, kKey},
    {20038, 2, kKey},
    {20039, 2, kKey},
    {20040, 2, kKey},
    {kDigit0, 2, kKey},
    {20043, 2, kKey},
    {20044, 2, kKey},
    {kBackspace, 2, 92},
    {kTab, 3, 81},
    {20021, 3, kKey},
    {20027, 3, kKey},
    {20009, 3, kKey},
    {20022, 3, kKey},
    {20024, 3, kKey},
    {20029, 3, kKey},
    {20025, 3, kKey},
    {20013, 3, kKey},
    {20019, 3, kKey},
    {20020, 3, kKey},
    {20045, 3, kKey},
    {20046, 3, kKey},
    {kEnter, 3, 64, 0, kEnterHeight},
    {kCapsLock, 4, 89},
    {20005, 4, kKey},
    {20023, 4, kKey},
    {20008, 4, kKey},
    {20010, 4, kKey},
    {20011, 4, kKey},
    {20012, 4, kKey},
    {20014, 4, kKey},
    {20015, 4, kKey},
    {20016, 4, kKey},
    {20047, 4, kKey},
    {20048, 4, kKey},
    {20049, 4, kKey},
    {kShiftLeft, 5, 116},
    {20030, 5, kKey},
    {20028, 5, kKey},
    {20007, 5, kKey},
    {20026, 5, kKey},
    {20006, 5, kKey},
    {20018, 5, kKey},
    {20017, 5, kKey},
    {20050, 5, kKey},
    {20051, 5, kKey},
    {20052, 5, kKey},
    {kShiftRight, 5, 133},
    {kSpace, 6, 460, 21},
    {kOk, 6, 140, 9},
    {kCancel, 6, 140},
};

constexpr int kSpacesForTab = 4;

// The Notes field ends at x 355 and y 184, short of the cursor block at 367 and the digit row at
// 192. The single-line fields run past 367 into the top key row, whose first place is empty;
// LongLine, ending at 485, also needs the place of the up arrow, which Layout hides outside Notes.
// Their bottom edge at 128 stays above the second row at 135.
ui::Rect EntryRect(CKeyboardDlg::Mode mode) {
    switch (mode) {
        case CKeyboardDlg::Mode::Notes:
            return {5, 34, 5 + 350, 34 + 150};
        case CKeyboardDlg::Mode::LongLine:
            return {5, 84, 5 + 480, 84 + 44};
        case CKeyboardDlg::Mode::Line:
        case CKeyboardDlg::Mode::FileName:
            break;
    }
    return {5, 84, 5 + 380, 84 + 44};
}

}  // namespace

CKeyboardDlg::CKeyboardDlg(ui::WindowSystem& system)
    : ui::Dialog(system, kDialogId), m_system(system) {
    Bind(kOk, m_btnOk);
    Bind(kCancel, m_btnCancel);
    Bind(kEntry, m_edText);
    for (int id = kLetterA; id <= kLastRunLabel; ++id) {
        Bind(id, Label(id));
    }
    Bind(kBackspace, Label(kBackspace));
    Bind(kClear, Label(kClear));
    for (int id = kCursorLeft; id <= kShiftRight; ++id) {
        // Backspace has its id in the middle of the pictures' ids but is a label, bound above.
        if (id != kBackspace) {
            Bind(id, Picture(id));
        }
    }
    // The result 0 is not IDOK, so a change of the remote mode discards the entry just as a cancel
    // does.
    OnMessage(WM_REMOTE_MODE_CHANGED, [this](const ui::Message&) {
        EndDialog(0);
        return intptr_t{0};
    });
}

// Works on a copy of the text: `text` changes only on IDOK, after OnOK has stored the field's
// content in m_strText. On any other result the caller's string stays as it was.
bool CKeyboardDlg::Edit(Mode mode, std::wstring_view caption, std::wstring& text) {
    m_mode = mode;
    m_strCaption = caption;
    m_strText = text;
    const int code = RunModal();
    // Shift held on the screen must not outlast the keyboard, whichever way it closed.
    m_system.GetKeyboard().Inject(ui::vk::kShift, ui::KeyAction::Up);
    if (code != IDOK) {
        return false;
    }
    text = m_strText;
    return true;
}

bool CKeyboardDlg::OnInitDialog() {
    SetPopupStyleBorder(*this);
    TranslateDialog(kDialogId, *this);
    SetText(m_strCaption);
    if (m_mode != Mode::Notes) {
        // The multi-line bits are taken away for the modes that edit a single line; Notes keeps
        // them.
        m_edText.ModifyStyle(ui::style::kEditMultiLineBits, 0);
    }
    // Has to run before the two caption updates below, which overwrite the label texts it reads.
    SetKeyCaptions();
    Layout();
    m_edText.SetText(m_strText);
    const ui::Keyboard& keyboard = m_system.GetKeyboard();
    // Shift and caps lock may already be active when the keyboard opens, so their state is taken
    // from the system. The Sync methods would not do here, as they return without drawing when the
    // state equals the stored one.
    ShowShift(keyboard.IsDown(ui::vk::kShift));
    m_bCapsActive = keyboard.IsToggled(ui::vk::kCapsLock);
    Label(kCapsLock).SetHighlight(m_bCapsActive ? 1 : 0);
    UpdateLetterCaptions();
    UpdateSymbolCaptions();
    m_edText.SetFocus();
    // The caret is moved by an injected key, which is left to the first OnPaint.
    m_bCaretToEnd = true;
    return false;
}

// Takes each label's text apart at the ¤ sign: "a¤A" gives "a" for index 0 and "A" for index 1.
// The labels later show only one half, so the pairs kept here are the sole source of both.
void CKeyboardDlg::SetKeyCaptions() {
    // A caption without its shifted half shows the same either way.
    const auto split = [this](int id, CaptionPair& pair) {
        if (SplitText(Label(id).Text(), pair, L'¤') < 2) {
            pair[1] = pair[0];
        }
    };
    for (size_t i = 0; i < kLetters; ++i) {
        split(kLetterA + static_cast<int>(i), m_astrLetterCaptions[i]);
    }
    for (size_t i = 0; i < kSymbols; ++i) {
        split(SymbolKeyId(i), m_astrSymbolCaptions[i]);
    }
}

void CKeyboardDlg::Layout() {
    Move({10, 10, 10 + 780, 10 + 460});
    m_edText.Move(EntryRect(m_mode));
    m_edText.SetFont(g_aFont32[1]);
    LayoutKeys(*this, kKeyTable, {kRowTops, kRowLefts, kKeyHeight});
    if (m_mode != Mode::Notes) {
        // Left and right sit side by side where up and down would be.
        Picture(kCursorUp).SetVisible(false);
        Picture(kCursorDown).SetVisible(false);
        // Reads the place LayoutKeys has just given the down arrow, so it must come after that
        // call.
        Picture(kCursorLeft).Move(Picture(kCursorDown).WindowRect());
    }

    m_btnOk.SetLook(1, 0, 0, 0, 0, 0, kBitmapOk, 2, 10, 10, 0);
    m_btnCancel.SetLook(1, 0, 0, 0, 0, 0, kBitmapCancel, 2, 10, 10, 0);
    for (int id = kLetterA; id <= kLastRunLabel; ++id) {
        Label(id).SetColors(1, 1, 1);
    }
    // Overrides the colours the loop above gave to the whole run. Clear here and Backspace below
    // lie outside that run and get their colours only from these lists.
    for (const int id : {kHome, kCopy, kDelete, kEnd, kPaste, kClear}) {
        Label(id).SetColors(1, 0, 0);
    }
    for (const int id : {kBackspace, kCapsLock, kSpace}) {
        Label(id).SetColors(1, 0, 1);
    }
    for (CMyBtnPicture& picture : m_aPictures) {
        picture.SetState(1, 1);
    }
}

void CKeyboardDlg::UpdateLetterCaptions() {
    // Caps lock and shift cancel each other out: either alone shows the second half, both together
    // the first.
    const size_t shown = m_bCapsActive != m_bShiftPressed ? 1 : 0;
    for (size_t i = 0; i < kLetters; ++i) {
        Label(kLetterA + static_cast<int>(i)).SetText(m_astrLetterCaptions[i][shown]);
    }
}

void CKeyboardDlg::UpdateSymbolCaptions() {
    // Caps lock has no part in this, which is why SyncCapsState refreshes the letters only.
    const size_t shown = m_bShiftPressed ? 1 : 0;
    for (size_t i = 0; i < kSymbols; ++i) {
        Label(SymbolKeyId(i)).SetText(m_astrSymbolCaptions[i][shown]);
    }
}

void CKeyboardDlg::ShowShift(bool pressed) {
    m_bShiftPressed = pressed;
    Picture(kShiftLeft).SetHighlight(pressed ? 1 : 0);
    Picture(kShiftRight).SetHighlight(pressed ? 1 : 0);
}

// Asks the keyboard for the state instead of trusting the message, so repeated key-down messages
// of a held shift change nothing and redraw nothing.
void CKeyboardDlg::SyncShiftState() {
    const bool down = m_system.GetKeyboard().IsDown(ui::vk::kShift);
    if (down == m_bShiftPressed) {
        return;
    }
    ShowShift(down);
    UpdateLetterCaptions();
    UpdateSymbolCaptions();
}

void CKeyboardDlg::SyncCapsState() {
    const bool on = m_system.GetKeyboard().IsToggled(ui::vk::kCapsLock);
    if (on == m_bCapsActive) {
        return;
    }
    m_bCapsActive = on;
    Label(kCapsLock).SetHighlight(on ? 1 : 0);
    UpdateLetterCaptions();
}

// Shift stays down until touched again or until a character has been typed with it.
void CKeyboardDlg::ToggleShift() {
    // Injected keys go to the window with the focus, so the field gets it first. m_bShiftPressed
    // is not touched here: it changes when the injected key reaches PreTranslate and
    // SyncShiftState.
    m_edText.SetFocus();
    m_system.GetKeyboard().Inject(ui::vk::kShift,
                                  m_bShiftPressed ? ui::KeyAction::Up : ui::KeyAction::Down);
}

void CKeyboardDlg::OnCommand(int controlId, int code, ui::WindowId) {
    if (code != ui::notify::kClicked) {
        return;
    }
    switch (controlId) {
        case kOk:
            OnOK();
            return;
        case kCancel:
            OnBnClickedCancel(*this);
            return;
        case kShiftLeft:
        case kShiftRight:
            ToggleShift();
            return;
        case kClear:
            ClearEntryField(m_edText);
            return;
        default:
            break;
    }
    if (controlId >= kLetterA && controlId <= kLetterZ) {
        // Relies on letter ids and key codes both running from A to Z without gaps: 20007 is two
        // past kLetterA and sends the C key.
        SendKeyStroke(m_edText, static_cast<uint16_t>(ui::vk::kLetterA + (controlId - kLetterA)));
        return;
    }
    if (controlId >= kDigit0 && controlId <= kDigit9) {
        SendKeyStroke(m_edText, static_cast<uint16_t>(ui::vk::kDigit0 + (controlId - kDigit0)));
        return;
    }
    const auto* stroke =
        std::find_if(std::begin(kStrokes), std::end(kStrokes),
                     [controlId](const KeyStroke& s) { return s.controlId == controlId; });
    // A control without an entry in the table does nothing.
    if (stroke != std::end(kStrokes)) {
        SendKeyStroke(m_edText, stroke->vk, stroke->modifier);
    }
}

void CKeyboardDlg::OnPaint(ui::Dc& dc) {
    DrawCaptionBar(dc, *this);
    if (m_bCaretToEnd) {
        // Cleared before the keys are injected, so that later paints leave the caret where the
        // operator has put it.
        m_bCaretToEnd = false;
        ui::Keyboard& keyboard = m_system.GetKeyboard();
        keyboard.Inject(ui::vk::kEnd, ui::KeyAction::Down);
        keyboard.Inject(ui::vk::kEnd, ui::KeyAction::Up);
    }
}

void CKeyboardDlg::OnEnable(bool enabled) {
    if (enabled) {
        // After a spell of being disabled, the next paint sends the End key again.
        m_bCaretToEnd = true;
    }
}

bool CKeyboardDlg::PreTranslate(const ui::Message& message) {
    if (message.id == ui::msg::kKeyDown || message.id == ui::msg::kKeyUp) {
        const bool down = message.id == ui::msg::kKeyDown;
        switch (message.w) {
            case ui::vk::kShift:
                SyncShiftState();
                break;
            case ui::vk::kCapsLock:
                if (down) {
                    SyncCapsState();
                }
                break;
            case ui::vk::kTab:
                if (down) {
                    for (int i = 0; i < kSpacesForTab; ++i) {
                        // A tab becomes four spaces in the text; consuming the key also keeps the
                        // dialog from seeing it. The Tab key on the screen arrives here too, since
                        // it sends the same key code.
                        SendKeyStroke(m_edText, ui::vk::kSpace);
                    }
                    return true;
                }
                break;
            case ui::vk::kReturn:
                // Enter confirms in the single-line modes. In Notes it goes on to the base class
                // as an ordinary key.
                if (down && m_mode != Mode::Notes) {
                    OnOK();
                    return true;
                }
                break;
            default:
                break;
        }
    } else if (message.id == ui::msg::kChar && m_bShiftPressed) {
        // Makes shift last for one character. The character in this message is already formed, so
        // releasing shift now does not alter it, and the key-up message then brings the captions
        // back.
        m_system.GetKeyboard().Inject(ui::vk::kShift, ui::KeyAction::Up);
    }
    return ui::Dialog::PreTranslate(message);
}

// In FileName mode an invalid name is reported and the keyboard stays open with the text still in
// the field; m_strText is written only once the text is accepted.
void CKeyboardDlg::OnOK() {
    const std::wstring text = m_edText.Text();
    if (m_mode == Mode::FileName && !IsValidFileName(text)) {
        CMsgDlg(this).ShowMsgText(
            msgkind::kError,
            plat::Sprintf(LoadLangString(keyboard_ids::kTextInvalidFileName), text));
        return;
    }
    m_strText = text;
    EndDialog(IDOK);
}

// Only for ids of label controls: at() checks the index against the array's size, not whether the
// id belongs to a label.
CMyBtnLabel& CKeyboardDlg::Label(int controlId) {
    if (controlId == kBackspace) {
        return m_aLabels[kBackspaceLabel];
    }
    if (controlId == kClear) {
        return m_aLabels[kClearLabel];
    }
    return m_aLabels.at(static_cast<size_t>(controlId - kLetterA));
}

// Closes the gap that Backspace leaves in the ids: kCursorLeft gives 0, 20062 gives 3, kTab gives
// 4 and 20067 gives 7. Backspace itself must go through Label.
CMyBtnPicture& CKeyboardDlg::Picture(int controlId) {
    if (controlId > kBackspace) {
        return m_aPictures.at(kSecondPictureRun + static_cast<size_t>(controlId - kTab));
    }
    return m_aPictures.at(static_cast<size_t>(controlId - kCursorLeft));
}
