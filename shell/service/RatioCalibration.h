#pragma once

#include <optional>
#include <string>

class CDutData;
class CMeasDataTR;
class CRatioCorrections;

// The turns ratio calibration of the service page: a reference transformer measured winding 1
// against winding 2 over the 37 taps of winding 2, phase 0 of each, gives per tap the
// difference of the secondary voltage at 90 V primary, nominal minus measured, and the phase;
// they are added to the amplitude and phase corrections of ranges 0, 2 and 3 (range 1 stays),
// each point taking the tap its voltage belongs to. The used records then hold the nominal
// ratio and phase 0, so that a second calibration adds nothing.
//
// A missing tap, or a value that is no number, or a zero the calculation divides by, refuses
// the whole calibration: nothing changes, and the reason comes back. Nothing on success.
[[nodiscard]] std::optional<std::wstring> CalibrateTurnsRatio(const CDutData& dut,
                                                              CMeasDataTR& results,
                                                              CRatioCorrections& corrections);

inline constexpr int kCalibrationTaps = 37;
