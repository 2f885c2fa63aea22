#include <gtest/gtest.h>

#include <algorithm>

#include "CoreTestWindows.h"
#include "platform/ui/core/Dialog.h"
#include "platform/ui/core/InputRouter.h"

namespace ui::testing {
namespace {

using Log = std::vector<std::string>;

constexpr int kTemplate = 700;
constexpr Rect kDialogRect{0, 0, 300, 200};

// Ends on the release of a touch, as a keyboard does on its OK.
class TouchDialog : public Dialog {
public:
    explicit TouchDialog(WindowSystem& system) : Dialog(system, kTemplate) {}

protected:
    void OnLButtonUp(Point) override { EndDialog(1); }
};

// Runs the dialog as it takes the focus, as a field opens its keyboard: the focus goes to its
// parent first, so that it comes back there when the dialog closes.
class FocusOpensDialog : public Probe {
public:
    FocusOpensDialog(std::vector<std::string>& log, TouchDialog& dialog)
        : Probe("field", log), m_dialog(dialog) {
        focusOnPress = true;
    }

protected:
    void OnSetFocus(WindowId from) override {
        Probe::OnSetFocus(from);
        Parent()->SetFocus();
        Log("dialog returned " + std::to_string(m_dialog.RunModal()));
    }

private:
    TouchDialog& m_dialog;
};

class CoreInputModal : public ::testing::Test, public CoreFixtureBase {};

// The dialog takes the touch that opened it; no long press of that touch comes once it has
// closed, least of all on what lay under the dialog.
TEST_F(CoreInputModal, ADialogRunByThePressesFocusChangeLeavesNoLongPressBehind) {
    ASSERT_TRUE(
        system->Resources().Add({kTemplate, style::kPopup, 0, kDialogRect, L"Dialog", {}}).ok());
    TouchDialog dialog(*system);
    Probe beneath("beneath", log);
    ASSERT_TRUE(beneath.Make(*system, nullptr, kDialogRect).ok());
    Probe page("page", log);
    ASSERT_TRUE(page.Make(*system, nullptr, {400, 0, 600, 200}).ok());
    FocusOpensDialog field(log, dialog);
    ASSERT_TRUE(field.Make(*system, &page, {0, 0, 100, 100}).ok());
    system->PumpPending();
    log.clear();
    const Point onDialog{30, 20};
    // All queued before the loop runs: the release of the opening touch, then the touch that ends
    // the dialog.
    Press({450, 50});
    Release({450, 50});
    Press(onDialog);
    Release(onDialog);
    system->PumpPending();
    AdvanceMs(InputRouter::kHoldMs * 2);
    system->PumpPending();
    ASSERT_EQ(std::count(log.begin(), log.end(), "field:dialog returned 1"), 1);
    std::erase_if(log, [](const std::string& e) {
        return e.find("rdown") == std::string::npos && e.find("cancelmode") == std::string::npos;
    });
    EXPECT_EQ(log, Log{});
    beneath.Destroy();
    page.Destroy();
}

}  // namespace
}  // namespace ui::testing
