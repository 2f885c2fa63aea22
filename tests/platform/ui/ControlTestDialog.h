/*
 * Shared support for the control tests: a parent dialog that records what its controls report, and
 * a fixture that shows it on a headless screen with a UI thread and a virtual clock. A test calls
 * Open with a control template and may install callbacks or bind its own objects before the dialog
 * appears. It then sends pen input or changes controls on the UI thread, and reads the log,
 * properties or pixels back through the driver. The dialog writes into the fixture's log, which is
 * touched on the UI thread only and handed to tests as a copy.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/VirtualClock.h"
#include "platform/ui/base/Input.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/ProgressBar.h"
#include "platform/ui/controls/ScrollBar.h"
#include "platform/ui/controls/StandardControls.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/controls/TabControl.h"
#include "platform/ui/core/Dialog.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/screen/HeadlessScreen.h"
#include "platform/ui/testing/TestDriver.h"
#include "platform/ui/testing/UiThread.h"

namespace ui::testing {

using Log = std::vector<std::string>;

// A dialog that writes what its controls tell it into a log ("command 701/0", "notify 701/-551",
// "vscroll 701 5@40", "drawitem 701 state 1") and answers control colours and draw items by the
// test's functions. Everything runs on the UI thread.
class ParentDialog : public Dialog {
public:
    ParentDialog(WindowSystem& system, int templateId, Log& log)
        : Dialog(system, templateId), m_log(log) {
        OnMessage(msg::kDrawItem, [this](const Message& m) {
            // The message carries a pointer to the item. It is used within this handler and not
            // kept.
            const auto& item = *reinterpret_cast<const DrawItemInfo*>(m.l);
            m_log.push_back("drawitem " + std::to_string(item.controlId) + " state " +
                            std::to_string(item.state));
            if (drawItem) {
                drawItem(item);
            }
            return intptr_t{1};
        });
        // Both directions share one handler. The id is captured by value, so each copy still knows
        // its own direction after the loop has ended.
        for (const uint32_t id : {msg::kHScroll, msg::kVScroll}) {
            OnMessage(id, [this, id](const Message& m) {
                // The message names the bar by window id. If no scroll bar is found under it, the
                // log shows control 0 and the callback is skipped.
                auto* bar = dynamic_cast<ScrollBar*>(System()->Find(WindowId::FromValue(m.l)));
                m_log.push_back((id == msg::kHScroll ? "hscroll " : "vscroll ") +
                                std::to_string(bar != nullptr ? bar->ControlId() : 0) + " " +
                                std::to_string(static_cast<int>(ScrollCodeOf(m.w))) + "@" +
                                std::to_string(ScrollPositionOf(m.w)));
                if (scroll && bar != nullptr) {
                    scroll(*bar, ScrollCodeOf(m.w));
                }
                return intptr_t{0};
            });
        }
    }

    // All three functions are optional and are tested before each call. They run on the UI thread,
    // so what they capture should be read through the driver.
    std::function<CtlColor(Dc&, Window&)> ctlColor;
    std::function<void(const DrawItemInfo&)> drawItem;
    std::function<void(ScrollBar&, ScrollCode)> scroll;

protected:
    void OnCommand(int id, int code, WindowId) override {
        m_log.push_back("command " + std::to_string(id) + "/" + std::to_string(code));
    }
    intptr_t OnNotify(const NotifyHeader& header) override {
        m_log.push_back("notify " + std::to_string(header.controlId) + "/" +
                        std::to_string(header.code));
        return 0;
    }
    CtlColor OnCtlColor(Dc& dc, Window& control) override {
        // Without a function, or with an empty answer from it, the control keeps its default
        // colours.
        return ctlColor ? ctlColor(dc, control) : CtlColor{};
    }

private:
    // A reference to the fixture's log, which must outlive the dialog.
    Log& m_log;
};

// A headless screen, a UI thread on the virtual clock and a driver; Open shows one dialog with
// the controls of a template as the main dialog.
class ControlTest : public ::testing::Test {
protected:
    static constexpr int kDialogId = 700;

    // The order matters: control classes and the template are registered first, then the dialog is
    // made from that template id, then prepare runs, and only then is the dialog shown. That is
    // why prepare can still bind objects to ids and set callbacks that see the first paint.
    void Open(std::span<const ControlTemplate> controls,
              const std::function<void(ParentDialog&)>& prepare = {}) {
        ui.Run([&] {
            WindowSystem& system = ui.System();
            RegisterStandardControls(system.Controls());
            // The dialog covers the whole screen from (0, 0), so coordinates in the control
            // templates are screen coordinates too.
            ASSERT_TRUE(system.Resources()
                            .Add({kDialogId, style::kPopup | style::kVisible, 0,
                                  Rect{0, 0, kScreenWidth, kScreenHeight}, L"Controls", controls})
                            .ok());
        });
        dialog = &ui.Make<ParentDialog>(ui.System(), kDialogId, log);
        if (prepare) {
            ui.Run([&] { prepare(*dialog); });
        }
        driver.Do([this] { ui.System().RunMain(*dialog); });
    }

    // Looks the control up below the open dialog, so it is of use only after Open.
    WindowId Ctl(int id) { return driver.Ctl(driver.Top(kDialogId), id); }

    // The control object of a template control (UI thread only).
    template <class T>
    T& Control(int id) {
        // Finds the control by id and checks its class, so asking for the wrong type is reported
        // with the id.
        T* found = dynamic_cast<T*>(dialog->FindDescendant(id));
        EXPECT_NE(found, nullptr) << "control " << id;
        return *found;
    }

    Log Read() {
        // Returns a copy made on the UI thread, so a test can compare it while the dialog goes on
        // logging.
        return driver.Read<Log>([&] { return log; });
    }
    void ClearLog() {
        driver.Do([&] { log.clear(); });
    }

    void Press(Point p) { Input(InputEvent::Kind::PenDown, p); }
    void MovePen(Point p) { Input(InputEvent::Kind::PenMove, p); }
    void Release(Point p) { Input(InputEvent::Kind::PenUp, p); }
    // The centre of a control on the screen.
    Point Centre(int id) {
        const Rect r = driver.ScreenRect(Ctl(id));
        // Whole-number division, so an odd size rounds towards the top left.
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    // The bounding box of the pixels in `area` (screen coordinates) that differ from
    // `background`, as shown; empty when there are none.
    Rect Ink(const Rect& area, Colorref background) {
        // The whole area is scanned in one UI-thread call, so no repaint can change the picture
        // halfway. Each differing pixel widens the box by a 1 by 1 rectangle: a single one at (5,
        // 7) gives {5, 7, 6, 8}, with right and bottom outside.
        return driver.Read<Rect>([&] {
            Rect box;
            for (int y = area.top; y < area.bottom; ++y) {
                for (int x = area.left; x < area.right; ++x) {
                    if (ui.System().GetScreen().ShownPixel({x, y}) != background) {
                        box = box.Union({x, y, x + 1, y + 1});
                    }
                }
            }
            return box;
        });
    }
    // Whether any pixel in `area` shows `color`.
    bool Shows(const Rect& area, Colorref color) {
        return driver.Read<bool>([&] {
            for (int y = area.top; y < area.bottom; ++y) {
                for (int x = area.left; x < area.right; ++x) {
                    // Only an exact match counts. Blended pixels at the edges of letters do not,
                    // so at least one pixel must have the full colour.
                    if (ui.System().GetScreen().ShownPixel({x, y}) == color) {
                        return true;
                    }
                }
            }
            return false;
        });
    }

    // Members are built in this order and destroyed in reverse, and each may use those above it:
    // the scope needs the clock, the UI thread the screen, the driver both the UI system and the
    // clock. The log stands above the UI thread so that it goes after it.
    plat::VirtualClock clock;
    plat::ClockScope clockScope{clock};
    HeadlessScreen screen;
    Log log;  // UI thread
    UiThread ui{screen};
    TestDriver driver{ui.System(), &clock};
    // Null until Open has made the dialog.
    ParentDialog* dialog = nullptr;

private:
    void Input(InputEvent::Kind kind, Point p) {
        // Delivers the event and waits for the UI to settle, so a log or pixel read right after a
        // press already shows its effect.
        ui.System().DeliverInput({kind, p, 0});
        driver.Settle();
    }
};

}  // namespace ui::testing
