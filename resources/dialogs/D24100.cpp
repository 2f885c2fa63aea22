// The service page: the access code and Unlock, the turns ratio group behind them, and the
// board's configuration commands beside them, as the service window's middle size has room for
// (the page moves the commands under them where it is narrower).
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
    {ids::kCode, "Edit", kShown, ui::exstyle::kClientEdge, L"", {5, 5, 105, 27}},
    {ids::kUnlock, "Button", kButton, 0, L"Unlock", {110, 5, 170, 27}},
    {ids::kRatioGroup,
     "Button",
     kShown | ui::ButtonStyle::kGroupBox,
     0,
     L"Turns Ratio",
     {5, 0, 170, 80}},
    {ids::kCalibrate, "Button", kButton, 0, L"Calibrate", {10, 20, 95, 44}},
    {ids::kCalibratedMark, "Button", kMark, 0, L"OK", {100, 22, 160, 42}},
    {ids::kSaveIni, "Button", kButton, 0, L"Save INI", {10, 50, 95, 74}},
    {ids::kSavedMark, "Button", kMark, 0, L"OK", {100, 52, 160, 72}},
    {ids::kFactoryReset, "Button", kButton, 0, L"Factory Reset Registry", {176, 5, 368, 29}},
    {ids::kSetRegistryKeys, "Button", kButton, 0, L"Set Registry Keys", {176, 35, 368, 59}},
    {ids::kKeyboardInput, "Button", kButton, 0, L"Set Keyboard Input", {176, 65, 368, 89}},
    {ids::kSaveRegistry, "Button", kButton, 0, L"Save Win Registry", {176, 95, 368, 119}},
    {ids::kTouchCalibration,
     "Button",
     kButton,
     0,
     L"Touch Screen Calibration",
     {176, 125, 368, 149}},
    {ids::kEnumFonts, "Button", kButton, 0, L"Enum Fonts", {176, 155, 368, 179}},
};

}  // namespace

extern const ui::DialogTemplate kDialog24100;
constinit const ui::DialogTemplate kDialog24100{24100,      ui::style::kChild, 0, {0, 0, 372, 190},
                                                L"Service", kControls};

}  // namespace resources
