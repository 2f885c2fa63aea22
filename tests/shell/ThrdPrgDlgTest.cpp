#include "shell/ThrdPrgDlg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ShellUiTest.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/MsgDlgIds.h"
#include "foundation/ui/UiGlobals.h"
#include "platform/base/Clock.h"
#include "platform/ui/base/SysColors.h"
#include "platform/ui/gfx/Bitmap.h"
#include "platform/ui/gfx/Dc.h"
#include "resources/Strings.h"

namespace shell_test {
namespace {

constexpr ui::Rect kWindow = CThrdPrgDlg::kWindowRect;
// The bar and the percent label on the screen.
constexpr ui::Rect kBar{300, 230, 500, 260};
constexpr ui::Rect kPercentLabel{350, 280, 450, 302};
// Where the caption's letters stand: right of the strip's left edge, within its height.
constexpr int kCaptionLeft = 206;
constexpr int kCaptionTop = 167;
constexpr int kCaptionBottom = 189;

// The progress window of a file operation that keeps the user-interface thread busy. The
// operation "works" by sleeping on the virtual clock, so the test moves time on its own: the
// driver waits for an idle user interface, which there is none while the operation runs.
class ThrdPrgDlgTest : public ShellUiTest {
protected:
    // Runs the operation on the user-interface thread and returns once it and the progress
    // window both wait for time.
    void RunOperation(std::function<void()> operation) {
        ASSERT_TRUE(ui.System().PostTask([this, operation = std::move(operation)] {
            operation();
            finished = true;
        }));
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!started && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(started);
        ASSERT_TRUE(clock.WaitForSleepers(2, std::chrono::seconds(10)));
    }
    void AdvanceTo(int64_t ms) { ASSERT_TRUE(clock.AdvanceTo(ms * 1'000'000).ok()); }

    ui::Colorref Shown(int x, int y) { return screen.ShownPixel({x, y}).value_or(0xFFFFFFFF); }
    // What the operator sees of the rectangle.
    std::vector<ui::Colorref> Shown(const ui::Rect& r) {
        std::vector<ui::Colorref> pixels;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                pixels.push_back(Shown(x, y));
            }
        }
        return pixels;
    }
    // Waits, in real time, for the progress thread to show what the test expects; any thread.
    bool ShowsWithin(const std::function<bool()>& shown) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!shown() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return shown();
    }
    // How far the bar is filled, in pixels from its left end.
    int BarFill() {
        const ui::Colorref bar = ui.System().Colors().Get(ui::SysColors::kHighlight);
        int filled = 0;
        while (filled < kBar.Width() && Shown(kBar.left + filled, 245) == bar) {
            ++filled;
        }
        return filled;
    }
    // The right end of the caption's letters, or nothing when the strip holds none.
    std::optional<int> CaptionEnd() {
        for (int x = kWindow.right - 2; x >= kCaptionLeft; --x) {
            for (int y = kCaptionTop; y < kCaptionBottom; ++y) {
                if (Shown(x, y) != kCaptionBarColor) {
                    return x;
                }
            }
        }
        return std::nullopt;
    }
    bool PercentShows() {
        const ui::Colorref background = ui.System().Colors().Get(ui::SysColors::kStaticBackground);
        for (int x = kPercentLabel.left; x < kPercentLabel.right; ++x) {
            for (int y = kPercentLabel.top; y < kPercentLabel.bottom; ++y) {
                if (Shown(x, y) != background) {
                    return true;
                }
            }
        }
        return false;
    }
    // Where the letters of the caption text end when drawn in the caption font.
    int CaptionEndOf(const std::wstring& text) {
        return driver.Read<int>([&] {
            ui::Bitmap scratch({400, 40});
            ui::Dc dc = ui::Dc::ForBitmap(scratch);
            dc.SelectFont(g_aFont16Bold[1]);
            return kCaptionLeft + dc.TextExtent(text).cx - 1;
        });
    }
    void Shoot(const std::string& name) {
        const std::filesystem::path shot =
            std::filesystem::current_path() / "artefacts" / (name + ".png");
        std::filesystem::create_directories(shot.parent_path());
        EXPECT_TRUE(screen.WritePng(shot).ok());
    }

    resources::BuiltInStrings strings;
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
};

