#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace test {

// The converters as the port sees them: every sample-count read reports `m_nCount` samples per
// channel, and the blocks carry signal(channel, n) counts and the row counter n mod 256 for the
// running sample index n. A channel whose link is lost (bit c of `m_nSilent` for channel c)
// reports no samples and reads 0. A FIFO read too late drops the next `m_nDropped` rows before
// the next block is read.
struct FakeConverters {
    int m_nCount = 0;
    int64_t m_nNext = 0;
    uint8_t m_nSilent = 0;
    int64_t m_nDropped = 0;
    std::function<int32_t(int channel, int64_t n)> m_signal = [](int, int64_t) { return 0; };

    std::vector<uint16_t> Answer(std::span<const uint16_t> request) {
        std::vector<uint16_t> answer(request.begin(), request.end());
        if (request.size() == 4 && request[0] == 137) {
            for (size_t c = 0; c < answer.size(); ++c) {
                const int count = Silent(static_cast<int>(c)) ? 0 : m_nCount;
                answer[c] = static_cast<uint16_t>((answer[c] & 0xFF) | (count << 8));
            }
        } else if (request.size() == 140) {
            constexpr int kLsb[] = {2, 5, 8, 11};
            m_nNext += m_nDropped;
            m_nDropped = 0;
            for (int row = 0; row < 10; ++row, ++m_nNext) {
                answer[row * 14] =
                    static_cast<uint16_t>((answer[row * 14] & 0xFF) | ((m_nNext & 0xFF) << 8));
                for (int c = 0; c < 4; ++c) {
                    const auto value =
                        Silent(c) ? 0u : static_cast<uint32_t>(m_signal(c, m_nNext)) & 0xFFFFFF;
                    for (int b = 0; b < 3; ++b) {
                        auto& word = answer[row * 14 + kLsb[c] + b];
                        word = static_cast<uint16_t>((word & 0xFF) |
                                                     (((value >> (8 * b)) & 0xFF) << 8));
                    }
                }
            }
        }
        return answer;
    }

    [[nodiscard]] bool Silent(int channel) const { return ((m_nSilent >> channel) & 1) != 0; }
};

}  // namespace test
