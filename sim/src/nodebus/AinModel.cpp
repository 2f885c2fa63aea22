#include "sim/src/nodebus/AinModel.h"

#include "sim/src/util/CounterRng.h"

namespace sim {

std::optional<uint16_t> AinModel::Read(int input, int64_t n) const {
    if (input < 0 || input >= kInputs)
        return std::nullopt;
    const auto i = static_cast<std::size_t>(input);
    if (m_noise == NoiseProfile::Ideal)
        return kCounts[i];
    // The converters' last bit toggles: one count either way.
    const uint64_t draw =
        CounterRng::Bits(m_seed, CounterRng::kAuxInput + i, static_cast<uint64_t>(n)) % 3;
    return static_cast<uint16_t>(kCounts[i] + draw - 1);
}

}  // namespace sim
