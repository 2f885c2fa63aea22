#pragma once

#include <memory>
#include <string>
#include <vector>

#include "apps/resistance/ResCalIds.h"
#include "apps/resistance/ResCalc.h"
#include "foundation/ui/MyButton.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/core/Dialog.h"

namespace ui {
class Dc;
class ImageList;
class WindowSystem;
}  // namespace ui

// The winding resistance calculation: the stored line measurements turned into resistances per
// phase by each winding's connection, with their values at the reference temperature, and the
// list printed on the report printer. It reads the store and the settings as it opens and keeps
// nothing; with nothing to list it says so and closes at once.
class CResCalDlg : public ui::Dialog {
public:
    static constexpr int kDialogId = res_cal_ids::kDialog;

    explicit CResCalDlg(ui::WindowSystem& system);
    ~CResCalDlg() override;

    // Runs the dialog modally; true when it ended with Close.
    bool Run();

protected:
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;
    void OnPaint(ui::Dc& dc) override;

private:
    void LayoutControls();
    void FillList();
    void SetColumnWidths();
    void OnBnClickedPrint();

    std::vector<CResCalcRow> m_rows;
    // The corrected column's title before the reference temperature is put in.
    std::wstring m_strCorrectedTitle;
    ui::ListView m_list;
    std::shared_ptr<const ui::ImageList> m_imageList;
    CMyButton m_btnPrint;
    CMyButton m_btnClose;
    bool m_bScrollBarShown = false;
};
