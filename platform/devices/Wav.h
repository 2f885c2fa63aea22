#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/base/Result.h"

namespace plat {

// Sound files larger than this are refused before they are read: the warning sound is a few
// kilobytes, and a file of this size already plays for minutes.
constexpr uint64_t kMaxWavBytes = 16u << 20;

// Reads a WAV file (any encoding SDL decodes) as mono signed 16-bit samples at `rate` Hz, the
// form the sound outputs mix. Fails for a missing, oversized or undecodable file and for one
// that holds no samples.
[[nodiscard]] Result<std::vector<int16_t>> LoadWav(const std::filesystem::path& file, int rate);

}  // namespace plat
