/*
 * Runs a drop-down list as two windows: the field, and a pop-up that holds the lines and the
 * selection. The list object lives as long as the combo box, but its window exists only while
 * dropped, so the lines outlast each closing. A press on the field is tracked under capture, and
 * its release calls ShowDropDown, which places the pop-up; the pop-up takes the capture over and
 * reports a chosen line through Choose. Cancel-mode and a lost capture end in ShowDropDown(false),
 * so closing has to work when the list is already closed.
 */
#include "platform/ui/controls/ComboBox.h"

#include <algorithm>
#include <utility>

#include "platform/ui/base/MessageIds.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/resources/ControlFactory.h"

namespace ui {

namespace {

// Room around the selected line's text in the field.
constexpr int kFieldPadding = 8;
// The drop button at the right end of the field is as wide as a scroll bar is thick.
constexpr int kButtonWidth = ScrollBar::kThickness;

}  // namespace

// The dropped list: a top-level pop-up holding the combo box's lines and selection. While it
// is open it holds the pen capture; a press on its scroll bar hands the capture to the bar for
// that press, and the list takes it back when the bar's scrolling ends.
class ComboBox::DropList : public ListBox {
public:
    explicit DropList(ComboBox& combo) : m_combo(combo) {}

    // If creation fails, nothing is captured and the combo box simply stays closed, because
    // GetDroppedState asks only whether this window exists.
    void Open(const Rect& screenRect) {
        CreateParams params;
        params.owner = m_combo.TopLevel();
        params.rect = screenRect;
        params.style = style::kPopup | style::kVisible | style::kThinBorder | style::kVScroll;
        if (!Create(*m_combo.System(), params).ok()) {
            return;
        }
        // The object is reused for each drop, so press state left from the last one is cleared
        // before HighlightedItem is asked again.
        m_pressed = false;
        m_hot = -1;
        SetCurSel(GetCurSel());
        SetCapture();
    }

    // Reached from Choose, a lost capture, OnDestroy and the destructor, so a second call finds no
    // window and returns. The capture goes first, under m_lettingGo, so that giving it up does not
    // start another close from OnCaptureChanged.
    void Close() {
        if (!IsCreated()) {
            return;
        }
        LetGoOfCapture();
        Destroy();
    }

    // The focus stays with the combo box.
    bool FocusOnPress() const override { return false; }

protected:
    // During a press the highlight follows the pen while the real selection stays as it was, so a
    // press that ends off the lines has nothing to undo.
    int HighlightedItem() const override { return m_pressed ? m_hot : GetCurSel(); }

    void OnScroll(ScrollCode code) override {
        ListBox::OnScroll(code);
        // Scrolling may have closed the list in the meantime, and only a created window can take
        // the capture back.
        if (code == ScrollCode::EndScroll && IsCreated()) {
            SetCapture();
        }
    }

    // Holding the capture brings presses from outside here too, so the position decides: outside
    // closes, on the bar is passed on, and anything else starts a press on a line.
    void OnLButtonDown(Point p) override {
        if (!ClientRect().Contains(p)) {
            m_combo.ShowDropDown(false);
            return;
        }
        ScrollBar& bar = BarWindow();
        if (bar.IsVisible() && bar.WindowRect().Contains(p)) {
            // Releasing through LetGoOfCapture keeps the hand-over to the bar from looking like a
            // loss that should close the list.
            LetGoOfCapture();
            const Rect r = bar.WindowRect();
            // The bar expects a point relative to its own corner: with the bar at left 180, top 0,
            // a press at (185, 40) is sent as (5, 40).
            bar.Send(msg::kLButtonDown, 0, PackPoint({p.x - r.left, p.y - r.top}));
            // If the bar did not capture on this press, the list takes the capture back now
            // instead of waiting for the end of scrolling.
            if (!bar.HasCapture() && IsCreated()) {
                SetCapture();
            }
            return;
        }
        m_pressed = true;
        Track(p);
    }

    void OnPenMove(Point p) override {
        if (m_pressed) {
            Track(p);
        }
    }

