/*
 * Maps ids to PNG bytes and decodes them on demand, under one mutex that also covers the decoding,
 * so two threads asking for the same id share one picture.
 */
#include "platform/ui/gfx/BitmapStore.h"

namespace ui {

BitmapStore& BitmapStore::Shared() {
    static BitmapStore shared;
    return shared;
}

void BitmapStore::Register(uint16_t id, std::span<const uint8_t> png) {
    std::lock_guard lock(m_mutex);
    Entry& entry = m_entries[id];
    // Clears the decoded flag as well, so the next Get reads the new bytes; holders of the old
    // picture keep it.
    entry = Entry{};
    entry.png.assign(png.begin(), png.end());
}

bool BitmapStore::Contains(uint16_t id) const {
    std::lock_guard lock(m_mutex);
    return m_entries.contains(id);
}

std::vector<uint16_t> BitmapStore::Ids() const {
    std::lock_guard lock(m_mutex);
    std::vector<uint16_t> ids;
    ids.reserve(m_entries.size());
    for (const auto& [id, entry] : m_entries) {
        ids.push_back(id);
    }
    return ids;
}

std::shared_ptr<const Bitmap> BitmapStore::Get(uint16_t id) {
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(id);
    if (it == m_entries.end()) {
        return nullptr;
    }
    Entry& entry = it->second;
    if (!entry.decoded) {
        // Set before the attempt, so a failed decode is remembered as null.
        entry.decoded = true;
        if (auto bitmap = Bitmap::FromPng(entry.png)) {
            entry.bitmap = std::make_shared<const Bitmap>(std::move(bitmap.value()));
        }
    }
    return entry.bitmap;
}

}  // namespace ui
