// The demagnetisation application's dialog.
#include "resources/dialogs/AppFrames.h"

namespace resources {

namespace {

// The title label above the state text: what the run does as a whole.
constexpr std::array<ui::ControlTemplate, 1> kTitleLabel{{
    {14003,
     "Static",
     ui::style::kChild | ui::style::kVisible | ui::StaticStyle::kLeftNoWordWrap,
     0,
     L"",
     {320, 10, 530, 32}},
}};
constexpr auto kControls = JoinControls(AppFrameControls<kDemFrame>(), kTitleLabel);

}  // namespace

extern const ui::DialogTemplate kDialog14000;
constinit const ui::DialogTemplate kDialog14000 = AppFrameTemplate(kDemFrame, kControls);

}  // namespace resources
