/*
 * Carries a window through creation, messages, geometry, painting and destruction, on top of the
 * window system it is attached to. Send goes out through that system, and Handle answers a message
 * from the window's own handler table first, then from HandleStandard, which unpacks the arguments
 * for the On... methods. Screen positions are worked out from the parent chain at each request, so
 * moving a parent needs no update of its children. Changes of look or place end in Damage, which
 * clips the area and passes it to the system, or holds it back while redraw is off.
 */
#include "platform/ui/core/Window.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <utility>

#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/screen/Screen.h"

namespace ui {

namespace {

// This form of std::equal compares lengths too, so "static" matches "Static" but "Statics" does
// not. The casts are needed because std::tolower is undefined for negative char values.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

Window::Window(std::string className) : m_className(std::move(className)) {}

// During this destructor virtual calls reach Window's own versions, so a derived HandleStandard no
// longer sees the destroy message. A class that needs it must call Destroy in its own destructor.
// After an earlier Destroy the call below does nothing.
Window::~Window() {
    // The derived parts are gone: handlers that captured them must not run for the destroy.
    m_handlers.clear();
    Destroy();
}

void Window::AssertUiThread() const {
    assert(m_system == nullptr || m_system->IsUiThread());
}

// Both checks come before any field is changed, so a refused call leaves the window as it was.
plat::Status Window::Create(WindowSystem& system, const CreateParams& params) {
    if (IsCreated()) {
        return plat::Error{0, "window " + m_className + " is created already"};
    }
    if (params.parent != nullptr &&
        (!params.parent->IsCreated() || params.parent->m_system != &system)) {
        return plat::Error{0, "window " + m_className + ": the parent is not a live window"};
    }
    m_system = &system;
    AssertUiThread();
    m_parent = params.parent;
    // A parent wins over an owner: only a top-level window keeps one.
    m_owner = params.parent == nullptr ? params.owner : nullptr;
    m_rect = params.rect;
    m_style = params.style;
    if (m_parent != nullptr) {
        // A window with a parent is a child whatever the caller asked: style 0x90000000 (pop-up,
        // visible) becomes 0x50000000 (child, visible).
        m_style = (m_style | style::kChild) & ~style::kPopup;
    }
    m_exStyle = params.exStyle;
    m_text = params.text;
    m_controlId = params.controlId;
    m_redraw = true;
    m_heldDamage.Clear();
    // Attached before the create message, since Send goes through the system and does nothing for
    // a window that is not created.
    system.Attach(*this);
    Send(msg::kCreate);
    // Asked only now, because the create handler may have hidden or even destroyed the window.
    if (IsVisible()) {
        Invalidate();
    }
    return plat::Status::Ok();
}

void Window::Destroy() {
    // The second test stops a destroy handler that calls Destroy again from starting over.
    if (!IsCreated() || m_destroying) {
        return;
    }
    AssertUiThread();
    m_destroying = true;
    // The area must be damaged while the parent and the system are still known, as both go into
    // finding it.
    if (IsVisible()) {
        Damage(ScreenRect());
    }
    // Sent before the children go, so a handler can still reach them.
    Send(msg::kDestroy);
    // A copy: each child leaves the list as it goes, and one whose own destroy is under way up
    // the stack stays until that finishes.
    const std::vector<Window*> children = m_children;
    for (Window* child : children) {
        child->Destroy();
    }
    // The id, parent and system are cleared only after this call; from then on the object counts
    // as not created and may be created again.
    m_system->Detach(*this);
    m_id = {};
    m_parent = nullptr;
    m_owner = nullptr;
    m_system = nullptr;
    // Adopted objects are deleted last: their windows went with the children above.
    std::vector<std::unique_ptr<Window>> adopted;
    // Moved to a local first, so the member is already empty while the destructors run.
    adopted.swap(m_adopted);
    adopted.clear();
    m_destroying = false;
}

// Takes ownership only; it does not make the object a child window. The object lives until the end
// of Destroy, and raw pointers to it are dead after that. Null is ignored.
void Window::Adopt(std::unique_ptr<Window> child) {
    if (child != nullptr) {
        m_adopted.push_back(std::move(child));
    }
}

Window* Window::TopLevel() {
    return const_cast<Window*>(static_cast<const Window*>(this)->TopLevel());
}

const Window* Window::TopLevel() const {
    const Window* w = this;
    while (w->m_parent != nullptr) {
        w = w->m_parent;
    }
    return w;
}

// Searches depth first: a child's whole subtree comes before its next sibling. With duplicate ids
// the first one met wins, and since the lists are in stacking order, Raise and Lower can change
// which that is.
Window* Window::FindDescendant(int controlId) const {
    for (Window* child : m_children) {
        if (child->m_controlId == controlId) {
            return child;
        }
        if (Window* found = child->FindDescendant(controlId)) {
            return found;
        }
    }
    return nullptr;
}

bool Window::IsDescendantOf(const Window& ancestor) const {
    // Starts at the parent, so a window is not its own descendant.
    for (const Window* w = m_parent; w != nullptr; w = w->m_parent) {
        if (w == &ancestor) {
            return true;
        }
    }
    return false;
}

void Window::SetText(std::wstring_view text) {
    const std::wstring copy(text);
    if (IsCreated()) {
        // The message carries the address of a local string. That works because Send returns only
        // after handling; a handler must copy the text and not keep the pointer.
        Send(msg::kSetText, 0, reinterpret_cast<intptr_t>(&copy));
    } else {
        m_text = copy;
    }
}

void Window::OnSetText(std::wstring_view text) {
    m_text.assign(text);
    Invalidate();
}

void Window::SetFont(std::shared_ptr<const Font> font, Redraw redraw) {
    // Stored before the message, so the raw pointer sent below is kept alive by this window and a
    // handler asking for the font gets the new one.
    m_font = std::move(font);
    if (!IsCreated()) {
        return;
    }
    Send(msg::kSetFont, reinterpret_cast<uintptr_t>(m_font.get()), redraw == Redraw::Yes ? 1 : 0);
    if (redraw == Redraw::Yes) {
        Invalidate();
    }
}

void Window::ModifyStyle(uint32_t remove, uint32_t add) {
    // Removal comes first, so a bit named in both arguments ends up set.
    const uint32_t style = (m_style & ~remove) | add;
    if (style == m_style) {
        return;
    }
    // Visibility and enabling have their own paths, with their messages and damage.
    const bool shown = (style & style::kVisible) != 0;
    const bool enabled = (style & style::kDisabled) == 0;
    const uint32_t previous = m_style;
    // The old visible and disabled bits are put back here on purpose. Were the new ones stored at
    // once, SetVisible and SetEnabled below would see no difference and return without message or
    // damage.
    m_style = (style & ~(style::kVisible | style::kDisabled)) |
              (m_style & (style::kVisible | style::kDisabled));
    Invalidate();
    if (m_style != previous && IsCreated()) {
        Send(msg::kStyleChanged, previous);
    }
    SetVisible(shown);
    SetEnabled(enabled);
}

void Window::ModifyExStyle(uint32_t remove, uint32_t add) {
    const uint32_t exStyle = (m_exStyle & ~remove) | add;
    if (exStyle == m_exStyle) {
        return;
    }
    m_exStyle = exStyle;
    Invalidate();
}

bool Window::IsShown() const {
    return (m_style & style::kVisible) != 0;
}

// The window's own bit is not enough: one hidden ancestor hides everything beneath it, while
// IsShown stays true for the child.
bool Window::IsVisible() const {
    if (!IsCreated()) {
        return false;
    }
    for (const Window* w = this; w != nullptr; w = w->m_parent) {
        if (!w->IsShown()) {
            return false;
        }
    }
    return true;
}

void Window::SetVisible(bool shown) {
    if (shown == IsShown()) {
        return;
    }
    if (!shown) {
        // Must be asked before the bit is cleared, since afterwards IsVisible is false and the
        // uncovered area would never be repainted.
        if (IsVisible()) {
            Damage(ScreenRect());
        }
        m_style &= ~style::kVisible;
        return;
    }
    m_style |= style::kVisible;
    if (IsVisible()) {
        Invalidate();
    }
}

bool Window::IsEnabled() const {
    return (m_style & style::kDisabled) == 0;
}

void Window::SetEnabled(bool enabled) {
    if (enabled == IsEnabled()) {
        return;
    }
    if (enabled) {
        m_style &= ~style::kDisabled;
    } else {
        m_style |= style::kDisabled;
    }
    // The bit is already changed here, so a handler that calls IsEnabled sees the new state.
    if (IsCreated()) {
        Send(msg::kEnable, enabled ? 1 : 0);
        Invalidate();
    }
}

void Window::Move(const Rect& rect) {
    if (rect == m_rect) {
        return;
    }
    // Damages the old place before the rectangle changes and the new place after it, so that what
    // was uncovered is painted as well.
    if (IsVisible()) {
        Damage(ScreenRect());
    }
    const Rect before = std::exchange(m_rect, rect);
    if (IsVisible()) {
        Invalidate();
    }
    // A pure move sends nothing. The message carries the client size, not the outer one: 100 by 50
    // with a thin border arrives as 98 by 48.
    if (IsCreated() && (rect.Width() != before.Width() || rect.Height() != before.Height())) {
        const Rect client = ClientRect();
        Send(msg::kSize, 0, PackPoint({client.Width(), client.Height()}));
    }
}

void Window::SetPos(Point topLeft) {
    Move({topLeft.x, topLeft.y, topLeft.x + m_rect.Width(), topLeft.y + m_rect.Height()});
}

void Window::SetSize(Size size) {
    Move({m_rect.left, m_rect.top, m_rect.left + size.cx, m_rect.top + size.cy});
}

void Window::Raise() {
    if (!IsCreated()) {
        return;
    }
    if (m_parent == nullptr) {
        m_system->RaiseTopLevel(*this);
    } else {
        auto& siblings = m_parent->m_children;
        std::erase(siblings, this);
        // The front of the list is the top of the stack; presses try the children in this order.
        siblings.insert(siblings.begin(), this);
    }
    Invalidate();
}

void Window::Lower() {
    if (!IsCreated()) {
        return;
    }
    if (m_parent == nullptr) {
        m_system->LowerTopLevel(*this);
    } else {
        auto& siblings = m_parent->m_children;
        std::erase(siblings, this);
        siblings.push_back(this);
    }
    Invalidate();
}

// A child's rectangle is relative to its parent's client area, so this and ClientToScreen call
// each other up the chain. With a thin-bordered parent at (100, 50), a child at (10, 20) lands at
// (111, 71).
Rect Window::ScreenRect() const {
    if (m_parent == nullptr) {
        return m_rect;
    }
    const Point origin = m_parent->ClientToScreen(Point{0, 0});
    return m_rect.Offset(origin.x, origin.y);
}

Rect Window::ClientRect() const {
    const int inset = (m_style & style::kThinBorder) != 0 ? 1 : 0;
    // Clamped, because a bordered window 1 pixel wide would otherwise get a client width of -1.
    return {0, 0, std::max(0, m_rect.Width() - 2 * inset),
            std::max(0, m_rect.Height() - 2 * inset)};
}

Rect Window::ClientScreenRect() const {
    return ClientToScreen(ClientRect());
}

Point Window::ClientToScreen(Point p) const {
    const int inset = (m_style & style::kThinBorder) != 0 ? 1 : 0;
    const Rect screen = ScreenRect();
    return {screen.left + inset + p.x, screen.top + inset + p.y};
}

Rect Window::ClientToScreen(const Rect& r) const {
    const Point origin = ClientToScreen(Point{0, 0});
    return r.Offset(origin.x, origin.y);
}

Point Window::ScreenToClient(Point p) const {
    const Point origin = ClientToScreen(Point{0, 0});
    return {p.x - origin.x, p.y - origin.y};
}

// Clips to the screen and to the client area of each ancestor. Windows lying on top are not
// considered, nor whether the window is shown.
Rect Window::VisibleScreenRect() const {
    Rect area = ScreenRect().Intersect(kScreenRect);
    for (const Window* w = m_parent; w != nullptr; w = w->m_parent) {
        area = area.Intersect(w->ClientScreenRect());
    }
    return area;
}

Rect Window::VisibleClientScreenRect() const {
    return VisibleScreenRect().Intersect(ClientScreenRect());
}

void Window::ScrollChildren(int dx, int dy) {
    for (Window* child : m_children) {
        // Changed directly instead of through Move: sizes stay the same, so no size message is
        // due, and one Invalidate of this window covers all the children.
        child->m_rect = child->m_rect.Offset(dx, dy);
    }
    Invalidate();
}

// Synchronous: the answer is the handler's result. A window that is not created answers 0, which a
// caller cannot tell from a handler's 0.
intptr_t Window::Send(uint32_t id, uintptr_t w, intptr_t l) {
    if (!IsCreated()) {
        return 0;
    }
    AssertUiThread();
    return m_system->Deliver(*this, Message{m_id, id, w, l});
}

bool Window::Post(uint32_t id, uintptr_t w, intptr_t l) const {
    return m_system != nullptr && m_system->Post(m_id, id, w, l);
}

void Window::OnMessage(uint32_t id, Handler handler) {
    const bool added = m_handlers.insert_or_assign(id, std::move(handler)).second;
    // Other threads broadcast to the top-level windows by their tables (BroadcastToHandlers).
    if (added && IsCreated() && m_parent == nullptr) {
        m_system->PublishTopLevel();
    }
}

bool Window::PreTranslate(const Message& message) {
    return false;
}

// A handler in the table replaces the standard treatment entirely; HandleStandard is not called
// after it, so the matching On... method stays silent.
intptr_t Window::Handle(const Message& m) {
    if (const auto it = m_handlers.find(m.id); it != m_handlers.end()) {
        // The handler may replace itself; call a copy.
        const Handler handler = it->second;
        return handler(m);
    }
    return HandleStandard(m);
}

intptr_t Window::HandleStandard(const Message& m) {
    // Unpacked for every message, but meaningful only for the size and pen messages; in others the
    // same argument may be a pointer or a window id.
    const Point p = UnpackPoint(m.l);
    switch (m.id) {
        case msg::kCreate:
            OnCreate();
            return 0;
        case msg::kDestroy:
            OnDestroy();
            return 0;
        case msg::kSetFocus:
            OnSetFocus(WindowId::FromValue(m.w));
            return 0;
        case msg::kKillFocus:
            OnKillFocus(WindowId::FromValue(m.w));
            return 0;
        case msg::kEnable:
            OnEnable(m.w != 0);
            return 0;
        case msg::kSetRedraw:
            m_redraw = m.w != 0;
            // Damage collected while redraw was off is released in one go, so a long series of
            // changes leads to one repaint.
            if (m_redraw && !m_heldDamage.IsEmpty()) {
                m_system->AddDamage(m_heldDamage);
                m_heldDamage.Clear();
            }
            return 0;
        case msg::kSetText:
            // The pointer cases here and below work only for messages that are sent: the object
            // belongs to the sender and need only last for the call.
            OnSetText(*reinterpret_cast<const std::wstring*>(m.l));
            return 1;
        case msg::kGetText:
            *reinterpret_cast<std::wstring*>(m.l) = m_text;
            return static_cast<intptr_t>(m_text.size());
        case msg::kPaint:
            OnPaint(*reinterpret_cast<Dc*>(m.w));
            return 0;
        case msg::kClose:
            OnClose();
            return 0;
        case msg::kSize:
            OnSize({p.x, p.y});
            return 0;
        case msg::kEraseBackground:
            return OnEraseBackground(*reinterpret_cast<Dc*>(m.w)) ? 1 : 0;
        case msg::kCtlColor: {
            auto& query = *reinterpret_cast<CtlColorQuery*>(m.l);
            query.answer = OnCtlColor(*query.dc, *query.control);
            // The colour itself travels back in the query; the result only says whether there is
            // one.
            return query.answer.kind == CtlColor::Kind::Default ? 0 : 1;
        }
        case msg::kCancelMode:
            OnCancelMode();
            return 0;
        case msg::kSetFont:
            OnSetFont(m.l != 0 ? Redraw::Yes : Redraw::No);
            return 0;
        case msg::kStyleChanged:
            OnStyleChanged(static_cast<uint32_t>(m.w));
            return 0;
        case msg::kGetFont:
            return reinterpret_cast<intptr_t>(m_font.get());
        case msg::kNotify:
            return OnNotify(*reinterpret_cast<const NotifyHeader*>(m.l));
        case msg::kKeyDown:
            OnKeyDown(static_cast<uint16_t>(m.w));
            return 0;
        case msg::kKeyUp:
            OnKeyUp(static_cast<uint16_t>(m.w));
            return 0;
        case msg::kChar:
            OnChar(static_cast<wchar_t>(m.w));
            return 0;
        case msg::kCommand:
            OnCommand(CommandControlId(m.w), CommandCode(m.w),
                      WindowId::FromValue(static_cast<uint64_t>(m.l)));
            return 0;
        case msg::kTimer:
            OnTimer(m.w);
            return 0;
        case msg::kPenMove:
            OnPenMove(p);
            return 0;
        case msg::kLButtonDown:
            OnLButtonDown(p);
            return 0;
        case msg::kLButtonUp:
            OnLButtonUp(p);
            return 0;
        case msg::kRButtonDown:
            OnRButtonDown(p);
            return 0;
        case msg::kRButtonUp:
            OnRButtonUp(p);
            return 0;
        case msg::kCaptureChanged:
            OnCaptureChanged(WindowId::FromValue(static_cast<uint64_t>(m.l)));
            return 0;
        default:
            return 0;
    }
}

void Window::NotifyParent(int code) {
    if (m_parent != nullptr) {
        // Sent, not posted, so the parent has reacted before this returns, and it may have
        // destroyed this window by then. The sender goes along as an id, not a pointer.
        m_parent->Send(msg::kCommand, MakeCommandW(m_controlId, code),
                       static_cast<intptr_t>(m_id.Value()));
    }
}

void Window::SetTimer(uintptr_t id, uint32_t periodMs) {
    // Timers are filed under the window's id, so before creation there is nothing to file them
    // under and the call is dropped. Using the same id again restarts that timer.
    if (IsCreated()) {
        m_system->Timers().Set(m_id, id, periodMs, m_system->NowMs());
    }
}

void Window::KillTimer(uintptr_t id) {
    if (IsCreated()) {
        m_system->Timers().Kill(m_id, id);
    }
}

void Window::Damage(const Rect& screenRect) {
    const Rect area = screenRect.Intersect(VisibleScreenRect());
    if (area.IsEmpty()) {
        return;
    }
    // The nearest window with redraw off, this one included, keeps the area for later; turning
    // redraw off on a parent thus holds back its whole subtree.
    for (Window* w = this; w != nullptr; w = w->m_parent) {
        if (!w->m_redraw) {
            w->m_heldDamage.Add(area);
            return;
        }
    }
    m_system->AddDamage(Region(area));
}

void Window::Invalidate() {
    if (IsVisible()) {
        Damage(ScreenRect());
    }
}

void Window::Invalidate(const Rect& clientRect) {
    if (IsVisible()) {
        // Cut to the client area, so a rectangle that reaches too far does not damage the border.
        Damage(ClientToScreen(clientRect).Intersect(ClientScreenRect()));
    }
}

void Window::Update() {
    if (IsCreated()) {
        // Paints through the system at once instead of waiting for the loop; the request is not
        // limited to this window.
        m_system->PaintNow();
    }
}

void Window::SetRedraw(bool on) {
    if (IsCreated()) {
        Send(msg::kSetRedraw, on ? 1 : 0);
    } else {
        m_redraw = on;
    }
}

bool Window::IsRedrawOn() const {
    return m_redraw;
}

Dc Window::ClientDc() {
    // Stays empty for a window that is not visible.
    Region clip;
    if (IsVisible()) {
        clip.Add(VisibleClientScreenRect());
        const Window* top = TopLevel();
        // The list runs from the top down, so the walk ends at this window's own top-level window,
        // and each shown one met before it covers part of the drawing.
        for (const Window* above : m_system->TopLevelWindows()) {
            if (above == top) {
                break;
            }
            if (above->IsShown()) {
                clip.Subtract(above->ScreenRect());
            }
        }
        m_system->AddPresent(clip);
    }
    // Null before creation, as there is no screen to draw on yet.
    cairo_surface_t* surface = m_system != nullptr ? m_system->GetScreen().BackBuffer() : nullptr;
    return Dc(surface, ClientToScreen(Point{0, 0}), clip.Rects());
}

void Window::SetFocus() {
    if (IsCreated()) {
        m_system->SetFocus(this);
    }
}

bool Window::HasFocus() const {
    return IsCreated() && m_system->Focus() == this;
}

void Window::SetCapture() {
    if (IsCreated()) {
        m_system->SetCapture(this);
    }
}

void Window::ReleaseCapture() {
    // Guarded, so a window cannot take the capture away from another holder.
    if (HasCapture()) {
        m_system->ReleaseCapture();
    }
}

bool Window::HasCapture() const {
    return IsCreated() && m_system->Capture() == this;
}

// True for plain labels and group boxes, which would otherwise catch presses meant for controls
// they surround or overlap. The button kind is a number in the low four bits, not a flag, so it is
// masked and compared whole: 0x50000007 is a group box.
bool Window::PassesPressThrough() const {
    if (EqualsNoCase(m_className, "Static")) {
        return (m_style & style::kStaticNotify) == 0;
    }
    return EqualsNoCase(m_className, "Button") &&
           (m_style & style::kButtonKindMask) == style::kButtonGroupBox;
}

// The parent is asked first, so a dialog can colour its controls; only when it has no answer does
// the window ask itself. Done means that the one asked has painted already, Fill gives a colour to
// paint with, and Default falls through to BackgroundColor.
bool Window::OnEraseBackground(Dc& dc) {
    CtlColorQuery query{&dc, this, {}};
    if (m_parent != nullptr) {
        m_parent->Send(msg::kCtlColor, 0, reinterpret_cast<intptr_t>(&query));
    }
    if (query.answer.kind == CtlColor::Kind::Default) {
        Send(msg::kCtlColor, 0, reinterpret_cast<intptr_t>(&query));
    }
    switch (query.answer.kind) {
        case CtlColor::Kind::Done:
            return true;
        case CtlColor::Kind::Fill:
            dc.FillRect(ClientRect(), query.answer.color);
            return true;
        case CtlColor::Kind::Default:
            break;
    }
    dc.FillRect(ClientRect(), BackgroundColor());
    return true;
}

Colorref Window::BackgroundColor() const {
    // White stands in while there is no system to ask for its colours.
    return m_system != nullptr ? m_system->Colors().Get(SysColors::kWindow) : Rgb(255, 255, 255);
}

// The visible entry takes the ancestors into account, while enabled reflects the window's own bit
// only, so a control in a disabled dialog still reports 1. Widening the class name char by char is
// right for ASCII names.
Window::Properties Window::Describe() const {
    return {
        {"class", std::wstring(m_className.begin(), m_className.end())},
        {"id", std::to_wstring(m_controlId)},
        {"text", m_text},
        {"visible", IsVisible() ? L"1" : L"0"},
        {"enabled", IsEnabled() ? L"1" : L"0"},
    };
}

}  // namespace ui
