/*
 * Places the keys of an on-screen keyboard from a table of rows, and passes a touched key to the
 * entry field as injected key strokes once that field has the focus.
 */
#include "shell/popups/KeyboardKeys.h"

#include <cstddef>

#include "platform/ui/core/Keyboard.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/core/WindowSystem.h"

void LayoutKeys(ui::Window& dialog, std::span<const KeyPlace> places, const KeyRows& rows) {
    int row = -1;
    int x = 0;
    for (const KeyPlace& place : places) {
        const auto r = static_cast<size_t>(place.row);
        // A negative row becomes a huge size_t, so these comparisons reject it too; a skipped
        // place leaves x and the current row as they were.
        if (r >= rows.tops.size() || r >= rows.lefts.size()) {
            continue;
        }
        if (place.row != row) {
            row = place.row;
            x = rows.lefts[r];
        }
        if (place.controlId != 0) {
            if (ui::Window* key = dialog.FindDescendant(place.controlId); key != nullptr) {
                const int y = rows.tops[r];
                const int height = place.height != 0 ? place.height : rows.keyHeight;
                key->Move({x, y, x + place.width, y + height});
            }
        }
        // With a width of 53 and no gap, a key at 10 ends at 63 and its neighbour starts at 62.
        x += place.width - 1 + place.gapAfter;
    }
}

void SendKeyStroke(ui::Window& field, uint16_t vk, uint16_t modifier) {
    field.SetFocus();
    ui::Keyboard& keyboard = field.System()->GetKeyboard();
    if (modifier != kNoModifier) {
        keyboard.Inject(modifier, ui::KeyAction::Down);
    }
    keyboard.Inject(vk, ui::KeyAction::Down);
    keyboard.Inject(vk, ui::KeyAction::Up);
    if (modifier != kNoModifier) {
        keyboard.Inject(modifier, ui::KeyAction::Up);
    }
}

void ClearEntryField(ui::Window& field) {
    field.SetText(L"");
    field.SetFocus();
}
