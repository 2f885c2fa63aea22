#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/base/Result.h"

namespace plat {

// The board's serial ports are named "COM1:" to "COM99:"; here each maps to a terminal device,
// by default "COMn:" to /dev/ttyS<n-1>. Process-wide and thread-safe.
class SerialPortMap {
public:
    static constexpr int kFirstPort = 1;
    static constexpr int kLastPort = 99;

    // What a port's device may be: a terminal alone, or, for a machine without the printer,
    // also a file that takes the bytes (--printer).
    enum class Device { Terminal, TerminalOrFile };

    // Port numbers outside 1..99 are refused (EINVAL).
    Status Set(int port, const std::filesystem::path& tty, Device device = Device::Terminal);
    // Back to /dev/ttyS<port-1>, a terminal.
    void Reset(int port);
    // The device of "COMn:" (letters in any case, the colon required); nullopt for any other name.
    [[nodiscard]] std::optional<std::filesystem::path> Lookup(std::wstring_view name) const;
    // What the device of a port may be; Terminal for any other name.
    [[nodiscard]] Device DeviceOf(std::wstring_view name) const;

    // The port number of a name as Lookup accepts it.
    [[nodiscard]] static std::optional<int> PortNumber(std::wstring_view name);

private:
    mutable std::mutex m_mutex;
    std::array<std::filesystem::path, kLastPort + 1> m_devices{};
    std::array<Device, kLastPort + 1> m_kinds{};
};

// The table SerialPort::Open looks names up in.
SerialPortMap& TheSerialPorts();

// An open serial port, set up as the line printer needs it: 9600 baud, 8 data bits, no parity,
// 1 stop bit, raw bytes both ways, XON/XOFF flow control, no hardware flow control, modem
// status lines ignored. Closed when destroyed.
class SerialPort {
public:
    // A port name from TheSerialPorts() ("COM2:").
    [[nodiscard]] static Result<SerialPort> Open(std::wstring_view portName);
    // Fails for anything that is not a terminal or does not take every one of the settings.
    [[nodiscard]] static Result<SerialPort> OpenPath(const std::filesystem::path& tty);
    // A terminal as OpenPath opens it; anything else (a file, made when missing, a pipe,
    // /dev/null) takes the bytes written at its end, without line settings.
    [[nodiscard]] static Result<SerialPort> OpenPathOrFile(const std::filesystem::path& device);

    SerialPort(SerialPort&& other) noexcept;
    SerialPort& operator=(SerialPort&& other) noexcept;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;
    ~SerialPort();

    // Writes until every byte is taken or `limit` has passed and gives the number written; a
    // short count means the limit passed, for example while the printer holds the line with
    // XOFF, and the caller decides whether that is a failure. The limit is real time, whatever
    // the program's clock does, since it guards a real device. An I/O error (or a closed port)
    // is an Error.
    [[nodiscard]] Result<size_t> Write(std::string_view bytes, std::chrono::milliseconds limit);

    [[nodiscard]] bool IsOpen() const { return m_fd >= 0; }
    void Close();

private:
    explicit SerialPort(int fd) : m_fd(fd) {}

    int m_fd = -1;
};

}  // namespace plat
