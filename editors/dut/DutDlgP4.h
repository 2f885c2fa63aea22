#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "editors/dut/DutP4Ids.h"
#include "platform/ui/base/Message.h"
#include "platform/ui/controls/ListView.h"
#include "shell/MyPage.h"
#include "testrecord/DutData.h"

namespace ui {
class ImageList;
}

class CDutDlg;

// The Labels page: one table row per used winding with its name and the labels of its three
// phase terminals and its neutral, each typed on the text keyboard. It refuses an empty text and
// a text that stands twice anywhere in the table.
//
// Every row keeps its winding, so that the table, the captions and the store address the same
// winding whichever windings are used.
class CDutDlgP4 : public CMyPage {
public:
    static constexpr int kDialogId = dut_p4_ids::kDialog;

    CDutDlgP4(ui::WindowSystem& system, CDutDlg& container);
    ~CDutDlgP4() override;

    void LoadFromData() override;
    void StoreToData() override;
    [[nodiscard]] bool Validate() override;

    // The row captions; with the twin flag windings 1 and 2 are two equal low-voltage windings.
    void SetRowCaptions(bool twin);
    // The winding's name as its row holds it; empty for a winding without row.
    [[nodiscard]] std::wstring GetWindingName(int winding) const;

protected:
    bool OnInitDialog() override;
    bool PreTranslate(const ui::Message& message) override;
    intptr_t OnNotify(const ui::NotifyHeader& header) override;

private:
    void LayoutList();
    void OnCellClick(int row, int column);
    [[nodiscard]] int RowOf(int winding) const;

    CDutDlg& m_container;
    ui::ListView m_list;
    std::shared_ptr<const ui::ImageList> m_imageList;
    // The winding of each row.
    std::vector<int> m_rowWinding;
};
