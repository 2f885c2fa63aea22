#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "platform/base/Result.h"
#include "platform/ui/gfx/Font.h"

namespace ui {

class FontConfig;

// Hands out shared, immutable fonts, one per distinct FontParams. Thread-safe.
class FontFactory {
public:
    explicit FontFactory(std::shared_ptr<FontConfig> config) : m_config(std::move(config)) {}
    FontFactory(const FontFactory&) = delete;
    FontFactory& operator=(const FontFactory&) = delete;

    // The program's factory over the project's fonts.conf, made on first use; that
    // configuration becomes the process's current one. Should the file not load (a broken
    // installation), the machine's own fontconfig setup stands in and ConfigStatus() says why.
    static FontFactory& Shared();

    // The font for `params`; null only when no font at all can be found.
    std::shared_ptr<const Font> Get(const FontParams& params);

    const std::shared_ptr<FontConfig>& Config() const { return m_config; }
    const plat::Status& ConfigStatus() const { return m_configStatus; }

private:
    FontFactory(std::shared_ptr<FontConfig> config, plat::Status configStatus)
        : m_config(std::move(config)), m_configStatus(std::move(configStatus)) {}

    std::shared_ptr<FontConfig> m_config;
    plat::Status m_configStatus;
    std::mutex m_mutex;
    std::map<FontParams, std::shared_ptr<const Font>> m_fonts;
};

}  // namespace ui
