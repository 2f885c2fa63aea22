#pragma once

#include <map>
#include <optional>

#include "platform/base/Result.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/resources/DialogTemplate.h"

namespace ui {

// A window made from a dialog template: its controls come from the template, each either an
// object the dialog binds in (its own members, in place of subclassing) or one the control
// factory makes by class name.
//
// RunModal runs it in a nested loop that serves every window: the pen capture and any pending
// long press are cancelled, the owner (the innermost running modal dialog) is disabled and the
// focus remembered; the dialog is created, initialised and shown on top; the loop runs until
// EndDialog; then the dialog is hidden and destroyed, the owner enabled again and the focus given
// back. EndDialog works on any running dialog: while dialogs above it still run, its loop ends
// once theirs have.
class Dialog : public Window {
public:
    // The template comes from the window system's resources; a missing one makes RunModal give
    // -1 and Create fail.
    Dialog(WindowSystem& system, int templateId);
    Dialog(WindowSystem& system, const DialogTemplate& dialogTemplate);
    ~Dialog() override;

    // Before creation: `control` takes the place of the template control `controlId`.
    void Bind(int controlId, Window& control);

    // The end code, 0 after Quit, -1 when the dialog could not be made (or runs already).
    int RunModal();
    // Modeless: a child of `parent` when the template has the child style, otherwise a
    // top-level window owned by it. Shown when the template has the visible style.
    plat::Status Create(Window* parent);
    // Ends a running modal dialog with `code`; a no-op otherwise.
    void EndDialog(int code);
    bool IsRunningModal() const { return m_running; }

    const DialogTemplate* Template() const { return m_template ? &*m_template : nullptr; }

protected:
    // After the controls exist, before the dialog shows. True: the dialog takes the focus.
    virtual bool OnInitDialog() { return true; }
    Colorref BackgroundColor() const override;
    intptr_t HandleStandard(const Message& message) override;

private:
    plat::Status CreateFromTemplate(Window* parent, Window* owner);

    WindowSystem& m_windowSystem;
    std::optional<DialogTemplate> m_template;
    std::map<int, Window*> m_bound;
    bool m_running = false;
    bool m_ended = false;
    int m_code = 0;
};

}  // namespace ui
