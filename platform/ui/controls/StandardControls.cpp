/*
 * Fills a control factory with the standard controls in one call, so that a dialog can later ask
 * that factory for a control by its template class name.
 */
#include "platform/ui/controls/StandardControls.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/DateTimePicker.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/MonthCalendar.h"
#include "platform/ui/controls/ProgressBar.h"
#include "platform/ui/controls/ScrollBar.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/controls/TabControl.h"

namespace ui {

// A new standard control needs its own call here; this list is its one link to the factory for
// callers of this function.
void RegisterStandardControls(ControlFactory& factory) {
    RegisterStatic(factory);
    RegisterButton(factory);
    RegisterEdit(factory);
    RegisterListBox(factory);
    RegisterComboBox(factory);
    RegisterListView(factory);
    RegisterTabControl(factory);
    RegisterProgressBar(factory);
    RegisterScrollBar(factory);
    RegisterDateTimePicker(factory);
    RegisterMonthCalendar(factory);
}

}  // namespace ui
