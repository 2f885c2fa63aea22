// The service page: the access code and Unlock, the turns ratio group behind them, and the
// board's configuration commands.
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"
#include "resources/dialogs/ServiceIds.h"

namespace resources {

namespace {

namespace ids = service;

constexpr uint32_t kShown = ui::style::kChild | ui::style::kVisible;
constexpr uint32_t kButton = kShown | ui::ButtonStyle::kPushButton;
constexpr uint32_t kMark = kShown | ui::ButtonStyle::kCheckBox;

constexpr ui::ControlTemplate kControls[] = {
    {ids::kCode, "Edit", kShown, ui::exstyle::kClientEdge, L"", {5, 5, 125, 27}},
    {ids::kUnlock, "Button", kButton, 0, L"Unlock", {130, 5, 190, 27}},
    {ids::kRatioGroup,
     "Button",
     kShown | ui::ButtonStyle::kGroupBox,
     0,
     L"Turns Ratio",
     {5, 0, 190, 80}},
    {ids::kCalibrate, "Button", kButton, 0, L"Calibrate", {12, 20, 112, 44}},
    {ids::kCalibratedMark, "Button", kMark, 0, L"OK", {118, 22, 180, 42}},
    {ids::kSaveIni, "Button", kButton, 0, L"Save INI", {12, 50, 112, 74}},
    {ids::kSavedMark, "Button", kMark, 0, L"OK", {118, 52, 180, 72}},
    {ids::kFactoryReset, "Button", kButton, 0, L"Factory Reset Registry", {200, 5, 410, 29}},
    {ids::kSetRegistryKeys, "Button", kButton, 0, L"Set Registry Keys", {200, 35, 410, 59}},
    {ids::kKeyboardInput, "Button", kButton, 0, L"Set Keyboard Input", {200, 65, 410, 89}},
    {ids::kSaveRegistry, "Button", kButton, 0, L"Save Win Registry", {200, 95, 410, 119}},
    {ids::kTouchCalibration,
     "Button",
     kButton,
     0,
     L"Touch Screen Calibration",
     {200, 125, 410, 149}},
    {ids::kEnumFonts, "Button", kButton, 0, L"Enum Fonts", {200, 155, 410, 179}},
};

}  // namespace

extern const ui::DialogTemplate kDialog24100;
constinit const ui::DialogTemplate kDialog24100{24100,      ui::style::kChild, 0, {0, 0, 420, 190},
                                                L"Service", kControls};

}  // namespace resources
