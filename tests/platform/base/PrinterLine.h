#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/base/SerialPort.h"

namespace plat::test {

// A pseudo-terminal stands in for the printer: serial port `port` maps to its slave side, and
// the test plays the printer on its master side.
class PrinterLine {
public:
    explicit PrinterLine(int port) : m_port(port) {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(m_master, 0);
        char name[128];
        m_ready = m_master >= 0 && grantpt(m_master) == 0 && unlockpt(m_master) == 0 &&
                  ptsname_r(m_master, name, sizeof name) == 0;
        EXPECT_TRUE(m_ready) << "no pseudo-terminal to play the printer";
        if (m_ready) {
            m_slave = name;
            m_ready = TheSerialPorts().Set(port, m_slave).ok();
            EXPECT_TRUE(m_ready) << m_slave;
        }
    }

    ~PrinterLine() {
        TheSerialPorts().Reset(m_port);
        CloseMaster();
    }

    PrinterLine(const PrinterLine&) = delete;
    PrinterLine& operator=(const PrinterLine&) = delete;

    // Whether the pseudo-terminal is open and the port maps to it.
    [[nodiscard]] bool IsReady() const { return m_ready; }
    [[nodiscard]] int Master() const { return m_master; }
    [[nodiscard]] const std::filesystem::path& Slave() const { return m_slave; }

    // Bytes from the printer to the port.
    void SendToPort(std::string_view bytes) {
        ASSERT_EQ(write(m_master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // What the printer receives, until `count` bytes or a generous deadline.
    std::string Receive(size_t count) {
        std::string received;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (received.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd readable{m_master, POLLIN, 0};
            if (poll(&readable, 1, 50) <= 0) {
                continue;
            }
            char chunk[4096];
            const ssize_t n = read(m_master, chunk, sizeof chunk);
            if (n > 0) {
                received.append(chunk, static_cast<size_t>(n));
            }
        }
        return received;
    }

    // The printer's XOFF, once the port has taken it in: a marker behind it, read from the
    // port's side, shows that.
    void HoldLine() {
        const int probe = open(m_slave.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(probe, 0);
        SendToPort(std::string{kXoff, 'M'});
        std::string seen;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (seen.find('M') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd readable{probe, POLLIN, 0};
            char chunk[16];
            if (poll(&readable, 1, 50) > 0) {
                const ssize_t n = read(probe, chunk, sizeof chunk);
                seen.append(chunk, static_cast<size_t>(std::max<ssize_t>(n, 0)));
            }
        }
        close(probe);
        ASSERT_EQ(seen, "M") << "the XOFF must not reach the reader";
    }

    // The printer goes away: the port's side of the line hangs up.
    void CloseMaster() {
        if (m_master >= 0) {
            close(m_master);
            m_master = -1;
        }
    }

    static constexpr char kXon = 0x11;
    static constexpr char kXoff = 0x13;

private:
    int m_port;
    int m_master = -1;
    bool m_ready = false;
    std::filesystem::path m_slave;
};

// A printer line whose every byte a reader thread collects, to be taken capture by capture.
class PrinterCapture {
public:
    explicit PrinterCapture(int port) : m_line(port) {
        if (m_line.IsReady()) {
            m_own = open(m_line.Slave().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
            EXPECT_GE(m_own, 0);
        }
        m_reader = std::jthread([this](const std::stop_token& stop) { Read(stop); });
    }

    ~PrinterCapture() {
        StopReader();
        if (m_own >= 0) {
            close(m_own);
        }
    }

    PrinterCapture(const PrinterCapture&) = delete;
    PrinterCapture& operator=(const PrinterCapture&) = delete;

    [[nodiscard]] bool IsReady() const { return m_line.IsReady() && m_own >= 0; }
    PrinterLine& Line() { return m_line; }

    // Everything the printer sent since the last capture: a marker written behind it through a
    // descriptor of the test's own shows when it has all arrived. No printer command or text
    // produces the marker.
    std::string Captured() {
        static constexpr std::string_view kMarker = "\xFE\xFD<end of capture>\xFD\xFE";
        EXPECT_EQ(write(m_own, kMarker.data(), kMarker.size()),
                  static_cast<ssize_t>(kMarker.size()));
        std::unique_lock lock(m_mutex);
        const bool marked = m_arrived.wait_for(lock, std::chrono::seconds(20), [this] {
            return m_received.find(kMarker) != std::string::npos;
        });
        if (!marked) {
            ADD_FAILURE() << "the capture marker did not arrive";
            return {};
        }
        const size_t end = m_received.find(kMarker);
        std::string captured = m_received.substr(0, end);
        m_received.erase(0, end + kMarker.size());
        return captured;
    }

    // Ends the collecting, as before the printer's side of the line goes away.
    void StopReader() {
        m_reader.request_stop();
        if (m_reader.joinable()) {
            m_reader.join();
        }
    }

private:
    void Read(const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            pollfd readable{m_line.Master(), POLLIN, 0};
            if (poll(&readable, 1, 20) <= 0) {
                continue;
            }
            char chunk[4096];
            const ssize_t n = read(m_line.Master(), chunk, sizeof chunk);
            if (n > 0) {
                std::lock_guard lock(m_mutex);
                m_received.append(chunk, static_cast<size_t>(n));
                m_arrived.notify_all();
            }
        }
    }

    PrinterLine m_line;
    int m_own = -1;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::string m_received;
    std::jthread m_reader;
};

}  // namespace plat::test
