// The temperature rise application's dialog.
#include <array>

#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "resources/dialogs/AppFrames.h"

namespace resources {

namespace {

using namespace resources::app_style;

constexpr uint32_t kHiddenStatic = ui::style::kChild;

// Above the screen: the sample list of the list view over its blank bar, and the list's column
// headings.
constexpr auto kListControls = std::to_array<ui::ControlTemplate>({
    {17021, "SysListView32", kList, 0, L"", At(0, 55, 679, 325)},
    {17038, "Static", kHiddenStatic | kLeft, 0, L"", At(0, 40, 679, 50)},
    {17022, "Static", kHiddenStatic, 0,
     L"Date\u00A6Time\u00A4Ambient\u00A4Oil\u00A4Rad. Top\u00A4Rad. Btm.\u00A4Winding\u00A4Core"
     L"\u00A4Oil Top\u00A4\u0394 Oil\u00A4\u0394 Rad. Top\u00A4\u0394 Rad. Btm\u00A4"
     L"\u0394 Winding\u00A4\u0394 Core\u00A4\u0394 Oil Top",
     At(0, 0, 10, 10)},
});

// The seven temperature rows (position label over its value, the gradient and its stability
// mark beside), and the graph.
constexpr auto kD17000ScreenControls = std::to_array<ui::ControlTemplate>({
    {17037, "Static", kShown | kLeft, 0, L"Temp.", At(10, 50, 90, 20)},
    {17012, "Static", kShown | kLeft, 0, L"\u0394T/t", At(100, 50, 100, 20)},
    {17007, "Static", kShown | kLeft, 0, L"Ambient", At(10, 72, 90, 20)},
    {17013, "Static", kShown | kLeft, 0, L"--.-", At(10, 92, 90, 20)},
    {17010, "Static", kShown | kLeft, 0, L"Oil", At(10, 114, 90, 20)},
    {17016, "Static", kShown | kLeft, 0, L"--.-", At(10, 134, 90, 20)},
    {17008, "Static", kShown | kLeft, 0, L"Ra. Top", At(10, 156, 90, 20)},
    {17014, "Static", kShown | kLeft, 0, L"--.-", At(10, 176, 90, 20)},
    {17009, "Static", kShown | kLeft, 0, L"Ra. Bot.", At(10, 198, 90, 20)},
    {17015, "Static", kShown | kLeft, 0, L"--.-", At(10, 218, 90, 20)},
    {17023, "Static", kShown | kLeft, 0, L"Winding", At(10, 240, 90, 20)},
    {17024, "Static", kShown | kLeft, 0, L"--.-", At(10, 260, 90, 20)},
    {17025, "Static", kShown | kLeft, 0, L"Core", At(10, 282, 90, 20)},
    {17026, "Static", kShown | kLeft, 0, L"--.-", At(10, 302, 90, 20)},
    {17011, "Static", kShown | kLeft, 0, L"Oil Top", At(10, 324, 90, 20)},
    {17017, "Static", kShown | kLeft, 0, L"--.-", At(10, 344, 90, 20)},
    {17031, "Static", kShown | kLeft, 0, L"--.-", At(100, 134, 100, 20)},
    {17027, "Static", kShown | kLeft, 0, L"--.-", At(100, 176, 100, 20)},
    {17029, "Static", kShown | kLeft, 0, L"--.-", At(100, 218, 100, 20)},
    {17033, "Static", kShown | kLeft, 0, L"--.-", At(100, 260, 100, 20)},
    {17035, "Static", kShown | kLeft, 0, L"--.-", At(100, 302, 100, 20)},
    {17018, "Static", kShown | kLeft, 0, L"--.-", At(100, 344, 100, 20)},
    {17032, "Static", kHiddenStatic | kPicture, 0, L"2334", At(142, 116, 20, 20)},
    {17028, "Static", kHiddenStatic | kPicture, 0, L"2334", At(142, 158, 20, 20)},
    {17030, "Static", kHiddenStatic | kPicture, 0, L"2334", At(142, 200, 20, 20)},
    {17034, "Static", kHiddenStatic | kPicture, 0, L"2334", At(142, 242, 20, 20)},
    {17036, "Static", kHiddenStatic | kPicture, 0, L"2334", At(142, 284, 20, 20)},
    {17020, "Static", kHiddenStatic | kPicture, 0, L"2334", At(142, 326, 20, 20)},
    {17019, "QMGraphCtrl", kShown, 0, L"", At(200, 40, 479, 340)},
});

// The list controls are joined ahead of the screen controls because order matters: in a Win32
// dialog an earlier control lies over a later one, and the list covers the same area as the rows
// and the graph. The rows step by 42 pixels, so Winding, the fifth, has its label at 72 + 4 * 42 =
// 240 and its value at 260. Ambient has no gradient or mark. The numbers do not follow the screen
// order: a mark is its gradient's number plus one, as 17031 and 17032 for Oil, but 17018 pairs
// with 17020 for Oil Top.
constexpr auto kD17000Controls =
    JoinControls(JoinControls(AppFrameControls<kRisFrame>(), kListControls), kD17000ScreenControls);

}  // namespace

// Gives the constant external linkage; a const at namespace scope would otherwise stay private to
// this file.
extern const ui::DialogTemplate kDialog17000;
// Built at compile time, or the build fails. kRisFrame must match the frame used in the joined
// list above.
constinit const ui::DialogTemplate kDialog17000 = AppFrameTemplate(kRisFrame, kD17000Controls);

}  // namespace resources
