/*
 * Composes winding and tap texts from the names of a device definition, and finds or replaces a
 * phase's terminal pair inside an existing description. The functions that take a description
 * share one search, which tries variant 0 before variant 1 and hands back the matching pair text.
 * Results overwrite the caller's string.
 */
#include "instrument/meas/TapNames.h"

#include "instrument/meas/DutNames.h"
#include "instrument/meas/MeasStatus.h"

namespace {

std::wstring PairText(const IDutNames& dut, int winding, int phase, int variant) {
    return dut.FormatTerminalPair(winding, phase, true, variant != 0);
}

// A pair found at the very start is the description's own beginning, not a pair inside it;
// an empty pair would match anywhere.
bool FoundAfterFirst(std::wstring_view text, const std::wstring& pair) {
    return !pair.empty() && text.size() > 1 && text.find(pair, 1) != std::wstring_view::npos;
}

// The variant 0 or 1 of the pair that occurs in the text, or -1.
int FoundVariant(const IDutNames& dut, int winding, int phase, std::wstring_view text,
                 std::wstring& pair) {
    // When neither variant matches, `pair` still holds the text of variant 1, so a caller has to
    // test the result before using it.
    for (int variant = 0; variant < 2; ++variant) {
        pair = PairText(dut, winding, phase, variant);
        if (FoundAfterFirst(text, pair)) {
            return variant;
        }
    }
    return -1;
}

}  // namespace

void GetCurrentTapName(const CMeasStatus& status, std::wstring& out, int winding) {
    const int tap = status.GetTap(winding);
    out = tap >= 0 ? status.GetDut().GetTapLabel(winding, tap) : L"?";
}

void BuildWindingTapText(const CMeasStatus& status, std::wstring& out, int winding, int tap,
                         int phase, int variant) {
    const IDutNames& dut = status.GetDut();
    out = dut.GetWindingName(winding);
    if (dut.HasTapChanger(winding)) {
        out += L"/";
        out += dut.GetTapName(winding, tap);
    }
    out += L"/";
    out += PairText(dut, winding, phase, variant);
}

void BuildTapName(const CMeasStatus& status, std::wstring& out, int winding, int phase,
                  std::wstring_view text) {
    std::wstring pair;
    out = FoundVariant(status.GetDut(), winding, phase, text, pair) >= 0 ? pair : std::wstring();
}

void BuildTapDisplayName(const CMeasStatus& status, std::wstring& out, int winding, int phase,
                         std::wstring_view text) {
    // Assigned before the search, so a text without the pair comes back unchanged.
    out = text;
    std::wstring pair;
    if (FoundVariant(status.GetDut(), winding, phase, text, pair) < 0) {
        return;
    }
    const std::wstring terminals = status.GetDut().FormatWindingTerminals(winding, phase, true);
    // The search goes on behind the inserted terminals; otherwise a terminal text that contains
    // the pair would be replaced again without end. It starts at 0, so once a later occurrence has
    // qualified the pair, one at the very start is replaced too.
    for (size_t pos = out.find(pair); pos != std::wstring::npos;
         pos = out.find(pair, pos + terminals.size())) {
        out.replace(pos, pair.size(), terminals);
    }
}
