// The demagnetisation application's dialog.
#include "resources/dialogs/AppFrames.h"

namespace resources {

namespace {

// The status label below the title, hidden in standby.
constexpr std::array<ui::ControlTemplate, 1> kStatusLabel{{
    {14004,
     "Static",
     ui::style::kChild | ui::StaticStyle::kLeftNoWordWrap,
     0,
     L"",
     {320, 32, 530, 54}},
}};
constexpr auto kControls = JoinControls(AppFrameControls<kDemFrame>(), kStatusLabel);

}  // namespace

extern const ui::DialogTemplate kDialog14000;
constinit const ui::DialogTemplate kDialog14000 = AppFrameTemplate(kDemFrame, kControls);

}  // namespace resources
