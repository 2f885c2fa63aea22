#include "platform/devices/SdlSound.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>
#include <utility>

#include "platform/devices/Wav.h"

namespace plat {

namespace {

// One step of a beep: a sine of `hz` (0 is a pause) for `ms` milliseconds.
struct Tone {
    double hz;
    int ms;
};

// Falling for an error, a double call for a warning, rising for a question, one soft bell for
// information: told apart without looking at the screen.
const std::array<std::initializer_list<Tone>, 4> kBeepTones{{
    {{440, 150}, {349, 250}},
    {{880, 120}, {0, 40}, {880, 120}},
    {{523, 120}, {784, 160}},
    {{1047, 180}},
}};

constexpr double kBeepAmplitude = 0.3 * 32767;
// Each tone fades in and out over this long, so it starts and ends without a click.
constexpr double kRampMs = 5;

std::vector<int16_t> Synthesize(std::initializer_list<Tone> tones) {
    std::vector<int16_t> samples;
    for (const Tone& tone : tones) {
        const size_t count = static_cast<size_t>(tone.ms) * SdlSound::kRate / 1000;
        const double ramp = kRampMs * SdlSound::kRate / 1000;
        for (size_t n = 0; n < count; ++n) {
            const double envelope = std::min(
                {1.0, static_cast<double>(n) / ramp, static_cast<double>(count - 1 - n) / ramp});
            const double phase =
                2 * std::numbers::pi * tone.hz * static_cast<double>(n) / SdlSound::kRate;
            samples.push_back(static_cast<int16_t>(kBeepAmplitude * envelope * std::sin(phase)));
        }
    }
    return samples;
}

// ALSA's own complaints, eight lines on the terminal for a machine without a sound card, say
// nothing that SDL's error does not: the caller reports that once.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

SdlSound::SdlSound() {
    for (size_t kind = 0; kind < m_beeps.size(); ++kind) {
        m_beeps[kind] = Synthesize(kBeepTones[kind]);
    }
    // Signals belong to the program's own watcher, not to SDL's quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    snd_lib_error_set_handler(&QuietAlsa);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        m_deviceStatus = Error{0, std::string("no sound output: ") + SDL_GetError()};
        return;
    }
    m_audioInitialised = true;
    SDL_AudioSpec wanted{};
    wanted.freq = kRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    wanted.callback = &SdlSound::AudioCallback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (m_device == 0) {
        m_deviceStatus = Error{0, std::string("no sound output: ") + SDL_GetError()};
        return;
    }
    SDL_PauseAudioDevice(m_device, 0);
}

SdlSound::~SdlSound() {
    if (m_device != 0) {
        SDL_CloseAudioDevice(m_device);
    }
    if (m_audioInitialised) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

Status SdlSound::Play(const std::filesystem::path& file, Loop loop, NoStop noStop) {
    if (noStop == NoStop::Yes && IsPlaying()) {
        return Status::Ok();
    }
    Result<std::vector<int16_t>> samples = LoadWav(file, kRate);
    std::vector<int16_t> replaced;
    if (!samples) {
        std::lock_guard lock(m_mutex);
        replaced.swap(m_file);
        return samples.error();
    }
    if (m_device == 0) {
        return Status::Ok();
    }
    std::lock_guard lock(m_mutex);
    replaced.swap(m_file);
    m_file = std::move(*samples);
    m_filePos = 0;
    m_loop = loop;
    return Status::Ok();
}

void SdlSound::Stop() {
    std::vector<int16_t> stopped;
    std::lock_guard lock(m_mutex);
    stopped.swap(m_file);
}

void SdlSound::Beep(BeepKind kind) {
    std::lock_guard lock(m_mutex);
    if (m_device != 0) {
        m_beep = &m_beeps[static_cast<size_t>(kind)];
        m_beepPos = 0;
    }
}

bool SdlSound::IsPlaying() const {
    std::lock_guard lock(m_mutex);
    return !m_file.empty();
}

void SdlSound::AudioCallback(void* self, Uint8* stream, int length) {
    static_cast<SdlSound*>(self)->Mix(reinterpret_cast<int16_t*>(stream),
                                      static_cast<size_t>(length) / sizeof(int16_t));
}

void SdlSound::Mix(int16_t* out, size_t count) {
    std::lock_guard lock(m_mutex);
    for (size_t n = 0; n < count; ++n) {
        int sum = 0;
        if (!m_file.empty()) {
            sum += m_file[m_filePos++];
            if (m_filePos == m_file.size()) {
                m_filePos = 0;
                if (m_loop == Loop::No) {
                    // The audio thread must not free memory while it mixes; the vector's
                    // storage goes when the next file replaces it.
                    m_file.clear();
                }
            }
        }
        if (m_beep != nullptr) {
            sum += (*m_beep)[m_beepPos++];
            if (m_beepPos == m_beep->size()) {
                m_beep = nullptr;
            }
        }
        out[n] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
    }
}

}  // namespace plat
