#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace sim {

// Four streams' Gaussians of the counter generator for a consumer that draws index after index:
// drawn a block of indices ahead in one call, so that the indices' work overlaps and the call is
// paid once per block. Every row is KeyedGaussians' of its index, bit for bit, whichever index is
// asked for and in whatever order.
class GaussianRows {
public:
    static constexpr std::size_t kBlockRows = 16;

    explicit GaussianRows(const std::array<uint64_t, 4>& keys) : m_keys(keys) {}

    // The four streams' Gaussians of `index`.
    std::span<const double, 4> At(uint64_t index) {
        const uint64_t row = index - m_first;
        if (row >= m_rowsDrawn) {
            Draw(index);
            return std::span<const double, 4>(m_rows.data(), 4);
        }
        return std::span<const double, 4>(m_rows.data() + 4 * row, 4);
    }

private:
    // Draws the block that starts at `first`.
    void Draw(uint64_t first);

    std::array<uint64_t, 4> m_keys;
    uint64_t m_first = 0;
    uint64_t m_rowsDrawn = 0;  // none before the first draw
    std::array<double, 4 * kBlockRows> m_rows{};
};

}  // namespace sim
