// The short-circuit impedance application's dialog.
#include "resources/dialogs/AppFrames.h"

namespace resources {

namespace {

constexpr auto kControls = AppFrameControls<kSCIFrame>();

}  // namespace

extern const ui::DialogTemplate kDialog19000;
constinit const ui::DialogTemplate kDialog19000 = AppFrameTemplate(kSCIFrame, kControls);

}  // namespace resources
