#pragma once

#include <array>

#include "editors/files/OutputSltnIds.h"
#include "foundation/ui/MyButton.h"
#include "instrument/AppIds.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Dialog.h"

namespace ui {
class Dc;
class WindowSystem;
}  // namespace ui

// What the selection is for: an export chooses its target and the tests, a print how many
// measurements of each application.
enum class OutputMode { Export, Print };

// The parts besides the applications, as the user settings number them.
inline constexpr int kDefinitionPart = 0;
inline constexpr int kSettingsPart = 1;

// The export and print selection: which parts of the test go out (the definition, the settings,
// the results of each application), and for an export the target (USB stick or internal
// storage) and the current test or every test file, for a print all measurements or the last
// one. The choices live in the user settings; OK stores them and announces the change, Cancel
// and a change between remote and local operation store nothing.
//
// The tap-changer part goes out only with the current test, whose curve files it writes beside
// the export: ticking it takes "All Files" away. A print without an application has no
// measurements to count, so its choice of how many is disabled.
class COutputSltnDlg : public ui::Dialog {
public:
    static constexpr int kDialogId = output_sltn_ids::kDialog;

    explicit COutputSltnDlg(ui::WindowSystem& system);

    // True when the operator confirmed with OK.
    [[nodiscard]] bool Run(OutputMode mode);

protected:
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;
    void OnPaint(ui::Dc& dc) override;

private:
    void SplitCaptions();
    void LayoutControls();
    void LoadChoices();
    void UpdateEnabling();
    void StoreChoices();

    CMyButton m_btnOk;
    CMyButton m_btnCancel;
    ui::Button m_grpSettings;
    ui::Button m_grpMeasurements;
    std::array<ui::Button, 2> m_chkParts;
    std::array<ui::Button, APP_COUNT> m_chkApps;
    ui::Button m_rbUsb;
    ui::Button m_rbInternal;
    ui::Button m_rbAllFiles;
    ui::Button m_rbActualFile;
    ui::Button m_rbAllMeas;
    ui::Button m_rbLastMeas;

    OutputMode m_mode = OutputMode::Export;
};
