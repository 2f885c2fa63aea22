#include "main/AppDialogs.h"

#include <stdexcept>

CAppDialogs::CAppDialogs(ui::WindowSystem& system)
    : m_res(system),
      m_hr(system),
      m_dem(system),
      m_tr(system),
      m_vgd(system),
      m_ris(system),
      m_mb(system),
      m_tc(system),
      m_sci(system),
      m_registered{&m_res, &m_hr, &m_dem, &m_tr, &m_vgd, &m_ris, &m_mb, &m_tc, &m_sci} {
    for (CAppDialog* dialog : m_registered) {
        m_byApp[static_cast<size_t>(dialog->GetAppId())] = dialog;
    }
}

plat::Status CAppDialogs::CreateWindows(ui::Window& mainDialog) {
    for (CAppDialog* dialog : m_registered) {
        if (plat::Status status = dialog->Create(&mainDialog); !status) {
            return status;
        }
    }
    return plat::Status::Ok();
}

void CAppDialogs::DestroyWindows() {
    for (CAppDialog* dialog : m_registered) {
        dialog->Destroy();
    }
}

CAppDialog& CAppDialogs::ByApp(int app) const {
    if (!IsAppId(app)) {
        throw std::out_of_range("application id");
    }
    return *m_byApp[static_cast<size_t>(app)];
}

std::unique_ptr<CAppDialogs> CreateAppDialogs(ui::WindowSystem& system) {
    return std::make_unique<CAppDialogs>(system);
}
