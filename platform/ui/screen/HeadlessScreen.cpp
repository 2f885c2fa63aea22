/*
 * Passes injected events to the input sink on the caller's thread.
 */
#include "platform/ui/screen/HeadlessScreen.h"

namespace ui {

void HeadlessScreen::Inject(const InputEvent& event) {
    DeliverInput(event);
}

}  // namespace ui
