// The heat run (cooling curve) application's dialog.
#include <array>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "resources/dialogs/AppFrames.h"

namespace resources {

namespace {

using namespace resources::app_style;
using ui::EditStyle;
using ui::StaticStyle;

// Describes the heat run screen as two tables: the first holds the list page and the cooling
// curves, the second the graphic view with its windings, cells and currents. Both are joined
// behind the common frame controls and turned into the dialog template at compile time. Apart from
// the point counter and the temperature line, the entries of these two tables start without the
// visible flag, so run-time code has to show the controls of the chosen view and hide those of the
// others. Since the views share the same area, showing two at once would make them overlap.
constexpr uint32_t kD15000Hidden = ui::style::kChild;
// Makes a static control report taps to its parent instead of letting them pass through. It is set
// on the series counter 15043, the point and temperature lines, the three pictures 15025, 15033
// and 15034, and the texts 15052 to 15054.
constexpr uint32_t kD15000Touch = StaticStyle::kNotify;
// For the nine result cells 15013 to 15021. Without the no-prefix flag an ampersand in the text
// would be taken as a shortcut mark and not shown. The left alignment is only the starting value
// in the template.
constexpr uint32_t kD15000Cell = StaticStyle::kLeft | StaticStyle::kNoPrefix;
// Shared by two kinds of editor: 15032 has a fixed place on the list page, 15029 to 15031 belong
// to the windings and start at 0, 0. Each entry adds the sunken border through the extended style
// field.
constexpr uint32_t kD15000LabelEdit = ui::style::kChild | EditStyle::kCenter;
// For the previous and next series buttons. They start hidden with the rest of the list page and
// have no caption, so whatever they show comes from the code that draws them. Their edges share
// one pixel: the first spans 10 to 95, the second starts at 94.
constexpr uint32_t kBrowse = ui::style::kChild | ui::ButtonStyle::kOwnerDraw;

// Above everything: the list page of the list view (the shown series and its samples), the
// cooling curves of the curve view, and the sample list's column titles. The buttons to the
// previous and next series end above the frame's red line.
constexpr auto kD15000OwnControls = std::to_array<ui::ControlTemplate>({
    {15044, "Button", kBrowse, 0, L"", At(10, 306, 85, 50)},
    {15045, "Button", kBrowse, 0, L"", At(94, 306, 85, 50)},
    {15043, "Static", kD15000Hidden | kCentred | kD15000Touch, 0, L"0 / 0", At(10, 75, 170, 34)},
    {15032, "Edit", kD15000LabelEdit, ui::exstyle::kClientEdge, L"", At(10, 109, 170, 38)},
    {15049, "Static", kD15000Hidden | kLeft, 0, L"Start Time", At(10, 157, 170, 30)},
    {15050, "Static", kD15000Hidden | kLeft, 0, L"--", At(20, 187, 160, 30)},
    {15051, "Static", kD15000Hidden | kLeft, 0, L"--", At(20, 213, 160, 30)},
    {15047, "Static", kD15000Hidden | kLeft, 0, L"Storage Interval", At(10, 247, 170, 30)},
    {15048, "Static", kD15000Hidden | kLeft, 0, L"--", At(20, 277, 160, 28)},
    {15046, "Static", kD15000Hidden | StaticStyle::kSunken, 0, L"", At(0, 65, 191, 1)},
    {15042, "Static", kD15000Hidden, 0, L"", At(0, 65, 190, 315)},
    {15022, "SysListView32", kList, 0, L"", At(190, 65, 489, 315)},
    {15057, "QMGraphCtrl", kD15000Hidden, 0, L"", At(0, 52, 679, 328)},
    {15056, "Static", kD15000Hidden, 0,
     L"Time\u00A4Count\u00A4I [A]\u00A4T [\u00B0C]\u00A4R [\u03A9]", At(0, 0, 10, 10)},
});

// The graphic view: the point counter and the temperature beside the status line, the windings
// of the automated mode with their cells, currents and tap changers (placed at run time), the
// resistors of the classic mode. The phase-phase legend's picture stands above its text, clear of
// the frame's red line, as on the resistance screen.
constexpr auto kD15000ScreenControls = std::to_array<ui::ControlTemplate>({
    {15023, "Static", kShown | kLeft | kD15000Touch, 0, L"Point  %d / %d", At(530, 10, 149, 22)},
    {15024, "Static", kShown | kLeft | kD15000Touch, 0, L"Temp.  %s", At(530, 32, 149, 22)},
    {15060, "Static", kD15000Hidden | kPicture, 0, L"2332", At(20, 276, 120, 40)},
    {15001, "Static", kD15000Hidden | kPicture, 0, L"2238", At(0, 0, 68, 34)},
    {15002, "Static", kD15000Hidden | kPicture, 0, L"2238", At(0, 0, 68, 34)},
    {15003, "Static", kD15000Hidden | kPicture, 0, L"2238", At(0, 0, 68, 34)},
    {15004, "Static", kD15000Hidden | kCentred, 0, L"", At(0, 0, 70, 34)},
    {15005, "Static", kD15000Hidden | kCentred, 0, L"", At(0, 0, 70, 34)},
    {15006, "Static", kD15000Hidden | kCentred, 0, L"", At(0, 0, 70, 34)},
    {15009, "Static", kD15000Hidden | kPicture, 0, L"2256", At(630, 310, 40, 40)},
    {15013, "Static", kD15000Hidden | kD15000Cell, 0, L"--.-", At(0, 0, 134, 34)},
    {15014, "Static", kD15000Hidden | kD15000Cell, 0, L"--.-", At(0, 0, 134, 34)},
    {15015, "Static", kD15000Hidden | kD15000Cell, 0, L"--.-", At(0, 0, 134, 34)},
    {15016, "Static", kD15000Hidden | kD15000Cell, 0, L"--.-", At(0, 0, 134, 34)},
    {15017, "Static", kD15000Hidden | kD15000Cell, 0, L"--.-", At(0, 0, 134, 34)},
    {15018, "Static", kD15000Hidden | kD15000Cell, 0, L"--.-", At(0, 0, 134, 34)},
    {15019, "Static", kD15000Hidden | kD15000Cell, 0, L"--.-", At(0, 0, 134, 34)},
    {15020, "Static", kD15000Hidden | kD15000Cell, 0, L"--.-", At(0, 0, 134, 34)},
    {15021, "Static", kD15000Hidden | kD15000Cell, 0, L"--.-", At(0, 0, 134, 34)},
    {15026, "Static", kD15000Hidden | kCentred, 0, L"--.-", At(0, 0, 134, 34)},
    {15027, "Static", kD15000Hidden | kCentred, 0, L"--.-", At(0, 0, 134, 34)},
    {15028, "Static", kD15000Hidden | kCentred, 0, L"--.-", At(0, 0, 134, 34)},
    {15029, "Edit", kD15000LabelEdit, ui::exstyle::kClientEdge, L"", At(0, 0, 100, 38)},
    {15030, "Edit", kD15000LabelEdit, ui::exstyle::kClientEdge, L"", At(0, 0, 100, 38)},
    {15031, "Edit", kD15000LabelEdit, ui::exstyle::kClientEdge, L"", At(0, 0, 100, 38)},
    {15037, "Static", kD15000Hidden | kLeft, 0, L"--.-", At(0, 0, 100, 26)},
    {15038, "Static", kD15000Hidden | kLeft, 0, L"--.-", At(0, 0, 100, 26)},
    {15039, "Static", kD15000Hidden | kLeft, 0, L"--.-", At(0, 0, 100, 26)},
    {15040, "Static", kD15000Hidden | kLeft, 0, L"", At(210, 88, 100, 26)},
    {15041, "Static", kD15000Hidden | kLeft, 0, L"--.-", At(210, 88, 100, 26)},
    {15025, "Static", kD15000Hidden | kPicture | kD15000Touch, 0, L"2267", At(0, 0, 30, 30)},
    {15033, "Static", kD15000Hidden | kPicture | kD15000Touch, 0, L"2267", At(0, 0, 30, 30)},
    {15034, "Static", kD15000Hidden | kPicture | kD15000Touch, 0, L"2267", At(0, 0, 30, 30)},
    {15052, "Static", kD15000Hidden | kLeft | kD15000Touch, 0, L"", At(0, 0, 100, 26)},
    {15053, "Static", kD15000Hidden | kLeft | kD15000Touch, 0, L"", At(0, 0, 100, 26)},
    {15054, "Static", kD15000Hidden | kLeft | kD15000Touch, 0, L"", At(0, 0, 100, 26)},
    {15055, "Static", kD15000Hidden | kLeft, 0, L"Current", At(0, 0, 100, 26)},
    {15059, "Static", kD15000Hidden | kLeft, 0, L"Phase-Phase\r\nValue", At(20, 316, 100, 40)},
    {15058, "Static", kD15000Hidden | kLeft, 0, L"\u00B9", At(5, 309, 15, 34)},
});

// Order matters inside the first table as well as between the two. The plain static 15042 fills
// the left pane, 0 to 190 across and 65 to 380 down, and follows the fields and buttons that stand
// on it, so it lies behind them; placed ahead of them it would cover them. The list 15022 takes
// over at 190 and ends at 679. Because the whole first table precedes the graphic controls, the
// pane, the list and the curves also hide those when shown.
constexpr auto kD15000Controls = JoinControls(
    JoinControls(AppFrameControls<kHRFrame>(), kD15000OwnControls), kD15000ScreenControls);

}  // namespace

// Without this declaration the const below would have internal linkage and could not be found by
// the code that opens the dialog.
extern const ui::DialogTemplate kDialog15000;
// Takes the frame constant that also produced the frame controls in the joined table; change both
// together. A control added to either table above needs no count changed here, as the array sizes
// are deduced.
constinit const ui::DialogTemplate kDialog15000 = AppFrameTemplate(kHRFrame, kD15000Controls);

}  // namespace resources
