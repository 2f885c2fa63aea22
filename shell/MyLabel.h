#pragma once

#include "platform/ui/controls/Static.h"

// A caption label that opens its field's pop-up on a right press (the pen held down): it sends
// WM_LABEL_RCLICK (w: its control id) to its parent. Presses reach a static only with the
// notify style, which the templates give such labels.
class CMyLabel : public ui::Static {
public:
    CMyLabel() = default;

protected:
    void OnRButtonDown(ui::Point p) override;
};
