// The tap changer test application's dialog.
#include "resources/dialogs/AppFrames.h"

namespace resources {

namespace {

constexpr auto kControls = AppFrameControls<kTCFrame>();

}  // namespace

extern const ui::DialogTemplate kDialog12000;
constinit const ui::DialogTemplate kDialog12000 = AppFrameTemplate(kTCFrame, kControls);

}  // namespace resources
