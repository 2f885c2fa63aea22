#pragma once

// The soft keys of the main dialog as the application family answers for them: what each of keys
// 1 to 6 shows and posts, the run state the main dialog hands over for their enabling, the rows
// of the family that say how one application's keys differ from the others', the remote
// requests by the keys' pictures, and the advice of the measurement error box.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ui/WindowMessages.h"

// --- The keys' pictures. The picture on a key is its current function: the remote requests
// test it.

inline constexpr uint16_t kKeyBmpStart = 2201;
inline constexpr uint16_t kKeyBmpStop = 2202;
inline constexpr uint16_t kKeyBmpSetup = 2204;
inline constexpr uint16_t kKeyBmpBreak = 2206;
inline constexpr uint16_t kKeyBmpTapUp = 2207;
inline constexpr uint16_t kKeyBmpTapDown = 2208;
inline constexpr uint16_t kKeyBmpSelectAll = 2209;
inline constexpr uint16_t kKeyBmpFile = 2219;
inline constexpr uint16_t kKeyBmpGraphic = 2235;
inline constexpr uint16_t kKeyBmpList = 2236;
inline constexpr uint16_t kKeyBmpRecord = 2237;
inline constexpr uint16_t kKeyBmpStartTimer = 2244;
inline constexpr uint16_t kKeyBmpDataSetDown = 2254;
inline constexpr uint16_t kKeyBmpDataSetUp = 2255;
inline constexpr uint16_t kKeyBmpWindingCalc = 2279;
inline constexpr uint16_t kKeyBmpLocal = 2280;
inline constexpr uint16_t kKeyBmpSelectNone = 2287;
inline constexpr uint16_t kKeyBmpCurve = 2326;
inline constexpr uint16_t kKeyBmpResume = 2329;
inline constexpr uint16_t kKeyBmpContinue = 2330;
inline constexpr uint16_t kKeyBmpNext = 2337;
inline constexpr uint16_t kKeyBmpCleanTaps = 2362;

// A key's face: the index into its caption list and its picture. Each key splits its template
// text into its captions:
//   key 1: "Start", "Record", "Start\r\nTimer", "Cont-\r\ninue", "Next"
//   key 2: "Stop", "Start\r\nMeas", "Break\r\nMeas", "Res-\r\nume"
//   key 3: "All", "None", "Stop", "Wind.\r\nCalc.", "Start", "Clean\r\nTaps"
//   keys 4 and 5: "Tap\r\nDown" or "Tap\r\nUp", ""
//   key 6: "Gra-\r\nphic", "List", "Curve", "All", "Single"
//   key 8: "File", "Local"
// A caption index outside the list shows no caption.
struct KeyFace {
    int caption = 0;
    uint16_t bitmap = 0;

    friend constexpr bool operator==(const KeyFace&, const KeyFace&) = default;
};

// What a press does besides the message: the tap keys step the tap themselves, the view key
// moves to the next view before it tells the others.
enum class KeyAction { Post, TapDown, TapUp, NextView };

// What a key does now: its face and what a press posts to all windows (0: nothing).
struct KeyFunction {
    KeyFace face;
    uint32_t message = 0;
    KeyAction action = KeyAction::Post;

    friend constexpr bool operator==(const KeyFunction&, const KeyFunction&) = default;
};

// A key the application does not use: no caption, no picture, no press.
inline constexpr KeyFunction kKeyNone{{-1, 0}};

// Key 1.
inline constexpr KeyFunction kKeyStart{{0, kKeyBmpStart}, WM_START_REQUEST};
inline constexpr KeyFunction kKeyRecord{{1, kKeyBmpRecord}, WM_NEXT_STEP};
inline constexpr KeyFunction kKeyStartTimer{{2, kKeyBmpStartTimer}, WM_START_REQUEST};
// A step that waits for the operator goes on ("Continue").
inline constexpr KeyFunction kKeyNextStep{{3, kKeyBmpNext}, WM_NEXT_STEP};
// A running step ends early, or the tap change is forced ("Next").
inline constexpr KeyFunction kKeyContinueSequence{{4, kKeyBmpContinue}, WM_CONTINUE_SEQUENCE};
// Key 2.
inline constexpr KeyFunction kKeyStop{{0, kKeyBmpStop}, WM_STOP_REQUEST};
inline constexpr KeyFunction kKeyStartMeas{{1, kKeyBmpStart}, WM_NEXT_STEP};
inline constexpr KeyFunction kKeyBreakMeas{{2, kKeyBmpBreak}, WM_NEXT_STEP};
inline constexpr KeyFunction kKeyResume{{3, kKeyBmpResume}, WM_RESUME_MEASUREMENT};
// Key 3.
inline constexpr KeyFunction kKeySelectAll{{0, kKeyBmpSelectAll}, WM_RES_TOGGLE_SELECT_ALL};
inline constexpr KeyFunction kKeySelectNone{{1, kKeyBmpSelectNone}, WM_RES_TOGGLE_SELECT_ALL};
inline constexpr KeyFunction kKeyStopOnKey3{{2, kKeyBmpStop}, WM_STOP_REQUEST};
inline constexpr KeyFunction kKeyWindingCalc{{3, kKeyBmpWindingCalc}, WM_RES_OPEN_CALC};
inline constexpr KeyFunction kKeyCleanTaps{{5, kKeyBmpCleanTaps}, WM_TC_CLEAN_TAPS};
// Keys 4 and 5.
inline constexpr KeyFunction kKeyTapDown{{0, kKeyBmpTapDown}, 0, KeyAction::TapDown};
inline constexpr KeyFunction kKeyTapUp{{0, kKeyBmpTapUp}, 0, KeyAction::TapUp};
inline constexpr KeyFunction kKeyDataSetDown{{1, kKeyBmpDataSetDown}, WM_RIS_PREV_DATASET};
inline constexpr KeyFunction kKeyDataSetUp{{1, kKeyBmpDataSetUp}, WM_RIS_NEXT_DATASET};

