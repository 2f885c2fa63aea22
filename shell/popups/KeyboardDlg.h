#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/ui/MyButton.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/core/Dialog.h"
#include "shell/MyBtnLabel.h"
#include "shell/MyBtnPicture.h"
#include "shell/popups/KeyboardIds.h"

namespace ui {
class WindowSystem;
}

// The on-screen text keyboard: a US key layout over the whole screen and one entry field. Every
// key reaches the field as the key stroke a real keyboard would make, so editing, the cursor,
// copy and paste are the field's own. Shift and Caps Lock are the system's key states: the keys
// show them, a real keyboard changes them as well, and a Shift held on the screen lasts for one
// character. Tab types four blanks.
//
// A stack object of its caller, one Edit per use. Shift held on the screen is let go whenever the
// keyboard closes; Caps Lock stays as the operator left it.
class CKeyboardDlg : public ui::Dialog {
public:
    static constexpr int kDialogId = keyboard_ids::kDialog;

    enum class Mode {
        Line = 0,      // labels, descriptions, names; Enter is OK
        FileName = 1,  // as Line, and OK takes only a valid file name (IsValidFileName)
        Notes = 2,     // several lines with a scroll bar; Enter starts a new line
        LongLine = 3,  // as Line in a wider field, for long record descriptions
    };

    explicit CKeyboardDlg(ui::WindowSystem& system);

    // Runs the keyboard with `caption` as its title and `text` in the field; true when it ended
    // with OK, and only then `text` is the field's text.
    [[nodiscard]] bool Edit(Mode mode, std::wstring_view caption, std::wstring& text);

protected:
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;
    void OnPaint(ui::Dc& dc) override;
    void OnEnable(bool enabled) override;
    bool PreTranslate(const ui::Message& message) override;

private:
    static constexpr size_t kLetters = 26;
    // The digits 0..9, then the symbol keys ` - = [ ] ; ' \ , . /.
    static constexpr size_t kSymbols = 21;
    // Every touch label: letters, digits, space bar, symbols, the editing keys, Backspace and
    // Clear.
    static constexpr size_t kLabels = 56;
    static constexpr size_t kPictures = 8;

    using CaptionPair = std::array<std::wstring, 2>;

    void SetKeyCaptions();
    void Layout();
    void UpdateLetterCaptions();
    void UpdateSymbolCaptions();
    void SyncShiftState();
    void SyncCapsState();
    void ShowShift(bool pressed);
    void ToggleShift();
    void OnOK();
    CMyBtnLabel& Label(int controlId);
    CMyBtnPicture& Picture(int controlId);

    ui::WindowSystem& m_system;
    Mode m_mode = Mode::Line;
    std::wstring m_strCaption;
    std::wstring m_strText;
    std::array<CaptionPair, kLetters> m_astrLetterCaptions;
    std::array<CaptionPair, kSymbols> m_astrSymbolCaptions;
    bool m_bShiftPressed = false;
    bool m_bCapsActive = false;
    // Set as the keyboard shows and as a pop-up above it closes: the repaint that follows puts
    // the caret at the end of the text.
    bool m_bCaretToEnd = false;

    CMyButton m_btnOk;
    CMyButton m_btnCancel;
    ui::Edit m_edText;
    std::array<CMyBtnLabel, kLabels> m_aLabels;
    std::array<CMyBtnPicture, kPictures> m_aPictures;
};
