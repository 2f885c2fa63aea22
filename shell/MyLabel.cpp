/*
 * Reports a right press through SendRightPress, without calling the base class's handler.
 */
#include "shell/MyLabel.h"

#include "foundation/ui/WindowMessages.h"
#include "shell/RightPress.h"

void CMyLabel::OnRButtonDown(ui::Point) {
    SendRightPress(*this, WM_LABEL_RCLICK);
}
