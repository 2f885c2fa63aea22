/*
 * Checks the progress bar control in a dialog on the headless screen: defaults, stepping,
 * clamping, colours and the end it fills from. Each test opens a horizontal and a vertical bar,
 * changes them inside driver.Do or driver.Read so the work happens on the UI thread, and then
 * compares described properties or single screen pixels. OwnPaintedBar takes over the painting and
 * is bound to the template's ids before the dialog is shown, which lets the last test tell the
 * bar's own pixels from those of the dialog behind it.
 */
#include <string>
#include <vector>

#include "ControlTestDialog.h"

namespace ui::testing {
namespace {

constexpr Colorref kControlProgressBarStaticBack = Rgb(230, 230, 240);
constexpr Colorref kControlProgressBarFace = Rgb(210, 210, 220);
constexpr Colorref kControlProgressBarHighlight = Rgb(0, 0, 128);
// These two differ from the default highlight and face colours above, so a pixel shows whether a
// bar was painted with the defaults or with colours chosen by the test.
constexpr Colorref kBar = Rgb(0, 150, 0);
constexpr Colorref kBack = Rgb(240, 240, 0);

// A bar that paints itself in its own colours, from either end, and nothing at all for an
// empty range, as the program's own progress bars do.
class OwnPaintedBar : public ProgressBar {
public:
    BarOrigin origin = BarOrigin::Start;

protected:
    void OnPaint(Dc& dc) override {
        // The test is for lower strictly below upper, so 0..0 draws nothing, and neither would a
        // reversed range.
        if (Lower() < Upper()) {
            PaintBar(dc, kBar, kBack, origin);
        }
    }
};

class ControlProgressBar : public ControlTest {
protected:
    // Reads the position through the described properties, which are wide strings, so expected
    // numbers are converted with std::to_wstring before comparing.
    std::wstring Position(int id) { return driver.Describe(Ctl(id)).at("position"); }
};

// The dialog starts at (0, 0), so these rectangles are also screen pixels. Right and bottom lie
// outside the control: the first bar covers x 100..299 and y 100..129.
constexpr ControlTemplate kBars[] = {
    {901, "msctls_progress32", style::kVisible, 0, L"", {100, 100, 300, 130}},
    {902,
     "msctls_progress32",
     style::kVisible | ProgressStyle::kVertical,
     0,
     L"",
     {400, 100, 430, 300}},
};

TEST_F(ControlProgressBar, StartsAtTheOriginalsDefaults) {
    Open(kBars);
    const Window::Properties p = driver.Describe(Ctl(901));
    EXPECT_EQ(p.at("class"), L"msctls_progress32");
    EXPECT_EQ(p.at("lower"), L"0");
    EXPECT_EQ(p.at("upper"), L"100");
    EXPECT_EQ(p.at("position"), L"0");
    EXPECT_EQ(p.at("step"), L"10");
}

TEST_F(ControlProgressBar, SteppingRunsUpToTheTopAndPastItStartsAgainAtTheBottom) {
    Open(kBars);
    struct Case {
        const char* name;
        int lower, upper, step, start;
        std::vector<int> positions;  // after each step
    };
    // A step that would leave the range lands on the opposite bound, and the excess is dropped:
    // from 9 by 3 in 0..10 gives 12, which becomes 0, not 1 or 2. Reaching a bound exactly is no
    // wrap, so 10 is seen before 0. With step -4, 1 becomes -3 and wraps to 10.
    const Case cases[] = {
        {"the progress window: 0..10 by 1", 0, 10, 1, 8, {9, 10, 0, 1}},
        {"the tap change: full exactly at the top", 0, 200, 1, 198, {199, 200, 0}},
        {"a step that overshoots", 0, 10, 3, 6, {9, 0, 3}},
        {"negative steps wrap to the top", 0, 10, -4, 5, {1, 10, 6}},
        {"an offset range", -5, 5, 5, -5, {0, 5, -5}},
        {"an empty range holds the lower bound", 3, 3, 1, 3, {3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> seen = driver.Read<std::vector<int>>([&] {
            auto& bar = Control<ProgressBar>(901);
            // The same bar serves each case, so the range has to be set before the position. With
            // the 0..10 of the case before still in place, a start of 198 would be clamped to 10.
            bar.SetRange(c.lower, c.upper);
            bar.SetStep(c.step);
            bar.SetPos(c.start);
            std::vector<int> positions;
            // The length of the expected list decides how many steps are made.
            for (size_t i = 0; i < c.positions.size(); ++i) {
                const int before = bar.GetPos();
                EXPECT_EQ(bar.StepIt(), before) << "gives the position before";
                positions.push_back(bar.GetPos());
            }
            return positions;
        });
        EXPECT_EQ(seen, c.positions);
    }
}

TEST_F(ControlProgressBar, ThePositionStaysInsideTheRange) {
    Open(kBars);
    struct Case {
        int lower, upper, set, expected;
    };
    // Out-of-range values go to the nearer bound. In the reversed range 20..10 the lower value
    // wins: setting 15 gives 20.
    for (const Case c : {Case{0, 100, 50, 50}, Case{0, 100, 101, 100}, Case{0, 100, -1, 0},
                         Case{10, 20, 0, 10}, Case{20, 10, 15, 20}}) {
        SCOPED_TRACE(std::to_string(c.lower) + ".." + std::to_string(c.upper));
        driver.Do([&] {
            auto& bar = Control<ProgressBar>(901);
            bar.SetRange(c.lower, c.upper);
            bar.SetPos(c.set);
        });
        EXPECT_EQ(Position(901), std::to_wstring(c.expected));
    }
    driver.Do([&] {
        auto& bar = Control<ProgressBar>(901);
        bar.SetRange(0, 100);
        bar.SetPos(80);
        // No SetPos follows here: narrowing the range alone has to pull the position from 80 to
        // 50.
        bar.SetRange(0, 50);
    });
    EXPECT_EQ(Position(901), L"50") << "a narrower range moves the position in";
}

TEST_F(ControlProgressBar, TheBarFillsItsShareFromTheLeftOrTheBottom) {
    Open(kBars);
    // The range is still the default 0..100, so 25 fills a quarter of 200 pixels, which is 50. The
    // probes sit on the first and last filled pixel and on the first one after them.
    driver.Do([&] {
        Control<ProgressBar>(901).SetPos(25);
        Control<ProgressBar>(902).SetPos(25);
    });
    // Horizontal, 200 wide: the bar covers x 100..149.
    EXPECT_EQ(driver.Pixel({100, 115}), kControlProgressBarHighlight);
    EXPECT_EQ(driver.Pixel({149, 115}), kControlProgressBarHighlight);
    EXPECT_EQ(driver.Pixel({150, 115}), kControlProgressBarFace);
    // Vertical, 200 high: the bar covers y 250..299.
    EXPECT_EQ(driver.Pixel({415, 299}), kControlProgressBarHighlight);
    EXPECT_EQ(driver.Pixel({415, 250}), kControlProgressBarHighlight);
    EXPECT_EQ(driver.Pixel({415, 249}), kControlProgressBarFace);
    driver.Do([&] {
        auto& bar = Control<ProgressBar>(901);
        // The setter returns the colour set before, and kNoColor stands for none set yet, when the
        // bar uses the highlight colour.
        EXPECT_EQ(bar.SetBarColor(kBar), kNoColor);
        bar.SetBkColor(kBack);
        bar.SetPos(100);
    });
    EXPECT_EQ(driver.Pixel({100, 115}), kBar);
    EXPECT_EQ(driver.Pixel({299, 129}), kBar) << "full";
}

constexpr ControlTemplate kOwnBars[] = {
    {911, "msctls_progress32", style::kVisible, 0, L"", {100, 100, 300, 130}},
    {912,
     "msctls_progress32",
     style::kVisible | ProgressStyle::kVertical,
     0,
     L"",
     {400, 100, 430, 300}},
};

// Position 10 of 0..100 fills 20 of 200 pixels, so the horizontal bar covers x 100..119 from the
// start or 280..299 from the end. Probing the outermost pixel at both ends is enough to tell the
// two apart.
TEST_F(ControlProgressBar, AnOwnPaintedBarGrowsFromTheChosenEndAndNeverGetsErased) {
    OwnPaintedBar* horizontal = nullptr;
    OwnPaintedBar* vertical = nullptr;
    bool asked = false;
    Open(kOwnBars, [&](ParentDialog& parent) {
        horizontal = &ui.Make<OwnPaintedBar>();
        vertical = &ui.Make<OwnPaintedBar>();
        // Binding has to happen in this callback, which runs before the dialog is shown, so that
        // the template ids get these objects instead of standard bars.
        parent.Bind(911, *horizontal);
        parent.Bind(912, *vertical);
        // Answers red for progress bars and records the question. Had the erase gone through the
        // parent, the flag would be set, which the last check rules out.
        parent.ctlColor = [&](Dc&, Window& control) {
            if (dynamic_cast<ProgressBar*>(&control) == nullptr) {
                return CtlColor{};
            }
            asked = true;
            return CtlColor::Fill(Rgb(255, 0, 0));
        };
    });
    struct Case {
        const char* name;
        BarOrigin origin;
        Point barPixel, restPixel;
    };
    const Case cases[] = {
        {"from the left", BarOrigin::Start, {100, 115}, {299, 115}},
        {"from the right", BarOrigin::End, {299, 115}, {100, 115}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver.Do([&] {
            horizontal->origin = c.origin;
            vertical->origin = c.origin;
            horizontal->SetPos(10);
            vertical->SetPos(10);
            // The origin is a plain field, so writing it requests no repaint, and in the second
            // case the position is already 10. Without Invalidate the old picture could stay on
            // the screen.
            horizontal->Invalidate();
            vertical->Invalidate();
        });
        EXPECT_EQ(driver.Pixel(c.barPixel), kBar);
        EXPECT_EQ(driver.Pixel(c.restPixel), kBack);
        // For a vertical bar the start is the bottom, y 299, and the end is the top, y 100.
        const bool fromBottom = c.origin == BarOrigin::Start;
        EXPECT_EQ(driver.Pixel({415, fromBottom ? 299 : 100}), kBar);
        EXPECT_EQ(driver.Pixel({415, fromBottom ? 100 : 299}), kBack);
    }
    // With 0..0 OnPaint returns without drawing, so the pixels painted by the cases above must be
    // replaced by the dialog's background.
    driver.Do([&] { horizontal->SetRange(0, 0); });
    EXPECT_EQ(driver.Pixel({200, 115}), kControlProgressBarStaticBack)
        << "an empty range paints nothing: the dialog shows through";
    EXPECT_FALSE(driver.Read<bool>([&] { return asked; }))
        << "a bar's erase is done without the parent";
}

}  // namespace
}  // namespace ui::testing
