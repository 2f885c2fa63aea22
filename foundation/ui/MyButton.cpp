/*
 * Draws a push button, check box or radio button in the program's own look, from a set of look
 * values stored in the object. The setup methods and setters only store values and invalidate;
 * DrawItem reads them all at the next paint. It works from back to front: fill, frame line, check
 * or radio mark, then bitmap and text in the room the mark leaves. The helpers above the class
 * methods hold the geometry and take their input as arguments. Mouse presses add a message to the
 * parent on the left button and a click on the right one.
 */
#include "foundation/ui/MyButton.h"

#include <algorithm>
#include <array>
#include <string>

#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/ui/gfx/BitmapStore.h"
#include "platform/ui/gfx/Dc.h"

namespace {

// Bounds both colour tables; DrawItem checks the scheme against it before indexing, so a new
// scheme needs a row in each table.
constexpr size_t kSchemes = 3;

// By scheme: normal, selected.
constexpr std::array<std::array<CMyGradient, 2>, kSchemes> kGradients = {{
    {{kMyGradient, kMyGradientSelected}},
    {{kMyGradient, {ui::Rgb(255, 255, 255), ui::Rgb(0, 128, 0)}}},
    {{{ui::Rgb(206, 203, 222), ui::Rgb(140, 140, 160)},
      {ui::Rgb(231, 195, 198), ui::Rgb(180, 120, 120)}}},
}};
// By scheme: normal, selected, pressed.
constexpr std::array<std::array<ui::Colorref, 3>, kSchemes> kSolids = {{
    {ui::Rgb(137, 137, 158), ui::Rgb(230, 230, 240), ui::Rgb(77, 77, 98)},
    {ui::Rgb(189, 192, 197), ui::Rgb(153, 204, 0), ui::Rgb(129, 132, 137)},
    {ui::Rgb(220, 230, 230), ui::Rgb(153, 204, 0), ui::Rgb(190, 200, 200)},
}};

// The frame line of each shape: the open side is left out, and the line next to it runs one
// pixel beyond the button so that the corner pixel is drawn.
std::vector<ui::Point> FramePath(uint32_t shape, int w, int h) {
    // Shape 0 is closed; 1 leaves out the left side, 2 the right, 3 the top and 4 the bottom, as
    // for buttons that join a neighbour there. Any other value gives no points, and DrawItem then
    // draws no frame. In shape 1 the bottom line runs to x = -1, because LineTo stops short of its
    // end point and pixel 0 would otherwise stay empty.
    switch (shape) {
        case 0:
            return {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}, {0, 0}};
        case 1:
            return {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {-1, h - 1}};
        case 2:
            return {{w - 1, h - 1}, {0, h - 1}, {0, 0}, {w, 0}};
        case 3:
            return {{w - 1, 0}, {w - 1, h - 1}, {0, h - 1}, {0, -1}};
        case 4:
            return {{0, h - 1}, {0, 0}, {w - 1, 0}, {w - 1, h}};
        default:
            return {};
    }
}

// Where the first element (size a) and the second (size b) start along a length, by the
// margins; an element of size 0 is absent.
std::array<int, 2> PlaceAlong(int length, int a, int b, int margin1, int margin2) {
    const bool set1 = margin1 != CMyButton::kMarginNotSet;
    const bool set2 = margin2 != CMyButton::kMarginNotSet;
    // With one element absent the margins are ignored and the other is centred. Both results are
    // equal, so the caller need not know which of the two is there.
    if (a == 0 || b == 0) {
        const int single = (length - a - b) / 2;
        return {single, single};
    }
    // Examples with length 140, a = 30 and b = 50. Both margins 10: starts 10 and 50. Only margin1
    // = 10: the first starts at 10 and the second is centred in the rest, at 65. Only margin2 =
    // 10: the pair is centred with that gap, at 25 and 65. No margin: the spare 60 is split into
    // three equal gaps, giving 20 and 70. Elements longer than the button give negative starts in
    // the centred cases.
    int first = 0;
    if (set1) {
        first = margin1;
    } else if (set2) {
        first = (length - margin2 - a - b) / 2;
    } else {
        first = (length - a - b) / 3;
    }
    int second = 0;
    if (set1 && set2) {
        second = margin1 + a + margin2;
    } else if (set1) {
        second = first + a + (length - first - a - b) / 2;
    } else if (set2) {
        second = first + a + margin2;
    } else {
        second = 2 * (length - a - b) / 3 + a;
    }
    return {first, second};
}

