// The export and print selection: which parts of the test go out (the definition, the settings,
// the results of each application), and for an export where to and which tests, for a print how
// many measurements. The dialog shows the controls of its mode and places everything again as it
// opens; the two-part texts are split at the currency sign.
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

using ui::ButtonStyle;

constexpr uint32_t kD23000Shown = ui::style::kChild | ui::style::kVisible;
constexpr uint32_t kD23000OwnerDrawButton = kD23000Shown | ButtonStyle::kOwnerDraw;
constexpr uint32_t kD23000Check = kD23000Shown | ButtonStyle::kAutoCheckBox;
constexpr uint32_t kRadio = kD23000Shown | ButtonStyle::kAutoRadioButton;
constexpr uint32_t kFirstRadio = kRadio | ButtonStyle::kGroup;
constexpr uint32_t kGroupBox = kD23000Shown | ButtonStyle::kGroupBox;

constexpr ui::ControlTemplate kD23000Controls[] = {
    {23010, "Button", kGroupBox, 0, L"Settings", {20, 35, 182, 412}},
    {23011, "Button", kGroupBox, 0, L"Measurements", {202, 35, 504, 412}},
    {23003, "Button", kD23000Check | ButtonStyle::kGroup, 0, L"DUT", {40, 65, 180, 103}},
    {23004, "Button", kD23000Check, 0, L"Setup", {40, 103, 180, 141}},
    {23005, "Button", kD23000Check, 0, L"Resistance", {222, 65, 502, 103}},
    {23006, "Button", kD23000Check, 0, L"Temperature Rise", {222, 103, 502, 141}},
    {23007, "Button", kD23000Check, 0, L"Cooling Curve", {222, 141, 502, 179}},
    {23008, "Button", kD23000Check, 0, L"Demagnetise", {222, 179, 502, 217}},
    {23009, "Button", kD23000Check, 0, L"VG Detection", {222, 217, 502, 255}},
    {23014, "Button", kD23000Check, 0, L"Turns Ratio", {222, 255, 502, 293}},
    {23015, "Button", kD23000Check, 0, L"Magnetic Balance", {222, 293, 502, 331}},
    {23016, "Button", kD23000Check, 0, L"Tap Changer", {222, 331, 502, 369}},
    {23023, "Button", kD23000Check, 0, L"SC Impedance", {222, 369, 502, 407}},
    {23021, "Button", kFirstRadio, 0, L"USB Stick", {524, 50, 724, 88}},
    {23022, "Button", kRadio, 0, L"Int. Storage", {524, 88, 724, 126}},
    {23017, "Button", kFirstRadio, 0, L"All Files", {524, 331, 724, 369}},
    {23018, "Button", kRadio, 0, L"Actual File", {524, 369, 724, 407}},
    {23019, "Button", kFirstRadio, 0, L"All Taps¤All Meas.", {502, 65, 702, 103}},
    {23020, "Button", kRadio, 0, L"Actual Tap¤Last Meas.", {502, 103, 702, 141}},
    {23001, "Button", kD23000OwnerDrawButton, 0, L"OK", {407, 422, 547, 472}},
    {23002, "Button", kD23000OwnerDrawButton, 0, L"Cancel", {567, 422, 707, 472}},
};

}  // namespace

extern const ui::DialogTemplate kDialog23000;
constinit const ui::DialogTemplate kDialog23000{
    23000,
    ui::style::kPopup | ui::style::kCaption | ui::style::kModalFrame,
    ui::exstyle::kDialogModalFrame,
    {36, 3, 763, 477},
    L"Export Selection¤Print Selection",
    kD23000Controls};

}  // namespace resources
