#include "platform/devices/Sound.h"

#include <atomic>

#include "platform/devices/RecordingSound.h"

namespace plat {

namespace {

std::atomic<Sound*> g_installed{nullptr};

Sound& DefaultSound() {
    static RecordingSound sound;
    return sound;
}

}  // namespace

Sound& TheSound() {
    Sound* installed = g_installed.load(std::memory_order_acquire);
    return installed != nullptr ? *installed : DefaultSound();
}

SoundScope::SoundScope(Sound& sound)
    : m_previous(g_installed.exchange(&sound, std::memory_order_acq_rel)) {}

SoundScope::~SoundScope() {
    g_installed.store(m_previous, std::memory_order_release);
}

}  // namespace plat
