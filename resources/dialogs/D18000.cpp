// The magnetic balance application's dialog.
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

constexpr uint32_t kRightText =
    StaticStyle::kRight | StaticStyle::kCenterImage | StaticStyle::kNoPrefix;

// Above the graphic view: the result list of the list view (hidden until it is chosen) and the
// hidden label with its column titles.
constexpr std::array<ui::ControlTemplate, 2> kOwnControls{{
    {18011, "SysListView32", kList, 0, L"", At(0, 65, 679, 315)},
    {18012,
     "Static",
     ui::style::kChild,
     0,
     L"Date\u00A6Time\u00A4Tap\u00A4Voltage Applied\u00A6I [mA]\u00A4@ [V]\u00A6@ [%]\u00A4@ "
     L"[V]\u00A6@ [%]\u00A4@ [V]\u00A6@ [%]\u00A4",
     {0, 0, 10, 10}},
}};

// The graphic view: the test voltage and frequency at the top, the threshold at the bottom, the
// tap of winding 0, and the bar diagram of the three injections with the phase names above it,
// the percentages, voltages and currents below it, and the imbalance markers over it. The
// percentages, markers, tap controls and the notice show as the values and the definition ask.
// The injection pictures (the core, its supplied limb red) lie between the names and the tops
// of the full bars; their bitmaps' blank lower rows are cut so that they cover no bar.
constexpr auto kScreenControls = std::to_array<ui::ControlTemplate>({
    {18046, "Static", kShown | kPicture | StaticStyle::kNotify, 0, L"2333", At(530, 13, 50, 38)},
    {18008, "Static", kShown | kLeft | StaticStyle::kNotify, 0, L"", At(582, 10, 97, 22)},
    {18047, "Static", kShown | kLeft | StaticStyle::kNotify, 0, L"", At(582, 32, 97, 22)},
    {18007, "Static", ui::style::kChild | kLeft, 0, L"Voltage", At(582, 54, 97, 22)},
    {18009, "Static", kShown | kRightText | StaticStyle::kNotify, 0, L"Imbalance Threshold:",
     At(5, 356, 599, 24)},
    {18010, "Static", kShown | kCentred | StaticStyle::kNotify, 0, L"", At(604, 356, 70, 24)},
    {18013, "Static", ui::style::kChild | kPicture | StaticStyle::kNotify, 0, L"2238",
     At(330, 320, 68, 34)},
    {18014, "Static", ui::style::kChild | kCentred | StaticStyle::kNotify, 0, L"",
     At(398, 320, 70, 34)},
    {18015, "Static", kShown | kCentred | StaticStyle::kNotify, 0, L"", At(20, 80, 60, 22)},
    {18016, "Static", kShown | kCentred | StaticStyle::kNotify, 0, L"", At(87, 80, 60, 22)},
    {18017, "Static", kShown | kCentred | StaticStyle::kNotify, 0, L"", At(154, 80, 60, 22)},
    {18018, "Static", kShown | kCentred | StaticStyle::kNotify, 0, L"", At(240, 80, 60, 22)},
    {18019, "Static", kShown | kCentred | StaticStyle::kNotify, 0, L"", At(307, 80, 60, 22)},
    {18020, "Static", kShown | kCentred | StaticStyle::kNotify, 0, L"", At(374, 80, 60, 22)},
    {18021, "Static", kShown | kCentred | StaticStyle::kNotify, 0, L"", At(460, 80, 60, 22)},
    {18022, "Static", kShown | kCentred | StaticStyle::kNotify, 0, L"", At(527, 80, 60, 22)},
    {18023, "Static", kShown | kCentred | StaticStyle::kNotify, 0, L"", At(594, 80, 60, 22)},
    {18024, "Static", kShown | kCentred, 0, L"--.-", At(20, 280, 60, 22)},
    {18025, "Static", kShown | kCentred, 0, L"--.-", At(87, 280, 60, 22)},
    {18026, "Static", kShown | kCentred, 0, L"--.-", At(154, 280, 60, 22)},
    {18027, "Static", kShown | kCentred, 0, L"--.-", At(240, 280, 60, 22)},
    {18028, "Static", kShown | kCentred, 0, L"--.-", At(307, 280, 60, 22)},
    {18029, "Static", kShown | kCentred, 0, L"--.-", At(374, 280, 60, 22)},
    {18030, "Static", kShown | kCentred, 0, L"--.-", At(460, 280, 60, 22)},
    {18031, "Static", kShown | kCentred, 0, L"--.-", At(527, 280, 60, 22)},
    {18032, "Static", kShown | kCentred, 0, L"--.-", At(594, 280, 60, 22)},
    {18033, "Static", ui::style::kChild | kCentred, 0, L"--.-", At(20, 258, 60, 22)},
    {18034, "Static", ui::style::kChild | kCentred, 0, L"--.-", At(154, 258, 60, 22)},
    {18035, "Static", ui::style::kChild | kCentred, 0, L"--.-", At(307, 258, 60, 22)},
    {18036, "Static", ui::style::kChild | kCentred, 0, L"--.-", At(374, 258, 60, 22)},
    {18037, "Static", ui::style::kChild | kCentred, 0, L"--.-", At(460, 258, 60, 22)},
    {18038, "Static", ui::style::kChild | kCentred, 0, L"--.-", At(527, 258, 60, 22)},
    {18048, "Static", kShown | kCentred, 0, L"--.-", At(77, 302, 80, 22)},
    {18049, "Static", kShown | kCentred, 0, L"--.-", At(230, 302, 80, 22)},
    {18050, "Static", kShown | kCentred, 0, L"--.-", At(584, 302, 80, 22)},
    {18039, "Static", kShown | kPicture, 0, L"2321", At(24, 98, 190, 52)},
    {18040, "Static", kShown | kPicture, 0, L"2322", At(243, 98, 190, 52)},
    {18041, "Static", kShown | kPicture, 0, L"2323", At(463, 98, 190, 52)},
    {18042, "Static", ui::style::kChild | kPicture, 0, L"2292", At(102, 190, 27, 26)},
    {18043, "Static", ui::style::kChild | kPicture, 0, L"2292", At(434, 190, 27, 26)},
    {18044, "Static", ui::style::kChild | kPicture, 0, L"2292", At(434, 190, 27, 26)},
    {18045, "Static", ui::style::kChild | kCentred, 0,
     L"Magnetic Balance is only available for D, Y or Yn primary windings", At(70, 100, 550, 22)},
});

constexpr auto kControls =
    JoinControls(JoinControls(AppFrameControls<kMBFrame>(), kOwnControls), kScreenControls);

}  // namespace

extern const ui::DialogTemplate kDialog18000;
constinit const ui::DialogTemplate kDialog18000 = AppFrameTemplate(kMBFrame, kControls);

}  // namespace resources
