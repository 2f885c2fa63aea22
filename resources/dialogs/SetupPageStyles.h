#pragma once

// The control styles the setup dialog's page templates share, and their rectangles written as
// the layout gives them: position, then size.
#include <cstdint>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources::setup_page {

inline constexpr uint32_t kShown = ui::style::kChild | ui::style::kVisible;
inline constexpr uint32_t kFrame = kShown | ui::ButtonStyle::kGroupBox | ui::ButtonStyle::kGroup;
// A caption that answers a touch (it opens its field's picker).
inline constexpr uint32_t kLabel = kShown | ui::ButtonStyle::kGroup | ui::StaticStyle::kNotify;
// Titles of the pickers only.
inline constexpr uint32_t kHiddenLabel = ui::style::kChild | ui::ButtonStyle::kGroup;
inline constexpr uint32_t kField = kShown | ui::ButtonStyle::kGroup | ui::EditStyle::kCenter;
inline constexpr uint32_t kOption =
    kShown | ui::ButtonStyle::kAutoRadioButton | ui::ButtonStyle::kMultiLine;
// The first option of a group of options.
inline constexpr uint32_t kFirstOption = kOption | ui::ButtonStyle::kGroup;
inline constexpr uint32_t kCheck =
    kShown | ui::ButtonStyle::kAutoCheckBox | ui::ButtonStyle::kGroup | ui::ButtonStyle::kMultiLine;
inline constexpr uint32_t kPicture = kShown | ui::ButtonStyle::kGroup | ui::StaticStyle::kBitmap;
inline constexpr uint32_t kEdge = ui::exstyle::kClientEdge;

constexpr ui::Rect At(int x, int y, int w, int h) {
    return {x, y, x + w, y + h};
}

}  // namespace resources::setup_page
