#pragma once

#include "platform/ui/controls/ComboBox.h"

// A drop-down list that opens its pop-up on a right press (the pen held down): it sends
// WM_COMBO_RCLICK (w: its control id) to its parent and does nothing else with the press; the
// list stays closed.
class CMyComboBox : public ui::ComboBox {
public:
    CMyComboBox() = default;

protected:
    void OnRButtonDown(ui::Point p) override;
};
