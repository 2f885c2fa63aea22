#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/Result.h"
#include "platform/ui/base/Colorref.h"
#include "platform/ui/base/Geometry.h"
#include "platform/ui/base/Message.h"
#include "platform/ui/base/Region.h"
#include "platform/ui/base/WindowId.h"
#include "platform/ui/gfx/Dc.h"

namespace ui {

class Window;
class WindowSystem;

enum class Redraw { No, Yes };

// The answer to a control-colour query: fill the control's background with a colour, leave it
// alone (the control paints all of it), or no answer (the control's own colour).
struct CtlColor {
    enum class Kind { Default, Fill, Done };
    Kind kind = Kind::Default;
    Colorref color = kNoColor;

    static CtlColor Fill(Colorref c) { return {Kind::Fill, c}; }
    static CtlColor Done() { return {Kind::Done, kNoColor}; }
};

// What l of the control-colour message points at. The Dc is the control's paint Dc: a text
// colour or background mode set on it holds for the control's painting.
struct CtlColorQuery {
    Dc* dc = nullptr;
    Window* control = nullptr;
    CtlColor answer;
};

// How a window starts. With a parent it is a child in the parent's client coordinates;
// without, a top-level window in screen coordinates, optionally owned by another.
struct CreateParams {
    Window* parent = nullptr;
    Window* owner = nullptr;
    Rect rect;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    std::wstring text;
    int controlId = 0;
};

// A window of the UI thread. The object is made first and lives in the window system between
// Create and Destroy (or its destructor); a dialog's controls are objects of the dialog (Bind)
// or of the window system's control factory.
//
// Messages reach Handle, which looks up the handler table (filled by constructors, as message
// maps are) and otherwise calls the typed virtual of a standard message. Unhandled messages
// give 0. Every member is for the UI thread only; other threads post by id through
// WindowSystem::Post, since the window may go meanwhile.
class Window {
public:
    using Handler = std::function<intptr_t(const Message&)>;
    using Properties = std::map<std::string, std::wstring>;

    explicit Window(std::string className = "Window");
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // --- Life.
    plat::Status Create(WindowSystem& system, const CreateParams& params);
    // Sends the destroy message, destroys the children, then this window; the object stays and
    // may be created again.
    void Destroy();
    bool IsCreated() const { return static_cast<bool>(m_id); }
    WindowSystem* System() const { return m_system; }
    WindowId Id() const { return m_id; }
    const std::string& ClassName() const { return m_className; }
    // Hands a child object to this window, which deletes it when it is destroyed.
    void Adopt(std::unique_ptr<Window> child);

    // --- Family. Children are listed from the top of the z-order down.
    Window* Parent() const { return m_parent; }
    Window* Owner() const { return m_owner; }
    Window* TopLevel();
    const Window* TopLevel() const;
    const std::vector<Window*>& Children() const { return m_children; }
    // A descendant by control id, depth first (each child, then its own descendants).
    Window* FindDescendant(int controlId) const;
    bool IsDescendantOf(const Window& ancestor) const;

    int ControlId() const { return m_controlId; }
    void SetControlId(int id) { m_controlId = id; }
    // The dialog template the window was made from; 0 for others.
    int TemplateId() const { return m_templateId; }

    // --- Text, font, style.
    const std::wstring& Text() const { return m_text; }
    void SetText(std::wstring_view text);
    const std::shared_ptr<const Font>& GetFont() const { return m_font; }
    void SetFont(std::shared_ptr<const Font> font, Redraw redraw = Redraw::Yes);
    uint32_t Style() const { return m_style; }
    uint32_t ExStyle() const { return m_exStyle; }
    void ModifyStyle(uint32_t remove, uint32_t add);
    void ModifyExStyle(uint32_t remove, uint32_t add);

    // --- Visibility and enabling. IsVisible needs every ancestor shown as well.
    void SetVisible(bool shown);
    bool IsShown() const;
    bool IsVisible() const;
    void SetEnabled(bool enabled);
    bool IsEnabled() const;

    // --- Geometry. WindowRect is in the parent's client coordinates (screen coordinates for
    // top-level windows) and may start at negative positions. The thin border insets the client
    // area by one pixel; there is no other non-client area.
    Rect WindowRect() const { return m_rect; }
    void Move(const Rect& rect);
    void SetPos(Point topLeft);
    void SetSize(Size size);
    // To the top or the bottom of the siblings (of the top-level windows for those).
    void Raise();
    void Lower();
    Rect ScreenRect() const;
    Rect ClientRect() const;
    Rect ClientScreenRect() const;
    Point ClientToScreen(Point p) const;
    Rect ClientToScreen(const Rect& r) const;
    Point ScreenToClient(Point p) const;
    // The window's rectangle, and its client area, as far as they lie inside every ancestor's
    // client area and the screen.
    Rect VisibleScreenRect() const;
    Rect VisibleClientScreenRect() const;
    // Moves every child by (dx, dy) and repaints the client area.
    void ScrollChildren(int dx, int dy);

