#pragma once

#include "editors/files/FileIds.h"
#include "shell/popups/PickerDlg.h"

namespace ui {
class Window;
class WindowSystem;
}  // namespace ui

// The file menu: the eight file commands in one column above the File key, worked with one
// finger like the pickers. A touch on a command broadcasts WM_FILE_COMMAND with its number
// (1 New, 2 New based on Actual, 3 Load, 4 Save, 5 Save as, 6 Delete, 7 Export, 8 Print), which
// the main dialog hands to the file manager; a touch anywhere else closes the menu.
class CFileDlg : public CPickerDlg {
public:
    static constexpr int kDialogId = file_ids::kDialog;
    static constexpr int kCommands = 8;

    explicit CFileDlg(ui::WindowSystem& system);

    // Opens the menu above `anchor`, its right edge on the anchor's. True when a command was
    // chosen; the command itself travels by message.
    bool Run(const ui::Window& anchor);

protected:
    bool OnInitDialog() override;
    void OnChoose(int index) override;

private:
    void PlaceButtons();

    const ui::Window* m_pAnchor = nullptr;
};
