/*
 * Turns the argument list into one Command and reads the remote screen's password file. A first
 * argument of "report" hands the list to a parser of its own; otherwise each argument is looked up
 * in a table of options, whose setter checks the value and writes it into the Options being built.
 * The first mistake ends the parse with a UsageError, so a caller gets either checked options or
 * one message. Setters report by returning the error text, or nullopt once the value is stored.
 */
#include "app/Options.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <utility>

#include "platform/base/Files.h"
#include "platform/base/Numbers.h"
#include "platform/base/SocketListener.h"
#include "platform/base/TextCodec.h"

namespace app {
namespace {

// Both bounds are allowed values. The error text of SetTimeScale and the help text spell the same
// numbers out, so change all three together.
constexpr double kMinTimeScale = 0.01;
constexpr double kMaxTimeScale = 1000.0;

using Setter = std::function<std::optional<std::string>(Options&, const std::string&)>;

// One option as the parser sees it. The setter of a row that takes no value is called with an
// empty string.
struct OptionRow {
    const char* name;
    bool takesValue;
    Setter set;
};

// Compares characters directly, so the locale has no say and a negative char is harmless, which
// std::isdigit does not promise.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A number on the command line is the number alone. The library's parsers, made for files and
// the remote control, let blanks around it and a sign through.
bool IsBare(const std::string& v) {
    // Looking at the two ends is enough to refuse "-1", "+2" and " 5"; what stands between them is
    // left to the number parser.
    auto numeric = [](char c) { return IsDigit(c) || c == '.'; };
    return !v.empty() && numeric(v.front()) && numeric(v.back());
}

std::optional<std::string> SetTimeScale(Options& o, const std::string& v) {
    auto scale = IsBare(v) ? plat::ParseDouble(plat::DecodeUtf8(v)) : std::nullopt;
    // A NaN would pass both comparisons, as each is false for it; IsBare has already refused the
    // word "nan" by its letters.
    if (!scale || *scale < kMinTimeScale || *scale > kMaxTimeScale) {
        return "--time-scale needs a number from 0.01 to 1000, not '" + v + "'";
    }
    o.timeScale = *scale;
    return std::nullopt;
}

std::optional<std::string> SetPort(Options& o, const std::string& v) {
    // Stricter than IsBare: every character must be a digit, so "80.5" goes no further.
    const bool digits = !v.empty() && std::all_of(v.begin(), v.end(), IsDigit);
    auto port =
        digits ? plat::ParseUInt32(plat::DecodeUtf8(v), plat::IntBase::Decimal) : std::nullopt;
    // The range is checked before the cast to 16 bits: 65536 would wrap to 0, which means no
    // remote server.
    if (!port || *port > 65535) {
        return "--port needs a number from 0 to 65535, not '" + v + "'";
    }
    o.port = static_cast<uint16_t>(*port);
    return std::nullopt;
}

std::optional<std::string> SetListenAddress(Options& o, const std::string& v) {
    if (!plat::IsListenAddress(v)) {
        return "--listen needs an IP address by number, such as 127.0.0.1, not '" + v + "'";
    }
    o.listenAddress = v;
    return std::nullopt;
}

// Several path and name fields of Options read empty as "not given". Refusing an empty value here
// keeps "--printer=" from passing silently for the default; `store` runs only once the value has
// passed.
std::optional<std::string> SetNonEmpty(const std::string& what, const std::string& v,
                                       const std::function<void(const std::string&)>& store) {
    if (v.empty()) {
        return what + " needs a value";
    }
    store(v);
    return std::nullopt;
}

// Built at the first call and kept until the program ends, so the row pointers FindOption gives
// out stay valid. A new option needs its row here and its lines in HelpText.
const std::vector<OptionRow>& OptionTable() {
    static const std::vector<OptionRow> table = {
        {"--data", true,
         [](Options& o, const std::string& v) {
             return SetNonEmpty("--data", v, [&](const std::string& s) { o.dataRoot = s; });
         }},
        {"--headless", false,
         [](Options& o, const std::string&) {
             o.display = Display::Headless;
             return std::optional<std::string>{};
         }},
        {"--scenario", true,
         [](Options& o, const std::string& v) {
             return SetNonEmpty("--scenario", v, [&](const std::string& s) { o.scenario = s; });
         }},
        {"--time-scale", true, SetTimeScale},
        {"--port", true, SetPort},
        {"--listen", true, SetListenAddress},
        {"--screenshot", true,
         [](Options& o, const std::string& v) {
             return SetNonEmpty("--screenshot", v, [&](const std::string& s) { o.screenshot = s; });
         }},
        {"--sim-panel", true,
         [](Options& o, const std::string& v) {
             return SetNonEmpty("--sim-panel", v, [&](const std::string& s) { o.simPanel = s; });
         }},
        {"--printer", true,
         [](Options& o, const std::string& v) {
             return SetNonEmpty("--printer", v, [&](const std::string& s) { o.printer = s; });
         }},
        {"--screen-password-file", true,
         [](Options& o, const std::string& v) {
             return SetNonEmpty("--screen-password-file", v,
                                [&](const std::string& s) { o.screenPasswordFile = s; });
         }},
    };
    return table;
}

// Matches the whole name, case included; an abbreviation such as "--head" finds nothing. Null when
// no row has the name.
const OptionRow* FindOption(const std::string& name) {
    for (const auto& row : OptionTable()) {
        if (name == row.name) {
            return &row;
        }
    }
    return nullptr;
}

// The options of the report command after its word: one test file and the options that take
// a value.
Command ParseReportCommand(const std::vector<std::string>& args) {
    ReportOptions report;
    // Pointers to members let one piece of code below fill whichever path the name selects.
    const std::vector<std::pair<std::string, std::filesystem::path ReportOptions::*>> valued = {
        {"--reference", &ReportOptions::reference},
        {"--output", &ReportOptions::output},
        {"--data", &ReportOptions::dataRoot},
    };
    // Starts at 1, since args[0] is the word "report" itself.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            return ShowHelp{};
        }
        std::string name = arg;
        std::optional<std::string> value;
        // Splits at the first '=' and only behind "--": "--output=a=b.pdf" gives the value
        // "a=b.pdf", while a test file called "a=b.rec" stays whole.
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        const auto row = std::find_if(valued.begin(), valued.end(),
                                      [&](const auto& r) { return r.first == name; });
        if (row != valued.end()) {
            if (!value) {
                if (i + 1 >= args.size()) {
                    return UsageError{name + " needs a value"};
                }
                // The next argument is the value even if it begins with a dash; stepping i keeps
                // the loop from reading it again as a test file.
                value = args[++i];
            }
            if (value->empty()) {
                return UsageError{name + " needs a value"};
            }
            report.*(row->second) = *value;
            continue;
        }
        if (arg.rfind('-', 0) == 0) {
            return UsageError{"unknown option of report '" + arg + "'"};
        }
        // A test path already stored marks this as the second file.
        if (!report.test.empty()) {
            return UsageError{"report takes one test file, not also '" + arg + "'"};
        }
        report.test = arg;
    }
    if (report.test.empty()) {
        return UsageError{"report needs the test file"};
    }
    if (report.output.empty()) {
        // Replaces the extension and keeps the folder: "tests/T1.rec" gives "tests/T1.pdf".
        report.output = std::filesystem::path(report.test).replace_extension(".pdf");
    }
    return report;
}

}  // namespace

