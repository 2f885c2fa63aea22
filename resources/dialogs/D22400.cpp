// The service window: the tabs of its three pages, Resize and Hide, and the five page buttons
// whose captions hold one text per page ("log page¤hardware monitor page"). No visible style:
// it is made hidden at start-up and lives hidden until the corner gesture shows it. The window
// lays its controls out at each size step; the template gives the largest, where every
// button lies inside.
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"
#include "resources/dialogs/ServiceIds.h"

namespace resources {

namespace {

namespace ids = service;

constexpr uint32_t kD22400Shown = ui::style::kChild | ui::style::kVisible;
constexpr uint32_t kButton = kD22400Shown | ui::ButtonStyle::kPushButton;

constexpr ui::ControlTemplate kD22400Controls[] = {
    {ids::kTabs, "SysTabControl32", kD22400Shown, 0, L"", {0, 0, 558, 368}},
    {ids::kResize, "Button", kButton, 0, L"Resize", {10, 373, 60, 393}},
    {ids::kHide, "Button", kButton, 0, L"Hide", {70, 373, 120, 393}},
    {ids::kPageButtons[0], "Button", kButton, 0, L"Clear¤Left", {140, 373, 190, 393}},
    {ids::kPageButtons[1], "Button", kButton, 0, L"Save¤Right", {200, 373, 250, 393}},
    {ids::kPageButtons[2], "Button", kButton, 0, L"Up", {260, 373, 310, 393}},
    {ids::kPageButtons[3], "Button", kButton, 0, L"Export¤Down", {320, 373, 370, 393}},
    {ids::kPageButtons[4], "Button", kButton, 0, L"Home", {380, 373, 430, 393}},
};

}  // namespace

extern const ui::DialogTemplate kDialog22400;
constinit const ui::DialogTemplate kDialog22400{
    22400,          ui::style::kPopup | ui::style::kThinBorder, 0, {120, 40, 680, 440}, L"Debug",
    kD22400Controls};

}  // namespace resources
