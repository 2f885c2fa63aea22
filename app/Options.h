#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/Result.h"

namespace app {

enum class Display { Auto, Headless };

// The command line of the program, checked.
struct Options {
    std::filesystem::path dataRoot = "data";
    Display display = Display::Auto;
    std::string scenario;  // empty: the default scenario
    double timeScale = 1.0;
    uint16_t port = 50000;                  // 0: no remote server
    std::string listenAddress = "0.0.0.0";  // by number; the default is every IPv4 interface
    std::filesystem::path screenshot;
    std::filesystem::path simPanel;  // empty: sim-panel.sock in the data root
    // The remote screen's password on the file's first line; empty: viewers give none.
    std::filesystem::path screenPasswordFile;
    // Where the report printer's port goes: a terminal (a serial port, a pseudo-terminal) or a
    // file the reports are added to; empty: the board's own port.
    std::filesystem::path printer;
};

// `testset report TEST [--reference EARLIER] [--output REPORT.pdf] [--data DIR]`: the report of
// a test file as a PDF, without display, simulator or instrument.
struct ReportOptions {
    std::filesystem::path test;
    std::filesystem::path reference;  // empty: no comparison
    std::filesystem::path output;     // the test's name with ".pdf" beside it
    // The data root whose instrument serial and report limits the report takes; empty: none,
    // the default limits and no serial.
    std::filesystem::path dataRoot;
};

// What the command line asks for: run with options, write a report, print the version or the
// help text, or an error to report with exit status 2.
struct ShowVersion {};
struct ShowHelp {};
struct UsageError {
    std::string message;
};
using Command = std::variant<Options, ReportOptions, ShowVersion, ShowHelp, UsageError>;

Command ParseCommandLine(const std::vector<std::string>& args);

// The remote screen's password: the first line of the file. A file that cannot be read or
// holds no password is an error, for the owner asked that the screen not serve without one.
[[nodiscard]] plat::Result<std::string> ReadScreenPassword(const std::filesystem::path& file);

std::string HelpText();
std::string VersionText();

}  // namespace app
