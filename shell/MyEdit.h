#pragma once

#include "platform/ui/controls/Edit.h"

// A field that opens its pop-up on a right press (the pen held down): it sends
// WM_EDIT_RCLICK (w: its control id) to its parent and does nothing else with the press, so
// the caret stays where it was.
class CMyEdit : public ui::Edit {
public:
    CMyEdit() = default;

protected:
    void OnRButtonDown(ui::Point p) override;
};
