#pragma once

#include <array>
#include <string>

#include "instrument/meas/ProbeTable.h"
#include "platform/ui/base/Geometry.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/core/Dialog.h"
#include "shell/MeasTempIds.h"

namespace ui {
class WindowSystem;
}

// The temperatures of one result row, beside the cell the operator touched: the average, the
// manual temperature and the probe readings of one sensor group, the internal one first. A touch
// inside pages on to the next group that holds a reading; a touch outside closes it. The pop-up
// holds the pen for that, so the touch that closes it reaches nothing beneath.
class CMeasTempDlg : public ui::Dialog {
public:
    static constexpr int kDialogId = meas_temp_ids::kDialog;
    static constexpr int kWidth = 220;
    static constexpr int kHeight = 150;

    explicit CMeasTempDlg(ui::WindowSystem& system);

    // Shows the readings stored with the row (4 groups of 8, the no-value float where a channel
    // has none), its average and its manual temperature (each the no-value float when absent),
    // beside `anchor`, the cell in screen coordinates, and kept on the screen. Ends with 0 only.
    [[nodiscard]] bool Show(const ui::Rect& anchor, const ProbeValues& probes, float average,
                            float manual);

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    void OnLButtonDown(ui::Point p) override;
    void OnLButtonUp(ui::Point p) override;
    ui::CtlColor OnCtlColor(ui::Dc& dc, ui::Window& control) override;

private:
    void Place();
    void FillList();
    [[nodiscard]] bool GroupHasValue(int group) const;

    ui::Rect m_rcAnchor;
    ProbeValues m_afProbes{};
    float m_fAverage = 0.0f;
    float m_fManual = 0.0f;
    int m_nGroup = 0;
    bool m_bPenDown = false;
    // "Average: %s", "Manual: %s", "Probes:", "Probes (%s):" from the dialog's title.
    std::array<std::wstring, 4> m_strFormats;

    ui::ListBox m_list;
};