enum class Mark { None, Check, Radio };

Mark MarkOf(uint32_t kind) {
    switch (kind) {
        case ui::ButtonStyle::kCheckBox:
        case ui::ButtonStyle::kAutoCheckBox:
        case ui::ButtonStyle::k3State:
        case ui::ButtonStyle::kAuto3State:
            return Mark::Check;
        case ui::ButtonStyle::kRadioButton:
        case ui::ButtonStyle::kAutoRadioButton:
            return Mark::Radio;
        default:
            return Mark::None;
    }
}

// The box or ring of a check box or radio button of this look at the left end of the face,
// ticked or dotted while checked; the width it takes from the face.
int DrawMark(ui::Dc& dc, Mark mark, bool checked, bool disabled, int height) {
    constexpr int kMaxSide = 24;
    constexpr int kInset = 8;
    // Leaves a fifth of the height free above and below, up to a side of 24. A height of 30 gives
    // 18, and a height of 50 would give 30 and is held at 24.
    const int side = std::min(kMaxSide, height - 2 * (height / 5));
    const int top = (height - side) / 2;
    const ui::Rect box{kInset, top, kInset + side, top + side};
    const ui::Colorref ink = disabled ? kMyDisabledText : ui::Rgb(0, 0, 0);
    ui::DcState state(dc);
    dc.SelectPen({kMyFrameColor, 1, ui::PenStyle::Solid});
    dc.SelectBrush(ui::Brush{ui::Rgb(255, 255, 255)});
    if (mark == Mark::Radio) {
        dc.Ellipse(box);
        if (checked) {
            // The dot is half as wide as the ring: a side of 24 shrinks by 6 on each edge to 12.
            const int inner = side / 4;
            dc.SelectPen({ink, 1, ui::PenStyle::Solid});
            dc.SelectBrush(ui::Brush{ink});
            dc.Ellipse(box.Inflate(-inner, -inner));
        }
    } else {
        dc.Rectangle(box);
        if (checked) {
            // The line grows with the box, 3 pixels at a side of 24, and is never thinner than 2.
            dc.SelectPen({ink, std::max(2, side / 7), ui::PenStyle::Solid});
            const ui::Point tick[] = {{box.left + side * 2 / 9, box.top + side / 2},
                                      {box.left + side * 4 / 10, box.top + side * 7 / 10},
                                      {box.left + side * 7 / 9, box.top + side * 2 / 7}};
            dc.Polyline(tick);
        }
    }
    // Counts the inset on the left but no gap on the right; the distance to the text comes from
    // PlaceAlong.
    return kInset + side;
}

}  // namespace

CMyButton::CMyButton() : ui::Button(ui::ButtonDrawing::Owner) {}

void CMyButton::Setup(int x, int y, int width, int height, uint16_t fillStyle,
                      uint16_t colourScheme, uint32_t selected, uint32_t fontIndex,
                      uint8_t tahomaFont, uint32_t layout, uint16_t bitmapId, uint16_t frames,
                      int margin1, int margin2, uint32_t frameShape) {
    Move({x, y, x + width, y + height});
    SetLook(fillStyle, colourScheme, selected, fontIndex, tahomaFont, layout, bitmapId, frames,
            margin1, margin2, frameShape);
}

