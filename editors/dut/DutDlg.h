#pragma once

#include <string>
#include <string_view>

#include "editors/dut/DutIds.h"
#include "foundation/ui/MyButton.h"
#include "platform/ui/controls/TabControl.h"
#include "platform/ui/core/Dialog.h"
#include "shell/PageTabs.h"

class CDutDlgP2;
class CDutDlgP3;
class CDutDlgP4;

namespace ui {
class WindowSystem;
}

// The editor of the device-under-test definition: five pages (Type, Specification, Material,
// Labels, Notes) that work on the live definition. OK stores every page once each has accepted
// and announces the definition as WM_DUT_CHANGED (2, 0); Cancel and a switch between remote and
// local operation store nothing. Only what its pages write at once stays after a Cancel (the
// rated-values flag and a confirmed tap definition).
class CDutDlg : public ui::Dialog {
public:
    static constexpr int kDialogId = dut_ids::kDialog;
    enum Page { PAGE_TYPE, PAGE_SPECIFICATION, PAGE_MATERIAL, PAGE_LABELS, PAGE_NOTES };

    explicit CDutDlg(ui::WindowSystem& system);
    ~CDutDlg() override;

    // Opens on the tab `startPage`; true when it ended with OK.
    [[nodiscard]] bool Run(int startPage);

    // The winding's name as the Labels page holds it now, stored or not.
    [[nodiscard]] std::wstring GetEditedWindingName(int winding) const;
    // The Labels page renamed a winding: the other pages show the new name at once.
    void RenameWinding(int winding, std::wstring_view name);

protected:
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;
    intptr_t OnNotify(const ui::NotifyHeader& header) override;
    void OnPaint(ui::Dc& dc) override;
    void OnDestroy() override;

private:
    void LayoutControls();
    void OnPageShown(int index);
    void OnBnClickedOk();

    ui::WindowSystem& m_system;
    ui::TabControl m_tabCtrl;
    CMyButton m_btnOk;
    CMyButton m_btnCancel;
    CPageTabs m_pages{m_tabCtrl};
    CDutDlgP2* m_pP2 = nullptr;
    CDutDlgP3* m_pP3 = nullptr;
    CDutDlgP4* m_pP4 = nullptr;
    int m_nStartPage = 0;
};

// The program's way into the definition: the DUT key and the setup dialog open the Type page
// (0), the turns-ratio application the Specification page (1). True when the operator confirmed.
bool RunDutDialog(ui::WindowSystem& system, int startPage);
