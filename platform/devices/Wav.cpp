/*
 * Turns a WAV file into samples in memory: size check, read, decode by SDL, then conversion to the
 * requested rate. Each stage returns its error at once, and the later ones rely on the size limit
 * checked first.
 */
#include "platform/devices/Wav.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/base/Files.h"

namespace plat {

namespace {

Error WavError(const std::filesystem::path& file, std::string_view why) {
    return Error{0, fmt::format("play \"{}\": {}", file.string(), why)};
}

struct WavDeleter {
    void operator()(Uint8* buffer) const { SDL_FreeWAV(buffer); }
};

}  // namespace

Result<std::vector<int16_t>> LoadWav(const std::filesystem::path& file, int rate) {
    Result<uint64_t> size = FileSize(file);
    if (!size) {
        return size.error();
    }
    // The limit is 16 * 1048576 = 16777216 bytes, and a file of exactly that size passes.
    if (*size > kMaxWavBytes) {
        return Error{EFBIG,
                     fmt::format("play \"{}\": larger than {} bytes", file.string(), kMaxWavBytes)};
    }
    Result<std::string> bytes = ReadFile(file);
    if (!bytes) {
        return bytes.error();
    }

    // SDL reads straight from this memory without copying it, so bytes must live until the decode
    // is done.
    SDL_RWops* source = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    SDL_AudioSpec wav{};
    Uint8* raw = nullptr;
    Uint32 rawLength = 0;
    // The argument 1 makes SDL close the source, on failure too.
    if (source == nullptr || SDL_LoadWAV_RW(source, 1, &wav, &raw, &rawLength) == nullptr) {
        return WavError(file, fmt::format("not a playable WAV file ({})", SDL_GetError()));
    }
    std::unique_ptr<Uint8, WavDeleter> decoded(raw);

    SDL_AudioCVT cvt{};
    if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_S16SYS, 1, rate) < 0) {
        return WavError(file, fmt::format("cannot convert its samples ({})", SDL_GetError()));
    }
    // Whole frames only: a stray byte at the end would shift every converted sample.
    const int frameBytes = SDL_AUDIO_BITSIZE(wav.format) / 8 * wav.channels;
    // With 16-bit stereo a frame is 4 bytes, so 1003 raw bytes are cut to 1000.
    const int length = static_cast<int>(rawLength) / frameBytes * frameBytes;
    if (length == 0) {
        return WavError(file, "holds no sound");
    }
    // SDL converts in place, and len_mult gives the room its largest intermediate step needs.
    std::vector<Uint8> work(static_cast<size_t>(length) * cvt.len_mult);
    std::copy_n(decoded.get(), length, work.data());
    cvt.buf = work.data();
    cvt.len = length;
    if (SDL_ConvertAudio(&cvt) != 0) {
        return WavError(file, fmt::format("cannot convert its samples ({})", SDL_GetError()));
    }
    // Only the first len_cvt bytes are the result; the rest of the buffer is scratch space.
    std::vector<int16_t> samples(static_cast<size_t>(cvt.len_cvt) / sizeof(int16_t));
    std::memcpy(samples.data(), work.data(), samples.size() * sizeof(int16_t));
    return samples;
}

}  // namespace plat