// Like Setup, but leaves the position to the caller.
void CMyButton::SetupSize(int width, int height, uint16_t fillStyle, uint16_t colourScheme,
                          uint32_t selected, uint32_t fontIndex, uint8_t tahomaFont,
                          uint32_t layout, uint16_t bitmapId, uint16_t frames, int margin1,
                          int margin2, uint32_t frameShape) {
    SetSize({width, height});
    SetLook(fillStyle, colourScheme, selected, fontIndex, tahomaFont, layout, bitmapId, frames,
            margin1, margin2, frameShape);
}

// Sets the whole look at once with a single repaint. The casts to a signed type turn a font index
// or layout of 0xFFFFFFFF into -1.
void CMyButton::SetLook(uint16_t fillStyle, uint16_t colourScheme, uint32_t selected,
                        uint32_t fontIndex, uint8_t tahomaFont, uint32_t layout, uint16_t bitmapId,
                        uint16_t frames, int margin1, int margin2, uint32_t frameShape) {
    m_fillStyle = fillStyle;
    m_colourScheme = colourScheme;
    m_selected = selected;
    m_fontIndex = static_cast<int32_t>(fontIndex);
    m_tahomaFont = tahomaFont;
    m_layout = static_cast<int32_t>(layout);
    m_bitmapId = bitmapId;
    m_frames = frames;
    m_margin1 = margin1;
    m_margin2 = margin2;
    m_frameShape = frameShape;
    Invalidate();
}

void CMyButton::SetSelected(uint32_t selected) {
    m_selected = selected;
    Invalidate();
}

// The frame count stays as it was, so the new bitmap must have the same number of frames.
void CMyButton::SetBitmapId(uint16_t bitmapId) {
    m_bitmapId = bitmapId;
    Invalidate();
}

void CMyButton::SetFrameShape(uint32_t frameShape) {
    m_frameShape = frameShape;
    Invalidate();
}

// Adds to the base properties the two values that change what the button shows; "selected" is the
// stored number, not reduced to 0 or 1.
ui::Window::Properties CMyButton::Describe() const {
    Properties p = ui::Button::Describe();
    p["bitmap"] = std::to_wstring(m_bitmapId);
    p["selected"] = std::to_wstring(m_selected);
    return p;
}

