#pragma once

#include <cstdint>
#include <functional>

#include "platform/ui/base/Colorref.h"
#include "platform/ui/base/Geometry.h"

namespace ui {
class Bitmap;
class Dc;
class Dialog;
class Window;
}  // namespace ui

// What every dialog of the touch screen does as it opens and paints: a caption-less pop-up
// style, its texts from the loaded language file, the application font on every control and a
// caption strip drawn by the dialog itself; and the hit rectangles that make small controls
// easy to tap. User-interface thread only.

// The caption strip: 24 pixels high across the top of the client area.
inline constexpr int kCaptionBarHeight = 24;
inline constexpr ui::Colorref kCaptionBarColor = ui::Rgb(153, 204, 0);
// The background of every dialog and static control; a table cell in it reads as blank.
inline constexpr ui::Colorref kDialogBackground = ui::Rgb(230, 230, 240);

// Calls `callback` for every descendant of `window`, depth first: each child, then its own
// descendants, then the next sibling. False when there is no callback or the window has no
// child; the callback's answer is not looked at.
bool ForEachChildWindow(ui::Window& window, const std::function<bool(ui::Window&)>& callback);

// Turns a dialog into a pop-up without caption, modal frame or window edge (tab pages); the
// Border form adds the thin border that every pop-up and tabbed dialog shows.
void SetPopupStyle(ui::Window& window);
void SetPopupStyleBorder(ui::Window& window);

// Replaces the dialog's title by the loaded language file's text of `titleId`, and every
// descendant control's text by the file's text of its control id, where the file has one (the
// template's English texts stay otherwise; the built-in string table is not asked); then gives
// every descendant the application font (element 1 of g_aFont24). Dialogs call it with their
// own dialog id while they initialise.
void TranslateDialog(unsigned titleId, ui::Window& dialog);
// The two per-control steps of TranslateDialog; both go on with the next control (true).
bool TranslateControlCallback(ui::Window& child);
bool SetAppFontCallback(ui::Window& child);

// The caption strip with the window's text in black at (5, 3), in the caption font (element 1
// of g_aFont16Bold). The Dc is left as found.
void DrawCaptionBar(ui::Dc& dc, const ui::Window& window);
// The paint handler that the message box shares with other small dialogs: their caption strip.
void CDlgOnPaintFill(ui::Dc& dc, const ui::Window& dialog);

// Frame `frame` of a strip of `frames` equally wide pictures (0 frames: the whole strip) at
// (x, y); pixels of the frame's bottom-left colour leave the background as it was.
void DrawBitmapFrameTransparent(ui::Dc& dc, const ui::Bitmap& strip, int x, int y, uint16_t frames,
                                uint16_t frame);

// Handles every message waiting for the user-interface thread (and what those post in turn),
// then returns; long work of the user-interface thread calls it to keep the screen alive.
// Handlers of other windows run inside the caller. Nothing without an installed UiHostScope.
void PumpMessages();

// The Cancel handler that the pop-ups share: ends the dialog with 0 (not the usual cancel code
// 2), since callers test for OK (1) only.
void OnBnClickedCancel(ui::Dialog& dialog);

// Hit rectangles for taps on labels and small controls. Every result is relative to the
// top-left corner of the window rectangle of the first control's parent.
// Two controls side by side, a on the left: 20 pixels wider on each side and 10 higher and
// lower than the pair.
void GetControlsHitRect(ui::Rect& rect, const ui::Window& a, const ui::Window& b);
// Two controls one above the other, a on top: the same margins around the pair.
void GetDialogControlHitRect(ui::Rect& rect, const ui::Window& a, const ui::Window& b);
// The control grown by the given margins.
void GetInflatedControlRect(ui::Rect& rect, const ui::Window& control, int left, int top, int right,
                            int bottom);
// The control with 10 pixels more above and 30 below.
void GetControlTapRect(ui::Rect& rect, const ui::Window& control);
