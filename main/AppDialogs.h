#pragma once

#include <array>
#include <memory>
#include <vector>

#include "apps/family/AppDialog.h"
#include "platform/base/Result.h"

// The applications of the program, each on one line of its list (AppDialogs.cpp): its dialog,
// which the main dialog holds for the life of the program, and its family row. By application
// id for what the main dialog asks of the active one, and in the list's order, in which the main
// dialog registers them and posts its messages on to them.
class CAppDialogs {
public:
    explicit CAppDialogs(ui::WindowSystem& system);
    CAppDialogs(const CAppDialogs&) = delete;
    CAppDialogs& operator=(const CAppDialogs&) = delete;
    ~CAppDialogs();

    // Makes each dialog's window, hidden, a child of the main dialog; stops at the first that
    // fails.
    [[nodiscard]] plat::Status CreateWindows(ui::Window& mainDialog);
    void DestroyWindows();

    // By application id 0..8.
    [[nodiscard]] CAppDialog& ByApp(int app) const;
    // In registration order: resistance, heat run, demagnetisation, turns ratio, vector group,
    // temperature rise, magnetic balance, tap changer, short-circuit impedance.
    [[nodiscard]] const std::array<CAppDialog*, APP_COUNT>& InRegistrationOrder() const {
        return m_registered;
    }

private:
    std::vector<std::unique_ptr<CAppDialog>> m_dialogs;
    std::array<CAppDialog*, APP_COUNT> m_registered{};
    std::array<CAppDialog*, APP_COUNT> m_byApp{};
};

// The dialogs, their windows not yet made.
[[nodiscard]] std::unique_ptr<CAppDialogs> CreateAppDialogs(ui::WindowSystem& system);

// The applications' family rows, by application id.
[[nodiscard]] const std::array<const CAppFamilyMember*, APP_COUNT>& AppFamily();
// The row of application id `app` (0..8).
[[nodiscard]] const CAppFamilyMember& AppFamilyMember(int app);
