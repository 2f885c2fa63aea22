// The magnetic balance application's dialog.
#include "resources/dialogs/AppFrames.h"

namespace resources {

namespace {

constexpr auto kControls = AppFrameControls<kMBFrame>();

}  // namespace

extern const ui::DialogTemplate kDialog18000;
constinit const ui::DialogTemplate kDialog18000 = AppFrameTemplate(kMBFrame, kControls);

}  // namespace resources
