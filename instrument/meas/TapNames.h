#pragma once

#include <string>
#include <string_view>

class CMeasStatus;

// Texts built from the names the device-under-test definition holds for windings, taps and
// terminal pairs. User-interface thread; no state.

// The label of the winding's current tap; "?" when it has none.
void GetCurrentTapName(const CMeasStatus& status, std::wstring& out, int winding);
// Winding name, "/" and the tap name when the winding has a tap changer, "/" and the terminal
// pair of the phase in the given variant.
void BuildWindingTapText(const CMeasStatus& status, std::wstring& out, int winding, int tap,
                         int phase, int variant);
// The variant of the phase's terminal pair that occurs in `text` after its first character;
// empty when neither does.
void BuildTapName(const CMeasStatus& status, std::wstring& out, int winding, int phase,
                  std::wstring_view text);
// `text` with every occurrence of that terminal pair replaced by the winding's terminal text.
void BuildTapDisplayName(const CMeasStatus& status, std::wstring& out, int winding, int phase,
                         std::wstring_view text);
