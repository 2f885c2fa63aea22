/*
 * Reports a right press through SendRightPress, without calling the base class's handler.
 */
#include "shell/MyEdit.h"

#include "foundation/ui/WindowMessages.h"
#include "shell/RightPress.h"

void CMyEdit::OnRButtonDown(ui::Point) {
    SendRightPress(*this, WM_EDIT_RCLICK);
}
