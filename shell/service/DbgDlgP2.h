#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string_view>

#include "instrument/HwStatusSnapshot.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Dialog.h"
#include "shell/service/DbgIds.h"

namespace ui {
class WindowSystem;
}

// The service window's hardware monitor page: once a second, while the window can be seen, the
// snapshot of the power sections, the acquisition channels, the status and alarm flags and the
// core's state; and the scope capture of the acquisition engine, saved as a MAT file in the
// program folder, and the raw results of the last ratio run as CSV files. The files take the
// next unused number, so that nothing of an earlier run is overwritten, and a file that is not
// written is reported. User-interface thread only.
class CDbgDlgP2 : public ui::Dialog {
public:
    static constexpr int kDialogId = dbg_ids::kMonitorPage;

    explicit CDbgDlgP2(ui::WindowSystem& system);

    void ShowValues(const CHwStatusSnapshot& snapshot);

    void CaptureStart();
    void CaptureSave();
    void ExportRatio();

    // Moves the contents by (dx, dy) under the page's edges.
    void Scroll(int dx, int dy);

protected:
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;
    void OnSize(ui::Size client) override;

private:
    // The page is wider and taller than the service window: what its edge would cut is left
    // out until the scroll buttons bring it in whole, so that no value or caption shows cut.
    void ShowWholeControls();
    void SetFloatText(int id, float value, const wchar_t* format);
    void SetIntText(int id, int value);
    void SetCheck(int id, uint8_t value);
    // Says which files could not be written, if any.
    void ReportUnwritten(std::wstring_view paths);

    // Every value field and check box of the template, by control id.
    std::map<int, ui::Static> m_fields;
    std::map<int, ui::Button> m_checks;
    int m_nScopeCounter = 0;
    uint8_t m_bLastFinished = 0;
};
