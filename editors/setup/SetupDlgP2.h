#pragma once

#include "editors/setup/SetupP2Ids.h"
#include "editors/setup/SetupPages.h"

// The page Data: what happens to measured values - automatic or manual recording, the
// stability criterion of a resistance reading, overwrite or append, the cooling curve and the
// averaged temperatures of the heat run and temperature rise, the turns-ratio print and display
// options, and for the tap changer the static part of its test.
class CSetupDlgP2 final : public CSetupPage {
public:
    static constexpr int kDialogId = setup_p2_ids::kDialog;

    CSetupDlgP2(ui::WindowSystem& system, CSetupDlg& owner);

    void LoadFromData() override;
    void StoreToData() override;
    void ResetControls() override;
    intptr_t OnNewTest(uintptr_t wParam, intptr_t lParam) override;
    void SetReadOnly() override;

protected:
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;
    ui::CtlColor OnCtlColor(ui::Dc& dc, ui::Window& control) override;

private:
    void LayoutControls();
    void LoadRecording(uint8_t automatic);
    void LoadStorage(uint8_t overwrite);
    void LoadResolution(float resolution);
    [[nodiscard]] float StoredResolution() const;
    void ShowMeasMode(bool threePhase);
    void EditStabilityThreshold();
    void UpdateStorageControls();
};