// Expects the arguments without the program's name. "report" is a command only in first place;
// later it is an unexpected argument. Arguments are handled from left to right: a repeated option
// overwrites its earlier value, and --help or --version ends the parse at once, so a mistake
// before it is still reported and one after it is not.
Command ParseCommandLine(const std::vector<std::string>& args) {
    if (!args.empty() && args.front() == "report") {
        return ParseReportCommand(args);
    }
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            return ShowHelp{};
        }
        if (arg == "--version") {
            return ShowVersion{};
        }
        std::string name = arg;
        std::optional<std::string> inlineValue;
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        // The lookup uses the name without its "=value", but the error quotes the argument as
        // typed.
        const OptionRow* row = FindOption(name);
        if (row == nullptr) {
            return UsageError{arg.rfind('-', 0) == 0 ? "unknown option '" + arg + "'"
                                                     : "unexpected argument '" + arg + "'"};
        }
        // Stays empty for an option without a value, whose setter ignores it.
        std::string value;
        if (row->takesValue) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return UsageError{name + " needs a value"};
            }
        } else if (inlineValue) {
            // Refused rather than ignored, so that "--headless=no" does not switch headless on.
            return UsageError{name + " takes no value"};
        }
        if (auto error = row->set(options, value)) {
            return UsageError{*error};
        }
    }
    return options;
}

