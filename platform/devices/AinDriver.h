#pragma once

#include <cstdint>
#include <optional>

namespace plat {

// The board's auxiliary analog inputs, one 16-bit converter value per input.
class IAinDriver {
public:
    virtual ~IAinDriver() = default;

    [[nodiscard]] virtual bool Open() = 0;
    // The current value of an input, or nothing when the driver is closed, the input does not
    // exist or the read failed.
    virtual std::optional<uint16_t> Read(int input) = 0;
    virtual void Close() = 0;
};

}  // namespace plat
