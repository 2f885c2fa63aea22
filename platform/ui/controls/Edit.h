#pragma once

#include <cstdint>
#include <utility>

#include "platform/ui/controls/EditModel.h"
#include "platform/ui/controls/ScrollBar.h"
#include "platform/ui/core/Window.h"

namespace ui {

class ControlFactory;

// Edit control style bits, with the original's values.
struct EditStyle {
    static constexpr uint32_t kLeft = 0x0000;
    static constexpr uint32_t kCenter = 0x0001;
    static constexpr uint32_t kRight = 0x0002;
    static constexpr uint32_t kAlignMask = 0x0003;
    static constexpr uint32_t kMultiLine = 0x0004;
    static constexpr uint32_t kReadOnly = 0x0800;
    // Return starts a new line in a multi-line field (without it Return types nothing).
    static constexpr uint32_t kWantReturn = 0x1000;
};

// A text field, single-line or multi-line; the style decides, and ModifyStyle may switch it
// at run time (the on-screen keyboard removes multi-line, want-return and the scroll bar from
// its field). The text, caret, selection and scrolling live in an EditModel.
//
// Input: a press puts the caret where it lands and a drag selects; Left, Right, Up, Down, Home
// and End move the caret, with Shift held they select; Back and Delete remove the selection or
// one character; Ctrl+C copies the selection to the window system's clipboard and Ctrl+V pastes
// over it. The caret always comes back into view after input. Typing and pasting stop at the
// text limit. A read-only field keeps its text (caret, selection and copy still work) and shows
// the button face, as a disabled one does.
//
// The parent hears set-focus, kill-focus and change through the command message. Change follows
// every change of the text by input and every SetText, as on the original, where setting a
// field's text tells its parent too.
//
// A multi-line field with the vertical scroll style has the screen's scroll bar along its right
// edge.
class Edit : public Window {
public:
    static constexpr int kMargin = 3;

    Edit();

    bool IsMultiLine() const { return (Style() & EditStyle::kMultiLine) != 0; }
    bool IsReadOnly() const { return (Style() & EditStyle::kReadOnly) != 0; }
    void SetReadOnly(bool readOnly);

    // The selection as the original's set-selection message takes it: `start` -1 drops the
    // selection (the caret stays), `end` -1 means the end of the text; start may lie after end,
    // which leaves the caret at the end given. The view does not move.
    void SetSel(int start, int end);
    // Start and end of the selection, in order; equal when there is none.
    std::pair<int, int> GetSel() const { return m_model.Selection(); }
    void SelectAll() { SetSel(0, -1); }
    void ScrollCaret();
    // Most characters that typing and pasting may make the text; 0 gives the default.
    void SetLimitText(int limit) { m_model.SetLimit(limit); }
    int GetLimitText() const { return m_model.Limit(); }

    int GetFirstVisibleLine() const { return m_model.FirstLine(); }
    int GetLineCount() const { return m_model.LineCount(); }
    const EditModel& Model() const { return m_model; }
    const ScrollBar& Bar() const { return m_bar; }

    bool FocusOnPress() const override { return true; }
    Properties Describe() const override;

protected:
    intptr_t HandleStandard(const Message& message) override;
    void OnCreate() override;
    void OnPaint(Dc& dc) override;
    bool OnEraseBackground(Dc& dc) override;
    Colorref BackgroundColor() const override;
    void OnLButtonDown(Point p) override;
    void OnPenMove(Point p) override;
    void OnLButtonUp(Point p) override;
    void OnCancelMode() override;
    void OnCaptureChanged(WindowId newHolder) override;
    void OnSetFocus(WindowId previous) override;
    void OnKillFocus(WindowId next) override;
    void OnKeyDown(uint16_t vk) override;
    void OnChar(wchar_t ch) override;
    void OnSetText(std::wstring_view text) override;
    void OnSetFont(Redraw redraw) override;
    void OnSize(Size client) override;
    void OnStyleChanged(uint32_t previous) override;

private:
    bool HasBar() const;
    int LineHeight() const;
    // Where the text shows, in client coordinates: single-line text is centred vertically.
    Rect TextArea() const;
    void UpdateLayout();
    // Shows the model's state: the scroll bar's position and a repaint.
    void Refresh();
    // After input changed the text: the window text follows, the parent hears of it.
    void Changed();
    void PlacePen(Point p, EditModel::Extend extend);
    void EndTracking();

    EditModel m_model;
    ScrollBar m_bar;
    bool m_tracking = false;  // a press of the pen is selecting
};

// Makes the factory create an Edit for the template class "Edit".
void RegisterEdit(ControlFactory& factory);

}  // namespace ui
