#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace sim {

// One measuring node on the node bus: eight Pt100 probes behind registers 0..7, calibration
// and identity registers 8..25.
class TempNode {
public:
    static constexpr std::size_t kProbes = 8;
    static constexpr uint32_t kUnpluggedValue = 0x7FFFFF;
    // Probe k sits in measurement register P[k].
    static constexpr std::array<std::size_t, kProbes> kRegisterOfProbe{1, 2, 5, 6, 0, 3, 4, 7};

    explicit TempNode(std::size_t address);

    bool Plugged() const { return m_plugged; }
    void SetPlugged(bool plugged) { m_plugged = plugged; }
    // nullopt: no probe in that socket.
    void SetProbe(std::size_t probe, std::optional<double> celsius);

    // The four reply bytes of a register read (0..25), most significant first.
    std::array<uint8_t, 4> ReadRegister(std::size_t reg) const;
    std::array<uint8_t, 4> PollAnswer() const;
    // Registers 8..25 take writes; false for the others.
    bool WriteRegister(std::size_t reg, uint32_t value);

private:
    uint32_t MeasurementValue(std::size_t reg) const;

    std::size_t m_address;
    bool m_plugged = false;
    std::array<std::optional<double>, kProbes> m_probes{};
    std::array<uint32_t, 18> m_config{};  // registers 8..25
};

}  // namespace sim
