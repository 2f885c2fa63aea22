// The settings page Miscellaneous: the warning sound, the board's network settings, the device
// information, and the buttons for factory defaults, date and time, the firmware and
// language-file update and the user language. Self Check and Service Login stay hidden.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"
#include "resources/dialogs/SetupPageStyles.h"

namespace resources {

namespace {

using namespace setup_page;
using ui::ButtonStyle;
using ui::StaticStyle;

// Describes a settings page in four columns: a sound switch, network fields, read-only device
// lines and command buttons. Three local styles add to the shared setup_page ones, for information
// lines, visible commands and hidden commands. The device lines are mostly patterns with a %s, so
// their values have to be formatted in at run time. With the no-prefix style, an ampersand in such
// a value shows as it stands.
constexpr uint32_t kInfo = kShown | ButtonStyle::kGroup | StaticStyle::kNoPrefix;
constexpr uint32_t kCommand = kShown | ButtonStyle::kGroup | ButtonStyle::kOwnerDraw;
// Built from the plain child style because the visible bit must be absent; otherwise it matches
// kCommand, so showing such a button is enough to make it look like the others.
constexpr uint32_t kHiddenCommand =
    ui::style::kChild | ButtonStyle::kGroup | ButtonStyle::kOwnerDraw;

// Commands follow each other every 55 pixels from 24, with the place at 189 left free. The hidden
// two stand at 299 and 354, below the frames that end at 292, and the last ends at 399, just
// inside the page height of 400. The three address fields repeat every 69 pixels, each 26 below
// its label.
constexpr ui::ControlTemplate kD21600Controls[] = {
    {21601, "Button", kCheck, 0, L"Sound", At(12, 11, 130, 44)},
    {21602, "Button", kFrame, 0, L"TCP / IP", At(142, 11, 180, 281)},
    {21621, "Button", kCheck, 0, L"DHCP", At(152, 41, 100, 36)},
    {21624, "Button", kCommand, 0, L"", At(252, 41, 60, 36)},
    {21603, "Static", kLabel, 0, L"IP Address", At(152, 87, 160, 26)},
    {21604, "Edit", kField, kEdge, L"", At(152, 113, 160, 33)},
    {21605, "Static", kLabel, 0, L"Subnet Mask", At(152, 156, 160, 26)},
    {21606, "Edit", kField, kEdge, L"", At(152, 182, 160, 33)},
    {21622, "Static", kLabel, 0, L"Gateway", At(152, 225, 160, 26)},
    {21623, "Edit", kField, kEdge, L"", At(152, 251, 160, 33)},
    {21607, "Button", kFrame, 0, L"Device Information", At(332, 11, 227, 281)},
    {21608, "Static", kInfo, 0, L"Orvel Tester 7405", At(347, 51, 210, 26)},
    {21609, "Static", kInfo, 0, L"Serial Number: %s", At(347, 103, 210, 26)},
    {21610, "Static", kInfo, 0, L"Firmware Version: %s", At(347, 129, 210, 26)},
    {21611, "Static", kInfo, 0, L"Hardware Version: %s", At(347, 155, 210, 26)},
    {21612, "Static", kInfo, 0, L"FPGA Version: %s", At(347, 181, 210, 26)},
    {21613, "Static", kInfo, 0, L"Calibrated: %s", At(347, 207, 210, 26)},
    {21625, "Static", kInfo, 0, L"MAC: %s", At(347, 261, 210, 26)},
    {21614, "Button", kCommand, 0, L"Load Fac. Default", At(574, 24, 180, 45)},
    {21615, "Button", kCommand, 0, L"Set Date && Time", At(574, 79, 180, 45)},
    {21616, "Button", kCommand, 0, L"Firmware Update", At(574, 134, 180, 45)},
    {21620, "Button", kCommand, 0, L"Change Language", At(574, 244, 180, 45)},
    {21619, "Button", kHiddenCommand, 0, L"Self Check", At(574, 299, 180, 45)},
    {21618, "Button", kHiddenCommand, 0, L"Service Login", At(574, 354, 180, 45)},
};

}  // namespace

extern const ui::DialogTemplate kDialog21600;
// constinit makes the build fail if the template cannot be set up at compile time, so it is ready
// before any start-up code reads it.
constinit const ui::DialogTemplate kDialog21600{
    21600, ui::style::kChild, 0, {0, 0, 770, 400}, L"Miscellaneous", kD21600Controls};

}  // namespace resources
