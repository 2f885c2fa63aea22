#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace test {

// The converters as the port sees them: every sample-count read reports `m_nCount` samples per
// channel, and the blocks carry signal(channel, n) counts for the running sample index n.
struct FakeConverters {
    int m_nCount = 0;
    int64_t m_nNext = 0;
    std::function<int32_t(int channel, int64_t n)> m_signal = [](int, int64_t) { return 0; };

    std::vector<uint16_t> Answer(std::span<const uint16_t> request) {
        std::vector<uint16_t> answer(request.begin(), request.end());
        if (request.size() == 4 && request[0] == 137) {
            for (auto& word : answer) {
                word = static_cast<uint16_t>((word & 0xFF) | (m_nCount << 8));
            }
        } else if (request.size() == 140) {
            constexpr int kLsb[] = {2, 5, 8, 11};
            for (int row = 0; row < 10; ++row, ++m_nNext) {
                for (int c = 0; c < 4; ++c) {
                    const auto value = static_cast<uint32_t>(m_signal(c, m_nNext)) & 0xFFFFFF;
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
};

}  // namespace test
