#pragma once

#include <string_view>

class CRatioCorrections;

// What the service window does with the instrument's hardware parts: a capture of the scope that
// it starts and saves by hand, the acquisition's filter shift around it, the turns ratio
// corrections it calibrates, and the calibration file it saves. User-interface thread.
class IServiceCore {
public:
    virtual ~IServiceCore() = default;

    // The filter shifts of the acquisition's two filter stages; the first of them.
    virtual void SetFilterShifts(int first, int second) = 0;
    [[nodiscard]] virtual int GetFilterShift() const = 0;
    // Clears the capture's finished flag, sets its trigger (source channel, pretrigger, band mode
    // and band), arms it on the voltages and the currents and forces the trigger.
    virtual void StartCapture(int triggerChannel, float pretrigger, int bandMode, float band) = 0;
    [[nodiscard]] virtual bool IsCaptureFinished() const = 0;
    // The two voltages and the two currents of the capture into a file; false when it was not
    // written.
    [[nodiscard]] virtual bool WriteCapture(std::wstring_view path) = 0;

    [[nodiscard]] virtual CRatioCorrections& GetRatioCorrections() = 0;
    // The calibration tables into the calibration file's values and the file saved; false when
    // either failed.
    [[nodiscard]] virtual bool SaveCalibration() = 0;
};
