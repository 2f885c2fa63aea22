#pragma once

#include "editors/dut/DutP5Ids.h"
#include "platform/ui/base/Message.h"
#include "shell/MyEdit.h"
#include "shell/MyPage.h"

// The Notes page: the free notes of the definition, several lines typed on the text keyboard.
class CDutDlgP5 : public CMyPage {
public:
    static constexpr int kDialogId = dut_p5_ids::kDialog;

    explicit CDutDlgP5(ui::WindowSystem& system);

    void LoadFromData() override;
    void StoreToData() override;
    void EditNotes();

protected:
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;

private:
    CMyEdit m_edNotes;
};
