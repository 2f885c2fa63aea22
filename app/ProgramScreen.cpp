/*
 * Gives the program a screen and a matching sound output, and writes screenshots from either kind
 * of screen. The screen is opened first, because its window pointer decides between the speaker
 * and the recording sound. A window or sound device that fails costs a line on stderr, not the
 * start-up.
 */
#include "app/ProgramScreen.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/devices/RecordingSound.h"
#include "platform/devices/SdlSound.h"
#include "platform/ui/screen/HeadlessScreen.h"
#include "platform/ui/sdl/SdlScreen.h"

namespace app {
namespace {

// A variable that is set but empty counts as no display.
bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace

ProgramScreen OpenProgramScreen(Display display) {
    ProgramScreen opened;
    if (display != Display::Headless && HasDisplay()) {
        auto window = ui::SdlScreen::Open({});
        if (window) {
            // Taken before the move empties the result; `screen` owns the window, so this pointer
            // lasts as long as it does.
            opened.window = window->get();
            opened.screen = std::move(*window);
        } else {
            std::fprintf(stderr, "testset: no window (%s); running headless\n",
                         window.error().message.c_str());
        }
    }
    // Catches headless by option, no display and a failed window alike, so callers may dereference
    // `screen` unchecked.
    if (opened.screen == nullptr) {
        opened.screen = std::make_unique<ui::HeadlessScreen>();
    }
    return opened;
}

std::unique_ptr<plat::Sound> MakeProgramSound(const ProgramScreen& screen) {
    if (screen.window != nullptr) {
        auto speaker = std::make_unique<plat::SdlSound>();
        if (!speaker->DeviceStatus()) {
            std::fprintf(stderr, "testset: no sound (%s)\n",
                         speaker->DeviceStatus().error().message.c_str());
        }
        return speaker;
    }
    return std::make_unique<plat::RecordingSound>();
}

bool WriteScreenshot(const ui::Screen& screen, const std::filesystem::path& file) {
    if (auto status = screen.WritePng(file); !status) {
        std::fprintf(stderr, "testset: screenshot %s: %s\n", file.c_str(),
                     status.error().message.c_str());
        return false;
    }
    return true;
}

}  // namespace app
