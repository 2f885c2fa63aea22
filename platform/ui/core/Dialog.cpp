/*
 * Builds a dialog and its controls from a template and runs it either modeless, through Create, or
 * modal, through RunModal. Both go through CreateFromTemplate, which makes the window hidden, then
 * send the init message, and show the dialog after that. RunModal also disables the owner, runs a
 * nested message loop until EndDialog sets a flag, and then undoes its steps. Controls registered
 * with Bind must be in place before creation, because the template's ids are matched against them
 * there.
 */
#include "platform/ui/core/Dialog.h"

#include <string>

#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/core/WindowSystem.h"

namespace ui {

Dialog::Dialog(WindowSystem& system, int templateId) : Window("Dialog"), m_windowSystem(system) {
    // The template is copied. When none is found the member stays empty, and CreateFromTemplate
    // reports the id kept below.
    if (const DialogTemplate* found = system.Resources().Find(templateId)) {
        m_template = *found;
    }
    // Remembered for the error report when the template is missing.
    SetTemplateId(templateId);
}

Dialog::Dialog(WindowSystem& system, const DialogTemplate& dialogTemplate)
    : Window("Dialog"), m_windowSystem(system), m_template(dialogTemplate) {}

Dialog::~Dialog() {
    Destroy();
}

void Dialog::Bind(int controlId, Window& control) {
    // Binding an id again replaces the earlier control. Just the pointer is kept, so the control
    // must outlive its use here.
    m_bound.insert_or_assign(controlId, &control);
}

plat::Status Dialog::CreateFromTemplate(Window* parent, Window* owner) {
    if (!m_template) {
        return plat::Error{0, "no dialog template " + std::to_string(TemplateId())};
    }
    const DialogTemplate& tpl = *m_template;
    CreateParams params;
    params.parent = parent;
    params.owner = owner;
    params.rect = tpl.rect;
    // Shown once initialised.
    params.style = tpl.style & ~style::kVisible;
    params.exStyle = tpl.exStyle;
    params.text.assign(tpl.title);
    if (plat::Status status = Window::Create(m_windowSystem, params); !status.ok()) {
        return status;
    }
    SetTemplateId(tpl.id);
    for (const ControlTemplate& control : tpl.controls) {
        Window* window = nullptr;
        std::unique_ptr<Window> made;
        if (const auto bound = m_bound.find(control.id); bound != m_bound.end()) {
            window = bound->second;
        } else {
            made = m_windowSystem.Controls().Create(control.className);
            window = made.get();
        }
        CreateParams child;
        child.parent = this;
        child.rect = control.rect;
        child.style = control.style;
        child.exStyle = control.exStyle;
        child.text.assign(control.text);
        child.controlId = control.id;
        if (plat::Status status = window->Create(m_windowSystem, child); !status.ok()) {
            // One failed control takes down the whole dialog, so callers never see it half built.
            Destroy();
            return plat::Error{0, "dialog " + std::to_string(tpl.id) + ", control " +
                                      std::to_string(control.id) + ": " + status.error().message};
        }
        // For a bound control `made` is empty, so ownership stays with whoever bound it.
        Adopt(std::move(made));
    }
    return plat::Status::Ok();
}

plat::Status Dialog::Create(Window* parent) {
    // The parent becomes a real parent only for a child-style template; otherwise it is passed as
    // the owner.
    const bool child = parent != nullptr && m_template && (m_template->style & style::kChild) != 0;
    if (plat::Status status =
            CreateFromTemplate(child ? parent : nullptr, child ? nullptr : parent);
        !status.ok()) {
        return status;
    }
    const bool takeFocus = Send(msg::kInitDialog) != 0;
    // The init handler may have destroyed the dialog, so this is checked before showing it.
    if (IsCreated() && (m_template->style & style::kVisible) != 0) {
        SetVisible(true);
        if (takeFocus) {
            SetFocus();
        }
    }
    return plat::Status::Ok();
}

int Dialog::RunModal() {
    if (m_running || IsCreated()) {
        return -1;
    }
    WindowSystem& system = m_windowSystem;
    if (system.IsQuitting()) {
        return 0;
    }
    system.CancelPenState();
    Dialog* owner = system.InnermostModal();
    // Ids are kept instead of pointers because these windows may be destroyed while the loop runs;
    // Find is asked again afterwards.
    const WindowId ownerId = owner != nullptr ? owner->Id() : WindowId{};
    const bool ownerWasEnabled = owner != nullptr && owner->IsEnabled();
    Window* focus = system.Focus();
    const WindowId focusId = focus != nullptr ? focus->Id() : WindowId{};
    if (owner != nullptr) {
        owner->SetEnabled(false);
    }
    const auto restoreOwner = [&] {
        // An owner that was already disabled before the call stays disabled.
        if (Window* w = system.Find(ownerId); w != nullptr && ownerWasEnabled) {
            w->SetEnabled(true);
        }
    };
    if (!CreateFromTemplate(nullptr, owner).ok()) {
        restoreOwner();
        return -1;
    }
    m_running = true;
    // Reset before the init message, so that EndDialog called from OnInitDialog counts. The dialog
    // is then not shown, and the loop's end condition already holds.
    m_ended = false;
    m_code = 0;
    system.PushModal(*this);
    const bool takeFocus = Send(msg::kInitDialog) != 0;
    if (IsCreated() && !m_ended) {
        Raise();
        SetVisible(true);
        if (takeFocus) {
            SetFocus();
        }
    }
    system.RunLoop([this] { return m_ended || !IsCreated(); });
    const int code = system.IsQuitting() ? 0 : m_code;
    system.PopModal(*this);
    m_running = false;
    SetVisible(false);
    // The owner is enabled again before the focus is handed back, as the window that had it may
    // lie inside the owner.
    restoreOwner();
    Destroy();
    if (Window* w = system.Find(focusId)) {
        system.SetFocus(w);
    }
    return code;
}

void Dialog::EndDialog(int code) {
    // The first call wins, and later codes are ignored. Nothing is torn down here: RunModal does
    // that once its loop returns, so a handler can go on using the dialog after this call.
    if (m_running && !m_ended) {
        m_ended = true;
        m_code = code;
    }
}

intptr_t Dialog::HandleStandard(const Message& message) {
    if (message.id == msg::kInitDialog) {
        return OnInitDialog() ? 1 : 0;
    }
    return Window::HandleStandard(message);
}

Colorref Dialog::BackgroundColor() const {
    return m_windowSystem.Colors().Get(SysColors::kStaticBackground);
}

}  // namespace ui
