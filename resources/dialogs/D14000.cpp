// The demagnetisation application's dialog.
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

constexpr uint32_t kField = kCentred | StaticStyle::kSunken | StaticStyle::kNotify;
constexpr uint32_t kValue =
    StaticStyle::kRight | StaticStyle::kCenterImage | StaticStyle::kNoPrefix;

// The result list of the list view on top (hidden until the list view is chosen); below it the
// run's status and cycle, the two parameters, the values, the picture and the flux bar around
// its "0" mark, which the negative half fills from its right end and the positive from its left.
constexpr auto kD14000OwnControls = std::to_array<ui::ControlTemplate>({
    {14021, "SysListView32", kList, 0, L"", {0, 65, 679, 380}},
    {14026,
     "Static",
     ui::style::kChild,
     0,
     L"Time\u00A4Injection\u00A4Cycles\u00A4Duration",
     {0, 0, 10, 10}},
    {14004, "Static", ui::style::kChild | kLeft, 0, L"", At(320, 32, 210, 22)},
    {14005, "Static", kShown | kLeft, 0, L"Cycle  %d", At(530, 10, 149, 22)},
    {14009, "Static", kShown | kLeft | StaticStyle::kNotify, 0, L"Injection", At(60, 70, 150, 30)},
    {14010, "Static", kShown | kField, 0, L"", At(60, 100, 120, 38)},
    {14023, "Static", kShown | kLeft | StaticStyle::kNotify, 0, L"Current", At(60, 148, 150, 30)},
    {14022, "Static", kShown | kField, 0, L"", At(60, 178, 120, 38)},
    {14015, "Static", kShown | kLeft, 0, L"R", At(480, 102, 40, 30)},
    {14012, "Static", kShown | kValue, 0, L"", At(520, 100, 150, 34)},
    {14014, "Static", kShown | kLeft, 0, L"I", At(480, 138, 40, 30)},
    {14011, "Static", kShown | kValue, 0, L"", At(520, 136, 150, 34)},
    {14016, "Static", kShown | kLeft, 0, L"\u03A6", At(480, 174, 40, 30)},
    {14013, "Static", kShown | kValue, 0, L"", At(520, 172, 150, 34)},
    {14017, "Static", ui::style::kChild | kPicture, 0, L"2257", At(256, 120, 96, 96)},
    {14019, "Static", kShown | kCentred, 0, L"- \u03A6", At(50, 265, 60, 30)},
    {14020, "Static", kShown | kCentred, 0, L"0", At(310, 265, 60, 30)},
    {14018, "Static", kShown | kCentred, 0, L"+\u03A6", At(570, 265, 60, 30)},
    {14008, "msctls_progress32", kShown, 0, L"", At(80, 300, 260, 30)},
    {14007, "msctls_progress32", kShown, 0, L"", At(340, 300, 260, 30)},
});
constexpr auto kD14000Controls = JoinControls(AppFrameControls<kDemFrame>(), kD14000OwnControls);

}  // namespace

extern const ui::DialogTemplate kDialog14000;
constinit const ui::DialogTemplate kDialog14000 = AppFrameTemplate(kDemFrame, kD14000Controls);

}  // namespace resources
