#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/base/Result.h"
#include "platform/ui/gfx/BitmapStore.h"

namespace resources {

// A bitmap the program names by id: a horizontal strip of `frames` equally wide frames, each
// with its transparent colour at its bottom-left pixel: the static background colour, so that a
// picture shown as it is sits on its dialog unchanged, or white for the image lists (their mask
// colour) and the printed logo.
struct BitmapInfo {
    enum class Key { StaticBackground, White };
    uint16_t id = 0;
    uint16_t frames = 1;
    Key key = Key::StaticBackground;
};

// Every bitmap of resources/bitmaps/, in order of id.
std::span<const BitmapInfo> BitmapTable();
// The entry of `id`; nothing for an id the program does not know.
std::optional<BitmapInfo> FindBitmap(uint16_t id);

// Registers the embedded PNG of every bitmap with the store, which decodes each on first use.
// Fails when an embedded file is not named "<id>.png".
[[nodiscard]] plat::Status RegisterBitmaps(ui::BitmapStore& store);

}  // namespace resources