TEST_F(ThrdPrgDlgTest, RepaintsEveryTenthOfASecondWhileTheUserInterfaceIsBusy) {
    const int savingEnd = CaptionEndOf(L"Saving...");
    const int namedEnd = CaptionEndOf(L"Saving... (Trafo 7)");
    RunOperation([this] {
        CThrdPrgDlg progress;
        progress.Start(3101, L"");
        started = true;
        plat::TheClock().SleepMs(350);
        progress.SetSubtitle(L"Trafo 7");
        progress.ShowPercent(true);
        progress.SetPercent(40);
        plat::TheClock().SleepMs(850);
        progress.Close();
    });
    // Shown at once, with an empty bar, the title alone in the caption.
    EXPECT_TRUE(screen.IsInOverlay({300, 200}));
    EXPECT_EQ(Shown(kWindow.left, kWindow.top),
              ui.System().Colors().Get(ui::SysColors::kWindowFrame));
    EXPECT_EQ(BarFill(), 0);
    EXPECT_NEAR(CaptionEnd().value_or(0), savingEnd, 3);
    EXPECT_FALSE(PercentShows());
    struct Frame {
        int64_t ms;
        int fill;
        int captionEnd;
        bool percent;
    };
    // One step a tick; ten fill the bar, the eleventh starts it again. The caller's new texts
    // show with the first tick after it wrote them.
    const Frame frames[] = {
        {50, 0, savingEnd, false},    {100, 20, savingEnd, false}, {200, 40, savingEnd, false},
        {350, 60, savingEnd, false},  {400, 80, namedEnd, true},   {500, 100, namedEnd, true},
        {1'000, 200, namedEnd, true}, {1'100, 0, namedEnd, true},  {1'150, 0, namedEnd, true},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.ms);
        AdvanceTo(f.ms);
        EXPECT_FALSE(finished) << "the user interface is still busy";
        EXPECT_EQ(BarFill(), f.fill);
        EXPECT_NEAR(CaptionEnd().value_or(0), f.captionEnd, 3);
        EXPECT_EQ(PercentShows(), f.percent);
        if (f.ms == 500) {
            Shoot("progress-window-23700");
        }
    }
    AdvanceTo(1'200);
    driver.Settle();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(screen.IsInOverlay({300, 200}));
    EXPECT_EQ(Shown(kBar.left, 245), ui::Rgb(0, 0, 0)) << "nothing left on the screen";
}

TEST_F(ThrdPrgDlgTest, CloseWorksAtAnyTime) {
    struct Case {
        const char* name;
        std::function<void()> use;
    };
    const Case cases[] = {
        {"right after the start",
         [] {
             CThrdPrgDlg progress;
             progress.Start(3100, L"Test.dat");
             progress.Close();
         }},
        {"twice",
         [] {
             CThrdPrgDlg progress;
             progress.Start(3100, L"");
             progress.Close();
             progress.Close();
         }},
        {"before the start, which then shows nothing",
         [] {
             CThrdPrgDlg progress;
             progress.Close();
             progress.Start(3100, L"");
         }},
        {"never: the window goes with its object",
         [] {
             CThrdPrgDlg progress;
             progress.Start(3100, L"");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver.Do(c.use);
        EXPECT_FALSE(screen.IsInOverlay({300, 200}));
        driver.Advance(300);
        EXPECT_EQ(Shown(kBar.left, 245), ui::Rgb(0, 0, 0));
    }
}

// Texts and values come from a thread of their own while the window ticks and paints.
TEST_F(ThrdPrgDlgTest, WritersOfAnyThreadShareTheFieldsWithThePainting) {
    RunOperation([this] {
        CThrdPrgDlg progress;
        progress.Start(3104, L"");
        progress.ShowDetail(true);
        std::thread writer([&] {
            for (int i = 0; i <= 100; ++i) {
                progress.SetPercent(i);
                progress.SetDetail(L"File " + std::to_wstring(i));
            }
        });
        started = true;
        plat::TheClock().SleepMs(300);
        writer.join();
        progress.Close();
    });
    AdvanceTo(300);
    driver.Settle();
    EXPECT_TRUE(finished);
}

// An error of the operation shows in a message box, which stands above the progress window: it
// looks as it does on its own and takes the finger on its button; then the window is back.
TEST_F(ThrdPrgDlgTest, AMessageBoxOfTheOperationStandsAboveTheWindowUntilItIsAnswered) {
    const std::wstring error = L"Error in saving file !\r\n\r\nFile :\r\n\\SDCard\\Test\\Trafo.dat";
    driver.Do([&] { (void)CMsgDlg().ShowMsgText(0, error); });
    const ui::Rect box = driver.ScreenRect(driver.Top(CMsgDlg::kDialogId));
    ASSERT_TRUE(box.Contains({kBar.left, kBar.top})) << "the box covers the window";
    const std::vector<ui::Colorref> alone = Shown(box);
    driver.Answer(msg_dlg_ids::kButton1);

    // The window comes back at once, before its next tick.
    const ui::Colorref frame = ui.System().Colors().Get(ui::SysColors::kWindowFrame);
    bool back = false;
    driver.Do([&] {
        CThrdPrgDlg progress;
        progress.Start(3101, L"");
        (void)CMsgDlg().ShowMsgText(0, error);
        back = screen.IsInOverlay({kBar.left, kBar.top}) &&
               ShowsWithin([&] { return Shown(kWindow.left, kWindow.top) == frame; });
        progress.Close();
    });
    ASSERT_TRUE(driver.FindTop(CMsgDlg::kDialogId));
    EXPECT_FALSE(screen.IsInOverlay({kBar.left, kBar.top}));
    EXPECT_TRUE(Shown(box) == alone) << "the box shows as it does on its own";
    Shoot("progress-window-under-error-box");
    driver.Click(driver.Ctl(driver.Top(CMsgDlg::kDialogId), msg_dlg_ids::kButton1));
    EXPECT_FALSE(driver.FindTop(CMsgDlg::kDialogId)) << "the press reached the box";
    EXPECT_TRUE(driver.Read<bool>([&] { return back; }));
    EXPECT_FALSE(screen.IsInOverlay({kBar.left, kBar.top})) << "closed with the operation";
}

}  // namespace
}  // namespace shell_test
