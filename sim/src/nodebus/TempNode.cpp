/*
 * Turns probe temperatures into the raw register words of a node. A temperature becomes a Pt100
 * resistance, then a count scaled by the probe's calibration factor, which the bus master can
 * overwrite through the configuration registers. Words leave as four bytes, most significant
 * first.
 */
#include "sim/src/nodebus/TempNode.h"

#include <bit>
#include <cmath>

#include "sim/src/board/SafetyBoardModel.h"

namespace sim {
namespace {

// One count is worth 256 steps of the answered word, because ReadRegister shifts the count up by 8
// bits.
constexpr double kOhmsPerCount = 8.9406974e-5 * 256.0;

std::array<uint8_t, 4> BytesOf(uint32_t value) {
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

}  // namespace

TempNode::TempNode(std::size_t address) : m_address(address) {
    for (std::size_t k = 0; k < kProbes; ++k)
        m_config[k] = std::bit_cast<uint32_t>(1.0f);       // calibration factors
    m_config[16] = static_cast<uint32_t>(1001 + address);  // serial number
    m_config[17] = 0x01000008;                             // version 1.0, eight channels
}

void TempNode::SetProbe(std::size_t probe, std::optional<double> celsius) {
    if (probe < kProbes)
        m_probes[probe] = celsius;
}

uint32_t TempNode::MeasurementValue(std::size_t reg) const {
    for (std::size_t k = 0; k < kProbes; ++k) {
        if (kRegisterOfProbe[k] != reg)
            continue;
        // The factor is indexed by probe, not by measurement register: register 0 reads probe 4,
        // whose factor is in register 12.
        const float cal = std::bit_cast<float>(m_config[k]);
        if (!m_probes[k] || !std::isfinite(cal) || cal <= 0.0f)
            return kUnpluggedValue;
        const double ohms = SafetyBoardModel::Pt100Ohms(*m_probes[k]);
        // With a factor of 1, 100 ohms give count 4369, answered as 00 11 11 00.
        const double value = std::round(ohms / (cal * kOhmsPerCount));
        return value >= 0.0 && value < 0x800000 ? static_cast<uint32_t>(value) : kUnpluggedValue;
    }
    return kUnpluggedValue;
}

std::array<uint8_t, 4> TempNode::ReadRegister(std::size_t reg) const {
    if (reg < kProbes)
        return BytesOf(MeasurementValue(reg) << 8);
    if (reg < 8 + m_config.size())
        return BytesOf(m_config[reg - 8]);
    return {};
}

std::array<uint8_t, 4> TempNode::PollAnswer() const {
    // Address 1 gives 0x20 | 0x40 = 0x60.
    const auto address = static_cast<uint8_t>(((3 - m_address) << 4) | (m_address << 6));
    return {address, 0x01, 0x08, 0x81};
}

bool TempNode::WriteRegister(std::size_t reg, uint32_t value) {
    if (reg < 8 || reg >= 8 + m_config.size())
        return false;
    m_config[reg - 8] = value;
    return true;
}

}  // namespace sim
