#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "platform/base/Result.h"

typedef struct _FcConfig FcConfig;
typedef struct _PangoFontMap PangoFontMap;

namespace ui {

// The font world of the program: a private fontconfig configuration, read from the project's
// fonts.conf, and the pango font map over it. Only the fonts that file names are ever used, so
// a layout does not change with what else a machine has installed.
//
// Pango objects are not safe to share between threads, and both the UI thread and the progress
// overlay draw text: every pango call on fonts of this world runs under Lock().
class FontConfig {
public:
    ~FontConfig();
    FontConfig(const FontConfig&) = delete;
    FontConfig& operator=(const FontConfig&) = delete;

    // Loads `file` and scans the font folders it names. Fails when the file cannot be parsed or
    // names no usable font.
    [[nodiscard]] static plat::Result<std::shared_ptr<FontConfig>> Load(
        const std::filesystem::path& file);

    // Makes this configuration the process's current one, which fontconfig and cairo use for
    // every lookup that names no configuration (cairo's substitutions for glyph rendering among
    // them). So those follow the same file too, and the machine's setup is never even read.
    void MakeCurrent() const;

    // The machine's own fontconfig setup: the stand-in when the project's file cannot load.
    static std::shared_ptr<FontConfig> System();

    // The file every program target uses: TESTSET_RESOURCE_DIR "/fonts/fonts.conf".
    static std::filesystem::path DefaultFile();

    [[nodiscard]] std::unique_lock<std::mutex> Lock() const { return std::unique_lock(m_mutex); }
    // Under Lock().
    PangoFontMap* FontMap() const { return m_fontMap; }
    FcConfig* Config() const { return m_config; }

private:
    FontConfig(FcConfig* config, PangoFontMap* fontMap) : m_config(config), m_fontMap(fontMap) {}

    FcConfig* m_config = nullptr;
    PangoFontMap* m_fontMap = nullptr;
    mutable std::mutex m_mutex;
};

}  // namespace ui
