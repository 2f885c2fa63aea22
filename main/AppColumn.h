#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "foundation/ui/MyButton.h"
#include "instrument/AppIds.h"

namespace ui {
class Dialog;
}

// The application column on the right of the main dialog: a button for each application, four
// of them in view from the column's first visible entry, the scroll buttons above and below,
// and the filler under the last one. The button of the active application is drawn selected.
class CAppColumn {
public:
    void Bind(ui::Dialog& dialog);
    void Layout();
    // The buttons from the column's first visible entry; a scroll button is enabled while there
    // is more to see its way.
    void Show();
    // Up by three entries (direction < 0), or down by the largest step of three, two or one that
    // still fills the column's last row.
    void Scroll(int direction);
    // The applications can be chosen while no run is under way.
    void Enable(bool enabled);
    // Draws `app` as the active application in place of `previous` (either may be no id).
    void MarkActive(int previous, int app);
    // The button of an application and its bitmap (inactive or active); null and 0 for an id
    // outside 0..8.
    CMyButton* Button(int app, bool active, uint16_t& bitmap);
    // The application whose button has the control id.
    [[nodiscard]] static std::optional<int> AppOfButton(int controlId);

private:
    // The buttons, by application id.
    std::array<CMyButton, APP_COUNT> m_buttons;
    CMyButton m_scrollUp;
    CMyButton m_scrollDown;
    CMyButton m_filler;
    // The first visible entry, in the column's display order.
    int m_firstEntry = 0;
};
