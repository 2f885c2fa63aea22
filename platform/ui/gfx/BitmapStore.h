#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/ui/gfx/Bitmap.h"

namespace ui {

// The program's pictures by resource id: the resources register their PNG bytes, and each
// picture is decoded on its first Get and shared from then on. Thread-safe.
class BitmapStore {
public:
    BitmapStore() = default;
    BitmapStore(const BitmapStore&) = delete;
    BitmapStore& operator=(const BitmapStore&) = delete;

    // The store the embedded resources register with.
    static BitmapStore& Shared();

    // Keeps a copy of `png` under `id`, replacing an earlier registration (and its decoded
    // picture).
    void Register(uint16_t id, std::span<const uint8_t> png);
    bool Contains(uint16_t id) const;
    std::vector<uint16_t> Ids() const;

    // The picture of `id`; null when the id is unknown or its bytes are no PNG (tried once).
    std::shared_ptr<const Bitmap> Get(uint16_t id);

private:
    struct Entry {
        std::vector<uint8_t> png;
        bool decoded = false;
        std::shared_ptr<const Bitmap> bitmap;
    };
    mutable std::mutex m_mutex;
    std::map<uint16_t, Entry> m_entries;
};

}  // namespace ui
