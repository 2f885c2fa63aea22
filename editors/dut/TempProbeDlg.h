#pragma once

#include <array>
#include <string>

#include "editors/dut/TempProbeIds.h"
#include "foundation/ui/MyButton.h"
#include "instrument/meas/ProbeTable.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Dialog.h"
#include "testrecord/SetupData.h"

class ISensorRows;

namespace ui {
class WindowSystem;
}

// One of the probe dialog's touch spots: a ring in its position's colour, centred in its area,
// over the picture beneath (it erases nothing). It takes no press itself: presses pass through to
// the dialog, which tests them against the spots' areas.
class CProbeSpot : public ui::Static {
public:
    void SetColor(ui::Colorref color) { m_color = color; }

protected:
    void OnPaint(ui::Dc& dc) override;
    bool OnEraseBackground(ui::Dc& dc) override;

private:
    ui::Colorref m_color = ui::Rgb(0, 0, 0);
};

// Where one temperature sensor sits on the transformer: a touch on one of seven rings drawn on
// the parts of the picture chooses its position, whose name then shows in its own colour; beside it
// whether the sensor is enabled, its description and its live reading, refreshed once a second. The
// arrow buttons step through the sensors of the owner's list without leaving.
//
// The dialog works on a copy of the list's rows it may visit; OK hands all of them back to the
// owner (also those not visited), Cancel none. It never writes the settings record itself, and a
// switch between remote and local operation leaves it open.
class CTempProbeDlg : public ui::Dialog {
public:
    static constexpr int kDialogId = temp_probe_ids::kDialog;
    // The sensors of the owner's list: the instrument's six inputs, then eight per external box.
    static constexpr int kMaxSensors = PROBE_GROUP0_CHANNELS + 3 * PROBE_CHANNELS;
    static constexpr int kPositions = 7;

    explicit CTempProbeDlg(ui::WindowSystem& system);

    // Opens on sensor `index` of the owner's rows `first`..`last`; true when it ended with OK.
    // Indexes outside 0 <= first <= index <= last < kMaxSensors open nothing and give false.
    [[nodiscard]] bool Run(int index, int first, int last, ISensorRows& owner);

    // The position code 1..7 whose name shows, 0 for none.
    [[nodiscard]] int GetSelectedPosition() const;

protected:
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;
    void OnLButtonDown(ui::Point p) override;
    ui::CtlColor OnCtlColor(ui::Dc& dc, ui::Window& control) override;
    void OnTimer(uintptr_t id) override;
    void OnPaint(ui::Dc& dc) override;
    void OnDestroy() override;

private:
    void SelectSensor(int index);
    void CopyFromOwner();
    void WriteBack();
    void LayoutControls();
    void SetSensorTitle();
    void LoadEntry();
    void StoreEntry();
    void ShowPositionMarker(int position);
    void UpdateStepButtons();
    void ShowLiveTemperature();
    void OnBnClickedOk();
    void OnBnClickedPrevious();
    void OnBnClickedNext();
    void StepTo(int index);
    void EditDescription();
    [[nodiscard]] SensorEntry& Entry(int index);

    CMyButton m_btnOk;
    CMyButton m_btnCancel;
    CMyButton m_btnPrevious;
    CMyButton m_btnNext;
    ui::Button m_chkEnabled;
    ui::Edit m_edDescription;
    ui::Static m_stTemperature;
    ui::Button m_grpSensor;
    std::array<ui::Static, kPositions> m_stNames;
    std::array<CProbeSpot, kPositions> m_stSpots;

    ISensorRows* m_pOwner = nullptr;
    int m_nGroup = 0;
    int m_nChannel = 0;
    int m_nFirst = 0;
    int m_nLast = 0;
    int m_nIndex = 0;
    std::wstring m_strTitleFormat;
    std::array<std::array<SensorEntry, PROBE_CHANNELS>, PROBE_GROUPS> m_entries{};
};

// The way into the probe dialog for the settings' temperature page: sensor `index` of the page's
// rows `first`..`last`, the page as owner. True when the operator confirmed; the rows then hold
// the entries.
bool RunTempProbeDialog(ui::WindowSystem& system, int index, int first, int last,
                        ISensorRows& owner);
