// The service window's hardware monitor page: the three power sections (PS1a, PS1b, PS2a) on
// the left, the four acquisition channels (U1, U2, I1, I2) beside them, the general and alarm
// flags, the core's state and the scope capture below. Larger than the window's small sizes;
// the window's Left, Right, Up, Down and Home buttons scroll it. The labels take ids after the
// last value field, in the order they are laid out.
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/resources/DialogTemplate.h"
#include "resources/dialogs/ServiceIds.h"

namespace resources {

namespace {

namespace ids = service;

constexpr uint32_t kD22500Shown = ui::style::kChild | ui::style::kVisible;
constexpr uint32_t kLabel =
    kD22500Shown | ui::StaticStyle::kLeftNoWordWrap | ui::StaticStyle::kNoPrefix;
constexpr uint32_t kField = kD22500Shown | ui::StaticStyle::kRight | ui::StaticStyle::kCenterImage |
                            ui::StaticStyle::kNoPrefix;
// kCheckBox, unlike the auto style, does not toggle on a click: the mark changes when code sets
// it, which suits a flag that shows a state.
constexpr uint32_t kCheck = kD22500Shown | ui::ButtonStyle::kCheckBox;
constexpr uint32_t kD22500Button = kD22500Shown | ui::ButtonStyle::kPushButton;

// The 38 labels take 22627 to 22664 in the order Build() adds them, so an added label renumbers
// those after it, and no other control of the page may use an id in that range.
constexpr int kFirstLabelId = 22627;
constexpr int kRowHeight = 19;
constexpr int kTop = 22;
constexpr int kSupplyX = 78;
constexpr int kSupplyWidth = 64;
constexpr int kChannelLabelX = 288;
constexpr int kChannelX = 348;
constexpr int kChannelWidth = 76;
// The twelve supply rows end at RowY(11) + 19 = 250, which leaves 8 above the flags; a thirteenth
// row would run into them.
constexpr int kFlagsTop = 258;

constexpr int RowY(int row) {
    return kTop + row * kRowHeight;
}

// Collects the controls in a fixed array while Build() runs at compile time, so the template needs
// no allocation and no start-up code. Add() appends, Label() and Field() choose the style for it,
// and Controls() hands out the filled part.
class Builder {
public:
    constexpr void Add(int id, std::string_view className, uint32_t style, std::wstring_view text,
                       int x, int y, int width) {
        // at() is checked: a control beyond the array's 180 would throw, which constant evaluation
        // cannot do, so the build stops instead. The rectangle wants right and bottom edges, hence
        // x + width and y + kRowHeight.
        m_controls.at(m_count++) = {id, className, style,
                                    0,  text,      {x, y, x + width, y + kRowHeight}};
    }
    constexpr void Label(std::wstring_view text, int x, int y, int width) {
        Add(m_nextLabel++, "Static", kLabel, text, x, y, width);
    }
    constexpr void Field(int id, int x, int y, int width) {
        Add(id, "Static", kField, L"", x, y, width);
    }
    // The span points into this object's own array, so the Builder must outlive whatever keeps the
    // span. It stops at m_count and leaves out the unused entries.
    [[nodiscard]] constexpr std::span<const ui::ControlTemplate> Controls() const {
        return {m_controls.data(), m_count};
    }

