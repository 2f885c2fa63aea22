#pragma once

#include <string>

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
    // What the page shows and keeps of one group of settings.
    struct Group;
    [[nodiscard]] static const Group& GroupOf(AppSettings settings);
    [[nodiscard]] const Group& OwnGroup() const { return GroupOf(Settings()); }

    void LayoutControls();
    void LoadResolution(float resolution);
    [[nodiscard]] float StoredResolution() const;
    [[nodiscard]] std::wstring ResolutionText(float value) const;
    void LoadRise(const CSetupData& setup);
    void StoreRise(CSetupData& setup);
    void LoadTurnsRatio(const CSetupData& setup);
    void StoreTurnsRatio(CSetupData& setup);
    void LoadTapChanger(const CSetupData& setup);
    void StoreTapChanger(CSetupData& setup);
    void ShowMeasMode(bool threePhase);
    void EditStabilityThreshold();
    void UpdateStorageControls();
};
