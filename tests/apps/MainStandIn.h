#pragma once

#include <cstdint>
#include <vector>

#include "apps/family/AppDialog.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/base/Clock.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/core/WindowSystem.h"
#include "testrecord/DataGlobals.h"

namespace apps_test {

// A broadcast the stand-in saw, with the clock's milliseconds when it took it.
struct Seen {
    uint32_t id = 0;
    uintptr_t w = 0;
    intptr_t l = 0;
    int64_t atMs = 0;
};

// The main dialog as far as the applications see it: it shows the active application's dialog
// and posts the family's broadcasts on to every dialog, as its own handlers do after their work.
class MainStandIn final : public ui::Window {
public:
    MainStandIn() : Window("MainStandIn") {}

    std::vector<CAppDialog*> apps;
    std::vector<Seen> seen;

    intptr_t Handle(const ui::Message& message) override {
        if (message.id >= ui::msg::kPrivateBase) {
            seen.push_back({message.id, message.w, message.l, plat::TheClock().MonotonicMs()});
        }
        if (IsRepostedToApps(message.id)) {
            for (CAppDialog* app : apps) {
                app->Post(message.id, message.w, message.l);
            }
        }
        return Window::Handle(message);
    }

    // As the main dialog's SelectApp: the application becomes the active one, its dialog shows.
    void SelectApp(int app) {
        g_nActiveApp = app;
        for (CAppDialog* dialog : apps) {
            dialog->SetVisible(dialog->GetAppId() == app);
        }
        System()->Broadcast(WM_APP_SELECTED, 0, 0);
    }
};

}  // namespace apps_test
