/*
 * Finds the hint of a start-condition code by a linear search of a fixed table and loads its text
 * only on a match.
 */
#include "apps/family/StartHints.h"

#include <array>

#include "foundation/LangText.h"

namespace {

struct StartHint {
    int nCode;
    unsigned nText;
};

constexpr std::array<StartHint, 5> kHints{{
    {START_NO_WINDING, 3196},
    {START_NO_TAP, 3222},
    {START_NO_SPACE, 3223},
    {START_CURRENT_LIMITED, 3214},
    {START_NOT_AVAILABLE, 3252},
}};

}  // namespace

std::wstring StartHintText(int code) {
    for (const StartHint& hint : kHints) {
        if (hint.nCode == code) {
            return LoadLangString(hint.nText);
        }
    }
    // Reached by START_READY and by a code without a row.
    return {};
}
