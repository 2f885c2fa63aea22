#pragma once

#include "apps/family/AppDialog.h"

// The heat run (cooling curve) application (id 2, dialog 15000): the winding resistance over
// time from a timer start on. Its UI state word lives in its result store, where the main
// dialog and the remote control read it.
class CAppHR final : public CAppDialog {
public:
    explicit CAppHR(ui::WindowSystem& system);

    // As the resistance application's, with series a run continues counted as room, and 4 when
    // a test current lies above what the instrument gives (the start is allowed, reduced).
    int CheckStartConditions() override;
    [[nodiscard]] int GetUiState() const override;
    // A measurement is in progress: soft key 2 breaks it (Break Meas) instead of starting one.
    [[nodiscard]] bool IsCoolingActive() const;

    // Key 2 starts a measurement of the running cooling curve or breaks it.
    [[nodiscard]] KeyFunction FunctionOfKey(int key) const override;
    [[nodiscard]] bool IsKeyEnabled(int key, const KeyContext& context) const override;
    // A stop also ends the pause between two measurements.
    void OnStopRequested() override;

protected:
    void SetUiState(int state) override;
};
