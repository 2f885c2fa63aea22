// The main dialog: the top bar with the definition and winding buttons, test name and clock,
// the application column on the right and the soft keys along the bottom. The main dialog
// places the application buttons in the column itself; their template places are the first
// column slot.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

using ui::StaticStyle;

// Lays out the main window as constant data: a few style sets, a table of controls with their
// places, and one dialog template that ties the table to an 800 by 480 window. Nothing here runs;
// the number that opens each table entry identifies its control. Rectangles hold left, top, right
// and bottom edges, so {97, 0, 195, 50} is 98 wide and 50 high.
constexpr uint32_t kShown = ui::style::kChild | ui::style::kVisible;
// Owner-drawn buttons leave the painting to their owner, so a caption in the table is text for the
// drawing code.
constexpr uint32_t kButton = kShown | ui::ButtonStyle::kOwnerDraw;
constexpr uint32_t kLabel = kShown | StaticStyle::kCenter | StaticStyle::kCenterImage;
// Starts at 105, the bottom edge of button 10005. Nine buttons share this rectangle and lie on top
// of each other until they are moved.
constexpr ui::Rect kColumnSlot{679, 105, 797, 170};

// Neighbours in both button rows share one pixel: 10011 ends at 195 and 10012 starts at 194, a
// step of 97 for a width of 98. A caption can hold several texts divided by ¤; that of 10022 holds
// four. 10038 and 10039 start hidden, as they cover the same corner as the visible 10033 and
// 10034.
constexpr ui::ControlTemplate kControls[] = {
    {10033, "Static", kLabel, 0, L"Definition", {0, 7, 97, 29}},
    {10034, "Static", kShown | StaticStyle::kBitmap, 0, L"2218", {60, 31, 92, 49}},
    {10038,
     "Static",
     ui::style::kChild | StaticStyle::kLeft | StaticStyle::kCenterImage,
     0,
     L"",
     {0, 5, 97, 27}},
    {10039,
     "Static",
     ui::style::kChild | StaticStyle::kLeft | StaticStyle::kCenterImage,
     0,
     L"",
     {0, 27, 97, 49}},
    {10031, "Static", kLabel, 0, L"Test Name", {690, 3, 800, 25}},
    {10032, "Static", kLabel, 0, L"", {690, 25, 800, 47}},
    {10011, "Button", kButton, 0, L"", {97, 0, 195, 50}},
    {10012, "Button", kButton, 0, L"", {194, 0, 292, 50}},
    {10013, "Button", kButton, 0, L"", {291, 0, 389, 50}},
    {10014, "Button", kButton, 0, L"", {388, 0, 486, 50}},
    {10015, "Button", kButton, 0, L"", {485, 0, 583, 50}},
    {10016, "Button", kButton, 0, L"", {582, 0, 680, 50}},
    {10005, "Button", kButton, 0, L"", {680, 50, 798, 105}},
    {10001, "Button", kButton, 0, L"Resistance", kColumnSlot},
    {10036, "Button", kButton, 0, L"Temp. Rise", kColumnSlot},
    {10007, "Button", kButton, 0, L"Heat Run", kColumnSlot},
    {10004, "Button", kButton, 0, L"Demagnet.", kColumnSlot},
    {10035, "Button", kButton, 0, L"Vect. Group", kColumnSlot},
    {10003, "Button", kButton, 0, L"Turns Ratio", kColumnSlot},
    {10037, "Button", kButton, 0, L"Mag. Bal.", kColumnSlot},
    {10002, "Button", kButton, 0, L"Tap Changer", kColumnSlot},
    {10040, "Button", kButton, 0, L"Impedance", kColumnSlot},
    {10008,
     "Button",
     ui::style::kChild | ui::style::kDisabled | ui::ButtonStyle::kOwnerDraw,
     0,
     L"",
     {679, 377, 797, 427}},
    {10006, "Button", kButton, 0, L"", {680, 374, 798, 429}},
    {10021,
     "Button",
     kButton,
     0,
     L"Start¤Record¤Start\r\nTimer¤Cont-\r\ninue¤Next",
     {0, 430, 98, 480}},
    {10022,
     "Button",
     kButton,
     0,
     L"Stop¤Start\r\nMeas¤Break\r\nMeas¤Res-\r\nume",
     {97, 430, 195, 480}},
    {10023,
     "Button",
     kButton,
     0,
     L"All¤None¤Stop¤Wind.\r\nCalc.¤Start¤Clean\r\nTaps",
     {194, 430, 292, 480}},
    {10024, "Button", kButton, 0, L"Tap\r\nDown¤", {291, 430, 389, 480}},
    {10025, "Button", kButton, 0, L"Tap\r\nUp¤", {388, 430, 486, 480}},
    {10026, "Button", kButton, 0, L"Gra-\r\nphic¤List¤Curve¤All¤Single", {485, 430, 583, 480}},
    {10027, "Button", kButton, 0, L"Setup", {582, 430, 680, 480}},
    {10028, "Button", kButton, 0, L"File¤Local", {679, 430, 800, 480}},
};

}  // namespace

// A const at namespace scope is local to its file unless it was first declared extern; without
// this line other files could not link to the template.
extern const ui::DialogTemplate kDialog10000;
constinit const ui::DialogTemplate kDialog10000{
    10000, ui::style::kPopup | ui::style::kVisible, 0, {0, 0, 800, 480}, L"QM7405", kControls};

}  // namespace resources
