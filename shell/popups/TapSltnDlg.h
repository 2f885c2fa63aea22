#pragma once

#include <array>
#include <functional>
#include <string>

#include "foundation/ui/MyButton.h"
#include "platform/base/Installed.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/core/Dialog.h"
#include "shell/popups/TapSltnIds.h"

namespace ui {
class Window;
class WindowSystem;
}  // namespace ui

// How the Define button of the tap selection opens the tap definition dialog of a winding. That
// dialog belongs to the editors above the shell, so the composition root installs the way to
// it; without one, Define does nothing. Stored definitions come back as WM_DUT_CHANGED with
// wParam 3, on which the open selection lists the taps anew.
struct CTapDefineHook {
    std::function<void(int winding)> run;
};
using TapDefineScope = plat::InstalledScope<const CTapDefineHook>;

// The pop-up in which the operator picks one tap of a winding's tap changer by touching it: the
// actual position before a measurement, or the first or last tap of an all-taps sequence. Taps
// that a sequence does not approach are not offered. Touching a tap other than the preset one
// chooses it; touching the preset one, Cancel, or a switch between remote and local operation
// leaves the choice as it was.
//
// Each item keeps the index of its tap, so taps of the same name are told apart.
class CTapSltnDlg : public ui::Dialog {
public:
    static constexpr int kDialogId = tap_sltn_ids::kDialog;

    // Title and place: 0 the actual tap, 1 the first and 2 the last tap of the all-taps range
    // (left, for the sequences and applications); 3 and 4 the first and last tap further right,
    // for the settings page beside them. Other modes read as 0.
    enum Mode { MODE_ACTUAL, MODE_FROM, MODE_TO, MODE_SETUP_FROM, MODE_SETUP_TO };
    enum class Define { Disabled, Enabled };

    explicit CTapSltnDlg(ui::WindowSystem& system);

    // Lists the taps of `winding` with `tap` (any value that is no tap presets none) selected,
    // `verticalOffset` pixels below the usual place. True when the operator chose another tap,
    // which is then written to `tap`; otherwise `tap` stays as it was.
    [[nodiscard]] bool Run(int mode, int winding, int& tap, int verticalOffset, Define define);

protected:
    bool OnInitDialog() override;
    bool PreTranslate(const ui::Message& message) override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;
    void OnPaint(ui::Dc& dc) override;

private:
    void LayoutControls();
    void FillList();
    void OnClickedDefine();

    int m_nMode = MODE_ACTUAL;
    int m_nWinding = 0;
    int m_nTap = -1;
    int m_nVerticalOffset = 0;
    Define m_define = Define::Disabled;
    std::array<std::wstring, 3> m_strCaptions;

    ui::ListView m_list;
    CMyButton m_btnDefine;
    CMyButton m_btnCancel;
};

// Makes the all-taps range of the settings record valid before a sequence starts: asks for the
// first and then the last tap of the tap-control winding where the stored one lies outside its
// taps, and puts a reversed range in order; every change is announced as WM_DATA_CHANGED 7
// (first) or 8 (last) to all top-level windows. False when the operator cancelled. `window` is
// the caller's, whose window system shows the pop-ups.
[[nodiscard]] bool SelectTapRangeIfUndefined(ui::Window& window);
