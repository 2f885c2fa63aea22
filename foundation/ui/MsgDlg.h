#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/ui/MsgDlgIds.h"

namespace ui {
class Window;
}

// The program's message box (dialog 22800): errors, warnings, confirmations and information,
// and one selection form in which the operator picks one of up to six offered actions. It is a
// local object of the code that shows it: constructed, optionally given selection rows, shown
// with one call. It sizes itself to its text on the screen, shows the kind's caption, icon and
// buttons, and beeps by kind; all its words are the dialog's language texts.
//
// While the instrument is under remote control a box answers itself at once, as if its first
// button had been pressed; the Retry/Abort error (kind 1) answers Abort instead, so that a loop
// that retries while the answer is Retry ends. A switch between remote and local operation
// closes an open box with the negative answer.
//
// A box stands above every window, the progress window of a file operation included: that one
// makes way while a box is open (CMsgDlgWatch), so that an error of the operation can be read
// and answered.
//
// Kinds: 0 error, OK; 1 error, Retry and Abort; 2 warning, OK; 3 warning, OK and Cancel;
// 4 warning, Yes and No; 5 warning, Continue and Abort; 6 warning, OK and "Reduce to 16A";
// 7 confirmation, OK and Cancel; 8 confirmation, Yes and No; 9 information, OK; 10 error with
// selection rows and Cancel. Any other kind shows as kind 0.
namespace msgkind {
inline constexpr int kError = 0;
inline constexpr int kRetryAbort = 1;
inline constexpr int kWarning = 2;
inline constexpr int kWarningOkCancel = 3;
inline constexpr int kWarningYesNo = 4;
inline constexpr int kContinueAbort = 5;
inline constexpr int kReduceTo16A = 6;
inline constexpr int kConfirm = 7;
inline constexpr int kConfirmYesNo = 8;
inline constexpr int kInformation = 9;
inline constexpr int kSelect = 10;
}  // namespace msgkind

class CMsgDlg {
public:
    static constexpr int kDialogId = msg_dlg_ids::kDialog;
    static constexpr int kRows = 6;

    // The box opens on the window system of the parent, or without one on the installed
    // UiHostScope's. With neither there is no screen to ask on, and every Show gives the
    // negative answer.
    explicit CMsgDlg(ui::Window* parent = nullptr);

    // Shows the text of a text id (LoadLangString); true when the box ended with its first
    // button (OK, Yes, Retry or Continue).
    bool ShowMsg(int kind, unsigned textId);
    // The same with a ready text.
    bool ShowMsgText(int kind, std::wstring_view text);
    // Shows a selection box; the code behind `code` goes in, and when a row's Apply button ends
    // the box it becomes 10 x (row + 1) and the result is true. Cancel gives false and leaves
    // the code alone.
    bool ShowSelect(int kind, std::wstring_view text, int* code);

    // Row 0..5 of the selection form: its text, whether it has an Apply button, bold text, and
    // whether it takes at least 44 pixels of height. The rows up to the highest one set count,
    // empty ones included; other row numbers are ignored.
    void SetApplyRow(int row, std::wstring_view text, bool button, bool bold, bool minHeight);

private:
    friend class CMsgDlgWindow;

    bool Run(int kind, std::wstring_view text);

    ui::Window* m_pParent = nullptr;
    int m_nKind = 0;
    std::wstring m_strText;
    int m_nCode = 0;
    std::array<std::wstring, kRows> m_strRowText;
    std::array<bool, kRows> m_bRowBold{};
    std::array<bool, kRows> m_bRowButton{};
    std::array<bool, kRows> m_bRowMinHeight{true, true, true, true, true, true};
    int m_nRows = 0;
};

// Tells windows that stand above every other (the progress window, an overlay that the window
// system does not stack) when they must make way for message boxes: on the thread of the boxes,
// with true when the first box opens and with false when the last one has closed. Boxes open
// when the watch is made count as open; the watch hears of the next change.
class CMsgDlgWatch {
public:
    explicit CMsgDlgWatch(std::function<void(bool anyOpen)> onChange);
    ~CMsgDlgWatch();
    CMsgDlgWatch(const CMsgDlgWatch&) = delete;
    CMsgDlgWatch& operator=(const CMsgDlgWatch&) = delete;

    // Whether a message box is open now.
    [[nodiscard]] static bool AnyOpen();

private:
    friend class CMsgDlg;

    // A box opens (+1) or closes (-1).
    static void Count(int change);

    std::function<void(bool)> m_onChange;
};
