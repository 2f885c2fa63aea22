#pragma once

#include <functional>
#include <optional>

#include "platform/ui/controls/ListView.h"
#include "platform/ui/controls/Static.h"

// The red line at the bottom of an application dialog: the lock reason or a start hint. While it
// shows, the dialog's result list ends above it and keeps its last row in view when it showed
// it; as the line hides, the list gets its height back. User-interface thread only.
class CAlarmLine : public ui::Static {
public:
    // The list the line shortens, asked each time the line shows or hides (null: none), and what
    // follows a change of the list's height.
    void FitList(std::function<ui::ListView*()> list, std::function<void()> resized);
    // Shows or hides the line, and the list follows, as Window::SetVisible does not.
    void SetVisible(bool shown);

private:
    void Fit();

    std::function<ui::ListView*()> m_list;
    std::function<void()> m_resized;
    // The list's bottom before the line shortened it; none while it is not short.
    std::optional<int> m_listBottom;
};
