#pragma once

#include <functional>
#include <string_view>

#include "platform/base/Installed.h"

namespace ui {
class WindowSystem;
}

// The program's user interface as the foundation's dialog services reach it: the window system
// of the user-interface thread (message boxes opened without a parent window, PumpMessages) and
// the remote-control flag that every message box reads as it opens. The composition root
// installs the program's; tests install their own.
struct CUiHost {
    ui::WindowSystem* system = nullptr;
    // True while the instrument is under remote control; empty means never.
    std::function<bool()> isRemoteMode;
    // Ends remote control on the operator's word (the File/Local key): clears the flag that
    // isRemoteMode reads. The caller announces the change.
    std::function<void()> leaveRemoteMode;
    // A message box that nobody could answer (no screen, and the remote control not yet
    // listening): given the box's text, true when it told the text elsewhere instead, and the
    // box then does not open and answers as Cancel. Empty, or false, opens the box.
    std::function<bool(std::wstring_view text)> tellInstead;
    // A message box that answered itself under remote control: given its text, which nobody
    // read, so that the event log keeps what the box said (a refusal, a failed save).
    std::function<void(std::wstring_view text)> answeredItself;
};

// Installs a host for the lifetime of the scope. Scopes nest and end in reverse order; install
// before the user-interface thread opens any dialog.
using UiHostScope = plat::InstalledScope<const CUiHost>;

// Whether the operator works the instrument through the remote control: the screens then take
// no settings and taps. False while no host is installed.
[[nodiscard]] inline bool IsRemoteMode() {
    const CUiHost* host = UiHostScope::Current();
    return host != nullptr && host->isRemoteMode && host->isRemoteMode();
}
