#pragma once

#include <filesystem>

#include "platform/base/Installed.h"
#include "platform/base/Result.h"

namespace plat {

enum class Loop { No, Yes };

// What Play does while a sound is playing: with No the new sound replaces it; with Yes the
// call does nothing, so a caller can repeat the request cheaply (the current-flowing banner
// asks every 500 ms).
enum class NoStop { No, Yes };

// The beeps of the message-box kinds.
enum class BeepKind { Error, Warning, Question, Information };

// The program's sound output: one sound file at a time, once or looping, plus short built-in
// beeps mixed over it. Every operation may be called from any thread.
class Sound {
public:
    virtual ~Sound() = default;

    // Plays a WAV file. A file that is missing or not a playable WAV plays nothing, stops the
    // sound it was meant to replace and gives the reason. With NoStop::Yes while a sound plays,
    // nothing happens and the file is not even read.
    virtual Status Play(const std::filesystem::path& file, Loop loop, NoStop noStop) = 0;
    // Ends the playing sound file; a beep rings out.
    virtual void Stop() = 0;
    // Sounds the kind's beep over whatever plays; a beep still ringing is cut short.
    virtual void Beep(BeepKind kind) = 0;
    // True while a sound file plays: a looping one until Stop, another until its end.
    virtual bool IsPlaying() const = 0;
};

// The process-wide sound output: a RecordingSound unless a SoundScope has installed another.
Sound& TheSound();

// Installs a sound output for the lifetime of the scope (composition root, tests). Scopes nest
// and end in reverse order; install before the threads that use it start, like ClockScope.
using SoundScope = InstalledScope<Sound>;

}  // namespace plat
