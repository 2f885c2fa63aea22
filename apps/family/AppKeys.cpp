#include "apps/family/AppKeys.h"

#include <array>

#include "foundation/LangText.h"
#include "instrument/InstrumentGlobals.h"
#include "platform/base/Format.h"

namespace {

constexpr unsigned kMeasErrorFrame = 3050;
constexpr unsigned kAdcInitText = 3056;
constexpr unsigned kCodeText = 3090;

// The causes of codes 1 to 12 in the frame; 0 where the code reads otherwise.
constexpr std::array<unsigned, 13> kCauseTexts = {0, 3051, 3052, 3053, 3054, 3055, 0,
                                                  0, 3057, 3058, 3059, 3060, 3061};

}  // namespace

bool KeyRecordsAlways() {
    return true;
}

std::wstring FramedMeasError(std::wstring_view cause) {
    return plat::Sprintf(LoadLangString(kMeasErrorFrame), cause);
}

MeasErrorAdvice CommonMeasErrorAdvice(int code) {
    if (code == kMeasErrorAdcInit) {
        return {FramedMeasError(plat::Sprintf(L"%s (%s: %d)", LoadLangString(kAdcInitText),
                                              LoadLangString(kCodeText),
                                              theMeasSystem->GetErrorSubCode()))};
    }
    if (code == kMeasErrorLocked) {
        MeasErrorAdvice advice;
        GetSystemLockedText(*theMeasSystem, advice.text);
        return advice;
    }
    const bool known = code >= 1 && code < static_cast<int>(kCauseTexts.size());
    return {FramedMeasError(known ? LoadLangString(kCauseTexts[static_cast<size_t>(code)]) : L"")};
}
