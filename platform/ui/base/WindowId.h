#pragma once

#include <cstdint>
#include <functional>

namespace ui {

// Names a window without pointing at it: a slot of the window table and the generation the slot
// had when the window was made. A window that has gone leaves its slot with a new generation, so
// an id kept by a timer, a posted message or another thread resolves to nothing instead of to a
// stranger. Zero means no window.
class WindowId {
public:
    constexpr WindowId() = default;
    constexpr WindowId(uint32_t slot, uint32_t generation)
        : m_value((uint64_t{generation} << 32) | slot) {}

    // Round trip through a message parameter.
    static constexpr WindowId FromValue(uint64_t value) {
        WindowId id;
        id.m_value = value;
        return id;
    }
    constexpr uint64_t Value() const { return m_value; }
    constexpr uint32_t Slot() const { return static_cast<uint32_t>(m_value); }
    constexpr uint32_t Generation() const { return static_cast<uint32_t>(m_value >> 32); }
    constexpr explicit operator bool() const { return m_value != 0; }
    friend constexpr bool operator==(WindowId, WindowId) = default;

private:
    uint64_t m_value = 0;
};

// The target of a broadcast: every top-level window at the moment of posting.
inline constexpr WindowId kBroadcast = WindowId::FromValue(~uint64_t{0});

}  // namespace ui

template <>
struct std::hash<ui::WindowId> {
    size_t operator()(ui::WindowId id) const noexcept { return std::hash<uint64_t>{}(id.Value()); }
};
