#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/devices/Sound.h"

namespace plat {

// Sound through SDL's audio output: the audio thread mixes the sound file (once or looping)
// with the beep that rings, so a beep never interrupts the warning loop. The driver is SDL's
// choice, or the one SDL_AUDIODRIVER names.
class SdlSound final : public Sound {
public:
    // Mixing rate of the device; files are converted to it when they are read.
    static constexpr int kRate = 44100;

    // Opens the audio output. A machine without one gets a silent output: files are still
    // read and checked, nothing sounds, and DeviceStatus says why (for the caller to report
    // once).
    SdlSound();
    ~SdlSound() override;
    SdlSound(const SdlSound&) = delete;
    SdlSound& operator=(const SdlSound&) = delete;

    const Status& DeviceStatus() const { return m_deviceStatus; }

    Status Play(const std::filesystem::path& file, Loop loop, NoStop noStop) override;
    void Stop() override;
    void Beep(BeepKind kind) override;
    bool IsPlaying() const override;

private:
    static void AudioCallback(void* self, Uint8* stream, int length);
    void Mix(int16_t* out, size_t count);

    Status m_deviceStatus;
    bool m_audioInitialised = false;
    SDL_AudioDeviceID m_device = 0;
    // The beep tones, by BeepKind; built once, read by the audio thread.
    std::array<std::vector<int16_t>, 4> m_beeps;

    mutable std::mutex m_mutex;   // everything below; the audio thread mixes under it
    std::vector<int16_t> m_file;  // empty when no file plays
    size_t m_filePos = 0;
    Loop m_loop = Loop::No;
    const std::vector<int16_t>* m_beep = nullptr;
    size_t m_beepPos = 0;
};

}  // namespace plat
