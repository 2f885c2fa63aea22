#pragma once

#include <array>

#include "editors/dut/DutP1Ids.h"
#include "platform/ui/base/Message.h"
#include "shell/MyEdit.h"
#include "shell/MyLabel.h"
#include "shell/MyPage.h"

// The Type page: the identity texts of the device under test and of its tap changer, each typed
// on the text keyboard. It refuses nothing, and its texts never count as a change of the
// definition.
class CDutDlgP1 : public CMyPage {
public:
    static constexpr int kDialogId = dut_p1_ids::kDialog;

    explicit CDutDlgP1(ui::WindowSystem& system);

    void LoadFromData() override;
    void StoreToData() override;

protected:
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;

private:
    void EditField(int fieldId);

    std::array<CMyEdit, 4> m_edFields;
    std::array<CMyLabel, 4> m_lblCaptions;
};
