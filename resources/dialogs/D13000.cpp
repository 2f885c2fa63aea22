// The turns ratio application's dialog.
#include "resources/dialogs/AppFrames.h"

namespace resources {

namespace {

constexpr auto kControls = AppFrameControls<kTRFrame>();

}  // namespace

extern const ui::DialogTemplate kDialog13000;
constinit const ui::DialogTemplate kDialog13000 = AppFrameTemplate(kTRFrame, kControls);

}  // namespace resources
