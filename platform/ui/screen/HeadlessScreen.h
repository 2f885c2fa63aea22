#pragma once

#include "platform/ui/base/Input.h"
#include "platform/ui/screen/Screen.h"

namespace ui {

// The screen without a display (--headless, tests): presenting only updates the front buffer,
// which screenshots and the test driver read. Input comes from whoever injects it.
class HeadlessScreen final : public Screen {
public:
    // Any thread: hands an event to the input sink as a display would.
    void Inject(const InputEvent& event);
};

}  // namespace ui
