#include "platform/ui/sdl/SdlScreen.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/ui/sdl/SdlKeymap.h"

namespace ui {

namespace {

constexpr int kMaxScale = 8;

plat::Error SdlError(const std::string& what) {
    return plat::Error{0, what + ": " + SDL_GetError()};
}

InputEvent Input(InputEvent::Kind kind, Point pos = {}, uint16_t vk = 0) {
    InputEvent event;
    event.kind = kind;
    event.pos = pos;
    event.vk = vk;
    return event;
}

Point Clamped(int x, int y) {
    return {std::clamp(x, 0, kScreenWidth - 1), std::clamp(y, 0, kScreenHeight - 1)};
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The video drivers for the displays the environment names, X11 before Wayland as SDL orders
// them; empty when it names none. SDL on its own also tries Wayland's default display when X11
// does not answer, and the Wayland library then prints its complaint about XDG_RUNTIME_DIR on
// the terminal.
std::string DriversOfTheEnvironment() {
    std::string drivers;
    if (!Environment("DISPLAY").empty()) {
        drivers = "x11";
    }
    if (!Environment("WAYLAND_DISPLAY").empty()) {
        drivers += drivers.empty() ? "wayland" : ",wayland";
    }
    return drivers;
}

// "DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0" or both, for the message of a display that does not
// answer.
std::string DisplaysOfTheEnvironment() {
    std::string names;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const std::string value = Environment(name); !value.empty()) {
            names += (names.empty() ? "" : " ") + std::string(name) + "=" + value;
        }
    }
    return names;
}

}  // namespace

plat::Result<std::unique_ptr<SdlScreen>> SdlScreen::Open(const SdlScreenOptions& options) {
    if (options.scale < 1 || options.scale > kMaxScale) {
        return plat::Error{EINVAL, "window scale " + std::to_string(options.scale) +
                                       " is outside 1.." + std::to_string(kMaxScale)};
    }
    // Signals belong to the program's own watcher, not to SDL's quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A driver named in SDL_VIDEODRIVER is the caller's choice and stands; an empty one names
    // none.
    if (const std::string drivers = DriversOfTheEnvironment();
        !drivers.empty() && Environment("SDL_VIDEODRIVER").empty()) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
    }
    std::unique_ptr<SdlScreen> screen(new SdlScreen());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        const std::string displays = DisplaysOfTheEnvironment();
        return SdlError(displays.empty() ? "no display" : "no display answers at " + displays);
    }
    screen->m_videoInitialised = true;
    // When no display answers, SDL falls back on drivers that show nothing; a window there would
    // claim a screen nobody sees. They serve only when asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") &&
        (asked == nullptr || driver != asked)) {
        return plat::Error{0, "no display: SDL found only its " + driver + " video driver"};
    }

    Uint32 flags = 0;
    if (options.fullscreen == Fullscreen::Yes) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    screen->m_window =
        SDL_CreateWindow("Test set", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         kScreenWidth * options.scale, kScreenHeight * options.scale, flags);
    if (screen->m_window == nullptr) {
        return SdlError("open the window");
    }
    // An 800 x 480 picture needs no graphics pipeline: the software renderer draws into the
    // window's own surface. An OpenGL renderer on a machine without a GPU brings a software
    // rasteriser with a thread per core and some 100 MB; the window surface is not to be
    // backed by one either.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    screen->m_renderer = SDL_CreateRenderer(screen->m_window, -1, SDL_RENDERER_SOFTWARE);
    if (screen->m_renderer == nullptr) {
        return SdlError("open a renderer");
    }
    // Integer scaling keeps every pixel rule of the 800 x 480 screen exact; SDL then maps
    // mouse positions to screen coordinates as well.
    if (SDL_RenderSetLogicalSize(screen->m_renderer, kScreenWidth, kScreenHeight) != 0 ||
        SDL_RenderSetIntegerScale(screen->m_renderer, SDL_TRUE) != 0) {
        return SdlError("scale the renderer");
    }
    screen->m_texture = SDL_CreateTexture(screen->m_renderer, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    if (screen->m_texture == nullptr) {
        return SdlError("create the screen texture");
    }
    SDL_SetTextureBlendMode(screen->m_texture, SDL_BLENDMODE_NONE);
    screen->m_wakeEvent = SDL_RegisterEvents(1);
    if (screen->m_wakeEvent == static_cast<Uint32>(-1)) {
        return SdlError("register the wake-up event");
    }
    screen->m_frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kScreenWidth, kScreenHeight);
    // Keys arrive as key events; text input would only bring an input method into play.
    SDL_StopTextInput();
    return screen;
}

