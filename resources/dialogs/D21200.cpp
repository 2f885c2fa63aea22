// The settings page Measurement: every application's test parameters on one template, each
// group at its place; the page shows the groups of the active application and moves the few
// that stand elsewhere for it.
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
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

// Holds one control table that serves several tests, with groups that deliberately share the same
// space. The Current and Supply frames have the same rectangle, and five other frames start at x =
// 256, so the table makes a readable page only after the groups not in use are hidden. Frames,
// labels, fields and options take their styles from the shared setup_page constants, and the
// template at the end attaches the table to the page. Captions that are empty or a lone dot are
// filled in at run time, if at all.
constexpr ui::ControlTemplate kD21200Controls[] = {
    // Test currents (resistance, heat run, temperature rise, demagnetisation, tap changer).
    {21201, "Button", kFrame, 0, L"Current", At(16, 11, 220, 275)},
    {21202, "Static", kLabel, 0, L".", At(36, 53, 70, 34)},
    {21205, "Edit", kField, kEdge, L"", At(106, 51, 110, 38)},
    {21203, "Static", kLabel, 0, L".", At(36, 101, 70, 34)},
    {21206, "Edit", kField, kEdge, L"", At(106, 99, 110, 38)},
    {21204, "Static", kLabel, 0, L".", At(36, 149, 70, 34)},
    {21207, "Edit", kField, kEdge, L"", At(106, 147, 110, 38)},
    // Test mode (resistance, heat run, temperature rise).
    {21208, "Button", kFrame, 0, L"Test Mode", At(256, 11, 506, 275)},
    {21209, "Button", kFirstOption, 0, L"Automated", At(276, 41, 180, 50)},
    {21210, "Button", kOption, 0, L"Classic", At(456, 41, 180, 50)},
    {21244, "Button", kFirstOption, 0, L"Phase to\r\nPhase", At(296, 111, 154, 62)},
    {21212, "Button", kOption, 0, L"without\r\nR_Neutral", At(450, 111, 154, 62)},
    {21211, "Button", kOption, 0, L"with\r\nR_Neutral", At(604, 111, 154, 62)},
    {21243, "Static", kPicture, 0, L"2336", At(296, 183, 130, 90)},
    {21232, "Static", kPicture, 0, L"2289", At(450, 183, 130, 90)},
    {21231, "Static", kPicture, 0, L"2288", At(604, 183, 130, 90)},
    {21213, "Button", kFirstOption, 0, L"1 Resistor", At(296, 111, 200, 50)},
    {21214, "Button", kOption, 0, L"2 Resistors", At(296, 161, 200, 50)},
    {21229, "Button", kOption, 0, L"3 Resistors", At(296, 211, 200, 50)},
    {21230, "Button", kCheck, 0, L"with Separate\r\nSupply Cable", At(532, 201, 220, 62)},
    // Injection and completion condition (demagnetisation).
    {21215, "Button", kFrame, 0, L"Injection", At(256, 11, 262, 275)},
    {21216, "Button", kFirstOption, 0, L"", At(276, 46, 115, 50)},
    {21217, "Button", kOption, 0, L"", At(276, 96, 115, 50)},
    {21218, "Button", kOption, 0, L"", At(276, 146, 115, 50)},
    {21219, "Button", kFirstOption, 0, L"", At(391, 46, 125, 50)},
    {21220, "Button", kOption, 0, L"", At(391, 96, 125, 50)},
    {21221, "Button", kOption, 0, L"", At(391, 146, 125, 50)},
    {21222, "Button", kFrame, 0, L"Completion Condition", At(538, 11, 224, 275)},
    {21223, "Static", kLabel, 0, L"Cycles", At(558, 46, 202, 30)},
    {21224, "Edit", kField, kEdge, L"", At(558, 76, 184, 38)},
    {21225, "Static", kLabel, 0, L"Rel. Res. Flux", At(558, 124, 202, 30)},
    {21226, "Edit", kField, kEdge, L"", At(558, 154, 184, 38)},
    {21227, "Static", kLabel, 0, L"Abs. Res. Flux", At(558, 202, 202, 30)},
    {21228, "Edit", kField, kEdge, L"", At(558, 232, 184, 38)},
    // Supply (vector group, turns ratio, magnetic balance, short-circuit impedance).
    {21233, "Button", kFrame, 0, L"Supply", At(16, 11, 220, 275)},
    {21235, "Static", kLabel, 0, L"Voltage", At(36, 51, 180, 30)},
    {21236, "Edit", kField, kEdge, L"", At(36, 81, 180, 38)},
    {21254, "Static", kLabel, 0, L"Frequency", At(36, 139, 180, 30)},
    {21261, "Button", kFirstOption, 0, L"50/60 Hz", At(36, 169, 180, 40)},
    {21262, "Button", kOption, 0, L"16.7 Hz", At(36, 209, 180, 40)},
    {21280, "Static", kLabel, 0, L"Current", At(36, 109, 100, 30)},
    {21279, "Edit", kField, kEdge, L"", At(156, 109, 100, 38)},
    {21278, "Edit", kField, kEdge, L"", At(156, 167, 100, 38)},
    // Phase angle (vector group).
    {21246, "Button", kFrame, 0, L"Phase Angle", At(256, 11, 180, 275)},
    {21247, "Static", kLabel, 0, L"Threshold", At(276, 51, 140, 30)},
    {21248, "Edit", kField, kEdge, L"", At(276, 81, 140, 38)},
    // Measuring mode and deviation (turns ratio; the frame also for the tap changer).
    {21252, "Button", kFrame, 0, L"Measuring Mode", At(256, 11, 302, 275)},
    {21266, "Button", kFirstOption, 0, L"Compensated", At(276, 51, 280, 40)},
    {21265, "Button", kOption, 0, L"Classic", At(276, 131, 280, 40)},
    {21256, "Static", kLabel, 0, L"(High Accuracy)", At(296, 91, 260, 30)},
    {21267, "Button", kCheck, 0, L"Grounded DUT", At(296, 171, 260, 36)},
    {21255, "Button", kCheck, 0, L"Manual Recording", At(296, 207, 260, 36)},
    {21234, "Button", kFrame, 0, L"Deviation", At(578, 11, 180, 275)},
    {21237, "Static", kLabel, 0, L"Threshold", At(598, 51, 140, 30)},
    {21238, "Edit", kField, kEdge, L"", At(598, 81, 140, 38)},
    // Delta configuration and imbalance (magnetic balance).
    {21263, "Button", kFrame, 0, L"Delta Winding Configuration", At(256, 11, 320, 275)},
    {21264, "ComboBox", kShown | ButtonStyle::kGroup | ui::ComboBoxStyle::kDropDownList, 0, L"",
     At(276, 51, 280, 124)},
    {21258, "Button", kFrame, 0, L"Imbalance", At(596, 11, 160, 275)},
    {21259, "Static", kLabel, 0, L"Threshold", At(616, 51, 120, 30)},
    {21260, "Edit", kField, kEdge, L"", At(616, 81, 120, 38)},
    // Short circuit of the low-voltage winding (tap changer).
    {21269, "Button", kFirstOption, 0, L"LV winding short circuited by device (default)",
     At(276, 51, 450, 28)},
    {21268, "Button", kOption, 0, L"LV winding short circuited by user", At(276, 89, 450, 28)},
    {21281, "Static", kPicture, 0, L"2363", At(400, 130, 203, 131)},
    {21282, "Static", kPicture, 0, L"2364", At(400, 130, 203, 131)},
};

}  // namespace

// Entries that share a place need care when one is moved. The three resistor options begin at the
// same point as the three neutral options (296, 111), and pictures 21281 and 21282 have identical
// rectangles, so only one of each may show at a time. Each test-mode picture sits under its own
// option: 21243 under 21244 at x = 296, 21232 under 21212 at 450, 21231 under 21211 at 604. An
// option and its picture have to move together. The height of 124 on list 21264 includes its
// dropped part.
extern const ui::DialogTemplate kDialog21200;
// The child style without the visible bit keeps the page hidden until it is shown explicitly. The
// size of 770 by 400 is the same for the settings pages 21200 to 21600, so they can take each
// other's place under the tabs.
constinit const ui::DialogTemplate kDialog21200{
    21200, ui::style::kChild, 0, {0, 0, 770, 400}, L"Measurement", kD21200Controls};

}  // namespace resources
