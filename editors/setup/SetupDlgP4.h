#pragma once

#include <cstdint>
#include <memory>

#include "editors/dut/SensorRows.h"
#include "editors/setup/SetupP4Ids.h"
#include "editors/setup/SetupPages.h"
#include "testrecord/SetupData.h"

enum class SettingId : uint8_t;

namespace ui {
class ImageList;
class ListView;
}  // namespace ui

// The page Temperature: the instrument's sensors as a list with their readings, refreshed once
// a second, each enabled or not, with a position on the transformer and a description; for the
// resistance and tap-changer applications also the correction to a reference temperature, the
// manual temperature and the mean the measurement will use. The list, not the settings record,
// holds the operator's changes until OK.
class CSetupDlgP4 final : public CSetupPage, public ISensorRows {
public:
    static constexpr int kDialogId = setup_p4_ids::kDialog;
    static constexpr uintptr_t kTimerId = 100;
    static constexpr uint32_t kTimerPeriodMs = 1000;

    CSetupDlgP4(ui::WindowSystem& system, CSetupDlg& owner);
    ~CSetupDlgP4() override;

    void LoadFromData() override;
    void StoreToData() override;
    void ResetControls() override;
    intptr_t OnNewTest(uintptr_t wParam, intptr_t lParam) override;
    void SetReadOnly() override;

    // The row as the list holds it (for the probe dialog), and its update.
    [[nodiscard]] SensorEntry GetSensorRow(int row) const override;
    void UpdateSensorRow(int row, const SensorEntry& entry) override;

protected:
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;
    intptr_t OnNotify(const ui::NotifyHeader& header) override;
    bool PreTranslate(const ui::Message& message) override;
    ui::CtlColor OnCtlColor(ui::Dc& dc, ui::Window& control) override;
    void OnTimer(uintptr_t id) override;
    void OnDestroy() override;

private:
    ui::ListView* List() const;
    void LayoutControls();
    void FillSensorList();
    void UpdateCorrectionControls();
    void OnSensorCellClick(int row, int column);
    void EditSensorDescription(int row);
    // The keypad for a temperature field, with the range and format of its setting.
    void EditTemperature(int fieldId, int titleId, SettingId setting);
    void SetRowEnabled(int row, bool enabled);

    // External sensor groups listed now (0..3).
    int m_nExtGroups = 0;
    bool m_bScrollBarShown = false;
    std::shared_ptr<const ui::ImageList> m_images;
};

// The row of the sensor list of group `group`, slot `slot`, and back: group 0 holds rows 0..5,
// group g >= 1 the rows 6 + 8 (g - 1) onwards.
[[nodiscard]] int SensorRowOf(int group, int slot);
void SensorOfRow(int row, int& group, int& slot);
// The position code of a name of the language table; 0 for any other text.
[[nodiscard]] int PositionCodeFromName(std::wstring_view name);
