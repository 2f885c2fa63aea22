// The winding resistance application's dialog.
#include "resources/dialogs/AppFrames.h"

namespace resources {

namespace {

constexpr auto kControls = AppFrameControls<kResFrame>();

}  // namespace

extern const ui::DialogTemplate kDialog11000;
constinit const ui::DialogTemplate kDialog11000 = AppFrameTemplate(kResFrame, kControls);

}  // namespace resources
