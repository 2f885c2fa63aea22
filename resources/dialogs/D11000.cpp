// The winding resistance application's dialog.
#include <array>

#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "resources/dialogs/AppFrames.h"

namespace resources {

namespace {

using namespace resources::app_style;
using ui::EditStyle;
using ui::ListViewStyle;
using ui::StaticStyle;

// Describes the resistance screen as two control tables, one for the list view and one for the
// graphic view, which are joined behind the common frame controls and wrapped in a dialog template
// at compile time. Controls built on this style lack the visible flag and stay unseen until
// run-time code shows them. At takes a position and a size, not two corners: At(0, 65, 679, 315)
// reaches down to 380. Many entries sit at 0, 0 with only their size meant to last, since their
// place is set later.
constexpr uint32_t kHidden = ui::style::kChild;
// A static control normally lets clicks fall through to the window behind it; this flag makes it
// report them to its parent. A label or picture that has to react to a tap needs it, as the
// reference and actual temperature lines do.
constexpr uint32_t kTouch = StaticStyle::kNotify;
// The result cells take the alignment of their place around the winding symbol.
constexpr uint32_t kCell = StaticStyle::kLeft | StaticStyle::kNoPrefix;
// For the three winding label editors 11029 to 11031, which start hidden. Their sunken border is
// an extended style, so it goes in the separate field after this one and cannot be merged into
// this value.
constexpr uint32_t kLabelEdit = ui::style::kChild | EditStyle::kCenter;

// Above everything: the result list of the list view, and its column titles.
constexpr std::array<ui::ControlTemplate, 2> kOwnControls{{
    {11022, "SysListView32", kList, 0, L"", At(0, 65, 679, 315)},
    {11046, "Static", kHidden, 0,
     L"Date\u00A6Time\u00A4Description\u00A4I [A]\u00A4T [\u00B0C]\u00A4R [\u03A9]\u00A4R@ "
     L"[\u03A9]",
     At(0, 0, 10, 10)},
}};

// The graphic view. The controls of the windings (tap changers, result cells, currents) are
// placed at run time by the windings shown; those of one mode are hidden in the other.
constexpr auto kScreenControls = std::to_array<ui::ControlTemplate>({
    // Above the legend's text, clear of the tap changer of winding 0 beside it and of the
    // recording mode below.
    {11049, "Static", kHidden | kPicture, 0, L"2332", At(20, 276, 120, 40)},
    {11001, "Static", kHidden | kPicture, 0, L"2238", At(0, 0, 68, 34)},
    {11002, "Static", kHidden | kPicture, 0, L"2238", At(0, 0, 68, 34)},
    {11003, "Static", kHidden | kPicture, 0, L"2238", At(0, 0, 68, 34)},
    {11004, "Static", kHidden | kCentred, 0, L"", At(0, 0, 70, 34)},
    {11005, "Static", kHidden | kCentred, 0, L"", At(0, 0, 70, 34)},
    {11006, "Static", kHidden | kCentred, 0, L"", At(0, 0, 70, 34)},
    {11009, "Static", kHidden | kPicture, 0, L"2256", At(630, 310, 40, 40)},
    {11013, "Static", kHidden | kCell, 0, L"--.-", At(0, 0, 134, 34)},
    {11014, "Static", kHidden | kCell, 0, L"--.-", At(0, 0, 134, 34)},
    {11015, "Static", kHidden | kCell, 0, L"--.-", At(0, 0, 134, 34)},
    {11016, "Static", kHidden | kCell, 0, L"--.-", At(0, 0, 134, 34)},
    {11017, "Static", kHidden | kCell, 0, L"--.-", At(0, 0, 134, 34)},
    {11018, "Static", kHidden | kCell, 0, L"--.-", At(0, 0, 134, 34)},
    {11019, "Static", kHidden | kCell, 0, L"--.-", At(0, 0, 134, 34)},
    {11020, "Static", kHidden | kCell, 0, L"--.-", At(0, 0, 134, 34)},
    {11021, "Static", kHidden | kCell, 0, L"--.-", At(0, 0, 134, 34)},
    {11023, "Static", kShown | kPicture | kTouch, 0, L"2239", At(530, 8, 16, 48)},
    {11024, "Static", kShown | kLeft | kTouch, 0, L"Act.  %s", At(551, 32, 128, 22)},
    {11025, "Static", kShown | kLeft | kTouch, 0, L"Ref.  %s", At(551, 10, 128, 22)},
    {11026, "Static", kHidden | kCentred, 0, L"--.-", At(0, 0, 134, 34)},
    {11027, "Static", kHidden | kCentred, 0, L"--.-", At(0, 0, 134, 34)},
    {11028, "Static", kHidden | kCentred, 0, L"--.-", At(0, 0, 134, 34)},
    {11029, "Edit", kLabelEdit, ui::exstyle::kClientEdge, L"", At(0, 0, 100, 38)},
    {11030, "Edit", kLabelEdit, ui::exstyle::kClientEdge, L"", At(0, 0, 100, 38)},
    {11031, "Edit", kLabelEdit, ui::exstyle::kClientEdge, L"", At(0, 0, 100, 38)},
    {11032, "Static", kHidden | kLeft, 0, L"--.-", At(0, 0, 100, 26)},
    {11033, "Static", kHidden | kLeft, 0, L"--.-", At(0, 0, 100, 26)},
    {11034, "Static", kHidden | kLeft, 0, L"--.-", At(0, 0, 100, 26)},
    {11035, "Static", kHidden | kLeft, 0, L"", At(210, 88, 100, 26)},
    {11036, "Static", kHidden | kLeft, 0, L"--.-", At(210, 88, 100, 26)},
    {11037, "Static", kHidden | kPicture | kTouch, 0, L"2267", At(0, 0, 30, 30)},
    {11038, "Static", kHidden | kPicture | kTouch, 0, L"2267", At(0, 0, 30, 30)},
    {11039, "Static", kHidden | kPicture | kTouch, 0, L"2267", At(0, 0, 30, 30)},
    {11040, "Static", kHidden | kLeft | kTouch, 0, L"", At(0, 0, 100, 26)},
    {11041, "Static", kHidden | kLeft | kTouch, 0, L"", At(0, 0, 100, 26)},
    {11042, "Static", kHidden | kLeft | kTouch, 0, L"", At(0, 0, 100, 26)},
    {11044, "Static", kHidden | kLeft, 0, L"Current", At(0, 0, 100, 26)},
    {11045, "Static", kShown | kLeft | kTouch, 0,
     L"Data Recording: \u00A4Automatic / High Accuracy\u00A4Automatic / Fast\u00A4Automatic @ "
     L"\u00A4Manual",
     At(5, 356, 669, 24)},
    {11047, "Static", kHidden | kLeft, 0, L"Phase-Phase\r\nValue", At(20, 316, 100, 40)},
    {11048, "Static", kHidden | kLeft, 0, L"\u00B9", At(5, 309, 15, 34)},
});

// The order sets what lies in front: the list 11022 comes before the graphic controls and so
// covers them when shown, for example 11036 at 210, 88, which lies inside the list's area.
// Swapping the two tables would let graphic controls show through the list. The result has static
// storage, so it lives as long as the template that is built on it.
constexpr auto kD11000Controls =
    JoinControls(JoinControls(AppFrameControls<kResFrame>(), kOwnControls), kScreenControls);

}  // namespace

// Gives the constant external linkage, which the definition below then keeps.
extern const ui::DialogTemplate kDialog11000;
// The same frame constant must go into the joined table and into this call, or the dialog would
// carry the frame controls of another application. constinit turns any need for run-time
// initialisation into a build error.
constinit const ui::DialogTemplate kDialog11000 = AppFrameTemplate(kResFrame, kD11000Controls);

}  // namespace resources
