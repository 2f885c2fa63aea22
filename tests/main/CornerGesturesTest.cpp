/*
 * Plays scripted presses into the corner gestures and counts what they ask of their target. The
 * test moves the time itself: after each press it advances the clock and calls Expire, which
 * settles a gesture whose time is up. Three quick presses in one corner act, top left for the
 * service window and top right for the end of the program, while a lone press top left acts only
 * once its time has run out.
 */
#include "main/CornerGestures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/foundation/ui/UiRig.h"

namespace main_test {
namespace {

// What the gestures did, and whether the program may end when asked.
class Outcomes final : public CCornerGestures::Target {
public:
    void ToggleMemoryIndicator() override { ++toggles; }
    void ShowServiceWindow() override { ++serviceWindows; }
    // With mayEnd false the end is refused, and the gestures must stay ready to ask again.
    bool EndProgram() override {
        ++endsAsked;
        return mayEnd;
    }

    int toggles = 0;
    int serviceWindows = 0;
    int endsAsked = 0;
    bool mayEnd = true;
};

constexpr ui::Point kTopLeft{20, 20};
constexpr ui::Point kTopRight{740, 20};
constexpr ui::Point kElsewhere{400, 200};

// A press, then the time until the next one.
struct Press {
    ui::Point at;
    // 100 ms keeps the next press within the same gesture; the slow case uses 600 ms, which closes
    // it first.
    int64_t thenMs = 100;
};

struct GestureCase {
    std::string name;
    std::vector<Press> presses;
    // The program may end at the first ask.
    bool mayEnd = true;
    // Counts left at zero are compared too, so a case also fails on an action it does not name.
    int toggles = 0;
    int serviceWindows = 0;
    int endsAsked = 0;
};

void PrintTo(const GestureCase& c, std::ostream* out) {
    *out << c.name;
}

class CornerGesturesTest : public ui_rig::UiRig, public ::testing::WithParamInterface<GestureCase> {
protected:
    // The rig's callback does nothing, as the test uses the window system but no window.
    CornerGesturesTest() : UiRig([](ui::WindowSystem&) {}) {}
};

TEST_P(CornerGesturesTest, EachGestureDoesItsOneThing) {
    const GestureCase& c = GetParam();
    // Declared before the gestures that report to it, so it is destroyed after them.
    Outcomes outcomes;
    outcomes.mayEnd = c.mayEnd;
    CCornerGestures gestures(ui.System(), outcomes);
    for (const Press& press : c.presses) {
        driver.Do([&] { gestures.OnPress(press.at); });
        driver.Advance(press.thenMs);
        driver.Do([&] { gestures.Expire(); });
    }
    // Whatever gesture is left open has run out.
    driver.Advance(1000);
    driver.Do([&] { gestures.Expire(); });
    EXPECT_EQ(outcomes.toggles, c.toggles) << c.name;
    EXPECT_EQ(outcomes.serviceWindows, c.serviceWindows) << c.name;
    EXPECT_EQ(outcomes.endsAsked, c.endsAsked) << c.name;
}

// A press elsewhere neither counts nor starts the gesture over, so the three top left presses
// around it still open the service window. When the end is refused, the third press asks and the
// fourth asks again, hence 2; the count does not begin anew at one.
INSTANTIATE_TEST_SUITE_P(
    Presses, CornerGesturesTest,
    ::testing::Values(
        GestureCase{.name = "one press top left toggles the memory indicator once its time is up",
                    .presses = {{kTopLeft}},
                    .toggles = 1},
        GestureCase{
            .name = "three quick presses top left open the service window and toggle nothing",
            .presses = {{kTopLeft}, {kTopLeft}, {kTopLeft}},
            .serviceWindows = 1},
        GestureCase{.name = "presses too slow for one gesture each toggle the indicator",
                    .presses = {{kTopLeft, 600}, {kTopLeft, 600}},
                    .toggles = 2},
        GestureCase{.name = "two quick presses top left are no gesture",
                    .presses = {{kTopLeft}, {kTopLeft}}},
        GestureCase{.name = "three quick presses top right end the program",
                    .presses = {{kTopRight}, {kTopRight}, {kTopRight}},
                    .endsAsked = 1},
        GestureCase{.name = "a press elsewhere is no part of a gesture",
                    .presses = {{kTopLeft}, {kElsewhere}, {kTopLeft}, {kTopLeft}},
                    .serviceWindows = 1},
        GestureCase{.name = "a press on the other corner leaves the gesture under way",
                    .presses = {{kTopLeft}, {kTopRight}},
                    .toggles = 1},
        GestureCase{.name = "an end that is refused waits for another press",
                    .presses = {{kTopRight}, {kTopRight}, {kTopRight}, {kTopRight}},
                    .mayEnd = false,
                    .endsAsked = 2}));

}  // namespace
}  // namespace main_test
