// The definition's Notes page: one field of several lines.
#include "platform/ui/controls/Edit.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

using ui::EditStyle;

// Several lines with Return and a vertical scroll bar.
constexpr uint32_t kNotes = ui::style::kChild | ui::style::kVisible | EditStyle::kMultiLine |
                            EditStyle::kWantReturn | ui::style::kVScroll;

constexpr ui::ControlTemplate kD20700Controls[] = {
    {20701, "Edit", kNotes, ui::exstyle::kClientEdge, L"", {16, 26, 752, 281}},
};

}  // namespace

extern const ui::DialogTemplate kDialog20700;
constinit const ui::DialogTemplate kDialog20700{20700,    ui::style::kChild, 0, {0, 0, 774, 302},
                                                L"Notes", kD20700Controls};

}  // namespace resources
