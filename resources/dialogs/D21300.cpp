// The settings page Data: recording, stabilisation criterion and storage (resistance, tap
// changer, turns ratio, magnetic balance, impedance), the cooling curve and averaged
// temperatures (heat run, temperature rise), the turns-ratio print and display options and the
// tap changer's static part. The page places each group where its application has it.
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

// Gathers the recording, storage, averaging and display groups of several tests in one control
// table, again with groups that overlap on purpose. The Recording, Printout and unnamed motion
// frames all start at (16, 11), so a test can use only its own share of the table at once. The
// table supplies starting positions and captions; the template adds the page size and a title with
// two wordings.
constexpr ui::ControlTemplate kD21300Controls[] = {
    {21301, "Button", kFrame, 0, L"Recording", At(16, 11, 192, 275)},
    {21302, "Button", kFirstOption, 0, L"Automatic", At(36, 46, 170, 50)},
    {21303, "Button", kOption, 0, L"Manual", At(36, 96, 170, 50)},
    {21320, "Button", kFrame, 0, L"Stabilisation Criteria", At(228, 11, 242, 275)},
    {21304, "Button", kFirstOption, 0, L"High Accuracy", At(248, 46, 220, 50)},
    {21305, "Button", kOption, 0, L"Fast", At(248, 96, 220, 50)},
    {21306, "Button", kOption, 0, L"", At(248, 146, 23, 50)},
    {21307, "Edit", kField, kEdge, L"", At(271, 152, 177, 38)},
    {21312, "Button", kFrame, 0, L"Storage", At(490, 11, 192, 275)},
    {21314, "Button", kFirstOption, 0, L"Overwrite", At(510, 46, 170, 50)},
    {21313, "Button", kOption, 0, L"Append", At(510, 96, 170, 50)},
    {21315, "Button", kFirstOption & ~ButtonStyle::kMultiLine, 0, L"Single Phase",
     At(15, 15, 275, 32)},
    {21316, "Button", kOption & ~ButtonStyle::kMultiLine, 0, L"Three Phase (Sequential)",
     At(15, 47, 275, 32)},
    {21319, "Static", kPicture, 0, L"2318", At(290, 20, 459, 260)},
    {21317, "Edit", kField, kEdge, L"", At(482, 195, 100, 38)},
    {21321, "Static", kHiddenLabel, 0, L"Time Limit", At(482, 165, 100, 30)},
    {21309, "Edit", kField, kEdge, L"", At(590, 195, 110, 38)},
    {21308, "Static", kHiddenLabel, 0, L"Recording Interval", At(590, 165, 110, 30)},
    {21310, "Static", kLabel, 0, L"Points", At(665, 20, 70, 30)},
    {21311, "Edit", kField, kEdge, L"", At(665, 50, 90, 38)},
    {21322, "Button", kFrame, 0, L"Average Temperature of", At(15, 84, 232, 210)},
    {21325, "Button", kCheck, 0, L"Oil", At(35, 109, 210, 30)},
    {21323, "Button", kCheck, 0, L"Radiator Top", At(35, 139, 210, 30)},
    {21324, "Button", kCheck, 0, L"Radiator Bottom", At(35, 169, 210, 30)},
    {21327, "Button", kCheck, 0, L"Winding", At(35, 199, 210, 30)},
    {21328, "Button", kCheck, 0, L"Core", At(35, 229, 210, 30)},
    {21329, "Button", kCheck, 0, L"Oil Top", At(35, 259, 210, 30)},
    {21249, "Button", kFrame, 0, L"Printout", At(16, 11, 222, 132)},
    {21250, "Button", kFirstOption, 0, L"Turns Ratio", At(36, 46, 200, 50)},
    {21251, "Button", kOption, 0, L"Voltage Ratio", At(36, 96, 200, 45)},
    {21330, "Button", kFrame, 0, L"Phase Display", At(16, 154, 222, 132)},
    {21331, "Button", kFirstOption, 0, L"0..360\u00B0", At(36, 189, 170, 50)},
    {21332, "Button", kOption, 0, L"+/-180\u00B0", At(36, 239, 170, 45)},
    {21239, "Button", kFrame, 0, L"Zig-Zag", At(258, 11, 202, 275)},
    {21240, "Button", kFirstOption, 0, L"1 Leg Of Z", At(278, 46, 180, 50)},
    {21242, "Button", kOption, 0, L"Complete Z", At(278, 96, 180, 50)},
    {21336, "Button", kFrame, 0, L"", At(16, 11, 740, 275)},
    {21341, "Button", kCheck, 0, L"Record Static Resistance Values Simultaneous",
     At(36, 11, 600, 30)},
    {21337, "Button", kFrame, 0, L"At Motion", At(36, 46, 192, 230)},
    {21338, "Button", kFirstOption, 0, L"Up", At(56, 81, 170, 50)},
    {21339, "Button", kOption, 0, L"Down", At(56, 131, 170, 50)},
    {21340, "Button", kOption, 0, L"Up && Down", At(56, 181, 170, 50)},
};

}  // namespace

// Ids do not tell which page a control is on: 21239 to 21242 and 21249 to 21251 are used here,
// although their neighbours belong to the Measurement page. Look in both tables before giving out
// a new id in that range.
extern const ui::DialogTemplate kDialog21300;
constinit const ui::DialogTemplate kDialog21300{
    21300, ui::style::kChild, 0, {0, 0, 770, 400}, L"Data\u00A4Data \"Cooling\"", kD21300Controls};

}  // namespace resources
