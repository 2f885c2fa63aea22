#pragma once

#include <memory>

class CDbgDlg;
class CServiceFiles;
namespace ui {
class WindowSystem;
}

// The hidden service window: made at start, fed the event log and the hardware monitor by the
// measurement system, shown by the corner gesture, and kept, with the files it writes, until the
// main dialog ends. Once a second the event log is written out and the monitor brought up to
// date.
class CServiceWindow {
public:
    CServiceWindow();
    CServiceWindow(const CServiceWindow&) = delete;
    CServiceWindow& operator=(const CServiceWindow&) = delete;
    ~CServiceWindow();

    void Create(ui::WindowSystem& system);
    void Destroy();
    void ShowOnTop();
    // One tick of the main dialog's timer.
    void OnTick();

private:
    std::unique_ptr<CServiceFiles> m_pFiles;
    std::unique_ptr<CDbgDlg> m_pDialog;
    int m_nSecondCountdown = 10;
};
