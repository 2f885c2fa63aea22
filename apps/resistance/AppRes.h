#pragma once

#include "apps/family/AppDialog.h"

// The winding resistance application (id 0, dialog 11000): the windings of the definition,
// phase by phase, in automated mode, or up to three resistors by hand in classic mode.
class CAppRes final : public CAppDialog {
public:
    explicit CAppRes(ui::WindowSystem& system);

    // 1 no phase selected (automated), 2 a selected winding with a tap changer has no actual
    // tap (single tap), 3 the store lacks room for the measurements of the run.
    int CheckStartConditions() override;
    // Whether soft key 3 selects all phases (true) or none.
    [[nodiscard]] bool HasUnselectedPhases() const;

    // Key 3 selects all phases or none in automated mode, and opens the winding calculation
    // from the list.
    [[nodiscard]] KeyFunction FunctionOfKey(int key) const override;
    [[nodiscard]] bool IsKeyEnabled(int key, const KeyContext& context) const override;
    // The next tap of a sequence, as a start that keeps the pause.
    void OnAppRequest(uint32_t message) override;
    // An over-voltage protection or a current too high offers to change the settings that
    // cause it.
    [[nodiscard]] MeasErrorAdvice AdviseMeasError(int code) const override;
    bool ApplyErrorAdvice(int code, int choice) override;
};
