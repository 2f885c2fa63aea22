#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/ui/base/Geometry.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace resources {

// The styles and the placing the application dialogs' templates share.
namespace app_style {

inline constexpr uint32_t kShown = ui::style::kChild | ui::style::kVisible;
inline constexpr uint32_t kList =
    ui::style::kChild | ui::ListViewStyle::kReport | ui::ListViewStyle::kSingleSel;
inline constexpr uint32_t kPicture = ui::StaticStyle::kBitmap;
inline constexpr uint32_t kLeft = ui::StaticStyle::kLeftNoWordWrap | ui::StaticStyle::kNoPrefix;
inline constexpr uint32_t kCentred =
    ui::StaticStyle::kCenter | ui::StaticStyle::kCenterImage | ui::StaticStyle::kNoPrefix;

// x, y, width, height as the screen is laid out.
constexpr ui::Rect At(int x, int y, int width, int height) {
    return {x, y, x + width, y + height};
}

}  // namespace app_style

// The frame every measurement application's dialog shares: the dialog itself, a child of the
// main dialog below its top bar and left of its soft keys, and the controls of its status line:
// the "SAFE" picture and label (shown while no current can flow), the clock picture with the
// elapsed time of the run, the state text, and at the bottom the alarm label that shows the lock
// reason or the start hint. The resistance and heat-run dialogs add a label for the measurement
// error. The dialog templates and the application dialogs both take the ids from here.
struct AppFrameIds {
    int nDialog = 0;
    std::wstring_view title;
    int nSafePicture = 0;
    int nSafeLabel = 0;
    int nClockPicture = 0;
    int nElapsed = 0;
    int nState = 0;
    int nAlarm = 0;
    // 0: the dialog has no error label.
    int nError = 0;
    ui::Rect stateRect{320, 10, 530, 32};
};

// Inside the main dialog: x 0, y 50, 679 x 380.
inline constexpr ui::Rect kAppFrameRect{0, 50, 679, 430};
inline constexpr uint32_t kAppFrameStyle = ui::style::kChild;

inline constexpr uint16_t kSafeBitmap = 2285;
inline constexpr uint16_t kClockBitmap = 2284;

// In the order of the application ids.
inline constexpr AppFrameIds kResFrame{
    11000, L"Resistance Measurement", 11007, 11010, 11008, 11012, 11011, 11043, 11050};
inline constexpr AppFrameIds kRisFrame{
    17000, L"Temperature Rise", 17001, 17002, 17003, 17004, 17005, 17006, 0, {320, 10, 670, 32}};
inline constexpr AppFrameIds kHRFrame{
    15000, L"Cooling Curve", 15007, 15010, 15008, 15012, 15011, 15035, 15036};
// The demagnetisation's state label is its title label: "Standby ...", and what the run does as
// a whole; the status label below it (14004) tells the steps.
inline constexpr AppFrameIds kDemFrame{14000, L"Demagnetisation", 14001, 14002, 14025, 14006, 14003,
                                       14024};
inline constexpr AppFrameIds kVGDFrame{
    16000, L"Vector Group Detection", 16001, 16002, 16003, 16004, 16005, 16008};
inline constexpr AppFrameIds kTRFrame{
    13000, L"Turns Ratio Measurement", 13047, 13048, 13046, 13049, 13015, 13057};
inline constexpr AppFrameIds kMBFrame{18000, L"Magnetic Balance", 18001, 18002, 18003, 18004, 18005,
                                      18006};
inline constexpr AppFrameIds kTCFrame{12000, L"Tap Changer Test", 12001, 12002, 12003, 12004, 12005,
                                      12006};
inline constexpr AppFrameIds kSCIFrame{19000, L"Short Circuit Impedance Measurement",
                                       19001, 19002,
                                       19003, 19004,
                                       19005, 19009,
                                       0,     {320, 10, 510, 32}};

[[nodiscard]] constexpr size_t AppFrameControlCount(const AppFrameIds& ids) {
    return ids.nError != 0 ? 7 : 6;
}

// The frame's controls of a template, from the top of the z-order down: the alarm label lies
// above whatever the application puts at the bottom of its screen, and starts hidden.
template <const AppFrameIds& kIds>
[[nodiscard]] constexpr auto AppFrameControls() {
    // The frame's styles by their namespace: a batch of dialog sources may define its own kShown
    // before this is read.
    using app_style::kShown, app_style::kLeft, app_style::kPicture;
    std::array<ui::ControlTemplate, AppFrameControlCount(kIds)> controls{{
        {kIds.nAlarm, "Static", ui::style::kChild | kLeft, 0, L"", {5, 356, 674, 380}},
        {kIds.nSafePicture, "Static", kShown | kPicture, 0, L"2285", {5, 2, 45, 40}},
        {kIds.nSafeLabel, "Static", kShown | kLeft, 0, L"SAFE", {45, 10, 145, 32}},
        {kIds.nClockPicture, "Static", kShown | kPicture, 0, L"2284", {145, 2, 185, 40}},
        {kIds.nElapsed, "Static", kShown | kLeft, 0, L"00:00:00", {185, 10, 320, 32}},
        {kIds.nState, "Static", kShown | kLeft, 0, L"", kIds.stateRect},
    }};
    if constexpr (AppFrameControlCount(kIds) == 7) {
        controls[6] = {kIds.nError, "Static", kShown | kLeft, 0, L"", {320, 32, 530, 54}};
    }
    return controls;
}

// Two lists of controls as one, the first on top.
template <size_t N, size_t M>
[[nodiscard]] constexpr std::array<ui::ControlTemplate, N + M> JoinControls(
    const std::array<ui::ControlTemplate, N>& top,
    const std::array<ui::ControlTemplate, M>& below) {
    std::array<ui::ControlTemplate, N + M> joined{};
    for (size_t i = 0; i < N; ++i) {
        joined[i] = top[i];
    }
    for (size_t i = 0; i < M; ++i) {
        joined[N + i] = below[i];
    }
    return joined;
}

// An application's dialog: hidden (the main dialog shows the active one), without caption,
// at the frame's place; the controls must outlive it.
[[nodiscard]] constexpr ui::DialogTemplate AppFrameTemplate(
    const AppFrameIds& ids, std::span<const ui::ControlTemplate> controls) {
    return {ids.nDialog, kAppFrameStyle, 0, kAppFrameRect, ids.title, controls};
}

}  // namespace resources
