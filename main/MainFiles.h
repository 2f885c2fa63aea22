#pragma once

#include <string>

#include "main/MainDlgEditors.h"

namespace ui {
class Window;
}

// The main dialog's files: the File key's menu of file commands (the Local key in remote mode),
// the Setup key's settings, the saving of the user settings, and the start-up file handling --
// the template, then the last run's measurements -- with the operator told of damaged user
// settings and of a calibration that failed its checks.
class CMainFiles {
public:
    // `dialog` is the main dialog, the parent of the boxes and the menu.
    explicit CMainFiles(ui::Window& dialog) : m_dialog(dialog) {}

    // The File key, or the Local key while the remote control has the instrument; the menu
    // opens at `key`.
    void OnFileLocalKey(const ui::Window& key);
    // The Setup key: the setup dialog under `caption`, only to be looked at where `access` says.
    static void OnSetupKey(const std::wstring& caption, SetupAccess access);
    // File command 1 to 8 of the menu; others are ignored.
    static void OnFileCommand(uintptr_t command);
    void OnUserSettingsChanged();
    // Once, however often asked.
    void LoadStartupFiles();
    // Tells the operator that the user settings were damaged and are partly at their defaults.
    void ShowUserSettingsFault();
    // The remote control has ended: a fault message that nobody has read waits for the operator.
    void OnLocalControl();

private:
    ui::Window& m_dialog;
    bool m_bStartupFilesLoaded = false;
    // The message that the user settings were damaged was closed by the remote control, or
    // answered itself under it: nobody has read it yet.
    bool m_bUserSettingsFaultUnread = false;
};
