/*
 * Drives a small program of two dialogs from the test thread and checks what the driver reports
 * about it. The fixture registers the window classes and dialog templates on the UI thread, makes
 * the main dialog and leaves it waiting in its loop. Each test then finds windows by template and
 * control id, sends input and reads state back through the driver. What the dialogs did ends up in
 * a log that the UI thread writes and the tests fetch as a copy. Expected driver failures are
 * caught with gtest's failure macros, so a misuse can be tested without failing the run.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cairo.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "CoreTestWindows.h"
#include "platform/ui/base/VirtualKeys.h"
#include "platform/ui/core/Dialog.h"
#include "platform/ui/testing/TestDriver.h"
#include "platform/ui/testing/UiThread.h"
#include "testkit/TempFolder.h"

namespace ui::testing {
namespace {

using DriverLog = std::vector<std::string>;

constexpr int kMainDialog = 800;
constexpr int kOpenButton = 801;
constexpr int kLabel = 802;
constexpr int kEdit = 803;
constexpr int kBox = 850;
constexpr int kBoxOk = 851;
constexpr int kBoxCancel = 852;
constexpr int kBoxText = 853;
// Carries the address of a std::atomic<bool> in the message's w value; the handler in MainDialog
// keeps the UI thread busy until that flag turns true.
constexpr uint32_t kSpin = msg::kPrivateBase + 7;

// The screenshot test compares pixels with this colour, so it has to differ from the dialog's
// background, the black frame and the pressed face.
constexpr Colorref kFace = Rgb(210, 210, 220);
constexpr Colorref kPressedFace = Rgb(90, 90, 120);

// Enough of a push button for the driver: a press captures, a release inside clicks, a long
// press (right press) clicks too.
class TestButton : public Window {
public:
    TestButton() : Window("TestButton") {}
    // The focus tests rest on this: after the box is answered, the focus is expected back on the
    // button that was clicked.
    bool FocusOnPress() const override { return true; }
    Properties Describe() const override {
        Properties p = Window::Describe();
        p["pressed"] = m_pressed ? L"1" : L"0";
        return p;
    }

protected:
    // With the capture held, the release arrives here even when the pointer has left the button,
    // so the pressed state cannot stick.
    void OnLButtonDown(Point) override {
        SetCapture();
        SetPressed(true);
    }
    void OnLButtonUp(Point p) override {
        // Worked out before SetPressed(false) clears m_pressed; read later, it would be false for
        // every release. A release without a press before it also gives false.
        const bool inside = m_pressed && ClientRect().Contains(p);
        ReleaseCapture();
        SetPressed(false);
        // The notification goes last because MainDialog answers it by running a modal box, and by
        // then the capture and the pressed look must be gone.
        if (inside) {
            NotifyParent(notify::kClicked);
        }
    }
    void OnRButtonDown(Point) override { NotifyParent(notify::kClicked); }
    // Gives up a press without a click: the same cleanup as a release, but no notification.
    void OnCancelMode() override {
        ReleaseCapture();
        SetPressed(false);
    }
    void OnPaint(Dc& dc) override {
        dc.FillRect(ClientRect(), m_pressed ? kPressedFace : kFace);
        // With a null brush Rectangle draws the outline alone; a filled one would paint over the
        // face colour just laid down.
        dc.SelectBrush(Brush::Null());
        dc.Rectangle(ClientRect());
        dc.SetBkMode(BkMode::Transparent);
        dc.DrawText(Text(), ClientRect(),
                    TextFormat::Center | TextFormat::VCenter | TextFormat::SingleLine);
    }

private:
    void SetPressed(bool pressed) {
        m_pressed = pressed;
        Invalidate();
    }
    bool m_pressed = false;
};

// Records characters, like an edit would take them.
class TestEdit : public Window {
public:
    TestEdit() : Window("TestEdit") {}
    bool FocusOnPress() const override { return true; }

protected:
    // Appends at the end whatever the selection or caret would be, so the text is exactly the
    // characters received, in order.
    void OnChar(wchar_t ch) override { SetText(Text() + ch); }
};

// Modal question whose result is 1 for OK and 0 for another clicked control, so kBoxCancel gives
// 0. Notifications other than a click leave it open.
class Box : public Dialog {
public:
    explicit Box(WindowSystem& system) : Dialog(system, kBox) {}

protected:
    void OnCommand(int id, int code, WindowId) override {
        if (code == notify::kClicked) {
            EndDialog(id == kBoxOk ? 1 : 0);
        }
    }
};

class MainDialog : public Dialog {
public:
    MainDialog(WindowSystem& system, DriverLog& log) : Dialog(system, kMainDialog), m_log(log) {
        // Blocks the UI thread on purpose. The flag belongs to the sender and must stay alive
        // until this handler has returned.
        OnMessage(kSpin, [](const Message& m) {
            auto& release = *reinterpret_cast<std::atomic<bool>*>(m.w);
            while (!release) {
                std::this_thread::yield();
            }
            return 0;
        });
    }

protected:
    void OnCommand(int id, int code, WindowId) override {
        // Logged before the box runs, so a test sees "command 801" while the box is open and "box
        // N" once RunModal has returned.
        m_log.push_back("command " + std::to_string(id));
        if (id == kOpenButton) {
            Box box(*System());
            m_log.push_back("box " + std::to_string(box.RunModal()));
        }
    }

private:
    DriverLog& m_log;
};

// Rectangles are left, top, right, bottom within the dialog. The main dialog sits at 0,0 without a
// border, so these are screen coordinates too.
constexpr ControlTemplate kMainControls[] = {
    {kOpenButton, "TestButton", style::kVisible, 0, L"Open", {20, 20, 140, 70}},
    {kLabel, "Static", style::kVisible, 0, L"Plain label", {20, 80, 140, 100}},
    {kEdit, "TestEdit", style::kVisible, 0, L"", {160, 20, 300, 50}},
};
constexpr ControlTemplate kBoxControls[] = {
    {kBoxText, "Static", style::kVisible, 0, L"Sure?", {10, 10, 190, 40}},
    {kBoxOk, "TestButton", style::kVisible, 0, L"OK", {10, 60, 90, 100}},
    {kBoxCancel, "TestButton", style::kVisible, 0, L"Cancel", {110, 60, 190, 100}},
};

class Driver : public ::testing::Test {
protected:
    void SetUp() override {
        ui.Run([&] {
            WindowSystem& system = ui.System();
            // The templates refer to these classes by name, so both are registered before the main
            // dialog is made.
            system.Controls().RegisterClass("TestButton",
                                            [] { return std::make_unique<TestButton>(); });
            system.Controls().RegisterClass("TestEdit",
                                            [] { return std::make_unique<TestEdit>(); });
            ASSERT_TRUE(system.Resources()
                            .Add({kMainDialog, style::kPopup | style::kVisible, 0,
                                  Rect{0, 0, 400, 300}, L"Main", kMainControls})
                            .ok());
            ASSERT_TRUE(system.Resources()
                            .Add({kBox, style::kPopup | style::kVisible | style::kThinBorder, 0,
                                  Rect{100, 150, 302, 262}, L"Box", kBoxControls})
                            .ok());
        });
        main = &ui.Make<MainDialog>(ui.System(), log);
        // Returns once the main dialog waits in its loop; Quit at the end ends it.
        driver.Do([&] { ui.System().RunMain(*main); });
    }
    DriverLog Read() {
        // The lambda returns the log by value, so the test compares a snapshot and not the vector
        // the UI thread goes on filling.
        return driver.Read<DriverLog>([&] { return log; });
    }

    // Declaration order matters: members are destroyed in reverse, so the driver goes before the
    // UI thread it uses, and the log, which MainDialog holds by reference, outlives both.
    plat::VirtualClock clock;
    plat::ClockScope clockScope{clock};
    HeadlessScreen screen;
    DriverLog log;  // UI thread
    UiThread ui{screen};
    TestDriver driver{ui.System(), &clock};
    MainDialog* main = nullptr;
};

TEST_F(Driver, FindsWindowsByTemplateAndControlIdAndReadsThem) {
    const WindowId dialog = driver.Top(kMainDialog);
    ASSERT_TRUE(dialog);
    const WindowId label = driver.Ctl(dialog, kLabel);
    EXPECT_EQ(driver.Text(label), L"Plain label");
    EXPECT_TRUE(driver.Visible(label));
    EXPECT_TRUE(driver.Enabled(label));
    EXPECT_EQ(driver.ScreenRect(label), (Rect{20, 80, 140, 100}));
    EXPECT_EQ(driver.Describe(driver.Ctl(dialog, kOpenButton)).at("pressed"), L"0");
    EXPECT_EQ(driver.Modal(), dialog) << "run by RunMain";
    // Ids 4711 and 4712 are in no template. The macro wants exactly one non-fatal failure with
    // this text, raised on the calling thread.
    EXPECT_NONFATAL_FAILURE(driver.Top(4711), "no top-level window from dialog template 4711");
    EXPECT_NONFATAL_FAILURE(driver.Ctl(dialog, 4712), "no control 4712");
}

TEST_F(Driver, AClickThatOpensAModalBoxReturnsWithTheBoxOpen) {
    const WindowId open = driver.Ctl(driver.Top(kMainDialog), kOpenButton);
    // Click comes back although OnCommand is still inside RunModal, which is why the log below has
    // no "box" entry yet.
    driver.Click(open);
    const WindowId box = driver.Modal();
    ASSERT_TRUE(box);
    EXPECT_EQ(driver.Top(kBox), box);
    EXPECT_EQ(driver.Text(driver.Ctl(box, kBoxText)), L"Sure?");
    EXPECT_FALSE(driver.Enabled(driver.Top(kMainDialog))) << "the owner is disabled";
    EXPECT_EQ(Read(), (DriverLog{"command 801"}));
    EXPECT_EQ(driver.Focus(), box);
}

TEST_F(Driver, AnsweringTheBoxEndsItAndTheFocusComesBack) {
    const WindowId open = driver.Ctl(driver.Top(kMainDialog), kOpenButton);
    driver.Click(open);
    driver.Answer(kBoxCancel);
    EXPECT_EQ(driver.Modal(), driver.Top(kMainDialog));
    // FindTop is the lookup for a window that may be absent; Top would record a test failure here.
    EXPECT_FALSE(driver.FindTop(kBox));
    EXPECT_EQ(Read(), (DriverLog{"command 801", "box 0"}));
    EXPECT_EQ(driver.Focus(), open);
    driver.Click(open);
    driver.Answer(kBoxOk);
    EXPECT_EQ(Read(), (DriverLog{"command 801", "box 0", "command 801", "box 1"}));
}

TEST_F(Driver, AClickThatWouldNotReachTheControlFailsTheTest) {
    const WindowId open = driver.Ctl(driver.Top(kMainDialog), kOpenButton);
    // Disabling the main dialog takes its button out of reach as well. It must be enabled again
    // before the label is clicked, or that click would fail the same way.
    ui.Run([&] { main->SetEnabled(false); });
    EXPECT_NONFATAL_FAILURE(driver.Click(open), "would reach nothing");
    ui.Run([&] { main->SetEnabled(true); });
    // A plain static is clicked by pressing the dialog beneath it.
    driver.Click(driver.Ctl(driver.Top(kMainDialog), kLabel));
    EXPECT_EQ(Read(), DriverLog{});
}

TEST_F(Driver, HoldingMakesARightPressThatClicksOnceAndTheReleaseIsSwallowed) {
    const WindowId open = driver.Ctl(driver.Top(kMainDialog), kOpenButton);
    // 600 is long enough to count as a long press, 300 further down is not. Either way the button
    // must notify once.
    driver.Hold(open, 600);
    EXPECT_EQ(Read(), (DriverLog{"command 801"}));
    EXPECT_TRUE(driver.Modal()) << "the click opened the box";
    driver.Answer(kBoxOk);
    EXPECT_EQ(Read(), (DriverLog{"command 801", "box 1"}));
    EXPECT_EQ(driver.Describe(open).at("pressed"), L"0");
    // Shorter than a long press: a plain click.
    driver.Hold(open, 300);
    driver.Answer(kBoxOk);
    // Two rounds of one "command" and one "box" entry each.
    EXPECT_EQ(Read().size(), 4u);
}

TEST_F(Driver, TypingGoesToTheFocusWindowThroughTheKeyboard) {
    const WindowId edit = driver.Ctl(driver.Top(kMainDialog), kEdit);
    driver.Click(edit);
    driver.Type(L"Ab1! x");
    EXPECT_EQ(driver.Text(edit), L"Ab1! x");
    // With Caps Lock on, a typed Q must still arrive as a capital Q, so Type has to allow for the
    // lock state.
    driver.Key(vk::kCapsLock);
    driver.Type(L"Q");
    EXPECT_EQ(driver.Text(edit), L"Ab1! xQ");
}

TEST_F(Driver, AScreenshotShowsTheDialogAsPainted) {
    const testkit::TempFolder folder("driver");
    const std::filesystem::path file = folder / "screen.png";
    ASSERT_TRUE(driver.Screenshot(file).ok());
    cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), kScreenWidth);
    EXPECT_EQ(cairo_image_surface_get_height(png), kScreenHeight);
    // The stride is in bytes, so it is added to the byte pointer before the cast. Cairo keeps a
    // pixel as a native 32-bit value with red in bits 16 to 23, green in 8 to 15 and blue in 0 to
    // 7.
    const auto pixel = [&](int x, int y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png));
        const uint32_t v = row[x];
        return Rgb((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    };
    EXPECT_EQ(pixel(10, 10), Rgb(230, 230, 240)) << "the dialog's static background";
    EXPECT_EQ(pixel(30, 30), kFace) << "the button's face";
    EXPECT_EQ(pixel(20, 20), Rgb(0, 0, 0)) << "the button's frame";
    EXPECT_EQ(pixel(500, 400), Rgb(0, 0, 0)) << "no window";
    bool textInk = false;
    // This area lies inside the button (20,20 to 140,70) and clear of its frame, so a pixel that
    // is not the face colour must come from the caption.
    for (int x = 40; x < 120 && !textInk; ++x) {
        for (int y = 30; y < 60 && !textInk; ++y) {
            textInk = pixel(x, y) != kFace;
        }
    }
    EXPECT_TRUE(textInk) << "the caption drew ink";
    cairo_surface_destroy(png);
    EXPECT_EQ(driver.Pixel({30, 30}), kFace);
}

TEST_F(Driver, AHungHandlerFailsTheTestAndIsNamed) {
    // A second driver on the same system with a 300 ms limit; the fixture's own driver keeps its
    // options and is used to finish the test.
    TestDriver impatient(ui.System(), &clock, TestDriver::Options{std::chrono::milliseconds(300)});
    std::atomic<bool> release{false};
    EXPECT_NONFATAL_FAILURE(
        impatient.Post(driver.Top(kMainDialog), kSpin, reinterpret_cast<uintptr_t>(&release)),
        "MainDialog (control 0, template 800) handling 0x");
    // The UI thread is still spinning, so the flag is set before Settle. The handler reads this
    // local through its address and must be done before the test returns.
    release = true;
    driver.Settle();
}

}  // namespace
}  // namespace ui::testing
