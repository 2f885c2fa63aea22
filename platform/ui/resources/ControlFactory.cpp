/*
 * Maps class names to functions that make windows, comparing only ASCII letters without case, and
 * falls back to a plain Window.
 */
#include "platform/ui/resources/ControlFactory.h"

#include <algorithm>

#include "platform/ui/core/Window.h"

namespace ui {

namespace {

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool ControlFactory::NoCaseLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
}

void ControlFactory::RegisterClass(std::string_view className, Maker maker) {
    // Registering "BUTTON" after "Button" replaces the maker, but the map keeps the first spelling
    // as its key.
    m_makers.insert_or_assign(std::string(className), std::move(maker));
}

bool ControlFactory::IsRegistered(std::string_view className) const {
    return m_makers.find(className) != m_makers.end();
}

std::unique_ptr<Window> ControlFactory::Create(std::string_view className) const {
    const auto it = m_makers.find(className);
    // An empty maker and one that returns null both end in the same fallback as an unknown name,
    // so the result is never null.
    if (it != m_makers.end() && it->second) {
        if (auto window = it->second()) {
            return window;
        }
    }
    return std::make_unique<Window>(std::string(className));
}

}  // namespace ui
