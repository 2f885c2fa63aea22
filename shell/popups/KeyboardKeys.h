#pragma once

#include <cstdint>
#include <span>

namespace ui {
class Window;
}

// What the text keyboard and the number keypad share: their keys stand in rows from a table, and
// a touched key reaches the entry field as the key stroke a real keyboard would make, so that
// typing, the cursor, copy and paste are the entry field's own.

// One place of a key row: the control (0 for an empty place of that width), its row and width,
// the extra room left after it, and its height when it is taller than the row (0: the row's).
struct KeyPlace {
    int controlId = 0;
    int row = 0;
    int width = 0;
    int gapAfter = 0;
    int height = 0;
};

// Where the rows stand in the dialog's client area: rows[r] is the top of row r, lefts[r] the x
// at which it starts.
struct KeyRows {
    std::span<const int> tops;
    std::span<const int> lefts;
    int keyHeight = 0;
};

// Places the keys of `places` in `dialog`, row by row in table order: each key advances x by its
// width less one, so that neighbours share their edge pixel, and then by its gap. Ids the dialog
// does not have only take their room.
void LayoutKeys(ui::Window& dialog, std::span<const KeyPlace> places, const KeyRows& rows);

// No modifier key held with a stroke.
inline constexpr uint16_t kNoModifier = 0;

// Focus to the entry field, then `vk` pressed and released, inside the modifier key when one is
// given. The strokes join the input queue, so the field gets them after the current message.
void SendKeyStroke(ui::Window& field, uint16_t vk, uint16_t modifier = kNoModifier);

// The Clear key: an empty field with the focus.
void ClearEntryField(ui::Window& field);
