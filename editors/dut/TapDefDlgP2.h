#pragma once

#include <array>
#include <string>
#include <string_view>

#include "editors/dut/TapDefP2Ids.h"
#include "foundation/ui/MyButton.h"
#include "platform/ui/base/Message.h"
#include "shell/MyPage.h"

class CTapDefDlg;

// The tap definition's Voltage page, present while the definition carries rated values: computes
// every tap's voltage from nominal voltage and step (in volts or percent, up or down), or from
// the bottom and top voltages, and writes them into the dialog's tap table. The fields start
// from the stored definition.
class CTapDefDlgP2 : public CMyPage {
public:
    static constexpr int kDialogId = tap_def_p2_ids::kDialog;

    CTapDefDlgP2(ui::WindowSystem& system, CTapDefDlg& container);

    void LoadFromData() override;
    void OnBnClickedApply();

protected:
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;

private:
    void LayoutControls();
    void OnBnClickedNominalStep();
    void OnBnClickedBottomTop();
    void EditVoltageField(int fieldId);
    [[nodiscard]] bool IsChecked(int controlId) const;
    // Checks one radio button of the group of ids from first to last and clears the others.
    void Check(int controlId, int firstOfGroup, int lastOfGroup);
    void SetDlgText(int controlId, std::wstring_view text);
    [[nodiscard]] std::wstring DlgText(int controlId) const;

    CTapDefDlg& m_container;
    CMyButton m_btnApply;
    // The two captions of each field: "Nominal" and "Bottom", "Step" and "Top".
    std::array<std::wstring, 2> m_strFirstCaptions;
    std::array<std::wstring, 2> m_strSecondCaptions;
};
