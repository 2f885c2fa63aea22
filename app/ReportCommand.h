#pragma once

#include "app/Options.h"

namespace app {

// Writes the report of a test file as a PDF, with neither display nor simulator nor instrument.
// Gives the exit status: 0 with the PDF written, 1 with the file and the reason on stderr and no
// PDF left (a file that cannot be read, is no test or is damaged; an output that cannot be
// written).
int RunReportCommand(const ReportOptions& options);

}  // namespace app
