#pragma once

#include <memory>

#include "app/Options.h"
#include "app/ProgramScreen.h"
#include "app/ProgramSignals.h"
#include "platform/base/Result.h"

namespace app {

class Root;

// Ends a start that failed before the program exists: the root goes, the reason goes to the
// terminal and, at the window, in the program's message box to whoever sits there, and the
// screen to the screenshot file. Gives the process exit status.
[[nodiscard]] int EndFailedStart(std::unique_ptr<Root>& root, const plat::Error& error,
                                 const ProgramScreen& screen, ProgramSignals& signals,
                                 const Options& options);

}  // namespace app
