/*
 * Keeps the up, down and toggled state of the keys and works out which character a key types.
 * Inject only queues an event; the state changes later, when Update is called for it. Translate
 * then reads that state, so it must run after the Update of the modifiers it depends on.
 */
#include "platform/ui/core/Keyboard.h"

#include "platform/ui/base/VirtualKeys.h"
#include "platform/ui/core/MessageQueue.h"

namespace ui {

namespace {

struct SymbolKey {
    uint16_t vk;
    wchar_t plain;
    wchar_t shifted;
};

constexpr SymbolKey kSymbols[] = {
    {vk::kSemicolon, L';', L':'},    {vk::kEquals, L'=', L'+'},      {vk::kComma, L',', L'<'},
    {vk::kMinus, L'-', L'_'},        {vk::kPeriod, L'.', L'>'},      {vk::kSlash, L'/', L'?'},
    {vk::kBackquote, L'`', L'~'},    {vk::kLeftBracket, L'[', L'{'}, {vk::kBackslash, L'\\', L'|'},
    {vk::kRightBracket, L']', L'}'}, {vk::kQuote, L'\'', L'"'},      {vk::kSpace, L' ', L' '},
};

// The shifted digits of the US layout, '0' first.
constexpr wchar_t kShiftedDigits[] = L")!@#$%^&*(";

}  // namespace

void Keyboard::Inject(uint16_t vk, KeyAction action) {
    const auto kind =
        action == KeyAction::Down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    static_cast<void>(m_queue.PostInput({kind, {}, vk}));
}

uint16_t Keyboard::State(uint16_t vk) const {
    // Codes of 256 and above read as up and untoggled.
    return vk < m_state.size() ? m_state[vk] : 0;
}

void Keyboard::Update(uint16_t vk, KeyAction action) {
    if (vk >= m_state.size()) {
        return;
    }
    uint16_t& state = m_state[vk];
    if (action == KeyAction::Down) {
        // Auto-repeat sends further downs without an up; only the first may flip the toggle, or a
        // held Caps Lock would flicker.
        if ((state & kDownBit) == 0) {
            state ^= kToggledBit;
        }
        state |= kDownBit;
    } else {
        state &= static_cast<uint16_t>(~kDownBit);
    }
}

std::optional<wchar_t> Keyboard::Translate(uint16_t vk) const {
    return CharOf(vk, {IsDown(vk::kShift), IsToggled(vk::kCapsLock), IsDown(vk::kControl)});
}

std::optional<wchar_t> Keyboard::CharOf(uint16_t vk, Modifiers modifiers) {
    switch (vk) {
        case vk::kBack:
        case vk::kTab:
        case vk::kReturn:
        case vk::kEscape:
            return static_cast<wchar_t>(vk);
        default:
            break;
    }
    const bool shift = modifiers.shift;
    if (vk::IsLetter(vk)) {
        if (modifiers.control) {
            // Ctrl+A gives 1 and Ctrl+C gives 3, whatever Shift and Caps Lock say.
            return static_cast<wchar_t>(vk - vk::kLetterA + 1);
        }
        // Shift and Caps Lock cancel each other out: both on type a small letter.
        const bool upper = shift != modifiers.capsLock;
        return static_cast<wchar_t>(upper ? vk : vk - 'A' + 'a');
    }
    if (modifiers.control) {
        return std::nullopt;
    }
    if (vk::IsDigit(vk)) {
        // Shift+2 takes index 2 of the table, '@'.
        return shift ? kShiftedDigits[vk - vk::kDigit0] : static_cast<wchar_t>(vk);
    }
    for (const SymbolKey& key : kSymbols) {
        if (key.vk == vk) {
            return shift ? key.shifted : key.plain;
        }
    }
    return std::nullopt;
}

}  // namespace ui
