#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

#include "foundation/ui/MyButton.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Dialog.h"
#include "shell/StartupWarnIds.h"

namespace ui {
class WindowSystem;
}

// The safety warning that greets the operator at every start: the whole screen, above every
// other window, until OK is pressed or a remote client takes the instrument over. It then hides
// and stays hidden; the main dialog, which made it modeless without a parent (Create(nullptr)),
// waits for it to be no longer visible before it loads the test files, and destroys it when it
// ends itself.
class CStartupWarnDlg : public ui::Dialog {
public:
    static constexpr int kDialogId = startup_warn_ids::kDialog;

    explicit CStartupWarnDlg(ui::WindowSystem& system);

    // Called as the warning hides, before the screen is drawn again, so that what it covered
    // can be brought up to date.
    void OnGoing(std::function<void()> fn) { m_going = std::move(fn); }

protected:
    bool OnInitDialog() override;
    void OnTimer(uintptr_t id) override;
    ui::CtlColor OnCtlColor(ui::Dc& dc, ui::Window& control) override;

private:
    void Dismiss();
    [[nodiscard]] bool IsFrontmost() const;

    ui::Static m_stTitle;
    CMyButton m_btnOk;
    std::array<ui::Static, 3> m_stPictures;
    std::array<ui::Static, 3> m_stTexts;
    std::function<void()> m_going;
};
