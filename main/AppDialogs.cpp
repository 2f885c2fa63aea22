/*
 * Turns one compile-time list of applications into their dialogs and a table of their family rows.
 * The constructor makes the dialogs in list order and files each under its own id as well;
 * m_dialogs owns them, and the two pointer arrays only refer to them. Windows come later, through
 * CreateWindows, once the main dialog can be their parent.
 */
#include "main/AppDialogs.h"

#include <stdexcept>

#include "apps/ratio/AppMB.h"
#include "apps/ratio/AppSCI.h"
#include "apps/ratio/AppTR.h"
#include "apps/ratio/AppVGD.h"
#include "apps/resistance/AppDem.h"
#include "apps/resistance/AppHR.h"
#include "apps/resistance/AppRes.h"
#include "apps/resistance/AppRis.h"
#include "apps/resistance/AppTC.h"

namespace {

// An application as the list names it: its row and how its dialog is made.
struct ListedApp {
    const CAppFamilyMember& (*pfnRow)();
    std::unique_ptr<CAppDialog> (*pfnMake)(ui::WindowSystem& system);
};

// The lambda captures nothing, so it converts to the plain function pointer that the constexpr
// list can hold.
template <class Dialog>
constexpr ListedApp Listed() {
    return {&Dialog::FamilyRow, [](ui::WindowSystem& system) -> std::unique_ptr<CAppDialog> {
                return std::make_unique<Dialog>(system);
            }};
}

// The applications, in the order the main dialog registers them.
constexpr std::array<ListedApp, APP_COUNT> kApplications{
    Listed<CAppRes>(), Listed<CAppHR>(), Listed<CAppDem>(), Listed<CAppTR>(),  Listed<CAppVGD>(),
    Listed<CAppRis>(), Listed<CAppMB>(), Listed<CAppTC>(),  Listed<CAppSCI>(),
};

// Each id once, at its place.
std::array<const CAppFamilyMember*, APP_COUNT> RowsById() {
    std::array<const CAppFamilyMember*, APP_COUNT> rows{};
    for (const ListedApp& listed : kApplications) {
        const CAppFamilyMember& row = listed.pfnRow();
        // As many rows as slots, none out of range and none repeated, means that no slot stays
        // null; AppFamilyMember relies on this when it dereferences.
        if (!IsAppId(row.nApp) || rows[static_cast<size_t>(row.nApp)] != nullptr) {
            throw std::logic_error("the application list names an id twice or out of range");
        }
        // The address is kept, so FamilyRow must return a reference to an object that outlives the
        // table.
        rows[static_cast<size_t>(row.nApp)] = &row;
    }
    return rows;
}

}  // namespace

// Asks for the family table first, so that a bad list throws before a dialog is made.
CAppDialogs::CAppDialogs(ui::WindowSystem& system) {
    (void)AppFamily();
    m_dialogs.reserve(kApplications.size());
    for (size_t i = 0; i < kApplications.size(); ++i) {
        m_dialogs.push_back(kApplications[i].pfnMake(system));
        m_registered[i] = m_dialogs.back().get();
        // GetAppId indexes without a check here: the ids must lie in 0..8 and differ, or ByApp
        // would meet a null slot.
        m_byApp[static_cast<size_t>(m_registered[i]->GetAppId())] = m_registered[i];
    }
}

CAppDialogs::~CAppDialogs() = default;

plat::Status CAppDialogs::CreateWindows(ui::Window& mainDialog) {
    for (CAppDialog* dialog : m_registered) {
        // Windows made before the failing one are not taken down here.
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

const std::array<const CAppFamilyMember*, APP_COUNT>& AppFamily() {
    // Built and checked on the first call; if the check throws, the next call tries again.
    static const std::array<const CAppFamilyMember*, APP_COUNT> rows = RowsById();
    return rows;
}

const CAppFamilyMember& AppFamilyMember(int app) {
    if (!IsAppId(app)) {
        throw std::out_of_range("application id");
    }
    return *AppFamily()[static_cast<size_t>(app)];
}
