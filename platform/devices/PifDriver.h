#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace plat {

// The measuring hardware's parallel interface: buffers of 16-bit register words, written or read
// in one call each. A read hands over the request in the buffer and gets the answer in its place.
class IPifDriver {
public:
    static constexpr uint32_t kWriteCode = 0x80042010;
    static constexpr uint32_t kReadCode = 0x8004200C;

    virtual ~IPifDriver() = default;

    [[nodiscard]] virtual bool Open() = 0;
    // One transfer with the write or read code. Greater than 0 on success (the byte count);
    // 0 on failure or for any other code, with the buffer left as it was.
    virtual int Transfer(uint32_t code, std::span<uint16_t> words) = 0;
    virtual void Close() = 0;
};

// The interface of a machine without the measuring hardware: it never opens.
std::unique_ptr<IPifDriver> MakeAbsentPifDriver();

}  // namespace plat
