#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "editors/setup/SetupIds.h"
#include "foundation/ui/MyButton.h"
#include "platform/ui/controls/TabControl.h"
#include "platform/ui/core/Dialog.h"
#include "shell/PageTabs.h"

class CMyPage;

// The settings of the active application, one page per concern: only the pages the application
// uses are made, in its tab order. OK has every page write its controls into the settings record
// and tells the whole program; Cancel (or a switch to remote operation) stores nothing. The
// pages work on the record directly; the dialog keeps no copy. User-interface thread only.
class CSetupDlg : public ui::Dialog {
public:
    static constexpr int kDialogId = setup_ids::kDialog;

    explicit CSetupDlg(ui::WindowSystem& system);
    ~CSetupDlg() override;

    // `caption` goes into the "%s" of the title; `initialTab` is shown first (counted among the
    // pages made). Read-only: OK is disabled and the pages lock their fields. True after OK.
    bool Run(std::wstring_view caption, int initialTab, bool readOnly);
    // Every page clears its choices, before the record is reloaded underneath.
    void ResetAllPages() { m_pages.ResetAll(); }

    [[nodiscard]] bool IsReadOnly() const { return m_bReadOnly; }

protected:
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;
    intptr_t OnNotify(const ui::NotifyHeader& header) override;
    void OnPaint(ui::Dc& dc) override;
    void OnDestroy() override;

private:
    void CreatePages();
    void LayoutControls();
    void OnOk();

    CMyButton m_btnOk;
    CMyButton m_btnCancel;
    CMyButton m_btnDefineDut;
    ui::TabControl m_tabs;
    CPageTabs m_pages{m_tabs};
    std::wstring m_strCaption;
    int m_nInitialTab = 0;
    bool m_bReadOnly = false;
};

// The main dialog's Setup key: the settings of the active application titled with `caption`.
bool RunSetupDialog(std::wstring_view caption, int initialTab, bool readOnly);
