#pragma once

// The result code a dialog ends with when the operator confirms it; callers of RunModal compare
// against it. Cancel and every other way out end with 0 (OnBnClickedCancel), not with the usual
// cancel code 2, since no caller tells the ways out apart.
inline constexpr int IDOK = 1;
