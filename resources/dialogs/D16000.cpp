// The vector group detection application's dialog.
#include "resources/dialogs/AppFrames.h"

namespace resources {

namespace {

constexpr auto kControls = AppFrameControls<kVGDFrame>();

}  // namespace

extern const ui::DialogTemplate kDialog16000;
constinit const ui::DialogTemplate kDialog16000 = AppFrameTemplate(kVGDFrame, kControls);

}  // namespace resources
