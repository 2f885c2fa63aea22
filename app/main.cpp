/*
 * Turns the command line into one command and hands control to it. Help and version print to
 * stdout and exit with 0, a usage error goes to stderr and exits with 2, and a report or the
 * program itself supplies its own exit status.
 */
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Program.h"
#include "app/ReportCommand.h"
#include "platform/base/Signals.h"

int main(int argc, char** argv) {
    // From here on a signal waits for the signal watcher, however long the start-up takes.
    plat::BlockProgramSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    app::Command command = app::ParseCommandLine(args);
    if (std::holds_alternative<app::ShowHelp>(command)) {
        std::fputs(app::HelpText().c_str(), stdout);
        return 0;
    }
    if (std::holds_alternative<app::ShowVersion>(command)) {
        std::fputs(app::VersionText().c_str(), stdout);
        return 0;
    }
    if (const auto* error = std::get_if<app::UsageError>(&command)) {
        std::fprintf(stderr, "testset: %s\nTry 'testset --help' for the options.\n",
                     error->message.c_str());
        return 2;
    }
    if (const auto* report = std::get_if<app::ReportOptions>(&command)) {
        return app::RunReportCommand(*report);
    }
    // std::get throws on any other alternative, so one added to Command needs its own branch
    // above.
    return app::RunProgram(std::get<app::Options>(command));
}
