#pragma once

// The application dialogs as the main dialog holds them, over an instrument whose core the test
// plays: a headless user-interface thread on the virtual clock with the program's templates,
// bitmaps, fonts and texts; the live test (definition, settings, the nine stores); a measurement
// system and status over a scripted core; and a top-level window standing in for the main
// dialog, which posts the family's messages on to the dialogs and notes what they broadcast.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/FoundationGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "main/AppDialogs.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/core/Window.h"
#include "resources/Strings.h"
#include "shell/ProgramState.h"
#include "shell/graph/QMGraph.h"
#include "testkit/LiveTestRig.h"
#include "testrecord/DataGlobals.h"
#include "tests/apps/MainStandIn.h"
#include "tests/shell/ShellUiTest.h"

namespace apps_test {

// The UI rig with the program's resources and built-in texts, the graph control, the live test
// and the stand-in for the main dialog.
class AppRig : public shell_test::ShellUiTest {
protected:
    AppRig() {
        ui.Run([this] {
            CQMGraph::RegisterWindowClass(ui.System().Controls());
            ASSERT_TRUE(
                main.Create(ui.System(), {.rect = ui::kScreenRect, .style = ui::style::kVisible}));
        });
    }
    ~AppRig() override {
        ui.Run([this] {
            if (dialogs) {
                dialogs->DestroyWindows();
                dialogs.reset();
            }
            for (auto& probe : probes) {
                probe->Destroy();
            }
            probes.clear();
            main.Destroy();
            g_nActiveApp = -1;
        });
    }

    // The second side and the view as the program starts with them.
    static void ResetViewGlobals() {
        g_nSecondWinding = 0;
        g_nViewMode = VIEW_DEFAULT;
    }

    // The nine dialogs of the program, children of the stand-in.
    void MakeDialogs() {
        ui.Run([this] {
            dialogs = CreateAppDialogs(ui.System());
            ASSERT_TRUE(dialogs->CreateWindows(main));
            for (CAppDialog* app : dialogs->InRegistrationOrder()) {
                main.apps.push_back(app);
            }
        });
    }

    // A dialog of the test's own class, made and registered like the program's.
    template <class T, class... Args>
    T& MakeProbe(Args&&... args) {
        T* made = nullptr;
        ui.Run([&] {
            auto probe = std::make_unique<T>(ui.System(), std::forward<Args>(args)...);
            ASSERT_TRUE(probe->Create(&main));
            made = probe.get();
            main.apps.push_back(made);
            probes.push_back(std::move(probe));
        });
        return *made;
    }

    void Select(int app) {
        driver.Do([this, app] { main.SelectApp(app); });
    }

    // The core's status as the hardware thread would set it; read by the next poll.
    void SetStatus(int status) {
        driver.Do([this, status] { globals.core.status = status; });
    }
    void SetBusy(bool busy) {
        driver.Do([busy] { theMeasStatus->SetBusy(busy); });
    }
    [[nodiscard]] bool IsBusy() {
        return driver.Read<bool>([] { return theMeasStatus->IsBusy(); });
    }

    // The broadcasts of `id` the stand-in took, in order.
    [[nodiscard]] std::vector<Seen> Broadcasts(uint32_t id) {
        return driver.Read<std::vector<Seen>>([this, id] {
            std::vector<Seen> found;
            for (const Seen& s : main.seen) {
                if (s.id == id) {
                    found.push_back(s);
                }
            }
            return found;
        });
    }
    [[nodiscard]] std::vector<std::string> CoreCalls() {
        return driver.Read<std::vector<std::string>>([this] { return globals.core.TakeCalls(); });
    }

    [[nodiscard]] std::wstring Text(const CAppDialog& dialog, int control) {
        return driver.Text(driver.Ctl(dialog.Id(), control));
    }
    [[nodiscard]] bool Shown(const CAppDialog& dialog, int control) {
        return driver.Read<bool>([&] { return dialog.FindDescendant(control)->IsShown(); });
    }

    resources::BuiltInStrings strings;
    store_test::LiveTestRig globals{{.broadcast = [this](InstrEvent event) {
        if (event == InstrEvent::BusyChanged) {
            ui.System().Broadcast(WM_BUSY_CHANGED, 0, 0);
        } else if (event == InstrEvent::UnsavedDataChanged) {
            ui.System().Broadcast(WM_UNSAVED_DATA_CHANGED, 0, 0);
        }
    }}};
    MainStandIn main;
    std::unique_ptr<CAppDialogs> dialogs;
    std::vector<std::unique_ptr<CAppDialog>> probes;
};

// A cell's rectangle on the screen: the columns before it side by side, the row's label height.
inline ui::Rect ScreenCellRect(const ui::ListView& list, int row, int column) {
    const ui::Rect label = *list.LabelRect(row);
    int left = 0;
    for (int c = 0; c < column; ++c) {
        left += list.ColumnWidth(c);
    }
    const ui::Point origin = list.ClientToScreen(ui::Point{left, label.top});
    return ui::Rect{origin.x, origin.y, origin.x + list.ColumnWidth(column),
                    origin.y + label.bottom - label.top};
}

}  // namespace apps_test
