#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace sim {

// The converters' shared FIFO: one row of four 24-bit codes per sample. A full FIFO drops new
// rows and counts them, as the board does.
class SampleFifo {
public:
    struct Row {
        uint32_t sequence = 0;  // running row number, answered mod 256 when the row is popped
        std::array<int32_t, 4> codes{};
    };
    static constexpr std::size_t kCapacity = 510;

    void Push(uint32_t sequence, const std::array<int32_t, 4>& codes);
    // False when empty.
    bool Pop(Row& row);
    void Clear() { m_size = 0; }
    std::size_t Size() const { return m_size; }
    uint64_t Dropped() const { return m_dropped; }

private:
    std::array<Row, kCapacity> m_rows{};
    std::size_t m_head = 0;
    std::size_t m_size = 0;
    uint64_t m_dropped = 0;
};

}  // namespace sim