// The view key's face by view mode (g_nViewMode), each offering the view the key goes to. Two
// views: the default one and the result list; three: the curve besides.
inline constexpr std::array<KeyFace, 2> kTwoViews{{{1, kKeyBmpList}, {0, kKeyBmpGraphic}}};
inline constexpr std::array<KeyFace, 3> kViewsWithCurve{
    {{2, kKeyBmpCurve}, {0, kKeyBmpGraphic}, {1, kKeyBmpList}}};
// The tap changer test's curves: all phases or one.
inline constexpr std::array<KeyFace, 3> kViewsWithPhaseCurves{
    {{3, kKeyBmpCurve}, {4, kKeyBmpCurve}, {1, kKeyBmpList}}};

// A set of small numbers: soft keys 1 to 8, start-condition codes.
class SmallSet {
public:
    constexpr SmallSet() = default;
    constexpr SmallSet(std::initializer_list<int> members) {
        for (const int member : members) {
            if (!Fits(member)) {
                throw std::out_of_range("small set member");
            }
            m_bits |= static_cast<uint16_t>(1u << member);
        }
    }

    [[nodiscard]] constexpr bool Has(int member) const {
        return Fits(member) && ((m_bits >> member) & 1u) != 0;
    }

private:
    [[nodiscard]] static constexpr bool Fits(int member) { return member >= 0 && member < 16; }

    uint16_t m_bits = 0;
};

// The run state the main dialog sees when it enables the keys.
struct KeyContext {
    bool busy = false;
    // The instrument's lock (run state 1).
    bool locked = false;
    bool aborted = false;
    bool error = false;
    // The application may start now: not busy, not held by the lock, its start check ready.
    // CAppDialog::EnabledKeys sets it.
    bool ready = false;

    // A run goes on that a stop can still end.
    [[nodiscard]] constexpr bool IsStoppable() const { return busy && !aborted && !error; }
};

// Whether the instrument's lock holds the application: Start is refused with the lock's reason,
// and neither a start nor key 1 is offered while it lasts. The temperature rise watches its own
// probes and goes on.
enum class LockCheck { Yes, No };

// What keys 4 and 5 step: the tap of the tap-control winding, or the data set shown.
enum class SideKeys { Taps, DataSets };

// What key 1 needs of the definition besides a ready start: a ratio application a second winding
// to measure against, unless winding 0 goes the arbitrary-phase route.
enum class Key1Needs { Nothing, RatioPair };

// What the resume request (WM_RESUME_MEASUREMENT) does: nothing, or a start that goes on where
// the last run stopped, clearing the pause or keeping it.
enum class ResumeStart { None, PauseCleared, PauseKept };

// What the operator's stop does to the pause of the run: keeps it, or clears it, so that the
// run ends rather than waits where a break paused it.
enum class StopPause { Kept, Cleared };

// What the Setup key gives while the application runs.
enum class SetupWhileBusy { Closed, ReadOnly };

// A remote request acts through one key: when the key is enabled and shows the picture, the
// messages go out in order.
struct RemoteKeyRow {
    uint32_t request = 0;
    int key = 0;
    uint16_t bitmap = 0;
    std::array<uint32_t, 2> posts{};
};

