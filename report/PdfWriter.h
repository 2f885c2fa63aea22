#pragma once

#include <string>

#include "platform/base/Result.h"
#include "report/ReportDocument.h"

namespace report {

// Lays the document out on A4 portrait pages and writes it to `hostPath` through a temporary
// file renamed over it once whole: a failure leaves no file (and an older file as it was) and
// gives the cause.
//
// Text wraps at the page's width and goes on on the next page; a heading stays with what follows
// it. Tables size their columns to their contents within the width and repeat their heading row
// on every page they run onto; a cell with a verdict carries a coloured mark and bold text, a
// failure in red. A plot is never split. Every page ends in a footer with the document's two
// footer texts and the page's number of the whole ("3 / 7").
[[nodiscard]] plat::Status WritePdf(const Document& document, const std::string& hostPath);

}  // namespace report
