/*
 * Checks how port names turn into device paths, which devices can be opened as a port, and how an
 * open port treats bytes and flow control. Tests of the mapping use a SerialPortMap of their own,
 * while opening by name goes through the map shared by the process, TheSerialPorts(), so the test
 * that changes COM8 there resets it. For a live line, the fixture's PrinterLine holds the master
 * side of a pseudo-terminal and the port under test opens the slave side.
 */
#include "platform/base/SerialPort.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "testkit/TempFolder.h"
#include "tests/platform/base/PrinterLine.h"

namespace plat {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A valid name is "COM" in either case, a number from 1 to 99 without a leading zero, and one
// colon, with nothing before or after. Devices count from 0, so "cOm10:" gives /dev/ttyS9.
TEST(SerialPortMap, NamesAndDefaultDevices) {
    const SerialPortMap map;
    struct Case {
        std::wstring_view name;
        std::optional<fs::path> device;
    };
    const Case cases[] = {
        {L"COM1:", "/dev/ttyS0"},      {L"COM2:", "/dev/ttyS1"},
        {L"com2:", "/dev/ttyS1"},      {L"cOm10:", "/dev/ttyS9"},
        {L"COM99:", "/dev/ttyS98"},    {L"COM0:", std::nullopt},
        {L"COM100:", std::nullopt},    {L"COM01:", std::nullopt},
        {L"COM2", std::nullopt},       {L"COM2::", std::nullopt},
        {L"COM:", std::nullopt},       {L" COM2:", std::nullopt},
        {L"COM+2:", std::nullopt},     {L"COM-2:", std::nullopt},
        {L"COM\uff12:", std::nullopt},  // a fullwidth digit is no digit here
        {L"LPT1:", std::nullopt},      {L"\u0441OM2:", std::nullopt},  // Cyrillic es
        {L"", std::nullopt},
    };
    for (const Case& c : cases) {
        // The path is there for the message: it turns the wide name into something the stream can
        // print.
        EXPECT_EQ(map.Lookup(c.name), c.device) << fs::path(c.name);
    }
}

TEST(SerialPortMap, SetAndReset) {
    SerialPortMap map;
    ASSERT_TRUE(map.Set(2, "/dev/ttyUSB0"));
    EXPECT_EQ(map.Lookup(L"COM2:"), fs::path("/dev/ttyUSB0"));
    EXPECT_EQ(map.Lookup(L"COM3:"), fs::path("/dev/ttyS2"));
    map.Reset(2);
    EXPECT_EQ(map.Lookup(L"COM2:"), fs::path("/dev/ttyS1"));
    // The same limits as for names: a port that no name can reach can't be set either.
    for (const int port : {0, -1, 100}) {
        const Status set = map.Set(port, "/dev/ttyUSB0");
        ASSERT_FALSE(set) << port;
        EXPECT_EQ(set.error().code, EINVAL);
    }
}

TEST(SerialPortMap, ConcurrentSetAndLookup) {
    SerialPortMap map;
    std::atomic<bool> stop{false};
    std::jthread writer([&] {
        // Each round sets one of two devices and then resets the port, so a reader may meet three
        // different states.
        for (int i = 0; i < 2000; ++i) {
            (void)map.Set(5, i % 2 == 0 ? "/dev/ttyUSB0" : "/dev/ttyUSB1");
            map.Reset(5);
        }
        stop = true;
    });
    while (!stop) {
        const std::optional<fs::path> device = map.Lookup(L"COM5:");
        // If this fails, the test returns early; the jthread then joins in its destructor, before
        // the map and the flag it uses are destroyed.
        ASSERT_TRUE(device);
        // COM5 defaults to /dev/ttyS4, and the other two are what the writer sets. A path read
        // halfway through a change would match none of them.
        EXPECT_TRUE(*device == "/dev/ttyS4" || *device == "/dev/ttyUSB0" ||
                    *device == "/dev/ttyUSB1")
            << *device;
    }
    writer.join();
}

TEST(SerialPortOpen, RefusesWhatIsNoSerialPort) {
    const testkit::TempFolder dir("serial");
    const fs::path plain = dir / "plain";
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the port tries it.
    std::ofstream(plain) << "not a port";

    struct Case {
        fs::path device;
        int code;
    };
    // The plain file and /dev/null exist but are no terminals, which gives ENOTTY; a missing path
    // keeps its own code, ENOENT.
    const Case cases[] = {
        {plain, ENOTTY},
        {"/dev/null", ENOTTY},
        {dir / "missing", ENOENT},
    };
    for (const Case& c : cases) {
        const Result<SerialPort> port = SerialPort::OpenPath(c.device);
        ASSERT_FALSE(port.ok()) << c.device;
        EXPECT_EQ(port.error().code, c.code) << port.error().message;
        EXPECT_NE(port.error().message.find(c.device.native()), std::string::npos)
            << port.error().message;
    }
    const Result<SerialPort> named = SerialPort::Open(L"LPT1:");
    ASSERT_FALSE(named.ok());
    EXPECT_EQ(named.error().code, EINVAL);
}

// A port whose device may also be a file (the program's --printer) appends what each opening
// writes to the file, made when it is missing; the same port set for a terminal alone refuses
// the file, as the board's ports do.
TEST(SerialPortOpen, APortForATerminalOrAFileAddsToTheFile) {
    const testkit::TempFolder dir("serial");
    const fs::path file = dir / "reports.prn";
    ASSERT_TRUE(TheSerialPorts().Set(8, file, SerialPortMap::Device::TerminalOrFile));
    EXPECT_EQ(TheSerialPorts().DeviceOf(L"COM8:"), SerialPortMap::Device::TerminalOrFile);
    // Each round opens the port anew and closes it when the round ends, so the second report shows
    // that opening adds to the file and doesn't cut it short.
    for (const std::string_view report : {"first\r\n", "second\r\n"}) {
        Result<SerialPort> port = SerialPort::Open(L"COM8:");
        ASSERT_TRUE(port.ok()) << port.error().message;
        const Result<size_t> written = port->Write(report, 1s);
        ASSERT_TRUE(written.ok()) << written.error().message;
        EXPECT_EQ(*written, report.size());
    }
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "first\r\nsecond\r\n");

