#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "instrument/ScopeCapture.h"
#include "instrument/TempSensors.h"

class CAdcEngine;
class CConfigIni;
class CSafetyMonitor;

// The values the acquisition publishes while it measures, taken together at one moment: what the
// screens and the remote control show of a run. The hardware thread writes them; each is taken
// whole (an atomic), never half-written.
struct LiveReadings {
    static constexpr int kResistances = 4;
    static constexpr int kVoltages = 4;
    static constexpr int kCurrents = 2;

    // The live resistances R0 to R3 and the flags of their histories: stable, and settled
    // (stable or rising, as a winding warmed from outside reads), with the number of the
    // judgement they belong to (counted up at every clear of the histories and at the start of
    // every measuring phase).
    std::array<float, kResistances> resistance{};
    std::array<bool, kResistances> stable{};
    std::array<bool, kResistances> settled{};
    uint32_t judgement = 0;
    // The published voltages V0 to V3 and the selected currents Ia and Ib.
    std::array<float, kVoltages> voltage{};
    std::array<float, kCurrents> current{};
    // The live resistance readings published so far.
    uint32_t count = 0;
    // A demagnetisation's reference flux (the amplitude of its full reversal), residual flux,
    // saturation current and winding resistance.
    float referenceFlux = 0.0f;
    float flux = 0.0f;
    float saturationCurrent = 0.0f;
    float demagResistance = 0.0f;
};

// Every temperature channel (the instrument's own, then each external group's) and which
// external groups answer.
struct TempReadings {
    std::array<CTempChannel, CTempSensors::CHANNEL_COUNT> channel{};
    std::array<bool, CTempSensors::GROUP_COUNT> groupPresent{};
};

// A tap change's capture: the two voltages and the selected test current.
using CaptureTraces = std::array<std::array<float, CScopeCapture::kPoints>, 3>;

// What the device information shows: the calibration date, the serial number, the hardware id,
// the hardware version and the board's revision.
struct DeviceInfo {
    int calibYear = 0;
    int calibMonth = 0;
    int calibDay = 0;
    std::wstring serial;
    std::array<uint8_t, 8> hardwareId{};
    int hardwareVersion = 0;
    int boardRevision = 0;
    // The calibration passed its checks when it loaded; nothing is measured on one that did not.
    bool calibrationValid = false;
    // The calibration file's device path, for the message that names it, and the values of it
    // that were refused: outside their ranges or not read.
    std::wstring calibrationPath;
    std::vector<std::wstring> calibrationRefused;
};

[[nodiscard]] LiveReadings ReadLiveReadings(const CAdcEngine& adc);
[[nodiscard]] TempReadings ReadTempReadings(const CTempSensors& sensors);
// The capture's voltages and the test current of the first selected current (a tap-changer run
// feeds it through the second line alone).
[[nodiscard]] CaptureTraces ReadCaptureTraces(const CAdcEngine& adc);
[[nodiscard]] DeviceInfo ReadDeviceInfo(const CConfigIni& config, const CSafetyMonitor& safety);
