#pragma once

#include <cstdint>

#include "platform/ui/base/Geometry.h"
#include "platform/ui/base/WindowId.h"

namespace ui {

// One window message. A posted message carries values only; a sent one may point at a struct
// that lives for the call (notify header, control colour query).
struct Message {
    WindowId target;
    uint32_t id = 0;
    uintptr_t w = 0;
    intptr_t l = 0;
};

// Pen positions travel in l: x in the low and y in the high 32 bits, so the negative client
// coordinates a capture holder sees outside itself survive the trip.
constexpr intptr_t PackPoint(Point p) {
    return static_cast<intptr_t>((static_cast<uint64_t>(static_cast<uint32_t>(p.y)) << 32) |
                                 static_cast<uint32_t>(p.x));
}
constexpr Point UnpackPoint(intptr_t l) {
    const auto bits = static_cast<uint64_t>(l);
    return {static_cast<int32_t>(static_cast<uint32_t>(bits)),
            static_cast<int32_t>(static_cast<uint32_t>(bits >> 32))};
}

// The command message's w: notification code in the high and control id in the low 16 bits; its
// l is the value of the sending control's WindowId.
constexpr uintptr_t MakeCommandW(int controlId, int code) {
    return (static_cast<uintptr_t>(static_cast<uint16_t>(code)) << 16) |
           static_cast<uint16_t>(controlId);
}
constexpr int CommandControlId(uintptr_t w) {
    return static_cast<int>(w & 0xFFFF);
}
constexpr int CommandCode(uintptr_t w) {
    return static_cast<int>((w >> 16) & 0xFFFF);
}

// What l of the notify message points at; controls that report more put this header first in a
// struct of their own.
struct NotifyHeader {
    WindowId from;
    int controlId = 0;
    int code = 0;
};

}  // namespace ui
