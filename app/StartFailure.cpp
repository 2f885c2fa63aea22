#include "app/StartFailure.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/Root.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/UiHost.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/controls/StandardControls.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/BitmapStore.h"
#include "platform/ui/sdl/SdlScreen.h"
#include "resources/Bitmaps.h"

namespace app {
namespace {

// How long the refusal of a second copy stays on the screen: it ends on its own, so that
// whoever started the copy, a person or a script that waits for its end, need not answer it.
constexpr std::chrono::seconds kSecondCopyShown{5};

// A start that failed before the program exists, told to somebody at the window as well: the
// program's message box on the screen until it is closed (OK, the window closed, a signal) or,
// with `shownFor`, until that much real time has passed.
void ShowFailureAtWindow(ui::SdlScreen& window, const std::string& text, ProgramSignals& signals,
                         std::optional<std::chrono::seconds> shownFor) {
    std::mutex shownMutex;
    std::condition_variable shownEnded;
    ui::WindowSystem* shown = nullptr;
    bool ending = false;
    const auto quitShown = [&] {
        std::lock_guard lock(shownMutex);
        ending = true;
        if (shown != nullptr) {
            shown->Quit(0);
        }
        shownEnded.notify_all();
    };
    std::thread timer;
    if (shownFor) {
        timer = std::thread([&, limit = *shownFor] {
            {
                std::unique_lock lock(shownMutex);
                if (shownEnded.wait_for(lock, limit, [&] { return ending; })) {
                    return;
                }
            }
            window.RequestStop();
            quitShown();
        });
    }
    std::thread thread([&] {
        ui::WindowSystem system(window);
        ui::RegisterStandardControls(system.Controls());
        (void)resources::RegisterBitmaps(ui::BitmapStore::Shared());
        CUiHost host{.system = &system};
        const UiHostScope hostScope(host);
        CreateUiGlobals(L"");
        {
            std::lock_guard lock(shownMutex);
            shown = &system;
            if (ending) {
                system.Quit(0);
            }
        }
        (void)CMsgDlg().ShowMsgText(msgkind::kError, plat::DecodeUtf8(text));
        {
            std::lock_guard lock(shownMutex);
            shown = nullptr;
        }
        ReleaseUiGlobals();
        window.RequestStop();
    });
    signals.OnStop([&](Ending) {
        window.RequestStop();
        quitShown();
    });
    window.Run();
    quitShown();
    thread.join();
    if (timer.joinable()) {
        timer.join();
    }
    signals.OnStop(nullptr);
}

}  // namespace

int EndFailedStart(std::unique_ptr<Root>& root, const plat::Error& error,
                   const ProgramScreen& screen, ProgramSignals& signals, const Options& options) {
    signals.OnStop(nullptr);
    root.reset();
    std::fprintf(stderr, "testset: %s\n", error.message.c_str());
    if (screen.window != nullptr) {
        const bool secondCopy = error.message == kSecondInstanceText;
        ShowFailureAtWindow(*screen.window, error.message, signals,
                            secondCopy ? std::optional(kSecondCopyShown) : std::nullopt);
    }
    signals.OnScreenshot(nullptr);
    if (!options.screenshot.empty()) {
        (void)WriteScreenshot(*screen.screen, options.screenshot);
    }
    return 1;
}

}  // namespace app
