/*
 * Maps COM port names to device paths, and opens, configures and writes to those devices. A name
 * goes through PortNumber to a slot in two parallel arrays that share one mutex; Open reads the
 * path and the kind from there and picks OpenPath or OpenPathOrFile. Both give a SerialPort that
 * owns a non-blocking descriptor, so Write does its waiting in poll, and an early error return
 * closes the descriptor through the destructor.
 */
#include "platform/base/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/base/TextCodec.h"

namespace plat {
namespace {

namespace fs = std::filesystem;
using PortClock = std::chrono::steady_clock;

constexpr cc_t kXon = 0x11;
constexpr cc_t kXoff = 0x13;

// The termios bits Open sets; the read-back must show every one of them.
constexpr tcflag_t kInputBits =
    IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY;
constexpr tcflag_t kOutputBits = OPOST;
constexpr tcflag_t kControlBits = CSIZE | PARENB | CSTOPB | CRTSCTS | CLOCAL | CREAD;
constexpr tcflag_t kLocalBits = ECHO | ECHONL | ICANON | ISIG | IEXTEN;

// Starts from the device's current settings, so flags not handled here keep their values.
// cfmakeraw clears IXON, so the flow control bits have to be set after it.
termios PrinterSettings(termios settings) {
    cfmakeraw(&settings);
    cfsetispeed(&settings, B9600);
    cfsetospeed(&settings, B9600);
    settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    // With IXANY any received byte would resume output that XOFF had stopped; without it only XON
    // does.
    settings.c_iflag &= ~IXANY;
    settings.c_iflag |= IXON | IXOFF;
    settings.c_cc[VSTART] = kXon;
    settings.c_cc[VSTOP] = kXoff;
    // Nobody reads with blocking calls; a read gives what is there.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    return settings;
}

// tcsetattr succeeds when any one of the changes was made, so only a read-back tells whether
// the device took them all.
bool TookSettings(const termios& wanted, const termios& actual) {
    // Only the masked bits are compared, so a driver that alters other flags does not make the
    // open fail.
    return cfgetispeed(&actual) == cfgetispeed(&wanted) &&
           cfgetospeed(&actual) == cfgetospeed(&wanted) &&
           (actual.c_iflag & kInputBits) == (wanted.c_iflag & kInputBits) &&
           (actual.c_oflag & kOutputBits) == (wanted.c_oflag & kOutputBits) &&
           (actual.c_cflag & kControlBits) == (wanted.c_cflag & kControlBits) &&
           (actual.c_lflag & kLocalBits) == (wanted.c_lflag & kLocalBits) &&
           actual.c_cc[VSTART] == wanted.c_cc[VSTART] && actual.c_cc[VSTOP] == wanted.c_cc[VSTOP];
}

bool IsAsciiLetter(wchar_t c, char upper) {
    // `upper` must be a capital letter: for 'C' the second test is 'C' - 'A' + 'a', which is 'c'.
    return c == upper || c == upper - 'A' + 'a';
}

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

}  // namespace

Status SerialPortMap::Set(int port, const fs::path& tty, Device device) {
    // Checked before indexing: the arrays have slots 0 to 99, and slot 0 stays unused so that a
    // port number is its own index.
    if (port < kFirstPort || port > kLastPort) {
        return Error{EINVAL, "serial port " + std::to_string(port) + ": not a port number (1..99)"};
    }
    std::lock_guard lock(m_mutex);
    m_devices[static_cast<size_t>(port)] = tty;
    m_kinds[static_cast<size_t>(port)] = device;
    return Status::Ok();
}

void SerialPortMap::Reset(int port) {
    if (port >= kFirstPort && port <= kLastPort) {
        std::lock_guard lock(m_mutex);
        // An empty path stands for "no mapping"; Lookup then builds the default device name.
        m_devices[static_cast<size_t>(port)].clear();
        m_kinds[static_cast<size_t>(port)] = Device::Terminal;
    }
}

SerialPortMap::Device SerialPortMap::DeviceOf(std::wstring_view name) const {
    const std::optional<int> port = PortNumber(name);
    if (!port) {
        return Device::Terminal;
    }
    std::lock_guard lock(m_mutex);
    return m_kinds[static_cast<size_t>(*port)];
}

std::optional<fs::path> SerialPortMap::Lookup(std::wstring_view name) const {
    const std::optional<int> port = PortNumber(name);
    if (!port) {
        return std::nullopt;
    }
    std::lock_guard lock(m_mutex);
    const fs::path& device = m_devices[static_cast<size_t>(*port)];
    // The path is copied into the result while the lock is held, so the caller gets no reference
    // into the table. Without a mapping, COM2: gives /dev/ttyS1.
    return device.empty() ? fs::path("/dev/ttyS" + std::to_string(*port - 1)) : device;
}

std::optional<int> SerialPortMap::PortNumber(std::wstring_view name) {
    // "COMn:" with n from 1 to 99 as "COM%d:" writes it: no sign, no leading zero.
    if (name.size() < 5 || name.size() > 6 || !IsAsciiLetter(name[0], 'C') ||
        !IsAsciiLetter(name[1], 'O') || !IsAsciiLetter(name[2], 'M') || name.back() != L':') {
        return std::nullopt;
    }
    // For "COM12:" the size is 6, so substr(3, 2) gives "12". The length test above leaves one or
    // two digits, which keeps front() below valid and the number at 99 or less.
    const std::wstring_view digits = name.substr(3, name.size() - 4);
    int port = 0;
    for (const wchar_t digit : digits) {
        if (!IsDigit(digit)) {
            return std::nullopt;
        }
        port = port * 10 + (digit - L'0');
    }
    // Refuses "0" as well as "07", so a result is in 1..99 and callers index the arrays without a
    // further check.
    if (digits.front() == L'0') {
        return std::nullopt;
    }
    return port;
}

SerialPortMap& TheSerialPorts() {
    static SerialPortMap ports;
    return ports;
}

Result<SerialPort> SerialPort::Open(std::wstring_view portName) {
    const std::optional<fs::path> tty = TheSerialPorts().Lookup(portName);
    if (!tty) {
        return Error{EINVAL, "serial port \"" + EncodeUtf8(portName) +
                                 "\": not a port name (COM1: to COM99:)"};
    }
    if (TheSerialPorts().DeviceOf(portName) == SerialPortMap::Device::TerminalOrFile) {
        return OpenPathOrFile(*tty);
    }
    return OpenPath(*tty);
}

Result<SerialPort> SerialPort::OpenPathOrFile(const fs::path& device) {
    // O_NOCTTY keeps a terminal from becoming the controlling one, and O_NONBLOCK makes a FIFO
    // without a reader fail at once instead of waiting for one.
    SerialPort port(open(device.c_str(),
                         O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!port.IsOpen()) {
        return ErrnoError(errno, "open printer output " + device.native());
    }
    // This descriptor is write-only and has no line settings, so a terminal is closed and opened
    // again through OpenPath; anything else is used as it is.
    if (isatty(port.m_fd) == 1) {
        port.Close();
        return OpenPath(device);
    }
    return port;
}

Result<SerialPort> SerialPort::OpenPath(const fs::path& tty) {
    const std::string what = "open serial port " + tty.native();
    // Without O_NONBLOCK the open would wait for carrier on a port that has no CLOCAL yet.
    SerialPort port(open(tty.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!port.IsOpen()) {
        return ErrnoError(errno, what);
    }
    termios current{};
    if (tcgetattr(port.m_fd, &current) != 0) {
        if (errno == ENOTTY) {
            return Error{ENOTTY, what + ": not a serial port"};
        }
        return ErrnoError(errno, what);
    }
    const termios wanted = PrinterSettings(current);
    if (tcsetattr(port.m_fd, TCSANOW, &wanted) != 0) {
        return ErrnoError(errno, what);
    }
    termios actual{};
    if (tcgetattr(port.m_fd, &actual) != 0) {
        return ErrnoError(errno, what);
    }
    if (!TookSettings(wanted, actual)) {
        return Error{EINVAL, what + ": the device does not take 9600 baud 8N1 with XON/XOFF"};
    }
    // The board holds DTR and RTS low, and the printers are known to work that way. Ports
    // without modem lines (pseudo-terminals, some USB adapters) refuse this; that is fine.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(port.m_fd, TIOCMBIC, &lines);
    return port;
}

// The source is left with -1, so that just one object closes the descriptor.
SerialPort::SerialPort(SerialPort&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

SerialPort& SerialPort::operator=(SerialPort&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far would leak if it were merely overwritten.
        Close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

SerialPort::~SerialPort() {
    Close();
}

Result<size_t> SerialPort::Write(std::string_view bytes, std::chrono::milliseconds limit) {
    if (!IsOpen()) {
        return Error{EBADF, "write serial port: the port is not open"};
    }
    // One deadline covers the whole call, so partial writes do not extend the limit.
    const PortClock::time_point deadline = PortClock::now() + limit;
    size_t written = 0;
    while (written < bytes.size()) {
        // Tried before the deadline is looked at, so even a limit of 0 sends what the device takes
        // at once.
        const ssize_t n = write(m_fd, bytes.data() + written, bytes.size() - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN) {
            return ErrnoError(errno, "write serial port");
        }
        // Rounded up: with 0.4 ms left this gives 1 and poll waits, where rounding down would give
        // 0 and end the call early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - PortClock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd writable{m_fd, POLLOUT, 0};
        // poll takes an int, so a longer limit is waited out in several rounds of the loop.
        const auto waitMs = static_cast<int>(std::min<int64_t>(left.count(), INT_MAX));
        // A timeout or an interrupted poll goes back to write, which gets one more try before the
        // deadline test ends the loop.
        if (poll(&writable, 1, waitMs) < 0 && errno != EINTR) {
            return ErrnoError(errno, "write serial port");
        }
    }
    return written;
}

void SerialPort::Close() {
    if (m_fd >= 0) {
        close(m_fd);
        // Makes a second call do nothing, such as the destructor's after an explicit Close.
        m_fd = -1;
    }
}

}  // namespace plat