    // --- Messages.
    intptr_t Send(uint32_t id, uintptr_t w = 0, intptr_t l = 0);
    // Queues the message for this window; false once the window system has quit.
    bool Post(uint32_t id, uintptr_t w = 0, intptr_t l = 0) const;
    virtual intptr_t Handle(const Message& message);
    // A queued message for this window or a descendant passes here first (the target's filter,
    // then each ancestor's); true consumes it.
    virtual bool PreTranslate(const Message& message);
    // Puts a handler in the table, replacing one for the same id.
    void OnMessage(uint32_t id, Handler handler);
    // Sends the command message with `code` and this control's id to the parent.
    void NotifyParent(int code);

    // --- Timers, on the platform clock.
    void SetTimer(uintptr_t id, uint32_t periodMs);
    void KillTimer(uintptr_t id);

    // --- Painting. Damage is kept in screen coordinates, clipped to what of the window shows.
    void Invalidate();
    void Invalidate(const Rect& clientRect);
    // Runs the paint pass now if anything waits to be painted.
    void Update();
    // Off: damage of this window waits until redraw is on again.
    void SetRedraw(bool on);
    bool IsRedrawOn() const;
    // Drawing outside the paint pass, clipped to the client area, the ancestors' client areas
    // and the screen, minus the visible top-level windows above this one. It lasts until that
    // area is painted next.
    Dc ClientDc();

    // --- Focus and capture.
    void SetFocus();
    bool HasFocus() const;
    void SetCapture();
    void ReleaseCapture();
    bool HasCapture() const;

    // --- Input rules, per class.
    // A press focuses buttons, edits, lists, combo boxes and tabs; they say so here.
    virtual bool FocusOnPress() const { return false; }
    // Plain statics (no notify bit) and group boxes let presses through to what lies beneath.
    virtual bool PassesPressThrough() const;

    // Properties for the test driver: the generic ones here; controls add their state.
    virtual Properties Describe() const;

protected:
    virtual void OnCreate() {}
    virtual void OnDestroy() {}
    virtual void OnPaint(Dc& dc) {}
    // After Move or SetSize changed the size of a created window.
    virtual void OnSize(Size clientSize) {}
    // Erases the client area: the parent's control-colour answer, then this window's own, then
    // BackgroundColor(). True when erased.
    virtual bool OnEraseBackground(Dc& dc);
    virtual CtlColor OnCtlColor(Dc& dc, Window& control) { return {}; }
    virtual Colorref BackgroundColor() const;
    virtual void OnTimer(uintptr_t id) {}
    virtual void OnLButtonDown(Point p) {}
    virtual void OnLButtonUp(Point p) {}
    virtual void OnRButtonDown(Point p) {}
    virtual void OnRButtonUp(Point p) {}
    virtual void OnPenMove(Point p) {}
    virtual void OnCancelMode() {}
    virtual void OnCaptureChanged(WindowId newHolder) {}
    virtual void OnSetFocus(WindowId previous) {}
    virtual void OnKillFocus(WindowId next) {}
    virtual void OnEnable(bool enabled) {}
    virtual void OnKeyDown(uint16_t vk) {}
    virtual void OnKeyUp(uint16_t vk) {}
    virtual void OnChar(wchar_t ch) {}
    virtual void OnCommand(int controlId, int code, WindowId from) {}
    virtual intptr_t OnNotify(const NotifyHeader& header) { return 0; }
    // Stores the text and repaints.
    virtual void OnSetText(std::wstring_view text);
    virtual void OnSetFont(Redraw redraw) {}
    // After ModifyStyle changed style bits other than visibility and enabling.
    virtual void OnStyleChanged(uint32_t previous) {}
    virtual void OnClose() {}

    // The standard messages' routing to the typed virtuals, for what the table does not take.
    // Classes with standard messages of their own extend it.
    virtual intptr_t HandleStandard(const Message& message);

    void SetTemplateId(int id) { m_templateId = id; }
    void AssertUiThread() const;

private:
    friend class WindowSystem;

    // Adds the visible part of a screen rectangle of this window to the damage.
    void Damage(const Rect& screenRect);

    std::string m_className;
    WindowSystem* m_system = nullptr;
    WindowId m_id;
    Window* m_parent = nullptr;
    Window* m_owner = nullptr;
    std::vector<Window*> m_children;
    std::vector<std::unique_ptr<Window>> m_adopted;
    int m_controlId = 0;
    int m_templateId = 0;
    std::wstring m_text;
    std::shared_ptr<const Font> m_font;
    uint32_t m_style = 0;
    uint32_t m_exStyle = 0;
    Rect m_rect;
    bool m_redraw = true;
    Region m_heldDamage;
    bool m_destroying = false;
    std::unordered_map<uint32_t, Handler> m_handlers;
};

}  // namespace ui
