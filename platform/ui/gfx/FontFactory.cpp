#include "platform/ui/gfx/FontFactory.h"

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

std::shared_ptr<const Font> FontFactory::Get(const FontSpec& spec) {
    std::lock_guard lock(m_mutex);
    if (auto it = m_fonts.find(spec); it != m_fonts.end()) {
        return it->second;
    }
    auto font = Font::Create(m_config, spec);
    if (!font) {
        return nullptr;
    }
    m_fonts.emplace(spec, font.value());
    return font.value();
}

}  // namespace ui
