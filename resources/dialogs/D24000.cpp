// The settings page Rise of the temperature-rise test: the standard it follows, the drawing of
// the test sequence with the stability threshold, the step times and the recording interval
// over their spans, the channels stability is tested on and the longest recording.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"
#include "resources/dialogs/SetupPageStyles.h"

namespace resources {

namespace {

using namespace setup_page;
using ui::ButtonStyle;
using ui::StaticStyle;

constexpr ui::ControlTemplate kD24000Controls[] = {
    {24003, "Static", kLabel, 0, L"Test for", At(15, 10, 220, 30)},
    {24008, "ComboBox", kShown | ButtonStyle::kGroup | ui::ComboBoxStyle::kDropDownList, 0, L"",
     At(15, 37, 220, 153)},
    {24007, "Static", kShown | ButtonStyle::kGroup | StaticStyle::kBitmap, 0, L"2317",
     At(250, 30, 498, 242)},
    {24002, "Edit", kField, kEdge, L"", At(450, 10, 120, 38)},
    {24005, "Edit", kField, kEdge, L"", At(465, 180, 90, 38)},
    {24006, "Edit", kField, kEdge, L"", At(565, 180, 90, 38)},
    {24001, "Edit", kField, kEdge, L"", At(330, 180, 100, 38)},
    {24009, "Static", kHiddenLabel, 0, L"\u0394T / t", At(450, 0, 120, 10)},
    {24010, "Static", kHiddenLabel, 0, L"Stable Time", At(465, 170, 90, 10)},
    {24011, "Static", kHiddenLabel, 0, L"Rated Current Phase Time", At(565, 170, 90, 10)},
    {24004, "Static", kHiddenLabel, 0, L"Recording Interval", At(330, 170, 100, 10)},
    {24014, "Button", kFrame, 0, L"Stability Check on", At(15, 82, 222, 213)},
    {24017, "Button", kCheck, 0, L"Oil", At(35, 110, 200, 30)},
    {24015, "Button", kCheck, 0, L"Radiator Top", At(35, 140, 200, 30)},
    {24016, "Button", kCheck, 0, L"Radiator Bottom", At(35, 170, 200, 30)},
    {24018, "Button", kCheck, 0, L"Winding", At(35, 200, 200, 30)},
    {24019, "Button", kCheck, 0, L"Core", At(35, 230, 200, 30)},
    {24020, "Button", kCheck, 0, L"Oil Top", At(35, 260, 200, 30)},
    {24013, "Static", kShown | ButtonStyle::kGroup, 0, L"-> Max. Recording Time: %s",
     At(290, 275, 450, 26)},
};

}  // namespace

extern const ui::DialogTemplate kDialog24000;
constinit const ui::DialogTemplate kDialog24000{
    24000, ui::style::kChild, 0, {0, 0, 770, 400}, L"Data \"Rise\"", kD24000Controls};

}  // namespace resources
