#include "sim/src/util/SampleClock.h"

#include <limits>

namespace sim {
namespace {

constexpr __int128 kNsPerSecond = 1'000'000'000;

// Floor division that also rounds negative quotients down. b > 0. Within ten hours of
// nanoseconds the operands fit 64 bits, where the division is the processor's own instead of
// the library's 128-bit one.
int64_t FloorDiv(__int128 a, __int128 b) {
    constexpr __int128 kMin = std::numeric_limits<int64_t>::min();
    constexpr __int128 kMax = std::numeric_limits<int64_t>::max();
    if (a >= kMin && a <= kMax && b <= kMax) {
        const auto x = static_cast<int64_t>(a);
        const auto y = static_cast<int64_t>(b);
        const int64_t q = x / y;
        return x % y != 0 && x < 0 ? q - 1 : q;
    }
    __int128 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return static_cast<int64_t>(q);
}

}  // namespace

int64_t SampleClock::SampleAtNs(int64_t ns) {
    return FloorDiv(static_cast<__int128>(ns) * kRateNumerator, kNsPerSecond * kRateDenominator);
}

int64_t SampleClock::NsOfSample(int64_t n) {
    const __int128 num = static_cast<__int128>(n) * kRateDenominator * kNsPerSecond;
    return -FloorDiv(-num, kRateNumerator);
}

int64_t SampleClock::SamplesInNs(int64_t ns) {
    const __int128 num = static_cast<__int128>(ns) * kRateNumerator;
    return -FloorDiv(-num, kNsPerSecond * kRateDenominator);
}

}  // namespace sim