// The fill uses the item's rectangle, but frame, mark, bitmap and text are placed from 0, so the
// rectangle is expected to start at the origin.
void CMyButton::DrawItem(const ui::DrawItemInfo& item) {
    ui::Dc& dc = *item.dc;
    const bool pressed = (item.state & ui::DrawItemInfo::kSelected) != 0;
    const bool disabled = (item.state & ui::DrawItemInfo::kDisabled) != 0;
    const int w = item.rect.Width();
    const int h = item.rect.Height();
    // A scheme beyond the tables draws as scheme 0.
    const size_t scheme = m_colourScheme < kSchemes ? m_colourScheme : 0;
    const size_t selected = m_selected != 0 ? 1 : 0;

    if (m_fillStyle != 0) {
        const CMyGradient g = kGradients[scheme][selected];
        // A press turns the gradient upside down, so a selected button keeps its selected colours
        // while pressed. The solid fill below has one pressed colour for both states.
        dc.GradientV(item.rect, pressed ? g.bottom : g.top, pressed ? g.top : g.bottom);
    } else {
        dc.FillRect(item.rect, kSolids[scheme][pressed ? 2 : selected]);
    }

    const std::vector<ui::Point> frame = FramePath(m_frameShape, w, h);
    if (!frame.empty()) {
        dc.SelectPen({kMyFrameColor, 1, ui::PenStyle::Solid});
        dc.MoveTo(frame[0].x, frame[0].y);
        for (size_t i = 1; i < frame.size(); ++i) {
            dc.LineTo(frame[i].x, frame[i].y);
        }
    }

    const Mark mark = MarkOf(Kind());
    // Bitmap and text share the face beside the mark.
    const int markRoom =
        mark == Mark::None
            ? 0
            : DrawMark(dc, mark, (item.state & ui::DrawItemInfo::kChecked) != 0, disabled, h);

    const std::shared_ptr<const ui::Font> font = SelectControlFont(m_fontIndex, m_tahomaFont != 0);
    // Must come before CalcTextRect, which measures with the selected font.
    dc.SelectFont(font);
    // Upward text (a font turned by 90 degrees) lies along the button's height: its box is as
    // wide as a line is high and as high as the text is long.
    const bool upward = font != nullptr && font->Escapement() != 0;
    const std::wstring& text = Text();
    ui::Size textSize;
    if (!text.empty()) {
        const ui::Rect measured = dc.CalcTextRect(text, item.rect, ui::TextFormat::Center);
        // Text measured as 60 x 16 takes 16 x 60 when upward.
        textSize = upward ? ui::Size{measured.Height(), measured.Width()}
                          : ui::Size{measured.Width(), measured.Height()};
    }
    std::shared_ptr<const ui::Bitmap> bitmap;
    ui::Size bitmapSize;
    if (m_bitmapId != 0) {
        // If the store has no such bitmap, its size stays that of an absent element and the text
        // is centred alone.
        bitmap = ui::BitmapStore::Shared().Get(m_bitmapId);
        if (bitmap != nullptr) {
            bitmapSize = {bitmap->FrameWidth(m_frames), bitmap->Height()};
        }
    }

    // Layout 0 puts the bitmap left of the text, 1 the text left of the bitmap, 2 the bitmap above
    // the text and 3 the text above the bitmap. Any other value acts like 2.
    const bool horizontal = m_layout == 0 || m_layout == 1;
    const bool textFirst = m_layout == 1 || m_layout == 3;
    const ui::Size firstSize = textFirst ? textSize : bitmapSize;
    const ui::Size secondSize = textFirst ? bitmapSize : textSize;
    const std::array<int, 2> along =
        horizontal ? PlaceAlong(w - markRoom, firstSize.cx, secondSize.cx, m_margin1, m_margin2)
                   : PlaceAlong(h, firstSize.cy, secondSize.cy, m_margin1, m_margin2);
    // Side by side, each element is centred vertically on its own. One above the other, both start
    // 15 pixels in from the left or from the mark and are not centred across the width.
    const auto position = [&](int start, ui::Size size) {
        return horizontal ? ui::Point{markRoom + start, (h - size.cy) / 2}
                          : ui::Point{markRoom + 15, start};
    };
    const ui::Point textAt = position(along[textFirst ? 0 : 1], textSize);
    const ui::Point bitmapAt = position(along[textFirst ? 1 : 0], bitmapSize);

    if (bitmap != nullptr) {
        // Frame 1 is the disabled picture; a bitmap with a single frame shows frame 0 in both
        // states.
        const uint16_t shown = disabled && m_frames > 1 ? 1 : 0;
        DrawBitmapFrameTransparent(dc, *bitmap, bitmapAt.x, bitmapAt.y, m_frames, shown);
    }
    if (!text.empty()) {
        dc.SetTextColor(disabled ? kMyDisabledText : ui::Rgb(0, 0, 0));
        dc.SetBkMode(ui::BkMode::Transparent);
        if (upward) {
            // A turned font writes upward from the bottom left of its box.
            dc.DrawText(text, {textAt.x, textAt.y + textSize.cy, textAt.x + textSize.cx, textAt.y},
                        ui::TextFormat::Center | ui::TextFormat::NoClip);
        } else {
            dc.DrawText(text, {textAt.x, textAt.y, textAt.x + textSize.cx, textAt.y + textSize.cy},
                        ui::TextFormat::Center | ui::TextFormat::NoClip);
        }
    }
}

// The parent hears of the press before the base class handles it. Its handler must leave the
// button alive, since the base class is called afterwards.
void CMyButton::OnLButtonDown(ui::Point p) {
    if (Parent() != nullptr) {
        Parent()->Send(WM_BUTTON_PRESSED, static_cast<uintptr_t>(ControlId()), 0);
    }
    ui::Button::OnLButtonDown(p);
}

// Clicks on the press itself, without waiting for the release, and sends no WM_BUTTON_PRESSED from
// here.
void CMyButton::OnRButtonDown(ui::Point) {
    Click();
}
