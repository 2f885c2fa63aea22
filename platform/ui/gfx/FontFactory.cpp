/*
 * Builds the process-wide font source and keeps created fonts by their parameters, so that equal
 * requests share one Font.
 */
#include "platform/ui/gfx/FontFactory.h"

#include "platform/ui/gfx/FontConfig.h"

namespace ui {

FontFactory& FontFactory::Shared() {
    static FontFactory shared = [] {
        auto loaded = FontConfig::Load(FontConfig::DefaultFile());
        if (loaded) {
            loaded.value()->MakeCurrent();
            return FontFactory(std::move(loaded.value()), plat::Status::Ok());
        }
        return FontFactory(FontConfig::System(), plat::Status(loaded.error()));
    }();
    return shared;
}

std::shared_ptr<const Font> FontFactory::Get(const FontParams& params) {
    std::lock_guard lock(m_mutex);
    if (auto it = m_fonts.find(params); it != m_fonts.end()) {
        return it->second;
    }
    // The lock covers creation too, so two threads cannot both build the same font. A failure is
    // not stored: the next call with these parameters tries again.
    auto font = Font::Create(m_config, params);
    if (!font) {
        return nullptr;
    }
    m_fonts.emplace(params, font.value());
    return font.value();
}

}  // namespace ui
