// The turns ratio application's dialog.
#include <array>

#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "resources/dialogs/AppFrames.h"

namespace resources {

namespace {

using namespace resources::app_style;
using ui::ListViewStyle;
using ui::StaticStyle;

// Above the graphic view: the result list of the list view and the cover over the top of the
// graphic area that comes with it (both hidden until the list view is chosen).
constexpr std::array<ui::ControlTemplate, 3> kD13000OwnControls{{
    {13063, "SysListView32", kList, 0, L"", {0, 65, 679, 380}},
    {13066, "Static", ui::style::kChild, 0, L"", {0, 40, 370, 90}},
    {13064,
     "Static",
     ui::style::kChild,
     0,
     L"Date\u00A6Time\u00A4Description\u00A4Dev [%]\u00A6U [V]\u00A4Ratio Volt\u00A6Ratio "
     L"Turn\u00A4Phase\u00A6Phase\u00A4I [mA]\u00A4",
     {0, 0, 10, 10}},
}};

// The graphic view: the test voltage and frequency at the top, the tap changers, markers and
// rated voltages around the connection diagram the dialog draws, and the value rows of the three
// phases below it. The tap pictures and labels and the markers are placed at run time; the
// tap pictures, their labels, the toggle, the markers, the rated voltages and the arbitrary-phase
// picture show as the definition asks.
constexpr auto kD13000ScreenControls = std::to_array<ui::ControlTemplate>({
    {13069, "Static", kShown | kLeft, 0,
     L"Data Recording: \u00A4Automatic / Fast\u00A4Automatic / High Accuracy\u00A4Manual",
     At(5, 356, 669, 24)},
    {13051, "Static", kShown | kPicture | StaticStyle::kNotify, 0, L"2333", At(530, 13, 50, 38)},
    {13014, "Static", kShown | kLeft | StaticStyle::kNotify, 0, L"", At(582, 10, 97, 22)},
    {13013, "Static", kShown | kLeft | StaticStyle::kNotify, 0, L"", At(582, 32, 97, 22)},
    {13011, "Static", ui::style::kChild | kLeft, 0, L"Voltage", At(582, 54, 97, 22)},
    {13050, "Static", ui::style::kChild | kPicture, 0, L"2238", At(26, 210, 68, 34)},
    {13061, "Static", ui::style::kChild | kPicture, 0, L"2238", At(206, 210, 68, 34)},
    {13062, "Static", ui::style::kChild | kPicture, 0, L"2238", At(331, 210, 68, 34)},
    {13058, "Static", ui::style::kChild | kCentred, 0, L"", At(94, 210, 70, 34)},
    {13059, "Static", ui::style::kChild | kCentred, 0, L"", At(274, 210, 70, 34)},
    {13060, "Static", ui::style::kChild | kCentred, 0, L"", At(399, 210, 70, 34)},
    {13065, "Static", ui::style::kChild | kPicture, 0, L"2256", At(440, 200, 40, 40)},
    {13071, "Static", ui::style::kChild | kPicture, 0, L"2292", At(60, 100, 27, 26)},
    {13072, "Static", ui::style::kChild | kPicture, 0, L"2292", At(123, 135, 27, 26)},
    {13073, "Static", ui::style::kChild | kPicture, 0, L"2292", At(62, 176, 27, 26)},
    {13074, "Static", ui::style::kChild | kPicture, 0, L"2292", At(240, 100, 27, 26)},
    {13075, "Static", ui::style::kChild | kPicture, 0, L"2292", At(303, 135, 27, 26)},
    {13076, "Static", ui::style::kChild | kPicture, 0, L"2292", At(242, 176, 27, 26)},
    {13077, "Static", ui::style::kChild | kLeft | StaticStyle::kNotify, 0, L"",
     At(540, 200, 100, 20)},
    {13078, "Static", ui::style::kChild | kLeft | StaticStyle::kNotify, 0, L"",
     At(540, 220, 100, 20)},
    {13079, "Static", ui::style::kChild | kPicture, 0, L"2331", At(90, 120, 48, 48)},
    {13005, "Static", kShown | kLeft, 0, L"Connection", At(20, 260, 160, 20)},
    {13006, "Static", kShown | kCentred, 0, L"Ratio Raw", At(190, 260, 90, 20)},
    {13007, "Static", kShown | kCentred, 0, L"Ratio Volt.", At(290, 260, 90, 20)},
    {13008, "Static", kShown | kCentred, 0, L"Ratio Dev.", At(390, 260, 90, 20)},
    {13009, "Static", kShown | kCentred, 0, L"Phase", At(500, 260, 80, 20)},
    {13010, "Static", kShown | kCentred, 0, L"Current", At(580, 260, 80, 20)},
    {13022, "Static", kShown | kLeft, 0, L"", At(20, 290, 160, 20)},
    {13023, "Static", kShown | kLeft, 0, L"", At(20, 310, 160, 20)},
    {13024, "Static", kShown | kLeft, 0, L"", At(20, 330, 160, 20)},
    {13025, "Static", kShown | kCentred, 0, L"--.-", At(190, 290, 90, 20)},
    {13026, "Static", kShown | kCentred, 0, L"--.-", At(190, 310, 90, 20)},
    {13027, "Static", kShown | kCentred, 0, L"--.-", At(190, 330, 90, 20)},
    {13028, "Static", kShown | kCentred, 0, L"--.-", At(290, 290, 90, 20)},
    {13029, "Static", kShown | kCentred, 0, L"--.-", At(290, 310, 90, 20)},
    {13030, "Static", kShown | kCentred, 0, L"--.-", At(290, 330, 90, 20)},
    {13031, "Static", kShown | kCentred, 0, L"--.-", At(390, 290, 90, 20)},
    {13032, "Static", kShown | kCentred, 0, L"--.-", At(390, 310, 90, 20)},
    {13033, "Static", kShown | kCentred, 0, L"--.-", At(390, 330, 90, 20)},
    {13019, "Static", kShown | kCentred, 0, L"--.-", At(500, 290, 80, 20)},
    {13020, "Static", kShown | kCentred, 0, L"--.-", At(500, 310, 80, 20)},
    {13021, "Static", kShown | kCentred, 0, L"--.-", At(500, 330, 80, 20)},
    {13016, "Static", kShown | kCentred, 0, L"--.-", At(580, 290, 80, 20)},
    {13017, "Static", kShown | kCentred, 0, L"--.-", At(580, 310, 80, 20)},
    {13018, "Static", kShown | kCentred, 0, L"--.-", At(580, 330, 80, 20)},
});

constexpr auto kD13000Controls = JoinControls(
    JoinControls(AppFrameControls<kTRFrame>(), kD13000OwnControls), kD13000ScreenControls);

}  // namespace

extern const ui::DialogTemplate kDialog13000;
constinit const ui::DialogTemplate kDialog13000 = AppFrameTemplate(kTRFrame, kD13000Controls);

}  // namespace resources
