#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/devices/Sound.h"

namespace plat {

// One call on a RecordingSound, with its arguments.
struct SoundEvent {
    enum class Kind { Play, Stop, Beep };
    // What a Play did: started the file, left a playing sound alone (NoStop), or failed.
    enum class Outcome { Started, LeftPlaying, Failed };

    Kind kind = Kind::Play;
    std::filesystem::path file;          // Play
    Loop loop = Loop::No;                // Play
    NoStop noStop = NoStop::No;          // Play
    Outcome outcome = Outcome::Started;  // Play
    BeepKind beep = BeepKind::Error;     // Beep

    friend bool operator==(const SoundEvent&, const SoundEvent&) = default;
};

// The sound output of headless runs and tests: silent, but it reads the files as the real one
// does and keeps the calls for tests to inspect. A file played once counts as playing for its
// length on the platform clock, so NoStop behaves as it would with a speaker.
class RecordingSound final : public Sound {
public:
    // Only the latest events are kept, so a long headless run does not grow without bound.
    static constexpr size_t kMaxEvents = 10000;

    Status Play(const std::filesystem::path& file, Loop loop, NoStop noStop) override;
    void Stop() override;
    void Beep(BeepKind kind) override;
    bool IsPlaying() const override;

    // The file playing now.
    std::optional<std::filesystem::path> PlayingFile() const;
    std::vector<SoundEvent> Events() const;
    void ClearEvents();

private:
    bool IsPlayingLocked() const;
    void Record(SoundEvent event);

    mutable std::mutex m_mutex;
    std::deque<SoundEvent> m_events;
    std::optional<std::filesystem::path> m_file;
    Loop m_loop = Loop::No;
    int64_t m_endNs = 0;  // of a file played once, on the platform clock
};

}  // namespace plat
