// The temperatures of a result row: one list, white on grey, beside the touched cell. The title
// holds the list's four line formats.
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

constexpr ui::ControlTemplate kD23500Controls[] = {
    {23501, "ListBox", ui::style::kChild | ui::style::kVisible, 0, L"", {0, 0, 218, 148}},
};

}  // namespace

extern const ui::DialogTemplate kDialog23500;
constinit const ui::DialogTemplate kDialog23500{
    23500,
    ui::style::kPopup | ui::style::kCaption | ui::style::kModalFrame,
    ui::exstyle::kDialogModalFrame,
    {0, 0, 220, 150},
    L"Average: %s¤Manual: %s¤Probes:¤Probes (%s):",
    kD23500Controls};

}  // namespace resources
