#pragma once

#include <SDL.h>
#include <cairo.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/Result.h"
#include "platform/ui/screen/Screen.h"

namespace ui {

enum class Fullscreen { No, Yes };

struct SdlScreenOptions {
    // The window is 800 x 480 times this (1 to 8); fullscreen scales by the largest whole
    // factor that fits.
    int scale = 1;
    Fullscreen fullscreen = Fullscreen::No;
};

// The screen in an SDL window (X11, Wayland or KMS/DRM). SDL video and events belong to the
// process's main thread, which opens the screen and runs its loop; the UI thread only presents
// and never calls SDL. Mouse and touch (which SDL turns into mouse events) become pen input in
// screen coordinates, keys become virtual keys of the US layout, and closing the window ends
// the loop after delivering InputEvent::Close.
class SdlScreen final : public Screen {
public:
    // Main thread. Fails without a display or with a scale out of range.
    [[nodiscard]] static plat::Result<std::unique_ptr<SdlScreen>> Open(
        const SdlScreenOptions& options);
    // Main thread, after Run has returned and the other threads are done with the screen.
    ~SdlScreen() override;

    // Main thread: shows frames and delivers input until RequestStop or the window closes.
    // Everything presented before RequestStop is shown before it returns.
    void Run();
    // Any thread.
    void RequestStop();

    // The picture of the window, as the renderer draws the latest frame.
    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row
    };
    // Main thread, outside Run.
    [[nodiscard]] plat::Result<Picture> ReadWindowPixels();

private:
    SdlScreen() = default;
    void OnFrontChanged() override;
    // Wakes Run's wait.
    void Wake();
    void Handle(const SDL_Event& event);
    void HandleButton(const SDL_MouseButtonEvent& button, bool down);
    void Draw();
    void ShowFrame();

    bool m_videoInitialised = false;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    cairo_surface_t* m_frame = nullptr;  // the composed picture, uploaded into m_texture
    Uint32 m_wakeEvent = 0;

    std::atomic<bool> m_frameDue{true};
    std::atomic<bool> m_stop{false};
    bool m_closed = false;   // the window was closed: Close delivered, Run ends
    bool m_penDown = false;  // Run's thread only
};

}  // namespace ui
