#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace sim {

enum class NoiseProfile : uint8_t {
    Realistic,  // white converter noise, seeded offsets
    Ideal,      // every code exact
};

enum class OvpFault : uint8_t {
    Off,
    Pulse,      // one transient event, over before the pass-through line shows it
    Sustained,  // the over-voltage stays
    // Short events, each over before the pass-through line shows it, the next one as soon as
    // the last has been acknowledged.
    Recurring,
};

// Whom the simulated board's time waits for.
enum class Pacing : uint8_t {
    // The program: the board holds the clock ahead of what it has computed and of the oldest
    // row the program has still to read, so a program that falls behind (a loaded machine, a
    // stopped process) gets the same samples later, and measures the same values.
    Program,
    // Nobody, as the hardware: the board samples on while the program does not run, its FIFO
    // runs over and its watchdog trips. For trying what the program does on the hardware when
    // it falls behind, on a clock that only moves when it is told to.
    Free,
};

// The board-level settings a scenario gives the simulated instrument.
struct HardwareConfig {
    uint64_t seed = 1;
    NoiseProfile noise = NoiseProfile::Realistic;
    Pacing pacing = Pacing::Program;
    int revision = 5;  // low 5 bits of register 159
    // Relative gain error of converter channels 0..3 (0: none).
    std::array<double, 4> converterGainErrors{};
    double acOffsetVolts = 0.05;  // the AC bridge's own offset d
    double ambientCelsius = 20.0;
    // Protocol errors and notable events of the simulated board, one line each. Called under
    // the simulator's lock: it must not call back into the simulator. Hardware::SetLog
    // replaces it.
    std::function<void(std::string_view)> log;
};

}  // namespace sim
