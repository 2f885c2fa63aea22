#pragma once

#include <cstdint>

#include "apps/family/AppDialog.h"

// The tap changer test application (id 7, dialog 12000): the resistance before and after each
// switching of the on-load tap changer over a tap range, and a capture of the change itself.
// Its UI states go beyond the family's: 6 measuring with the static values recorded, 7 waiting
// for the tap change, 8 the change captured, 9 discharging.
class CAppTC final : public CAppDialog {
public:
    explicit CAppTC(ui::WindowSystem& system);

    // 1 the configuration does not allow the test, 2 the tap range, the direction or the phase
    // is not defined, 3 the missing transitions do not fit (which keeps Start off here).
    int CheckStartConditions() override;
    // The static values wait to be recorded (Start records them).
    [[nodiscard]] bool IsMeasuring() const override;
    // The instrument waits for the operator's tap change (Start forces the capture).
    [[nodiscard]] bool IsWaitingForTapChange() const;
    // The last run ended before its sequence was complete and can be resumed.
    [[nodiscard]] bool IsResumable() const { return m_bResumable != 0; }
    // Whether the next start resumes the stored sequence position.
    void SetSequenceStopFlag(bool resume);
    void SetCleaningTaps(bool cleaning) { m_bCleaningTaps = cleaning ? 1 : 0; }
    [[nodiscard]] bool IsCleaningTaps() const { return m_bCleaningTaps != 0; }
    // The instrument operates a tap changer of at least two taps on the tap-control winding.
    [[nodiscard]] bool IsTapChangerAvailable() const;

    // Key 1 forces the tap change the instrument waits for, key 2 resumes an unfinished run.
    [[nodiscard]] KeyFunction FunctionOfKey(int key) const override;
    // Nothing starts while the taps are cleaned.
    [[nodiscard]] bool IsKeyEnabled(int key, const KeyContext& context) const override;
    // The clean-taps key.
    void OnAppRequest(uint32_t message) override;

protected:
    // A start begins the sequence anew, a resume goes on from the stored position.
    void MarkResume(bool resume) override { SetSequenceStopFlag(resume); }

private:
    uint8_t m_bResumable = 0;
    uint8_t m_bCleaningTaps = 0;
};
