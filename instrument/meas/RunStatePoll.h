#pragma once

#include <cstdint>

// How often the active application reads the run state of the measurement system and shows
// what it reads (its timer 100).
inline constexpr uint32_t kRunStatePollMs = 50;
