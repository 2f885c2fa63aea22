// The pen held on a field or its caption of a settings page opens what a touch opens: the value
// picker, the tap pop-up or the keypad. On a typed-value field whose option is not yet taken, a
// touch only takes the option; held, it goes on to the keypad.
#include <gtest/gtest.h>

#include <string>

#include "SetupTestSupport.h"
#include "editors/setup/SetupIds.h"
#include "shell/popups/ItemSltn1Ids.h"
#include "shell/popups/KeypadIds.h"
#include "shell/popups/TapSltnIds.h"

namespace editors_test {
namespace {

// Beyond the time the pen takes to make a long press.
constexpr int64_t kHeldMs = 1000;

struct HoldCase {
    const char* name;
    int app;
    int tab;
    int held;
    int opens;
};

class SetupLongPressTest : public SetupTest {
protected:
    // Closes the open pop-up without a choice.
    void Dismiss(int popup) {
        if (popup == keypad_ids::kDialog) {
            driver.Answer(keypad_ids::kCancel);
        } else if (popup == tap_sltn_ids::kDialog) {
            driver.Answer(tap_sltn_ids::kCancel);
        } else {
            // A touch beside the picker.
            const ui::Rect r = driver.ScreenRect(driver.Top(popup));
            driver.ClickAt({r.left > 20 ? r.left - 10 : r.right + 10, r.top + 5});
        }
    }
};

TEST_F(SetupLongPressTest, AHeldFieldOrCaptionOpensItsPopUp) {
    UseRemoteTapChangerOnWinding0();
    driver.Do([] {
        theSetupData->SetResolution(0.0003f);
        theSetupData->SetTempCorrection(1);
        theSetupData->SetTempRef(85.0f);
    });
    const HoldCase cases[] = {
        {"test current caption", 0, 0, 21202, item_sltn1_ids::kDialog},
        {"stability field, its option not taken", 0, 1, 21307, keypad_ids::kDialog},
        {"first tap caption", 7, 2, 21409, tap_sltn_ids::kDialog},
        {"last tap caption", 7, 2, 21411, tap_sltn_ids::kDialog},
        {"time-out caption", 7, 2, 21415, item_sltn1_ids::kDialog},
        {"reference temperature field, its option not taken", 0, 3, 21507, keypad_ids::kDialog},
    };
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.app, c.tab);
        driver.Hold(PageCtl(c.held), kHeldMs);
        EXPECT_TRUE(driver.FindTop(c.opens));
        Dismiss(c.opens);
        EXPECT_FALSE(driver.FindTop(c.opens));
        driver.Click(Ctl(setup_ids::kCancel));
    }
}

}  // namespace
}  // namespace editors_test
