#pragma once

#include <cstdint>

#include "platform/ui/core/Window.h"

namespace ui {

class ControlFactory;

// Button style bits, with the original's values. The low four bits are the kind.
struct ButtonStyle {
    static constexpr uint32_t kPushButton = 0x0000;
    static constexpr uint32_t kDefPushButton = 0x0001;
    static constexpr uint32_t kCheckBox = 0x0002;
    static constexpr uint32_t kAutoCheckBox = 0x0003;
    static constexpr uint32_t kRadioButton = 0x0004;
    static constexpr uint32_t k3State = 0x0005;
    static constexpr uint32_t kAuto3State = 0x0006;
    static constexpr uint32_t kGroupBox = 0x0007;
    static constexpr uint32_t kUserButton = 0x0008;
    static constexpr uint32_t kAutoRadioButton = 0x0009;
    static constexpr uint32_t kPushBox = 0x000A;
    static constexpr uint32_t kOwnerDraw = 0x000B;
    static constexpr uint32_t kKindMask = 0x000F;
    static constexpr uint32_t kLeftText = 0x0020;  // check mark right of the text
    static constexpr uint32_t kLeft = 0x0100;
    static constexpr uint32_t kRight = 0x0200;
    static constexpr uint32_t kCenter = 0x0300;  // also the mask of the horizontal alignment
    static constexpr uint32_t kTop = 0x0400;
    static constexpr uint32_t kBottom = 0x0800;
    static constexpr uint32_t kVCenter = 0x0C00;  // also the mask of the vertical alignment
    static constexpr uint32_t kPushLike = 0x1000;
    static constexpr uint32_t kMultiLine = 0x2000;
    // The window style that starts a group: a radio button's group runs from the nearest sibling
    // at or above it in the z-order (template order) that has it, down to the next one that has.
    static constexpr uint32_t kGroup = 0x00020000;
};

enum class CheckState { Unchecked = 0, Checked = 1, Indeterminate = 2 };
enum class PushState { Released, Pushed };
// Owner: every kind is drawn by DrawItem, while it keeps the behaviour of its kind (a picture
// button that acts as a radio button).
enum class ButtonDrawing { Standard, Owner };

// The bits of GetState (and of the get-state message).
struct ButtonState {
    static constexpr uint32_t kCheckMask = 0x0003;
    static constexpr uint32_t kPushed = 0x0004;
    static constexpr uint32_t kFocus = 0x0008;
};

// What l of the draw-item message points at while an owner-drawn button paints; w is the
// control id. It lives for the call.
struct DrawItemInfo {
    static constexpr int kTypeButton = 4;
    // State bits, with the original's values.
    static constexpr uint32_t kSelected = 0x0001;  // pushed
    static constexpr uint32_t kDisabled = 0x0004;
    static constexpr uint32_t kChecked = 0x0008;
    static constexpr uint32_t kFocus = 0x0010;

    int controlType = kTypeButton;
    int controlId = 0;
    Window* control = nullptr;
    Dc* dc = nullptr;
    Rect rect;  // the client area
    uint32_t state = 0;
};

// Push button, check box, radio button and group box, by the kind in the style.
//
// A press captures the pen and shows the button pushed while the pen stays on it; the release
// on the button makes it "clicked" (the automatic kinds change their check first: an automatic
// radio button checks itself and unchecks the other radio buttons of its group), a release
// elsewhere, cancel-mode or a lost capture only un-push it. The parent hears "clicked" through
// the command message. Group boxes take no presses: they pass through to what lies beneath.
//
// Owner-drawn buttons (kind kOwnerDraw, or ButtonDrawing::Owner) paint through DrawItem, which
// by default sends the draw-item message to the parent.
class Button : public Window {
public:
    explicit Button(ButtonDrawing drawing = ButtonDrawing::Standard);

    uint32_t Kind() const { return Style() & ButtonStyle::kKindMask; }
    bool IsOwnerDrawn() const;

    // Only check boxes and radio buttons keep a check; Indeterminate needs a 3-state kind
    // (other check boxes take it as Checked). Setting never touches the rest of a group.
    CheckState GetCheck() const { return m_check; }
    void SetCheck(CheckState state);
    // The pushed look, as a press shows it; no notification.
    void SetState(PushState state);
    bool IsPushed() const { return m_pushed; }
    // Check, pushed and focus bits (ButtonState).
    uint32_t GetState() const;

    // A press and a release on the button's centre, as the pen would make them: whatever the
    // press does (a derived class's press notification included), then "clicked". Nothing for
    // a disabled button or a group box.
    void Click();
    // Queues a Click.
    void PostClick();

    bool FocusOnPress() const override;
    bool PassesPressThrough() const override;
    Properties Describe() const override;

protected:
    virtual void DrawItem(const DrawItemInfo& item);

    intptr_t HandleStandard(const Message& message) override;
    void OnPaint(Dc& dc) override;
    bool OnEraseBackground(Dc& dc) override;
    Colorref BackgroundColor() const override;
    void OnLButtonDown(Point p) override;
    void OnLButtonUp(Point p) override;
    void OnPenMove(Point p) override;
    void OnCancelMode() override;
    void OnCaptureChanged(WindowId newHolder) override;
    void OnSetFocus(WindowId previous) override;
    void OnKillFocus(WindowId next) override;

private:
    enum class VAlign { Top, Center, Bottom };

    bool IsCheckable() const;
    bool IsRadio() const;
    bool LooksPushLike() const;
    void SetPushedLook(bool pushed);
    // After a release on the button.
    void Clicked();
    void UncheckRestOfGroup();
    void SetDefaultTextColors(Dc& dc) const;
    CtlColor AskColors(Dc& dc);
    // The text in `box`, aligned by the style or else by the defaults.
    void DrawCaption(Dc& dc, const Rect& box, TextFormat defaultAlign, VAlign defaultVAlign);
    void PaintPush(Dc& dc, bool pushed);
    void PaintCheck(Dc& dc);
    void PaintGroupBox(Dc& dc);

    ButtonDrawing m_drawing;
    CheckState m_check = CheckState::Unchecked;
    bool m_pushed = false;
    // A press of the pen is being followed (the button holds the capture).
    bool m_tracking = false;
};

// Makes the factory create a Button for the template class "Button".
void RegisterButton(ControlFactory& factory);

}  // namespace ui
