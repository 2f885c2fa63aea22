// The short-circuit impedance application's dialog.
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

constexpr uint32_t kHidden = ui::style::kChild;
constexpr uint32_t kTouched = StaticStyle::kNotify;

// Above the graphic view: the result list of the list view and the empty label that comes with
// it (both hidden until the list view is chosen), and the list's column titles.
constexpr std::array<ui::ControlTemplate, 3> kD19000OwnControls{{
    {19011, "SysListView32", kList, 0, L"", At(0, 65, 679, 315)},
    {19054, "Static", kHidden, 0, L"", At(0, 40, 370, 50)},
    {19055,
     "Static",
     kHidden,
     0,
     L"Date\u00A6Time\u00A4Description\u00A4U [V]\u00A6Short\u00A4I [mA]\u00A6Freq "
     L"[Hz]\u00A4Impedance [\u03A9]\u00A4\u03B5 [%]\u00A4",
     {0, 0, 10, 10}},
}};

// The graphic view: the test values with their pickers at the top, the tap changers, the
// second-side toggle and the rated values around the connection diagrams the dialog draws, and
// the result table of the three phases below them. The tap pictures and labels are placed at
// run time; they, the toggle and the rated values show as the definition asks.
constexpr auto kD19000ScreenControls = std::to_array<ui::ControlTemplate>({
    {19010, "Static", kShown | kLeft, 0, L"Data Recording: \u00A4Automatic\u00A4Manual",
     At(5, 356, 669, 24)},
    {19006, "Static", kShown | kPicture | kTouched, 0, L"2333", At(510, 13, 50, 38)},
    {19007, "Static", kShown | kLeft | kTouched, 0, L"", At(562, 10, 55, 22)},
    {19052, "Static", kShown | kLeft | kTouched, 0, L"", At(617, 10, 60, 22)},
    {19008, "Static", kShown | kLeft | kTouched, 0, L"", At(562, 32, 117, 22)},
    {19012, "Static", kHidden | kLeft, 0, L"Voltage", At(562, 54, 55, 22)},
    {19053, "Static", kHidden | kLeft, 0, L"Current", At(617, 54, 60, 22)},
    {19013, "Static", kHidden | kPicture, 0, L"2238", At(26, 210, 68, 34)},
    {19014, "Static", kHidden | kPicture, 0, L"2238", At(206, 210, 68, 34)},
    {19015, "Static", kHidden | kPicture, 0, L"2238", At(206, 210, 68, 34)},
    {19017, "Static", kHidden | kCentred, 0, L"", At(94, 210, 70, 34)},
    {19018, "Static", kHidden | kCentred, 0, L"", At(274, 210, 70, 34)},
    {19019, "Static", kHidden | kCentred, 0, L"", At(274, 210, 70, 34)},
    {19016, "Static", kHidden | kPicture, 0, L"2256", At(440, 200, 40, 40)},
    {19020, "Static", kHidden | kLeft, 0, L"", At(490, 200, 95, 20)},
    {19050, "Static", kHidden | kLeft, 0, L"", At(590, 200, 85, 20)},
    {19021, "Static", kHidden | kLeft, 0, L"", At(490, 220, 95, 20)},
    {19051, "Static", kHidden | kLeft, 0, L"", At(590, 220, 85, 20)},
    {19022, "Static", kShown | kLeft, 0, L"Connection", At(20, 260, 110, 20)},
    {19026, "Static", kShown | kLeft, 0, L"Short", At(130, 260, 70, 20)},
    {19030, "Static", kShown | kCentred, 0, L"Voltage", At(200, 260, 80, 20)},
    {19034, "Static", kShown | kCentred, 0, L"Current", At(290, 260, 80, 20)},
    {19039, "Static", kShown | kCentred, 0, L"Frequency", At(380, 260, 90, 20)},
    {19042, "Static", kShown | kCentred, 0, L"Impedance", At(480, 260, 90, 20)},
    {19046, "Static", kShown | kCentred, 0, L"\u03B5", At(580, 260, 80, 20)},
    {19023, "Static", kShown | kLeft, 0, L"", At(20, 290, 110, 20)},
    {19024, "Static", kShown | kLeft, 0, L"", At(20, 310, 110, 20)},
    {19025, "Static", kShown | kLeft, 0, L"", At(20, 330, 110, 20)},
    {19027, "Static", kShown | kLeft, 0, L"", At(130, 290, 70, 20)},
    {19028, "Static", kShown | kLeft, 0, L"", At(130, 310, 70, 20)},
    {19029, "Static", kShown | kLeft, 0, L"", At(130, 330, 70, 20)},
    {19031, "Static", kShown | kCentred, 0, L"--.-", At(200, 290, 80, 20)},
    {19032, "Static", kShown | kCentred, 0, L"--.-", At(200, 310, 80, 20)},
    {19033, "Static", kShown | kCentred, 0, L"--.-", At(200, 330, 80, 20)},
    {19035, "Static", kShown | kCentred, 0, L"--.-", At(290, 290, 80, 20)},
    {19036, "Static", kShown | kCentred, 0, L"--.-", At(290, 310, 80, 20)},
    {19037, "Static", kShown | kCentred, 0, L"--.-", At(290, 330, 80, 20)},
    {19038, "Static", kShown | kCentred, 0, L"--.-", At(380, 290, 90, 20)},
    {19040, "Static", kShown | kCentred, 0, L"--.-", At(380, 310, 90, 20)},
    {19041, "Static", kShown | kCentred, 0, L"--.-", At(380, 330, 90, 20)},
    {19043, "Static", kShown | kCentred, 0, L"--.-", At(480, 290, 90, 20)},
    {19044, "Static", kShown | kCentred, 0, L"--.-", At(480, 310, 90, 20)},
    {19045, "Static", kShown | kCentred, 0, L"--.-", At(480, 330, 90, 20)},
    {19047, "Static", kShown | kCentred, 0, L"--.-", At(580, 290, 80, 20)},
    {19048, "Static", kShown | kCentred, 0, L"--.-", At(580, 310, 80, 20)},
    {19049, "Static", kShown | kCentred, 0, L"--.-", At(580, 330, 80, 20)},
});

constexpr auto kD19000Controls = JoinControls(
    JoinControls(AppFrameControls<kSCIFrame>(), kD19000OwnControls), kD19000ScreenControls);

}  // namespace

extern const ui::DialogTemplate kDialog19000;
constinit const ui::DialogTemplate kDialog19000 = AppFrameTemplate(kSCIFrame, kD19000Controls);

}  // namespace resources
