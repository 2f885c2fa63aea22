// The turns ratio application's dialog.
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "resources/dialogs/AppFrames.h"

namespace resources {

namespace {

using ui::ListViewStyle;

constexpr uint32_t kShown = ui::style::kChild | ui::style::kVisible;
constexpr uint32_t kList = ui::style::kChild | ListViewStyle::kReport | ListViewStyle::kSingleSel;

// Above the graphic view: the result list of the list view and the cover over the top of the
// graphic area that comes with it (both hidden until the list view is chosen).
constexpr std::array<ui::ControlTemplate, 3> kOwnControls{{
    {13063, "SysListView32", kList, 0, L"", {0, 65, 679, 380}},
    {13066, "Static", ui::style::kChild, 0, L"", {0, 40, 370, 90}},
    {13064, "Static", ui::style::kChild, 0,
     L"Date\u00A6Time\u00A4Description\u00A4Dev [%]\u00A6U [V]\u00A4Ratio Volt\u00A6Ratio "
     L"Turn\u00A4Phase\u00A6Phase\u00A4I [mA]\u00A4",
     {0, 0, 10, 10}},
}};

constexpr auto kControls = JoinControls(AppFrameControls<kTRFrame>(), kOwnControls);

}  // namespace

extern const ui::DialogTemplate kDialog13000;
constinit const ui::DialogTemplate kDialog13000 = AppFrameTemplate(kTRFrame, kControls);

}  // namespace resources
