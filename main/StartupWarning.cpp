/*
 * Owns the start-up warning and answers whether it hides the main dialog. Its state is read from
 * the dialog's visibility at each call, and OnTick polls that to announce the closing.
 */
#include "main/StartupWarning.h"

#include <utility>

#include "foundation/ui/WindowMessages.h"
#include "platform/ui/core/WindowSystem.h"
#include "shell/StartupWarnDlg.h"

CStartupWarning::CStartupWarning() = default;

CStartupWarning::~CStartupWarning() = default;

void CStartupWarning::Create(ui::WindowSystem& system, std::function<void()> onGoing) {
    m_pDialog = std::make_unique<CStartupWarnDlg>(system);
    if (m_pDialog->Create(nullptr).ok()) {
        m_pDialog->Invalidate();
        m_pDialog->OnGoing(std::move(onGoing));
    }
}

void CStartupWarning::Destroy() {
    if (m_pDialog != nullptr) {
        m_pDialog->Destroy();
        m_pDialog.reset();
    }
}

void CStartupWarning::Raise() {
    if (IsShown()) {
        m_pDialog->Raise();
    }
}

bool CStartupWarning::IsShown() const {
    return m_pDialog != nullptr && m_pDialog->IsVisible();
}

bool CStartupWarning::Covers(const ui::Window& mainDialog) const {
    if (!IsShown()) {
        return false;
    }
    // The list is taken as running from the topmost window down, so whichever of the two windows
    // is met first decides.
    for (const ui::Window* window : mainDialog.System()->TopLevelWindows()) {
        if (window == &mainDialog) {
            return false;
        }
        if (window == m_pDialog.get()) {
            return true;
        }
    }
    return false;
}

void CStartupWarning::OnTick(ui::WindowSystem& system) {
    // The flag starts true and is never set again: the broadcast goes out once, on the first tick
    // without a visible warning, even if none was ever shown.
    if (m_bClosePending && !IsShown()) {
        m_bClosePending = false;
        system.Broadcast(WM_STARTUP_WARNING_CLOSED);
    }
}
