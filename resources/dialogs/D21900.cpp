// The file menu: the eight file commands in one column, opened above the File key.
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

namespace {

constexpr uint32_t kCommandButton =
    ui::style::kChild | ui::style::kVisible | ui::ButtonStyle::kOwnerDraw;

// Delete (21908) stands between Save as (21905) and Export (21906), so neither the place in the
// array nor the place on screen follows from the id. Buttons are 50 high at a step of 51: New ends
// at 52 and the next one starts at 53.
constexpr ui::ControlTemplate kD21900Controls[] = {
    {21901, "Button", kCommandButton, 0, L"New", {2, 2, 212, 52}},
    {21902, "Button", kCommandButton, 0, L"New based on Actual", {2, 53, 212, 103}},
    {21903, "Button", kCommandButton, 0, L"Load", {2, 104, 212, 154}},
    {21904, "Button", kCommandButton, 0, L"Save", {2, 155, 212, 205}},
    {21905, "Button", kCommandButton, 0, L"Save as", {2, 206, 212, 256}},
    {21908, "Button", kCommandButton, 0, L"Delete", {2, 257, 212, 307}},
    {21906, "Button", kCommandButton, 0, L"Export", {2, 308, 212, 358}},
    {21907, "Button", kCommandButton, 0, L"Print", {2, 359, 212, 409}},
};

}  // namespace

extern const ui::DialogTemplate kDialog21900;
// The frame leaves a margin of 4 beyond the last button, which ends at 212, 409.
constinit const ui::DialogTemplate kDialog21900{21900, ui::style::kPopup, 0, {0, 0, 216, 413},
                                                L"",   kD21900Controls};

}  // namespace resources
