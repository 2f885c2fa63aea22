#pragma once

#include <array>
#include <string>

#include "editors/setup/SetupP3Ids.h"
#include "editors/setup/SetupPages.h"
#include "foundation/ui/MyButton.h"

// The page Tap Control: the winding whose tap changer the instrument steps, the tap sequence of
// a measurement series with its all-taps range, remote or manual tap changing with its time-out,
// off-load or on-load changing and the shorted unused winding; for the tap-changer test (its
// "Dynamic" tab) the range, directions, phases, trigger level and cleaning cycles. The page
// stays operable in read-only mode.
class CSetupDlgP3 final : public CSetupPage {
public:
    static constexpr int kDialogId = setup_p3_ids::kDialog;

    CSetupDlgP3(ui::WindowSystem& system, CSetupDlg& owner);

    void LoadFromData() override;
    void StoreToData() override;
    void ResetControls() override;
    intptr_t OnNewTest(uintptr_t wParam, intptr_t lParam) override;
    intptr_t OnDutChanged(uintptr_t wParam, intptr_t lParam) override;
    intptr_t OnDataChanged(uintptr_t wParam, intptr_t lParam) override;

    // The first used winding whose button is enabled and selected; -1 for none.
    [[nodiscard]] int GetSelectedWinding() const;

protected:
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;

private:
    // The application measures a sequence of taps it chooses; or it follows the tap changer's
    // own motion over a range.
    [[nodiscard]] bool ChoosesSequence() const;
    [[nodiscard]] bool FollowsTapChanger() const;
    void LayoutControls();
    void UpdateSequenceControls();
    void UpdateWindingControls();
    void RefreshTapTexts();
    void BuildPhaseLabels(int winding);
    void EnableRange(bool enabled);
    void PickRangeTap(int labelId, int mode);
    void ShowExplanation();
    [[nodiscard]] std::wstring TapText(int index) const;

    CMyButton m_btnExplain;
    std::array<std::wstring, 3> m_strPhaseLabels;
};