// The remote requests of most applications: Start, Record and Stop as the keys show them.
inline constexpr RemoteKeyRow kRemoteStop{WM_REMOTE_MEAS_STOP, 2, kKeyBmpStop, {WM_STOP_REQUEST}};
inline constexpr std::array<RemoteKeyRow, 3> kCommonRemote{{
    {WM_REMOTE_MEAS_START, 1, kKeyBmpStart, {WM_REMOTE_MODE_CHANGED, WM_START_REQUEST}},
    {WM_REMOTE_MEAS_CONTINUE, 1, kKeyBmpRecord, {WM_NEXT_STEP}},
    kRemoteStop,
}};
// The applications a client can only stop.
inline constexpr std::array<RemoteKeyRow, 1> kStopOnlyRemote{{kRemoteStop}};

// Who takes a request of the application's own: the main dialog, which hands it to the active
// application (CAppDialog::OnAppRequest) and then enables the keys anew, or the application's
// dialog itself, to which the main dialog only posts it on.
enum class RequestTaker { MainDialog, AppDialog };

// A request of the application's own, which the main dialog routes by this row: it hands it on
// after the lock check where the row asks for one.
struct AppRequest {
    uint32_t message = 0;
    LockCheck lock = LockCheck::No;
    RequestTaker taker = RequestTaker::MainDialog;
};

// Key 1 records while the application measures: always.
[[nodiscard]] bool KeyRecordsAlways();

// How one application's soft keys differ from the family's: a block of its row in the family
// table (AppFamily.h). The defaults are the common case.
struct AppKeyRow {
    // Key 1 while nothing runs that it could take on.
    KeyFunction start = kKeyStart;
    // Whether key 1 records the running measurement (Record) while it measures; null: never.
    bool (*pfnRecordsByKey)() = nullptr;
    Key1Needs key1Needs = Key1Needs::Nothing;
    KeyFunction key3 = kKeyNone;
    SideKeys sideKeys = SideKeys::Taps;
    // The view key's face by view mode; empty: no view key.
    std::span<const KeyFace> views = kTwoViews;
    // The start-condition codes that count as ready.
    SmallSet readyCodes{0, 3};
    LockCheck lock = LockCheck::Yes;
    // The keys a stop, a next step, a continued sequence and a measurement error while busy
    // disable until the keys are enabled anew; a next step also refreshes their faces.
    SmallSet stopDisables{1, 2};
    SmallSet nextStepDisables;
    SmallSet continueDisables;
    SmallSet errorDisables;
    ResumeStart resume = ResumeStart::None;
    StopPause stopPause = StopPause::Kept;
    std::span<const RemoteKeyRow> remote = kCommonRemote;
    std::span<const AppRequest> requests;
    // The application's messages after which the main dialog enables its keys anew, whichever
    // application is active, and then posts them on.
    std::span<const uint32_t> keyRefreshes;
    SetupWhileBusy setupWhileBusy = SetupWhileBusy::Closed;
    // The applications whose titles name the settings together; empty: the application's own.
    std::span<const int> setupTitles;
};

// --- What the row makes of the keys: the family's answers (CAppDialog) where an application
// gives none of its own.

// What key 1..6 shows and does; `measuring`: a measurement runs that key 1 may record. A view
// mode the row lacks becomes its first view as the view key is asked.
[[nodiscard]] KeyFunction RowKeyFunction(const AppKeyRow& row, int key, bool measuring);
// The view mode the view key goes to.
[[nodiscard]] uint32_t RowNextViewMode(const AppKeyRow& row);
// Whether key `key`, showing `function`, is enabled in `context`.
[[nodiscard]] bool IsRowKeyEnabled(const AppKeyRow& row, int key, const KeyFunction& function,
                                   const KeyContext& context);
// Not busy and not held by the lock: a start could go, the start check aside.
[[nodiscard]] bool RowMayStart(const AppKeyRow& row, const KeyContext& context);

// --- The measurement error box.

// The codes whose box the applications change or that read otherwise than their cause.
inline constexpr int kMeasErrorOverVoltageProtection = 3;
inline constexpr int kMeasErrorAdcInit = 6;
inline constexpr int kMeasErrorLocked = 7;

// One row of advice: its text (0: a blank gap between two groups) and whether the operator can
// apply it (the others are headings, in bold).
struct AdviceRow {
    unsigned text = 0;
    bool applicable = false;
};

// The choice the box gives for the Apply button of advice row `row` (0..5).
[[nodiscard]] constexpr int AdviceChoice(int row) {
    return 10 * (row + 1);
}

// What the box says about a measurement error, and the advice it offers; without advice it is a
// plain error box.
struct MeasErrorAdvice {
    std::wstring text;
    std::vector<AdviceRow> rows;
};

// The cause of error `code` in the frame text ("Measurement Error !" and the cause).
[[nodiscard]] std::wstring FramedMeasError(std::wstring_view cause);
// The box of any application that adds no advice of its own.
[[nodiscard]] MeasErrorAdvice CommonMeasErrorAdvice(int code);
