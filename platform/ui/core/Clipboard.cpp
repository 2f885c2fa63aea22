/*
 * Guards one string with a mutex; Text returns a copy, so later writes cannot disturb readers.
 */
#include "platform/ui/core/Clipboard.h"

#include <utility>

namespace ui {

void Clipboard::SetText(std::wstring text) {
    std::lock_guard lock(m_mutex);
    m_text = std::move(text);
}

std::wstring Clipboard::Text() const {
    std::lock_guard lock(m_mutex);
    return m_text;
}

}  // namespace ui