    std::array<ui::ControlTemplate, 180> m_controls{};
    std::size_t m_count = 0;
    int m_nextLabel = kFirstLabelId;
};

constexpr std::array<std::wstring_view, 3> kSupplyColumns = {L"PS1a", L"PS1b", L"PS2a"};
// The order is tied to Build(): rows 0, 3 and 6 begin the kActual, kSetting and kMonitor tables,
// and row 11 holds the check boxes.
constexpr std::array<std::wstring_view, 12> kSupplyRows = {
    L"U_Act",  L"U_Ref",  L"I_Act",  L"U_Charge", L"U_Disch.", L"I",
    L"+3.15V", L"-2.00V", L"+12.0V", L"-12.0V",   L"Cooler",   L"ADC OK"};
constexpr std::array<std::wstring_view, 4> kChannelColumns = {L"U1", L"U2", L"I1", L"I2"};
constexpr std::array<std::wstring_view, 6> kChannelRows = {L"DC",  L"ACRMS",  L"DC Cy",
                                                           L"n/a", L"Sample", L"Range"};
constexpr std::array<std::wstring_view, 5> kGeneralTexts = {L"FPGA Rdy", L"Main PS1", L"Main PS2",
                                                            L"Fan Case", L"Fan Cooler"};
constexpr std::array<std::wstring_view, 5> kAlarmTexts = {
    L"Meas. OVP", L"Supply Fail", L"Cooler OTP", L"Supply OCP", L"Emerg. Btn"};

constexpr Builder Build() {
    Builder b;
    for (int col = 0; col < 3; ++col) {
        b.Label(kSupplyColumns[col], kSupplyX + col * kSupplyWidth + 20, 4, kSupplyWidth - 20);
    }
    for (int row = 0; row < 12; ++row) {
        b.Label(kSupplyRows[row], 4, RowY(row), kSupplyX - 6);
    }
    // Generic, so that one body serves tables with different numbers of rows; first is the grid
    // row of the table's first entry. Column 2 of row 3 lands at x 78 + 2 * 64 = 206, y 22 + 3 *
    // 19 = 79.
    const auto supplyRows = [&b](const auto& rows, int first) {
        for (std::size_t row = 0; row < rows.size(); ++row) {
            for (int col = 0; col < 3; ++col) {
                b.Field(rows[row][col], kSupplyX + col * kSupplyWidth,
                        RowY(first + static_cast<int>(row)), kSupplyWidth - 4);
            }
        }
    };
    supplyRows(ids::kActual, 0);
    supplyRows(ids::kSetting, 3);
    supplyRows(ids::kMonitor, 6);
    for (int col = 0; col < 3; ++col) {
        b.Add(ids::kAdcOk[col], "Button", kCheck, L"", kSupplyX + col * kSupplyWidth + 40, RowY(11),
              18);
    }

    for (int col = 0; col < 4; ++col) {
        b.Label(kChannelColumns[col], kChannelX + col * kChannelWidth + 50, 4, kChannelWidth - 50);
    }
    for (int row = 0; row < 6; ++row) {
        b.Label(kChannelRows[row], kChannelLabelX, RowY(row), kChannelX - kChannelLabelX - 4);
    }
    // The parameter ids hides the namespace alias of the same name inside the body, so ids[col]
    // reads the row that was passed in.
    const auto channelRow = [&b](const ids::ChannelRow& ids, int row) {
        for (int col = 0; col < 4; ++col) {
            b.Field(ids[col], kChannelX + col * kChannelWidth, RowY(row), kChannelWidth - 4);
        }
    };
    // The first four channel rows come from one table; the samples and ranges have tables of their
    // own and fill rows 4 and 5.
    for (int row = 0; row < 4; ++row) {
        channelRow(ids::kChannel[row], row);
    }
    channelRow(ids::kSamples, 4);
    channelRow(ids::kRanges, 5);
    b.Add(ids::kAutoRange, "Button", kCheck, L"Auto-Range", kChannelLabelX, RowY(6), 110);
    b.Label(L"Filter", kChannelLabelX, RowY(7), 56);
    b.Field(ids::kFilter, kChannelX, RowY(7), kChannelWidth - 4);
    b.Label(L"State", kChannelLabelX, RowY(8), 56);
    b.Field(ids::kAcqState, kChannelX, RowY(8), kChannelWidth - 4);

    b.Label(L"General", 4, kFlagsTop, 100);
    for (int row = 0; row < 5; ++row) {
        b.Add(ids::kGeneral[row], "Button", kCheck, kGeneralTexts[row], 4,
              kFlagsTop + (row + 1) * kRowHeight, 110);
    }
    b.Label(L"Alarms", 130, kFlagsTop, 100);
    // An alarm has one text and two check boxes, at x 216 and 238, with separate ids from the two
    // entries of its kAlarms row.
    for (int row = 0; row < 5; ++row) {
        const int y = kFlagsTop + (row + 1) * kRowHeight;
        b.Label(kAlarmTexts[row], 130, y, 84);
        b.Add(ids::kAlarms[row][0], "Button", kCheck, L"", 216, y, 18);
        b.Add(ids::kAlarms[row][1], "Button", kCheck, L"", 238, y, 18);
    }

    b.Label(L"Core State", kChannelLabelX, kFlagsTop, 76);
    b.Field(ids::kCoreState, kChannelLabelX + 80, kFlagsTop, 60);
    b.Label(L"Error", kChannelLabelX, kFlagsTop + kRowHeight, 76);
    b.Field(ids::kCoreError, kChannelLabelX + 80, kFlagsTop + kRowHeight, 60);
    b.Label(L"Captured", kChannelLabelX, kFlagsTop + 2 * kRowHeight, 76);
    b.Field(ids::kCaptureFinished, kChannelLabelX + 80, kFlagsTop + 2 * kRowHeight, 60);
    b.Label(L"Scope File", kChannelLabelX, kFlagsTop + 3 * kRowHeight, 76);
    b.Field(ids::kScopeCounter, kChannelLabelX + 80, kFlagsTop + 3 * kRowHeight, 60);
    // Level with the last General and Alarms row: 258 + 5 * 19 = 353, so the buttons end at 372,
    // inside the page height of 380.
    const int buttonsY = kFlagsTop + 5 * kRowHeight;
    b.Add(ids::kCaptureStart, "Button", kD22500Button, L"Capture Start", kChannelLabelX, buttonsY,
          100);
    b.Add(ids::kCaptureSave, "Button", kD22500Button, L"Capture Save", kChannelLabelX + 106,
          buttonsY, 100);
    b.Add(ids::kExportRatio, "Button", kD22500Button, L"Export Ratio", kChannelLabelX + 212,
          buttonsY, 100);
    return b;
}

// Must stay a namespace-scope object: the dialog template takes a span into its array, which would
// dangle if Build() were called there on a temporary.
constexpr Builder kBuilt = Build();

}  // namespace

extern const ui::DialogTemplate kDialog22500;
constinit const ui::DialogTemplate kDialog22500{
    22500, ui::style::kChild, 0, {0, 0, 670, 380}, L"Hw Monitor", kBuilt.Controls()};

}  // namespace resources
