#pragma once

#include <array>

// The control ids of the service window's pages that both the templates and the pages use.
namespace resources::service {

// The service window 22400.
inline constexpr int kTabs = 22401;
inline constexpr int kResize = 22402;
inline constexpr int kHide = 22403;
// The five page buttons: Clear/Left, Save/Right, Up, Export/Down, Home.
inline constexpr std::array<int, 5> kPageButtons = {22404, 22405, 22406, 22407, 22408};

// The log page 22450.
inline constexpr int kLogList = 22451;

// The hardware monitor page 22500: value fields by row, columns PS1a, PS1b, PS2a.
using SupplyRow = std::array<int, 3>;
inline constexpr std::array<SupplyRow, 3> kActual = {
    SupplyRow{22519, 22520, 22521}, SupplyRow{22522, 22523, 22524}, SupplyRow{22525, 22528, 22529}};
inline constexpr std::array<SupplyRow, 3> kSetting = {
    SupplyRow{22530, 22531, 22532}, SupplyRow{22533, 22534, 22535}, SupplyRow{22536, 22537, 22538}};
inline constexpr std::array<SupplyRow, 5> kMonitor = {
    SupplyRow{22539, 22545, 22544}, SupplyRow{22540, 22546, 22550}, SupplyRow{22541, 22547, 22551},
    SupplyRow{22542, 22548, 22552}, SupplyRow{22543, 22549, 22553}};
// Check boxes.
inline constexpr SupplyRow kAdcOk = {22554, 22555, 22556};

// Columns U1, U2, I1, I2.
using ChannelRow = std::array<int, 4>;
inline constexpr std::array<ChannelRow, 4> kChannel = {
    ChannelRow{22590, 22591, 22592, 22594}, ChannelRow{22611, 22612, 22613, 22614},
    ChannelRow{22616, 22617, 22618, 22619}, ChannelRow{22621, 22622, 22623, 22624}};
inline constexpr ChannelRow kSamples = {22596, 22597, 22598, 22599};
inline constexpr ChannelRow kRanges = {22601, 22602, 22603, 22604};
inline constexpr int kAutoRange = 22605;
inline constexpr int kFilter = 22607;
inline constexpr int kAcqState = 22609;

// Check boxes: FPGA Rdy, Main PS1, Main PS2, Fan Case, Fan Cooler.
inline constexpr std::array<int, 5> kGeneral = {22557, 22559, 22561, 22563, 22565};
// Check box pairs: Meas. OVP, Supply Fail, Cooler OTP, Supply OCP, Emerg. Btn.
using AlarmPair = std::array<int, 2>;
inline constexpr std::array<AlarmPair, 5> kAlarms = {
    AlarmPair{22567, 22576}, AlarmPair{22569, 22577}, AlarmPair{22571, 22578},
    AlarmPair{22573, 22579}, AlarmPair{22575, 22580}};
inline constexpr int kCoreState = 22582;
inline constexpr int kCoreError = 22584;
inline constexpr int kCaptureFinished = 22625;
inline constexpr int kScopeCounter = 22626;
inline constexpr int kCaptureStart = 1355;
inline constexpr int kCaptureSave = 1356;
inline constexpr int kExportRatio = 1357;

// The service page 24100.
inline constexpr int kCode = 24101;
inline constexpr int kUnlock = 24102;
inline constexpr int kCalibrate = 24103;
inline constexpr int kSaveIni = 24104;
inline constexpr int kRatioGroup = 24105;
inline constexpr int kCalibratedMark = 24106;
inline constexpr int kSavedMark = 24107;
inline constexpr int kFactoryReset = 24108;
inline constexpr int kTouchCalibration = 24109;
inline constexpr int kSaveRegistry = 24110;
inline constexpr int kSetRegistryKeys = 24111;
inline constexpr int kEnumFonts = 24112;
inline constexpr int kKeyboardInput = 24113;

}  // namespace resources::service
