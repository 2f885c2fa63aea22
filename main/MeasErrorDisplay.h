#pragma once

class CAppDialog;
class CMainSoftKeys;
namespace ui {
class Window;
}

// A measurement error: the keys that the active application's row names are disabled while the
// run goes on, and the error's box, with the application's advice where it has some, is shown
// once the instrument is no longer busy.
class CMeasErrorDisplay {
public:
    // `dialog` is the main dialog, the parent of the box.
    CMeasErrorDisplay(ui::Window& dialog, CMainSoftKeys& keys) : m_dialog(dialog), m_keys(keys) {}

    // WM_MEAS_ERROR; `shown` asks for the box.
    void OnError(bool shown, const CAppDialog* active);
    // One tick of the main dialog's timer.
    void OnTick();
    // The box (WM_SHOW_MEAS_ERROR).
    void Show(CAppDialog* active);

private:
    ui::Window& m_dialog;
    CMainSoftKeys& m_keys;
    bool m_bPending = false;
};
