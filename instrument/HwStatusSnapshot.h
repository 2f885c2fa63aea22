#pragma once

#include <array>
#include <cstdint>

class CAdcEngine;
class CMainSupply;
class CSafetyMonitor;

// The measuring hardware at one moment, as the service window's hardware monitor shows it:
// the three power sections PS1a, PS1b and PS2a (columns), the acquisition channels U1, U2, I1
// and I2 (columns), the general status and alarm flags, and the core's state and error. Bytes
// are flags (0 or 1) unless stated.
struct CHwStatusSnapshot {
    static constexpr int SUPPLIES = 3;
    static constexpr int CHANNELS = 4;

    // Rows of afActual and afSetting.
    enum SupplyRow : int { ROW_U_CHARGE = 0, ROW_U_DISCHARGE = 1, ROW_CURRENT = 2 };
    // Rows of afMonitor: the four supply rails in volts, then the cooler in degrees Celsius.
    enum MonitorRow : int {
        ROW_P3V15 = 0,
        ROW_M2V00 = 1,
        ROW_P12V = 2,
        ROW_M12V = 3,
        ROW_COOLER = 4,
        MONITOR_ROWS = 5
    };
    // Rows of afChannel: the 10 ms value, the AC RMS value, the mean over the averaging
    // cycle, and the mean absolute deviation (absolute value for I2).
    enum ChannelRow : int { ROW_DC = 0, ROW_AC_RMS = 1, ROW_DC_CYCLE = 2, ROW_FURTHER = 3 };
    // abGeneral.
    enum General : int {
        GEN_FPGA_READY = 0,
        GEN_MAIN_PS1 = 1,
        GEN_MAIN_PS2 = 2,
        GEN_FAN_CASE = 3,
        GEN_FAN_COOLER = 4,
        GENERAL_FLAGS = 5
    };
    // Rows of abAlarm; the first flag of a row is the alarm as it stands now, the second its
    // latch (for the emergency button: the interlock line it opens).
    enum Alarm : int {
        ALARM_OVP = 0,
        ALARM_SUPPLY_FAIL = 1,
        ALARM_COOLER_OTP = 2,
        ALARM_SUPPLY_OCP = 3,
        ALARM_EMERGENCY = 4,
        ALARMS = 5
    };

    // Actual values (readings): voltages a and b in volts, current in amperes.
    std::array<std::array<float, SUPPLIES>, 3> afActual{};
    // Settings: voltages a and b in volts, current in amperes.
    std::array<std::array<float, SUPPLIES>, 3> afSetting{};
    std::array<std::array<float, SUPPLIES>, MONITOR_ROWS> afMonitor{};
    // The three converter-status bits of the safety board, one per power section.
    std::array<uint8_t, SUPPLIES> abAdcOk{};
    std::array<std::array<float, CHANNELS>, 4> afChannel{};
    // Samples each channel had ready at the last read.
    std::array<uint16_t, CHANNELS> anSamples{};
    std::array<uint8_t, CHANNELS> abRange{};
    uint8_t bAutoRange = 0;
    // The first smoothing shift, and the command the acquisition engine runs.
    int32_t nFilter = 0;
    int32_t nAcqState = 0;
    std::array<uint8_t, GENERAL_FLAGS> abGeneral{};
    std::array<std::array<uint8_t, 2>, ALARMS> abAlarm{};
    // The core's status code and error bits.
    int32_t nCoreState = 0;
    int32_t nCoreError = 0;
};

// Fills the snapshot from the components. Hardware thread: the supply's values and the module
// readings belong to it.
void FillHwStatusSnapshot(CHwStatusSnapshot& snapshot, const CAdcEngine& adc,
                          const CMainSupply& supply, const CSafetyMonitor& safety, int coreState,
                          int coreError);
