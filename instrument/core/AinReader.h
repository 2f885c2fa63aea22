#pragma once

#include <array>
#include <atomic>

namespace plat {
class IAinDriver;
}

// The board's four auxiliary analog inputs in volts (3.3 V over 1024 counts). Read on the
// hardware thread; the values may be read from any thread.
class CAinReader {
public:
    static constexpr int INPUT_COUNT = 4;

    CAinReader() = default;
    ~CAinReader();
    CAinReader(const CAinReader&) = delete;
    CAinReader& operator=(const CAinReader&) = delete;

    // Keeps the driver and opens it; without an open driver every read fails.
    bool Open(plat::IAinDriver* driver);
    // Reads the four inputs; an input that fails keeps its previous value. Gives whether the
    // read of input 3 succeeded.
    bool Read();

    [[nodiscard]] float GetValue(int input) const { return m_afValue.at(input).load(); }
    [[nodiscard]] bool IsAllValid() const { return m_bAllValid.load(); }

private:
    plat::IAinDriver* m_pDriver = nullptr;
    bool m_bOpen = false;
    std::array<std::atomic<float>, INPUT_COUNT> m_afValue{};
    std::atomic<bool> m_bAllValid{false};
};
