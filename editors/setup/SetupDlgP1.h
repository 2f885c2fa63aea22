#pragma once

#include "editors/setup/SetupP1Ids.h"
#include "editors/setup/SetupPages.h"

// The page Measurement: the test parameters the active application's measurement needs (test
// currents and mode, injection and completion condition, supply, measuring mode, thresholds,
// delta configuration, the tap changer's short-circuit mode). Values are chosen on the value
// picker, never typed into the fields; nothing reaches the settings record before OK.
class CSetupDlgP1 final : public CSetupPage {
public:
    static constexpr int kDialogId = setup_p1_ids::kDialog;

    CSetupDlgP1(ui::WindowSystem& system, CSetupDlg& owner);

    void LoadFromData() override;
    void StoreToData() override;
    void ResetControls() override;
    intptr_t OnNewTest(uintptr_t wParam, intptr_t lParam) override;
    intptr_t OnDutChanged(uintptr_t wParam, intptr_t lParam) override;
    void SetReadOnly() override;

protected:
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;

private:
    // What the page shows and keeps of one group of settings beyond the shared controls.
    struct Group;
    [[nodiscard]] static const Group& GroupOf(AppSettings settings);

    void LayoutControls();
    void ShowByApplication();
    void FillDeltaConfigCombo();
    void UpdateTestMode();
    void OnInjection(int winding);
    void UpdateMeasuringMode();
    void RefreshFromDut();
    // Classic forced while winding 0 is "3 Phase Arbitrary" (resistance and heat run).
    void ApplyArbitraryRule();
    void PickCurrent(int winding);
    void LoadDemagnetisation(const CSetupData& setup);
    void StoreDemagnetisation(CSetupData& setup);
    // The supply of the vector group, turns ratio and magnetic balance, then each one's threshold.
    void LoadSupply(const CSetupData& setup);
    void StoreSupply(CSetupData& setup);
    void LoadVectorGroup(const CSetupData& setup);
    void StoreVectorGroup(CSetupData& setup);
    void LoadTurnsRatio(const CSetupData& setup);
    void StoreTurnsRatio(CSetupData& setup);
    void LoadMagneticBalance(const CSetupData& setup);
    void StoreMagneticBalance(CSetupData& setup);
    void LoadTapChanger(const CSetupData& setup);
    void StoreTapChanger(CSetupData& setup);
    void LoadImpedance(const CSetupData& setup);
    void StoreImpedance(CSetupData& setup);
};
