/*
 * Checks WAV loading, the RecordingSound double and the SdlSound output, largely with one real
 * sound file, kWarningSound. RecordingSound runs on a VirtualClock that the tests advance by hand,
 * so its time limits are exact and cost no waiting; SdlSound runs in real time, so its tests poll
 * with WaitFor or sleep. One table of broken files feeds both the loader tests and the
 * RecordingSound tests. The SdlSound tests choose the SDL driver through environment variables,
 * which have to be set before the sound object is created and restored after it is gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/VirtualClock.h"
#include "platform/devices/RecordingSound.h"
#include "platform/devices/SdlSound.h"
#include "platform/devices/Sound.h"
#include "platform/devices/Wav.h"
#include "testkit/TempFolder.h"
#include "tests/platform/base/InstalledScopeTest.h"

namespace plat {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kWarningSound = fs::path(TESTSET_RESOURCE_DIR) / "sounds" / "Testing.wav";

// Lowest byte first, as WAV headers need it: the value 16 in 4 bytes becomes 10 00 00 00 in hex.
// Bits above the requested bytes are dropped.
void AppendLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// A PCM WAV file; `data` holds the sample bytes as they go into the file.
std::string PcmWav(int rate, int channels, int bits, const std::string& data) {
    std::string out = "RIFF";
    // The RIFF size leaves out its own 8-byte start: 4 bytes for WAVE, 24 for the fmt chunk and 8
    // for the header of the data chunk make 36, plus the samples.
    AppendLe(out, static_cast<uint32_t>(36 + data.size()), 4);
    out += "WAVEfmt ";
    AppendLe(out, 16, 4);
    AppendLe(out, 1, 2);
    AppendLe(out, channels, 2);
    AppendLe(out, rate, 4);
    // Bytes per second, then bytes per frame. For 11025 Hz, 2 channels and 8 bits these are 22050
    // and 2.
    AppendLe(out, rate * channels * bits / 8, 4);
    AppendLe(out, channels * bits / 8, 2);
    AppendLe(out, bits, 2);
    out += "data";
    AppendLe(out, static_cast<uint32_t>(data.size()), 4);
    return out + data;
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    ASSERT_TRUE(WriteFileAtomic(file, bytes).ok());
}

// Polls (real time) until `done` holds; the limit is generous for loaded machines.
template <class F>
bool WaitFor(F done, std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// --- Loading -------------------------------------------------------------------------------

TEST(WavTest, WarningSoundLoadsAtItsOwnRateSampleForSample) {
    // Asking for the file's own rate means no resampling, so the count can be exact: 125 ms at
    // 22050 Hz is 2756.25 samples, and 4 times 2756 is 11024.
    Result<std::vector<int16_t>> samples = LoadWav(kWarningSound, 22050);
    ASSERT_TRUE(samples.ok()) << samples.error().message;
    EXPECT_EQ(samples->size(), 11024u);  // four tones of 125 ms, half a second
    EXPECT_GT(*std::max_element(samples->begin(), samples->end()), 10000);
}

TEST(WavTest, StereoEightBitBecomesMonoSixteenBitAtTheAskedRate) {
    const testkit::TempFolder folder("sound");
    // 8-bit PCM is unsigned around 128: 192 on both channels is half of full scale.
    const int frames = 2000;
    WriteBytes(folder / "s.wav", PcmWav(11025, 2, 8, std::string(frames * 2, char(192))));

    Result<std::vector<int16_t>> samples = LoadWav(folder / "s.wav", 22050);
    ASSERT_TRUE(samples.ok()) << samples.error().message;
    // Doubling the rate turns the 2000 frames into about 4000 samples. The margins leave room for
    // the resampler, and the value is taken in the middle, away from its edges. 192 lies 64 above
    // the centre, and 64 times 256 is 16384.
    EXPECT_NEAR(static_cast<double>(samples->size()), 2.0 * frames, 64);
    EXPECT_NEAR((*samples)[samples->size() / 2], 16384, 600);
}

// Files that must play nothing, each with the reason.
struct BadFile {
    const char* name;
    std::string bytes;  // written unless the case needs something else
    // An errno value where the file system or the size limit gives the reason, 0 where the content
    // is at fault.
    int errorCode;
};

class UnplayableFileTest : public ::testing::TestWithParam<BadFile> {
protected:
    // Makes the case's file in `folder` and gives its path.
    static fs::path Make(const fs::path& folder, const BadFile& c) {
        fs::path file = folder / c.name;
        if (std::string(c.name) == "missing.wav") {
            return file;
        }
        if (std::string(c.name) == "folder.wav") {
            fs::create_directory(file);
            return file;
        }
        if (std::string(c.name) == "huge.wav") {
            // The file starts as a well-formed sound and is then grown to one byte over the limit,
            // so that its size is the reason for the refusal.
            WriteBytes(file, PcmWav(22050, 1, 16, std::string(64, '\0')));
            fs::resize_file(file, kMaxWavBytes + 1);  // sparse: nothing is really written
            return file;
        }
        WriteBytes(file, c.bytes);
        return file;
    }
};

TEST_P(UnplayableFileTest, LoadFailsWithTheReason) {
    const testkit::TempFolder folder("sound");
    const fs::path file = Make(folder.Path(), GetParam());
    Result<std::vector<int16_t>> samples = LoadWav(file, 22050);
    ASSERT_FALSE(samples.ok());
    EXPECT_EQ(samples.error().code, GetParam().errorCode);
    EXPECT_NE(samples.error().message.find(GetParam().name), std::string::npos)
        << samples.error().message;
}

TEST_P(UnplayableFileTest, RecordingSoundPlaysNothingAndStopsTheLoop) {
    VirtualClock clock;
    ClockScope scope(clock);
    RecordingSound sound;
    ASSERT_TRUE(sound.Play(kWarningSound, Loop::Yes, NoStop::No).ok());

    const testkit::TempFolder folder("sound");
    const fs::path file = Make(folder.Path(), GetParam());
    EXPECT_FALSE(sound.Play(file, Loop::Yes, NoStop::No).ok());
    EXPECT_FALSE(sound.IsPlaying());
    ASSERT_EQ(sound.Events().size(), 2u);
    EXPECT_EQ(sound.Events()[1].outcome, SoundEvent::Outcome::Failed);
    EXPECT_EQ(sound.Events()[1].file, file);
}

// A PcmWav header is 44 bytes long; cutting at 30 ends the truncated file inside its fmt chunk.
// The silent file has a complete header but no samples, which counts as unplayable too.
INSTANTIATE_TEST_SUITE_P(
    Files, UnplayableFileTest,
    ::testing::Values(BadFile{"missing.wav", "", ENOENT}, BadFile{"folder.wav", "", EISDIR},
                      BadFile{"huge.wav", "", EFBIG}, BadFile{"empty.wav", "", 0},
                      BadFile{"text.wav", "this is not a sound file at all", 0},
                      BadFile{"truncated.wav", PcmWav(22050, 1, 16, "").substr(0, 30), 0},
                      BadFile{"silent.wav", PcmWav(22050, 1, 16, ""), 0}),
    [](const auto& row) {
        // GoogleTest allows only letters, digits and underscores in these names, so the part from
        // the dot on is cut: missing.wav becomes missing.
        std::string name = row.param.name;
        return name.substr(0, name.find('.'));
    });

// --- RecordingSound ------------------------------------------------------------------------

class RecordingSoundTest : public ::testing::Test {
protected:
    VirtualClock m_clock;
    // Refers to m_clock and so has to come after it. Members are destroyed in reverse order, so
    // m_sound is gone before the scope and the clock.
    ClockScope m_scope{m_clock};
    RecordingSound m_sound;
    testkit::TempFolder m_folder{"sound"};
};

TEST_F(RecordingSoundTest, RecordsEveryCallWithItsArguments) {
    ASSERT_TRUE(m_sound.Play(kWarningSound, Loop::Yes, NoStop::Yes).ok());
    m_sound.Beep(BeepKind::Question);
    m_sound.Stop();

    // Fields that are not set below keep their defaults, so the comparison also fails if a call
    // records something it was not given, such as a file for a beep.
    std::vector<SoundEvent> expected(3);
    expected[0].file = kWarningSound;
    expected[0].loop = Loop::Yes;
    expected[0].noStop = NoStop::Yes;
    expected[1].kind = SoundEvent::Kind::Beep;
    expected[1].beep = BeepKind::Question;
    expected[2].kind = SoundEvent::Kind::Stop;
    EXPECT_EQ(m_sound.Events(), expected);

    m_sound.ClearEvents();
    EXPECT_TRUE(m_sound.Events().empty());
}

TEST_F(RecordingSoundTest, NoStopLeavesThePlayingSoundAndReadsNothing) {
    ASSERT_TRUE(m_sound.Play(kWarningSound, Loop::Yes, NoStop::Yes).ok());
    // Were the missing file read, the call would fail.
    EXPECT_TRUE(m_sound.Play(m_folder / "missing.wav", Loop::Yes, NoStop::Yes).ok());
    EXPECT_EQ(m_sound.PlayingFile(), kWarningSound);
    EXPECT_EQ(m_sound.Events().back().outcome, SoundEvent::Outcome::LeftPlaying);
}

TEST_F(RecordingSoundTest, PlayWithoutNoStopReplacesThePlayingSound) {
    // A copy under another name is just as playable, so PlayingFile tells which of the two calls
    // won.
    fs::copy_file(kWarningSound, m_folder / "other.wav");
    ASSERT_TRUE(m_sound.Play(kWarningSound, Loop::Yes, NoStop::No).ok());
    ASSERT_TRUE(m_sound.Play(m_folder / "other.wav", Loop::No, NoStop::No).ok());
    EXPECT_EQ(m_sound.PlayingFile(), m_folder / "other.wav");
    EXPECT_EQ(m_sound.Events().back().outcome, SoundEvent::Outcome::Started);
}

TEST_F(RecordingSoundTest, FilePlayedOnceEndsAfterItsLengthOnThePlatformClock) {
    ASSERT_TRUE(m_sound.Play(kWarningSound, Loop::No, NoStop::No).ok());
    // 11024 samples at 22050 Hz last just under 500 ms, so the sound still plays at 495 ms and is
    // over at 505 ms.
    ASSERT_TRUE(m_clock.AdvanceBy(495ms).ok());
    EXPECT_TRUE(m_sound.IsPlaying());
    ASSERT_TRUE(m_clock.AdvanceBy(10ms).ok());
    EXPECT_FALSE(m_sound.IsPlaying());
    EXPECT_EQ(m_sound.PlayingFile(), std::nullopt);

    // Over, so a NoStop request starts it again.
    ASSERT_TRUE(m_sound.Play(kWarningSound, Loop::No, NoStop::Yes).ok());
    EXPECT_EQ(m_sound.Events().back().outcome, SoundEvent::Outcome::Started);
}

TEST_F(RecordingSoundTest, LoopPlaysUntilStopAndBeepsLeaveIt) {
    ASSERT_TRUE(m_sound.Play(kWarningSound, Loop::Yes, NoStop::No).ok());
    ASSERT_TRUE(m_clock.AdvanceBy(60s).ok());
    m_sound.Beep(BeepKind::Error);
    EXPECT_TRUE(m_sound.IsPlaying());
    m_sound.Stop();
    EXPECT_FALSE(m_sound.IsPlaying());
}

TEST_F(RecordingSoundTest, KeepsOnlyTheLatestEvents) {
    for (size_t i = 0; i < RecordingSound::kMaxEvents + 5; ++i) {
        m_sound.Beep(i < 5 ? BeepKind::Error : BeepKind::Information);
    }
    std::vector<SoundEvent> events = m_sound.Events();
    // Five events too many are sent, and the first five are of kind Error. With the size at its
    // limit, a front event of kind Information shows that the oldest were dropped.
    ASSERT_EQ(events.size(), RecordingSound::kMaxEvents);
    EXPECT_EQ(events.front().beep, BeepKind::Information);
}

using SoundScopeCase =
    InstalledScopeCase<SoundScope, RecordingSound, RecordingSound, RecordingSound, TheSound>;
INSTANTIATE_TYPED_TEST_SUITE_P(Sound, InstalledScopeTest, SoundScopeCase);

// --- SdlSound ------------------------------------------------------------------------------

// Sets an environment variable for the test and restores it afterwards. SDL reads its driver
// choice from the environment when the audio output opens. The environment is the whole
// process's: the tests set it before their sound output starts its thread and restore it after
// that has ended.
// NOLINTBEGIN(concurrency-mt-unsafe)
class EnvScope {
public:
    EnvScope(const char* name, const std::string& value) : m_name(name) {
        // The old value is copied before setenv, which may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~EnvScope() {
        // A variable that was not set before is removed again rather than left empty.
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

private:
    // Only the pointer is kept, so the name has to outlive the scope; string literals do.
    const char* m_name;
    std::optional<std::string> m_old;
};
// NOLINTEND(concurrency-mt-unsafe)

class SdlSoundTest : public ::testing::Test {
protected:
    EnvScope m_driver{"SDL_AUDIODRIVER", "dummy"};
    testkit::TempFolder m_folder{"sound"};
};

TEST_F(SdlSoundTest, FilePlayedOnceEnds) {
    SdlSound sound;
    ASSERT_TRUE(sound.DeviceStatus().ok()) << sound.DeviceStatus().error().message;
    ASSERT_TRUE(sound.Play(kWarningSound, Loop::No, NoStop::No).ok());
    EXPECT_TRUE(sound.IsPlaying());
    EXPECT_TRUE(WaitFor([&] { return !sound.IsPlaying(); }));
}

TEST_F(SdlSoundTest, LoopOutlastsItsLengthUntilStop) {
    SdlSound sound;
    ASSERT_TRUE(sound.Play(kWarningSound, Loop::Yes, NoStop::No).ok());
    // More than twice the half second of the file, so a sound played once would have ended by now.
    std::this_thread::sleep_for(1200ms);
    EXPECT_TRUE(sound.IsPlaying());
    // NoStop does not read the file (a missing one would fail) and keeps the loop.
    EXPECT_TRUE(sound.Play(m_folder / "missing.wav", Loop::Yes, NoStop::Yes).ok());
    for (BeepKind kind :
         {BeepKind::Error, BeepKind::Warning, BeepKind::Question, BeepKind::Information}) {
        sound.Beep(kind);
    }
    EXPECT_TRUE(sound.IsPlaying());
    sound.Stop();
    EXPECT_FALSE(sound.IsPlaying());
}

TEST_F(SdlSoundTest, UnplayableFileReportsAndStopsTheLoop) {
    SdlSound sound;
    ASSERT_TRUE(sound.Play(kWarningSound, Loop::Yes, NoStop::No).ok());
    Status status = sound.Play(m_folder / "missing.wav", Loop::Yes, NoStop::No);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().code, ENOENT);
    EXPECT_FALSE(sound.IsPlaying());
}

TEST_F(SdlSoundTest, WithoutAnOutputItIsSilentButStillChecksFiles) {
    // Overrides the fixture's dummy driver. It is declared before sound, so sound is already
    // destroyed when the value is put back.
    EnvScope noDriver("SDL_AUDIODRIVER", "no-such-driver");
    SdlSound sound;
    EXPECT_FALSE(sound.DeviceStatus().ok());
    // Play still reports success because the file is good; IsPlaying is what shows that nothing
    // sounds.
    EXPECT_TRUE(sound.Play(kWarningSound, Loop::Yes, NoStop::No).ok());
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_FALSE(sound.Play(m_folder / "missing.wav", Loop::Yes, NoStop::No).ok());
    sound.Beep(BeepKind::Warning);
    sound.Stop();
}

// A machine without a sound card: the output is silent, and the terminal stays clean for the
// one line the program says about it.
TEST_F(SdlSoundTest, ASoundCardThatIsNotThereLeavesTheTerminalAlone) {
    EnvScope alsa("SDL_AUDIODRIVER", "alsa");
    EnvScope noCard("ALSA_CARD", "testset-no-such-card");
    ::testing::internal::CaptureStderr();
    {
        // The inner block ends the output before the capture is read, so anything printed at
        // shutdown counts as well.
        SdlSound sound;
        EXPECT_FALSE(sound.DeviceStatus().ok());
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// SDL's disk driver writes what the device would sound, so the mix itself can be checked.
TEST_F(SdlSoundTest, OutputCarriesTheFileThenTheBeep) {
    const fs::path raw = m_folder / "out.raw";
    EnvScope disk("SDL_AUDIODRIVER", "disk");
    EnvScope file("SDL_DISKAUDIOFILE", raw.string());
    // Loaded at the output's rate, so the written samples can be compared one by one.
    Result<std::vector<int16_t>> expected = LoadWav(kWarningSound, SdlSound::kRate);
    ASSERT_TRUE(expected.ok());
    {
        SdlSound sound;
        ASSERT_TRUE(sound.DeviceStatus().ok()) << sound.DeviceStatus().error().message;
        ASSERT_TRUE(sound.Play(kWarningSound, Loop::No, NoStop::No).ok());
        // The beep may only start once the file is over, or the two could be mixed and the
        // comparison below would fail.
        ASSERT_TRUE(WaitFor([&] { return !sound.IsPlaying(); }));
        sound.Beep(BeepKind::Error);
        // The beep lasts 0.4 s; the output grows in real time.
        const uintmax_t enough = (expected->size() + SdlSound::kRate) * sizeof(int16_t) * 2;
        // The file's half second plus one more, doubled, is about 3 s of output, room for file,
        // gap and beep. The end of the block then closes the output before the bytes are read.
        ASSERT_TRUE(WaitFor([&] { return fs::file_size(raw) > enough; }));
    }
    Result<std::string> bytes = ReadFile(raw);
    ASSERT_TRUE(bytes.ok());
    std::vector<int16_t> out(bytes->size() / sizeof(int16_t));
    std::memcpy(out.data(), bytes->data(), out.size() * sizeof(int16_t));

    // The file's first sample is 0; its second one is the first non-zero output.
    auto first = std::find_if(out.begin(), out.end(), [](int16_t s) { return s != 0; });
    ASSERT_NE(first, out.end());
    // One step back from the first non-zero sample: if that is at index 500, the file began at
    // 499.
    const size_t start = static_cast<size_t>(first - out.begin()) - 1;
    ASSERT_GE(out.size(), start + expected->size());
    EXPECT_TRUE(std::equal(expected->begin(), expected->end(), out.begin() + start));

    // After the file, silence, then a beep of about 0.4 s.
    std::vector<int16_t> rest(out.begin() + start + expected->size(), out.end());
    auto beepBegin = std::find_if(rest.begin(), rest.end(), [](int16_t s) { return s != 0; });
    // The search runs backwards, so base() lands one past the last non-zero sample and the
    // difference below is the beep's length with both ends counted.
    auto beepEnd = std::find_if(rest.rbegin(), rest.rend(), [](int16_t s) { return s != 0; });
    ASSERT_NE(beepBegin, rest.end());
    const double seconds =
        static_cast<double>(beepEnd.base() - beepBegin) / static_cast<double>(SdlSound::kRate);
    EXPECT_NEAR(seconds, 0.4, 0.01);
}

}  // namespace
}  // namespace plat
