#pragma once

// The nine measurement applications by id: the active application (g_nActiveApp), the result
// stores' sections in a test file, the data-present flags of the measurement status and the
// remote control all count them so.
enum AppId : int {
    APP_RES = 0,  // winding resistance
    APP_RIS = 1,  // temperature rise
    APP_HR = 2,   // heat run (cooling curve)
    APP_DEM = 3,  // demagnetisation
    APP_VGD = 4,  // vector group detection
    APP_TR = 5,   // turns ratio
    APP_MB = 6,   // magnetic balance
    APP_TC = 7,   // tap changer test
    APP_SCI = 8,  // short-circuit impedance
};

inline constexpr int APP_COUNT = 9;

[[nodiscard]] constexpr bool IsAppId(int app) {
    return app >= 0 && app < APP_COUNT;
}
