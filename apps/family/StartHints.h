#pragma once

#include <string>

// Start-condition codes (CAppDialog::CheckStartConditions): 0, 3 and (heat run) 4 allow the
// start.
inline constexpr int START_READY = 0;
inline constexpr int START_NO_WINDING = 1;
inline constexpr int START_NO_TAP = 2;
inline constexpr int START_NO_SPACE = 3;
inline constexpr int START_CURRENT_LIMITED = 4;
inline constexpr int START_NOT_AVAILABLE = 6;

// The hint of a start-condition code in the language of the screen; empty for ready. The hint
// of the limited current holds a "%s" for the limit.
[[nodiscard]] std::wstring StartHintText(int code);
