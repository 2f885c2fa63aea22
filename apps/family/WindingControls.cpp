/*
 * Shows the tap changers of the three windings and turns touches on them, or on the second-side
 * toggle, into new settings. ShowsTapChanger decides both which controls are visible and which
 * ones take a touch, so a hidden picture is never hit. A choice is first stored in theMeasStatus
 * or g_nSecondWinding and then broadcast, so that the windows read the new value when the message
 * reaches them.
 */
#include "apps/family/WindingControls.h"

#include <array>
#include <string>

#include "foundation/FoundationGlobals.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/TapNames.h"
#include "shell/graph/WindingLayout.h"
#include "shell/popups/TapSltnDlg.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"

bool ShowsTapChanger(int w) {
    return theDutData->IsWindingUsed(w) && IsWindingShown(w) && theDutData->HasTapChanger(w);
}

void ShowTapChangers(std::span<ui::Static, 3> pictures, std::span<ui::Static, 3> names,
                     PlaceWindingStatusFn place) {
    std::array<ui::Static*, 3> pictureOf{};
    std::array<ui::Window*, 3> nameOf{};
    for (size_t w = 0; w < 3; ++w) {
        pictureOf[w] = &pictures[w];
        nameOf[w] = &names[w];
    }
    for (int w = 0; w < 3; ++w) {
        const bool shown = ShowsTapChanger(w);
        // The placing comes before SetVisible, so that a picture hidden until now does not appear
        // at its old place first.
        if (shown) {
            place(w, pictureOf, nameOf);
        }
        pictures[static_cast<size_t>(w)].SetVisible(shown);
        names[static_cast<size_t>(w)].SetVisible(shown);
    }
}

void ShowActualTapNames(std::span<ui::Static, 3> names) {
    for (size_t w = 0; w < names.size(); ++w) {
        std::wstring name;
        GetCurrentTapName(*theMeasStatus, name, static_cast<int>(w));
        names[w].SetText(name);
    }
}

bool PickActualTap(ui::WindowSystem& system, int w) {
    constexpr int kTapPopupOffset = -40;
    int tap = theMeasStatus->GetTap(w);
    CTapSltnDlg popup(system);
    if (!popup.Run(CTapSltnDlg::MODE_ACTUAL, w, tap, kTapPopupOffset,
                   CTapSltnDlg::Define::Enabled)) {
        return false;
    }
    // SetActualTap would announce the tap as one set by a run (lParam 1); the 0 sent here marks it
    // as the operator's choice.
    theMeasStatus->SetTap(w, tap);
    system.Broadcast(WM_TAP_CHANGED, static_cast<uintptr_t>(w), 0);
    return true;
}

bool TouchActualTap(ui::WindowSystem& system, ui::Point p, std::span<const ui::Static, 3> pictures,
                    std::span<const ui::Static, 3> names) {
    for (int w = 0; w < 3; ++w) {
        const auto i = static_cast<size_t>(w);
        ui::Rect area;
        GetControlsHitRect(area, pictures[i], names[i]);
        if (!ShowsTapChanger(w) || !area.Contains(p)) {
            continue;
        }
        (void)PickActualTap(system, w);
        // The touch counts as used even when the operator cancels the pop-up, since the result
        // only says where the touch was.
        return true;
    }
    return false;
}

bool TouchSecondSide(ui::WindowSystem& system, ui::Point p, const ui::Static& toggle,
                     const ui::Rect& grow) {
    if (!toggle.IsShown()) {
        return false;
    }
    ui::Rect area;
    GetInflatedControlRect(area, toggle, grow.left, grow.top, grow.right, grow.bottom);
    if (!area.Contains(p)) {
        return false;
    }
    // The value has to be 0 or 1 for this to swap it: 1 - 0 gives 1 and 1 - 1 gives 0.
    g_nSecondWinding = 1 - g_nSecondWinding;
    system.Broadcast(WM_SECOND_WINDING_TOGGLED, 0, 0);
    return true;
}