    // The file is made when it is missing, but not the folder it should be in.
    const Result<SerialPort> inMissingFolder =
        SerialPort::OpenPathOrFile(dir / "missing" / "reports.prn");
    ASSERT_FALSE(inMissingFolder.ok());
    EXPECT_EQ(inMissingFolder.error().code, ENOENT);

    TheSerialPorts().Reset(8);
    EXPECT_EQ(TheSerialPorts().DeviceOf(L"COM8:"), SerialPortMap::Device::Terminal);
    // Without a third argument the port is for a terminal alone, so the very file that was
    // accepted above is now refused.
    ASSERT_TRUE(TheSerialPorts().Set(8, file));
    const Result<SerialPort> refused = SerialPort::Open(L"COM8:");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, ENOTTY);
    TheSerialPorts().Reset(8);
}

// A pseudo-terminal stands in for the printer: the port opens its slave side as "COM7:", the
// test plays the printer on the master side.
class SerialPortPty : public ::testing::Test {
protected:
    // A fatal failure here keeps GoogleTest from running the test body, so no test starts on a
    // line that isn't there.
    void SetUp() override { ASSERT_TRUE(m_line.IsReady()); }

    // ASSERT macros can't be used in a function that returns a value, so a failure is recorded and
    // nothing is returned. Callers must check the result before using it.
    std::optional<SerialPort> OpenPort() {
        Result<SerialPort> port = SerialPort::Open(L"com7:");
        if (!port) {
            ADD_FAILURE() << port.error().message;
            return std::nullopt;
        }
        return std::move(*port);
    }

    // The line settings of the terminal as another opener of it sees them.
    std::optional<termios> LineSettings() {
        // Settings belong to the terminal and not to one descriptor, so a second opening sees what
        // the port has set. O_NOCTTY keeps it from becoming the test's controlling terminal.
        const int fd = open(m_slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios t{};
        const bool read = fd >= 0 && tcgetattr(fd, &t) == 0;
        if (fd >= 0) {
            close(fd);
        }
        EXPECT_TRUE(read) << m_slave;
        return read ? std::optional<termios>(t) : std::nullopt;
    }

    void SendToPort(std::string_view bytes) { m_line.SendToPort(bytes); }
    std::string Receive(size_t count) { return m_line.Receive(count); }
    void CloseMaster() { m_line.CloseMaster(); }

    // Must stay above m_slave, which is a reference obtained from it.
    test::PrinterLine m_line{7};
    const fs::path& m_slave = m_line.Slave();
};

TEST_F(SerialPortPty, OpensThroughMapWithPrinterSettings) {
    std::optional<SerialPort> port = OpenPort();
    ASSERT_TRUE(port && port->IsOpen());

    const std::optional<termios> line = LineSettings();
    ASSERT_TRUE(line);
    const termios& t = *line;
    EXPECT_EQ(cfgetospeed(&t), B9600);
    EXPECT_EQ(cfgetispeed(&t), B9600);
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t{CS8});
    // No parity, one stop bit and no hardware handshake; together with CS8 this is the usual 8N1.
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), tcflag_t{CLOCAL | CREAD});
    // With IXANY off, only XON resumes a stopped line; otherwise any byte from the printer would.
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY), tcflag_t{IXON | IXOFF});
    // Input must arrive untouched: no swapping or dropping of line ends, no cutting to seven bits,
    // no marking of errors.
    EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | PARMRK), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_cc[VSTART], 0x11);
    EXPECT_EQ(t.c_cc[VSTOP], 0x13);
}

