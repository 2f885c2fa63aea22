#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editors/files/FileSltnIds.h"
#include "foundation/ui/MyButton.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/core/Dialog.h"

namespace ui {
class ImageList;
class WindowSystem;
}  // namespace ui

// The stored-test list (dialog 22000, "Choose File"): the test files of a folder with the serial
// number, type and saved time of each, read from the files themselves. The file manager opens
// it for Open, to pick one test of the Test folder or of the History folder, and for Delete, to
// tick tests of the Test folder and delete them together with their tap-changer curve files.
//
// Each row keeps the name its file is stored under, so a history copy opens by its own file
// even when another copy was saved within the same minute. The list takes every test file of
// the folder; a file that cannot be read shows the error box of that read and gets no row.
// Touching a column title sorts by that column, without regard to case, ascending first and
// the other way round at each further touch of the same title. A switch between remote and
// local operation ends the list as Cancel does.
class CFileSltnDlg : public ui::Dialog {
public:
    static constexpr int kDialogId = file_sltn_ids::kDialog;

    explicit CFileSltnDlg(ui::WindowSystem& system);
    ~CFileSltnDlg() override;

    // Lists the first folder, or the second once the operator switches to it; the first folder
    // leaves out the test whose name is `name` (the current one, without regard to case). True
    // when the operator chose a test other than `name`: `name` is then its stored name without
    // ".dat" (a history copy's with its time-stamp prefix) and `secondChosen` tells whether it
    // lies in the second folder.
    [[nodiscard]] bool SelectFile(std::wstring_view firstFolder, std::wstring_view secondFolder,
                                  bool& secondChosen, std::wstring& name);
    // Lists the folder for deletion until the operator closes the list; the result is false,
    // since only Close ends it.
    bool DeleteFiles(std::wstring_view folder);

protected:
    bool OnInitDialog() override;
    bool PreTranslate(const ui::Message& message) override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;
    intptr_t OnNotify(const ui::NotifyHeader& header) override;
    void OnPaint(ui::Dc& dc) override;

private:
    enum class Mode { Select, Delete };
    static constexpr int kColumns = 4;

    // One listed test file: the texts of its columns, and the name it is stored under.
    struct CRow {
        std::array<std::wstring, kColumns> texts;  // shown name, serial number, type, date
        std::wstring strStoredName;
    };

    int Run(Mode mode, std::wstring_view firstFolder, std::wstring_view secondFolder);
    void LayoutControls();
    void InitColumns();
    [[nodiscard]] const std::wstring& ShownFolder() const;
    void FillList();
    void OnFolderChanged();
    void OnRowPressed(ui::Point p);
    void UpdateOk();
    void OnColumnClick(int column);
    intptr_t OnCustomDraw(const ui::ListCustomDraw& draw) const;
    [[nodiscard]] const CRow* RowOf(int item) const;
    void OnOk();
    void OnOkSelect();
    void OnOkDelete();
    void DeleteTest(std::wstring_view storedName) const;

    Mode m_mode = Mode::Select;
    std::wstring m_strFirstFolder;
    std::wstring m_strSecondFolder;
    // 0 the first folder is shown, 1 the second.
    uint8_t m_nShownFolder = 0;
    std::wstring m_strChosenName;
    std::array<std::wstring, 2> m_strOkCaptions;
    std::array<std::wstring, 2> m_strCancelCaptions;

    // In the order the files were listed; each list item's data is its row's index here.
    std::vector<CRow> m_rows;
    // Per column: false ascending, true descending.
    std::array<bool, kColumns> m_bDescending{};
    static constexpr int kNoColumn = -1;
    int m_nSortColumn = kNoColumn;
    bool m_bScrollBarShown = false;

    CMyButton m_btnOk;
    CMyButton m_btnCancel;
    ui::ListView m_list;
    ui::Button m_radioFirst;
    ui::Button m_radioSecond;
    std::shared_ptr<const ui::ImageList> m_imageList;
};
