#pragma once

#include <string>

#include "editors/setup/SetupP6Ids.h"
#include "editors/setup/SetupPages.h"

// The page Rise (temperature rise and heat run): the recording interval, the stability
// threshold, the two step times and the channels stability is tested on. "Test for" fills them
// from a standard and follows them, so that it always names the standard they match.
class CSetupDlgP6 final : public CSetupPage {
public:
    static constexpr int kDialogId = setup_p6_ids::kDialog;

    CSetupDlgP6(ui::WindowSystem& system, CSetupDlg& owner);

    void LoadFromData() override;
    void StoreToData() override;
    intptr_t OnNewTest(uintptr_t wParam, intptr_t lParam) override;
    void SetReadOnly() override;

    // The standard the page's values match: the first matching row, else "User Defined".
    [[nodiscard]] int FindStandardRow() const;

protected:
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;

private:
    void LayoutControls();
    void OnTestFor();
    void RefreshAll();
    void UpdateRatedCurrentControls();
    void UpdateMaxRecordingTime();
    [[nodiscard]] int SelectedRow() const;
    void SelectRow(int row);

    std::wstring m_strMaxTimeFormat;
};
