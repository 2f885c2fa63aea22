#pragma once

#include <filesystem>
#include <memory>

#include "app/Options.h"
#include "platform/devices/Sound.h"
#include "platform/ui/screen/Screen.h"

namespace ui {
class SdlScreen;
}  // namespace ui

namespace app {

// What the program shows on and plays through: the 800 x 480 window where there is a display
// and the options allow one, else the screen in memory alone.
struct ProgramScreen {
    std::unique_ptr<ui::Screen> screen;
    // The window, or null when headless.
    ui::SdlScreen* window = nullptr;
};

// A window that does not open leaves the program headless, with the reason on the terminal.
[[nodiscard]] ProgramScreen OpenProgramScreen(Display display);

// A person at the window hears the warning sound; a headless run keeps what it would play.
[[nodiscard]] std::unique_ptr<plat::Sound> MakeProgramSound(const ProgramScreen& screen);

// False, with the reason on the terminal, when the file could not be written.
bool WriteScreenshot(const ui::Screen& screen, const std::filesystem::path& file);

}  // namespace app
