#include "platform/ui/base/SysColors.h"

namespace ui {

namespace {

constexpr std::array<Colorref, SysColors::kCount> kDefaults = {
    Rgb(220, 220, 230),  // scroll bar, as the program sets it
    Rgb(0, 0, 0),        // desktop
    Rgb(0, 0, 128),      // active caption
    Rgb(128, 128, 128),  // inactive caption
    Rgb(230, 230, 240),  // menu
    Rgb(255, 255, 255),  // window
    Rgb(0, 0, 0),        // window frame
    Rgb(0, 0, 0),        // menu text
    Rgb(0, 0, 0),        // window text
    Rgb(255, 255, 255),  // caption text
    Rgb(192, 192, 192),  // active border
    Rgb(192, 192, 192),  // inactive border
    Rgb(128, 128, 128),  // application workspace
    Rgb(0, 0, 128),      // highlight
    Rgb(255, 255, 255),  // highlighted text
    Rgb(210, 210, 220),  // button face, as the program sets it
    Rgb(128, 128, 128),  // button shadow
    Rgb(128, 128, 128),  // grey text
    Rgb(0, 0, 0),        // button text
    Rgb(192, 192, 192),  // inactive caption text
    Rgb(255, 255, 255),  // button highlight
    Rgb(64, 64, 64),     // 3-D dark shadow
    Rgb(224, 224, 224),  // 3-D light
    Rgb(0, 0, 0),        // tool tip text
    Rgb(255, 255, 225),  // tool tip background
    Rgb(230, 230, 240),  // static background, as the program sets it
    Rgb(0, 0, 0),        // static text
};

}  // namespace

SysColors::SysColors() {
    for (size_t i = 0; i < m_colors.size(); ++i) {
        m_colors[i].store(kDefaults[i]);
    }
}

Colorref SysColors::Get(int index) const {
    if (index < 0 || index >= kCount) {
        return Rgb(0, 0, 0);
    }
    return m_colors[static_cast<size_t>(index)].load();
}

bool SysColors::Set(int index, Colorref color) {
    if (index < 0 || index >= kCount) {
        return false;
    }
    m_colors[static_cast<size_t>(index)].store(color);
    return true;
}

}  // namespace ui
