// The temperature rise application's dialog.
#include "resources/dialogs/AppFrames.h"

namespace resources {

namespace {

constexpr auto kControls = AppFrameControls<kRisFrame>();

}  // namespace

extern const ui::DialogTemplate kDialog17000;
constinit const ui::DialogTemplate kDialog17000 = AppFrameTemplate(kRisFrame, kControls);

}  // namespace resources
