#pragma once

#include <array>
#include <string_view>

#include "editors/dut/DutP3Ids.h"
#include "platform/ui/base/Message.h"
#include "shell/MyComboBox.h"
#include "shell/MyLabel.h"
#include "shell/MyPage.h"
#include "testrecord/DutData.h"

// The Material page: the conductor material of each used winding, with the temperature constant
// of the resistance correction that goes with it. A winding whose stored material is none of the
// three keeps it unless the operator chooses one.
class CDutDlgP3 : public CMyPage {
public:
    static constexpr int kDialogId = dut_p3_ids::kDialog;

    explicit CDutDlgP3(ui::WindowSystem& system);

    void LoadFromData() override;
    void StoreToData() override;

    // The material lists of windings 1 and 2 have the same choice.
    [[nodiscard]] bool IsTertiaryLikeSecondary() const;
    void SetWindingCaption(int winding, std::wstring_view name);

protected:
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;

private:
    void FillMaterialLists();
    void FitMaterialLists();
    void ShowTempConstant(int winding);
    void OpenMaterialList(int winding);

    std::array<CMyLabel, DUT_WINDING_COUNT> m_lblWinding;
    std::array<CMyComboBox, DUT_WINDING_COUNT> m_cbMaterial;
    std::array<CMyLabel, DUT_WINDING_COUNT> m_lblConstant;
};
