#pragma once

#include <array>
#include <memory>

#include "apps/family/AppDialog.h"
#include "apps/ratio/AppMB.h"
#include "apps/ratio/AppSCI.h"
#include "apps/ratio/AppTR.h"
#include "apps/ratio/AppVGD.h"
#include "apps/resistance/AppDem.h"
#include "apps/resistance/AppHR.h"
#include "apps/resistance/AppRes.h"
#include "apps/resistance/AppRis.h"
#include "apps/resistance/AppTC.h"
#include "platform/base/Result.h"

// The nine application dialogs the main dialog holds for the life of the program, as the
// family: by application id for what the main dialog asks of the active one, and in the order
// the main dialog registers them and posts its messages on to them.
class CAppDialogs {
public:
    explicit CAppDialogs(ui::WindowSystem& system);
    CAppDialogs(const CAppDialogs&) = delete;
    CAppDialogs& operator=(const CAppDialogs&) = delete;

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
    CAppRes m_res;
    CAppHR m_hr;
    CAppDem m_dem;
    CAppTR m_tr;
    CAppVGD m_vgd;
    CAppRis m_ris;
    CAppMB m_mb;
    CAppTC m_tc;
    CAppSCI m_sci;
    std::array<CAppDialog*, APP_COUNT> m_registered;
    std::array<CAppDialog*, APP_COUNT> m_byApp{};
};

// The nine dialogs, their windows not yet made.
[[nodiscard]] std::unique_ptr<CAppDialogs> CreateAppDialogs(ui::WindowSystem& system);
