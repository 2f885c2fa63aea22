// The definition's Material page: per winding its name, the list of conductor materials and the
// temperature constant of the chosen one.
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

using ui::StaticStyle;

constexpr uint32_t kD20500Shown = ui::style::kChild | ui::style::kVisible;
constexpr uint32_t kD20500TouchLine =
    kD20500Shown | StaticStyle::kCenterImage | StaticStyle::kNoPrefix | StaticStyle::kNotify;
constexpr uint32_t kList = kD20500Shown | ui::ComboBoxStyle::kDropDownList;

// The list's rectangle includes its dropped part, 124 pixels high in all.
constexpr ui::ControlTemplate kD20500Controls[] = {
    {20501, "Static", kD20500TouchLine, 0, L"", {35, 55, 120, 89}},
    {20502, "Static", kD20500TouchLine, 0, L"", {35, 100, 120, 134}},
    {20503, "Static", kD20500TouchLine, 0, L"", {35, 145, 120, 179}},
    {20504, "ComboBox", kList, 0, L"", {120, 55, 340, 179}},
    {20505, "ComboBox", kList, 0, L"", {120, 100, 340, 224}},
    {20506, "ComboBox", kList, 0, L"", {120, 145, 340, 269}},
    {20507,
     "Static",
     kD20500Shown | StaticStyle::kCenterImage,
     0,
     L"Temperature Constant",
     {380, 15, 630, 45}},
    {20508, "Static", kD20500TouchLine, 0, L"", {380, 55, 510, 89}},
    {20509, "Static", kD20500TouchLine, 0, L"", {380, 100, 510, 134}},
    {20510, "Static", kD20500TouchLine, 0, L"", {380, 145, 510, 179}},
};

}  // namespace

extern const ui::DialogTemplate kDialog20500;
constinit const ui::DialogTemplate kDialog20500{20500,       ui::style::kChild, 0, {0, 0, 774, 302},
                                                L"Material", kD20500Controls};

}  // namespace resources
