#pragma once

#include <memory>

#include "editors/files/LangUpdateIds.h"
#include "foundation/ui/MyButton.h"
#include "platform/ui/base/Message.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Dialog.h"

namespace ui {
class Dc;
class ImageList;
class WindowSystem;
}  // namespace ui

// The language-file update: the old-format language files that the language table found at
// start-up, by language code, each with the language name its converted file gets. A tap on a
// name edits it with the text keyboard; Update writes the names back into the table's list and
// converts every file (each old file stays beside the new one as its ".bak"), then says how
// that went. Cancel converts nothing: the files are offered again at the next start.
//
// RunModal gives 1 after an update, whether it succeeded or not, and 0 for Cancel.
class CLangUpdateDlg : public ui::Dialog {
public:
    static constexpr int kDialogId = lang_update_ids::kDialog;

    explicit CLangUpdateDlg(ui::WindowSystem& system);
    ~CLangUpdateDlg() override;

protected:
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;
    bool PreTranslate(const ui::Message& message) override;
    void OnPaint(ui::Dc& dc) override;

private:
    void LayoutControls();
    void FillList();
    void EditName(int row);
    void OnUpdate();

    ui::WindowSystem& m_system;
    CMyButton m_btnUpdate;
    CMyButton m_btnCancel;
    ui::Static m_lblInfo;
    ui::ListView m_list;
    std::shared_ptr<const ui::ImageList> m_imageList;
    // The narrower column widths that leave room for the scroll bar are in use.
    bool m_bScrollBarWidths = false;
};
