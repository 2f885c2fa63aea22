#pragma once

#include "app/Options.h"

namespace app {

// Builds the program's objects from the options, runs until told to stop, tears them down in
// reverse order. Gives the process exit status.
int RunProgram(const Options& options);

}  // namespace app
