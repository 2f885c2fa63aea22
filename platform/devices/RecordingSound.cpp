/*
 * Simulates sound output by keeping one current file with its loop flag and end time, plus a
 * bounded log of calls, all guarded by one mutex. Play loads the file to learn its length and sets
 * the end time from it. No timer ends a sound: each query compares the clock with that end time.
 */
#include "platform/devices/RecordingSound.h"

#include "platform/base/Clock.h"
#include "platform/devices/Wav.h"

namespace plat {

namespace {

// Only the length of a file matters here, and any rate measures it.
constexpr int kMeasureRate = 22050;

}  // namespace

Status RecordingSound::Play(const std::filesystem::path& file, Loop loop, NoStop noStop) {
    SoundEvent event;
    event.file = file;
    event.loop = loop;
    event.noStop = noStop;
    {
        std::lock_guard lock(m_mutex);
        if (noStop == NoStop::Yes && IsPlayingLocked()) {
            event.outcome = SoundEvent::Outcome::LeftPlaying;
            Record(std::move(event));
            return Status::Ok();
        }
    }
    // Read outside the lock: another thread's Stop or IsPlaying need not wait for the disk.
    Result<std::vector<int16_t>> samples = LoadWav(file, kMeasureRate);

    std::lock_guard lock(m_mutex);
    if (!samples) {
        // A failed load also ends the sound that was playing before, because its file is forgotten
        // here.
        m_file.reset();
        event.outcome = SoundEvent::Outcome::Failed;
        Record(std::move(event));
        return samples.error();
    }
    m_file = file;
    m_loop = loop;
    // Multiplying before dividing keeps the fraction of a second: 33075 samples give 1,500,000,000
    // ns, not 1 s.
    m_endNs = TheClock().MonotonicNs() +
              static_cast<int64_t>(samples->size()) * 1'000'000'000 / kMeasureRate;
    Record(std::move(event));
    return Status::Ok();
}

void RecordingSound::Stop() {
    SoundEvent event;
    event.kind = SoundEvent::Kind::Stop;
    std::lock_guard lock(m_mutex);
    m_file.reset();
    Record(std::move(event));
}

void RecordingSound::Beep(BeepKind kind) {
    SoundEvent event;
    event.kind = SoundEvent::Kind::Beep;
    event.beep = kind;
    std::lock_guard lock(m_mutex);
    Record(std::move(event));
}

bool RecordingSound::IsPlaying() const {
    std::lock_guard lock(m_mutex);
    return IsPlayingLocked();
}

std::optional<std::filesystem::path> RecordingSound::PlayingFile() const {
    std::lock_guard lock(m_mutex);
    return IsPlayingLocked() ? m_file : std::nullopt;
}

std::vector<SoundEvent> RecordingSound::Events() const {
    std::lock_guard lock(m_mutex);
    return {m_events.begin(), m_events.end()};
}

void RecordingSound::ClearEvents() {
    std::lock_guard lock(m_mutex);
    m_events.clear();
}

bool RecordingSound::IsPlayingLocked() const {
    // A file played once stays in m_file after its end, so the time must decide; at exactly
    // m_endNs it no longer plays.
    return m_file.has_value() && (m_loop == Loop::Yes || TheClock().MonotonicNs() < m_endNs);
}

// The caller must hold m_mutex. A full log drops its oldest event first.
void RecordingSound::Record(SoundEvent event) {
    if (m_events.size() == kMaxEvents) {
        m_events.pop_front();
    }
    m_events.push_back(std::move(event));
}

}  // namespace plat
