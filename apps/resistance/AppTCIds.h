#pragma once

#include <array>

// The ids of the tap changer test screen's controls (dialog 12000; its frame's ids are
// resources::kTCFrame), for the dialog and for whatever drives it.
namespace tc_ids {

inline constexpr int kGraph = 12021;
// The curve shown (resistance, current, both) and the zoom mode's button.
inline constexpr int kCurveChoice = 12022;
inline constexpr int kZoom = 12027;
// The result list and its column titles.
inline constexpr int kList = 12023;
inline constexpr int kListTitles = 12024;
inline constexpr int kRecording = 12007;
// The test current and the values of the capture, each with its symbol.
inline constexpr std::array<int, 4> kValues{12008, 12009, 12010, 12011};
inline constexpr std::array<int, 4> kSymbols{12012, 12013, 12014, 12015};
inline constexpr int kCurrentCaption = 12042;
// The tap change shown: the step buttons, the taps on either side and the arrow between them.
inline constexpr int kStepUp = 12016;
inline constexpr int kStepDown = 12017;
inline constexpr int kLowerTap = 12018;
inline constexpr int kUpperTap = 12019;
inline constexpr int kArrow = 12020;
inline constexpr int kPhaseText = 12026;
inline constexpr int kNotAvailable = 12038;
// The temperatures: the symbol, the reference and the actual one.
inline constexpr int kTempSymbol = 12039;
inline constexpr int kRefTemp = 12040;
inline constexpr int kActTemp = 12041;

// The zoom buttons: the X row, left to right, then the Y column, top to bottom.
enum TcZoomButton {
    TC_ZOOM_X_BACK = 12028,
    TC_ZOOM_X_OUT = 12029,
    TC_ZOOM_X_AUTO = 12030,
    TC_ZOOM_X_IN = 12031,
    TC_ZOOM_X_ON = 12032,
    TC_ZOOM_Y_UP = 12033,
    TC_ZOOM_Y_IN = 12034,
    TC_ZOOM_Y_AUTO = 12035,
    TC_ZOOM_Y_OUT = 12036,
    TC_ZOOM_Y_DOWN = 12037,
};
inline constexpr int kFirstZoomButton = TC_ZOOM_X_BACK;
inline constexpr int kLastZoomButton = TC_ZOOM_Y_DOWN;

}  // namespace tc_ids
