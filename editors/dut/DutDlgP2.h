#pragma once

#include <array>
#include <string>
#include <string_view>

#include "editors/dut/DutP2Ids.h"
#include "foundation/ui/MyButton.h"
#include "platform/ui/base/Message.h"
#include "shell/MyEdit.h"
#include "shell/MyLabel.h"
#include "shell/MyPage.h"
#include "testrecord/DutData.h"

class CDutDlg;

// The Specification page: per used winding whether it has a tap changer, the way to its tap
// definition with a summary of the tap range, and, while the definition carries rated values, its
// nominal voltage and rated power. Fields whose values have entered stored results are locked.
//
// Two things reach the definition before the container's OK: the rated-values box, at once, and
// a tap definition confirmed in its own dialog.
class CDutDlgP2 : public CMyPage {
public:
    static constexpr int kDialogId = dut_p2_ids::kDialog;

    CDutDlgP2(ui::WindowSystem& system, CDutDlg& container);

    void LoadFromData() override;
    void StoreToData() override;
    // Refuses a ticked tap changer whose taps are not defined.
    [[nodiscard]] bool Validate() override;
    // WM_DUT_CHANGED (3, winding): that winding's voltage and tap range anew.
    intptr_t OnDutChanged(uintptr_t wParam, intptr_t lParam) override;

    // Windings 1 and 2 show the same nominal voltage and neither has a tap changer ticked; read
    // from the page's controls, not from the definition.
    [[nodiscard]] bool IsTertiaryLikeSecondary() const;
    void SetWindingCaption(int winding, std::wstring_view name);
    // The tap definition dialog of the winding, on its General (0) or Voltage (1) tab; it
    // stores and announces by itself.
    void OpenTapDefinition(int winding, int startTab);

protected:
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;

private:
    void LayoutControls();
    void ShowRatingControls();
    void RefreshTapRanges();
    void EditNominalVoltage(int winding);
    void EditRatedPower(int winding);
    void OnVoltageField(int winding);
    void OnBnClickedUseRatedValues();
    [[nodiscard]] bool IsTapChangerTicked(int winding) const;

    CDutDlg& m_container;
    std::array<CMyButton, DUT_WINDING_COUNT> m_btnTapDef;
    std::array<CMyLabel, DUT_WINDING_COUNT> m_lblRating;
    std::array<CMyEdit, DUT_WINDING_COUNT> m_edVoltage;
    std::array<CMyEdit, DUT_WINDING_COUNT> m_edPower;
};
