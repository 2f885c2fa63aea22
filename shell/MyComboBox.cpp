/*
 * Reports a right press through SendRightPress, without calling the base class's handler.
 */
#include "shell/MyComboBox.h"

#include "foundation/ui/WindowMessages.h"
#include "shell/RightPress.h"

void CMyComboBox::OnRButtonDown(ui::Point) {
    SendRightPress(*this, WM_COMBO_RCLICK);
}
