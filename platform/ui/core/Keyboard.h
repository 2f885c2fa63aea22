#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace ui {

class MessageQueue;

enum class KeyAction { Down, Up };

// The modifier keys that decide which character a key types.
struct Modifiers {
    bool shift = false;
    bool capsLock = false;
    bool control = false;
};

// The key state table and the US-layout translation of keys into characters. Physical and
// injected keys pass the same input queue and update the same table when the UI thread takes
// them, so Shift and Caps Lock held on the on-screen keyboard count for every window.
class Keyboard {
public:
    static constexpr uint16_t kDownBit = 0x8000;
    static constexpr uint16_t kToggledBit = 0x0001;

    explicit Keyboard(MessageQueue& queue) : m_queue(queue) {}

    // Feeds a key into the input stream; the focus window gets it after the current message.
    // Any thread.
    void Inject(uint16_t vk, KeyAction action);

    // Bit 15 while down, bit 0 toggled by each press. UI thread.
    uint16_t State(uint16_t vk) const;
    bool IsDown(uint16_t vk) const { return (State(vk) & kDownBit) != 0; }
    bool IsToggled(uint16_t vk) const { return (State(vk) & kToggledBit) != 0; }

    // The window system, as it takes a key event from the queue.
    void Update(uint16_t vk, KeyAction action);
    // The character a press of `vk` types with the current Shift, Caps Lock and Ctrl state;
    // nothing for keys that type none (arrows, Delete, Shift itself...).
    std::optional<wchar_t> Translate(uint16_t vk) const;
    // The US layout itself: the character `vk` types with the given modifiers.
    static std::optional<wchar_t> CharOf(uint16_t vk, Modifiers modifiers);

private:
    MessageQueue& m_queue;
    std::array<uint16_t, 256> m_state{};
};

}  // namespace ui
