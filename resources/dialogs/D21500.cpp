// The settings page Temperature: the correction to a reference temperature and the manual
// temperature (resistance, tap changer) beside the list of the instrument's sensors with their
// live readings. The page places the list and its frame where its application has them.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"
#include "resources/dialogs/SetupPageStyles.h"

namespace resources {

namespace {

using namespace setup_page;
using ui::ButtonStyle;
using ui::StaticStyle;

constexpr uint32_t kSensorList = kShown | ButtonStyle::kGroup | ui::style::kThinBorder |
                                 ui::ListViewStyle::kReport | ui::ListViewStyle::kSingleSel |
                                 ui::ListViewStyle::kNoSortHeader;

constexpr ui::ControlTemplate kD21500Controls[] = {
    {21501, "Button", kFrame, 0, L"", At(11, 11, 160, 275)},
    {21502, "Button", kCheck, 0, L"Correct to", At(26, 9, 140, 30)},
    {21503, "Static", kLabel, 0, L"Reference", At(26, 39, 120, 30)},
    {21504, "Button", kOption | ButtonStyle::kGroup, 0, L"", At(26, 69, 130, 46)},
    {21505, "Button", kOption, 0, L"", At(26, 115, 130, 46)},
    {21506, "Button", kOption, 0, L"", At(26, 161, 23, 46)},
    {21507, "Edit", kField, kEdge, L"", At(49, 165, 107, 38)},
    {21508, "Button", kFrame, 0, L"     Sensors", At(181, 11, 580, 275)},
    {21509, "Static", kShown | ButtonStyle::kGroup | StaticStyle::kBitmap, 0, L"2239",
     At(196, 1, 16, 48)},
    {21510, "Static", kShown | ButtonStyle::kGroup, 0, L"Mean = ", At(196, 49, 67, 26)},
    {21511, "Static", kShown | ButtonStyle::kGroup, 0, L".", At(263, 49, 80, 26)},
    {21512, "Button", kCheck, 0, L"Manual", At(196, 117, 132, 48)},
    {21513, "Edit", kField, kEdge, L"", At(196, 165, 132, 38)},
    {21514, "SysListView32", kSensorList, 0, L"", At(343, 35, 407, 243)},
    {21515, "Static", ui::style::kChild | ButtonStyle::kGroup, 0,
     L" \u00A4#\u00A4Temp.\u00A4Position\u00A4Description", At(0, 0, 10, 10)},
};

}  // namespace

extern const ui::DialogTemplate kDialog21500;
constinit const ui::DialogTemplate kDialog21500{
    21500, ui::style::kChild, 0, {0, 0, 770, 400}, L"Temperature", kD21500Controls};

}  // namespace resources
