/*
 * Puts the top bar through short sequences of banner events inside a dialog and checks how each
 * sequence leaves it. A table row holds the events, the colour expected at one point of the bar
 * and whether the definition's buttons show. The test applies the events in order, updates the
 * dialog, then reads the pixel and the buttons. Nothing is checked between events, so an
 * intermediate state needs a row of its own.
 */
#include "main/MainTopBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "main/DutButtons.h"
#include "main/MainDlgIds.h"
#include "platform/ui/core/Dialog.h"
#include "tests/shell/InstrumentUiTest.h"

namespace main_test {
namespace {

// The main dialog as far as the top bar needs it: it paints the bar and holds the definition's
// buttons, which give way to a banner.
class BarDialog final : public ui::Dialog {
public:
    explicit BarDialog(ui::WindowSystem& system)
        : ui::Dialog(system, main_ids::kDialog), dutButtons(system), bar(*this, dutButtons) {
        dutButtons.Bind(*this);
        bar.Bind(*this);
    }

    // Declared before the bar, whose constructor takes it: members are built in declaration order
    // and destroyed in reverse, so the buttons outlive the bar.
    CDutButtons dutButtons;
    CMainTopBar bar;

protected:
    void OnPaint(ui::Dc& dc) override { bar.Paint(dc); }
};

// What happens to the banners, in order.
enum class Step { CurrentLit, CurrentDark, CurrentOff, TemperatureLit, TemperatureOff, RunEnded };

struct BannerCase {
    std::string name;
    std::vector<Step> steps;
    // The middle of the banner's place, and whether the definition's buttons show.
    ui::Colorref banner = 0;
    // Tells a dark flash from no banner at all: both leave the probed point grey, but during the
    // flash the buttons stay hidden.
    bool buttonsShown = true;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the
// bytes of the struct.
void PrintTo(const BannerCase& c, std::ostream* out) {
    *out << c.name;
}

constexpr ui::Colorref kBarGrey = ui::Rgb(189, 192, 197);
constexpr ui::Colorref kCurrentRed = ui::Rgb(255, 0, 0);
constexpr ui::Colorref kTemperatureBlue = ui::Rgb(100, 100, 130);
// Left of the banner's text, which is centred.
constexpr ui::Point kInBanner{110, 10};

class MainTopBarTest : public shell_test::InstrumentUiTest,
                       public ::testing::WithParamInterface<BannerCase> {
protected:
    MainTopBarTest() {
        ui.Run([this] {
            dialog = std::make_unique<BarDialog>(ui.System());
            EXPECT_TRUE(dialog->Create(nullptr).ok());
            dialog->SetVisible(true);
            dialog->dutButtons.Layout();
            dialog->bar.Layout();
        });
    }
    // The derived destructor runs before those of its bases, so the inherited ui can still run the
    // teardown.
    ~MainTopBarTest() override {
        ui.Run([this] {
            dialog->Destroy();
            dialog.reset();
        });
    }

    // The second argument is the flash phase, 1 lit and 0 dark. RunEnded sends no off event; it
    // calls only EndCurrentBanner.
    void Apply(Step step) {
        CMainTopBar& bar = dialog->bar;
        switch (step) {
            case Step::CurrentLit:
                bar.OnCurrentFlowing(true, 1);
                break;
            case Step::CurrentDark:
                bar.OnCurrentFlowing(true, 0);
                break;
            case Step::CurrentOff:
                bar.OnCurrentFlowing(false, 0);
                break;
            case Step::TemperatureLit:
                bar.OnTempMeasRunning(true, 1);
                break;
            case Step::TemperatureOff:
                bar.OnTempMeasRunning(false, 0);
                break;
            case Step::RunEnded:
                bar.EndCurrentBanner();
                break;
        }
    }

    std::unique_ptr<BarDialog> dialog;
};

TEST_P(MainTopBarTest, TheBannerCoversTheDefinitionWhileItIsOn) {
    const BannerCase& c = GetParam();
    for (const Step step : c.steps) {
        driver.Do([this, step] { Apply(step); });
    }
    driver.Do([this] { dialog->Update(); });
    EXPECT_EQ(Pixel(kInBanner.x, kInBanner.y), c.banner) << c.name;
    for (const int button : main_ids::kWindingButtons) {
        EXPECT_EQ(driver.Read<bool>(
                      [this, button] { return dialog->FindDescendant(button)->IsVisible(); }),
                  c.buttonsShown)
            << c.name << ": button " << button;
    }
}

// The two rows with RunEnded belong together: after CurrentLit it must give grey and visible
// buttons, though OnCurrentFlowing(false, 0) never came; after TemperatureLit it must change
// nothing, so blue and hidden buttons remain.
INSTANTIATE_TEST_SUITE_P(
    Banners, MainTopBarTest,
    ::testing::Values(
        BannerCase{"current flowing, lit", {Step::CurrentLit}, kCurrentRed, false},
        BannerCase{"current flowing, between flashes", {Step::CurrentDark}, kBarGrey, false},
        BannerCase{"current off", {Step::CurrentLit, Step::CurrentOff}, kBarGrey, true},
        BannerCase{"a run that ends without its off takes the current banner",
                   {Step::CurrentLit, Step::RunEnded},
                   kBarGrey,
                   true},
        BannerCase{"temperature measured", {Step::TemperatureLit}, kTemperatureBlue, false},
        BannerCase{"the end of a run leaves the temperature banner",
                   {Step::TemperatureLit, Step::RunEnded},
                   kTemperatureBlue,
                   false},
        BannerCase{"temperature no longer measured",
                   {Step::TemperatureLit, Step::TemperatureOff},
                   kBarGrey,
                   true}));

}  // namespace
}  // namespace main_test
