// The vector group detection application's dialog.
#include <array>

#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "resources/dialogs/AppFrames.h"

namespace resources {

namespace {

using namespace resources::app_style;
using ui::StaticStyle;

// Child without the visible bit, so the control is created with its number and place but stays
// unseen until something shows it. The captions 16006 and 16061 and the pictures 16033, 16034 and
// 16035 start this way; the text or picture bits are added row by row.
constexpr uint32_t kD16000Hidden = ui::style::kChild;
// A matrix button: a framed label the dialog places, paints and enables at run time.
constexpr uint32_t kD16000Cell = kShown | kCentred | StaticStyle::kNotify;

// The settings at the top, the connection headings of the matrix, the phase shifts with the clock
// and the neutrals on the right.
constexpr auto kD16000ScreenControls = std::to_array<ui::ControlTemplate>({
    {16062, "Static", kShown | kPicture | StaticStyle::kNotify, 0, L"2333", At(530, 13, 50, 38)},
    {16007, "Static", kShown | kLeft | StaticStyle::kNotify, 0, L"", At(582, 10, 97, 22)},
    {16063, "Static", kShown | kLeft | StaticStyle::kNotify, 0, L"", At(582, 32, 97, 22)},
    {16006, "Static", kD16000Hidden | kLeft, 0, L"Voltage", At(582, 54, 97, 22)},
    {16021, "Static", kShown | kPicture, 0, L"2298", At(130, 70, 44, 44)},
    {16022, "Static", kShown | kPicture, 0, L"2297", At(177, 70, 44, 44)},
    {16023, "Static", kShown | kPicture, 0, L"2296", At(224, 70, 44, 44)},
    {16024, "Static", kShown | kPicture, 0, L"2300", At(271, 70, 44, 44)},
    {16025, "Static", kShown | kPicture, 0, L"2299", At(318, 70, 44, 44)},
    {16026, "Static", kShown | kPicture, 0, L"2298", At(83, 117, 44, 44)},
    {16027, "Static", kShown | kPicture, 0, L"2297", At(83, 164, 44, 44)},
    {16028, "Static", kShown | kPicture, 0, L"2296", At(83, 211, 44, 44)},
    {16029, "Static", kShown | kPicture, 0, L"2300", At(83, 258, 44, 44)},
    {16030, "Static", kShown | kPicture, 0, L"2299", At(83, 305, 44, 44)},
    {16031, "Static", kShown | kLeft, 0, L"", At(235, 45, 30, 22)},
    {16032, "Static", kShown | kLeft, 0, L"", At(30, 220, 30, 22)},
    {16061, "Static", kD16000Hidden | kLeft, 0, L"Select", At(83, 75, 47, 18)},
    {16035, "Static", kD16000Hidden | kPicture, 0, L"2313", At(83, 93, 40, 40)},
    {16033, "Static", kD16000Hidden | kPicture, 0, L"2256", At(22, 260, 40, 40)},
    {16009, "Static", kShown | kLeft, 0, L"Phase Shift", At(470, 80, 150, 22)},
    {16016, "Static", kShown | kLeft, 0, L"1.", At(470, 110, 20, 22)},
    {16017, "Static", kShown | kLeft, 0, L"2.", At(470, 140, 20, 22)},
    {16018, "Static", kShown | kLeft, 0, L"3.", At(470, 170, 20, 22)},
    {16011, "Static", kShown | kLeft, 0, L"--.-", At(490, 110, 70, 22)},
    {16012, "Static", kShown | kLeft, 0, L"--.-", At(490, 140, 70, 22)},
    {16013, "Static", kShown | kLeft, 0, L"--.-", At(490, 170, 70, 22)},
    {16034, "Static", kD16000Hidden | kPicture, 0, L"2312", At(570, 120, 96, 96)},
    {16010, "Static", kShown | kLeft, 0, L"Neutral", At(470, 230, 150, 22)},
    {16014, "Static", kShown | kLeft, 0, L"", At(470, 260, 40, 22)},
    {16019, "Static", kShown | kPicture, 0, L"2295", At(510, 262, 32, 32)},
    {16015, "Static", kShown | kLeft, 0, L"", At(470, 290, 40, 22)},
    {16020, "Static", kShown | kPicture, 0, L"2295", At(510, 292, 32, 32)},
});

// The 25 matrix buttons: button 16036 + k is the primary connection k mod 5 (Y, YN, D, Z, ZN
// across) with the secondary connection k div 5 (y, yn, d, z, zn down).
constexpr auto kMatrixControls = std::to_array<ui::ControlTemplate>({
    {16036, "Static", kD16000Cell, 0, L"Yy", At(130, 117, 46, 46)},
    {16037, "Static", kD16000Cell, 0, L"YNy", At(177, 117, 46, 46)},
    {16038, "Static", kD16000Cell, 0, L"Dy", At(224, 117, 46, 46)},
    {16039, "Static", kD16000Cell, 0, L"Zy", At(271, 117, 46, 46)},
    {16040, "Static", kD16000Cell, 0, L"ZNy", At(318, 117, 46, 46)},
    {16041, "Static", kD16000Cell, 0, L"Yyn", At(130, 164, 46, 46)},
    {16042, "Static", kD16000Cell, 0, L"YNyn", At(177, 164, 46, 46)},
    {16043, "Static", kD16000Cell, 0, L"Dyn", At(224, 164, 46, 46)},
    {16044, "Static", kD16000Cell, 0, L"Zyn", At(271, 164, 46, 46)},
    {16045, "Static", kD16000Cell, 0, L"ZNyn", At(318, 164, 46, 46)},
    {16046, "Static", kD16000Cell, 0, L"Yd", At(130, 211, 46, 46)},
    {16047, "Static", kD16000Cell, 0, L"YNd", At(177, 211, 46, 46)},
    {16048, "Static", kD16000Cell, 0, L"Dd", At(224, 211, 46, 46)},
    {16049, "Static", kD16000Cell, 0, L"Zd", At(271, 211, 46, 46)},
    {16050, "Static", kD16000Cell, 0, L"ZNd", At(318, 211, 46, 46)},
    {16051, "Static", kD16000Cell, 0, L"Yz", At(130, 258, 46, 46)},
    {16052, "Static", kD16000Cell, 0, L"YNz", At(177, 258, 46, 46)},
    {16053, "Static", kD16000Cell, 0, L"Dz", At(224, 258, 46, 46)},
    {16054, "Static", kD16000Cell, 0, L"Zz", At(271, 258, 46, 46)},
    {16055, "Static", kD16000Cell, 0, L"ZNz", At(318, 258, 46, 46)},
    {16056, "Static", kD16000Cell, 0, L"Yzn", At(130, 305, 46, 46)},
    {16057, "Static", kD16000Cell, 0, L"YNzn", At(177, 305, 46, 46)},
    {16058, "Static", kD16000Cell, 0, L"Dzn", At(224, 305, 46, 46)},
    {16059, "Static", kD16000Cell, 0, L"Zzn", At(271, 305, 46, 46)},
    {16060, "Static", kD16000Cell, 0, L"ZNzn", At(318, 305, 46, 46)},
});

// JoinControls takes two lists at a time, so three lists need two nested calls; the result runs
// frame, screen controls, matrix. The matrix buttons must keep their numbers and the 47-pixel step
// together. Button 16048 has k = 12: 12 mod 5 = 2 gives D, 12 div 5 = 2 gives d, and its place is
// 130 + 2 * 47 = 224 across and 117 + 2 * 47 = 211 down. Its headings follow the same indices,
// 16021 + 2 = 16023 above the column and 16026 + 2 = 16028 beside the row. The buttons are 46
// wide, which leaves one pixel between neighbours.
constexpr auto kD16000Controls = JoinControls(
    JoinControls(AppFrameControls<kVGDFrame>(), kD16000ScreenControls), kMatrixControls);

}  // namespace

// A const object at namespace scope has internal linkage in C++ unless it was declared extern
// before. This declaration gives the template external linkage; without it the definition below
// would be private to this source file and other files could not link to it.
extern const ui::DialogTemplate kDialog16000;
// constinit makes the compiler reject the definition unless the whole template can be built at
// compile time, so it is ready before any run-time initialisation and does not depend on the order
// in which source files start up. The frame named here must be the one whose controls were joined
// into the list, kVGDFrame in both places. The list itself is a namespace-scope constant and lives
// as long as the program.
constinit const ui::DialogTemplate kDialog16000 = AppFrameTemplate(kVGDFrame, kD16000Controls);

}  // namespace resources