    void OnLButtonUp(Point p) override {
        // The release of the press that opened the list finds it not pressed.
        if (!std::exchange(m_pressed, false)) {
            return;
        }
        const int index = ItemAt(p);
        if (index >= 0) {
            m_combo.Choose(index);
        } else {
            // A release off the lines leaves the list open; with m_pressed cleared, the repaint
            // moves the highlight back to the selection.
            Invalidate();
        }
    }

    void OnCancelMode() override { m_combo.ShowDropDown(false); }

    // The list becoming the holder itself is no loss, and neither is a release it makes on
    // purpose.
    void OnCaptureChanged(WindowId newHolder) override {
        if (!m_lettingGo && newHolder != Id()) {
            m_combo.ShowDropDown(false);
        }
    }

private:
    void Track(Point p) {
        const int index = ItemAt(p);
        if (index != m_hot) {
            m_hot = index;
            Invalidate();
        }
    }

    void LetGoOfCapture() {
        m_lettingGo = true;
        ReleaseCapture();
        m_lettingGo = false;
    }

    ComboBox& m_combo;
    bool m_pressed = false;  // a press that began on the list is under way
    int m_hot = -1;          // the line under that press
    bool m_lettingGo = false;
};

ComboBox::ComboBox() : Window("ComboBox"), m_list(std::make_unique<DropList>(*this)) {}

// The list refers back to this object, so its window is closed while all members are still alive.
ComboBox::~ComboBox() {
    m_list->Close();
}

int ComboBox::AddString(std::wstring_view text) {
    return m_list->AddString(text);
}

int ComboBox::InsertString(int index, std::wstring_view text) {
    return m_list->InsertString(index, text);
}

int ComboBox::DeleteString(int index) {
    const int selection = GetCurSel();
    const int left = m_list->DeleteString(index);
    if (GetCurSel() != selection) {
        ShowSelectionText();
    }
    return left;
}

void ComboBox::ResetContent() {
    m_list->ResetContent();
    ShowSelectionText();
}

int ComboBox::GetCount() const {
    return m_list->GetCount();
}

std::wstring ComboBox::GetLBText(int index) const {
    return m_list->GetText(index);
}

int ComboBox::GetCurSel() const {
    return m_list->GetCurSel();
}

bool ComboBox::SetCurSel(int index) {
    if (!m_list->SetCurSel(index)) {
        return false;
    }
    ShowSelectionText();
    return true;
}

// Calls the base class directly because this class's OnSetText override discards its text.
void ComboBox::ShowSelectionText() {
    Window::OnSetText(GetLBText(GetCurSel()));
}

bool ComboBox::GetDroppedState() const {
    return m_list->IsCreated();
}

const Window& ComboBox::DropListWindow() const {
    return *m_list;
}

void ComboBox::ShowDropDown(bool show) {
    if (!show) {
        m_list->Close();
        Invalidate();
        return;
    }
    if (GetDroppedState() || !IsVisible() || !IsEnabled()) {
        return;
    }
    // The font is set before ItemHeight is read, since the row height depends on it; there is no
    // list window to redraw yet.
    m_list->SetFont(GetFont(), Redraw::No);
    const Rect field = ScreenRect();
    // With a dropped height of 120, a field of 26 and rows of 18, the list gets max(94, 20) = 94.
    // With a dropped height of 26 it gets 20, one row plus the two border lines.
    const int height = std::max(m_droppedHeight - field.Height(), m_list->ItemHeight() + 2);
    Rect list{field.left, field.bottom, field.right, field.bottom + height};
    if (list.bottom > kScreenHeight) {
        list = {field.left, field.top - height, field.right, field.top};
    }
    m_list->Open(list);
    Invalidate();
}

// The order matters: the pop-up and its capture are gone before the parent's handler runs, and
// that handler already reads the new selection. The list calls this from its own release handler,
// which touches nothing afterwards.
void ComboBox::Choose(int index) {
    ShowDropDown(false);
    SetCurSel(index);
    NotifyParent(notify::kComboSelectionChange);
}

// A line height of 16 gives 16 + 8 = 24, or 26 with the thin border. Without a font of its own the
// field is measured with the stock font.
int ComboBox::FieldHeight() const {
    const std::shared_ptr<const Font>& font = GetFont();
    const int border = (Style() & style::kThinBorder) != 0 ? 2 : 0;
    return (font != nullptr ? font : Dc::StockFont())->LineHeight() + kFieldPadding + border;
}

void ComboBox::FitField() {
    SetSize({WindowRect().Width(), FieldHeight()});
}

Window::Properties ComboBox::Describe() const {
    Properties p = Window::Describe();
    p["count"] = std::to_wstring(GetCount());
    p["selection"] = std::to_wstring(GetCurSel());
    p["dropped"] = GetDroppedState() ? L"1" : L"0";
    return p;
}

void ComboBox::OnCreate() {
    // The height at creation is the total one and must be saved before FitField shrinks the window
    // to the field.
    m_droppedHeight = WindowRect().Height();
    FitField();
    ShowSelectionText();
}

void ComboBox::OnDestroy() {
    // The pop-up is owned by the top-level window, not by this one, so it is closed explicitly.
    m_list->Close();
}

void ComboBox::OnSetFont(Redraw) {
    FitField();
}

// A height other than the field's is taken as a new total: a resize to 150 stores 150, then
// shrinks the window back. A change of width alone, or a refit after a font change, keeps the
// stored total.
void ComboBox::OnSize(Size) {
    // Fitting the field comes back here with the field's height.
    if (WindowRect().Height() != FieldHeight()) {
        m_droppedHeight = WindowRect().Height();
        FitField();
    }
}

void ComboBox::OnEnable(bool enabled) {
    if (!enabled) {
        ShowDropDown(false);
    }
}

void ComboBox::OnLButtonDown(Point) {
    m_tracking = true;
    SetCapture();
    Invalidate();
}

void ComboBox::OnLButtonUp(Point p) {
    if (!m_tracking) {
        return;
    }
    // Ends the tracking and frees the capture before the list asks for it.
    OnCancelMode();
    if (ClientRect().Contains(p)) {
        ShowDropDown(true);
    }
}

void ComboBox::OnCancelMode() {
    if (m_tracking) {
        // Cleared before the release, so OnCaptureChanged finds no press to end.
        m_tracking = false;
        ReleaseCapture();
        Invalidate();
    }
}

void ComboBox::OnCaptureChanged(WindowId newHolder) {
    if (m_tracking && newHolder != Id()) {
        m_tracking = false;
        Invalidate();
    }
}

Colorref ComboBox::BackgroundColor() const {
    return System()->Colors().Get(IsEnabled() ? SysColors::kWindow : SysColors::kButtonFace);
}

bool ComboBox::OnEraseBackground(Dc& dc) {
    // The defaults the parent's control-colour answer may change.
    dc.SetTextColor(
        System()->Colors().Get(IsEnabled() ? SysColors::kWindowText : SysColors::kGrayText));
    dc.SetBkMode(BkMode::Transparent);
    return Window::OnEraseBackground(dc);
}

void ComboBox::OnPaint(Dc& dc) {
    const SysColors& colors = System()->Colors();
    const Rect client = ClientRect();
    // In a window narrower than the button, the button shrinks to the client area instead of
    // starting left of it.
    const Rect button{std::max(client.left, client.right - kButtonWidth), client.top, client.right,
                      client.bottom};
    DcState state(dc);
    dc.SelectFont(GetFont());
    dc.DrawText(Text(),
                {client.left + ListBox::kTextIndent, client.top, button.left, client.bottom},
                TextFormat::SingleLine | TextFormat::VCenter | TextFormat::NoPrefix);
    dc.SelectPen(Pen{colors.Get(SysColors::kButtonShadow)});
    // The null brush draws only the outline, leaving the text already painted inside it.
    dc.SelectBrush(Brush::Null());
    dc.Rectangle(client);
    dc.SelectBrush(Brush{colors.Get(m_tracking || GetDroppedState() ? SysColors::kButtonShadow
                                                                    : SysColors::kButtonFace)});
    dc.Rectangle(button);
    dc.SetTextColor(colors.Get(IsEnabled() ? SysColors::kButtonText : SysColors::kGrayText));
    dc.DrawText(
        L"\u25BC", button,
        TextFormat::SingleLine | TextFormat::VCenter | TextFormat::Center | TextFormat::NoPrefix);
}

void RegisterComboBox(ControlFactory& factory) {
    factory.RegisterClass("ComboBox", [] { return std::make_unique<ComboBox>(); });
}

}  // namespace ui
