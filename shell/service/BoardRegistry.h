#pragma once

#include <string>

// The registry values of the service page's board commands, written into the installed registry
// store. Keys marked created are made where missing; the values of other keys are written only
// where their key exists, so that a board without, say, the network key keeps it missing. Each
// gives the first failure's cause, empty when every value went in.
[[nodiscard]] std::wstring WriteKeyboardLayout();
[[nodiscard]] std::wstring WriteSystemRegistry();
