// The definition's Labels page: the table of winding names and terminal labels, and the hidden
// texts of its column titles and row captions.
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

using ui::ListViewStyle;

constexpr uint32_t kShown = ui::style::kChild | ui::style::kVisible;
constexpr uint32_t kTable =
    kShown | ListViewStyle::kReport | ListViewStyle::kSingleSel | ListViewStyle::kNoSortHeader;

constexpr ui::ControlTemplate kControls[] = {
    {20601, "SysListView32", kTable, 0, L"", {16, 26, 752, 197}},
    {20602,
     "Static",
     ui::style::kChild,
     0,
     L" \u00A4Winding\u00A4Phase A\u00A4Phase B\u00A4Phase C\u00A4Neutral",
     {0, 0, 10, 10}},
    {20603,
     "Static",
     ui::style::kChild,
     0,
     L"High-Voltage\u00A4Low-Voltage\u00A4Ter.-Voltage",
     {0, 0, 10, 10}},
};

}  // namespace

extern const ui::DialogTemplate kDialog20600;
constinit const ui::DialogTemplate kDialog20600{20600,     ui::style::kChild, 0, {0, 0, 774, 302},
                                                L"Labels", kControls};

}  // namespace resources
