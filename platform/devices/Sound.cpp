/*
 * Looks up the installed sound on every call, falling back to a static one built on first need.
 */
#include "platform/devices/Sound.h"

#include <atomic>

#include "platform/devices/RecordingSound.h"

namespace plat {

namespace {

Sound& DefaultSound() {
    static RecordingSound sound;
    return sound;
}

}  // namespace

Sound& TheSound() {
    Sound* installed = SoundScope::Current();
    return installed != nullptr ? *installed : DefaultSound();
}

}  // namespace plat
