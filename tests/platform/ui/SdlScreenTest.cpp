#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Files.h"
#include "platform/ui/base/Colorref.h"
#include "platform/ui/gfx/Dc.h"
#include "platform/ui/screen/Overlay.h"
#include "platform/ui/sdl/SdlScreen.h"
#include "testkit/TempFolder.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

// The display tests run in a child process under xvfb-run, started by SdlScreenXvfbTest; this
// variable marks that child.
constexpr const char* kInsideDisplay = "TESTSET_SDL_DISPLAY_TEST";

bool InsideDisplay() {
    return std::getenv(kInsideDisplay) != nullptr;
}

TEST(SdlScreenOptionsTest, ScaleOutsideOneToEightIsRefused) {
    for (int scale : {0, -1, 9}) {
        plat::Result<std::unique_ptr<SdlScreen>> screen = SdlScreen::Open({.scale = scale});
        ASSERT_FALSE(screen.ok()) << scale;
        EXPECT_EQ(screen.error().code, EINVAL);
    }
}

TEST(SdlScreenXvfbTest, DisplayTestsPassUnderXvfb) {
    if (InsideDisplay()) {
        GTEST_SKIP() << "this is the child under xvfb-run";
    }
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xvfb-run is not installed (scripts/bootstrap installs xvfb and xauth)";
    }
    const testkit::TempFolder folder("sdl");
    const fs::path log = folder / "xvfb.log";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // - No server reset when a test's connection closes, so that the next test can connect at
    //   once.
    // - The screen's own choice of SDL's software renderer (no GL driver with threads that
    //   sanitizers cannot follow, the window's pixels read back exactly) is what is tested.
    // - SDL unloads the X libraries when its video ends, after which a leak check would count
    //   what they still held: the child checks memory errors but not leaks.
    // - The time limit turns a hang into a failure with the child's output.
    const std::string command = std::string(kInsideDisplay) +
                                "=1 SDL_VIDEODRIVER=x11 "
                                "ASAN_OPTIONS=detect_leaks=0 timeout 300 xvfb-run -a -s "
                                "'-screen 0 1920x1080x24 -nolisten tcp -noreset' '" +
                                self + "' --gtest_filter='*SdlScreenDisplay*' >'" + log.string() +
                                "' 2>&1";
    const int status = std::system(command.c_str());
    plat::Result<std::string> output = plat::ReadFile(log);
    ASSERT_TRUE(output.ok());
    EXPECT_EQ(status, 0) << *output;
    EXPECT_NE(output->find("[  PASSED  ]"), std::string::npos) << *output;
    EXPECT_EQ(output->find("[  SKIPPED ]"), std::string::npos) << *output;
}

// --- Inside the display ----------------------------------------------------------------------

constexpr Colorref kSdlScreenRed = Rgb(255, 0, 0);
constexpr Colorref kSdlScreenGreen = Rgb(0, 255, 0);
constexpr Colorref kSdlScreenBlue = Rgb(0, 0, 255);
constexpr Colorref kWhite = Rgb(255, 255, 255);
constexpr Colorref kYellow = Rgb(255, 255, 0);

