// The tap changer test application's dialog.
#include <array>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "resources/dialogs/AppFrames.h"

namespace resources {

namespace {

using namespace resources::app_style;
using ui::StaticStyle;

// Describes the tap changer screen in one table that holds three overlapping pages: the result
// list, the curves with their values, and the zoom buttons. Which page is seen depends on the
// visible flag alone, so an entry with this style waits for run-time code to show it. The table is
// joined behind the common frame controls and becomes the dialog template at compile time.
constexpr uint32_t kTcHidden = ui::style::kChild;
// For the buttons present from the start: 12022, 12027, 12016 and 12017. The zoom buttons must not
// use it, as they would then appear over these: 12033 to 12037 run down from 50 to 270 at the left
// edge, across 12022, which spans 55 to 250.
constexpr uint32_t kTcButton =
    ui::style::kChild | ui::style::kVisible | ui::ButtonStyle::kOwnerDraw;
// Lets a static control report taps to its parent. Of the four picture and value pairs below the
// curves only the first, 12012 with 12008, has it; the other three ignore taps.
constexpr uint32_t kTcTouch = StaticStyle::kNotify;
// The zoom row and column stand in for the curve choice and the transition in zoom mode.
constexpr uint32_t kTcZoomButton = ui::style::kChild | ui::ButtonStyle::kOwnerDraw;

// Above everything: the result list of the list view and its column titles, then the curves
// with the values, the transition and the curve choice below and beside them.
constexpr auto kD12000OwnControls = std::to_array<ui::ControlTemplate>({
    {12023, "SysListView32", kList, 0, L"", At(0, 65, 679, 315)},
    {12024, "Static", kTcHidden, 0,
     L"Date\u00A6Time\u00A4Tap\u00A4Fall [mS]\u00A4Rise [mS]\u00A6U [V]\u00A4\u0394I [A]\u00A6I "
     L"[A]\u00A4R [\u03A9]\u00A6R@ [\u03A9]\u00A4T [\u00B0C]\u00A4",
     At(0, 0, 10, 10)},
    {12007, "Static", kShown | kLeft | kTcTouch, 0,
     L"Data Recording: \u00A4Automatic / High Accuracy\u00A4Automatic / Fast\u00A4Automatic @ "
     L"\u00A4Manual",
     At(5, 356, 669, 24)},
    {12021, "QMGraphCtrl", kTcHidden, 0, L"", At(40, 40, 639, 260)},
    {12022, "Button", kTcButton, 0, L"", At(10, 55, 30, 195)},
    {12027, "Button", kTcButton, 0, L"", At(10, 300, 40, 40)},
    {12028, "Button", kTcZoomButton, 0, L"", At(100, 300, 40, 40)},
    {12029, "Button", kTcZoomButton, 0, L"-", At(300, 300, 40, 40)},
    {12030, "Button", kTcZoomButton, 0, L"Auto", At(350, 300, 40, 40)},
    {12031, "Button", kTcZoomButton, 0, L"+", At(400, 300, 40, 40)},
    {12032, "Button", kTcZoomButton, 0, L"", At(600, 300, 40, 40)},
    {12033, "Button", kTcZoomButton, 0, L"", At(10, 50, 40, 40)},
    {12034, "Button", kTcZoomButton, 0, L"+", At(10, 95, 40, 40)},
    {12035, "Button", kTcZoomButton, 0, L"Auto", At(10, 140, 40, 40)},
    {12036, "Button", kTcZoomButton, 0, L"-", At(10, 185, 40, 40)},
    {12037, "Button", kTcZoomButton, 0, L"", At(10, 230, 40, 40)},
    {12012, "Static", kShown | kPicture | kTcTouch, 0, L"2354", At(75, 296, 30, 30)},
    {12008, "Static", kShown | kCentred | kTcTouch, 0, L"--.-", At(50, 330, 100, 22)},
    {12013, "Static", kShown | kPicture, 0, L"2355", At(165, 296, 30, 30)},
    {12009, "Static", kShown | kCentred, 0, L"--.-", At(140, 330, 100, 22)},
    {12014, "Static", kShown | kPicture, 0, L"2356", At(255, 296, 30, 30)},
    {12010, "Static", kShown | kCentred, 0, L"--.-", At(230, 330, 100, 22)},
    {12015, "Static", kShown | kPicture, 0, L"2357", At(347, 296, 30, 30)},
    {12011, "Static", kShown | kCentred, 0, L"--.-", At(330, 330, 100, 22)},
    {12016, "Button", kTcButton, 0, L"", At(455, 295, 40, 40)},
    {12018, "Static", kShown | kCentred | kTcTouch, 0, L"", At(495, 306, 50, 22)},
    {12020, "Static", kShown | kPicture | kTcTouch, 0, L"2353", At(547, 304, 26, 26)},
    {12019, "Static", kShown | kCentred | kTcTouch, 0, L"", At(575, 306, 50, 22)},
    {12026, "Static", kTcHidden | kCentred, 0, L"", At(520, 306, 80, 22)},
    {12017, "Button", kTcButton, 0, L"", At(625, 295, 40, 40)},
    {12038, "Static", kTcHidden | kLeft, 0,
     L"Tap Changer is not available for this transformer configuration", At(70, 100, 550, 22)},
    {12039, "Static", kShown | kPicture | kTcTouch, 0, L"2239", At(530, 1, 20, 40)},
    {12040, "Static", kShown | kLeft | kTcTouch, 0, L"Ref.  %s", At(551, 4, 128, 20)},
    {12041, "Static", kShown | kLeft | kTcTouch, 0, L"Act.  %s", At(551, 24, 128, 20)},
    {12042, "Static", kTcHidden, 0, L"Current", At(50, 330, 100, 22)},
});

constexpr auto kD12000Controls = JoinControls(AppFrameControls<kTCFrame>(), kD12000OwnControls);

}  // namespace

// Needed before the definition, since a const object here would otherwise be private to this file.
extern const ui::DialogTemplate kDialog12000;
// Built wholly at compile time, so the template is ready before any run-time initialiser in
// another file could use it.
constinit const ui::DialogTemplate kDialog12000 = AppFrameTemplate(kTCFrame, kD12000Controls);

}  // namespace resources
