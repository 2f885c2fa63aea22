/*
 * Prepares and paints the dialogs of the touch screen and works out their tap areas.
 * TranslateDialog sets the title and then walks the descendants twice through ForEachChildWindow,
 * once for texts and once for the font; DrawCaptionBar later paints that title from the window
 * text. The hit rectangle functions share RectInParent, which gives them one common origin. Texts,
 * fonts and the message system come from program-wide objects, not from parameters.
 */
#include "foundation/ui/DialogHelpers.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/LangTable.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/UiHost.h"
#include "platform/ui/core/Dialog.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/Dc.h"

namespace {

void VisitDescendants(ui::Window& window, const std::function<bool(ui::Window&)>& callback) {
    // A copy: a callback may change the z-order of what it visits.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const std::vector<ui::Window*> children = window.Children();
    // A child's own children are read only after the callback has run on it, so the callback must
    // not destroy the child or any sibling still to come.
    for (ui::Window* child : children) {
        callback(*child);
        VisitDescendants(*child, callback);
    }
}

// The control's rectangle relative to the window rectangle of `parent`.
ui::Rect RectInParent(const ui::Window& control, const ui::Window* parent) {
    const ui::Rect screen = control.ScreenRect();
    if (parent == nullptr) {
        return screen;
    }
    // Subtracting the parent's corner makes the result relative: a control at screen (110, 70) in
    // a parent at (100, 50) lands at (10, 20). Without a parent the screen position stands.
    const ui::Point origin = parent->ScreenRect().TopLeft();
    return screen.Offset(-origin.x, -origin.y);
}

}  // namespace

bool ForEachChildWindow(ui::Window& window, const std::function<bool(ui::Window&)>& callback) {
    // Calling an empty std::function would throw, so it is refused before the walk.
    if (!callback || window.Children().empty()) {
        return false;
    }
    VisitDescendants(window, callback);
    return true;
}

void SetPopupStyle(ui::Window& window) {
    // The first argument names the style bits to take away, the second those to add.
    window.ModifyExStyle(ui::exstyle::kPopupRemoved, 0);
    window.ModifyStyle(ui::style::kPopupRemoved, 0);
}

void SetPopupStyleBorder(ui::Window& window) {
    SetPopupStyle(window);
    window.ModifyStyle(0, ui::style::kThinBorder);
}

void TranslateDialog(unsigned titleId, ui::Window& dialog) {
    std::wstring title;
    if (TheLangTable().Lookup(titleId, title)) {
        dialog.SetText(title);
    }
    ForEachChildWindow(dialog, TranslateControlCallback);
    // The walk covers descendants only; the dialog's own font is not set here.
    ForEachChildWindow(dialog, SetAppFontCallback);
}

bool TranslateControlCallback(ui::Window& child) {
    std::wstring text;
    // Ids of 0 and below are sorted out before the cast, which would turn -1 into a huge text id.
    if (child.ControlId() > 0 &&
        TheLangTable().Lookup(static_cast<unsigned>(child.ControlId()), text)) {
        child.SetText(text);
    }
    return true;
}

bool SetAppFontCallback(ui::Window& child) {
    child.SetFont(g_aFont24[1], ui::Redraw::Yes);
    return true;
}

void DrawCaptionBar(ui::Dc& dc, const ui::Window& window) {
    ui::DcState saved(dc);
    const ui::Rect client = window.ClientRect();
    dc.FillRect({0, 0, client.Width(), kCaptionBarHeight}, kCaptionBarColor);
    dc.SetTextColor(ui::Rgb(0, 0, 0));
    // Keeps the strip's colour visible behind the letters; opaque mode would fill their
    // background.
    dc.SetBkMode(ui::BkMode::Transparent);
    dc.SelectFont(g_aFont16Bold[1]);
    dc.TextOut(5, 3, window.Text());
}

void CDlgOnPaintFill(ui::Dc& dc, const ui::Window& dialog) {
    DrawCaptionBar(dc, dialog);
}

void DrawBitmapFrameTransparent(ui::Dc& dc, const ui::Bitmap& strip, int x, int y, uint16_t frames,
                                uint16_t frame) {
    dc.DrawFrame(strip, x, y, frames, frame);
}

void PumpMessages() {
    if (const CUiHost* host = UiHostScope::Current(); host != nullptr && host->system != nullptr) {
        host->system->PumpPending();
    }
}

void OnBnClickedCancel(ui::Dialog& dialog) {
    dialog.EndDialog(0);
}

void GetControlsHitRect(ui::Rect& rect, const ui::Window& a, const ui::Window& b) {
    const ui::Rect ra = RectInParent(a, a.Parent());
    // b is measured against a's parent, not its own, so that both rectangles can be combined.
    const ui::Rect rb = RectInParent(b, a.Parent());
    // For a (50, 40, 90, 60) and b (100, 35, 160, 65) this gives (30, 25, 180, 75). The left edge
    // comes from a alone and the right from b alone, so the order of the arguments matters.
    rect = {ra.left - 20, std::min(ra.top, rb.top) - 10, rb.right + 20,
            std::max(ra.bottom, rb.bottom) + 10};
}

void GetDialogControlHitRect(ui::Rect& rect, const ui::Window& a, const ui::Window& b) {
    const ui::Rect ra = RectInParent(a, a.Parent());
    const ui::Rect rb = RectInParent(b, a.Parent());
    // Here a alone gives the top and b alone the bottom: (50, 40, 90, 60) above (40, 70, 120, 90)
    // gives (20, 30, 140, 100).
    rect = {std::min(ra.left, rb.left) - 20, ra.top - 10, std::max(ra.right, rb.right) + 20,
            rb.bottom + 10};
}

void GetInflatedControlRect(ui::Rect& rect, const ui::Window& control, int left, int top, int right,
                            int bottom) {
    const ui::Rect r = RectInParent(control, control.Parent());
    // Margins count outwards on each side; a negative one shrinks the rectangle.
    rect = {r.left - left, r.top - top, r.right + right, r.bottom + bottom};
}

void GetControlTapRect(ui::Rect& rect, const ui::Window& control) {
    GetInflatedControlRect(rect, control, 0, 10, 0, 30);
}
