// The winding resistance application's dialog.
#include <array>

#include "platform/ui/controls/ListView.h"
#include "platform/ui/core/Styles.h"
#include "resources/dialogs/AppFrames.h"

namespace resources {

namespace {

constexpr uint32_t kList =
    ui::style::kChild | ui::ListViewStyle::kReport | ui::ListViewStyle::kSingleSel;

// The result list of the list view, in front of the graphic view (hidden until the list view is
// chosen), and the hidden label with its column titles.
constexpr std::array<ui::ControlTemplate, 2> kListControls{{
    {11022, "SysListView32", kList, 0, L"", {0, 65, 679, 380}},
    {11046,
     "Static",
     ui::style::kChild,
     0,
     L"Date\u00A6Time\u00A4Description\u00A4I [A]\u00A4T [\u00B0C]\u00A4R [\u03A9]\u00A4R@ "
     L"[\u03A9]",
     {0, 0, 10, 10}},
}};

constexpr auto kControls = JoinControls(AppFrameControls<kResFrame>(), kListControls);

}  // namespace

extern const ui::DialogTemplate kDialog11000;
constinit const ui::DialogTemplate kDialog11000 = AppFrameTemplate(kResFrame, kControls);

}  // namespace resources