// A terminal behind a port that may also be a file is still set up as the printer's line.
TEST_F(SerialPortPty, APortForATerminalOrAFileSetsUpATerminalAsTheLine) {
    // Same device as before, but now of the kind that may also be a file, so opening has to find
    // out that it is a terminal.
    ASSERT_TRUE(TheSerialPorts().Set(7, m_slave, SerialPortMap::Device::TerminalOrFile));
    std::optional<SerialPort> port = OpenPort();
    ASSERT_TRUE(port && port->IsOpen());
    const std::optional<termios> line = LineSettings();
    ASSERT_TRUE(line);
    const termios& t = *line;
    EXPECT_EQ(cfgetospeed(&t), B9600);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY), tcflag_t{IXON | IXOFF});
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    const Result<size_t> written = port->Write("line\r", 1s);
    ASSERT_TRUE(written.ok()) << written.error().message;
    EXPECT_EQ(Receive(5), "line\r");
}

TEST_F(SerialPortPty, EveryByteValuePassesUnchanged) {
    std::optional<SerialPort> port = OpenPort();
    ASSERT_TRUE(port);
    std::string bytes;
    // The values include XON and XOFF. Flow control acts on what the port receives, so these two
    // must pass as plain data when the port sends them.
    for (int value = 0; value < 256; ++value) {
        bytes.push_back(static_cast<char>(value));
    }
    // Line ends in the order the printer gets them, not translated.
    bytes += "\r\n\n\r";

    const Result<size_t> written = port->Write(bytes, 10s);
    ASSERT_TRUE(written.ok()) << written.error().message;
    EXPECT_EQ(*written, bytes.size());
    EXPECT_EQ(Receive(bytes.size()), bytes);
}

TEST_F(SerialPortPty, XoffHoldsWritesUntilXon) {
    std::optional<SerialPort> port = OpenPort();
    ASSERT_TRUE(port);
    // The printer's XOFF stops the line once the port has taken it in; a marker behind it,
    // read from the port's side, shows when that has happened.
    ASSERT_NO_FATAL_FAILURE(m_line.HoldLine());

    // 262144 bytes, far more than a terminal buffers, so a held line can't swallow them all and
    // make the write look complete.
    std::string data(256 * 1024, '\0');
    // The fixed seed gives the same bytes in each run, and their irregular order makes lost or
    // repeated pieces show up.
    std::mt19937 random(7);
    for (char& byte : data) {
        byte = static_cast<char>(random());
    }
    std::string received;
    // Reads from the start, so the short first write is caused by the XOFF and not by a printer
    // that isn't reading.
    std::jthread printer([&] { received = Receive(data.size()); });

    // Running out of time is no error: Write reports how many bytes were taken, and the caller
    // goes on from there.
    const Result<size_t> held = port->Write(data, 300ms);
    ASSERT_TRUE(held.ok()) << held.error().message;
    EXPECT_LT(*held, data.size());

    SendToPort("\x11");
    // Continues right behind the accepted bytes. If 4096 had been taken, 258048 would be left.
    const Result<size_t> rest = port->Write(std::string_view(data).substr(*held), 20s);
    ASSERT_TRUE(rest.ok()) << rest.error().message;
    EXPECT_EQ(*held + *rest, data.size());
    // The other thread fills the string, so it may only be read after the join.
    printer.join();
    // Compared inside EXPECT_TRUE so that a failure prints two sizes and not 256 KiB of random
    // bytes.
    EXPECT_TRUE(received == data) << "received " << received.size() << " of " << data.size();
}

TEST_F(SerialPortPty, WriteToVanishedDeviceIsAnError) {
    std::optional<SerialPort> port = OpenPort();
    ASSERT_TRUE(port);
    // Closing the master hangs up the slave side. Unlike a line that is merely held, this must
    // come back as an error and not as a short count.
    CloseMaster();
    const Result<size_t> written = port->Write("lost", 1s);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().code, EIO) << written.error().message;
}

TEST_F(SerialPortPty, MovedPortKeepsTheLineAndClosedPortRefuses) {
    std::optional<SerialPort> opened = OpenPort();
    ASSERT_TRUE(opened);
    SerialPort& first = *opened;
    SerialPort second = std::move(first);
    // The moved-from port is looked at on purpose: it must have given up the line.
    // NOLINTNEXTLINE(bugprone-use-after-move)
    EXPECT_FALSE(first.IsOpen());
    ASSERT_TRUE(second.IsOpen());
    const Result<size_t> written = second.Write("ok", 10s);
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(Receive(2), "ok");

    second.Close();
    EXPECT_FALSE(second.IsOpen());
    const Result<size_t> refused = second.Write("no", 1s);
    ASSERT_FALSE(refused.ok());
    // A closed port answers with an error code, so using it after Close is a defined case for
    // callers.
    EXPECT_EQ(refused.error().code, EBADF);
}

}  // namespace
}  // namespace plat
