/*
 * Checks how an argument list becomes a Command, a variant that holds Options, ReportOptions, a
 * request for help or version, or a UsageError. The parser tests mostly run tables of rows through
 * ParseCommandLine and first assert which alternative came back, because get_if gives null for any
 * other and the later checks dereference the pointer. The last test leaves the parser and feeds
 * ReadScreenPassword from a temporary file that it rewrites for each case.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"

namespace {

using app::Command;
using app::Options;
using app::ParseCommandLine;
using app::UsageError;

// The arguments hold no program name, so an empty list stands for a start without options. The
// check is a function so that a row can look at just the fields it is about.
struct GoodCase {
    std::vector<std::string> args;
    std::function<void(const Options&)> check;
};

TEST(Options, AcceptedCommandLines) {
    // Values may follow a blank or an equals sign. Ports are read as decimal whatever their
    // leading zeros, so 080 gives 80, and 0 and 65535 are both inside the range. When an option is
    // repeated the last one wins: --port 1 --port 2 gives 2.
    const std::vector<GoodCase> cases = {
        {{},
         [](const Options& o) {
             // The row without arguments pins the defaults; changing one in the parser must be
             // matched here.
             EXPECT_EQ(o.dataRoot, "data");
             EXPECT_EQ(o.display, app::Display::Auto);
             EXPECT_EQ(o.port, 50000);
             EXPECT_EQ(o.listenAddress, "0.0.0.0");
             // Exact comparison works for the time scales in this table because 1, 0.5, 10 and 100
             // all have exact binary forms; a value such as 0.1 would bring rounding into it.
             EXPECT_EQ(o.timeScale, 1.0);
             EXPECT_TRUE(o.scenario.empty());
             EXPECT_TRUE(o.screenshot.empty());
             EXPECT_TRUE(o.simPanel.empty());
             EXPECT_TRUE(o.screenPasswordFile.empty());
             EXPECT_TRUE(o.printer.empty());
         }},
        {{"--data", "/tmp/x", "--headless"},
         [](const Options& o) {
             EXPECT_EQ(o.dataRoot, "/tmp/x");
             EXPECT_EQ(o.display, app::Display::Headless);
         }},
        {{"--data=/tmp/y"}, [](const Options& o) { EXPECT_EQ(o.dataRoot, "/tmp/y"); }},
        {{"--port", "0"}, [](const Options& o) { EXPECT_EQ(o.port, 0); }},
        {{"--port=65535"}, [](const Options& o) { EXPECT_EQ(o.port, 65535); }},
        {{"--port", "080"}, [](const Options& o) { EXPECT_EQ(o.port, 80); }},
        {{"--time-scale", ".5"}, [](const Options& o) { EXPECT_EQ(o.timeScale, 0.5); }},
        {{"--time-scale", "1e2"}, [](const Options& o) { EXPECT_EQ(o.timeScale, 100.0); }},
        {{"--time-scale", "10"}, [](const Options& o) { EXPECT_EQ(o.timeScale, 10.0); }},
        {{"--time-scale", "0.5"}, [](const Options& o) { EXPECT_EQ(o.timeScale, 0.5); }},
        {{"--scenario", "dyn5_dist", "--screenshot", "s.png"},
         [](const Options& o) {
             EXPECT_EQ(o.scenario, "dyn5_dist");
             EXPECT_EQ(o.screenshot, "s.png");
         }},
        {{"--port", "1", "--port", "2"}, [](const Options& o) { EXPECT_EQ(o.port, 2); }},
        {{"--listen", "127.0.0.1"},
         [](const Options& o) { EXPECT_EQ(o.listenAddress, "127.0.0.1"); }},
        {{"--listen=::1"}, [](const Options& o) { EXPECT_EQ(o.listenAddress, "::1"); }},
        {{"--sim-panel", "/tmp/p.sock"},
         [](const Options& o) { EXPECT_EQ(o.simPanel, "/tmp/p.sock"); }},
        {{"--screen-password-file", "/etc/testset/screen"},
         [](const Options& o) { EXPECT_EQ(o.screenPasswordFile, "/etc/testset/screen"); }},
        {{"--printer", "/dev/pts/3"}, [](const Options& o) { EXPECT_EQ(o.printer, "/dev/pts/3"); }},
        {{"--printer=reports.prn"}, [](const Options& o) { EXPECT_EQ(o.printer, "reports.prn"); }},
    };
    for (const auto& c : cases) {
        // The result needs a name of its own: get_if returns a pointer into it, which must stay
        // valid until the row's check has run.
        Command command = ParseCommandLine(c.args);
        const auto* options = std::get_if<Options>(&command);
        // A refused row ends the whole test here, so the message prints its arguments to tell
        // which one it was.
        ASSERT_NE(options, nullptr) << ::testing::PrintToString(c.args);
        c.check(*options);
    }
}

TEST(Options, RefusedCommandLinesNameTheProblem) {
    // The second text is only a part that the message must contain, so many rows give just its
    // beginning. A number must fill the whole value: signs, blanks, hex, fractions and digits
    // outside ASCII are refused. 99999999999 guards against narrowing before the range check,
    // since its low 16 bits are 59391, a valid port. An empty value after the equals sign counts
    // as missing for --data, but gets the number or address message for --port and --listen.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--data"}, "--data needs a value"},
        {{"--data="}, "--data needs a value"},
        {{"--port", "65536"}, "--port needs a number from 0 to 65535, not '65536'"},
        {{"--port", "-1"}, "--port needs a number"},
        {{"--port", "80x"}, "--port needs a number"},
        {{"--port", "0x50"}, "--port needs a number"},
        {{"--port", " 80"}, "--port needs a number from 0 to 65535, not ' 80'"},
        {{"--port", "80 "}, "--port needs a number"},
        {{"--port", "8 0"}, "--port needs a number"},
        {{"--port", "+80"}, "--port needs a number"},
        {{"--port", "80abc"}, "--port needs a number"},
        {{"--port", "80.0"}, "--port needs a number"},
        {{"--port", "99999999999"}, "--port needs a number"},
        {{"--port", "\u0668\u0660"}, "--port needs a number"},
        {{"--port="}, "--port needs a number"},
        {{"--time-scale", "0"}, "--time-scale needs a number from 0.01 to 1000"},
        {{"--time-scale", "nan"}, "--time-scale needs a number"},
        {{"--time-scale", "1e9"}, "--time-scale needs a number"},
        {{"--time-scale", "fast"}, "--time-scale needs a number"},
        {{"--time-scale", " 2"}, "--time-scale needs a number"},
        {{"--time-scale", "2\t"}, "--time-scale needs a number"},
        {{"--time-scale", "+2"}, "--time-scale needs a number"},
        {{"--time-scale", "2abc"}, "--time-scale needs a number"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--listen", "localhost"},
         "--listen needs an IP address by number, such as 127.0.0.1, not 'localhost'"},
        {{"--listen", "127.0.0.1:50000"}, "--listen needs an IP address"},
        {{"--listen="}, "--listen needs an IP address"},
        {{"--listen"}, "--listen needs a value"},
        {{"--sim-panel"}, "--sim-panel needs a value"},
        {{"--sim-panel="}, "--sim-panel needs a value"},
        {{"--screen-password-file"}, "--screen-password-file needs a value"},
        {{"--screen-password-file="}, "--screen-password-file needs a value"},
        {{"--printer"}, "--printer needs a value"},
        {{"--printer="}, "--printer needs a value"},
    };
    for (const auto& [args, expected] : cases) {
        Command command = ParseCommandLine(args);
        const auto* error = std::get_if<UsageError>(&command);
        ASSERT_NE(error, nullptr) << ::testing::PrintToString(args);
        EXPECT_NE(error->message.find(expected), std::string::npos)
            << error->message << " / " << expected;
    }
}

// The report command: its test file, the earlier test, the output beside the test by default.
TEST(Options, TheReportCommandTakesATestFileAndItsOptions) {
    // The expected options are filled by position, in the order test, reference, output, data
    // root, so reordering the members of ReportOptions would shift these values.
    struct ReportCase {
        std::vector<std::string> args;
        app::ReportOptions expected;
    };
    // Without --output the result keeps the test file's folder and name and changes the extension:
    // dir/Trafo.dat gives dir/Trafo.pdf. Options may stand before or after the test file. A data
    // root that is not given stays empty here, unlike the "data" of the normal start.
    const std::vector<ReportCase> cases = {
        {{"report", "dir/Trafo.dat"}, {"dir/Trafo.dat", "", "dir/Trafo.pdf", ""}},
        {{"report", "Test.rec", "--output", "out.pdf"}, {"Test.rec", "", "out.pdf", ""}},
        {{"report", "--reference=old.dat", "new.dat", "--data", "root"},
         {"new.dat", "old.dat", "new.pdf", "root"}},
    };
    for (const ReportCase& c : cases) {
        const Command command = ParseCommandLine(c.args);
        const auto* report = std::get_if<app::ReportOptions>(&command);
        ASSERT_NE(report, nullptr) << c.args.at(1);
        EXPECT_EQ(report->test, c.expected.test);
        EXPECT_EQ(report->reference, c.expected.reference);
        EXPECT_EQ(report->output, c.expected.output);
        EXPECT_EQ(report->dataRoot, c.expected.dataRoot);
    }
    // The report command has its own set of options: --port is valid for a normal start but
    // unknown here.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"report"}, "report needs the test file"},
        {{"report", "a.dat", "b.dat"}, "report takes one test file, not also 'b.dat'"},
        {{"report", "a.dat", "--output"}, "--output needs a value"},
        {{"report", "a.dat", "--port", "1"}, "unknown option of report '--port'"},
    };
    for (const auto& [args, message] : refused) {
        const Command command = ParseCommandLine(args);
        const auto* error = std::get_if<UsageError>(&command);
        ASSERT_NE(error, nullptr) << message;
        // Unlike the table of the normal start, the whole message must match, so any change of
        // wording shows up here.
        EXPECT_EQ(error->message, message);
    }
}

TEST(Options, HelpAndVersionWinOverOtherOptions) {
    // Help is returned even though a valid option stands before it.
    EXPECT_TRUE(std::holds_alternative<app::ShowHelp>(ParseCommandLine({"--port", "1", "--help"})));
    EXPECT_TRUE(std::holds_alternative<app::ShowVersion>(ParseCommandLine({"--version"})));
    EXPECT_NE(app::HelpText().find("--time-scale"), std::string::npos);
}

// The password is the file's first line, whatever its line end; a file without one is refused.
TEST(Options, TheScreenPasswordIsTheFirstLineOfItsFile) {
    // The process id keeps test processes that run at the same time from writing to each other's
    // file.
    const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) /
                                       ("testset-screen-password-" + std::to_string(::getpid()));
    // An empty optional marks a file that must be refused. Blanks inside the line belong to the
    // password, and an empty first line is not skipped: in the last row the text on the second
    // line does not count.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"s3cret", "s3cret"},           {"s3cret\n", "s3cret"}, {"s3cret\r\nmore\n", "s3cret"},
        {"two words\n", "two words"},   {"", std::nullopt},     {"\n", std::nullopt},
        {"\r\ns3cret\n", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(::testing::PrintToString(text));
        // Binary mode keeps the line ends exactly as the row gives them. Opening truncates what
        // the previous row left, and the unnamed stream closes at the end of this statement, so
        // the text is in the file before it is read.
        std::ofstream(file, std::ios::binary) << text;
        const plat::Result<std::string> password = app::ReadScreenPassword(file);
        // Both outcomes must agree before going on, since the branches below read either the value
        // or the error.
        ASSERT_EQ(password.ok(), expected.has_value());
        if (expected) {
            EXPECT_EQ(*password, *expected);
        } else {
            EXPECT_NE(password.error().message.find("holds no password"), std::string::npos);
        }
    }
    std::filesystem::remove(file);
    // With the file removed, reading must fail as well; the wording of that error is left open.
    EXPECT_FALSE(app::ReadScreenPassword(file).ok());
}

}  // namespace
