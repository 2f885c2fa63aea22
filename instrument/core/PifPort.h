#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "platform/devices/PifDriver.h"

// The program's only path to the measuring hardware: register frames of 16-bit words handed to
// the "PIF1:" driver, one call per frame. The instrument core owns the port and opens it once;
// the hardware thread and the user-interface thread share it, so every driver call runs under
// one lock. A call carries its request and answer together, so callers never pair calls.
//
// Nothing is retried or logged here: each caller decides what a failed transfer means.
class CPifPort {
public:
    explicit CPifPort(plat::IPifDriver& driver);
    virtual ~CPifPort();
    CPifPort(const CPifPort&) = delete;
    CPifPort& operator=(const CPifPort&) = delete;

    // Opens the driver; called once, by the instrument core's start. Calling it on an open port
    // changes nothing.
    bool Open();
    [[nodiscard]] bool IsOpen() const;

    // Sends a frame; true when the driver accepted it.
    bool Write(std::span<const uint16_t> words);
    // Hands the request in `words` to the driver; on success the answer is in its place, on
    // failure the words are as they were.
    bool Read(std::span<uint16_t> words);

    // Byte count handed to the driver by the last transfer, and the driver's result for it.
    [[nodiscard]] uint32_t GetLastBytes() const;
    [[nodiscard]] int GetLastResult() const;

private:
    bool Transfer(uint32_t code, std::span<uint16_t> words);

    plat::IPifDriver& m_driver;
    mutable std::mutex m_lock;
    bool m_bOpen = false;
    uint32_t m_nWriteCode = plat::IPifDriver::kWriteCode;
    uint32_t m_nReadCode = plat::IPifDriver::kReadCode;
    uint32_t m_nLastBytes = 0;
    int m_nLastResult = 0;
    // A write's frame is copied here, so the driver never sees the caller's buffer as writable.
    std::vector<uint16_t> m_writeBuffer;
};
