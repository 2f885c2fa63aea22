#pragma once

#include <functional>
#include <memory>

class CStartupWarnDlg;
namespace ui {
class Window;
class WindowSystem;
}  // namespace ui

// The start-up warning, shown above the main dialog, which it covers whole, until the operator
// closes it; its closing is told once to every window (WM_STARTUP_WARNING_CLOSED).
class CStartupWarning {
public:
    CStartupWarning();
    CStartupWarning(const CStartupWarning&) = delete;
    CStartupWarning& operator=(const CStartupWarning&) = delete;
    ~CStartupWarning();

    // `onGoing` runs as the warning goes.
    void Create(ui::WindowSystem& system, std::function<void()> onGoing);
    void Destroy();
    // Back above the main dialog, so that its first frame already shows the warning.
    void Raise();
    // The warning shows above `mainDialog`.
    [[nodiscard]] bool Covers(const ui::Window& mainDialog) const;
    // One tick of the main dialog's timer: the broadcast, once the warning has gone.
    void OnTick(ui::WindowSystem& system);

private:
    [[nodiscard]] bool IsShown() const;

    std::unique_ptr<CStartupWarnDlg> m_pDialog;
    bool m_bClosePending = true;
};
