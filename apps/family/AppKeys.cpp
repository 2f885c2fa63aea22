/*
 * Works out, from an application's key row and the run state, what soft keys 1 to 6 show and post,
 * whether they may be pressed, and what the measurement error box says. RowKeyFunction chooses a
 * key's function, and IsRowKeyEnabled then judges that function by its action and message. The
 * view mode is the global g_nViewMode, which the views of whichever row is asked must fit.
 */
#include "apps/family/AppKeys.h"

#include <array>
#include <span>

#include "foundation/LangText.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "platform/base/Format.h"
#include "shell/ProgramState.h"
#include "testrecord/ConnectionTypes.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"

namespace {

constexpr unsigned kMeasErrorFrame = 3050;
constexpr unsigned kAdcInitText = 3056;
constexpr unsigned kCodeText = 3090;

// The causes of codes 1 to 13 in the frame; 0 where the code reads otherwise.
constexpr std::array<unsigned, 14> kCauseTexts = {0, 3051, 3052, 3053, 3054, 3055, 0,
                                                  0, 3057, 3058, 3059, 3060, 3061, 3092};

KeyFunction ViewKey(const AppKeyRow& row) {
    const std::span<const KeyFace> views = row.views;
    if (views.empty()) {
        return kKeyNone;
    }
    // A mode left by a row with more views may not fit: mode 2 from three views is past the end of
    // two. The global itself is reset, so asking for key 6 can change the mode for all its
    // readers.
    if (g_nViewMode >= views.size()) {
        g_nViewMode = VIEW_DEFAULT;
    }
    return {views[g_nViewMode], WM_VIEW_MODE_CHANGED, KeyAction::NextView};
}

bool IsKey1Enabled(const AppKeyRow& row, const KeyFunction& function, const KeyContext& context) {
    if (row.lock == LockCheck::Yes && context.locked) {
        return false;
    }
    // A run the key takes on (records, continues) needs no start check.
    if (!(context.ready && !context.busy) && function.message == WM_START_REQUEST) {
        return false;
    }
    // The definition is looked at only for a row that needs a ratio pair, and this applies to
    // Record as well as to Start.
    return row.key1Needs == Key1Needs::Nothing || theDutData->IsWindingUsed(1) ||
           theDutData->GetConnection(0) == CONNECTION_ARBITRARY;
}

bool IsTapKeyEnabled(KeyAction action, const KeyContext& context) {
    const CSetupData& setup = *theSetupData;
    const CMeasStatus& status = *theMeasStatus;
    const int w = setup.GetTapControlWinding();
    // The order matters: the winding must be valid before its tap status is asked for.
    if (context.busy || !setup.IsTapControlWindingValid() || !status.IsTapValid(w)) {
        return false;
    }
    // Stepping stops at the ends: no tap down from the first tap, no tap up from the last.
    return action == KeyAction::TapDown ? !status.IsFirstTap(w) : !status.IsLastTap(w);
}

}  // namespace

KeyFunction RowKeyFunction(const AppKeyRow& row, int key, bool measuring) {
    const bool taps = row.sideKeys == SideKeys::Taps;
    switch (key) {
        case 1:
            // The null test comes before the call, and the whole condition selects between the
            // two: a row that records by key still shows its start function while nothing is
            // measured.
            return row.pfnRecordsByKey != nullptr && row.pfnRecordsByKey() && measuring ? kKeyRecord
                                                                                        : row.start;
        case 2:
            return kKeyStop;
        case 3:
            return row.key3;
        case 4:
            return taps ? kKeyTapDown : kKeyDataSetDown;
        case 5:
            return taps ? kKeyTapUp : kKeyDataSetUp;
        case 6:
            return ViewKey(row);
        default:
            return kKeyNone;
    }
}

uint32_t RowNextViewMode(const AppKeyRow& row) {
    const auto views = static_cast<uint32_t>(row.views.size());
    // Without views the mode stays as it is, which also keeps the modulo below from dividing by
    // zero.
    if (views == 0) {
        return g_nViewMode;
    }
    // The key goes round the views backwards: from the default one to the last.
    const uint32_t mode = g_nViewMode < views ? g_nViewMode : VIEW_DEFAULT;
    // Adding the count before taking 1 keeps the unsigned value from wrapping below zero. With
    // three views, mode 2 goes to 1 and mode 1 to 0.
    return (mode + views - 1) % views;
}

bool IsRowKeyEnabled(const AppKeyRow& row, int key, const KeyFunction& function,
                     const KeyContext& context) {
    switch (function.action) {
        case KeyAction::TapDown:
        case KeyAction::TapUp:
            return IsTapKeyEnabled(function.action, context);
        case KeyAction::NextView:
            return true;
        case KeyAction::Post:
            break;
    }
    // Judged by message, not by key number, so a Stop on key 3 follows the same rule as one on key
    // 2. Other posted functions are enabled here on key 1 only; the data set keys, for example,
    // get false.
    if (function.message == WM_STOP_REQUEST) {
        return context.IsStoppable();
    }
    return key == 1 && IsKey1Enabled(row, function, context);
}

bool RowMayStart(const AppKeyRow& row, const KeyContext& context) {
    return !context.busy && (row.lock == LockCheck::No || !context.locked);
}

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
    // The lock's text stands alone, without the error frame.
    if (code == kMeasErrorLocked) {
        MeasErrorAdvice advice;
        GetSystemLockedText(*theMeasSystem, advice.text);
        return advice;
    }
    // Code 1 gives text 3051 and code 13 gives 3092. Zero, negative codes and codes from 14 up
    // stay outside the table and show the frame with an empty cause.
    const bool known = code >= 1 && code < static_cast<int>(kCauseTexts.size());
    return {FramedMeasError(known ? LoadLangString(kCauseTexts[static_cast<size_t>(code)]) : L"")};
}