plat::Result<std::string> ReadScreenPassword(const std::filesystem::path& file) {
    plat::Result<std::string> text = plat::ReadFile(file);
    if (!text) {
        return text.error();
    }
    // Without a newline find gives npos, and substr then takes the whole text.
    std::string password = text->substr(0, text->find('\n'));
    // Drops the carriage return of a CRLF line end, which would otherwise become part of the
    // password. Blanks are kept as they stand.
    if (!password.empty() && password.back() == '\r') {
        password.pop_back();
    }
    // An empty first line is an error even when later lines hold text. The message names the file,
    // not its contents.
    if (password.empty()) {
        return plat::Error{EINVAL, file.string() + " holds no password on its first line"};
    }
    return password;
}

// The defaults shown here are written out by hand; they must follow the initial values in Options
// and the preset RunProgram chooses for an empty scenario.
std::string HelpText() {
    return "Usage: testset [OPTION]...\n"
           "       testset report TEST [--reference EARLIER] [--output REPORT.pdf] [--data DIR]\n"
           "Operating program of the transformer test set, on simulated measuring hardware.\n"
           "\n"
           "  --data DIR          data root (program folder, storage card, USB stick, registry);\n"
           "                      default ./data\n"
           "  --headless          run without a window (also the case without a display)\n"
           "  --scenario NAME|FILE\n"
           "                      simulator scenario: a preset (default ynd11_oltc) or a file\n"
           "  --time-scale N      run N times faster than real time (0.01 to 1000)\n"
           "  --port N            remote-control TCP port, default 50000; 0 starts no server\n"
           "  --listen ADDRESS    the address of this machine the remote control listens on,\n"
           "                      by number: 127.0.0.1 for this machine alone; default 0.0.0.0,\n"
           "                      every IPv4 interface\n"
           "  --screenshot FILE   write the screen as a PNG at exit and on SIGUSR1\n"
           "  --sim-panel PATH    local socket for the simulator's runtime switches\n"
           "                      (name=value lines); default sim-panel.sock in the data root\n"
           "  --screen-password-file FILE\n"
           "                      viewers of the remote screen must give the password on the\n"
           "                      file's first line (RFB reads its first 8 characters)\n"
           "  --printer PATH      the report printer on a serial port or pseudo-terminal,\n"
           "                      or a file each printed report is added to\n"
           "  --version           print the version and exit\n"
           "  --help              print this help and exit\n"
           "\n"
           "SIGINT or SIGTERM end the program cleanly.\n"
           "\n"
           "report writes the report of the test file TEST (a named test, Test.rec or a History\n"
           "copy) as a PDF: without --output, TEST's name with .pdf beside it; with --reference,\n"
           "every value beside the same value of the earlier test EARLIER; with --data, the\n"
           "instrument serial, the report limits and the language of that data root.\n";
}

// Ends with its own newline, so a caller prints it as it is.
std::string VersionText() {
    return std::string("testset ") + TESTSET_VERSION + "\n";
}

}  // namespace app
