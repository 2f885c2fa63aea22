// The heat run (cooling curve) application's dialog.
#include "resources/dialogs/AppFrames.h"

namespace resources {

namespace {

constexpr auto kControls = AppFrameControls<kHRFrame>();

}  // namespace

extern const ui::DialogTemplate kDialog15000;
constinit const ui::DialogTemplate kDialog15000 = AppFrameTemplate(kHRFrame, kControls);

}  // namespace resources
