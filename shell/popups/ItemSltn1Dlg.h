#pragma once

#include <string>

#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/Static.h"
#include "shell/popups/ItemSltn1Ids.h"
#include "shell/popups/PickerDlg.h"
#include "testrecord/SettingTable.h"

namespace ui {
class WindowSystem;
}

// The pop-up with which the operator sets one numeric setting by touch: the setting's preset
// values as a grid of buttons beside the control that shows the value, and "User Defined",
// which opens the numeric keypad for any other value in the setting's range. The chosen value
// goes as text, with its unit, into the value control; the caller reads it back with the
// setting's parser.
//
// The setting's row of the settings table (kPickerSettings names the settings the picker offers)
// gives the presets, the unit, the number format and the range of a typed value. The test
// current has two variants: 0 for the per-channel currents of resistance and heat run, 1
// everywhere else.
// Percent settings are fractions (0.001 is 0.1 %) and read as percent in the value control.
//
// The button of the current value is shown selected; touching it, a touch outside and a
// cancelled keypad leave the value control as it was.
class CItemSltn1Dlg : public CPickerDlg {
public:
    static constexpr int kDialogId = item_sltn1_ids::kDialog;
    explicit CItemSltn1Dlg(ui::WindowSystem& system);

    // Runs the pop-up for `setting` beside `value`, whose text is the current value and takes
    // the chosen one; the caption's text titles the keypad. True when a value was chosen. A
    // setting the picker does not offer opens nothing and gives false; a variant other than 0
    // counts as 1.
    [[nodiscard]] bool Pick(SettingId setting, const ui::Window* caption, ui::Window* value,
                            PickerFont font, int variant);
    // The same with the keypad's title as text.
    [[nodiscard]] bool Setup(SettingId setting, std::wstring caption, ui::Window* value,
                             PickerFont font, int variant);

protected:
    bool OnInitDialog() override;
    ui::CtlColor OnCtlColor(ui::Dc& dc, ui::Window& control) override;
    void OnChoose(int index) override;
    void OnReleaseElsewhere(ui::Point p) override;

private:
    void PlaceButtons();
    void FillItems();
    // The keypad for a value outside the presets; true, with the value in the field, on OK.
    [[nodiscard]] bool EditUserDefinedValue();
    // Writes the chosen text into the value control and ends with "chosen".
    void SetResult(const std::wstring& text);

    SettingId m_setting = SettingId::Current;
    std::wstring m_strCaption;
    ui::Window* m_pValue = nullptr;
    PickerFont m_font = PickerFont::Language;
    int m_nVariant = 0;

    ui::Static m_stUserDefined;
    ui::Edit m_edUserDefined;
};
