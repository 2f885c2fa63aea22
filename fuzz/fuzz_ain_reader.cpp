#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz/FuzzRoot.h"
#include "instrument/core/AinReader.h"
#include "platform/devices/AinDriver.h"

// Input: the auxiliary inputs' converter values, read after read, each of which may fail. An
// input keeps its last good value, every value is the count in volts (3.3 V over 1024 counts),
// and the flags tell which reads failed.

namespace {

using fuzz::Require;

constexpr int kMaxReads = 500;
constexpr double kVoltsPerCount = 3.3 / 1024.0;

// Answers from the input; a driver that did not open answers nothing.
class InputAinDriver final : public plat::IAinDriver {
public:
    explicit InputAinDriver(FuzzedDataProvider& input) : m_input(input) {}

    bool Open() override {
        m_open = m_input.ConsumeIntegralInRange<uint8_t>(0, 15) != 0;
        return m_open;
    }
    std::optional<uint16_t> Read(int input) override {
        if (!m_open || input < 0 || input >= CAinReader::INPUT_COUNT ||
            m_input.ConsumeIntegralInRange<uint8_t>(0, 7) == 0) {
            return std::nullopt;
        }
        return m_input.ConsumeIntegral<uint16_t>();
    }
    void Close() override { m_open = false; }

private:
    FuzzedDataProvider& m_input;
    bool m_open = false;
};

// Notes what the reader was given, so that the values can be checked against it.
class WatchedAinDriver final : public plat::IAinDriver {
public:
    explicit WatchedAinDriver(InputAinDriver& inner) : m_inner(inner) {}

    bool Open() override { return m_inner.Open(); }
    std::optional<uint16_t> Read(int input) override {
        const std::optional<uint16_t> count = m_inner.Read(input);
        given.at(static_cast<size_t>(input)) = count;
        if (count) {
            good.at(static_cast<size_t>(input)) = count;
        }
        return count;
    }
    void Close() override { m_inner.Close(); }

    std::array<std::optional<uint16_t>, CAinReader::INPUT_COUNT> given{};
    std::array<std::optional<uint16_t>, CAinReader::INPUT_COUNT> good{};

private:
    InputAinDriver& m_inner;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    InputAinDriver inner(input);
    WatchedAinDriver driver(inner);
    CAinReader reader;
    const bool open = reader.Open(&driver);
    for (int read = 0; read < kMaxReads && input.remaining_bytes() > 0; ++read) {
        driver.given.fill(std::nullopt);
        const bool last = reader.Read();
        Require(last == driver.given[3].has_value());
        bool all = true;
        for (int i = 0; i < CAinReader::INPUT_COUNT; ++i) {
            all = all && driver.given[static_cast<size_t>(i)].has_value();
            const std::optional<uint16_t> good = driver.good[static_cast<size_t>(i)];
            const float value = reader.GetValue(i);
            const double volts = good ? *good * kVoltsPerCount : 0.0;
            Require(std::abs(value - volts) <= 1e-6 * volts);
        }
        Require(reader.IsAllValid() == all);
        Require(open || !all);
    }
    return 0;
}
