#pragma once

#include "instrument/TempSensors.h"

class CMeasSystem;

// The live values the remote queries read of the instrument: the 32 temperature channels
// (group 0..3, slot 0..7), the four voltages, the two currents, the four resistances and the
// stable flags of the acquisition. They are the readings the measurement system takes for the
// screens (CMeasSystem::TakeLiveReadings and TakeTempReadings), each taken whole when it is
// asked for. Bound once to the measurement system before the server starts and never rebound.
class CRemoteLiveValues {
public:
    static constexpr int kGroups = 4;
    static constexpr int kSlots = 8;
    static constexpr int kVoltages = 4;
    static constexpr int kCurrents = 2;
    static constexpr int kResistances = 4;

    void Bind(const CMeasSystem& system) { m_pSystem = &system; }
    [[nodiscard]] bool IsBound() const { return m_pSystem != nullptr; }

    // A channel outside the table, or read before the binding, is not valid.
    [[nodiscard]] CTempChannel Temperature(int group, int slot) const;
    // Zero outside the ranges or before the binding.
    [[nodiscard]] float Voltage(int index) const;
    [[nodiscard]] float Current(int index) const;
    [[nodiscard]] float Resistance(int index) const;
    // What a demagnetisation shows while it runs: the reference flux, the residual flux, the
    // current and the saturation current it found, and the resistance of its winding. Zero
    // before the binding.
    struct Demag {
        float referenceFlux = 0.0f;
        float flux = 0.0f;
        float current = 0.0f;
        float saturationCurrent = 0.0f;
        float resistance = 0.0f;
    };
    [[nodiscard]] Demag DemagValues() const;
    // The stable flag of winding 0..2, whose acquisition channels are 0, 1 and 3, as the run
    // state of a resistance measurement and the local display take them.
    [[nodiscard]] bool IsWindingStable(int winding) const;

private:
    const CMeasSystem* m_pSystem = nullptr;
};