Colorref ColorOf(uint32_t argb) {
    return Rgb((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

class SdlScreenDisplayTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (!InsideDisplay()) {
            GTEST_SKIP() << "needs a display: SdlScreenXvfbTest runs it under xvfb-run";
        }
        plat::Result<std::unique_ptr<SdlScreen>> screen = SdlScreen::Open({.scale = Scale()});
        ASSERT_TRUE(screen.ok()) << screen.error().message;
        m_screen = std::move(*screen);
        m_screen->SetInputSink([this](const InputEvent& event) {
            std::lock_guard lock(m_mutex);
            m_events.push_back(event);
        });
    }

    int Scale() const { return GetParam(); }

    // The window's pixel that shows screen pixel (x, y).
    Colorref WindowPixel(const SdlScreen::Picture& picture, int x, int y) const {
        const int px = x * Scale() + Scale() / 2;
        const int py = y * Scale() + Scale() / 2;
        return ColorOf(picture.pixels[static_cast<size_t>(py) * picture.width + px]);
    }

    // Queues an SDL event as the window system of the host would.
    void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    SDL_Event Button(Uint32 type, Uint8 button, int screenX, int screenY) {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = WindowId();
        event.button.button = button;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = screenX * Scale();
        event.button.y = screenY * Scale();
        return event;
    }

    SDL_Event Motion(int screenX, int screenY) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = WindowId();
        event.motion.x = screenX * Scale();
        event.motion.y = screenY * Scale();
        return event;
    }

    SDL_Event Key(Uint32 type, SDL_Scancode scancode) {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = WindowId();
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        return event;
    }

    // The screen's window is the only one; SDL routes and scales mouse events by its id.
    static Uint32 WindowId() {
        for (Uint32 id = 1; id < 1000; ++id) {
            if (SDL_GetWindowFromID(id) != nullptr) {
                return id;
            }
        }
        return 0;
    }

    std::vector<InputEvent> Events() {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

    std::unique_ptr<SdlScreen> m_screen;
    std::mutex m_mutex;
    std::vector<InputEvent> m_events;
};

TEST_P(SdlScreenDisplayTest, WindowAndScreenshotShowWhatTheUiThreadPresents) {
    // The UI thread paints and presents; another thread paints an overlay; the main thread
    // runs the display loop until the UI thread stops it.
    std::shared_ptr<Overlay> overlay;
    std::thread uiThread([&] {
        {
            Dc dc(m_screen->BackBuffer(), Point{}, {kScreenRect});
            dc.FillRect({0, 0, 400, 480}, kSdlScreenRed);
            dc.FillRect({400, 0, 800, 480}, kSdlScreenGreen);
            dc.SetPixel(0, 0, kSdlScreenBlue);
            dc.SetPixel(799, 479, kWhite);
        }
        m_screen->Present(std::vector<Rect>{kScreenRect});
        overlay = m_screen->OpenOverlay({300, 200, 500, 250}, [](Dc& dc) {
            dc.FillRect({0, 0, 200, 50}, kYellow);
        });
        std::thread([&] { overlay->Repaint(); }).join();
        m_screen->RequestStop();
    });
    m_screen->Run();
    uiThread.join();

    plat::Result<SdlScreen::Picture> picture = m_screen->ReadWindowPixels();
    ASSERT_TRUE(picture.ok()) << picture.error().message;
    ASSERT_EQ(picture->width, kScreenWidth * Scale());
    ASSERT_EQ(picture->height, kScreenHeight * Scale());

    const testkit::TempFolder folder("sdl");
    const fs::path png = folder / "shot.png";
    ASSERT_TRUE(m_screen->WritePng(png).ok());
    cairo_surface_t* shot = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(shot), CAIRO_STATUS_SUCCESS);
    auto shotPixel = [&](int x, int y) {
        const unsigned char* row =
            cairo_image_surface_get_data(shot) + y * cairo_image_surface_get_stride(shot);
        return ColorOf(reinterpret_cast<const uint32_t*>(row)[x]);
    };

    struct Probe {
        int x;
        int y;
        Colorref color;
    };
    for (const Probe& p :
         {Probe{0, 0, kSdlScreenBlue}, Probe{1, 0, kSdlScreenRed}, Probe{399, 100, kSdlScreenRed},
          Probe{400, 100, kSdlScreenGreen}, Probe{799, 479, kWhite},
          Probe{798, 479, kSdlScreenGreen}, Probe{300, 200, kYellow}, Probe{499, 249, kYellow},
          Probe{500, 249, kSdlScreenGreen}}) {
        EXPECT_EQ(WindowPixel(*picture, p.x, p.y), p.color) << p.x << "," << p.y;
        EXPECT_EQ(shotPixel(p.x, p.y), p.color) << p.x << "," << p.y;
    }
    cairo_surface_destroy(shot);
}

// An 800 x 480 screen needs no graphics pipeline: the window brings no rasteriser threads, as
// an OpenGL renderer over a software driver would (one per core, with some 100 MB).
TEST_P(SdlScreenDisplayTest, TheWindowDrawsWithoutAGraphicsPipeline) {
    std::vector<std::string> rasterisers;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task")) {
        const plat::Result<std::string> name = plat::ReadFile(task.path() / "comm");
        if (name.ok() && name->starts_with("llvmpipe")) {
            rasterisers.push_back(*name);
        }
    }
    EXPECT_TRUE(rasterisers.empty()) << rasterisers.size() << " rasteriser threads";
}

TEST_P(SdlScreenDisplayTest, MouseAndKeysBecomeInputInScreenCoordinates) {
    Push(Motion(10, 10));  // no button held: no pen move
    Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 50));
    Push(Motion(120, 60));
    Push(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 130, 70));
    Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 799, 479));
    Push(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 799, 479));
    Push(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 5, 5));
    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_A));
    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_F1));
    Push(Key(SDL_KEYUP, SDL_SCANCODE_A));
    m_screen->RequestStop();
    m_screen->Run();

    using K = InputEvent::Kind;
    struct Expected {
        K kind;
        Point pos;
        uint16_t vk;
    };
    const std::vector<Expected> expected{{K::PenDown, {100, 50}, 0},  {K::PenMove, {120, 60}, 0},
                                         {K::PenUp, {130, 70}, 0},    {K::RightDown, {799, 479}, 0},
                                         {K::RightUp, {799, 479}, 0}, {K::KeyDown, {}, 65},
                                         {K::KeyUp, {}, 65}};
    const std::vector<InputEvent> got = Events();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, expected[i].kind) << i;
        EXPECT_EQ(got[i].pos, expected[i].pos) << i;
        EXPECT_EQ(got[i].vk, expected[i].vk) << i;
    }
}

TEST_P(SdlScreenDisplayTest, ClosingTheWindowDeliversCloseAndEndsTheLoop) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    m_screen->Run();  // no RequestStop: the close alone ends it
    const std::vector<InputEvent> got = Events();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, InputEvent::Kind::Close);
}

INSTANTIATE_TEST_SUITE_P(Scales, SdlScreenDisplayTest, ::testing::Values(1, 2),
                         [](const auto& row) { return "x" + std::to_string(row.param); });

}  // namespace
}  // namespace ui
