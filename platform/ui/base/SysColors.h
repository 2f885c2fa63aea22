#pragma once

#include <array>
#include <atomic>

#include "platform/ui/base/Colorref.h"

namespace ui {

// The system colours by the original's indices. The program sets button face, scroll bar and
// static background at start-up; those three start with the values it sets, the rest with ours.
// Reads are safe from any thread (the overlay paints on its own).
class SysColors {
public:
    enum Index : int {
        kScrollBar = 0,
        kDesktop = 1,
        kActiveCaption = 2,
        kInactiveCaption = 3,
        kMenu = 4,
        kWindow = 5,
        kWindowFrame = 6,
        kMenuText = 7,
        kWindowText = 8,
        kCaptionText = 9,
        kActiveBorder = 10,
        kInactiveBorder = 11,
        kAppWorkspace = 12,
        kHighlight = 13,
        kHighlightText = 14,
        kButtonFace = 15,
        kButtonShadow = 16,
        kGrayText = 17,
        kButtonText = 18,
        kInactiveCaptionText = 19,
        kButtonHighlight = 20,
        kDarkShadow3d = 21,
        kLight3d = 22,
        kInfoText = 23,
        kInfoBackground = 24,
        kStaticBackground = 25,
        kStaticText = 26,
        kCount = 27,
    };

    SysColors();

    // The colour of an index; black for an index outside the table.
    Colorref Get(int index) const;
    // False (nothing changed) for an index outside the table.
    [[nodiscard]] bool Set(int index, Colorref color);

private:
    std::array<std::atomic<Colorref>, kCount> m_colors;
};

}  // namespace ui
