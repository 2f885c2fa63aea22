/*
 * Finds the program's bitmaps by id in a table built at compile time, and hands the embedded PNG
 * files to the bitmap store under the ids read from their file names.
 */
#include "resources/Bitmaps.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "resources/EmbeddedFile.h"

namespace resources {

namespace {

using Key = BitmapInfo::Key;

// Drawn by scripts/make_bitmaps.py; two frames are the normal and the greyed picture of a button.
constexpr BitmapInfo kBitmaps[] = {
#include "resources/bitmaps/BitmapTable.inc"
};

constexpr bool ById(const BitmapInfo& a, const BitmapInfo& b) {
    return a.id < b.id;
}
// FindBitmap's binary search needs this order; an entry out of place stops the build.
static_assert(std::is_sorted(std::begin(kBitmaps), std::end(kBitmaps), ById));

std::optional<uint16_t> IdOfFileName(std::string_view name) {
    constexpr std::string_view kSuffix = ".png";
    if (name.size() <= kSuffix.size() || !name.ends_with(kSuffix)) {
        return std::nullopt;
    }
    const std::string_view digits = name.substr(0, name.size() - kSuffix.size());
    uint16_t id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    // The whole stem must be a number that fits 16 bits: "2285.png" gives 2285, while "22a.png"
    // and "70000.png" give nothing.
    if (error != std::errc{} || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return id;
}

}  // namespace

std::span<const BitmapInfo> BitmapTable() {
    return kBitmaps;
}

std::optional<BitmapInfo> FindBitmap(uint16_t id) {
    const auto it =
        std::lower_bound(std::begin(kBitmaps), std::end(kBitmaps), BitmapInfo{id}, ById);
    // The search stops at the first id not below the wanted one, which may be a larger id or the
    // end.
    if (it == std::end(kBitmaps) || it->id != id) {
        return std::nullopt;
    }
    return *it;
}

// Stops at the first misnamed file; the bitmaps before it stay registered.
plat::Status RegisterBitmaps(ui::BitmapStore& store) {
    for (size_t i = 0; i < kEmbeddedBitmapsCount; ++i) {
        const plat::EmbeddedFile& file = kEmbeddedBitmaps[i];
        const std::optional<uint16_t> id = IdOfFileName(file.name);
        if (!id) {
            return plat::Error{0, std::string("bitmap file not named by its id: ") + file.name};
        }
        store.Register(*id, {file.data, file.size});
    }
    return plat::Status::Ok();
}

}  // namespace resources