SdlScreen::~SdlScreen() {
    DetachOverlays();
    if (m_frame != nullptr) {
        cairo_surface_destroy(m_frame);
    }
    if (m_texture != nullptr) {
        SDL_DestroyTexture(m_texture);
    }
    if (m_renderer != nullptr) {
        SDL_DestroyRenderer(m_renderer);
    }
    if (m_window != nullptr) {
        SDL_DestroyWindow(m_window);
    }
    if (m_videoInitialised) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

void SdlScreen::Run() {
    m_closed = false;
    while (!m_closed) {
        SDL_Event event;
        if (SDL_WaitEvent(&event) != 0) {
            Handle(event);
            while (SDL_PollEvent(&event) != 0) {
                Handle(event);
            }
        }
        // The stop is read before the frame is shown, so that whatever was presented before
        // RequestStop is on the screen when Run returns.
        const bool stopping = m_stop.exchange(false);
        if (m_frameDue.exchange(false)) {
            ShowFrame();
        }
        if (stopping) {
            break;
        }
    }
}

void SdlScreen::RequestStop() {
    m_stop = true;
    Wake();
}

plat::Result<SdlScreen::Picture> SdlScreen::ReadWindowPixels() {
    Draw();
    SDL_Rect viewport{};
    float scaleX = 1;
    float scaleY = 1;
    SDL_RenderGetViewport(m_renderer, &viewport);
    SDL_RenderGetScale(m_renderer, &scaleX, &scaleY);
    Picture picture;
    picture.width = static_cast<int>(std::lround(viewport.w * scaleX));
    picture.height = static_cast<int>(std::lround(viewport.h * scaleY));
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    const int status = SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                            picture.pixels.data(), picture.width * 4);
    SDL_RenderPresent(m_renderer);
    if (status != 0) {
        return SdlError("read the window");
    }
    return picture;
}

void SdlScreen::OnFrontChanged() {
    if (!m_frameDue.exchange(true)) {
        Wake();
    }
}

void SdlScreen::Wake() {
    SDL_Event event{};
    event.type = m_wakeEvent;
    SDL_PushEvent(&event);
}

void SdlScreen::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            if (!m_closed) {
                m_closed = true;
                DeliverInput(Input(InputEvent::Kind::Close));
            }
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                m_frameDue = true;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            HandleButton(event.button, event.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEMOTION:
            if (m_penDown) {
                DeliverInput(
                    Input(InputEvent::Kind::PenMove, Clamped(event.motion.x, event.motion.y)));
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (std::optional<uint16_t> key = VirtualKeyFromScancode(event.key.keysym.scancode)) {
                DeliverInput(Input(
                    event.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp,
                    Point{}, *key));
            }
            break;
        default:
            break;
    }
}

void SdlScreen::HandleButton(const SDL_MouseButtonEvent& button, bool down) {
    const Point at{button.x, button.y};
    // A press in the bars around the scaled screen touches nothing; a release always ends the
    // press, wherever it is.
    if (down && !kScreenRect.Contains(at)) {
        return;
    }
    if (button.button == SDL_BUTTON_LEFT) {
        if (down == m_penDown) {
            return;
        }
        m_penDown = down;
        DeliverInput(
            Input(down ? InputEvent::Kind::PenDown : InputEvent::Kind::PenUp, Clamped(at.x, at.y)));
    } else if (button.button == SDL_BUTTON_RIGHT) {
        DeliverInput(Input(down ? InputEvent::Kind::RightDown : InputEvent::Kind::RightUp,
                           Clamped(at.x, at.y)));
    }
}

void SdlScreen::Draw() {
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
}

void SdlScreen::ShowFrame() {
    ComposeInto(m_frame);
    SDL_UpdateTexture(m_texture, nullptr, cairo_image_surface_get_data(m_frame),
                      cairo_image_surface_get_stride(m_frame));
    Draw();
    SDL_RenderPresent(m_renderer);
}

}  // namespace ui
