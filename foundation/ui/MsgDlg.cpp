/*
 * Runs a modal message box from a kind number and a text, and turns the way it ends into true or
 * false. Run picks the window system, lets the host's hooks step in, then builds a CMsgDlgWindow
 * on the stack and counts it as open while it runs. The window follows the kKinds row of its kind:
 * it translates the template, splits the texts into variants, computes the layout and then fills
 * in texts and visibility. It reads its input from the CMsgDlg that made it and writes a chosen
 * row's code back there. The watches share one list and one open count under a mutex.
 */
#include "foundation/ui/MsgDlg.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "foundation/LangText.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/ButtonBitmaps.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/DialogResult.h"
#include "foundation/ui/MsgDlgIds.h"
#include "foundation/ui/MyButton.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/UiHost.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/devices/Sound.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Dialog.h"
#include "platform/ui/core/Styles.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/Dc.h"
#include "platform/ui/gfx/TextLayout.h"

namespace {

// Entry i here and in kRowButtons belongs to selection row i, the index that the row arrays of
// CMsgDlg use too. The ids are not consecutive (22808 is followed by 22813), so a row is found by
// lookup and not by subtracting a base id.
constexpr std::array<int, CMsgDlg::kRows> kRowTexts = {22805, 22806, 22807, 22808, 22813, 22814};
constexpr std::array<int, CMsgDlg::kRows> kRowButtons = {22809, 22810, 22811, 22812, 22815, 22816};

constexpr uint16_t kBitmapApply = 2324;

// One shows the first button alone, Two and TwoWide show both at 140 or 170 pixels each, and
// Select shows the rows with the second button alone.
enum class Buttons { One, Two, TwoWide, Select };

// The kind table. Titles and button texts are indexes into the four "¤"-separated parts of the
// dialog title and the two button texts.
struct Kind {
    int title;  // Error, Warning, Confirm, Infomation
    plat::BeepKind beep;
    uint16_t icon;
    int button1;  // OK, Yes, Retry, Continue
    uint16_t button1Bitmap;
    int button2;  // Cancel, No, Abort, Reduce to 16A
    Buttons buttons;
    int minWidth;
};

// The position in the table is the kind number, so the rows must keep the order of the msgkind
// constants. For example, kind 5 has title 1, button1 3 and button2 2, which gives the caption
// Warning with Continue and Abort.
constexpr std::array<Kind, 11> kKinds = {{
    {0, plat::BeepKind::Error, 2252, 0, kBitmapOk, 0, Buttons::One, 340},
    {0, plat::BeepKind::Error, 2252, 2, kBitmapOk, 2, Buttons::Two, 300},
    {1, plat::BeepKind::Warning, 2250, 0, kBitmapOk, 0, Buttons::One, 340},
    {1, plat::BeepKind::Warning, 2250, 0, kBitmapOk, 0, Buttons::Two, 340},
    {1, plat::BeepKind::Warning, 2250, 1, kBitmapOk, 1, Buttons::Two, 340},
    {1, plat::BeepKind::Warning, 2250, 3, kBitmapContinue, 2, Buttons::Two, 340},
    {1, plat::BeepKind::Warning, 2250, 0, kBitmapOk, 3, Buttons::TwoWide, 340},
    {2, plat::BeepKind::Question, 2251, 0, kBitmapOk, 0, Buttons::Two, 340},
    {2, plat::BeepKind::Question, 2251, 1, kBitmapOk, 1, Buttons::Two, 340},
    {3, plat::BeepKind::Information, 2253, 0, kBitmapOk, 0, Buttons::One, 340},
    {0, plat::BeepKind::Error, 2252, 0, kBitmapCancel, 0, Buttons::Select, 340},
}};

constexpr int kMaxWidth = 780;
constexpr int kMaxHeight = 460;
constexpr int kMinHeight = 200;
constexpr int kIconSize = 49;

constexpr uint32_t kShown = ui::style::kVisible;
constexpr uint32_t kOwnerDrawButton = kShown | ui::ButtonStyle::kOwnerDraw;
// MeasureText measures with its own NoPrefix flag, so that an ampersand in a message counts as it
// is shown.
constexpr uint32_t kTextStatic = kShown | ui::StaticStyle::kLeft | ui::StaticStyle::kNoPrefix;

// The template: the English texts, which a language file replaces by id.
constexpr ui::ControlTemplate kControls[] = {
    {msg_dlg_ids::kButton1,
     "Button",
     kOwnerDrawButton,
     0,
     L"OK¤Yes¤Retry¤Continue",
     {60, 140, 200, 190}},
    {msg_dlg_ids::kButton2,
     "Button",
     kOwnerDrawButton,
     0,
     L"Cancel¤No¤Abort¤Reduce to 16A",
     {220, 140, 360, 190}},
    {msg_dlg_ids::kText, "Static", kTextStatic, 0, L"", {100, 40, 300, 80}},
    {msg_dlg_ids::kIcon, "Static", kShown | ui::StaticStyle::kBitmap, 0, L"", {20, 40, 69, 89}},
    {22805, "Static", kTextStatic, 0, L"", {100, 80, 300, 124}},
    {22806, "Static", kTextStatic, 0, L"", {100, 124, 300, 168}},
    {22807, "Static", kTextStatic, 0, L"", {100, 168, 300, 212}},
    {22808, "Static", kTextStatic, 0, L"", {100, 212, 300, 256}},
    {22809, "Button", kOwnerDrawButton, 0, L"Apply", {320, 80, 460, 120}},
    {22810, "Button", kOwnerDrawButton, 0, L"Apply", {320, 124, 460, 164}},
    {22811, "Button", kOwnerDrawButton, 0, L"Apply", {320, 168, 460, 208}},
    {22812, "Button", kOwnerDrawButton, 0, L"Apply", {320, 212, 460, 252}},
    {22813, "Static", kTextStatic, 0, L"", {100, 256, 300, 300}},
    {22814, "Static", kTextStatic, 0, L"", {100, 300, 300, 344}},
    {22815, "Button", kOwnerDrawButton, 0, L"Apply", {320, 256, 460, 296}},
    {22816, "Button", kOwnerDrawButton, 0, L"Apply", {320, 300, 460, 340}},
};

// This rectangle is a starting value; the layout step replaces it with one computed from the text.
constexpr ui::DialogTemplate kTemplate{
    CMsgDlg::kDialogId,
    ui::style::kPopup | ui::style::kCaption | ui::style::kModalFrame,
    ui::exstyle::kDialogModalFrame,
    {230, 140, 570, 340},
    L"Error¤Warning¤Confirm¤Infomation",
    kControls,
};

// The watches and the number of open boxes.
struct Watches {
    std::mutex mutex;
    std::vector<CMsgDlgWatch*> list;  // under mutex
    int open = 0;                     // under mutex
};

// Built on first use, which the language makes thread-safe. A watch calls this from its
// constructor, so even a watch of static lifetime is destroyed before the list it must leave.
Watches& TheWatches() {
    static Watches watches;
    return watches;
}

// A text as a static shows it, lines broken only where the text breaks them: the widest line
// and the height of all lines.
ui::Size MeasureText(const std::shared_ptr<const ui::Font>& font, std::wstring_view text) {
    // A null font is measured with the stock font, so the layout has a size to work with in either
    // case.
    const std::shared_ptr<const ui::Font> used = font != nullptr ? font : ui::Dc::StockFont();
    return ui::TextLayout(*used, text, ui::TextFormat::NoPrefix, 0).Extent();
}

// Gradient fill in scheme 0, a full frame, and the bitmap to the left of the text: 10 pixels from
// the edge to the bitmap and 10 more from the bitmap to the text. The bitmap has two frames, the
// second for the disabled state.
void SetupButton(CMyButton& button, int x, int y, int width, int height, uint16_t bitmap) {
    button.Setup(x, y, width, height, 1, 0, 0, 0, 0, 0, bitmap, 2, 10, 10, 0);
}

}  // namespace

// The window of one message box: its controls are members, and it reads and writes the box's
// data while it runs.
class CMsgDlgWindow : public ui::Dialog {
public:
    // Keeps a reference to the box, which must outlive the window; Run ensures this by making the
    // window a local of the box's own method. The remote mode is the state at opening, and a later
    // switch arrives as the message handled below.
    CMsgDlgWindow(ui::WindowSystem& system, CMsgDlg& box, bool remoteMode)
        : ui::Dialog(system, kTemplate), m_box(box), m_bRemoteMode(remoteMode) {
        Bind(msg_dlg_ids::kIcon, m_stIcon);
        Bind(msg_dlg_ids::kText, m_stText);
        Bind(msg_dlg_ids::kButton1, m_btn1);
        Bind(msg_dlg_ids::kButton2, m_btn2);
        for (int i = 0; i < CMsgDlg::kRows; ++i) {
            Bind(kRowTexts[i], m_stRow[i]);
            Bind(kRowButtons[i], m_btnRow[i]);
        }
        OnMessage(WM_REMOTE_MODE_CHANGED, [this](const ui::Message&) {
            // Zero is not IDOK, so Run returns false and ShowSelect leaves the caller's code as it
            // was.
            EndDialog(0);
            return intptr_t{0};
        });
    }

protected:
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;
    void OnPaint(ui::Dc& dc) override { CDlgOnPaintFill(dc, *this); }

private:
    // Relies on Run having replaced any kind outside the table with 0; there is no range check
    // here.
    const Kind& KindRow() const { return kKinds[static_cast<size_t>(m_box.m_nKind)]; }
    void LayoutMessage(const Kind& kind);
    void LayoutSelect();
    void SetContents(const Kind& kind);

    CMsgDlg& m_box;
    bool m_bRemoteMode;
    ui::Static m_stIcon;
    ui::Static m_stText;
    CMyButton m_btn1;
    CMyButton m_btn2;
    std::array<ui::Static, CMsgDlg::kRows> m_stRow;
    std::array<CMyButton, CMsgDlg::kRows> m_btnRow;
    std::array<std::wstring, 4> m_strTitles;
    std::array<std::wstring, 4> m_strBtn1Texts;
    std::array<std::wstring, 4> m_strBtn2Texts;
};

// The order matters. Translation comes first because it replaces the texts that are split next,
// and the split must precede SetContents, which overwrites the button texts with one variant.
// SetContents also follows the layout because it has the last word on which rows are visible.
bool CMsgDlgWindow::OnInitDialog() {
    SetPopupStyleBorder(*this);
    TranslateDialog(CMsgDlg::kDialogId, *this);
    SplitText(Text(), m_strTitles, L'¤');
    SplitText(m_btn1.Text(), m_strBtn1Texts, L'¤');
    SplitText(m_btn2.Text(), m_strBtn2Texts, L'¤');

    const Kind& kind = KindRow();
    plat::TheSound().Beep(kind.beep);
    SetText(m_strTitles[static_cast<size_t>(kind.title)]);

    if (kind.buttons == Buttons::Select) {
        LayoutSelect();
    } else {
        LayoutMessage(kind);
    }
    SetContents(kind);

    if (m_bRemoteMode) {
        // The Retry/Abort question would be asked again for ever: it gives up instead.
        (m_box.m_nKind == 1 ? m_btn2 : m_btn1).PostClick();
    }
    return true;
}

// Sizes the box from the text plus 150 pixels each way, within the limits, and centres it on the
// screen. A text 400 x 30 gives tw 402 and th 32, so w is 552, and h is 182 raised to 200; the
// buttons then start at y 140 and end 10 pixels above the bottom.
void CMsgDlgWindow::LayoutMessage(const Kind& kind) {
    const ui::Size text = MeasureText(g_aFont24[1], m_box.m_strText);
    const int tw = text.cx + 2;
    const int th = text.cy + 2;
    const int w = std::max(std::min(tw + 150, kMaxWidth), kind.minWidth);
    const int h = std::max(std::min(th + 150, kMaxHeight), kMinHeight);
    Move({(ui::kScreenWidth - w) / 2, (ui::kScreenHeight - h) / 2, (ui::kScreenWidth - w) / 2 + w,
          (ui::kScreenHeight - h) / 2 + h});

    const auto bitmap = m_stIcon.GetBitmap();
    const ui::Size icon = bitmap != nullptr ? bitmap->GetSize() : ui::Size{kIconSize, kIconSize};
    m_stIcon.Move({20, 40, 20 + icon.cx, 40 + icon.cy});
    m_stText.Move({100, 40, 100 + tw, 40 + th});

    const int y = h - 60;
    switch (kind.buttons) {
        case Buttons::One:
            SetupButton(m_btn1, (w - 140) / 2, y, 140, 50, kBitmapOk);
            SetupButton(m_btn2, (w - 140) / 2, y, 140, 50, kBitmapCancel);
            m_btn2.SetVisible(false);
            break;
        // The pair takes 300 pixels: 140, a gap of 20, and 140. In a box 552 wide the buttons
        // start at 126 and 286.
        case Buttons::Two: {
            const int x0 = (w - 300) / 2;
            SetupButton(m_btn1, x0, y, 140, 50, kind.button1Bitmap);
            SetupButton(m_btn2, x0 + 160, y, 140, 50, kBitmapCancel);
            m_btn2.SetVisible(true);
            break;
        }
        // In practice TwoWide, since OnInitDialog sends Select to LayoutSelect: 170, a gap of 20,
        // and 170.
        default: {
            const int x0 = (w - 360) / 2;
            SetupButton(m_btn1, x0, y, 170, 50, kind.button1Bitmap);
            SetupButton(m_btn2, x0 + 190, y, 170, 50, kBitmapCancel);
            m_btn2.SetVisible(true);
            break;
        }
    }
    for (int i = 0; i < CMsgDlg::kRows; ++i) {
        m_stRow[i].SetVisible(false);
        m_btnRow[i].SetVisible(false);
    }
}

// Measures the heading and the rows first, because the width of the widest row fixes the column of
// the Apply buttons and the sum of the heights fixes the box. Only the first m_nRows rows are
// measured and placed.
void CMsgDlgWindow::LayoutSelect() {
    const ui::Size text = MeasureText(g_aFont20Bold[1], m_box.m_strText);
    const int tw = text.cx + 2;
    const int th = text.cy + 2;
    m_stText.SetFont(g_aFont20Bold[1]);

    std::array<int, CMsgDlg::kRows> rh{};
    std::array<int, CMsgDlg::kRows> rh44{};
    int maxRW = 0;
    int sum44 = 0;
    bool anyButton = false;
    for (int i = 0; i < m_box.m_nRows; ++i) {
        const auto& font = m_box.m_bRowBold[i] ? g_aFont20Bold[1] : g_aFont20[1];
        const ui::Size row = MeasureText(font, m_box.m_strRowText[i]);
        rh[i] = row.cy + 2;
        // Heights up to 44 become 44, which leaves 4 pixels between the 40 pixel Apply buttons of
        // neighbouring rows.
        rh44[i] = rh[i] < 45 ? 44 : rh[i];
        maxRW = std::max(maxRW, row.cx + 2);
        sum44 += rh44[i];
        anyButton = anyButton || m_box.m_bRowButton[i];
    }
    // Room for the Apply column: 20 pixels of gap and a 140 pixel button, reserved for the whole
    // box as soon as one row has a button.
    const int extra = anyButton ? 160 : 0;
    const int w = std::max(std::min(std::max(maxRW, tw) + extra + 150, kMaxWidth), 340);
    // Adds up the 44 pixel heights even for rows that are placed at their text height, so such
    // rows leave spare room at the bottom. A heading of 26 and two single-line rows give 26 + 88 +
    // 120 = 234. With one row the sum is 190, so the box becomes 200 high and sits at y 140
    // instead of being centred.
    int h = std::min(th + sum44 + 120, kMaxHeight);
    int y = 0;
    if (h <= kMinHeight) {
        h = kMinHeight;
        y = 140;
    } else {
        y = (ui::kScreenHeight - h) / 2;
    }
    const int x = (ui::kScreenWidth - w) / 2;
    Move({x, y, x + w, y + h});

    const auto bitmap = m_stIcon.GetBitmap();
    const ui::Size icon = bitmap != nullptr ? bitmap->GetSize() : ui::Size{kIconSize, kIconSize};
    m_stIcon.Move({20, 40, 20 + icon.cx, 40 + icon.cy});
    m_stText.Move({100, 40, 100 + tw, 40 + th});

    int above = 0;
    for (int i = 0; i < m_box.m_nRows; ++i) {
        const int rowHeight = m_box.m_bRowMinHeight[i] ? rh44[i] : rh[i];
        m_stRow[i].SetFont(m_box.m_bRowBold[i] ? g_aFont20Bold[1] : g_aFont20[1]);
        m_stRow[i].Move({100, th + 40 + above, 100 + maxRW, th + 40 + above + rowHeight});
        // The button starts 10 pixels above its row's text, so that it sits about level with a
        // single line.
        SetupButton(m_btnRow[i], maxRW + 120, th + 30 + above, 140, 40, kBitmapApply);
        above += rowHeight;
    }

    // Both buttons get the same place, and the first is hidden, so the second one is the Cancel
    // that the operator sees.
    SetupButton(m_btn1, (w - 140) / 2, h - 60, 140, 40, kBitmapCancel);
    SetupButton(m_btn2, (w - 140) / 2, h - 60, 140, 40, kBitmapCancel);
    m_btn1.SetVisible(false);
    // Shows every row for now, including those beyond m_nRows; SetContents then hides rows without
    // text and buttons that were not asked for.
    for (int i = 0; i < CMsgDlg::kRows; ++i) {
        m_stRow[i].SetVisible(true);
        m_btnRow[i].SetVisible(true);
    }
}

void CMsgDlgWindow::SetContents(const Kind& kind) {
    m_stText.SetText(m_box.m_strText);
    m_stIcon.SetBitmap(kind.icon);
    m_btn1.SetText(m_strBtn1Texts[static_cast<size_t>(kind.button1)]);
    m_btn2.SetText(m_strBtn2Texts[static_cast<size_t>(kind.button2)]);
    if (kind.buttons != Buttons::Select) {
        return;
    }
    for (size_t i = 0; i < CMsgDlg::kRows; ++i) {
        m_stRow[i].SetText(m_box.m_strRowText[i]);
        // A row without text keeps the height it got in the layout, so it works as a gap between
        // other rows.
        m_stRow[i].SetVisible(!m_box.m_strRowText[i].empty());
        m_btnRow[i].SetVisible(m_box.m_bRowButton[i]);
    }
}

void CMsgDlgWindow::OnCommand(int controlId, int code, ui::WindowId) {
    if (code != ui::notify::kClicked) {
        return;
    }
    if (controlId == msg_dlg_ids::kButton1) {
        EndDialog(IDOK);
        return;
    }
    if (controlId == msg_dlg_ids::kButton2) {
        OnBnClickedCancel(*this);
        return;
    }
    const auto row = std::find(kRowButtons.begin(), kRowButtons.end(), controlId);
    if (row != kRowButtons.end()) {
        // The code comes from the row's position: button 22811 is at index 2 and gives 30. It is
        // stored before the dialog ends because ShowSelect reads it once Run returns.
        m_box.m_nCode = 10 * static_cast<int>(row - kRowButtons.begin() + 1);
        EndDialog(IDOK);
    }
}

CMsgDlg::CMsgDlg(ui::Window* parent) : m_pParent(parent) {}

bool CMsgDlg::ShowMsg(int kind, unsigned textId) {
    return Run(kind, LoadLangString(textId));
}

bool CMsgDlg::ShowMsgText(int kind, std::wstring_view text) {
    return Run(kind, text);
}

// The rows appear for kind 10 only; another kind shows an ordinary box with the rows hidden.
// m_nCode starts as the caller's value, so a box that ends with IDOK without a row being chosen
// writes the same value back.
bool CMsgDlg::ShowSelect(int kind, std::wstring_view text, int* code) {
    m_nCode = code != nullptr ? *code : 0;
    const bool ok = Run(kind, text);
    if (ok && code != nullptr) {
        *code = m_nCode;
    }
    return ok;
}

void CMsgDlg::SetApplyRow(int row, std::wstring_view text, bool button, bool bold, bool minHeight) {
    if (row < 0 || row >= kRows) {
        return;
    }
    const auto i = static_cast<size_t>(row);
    m_strRowText[i] = text;
    m_bRowButton[i] = button;
    m_bRowBold[i] = bold;
    m_bRowMinHeight[i] = minHeight;
    // The count only grows, so rows stay set when the same object is shown again. Setting row 2
    // alone gives a count of 3, with rows 0 and 1 as empty rows of at least 44 pixels.
    m_nRows = std::max(m_nRows, row + 1);
}

// The parent's window system goes before the host's, but the host's hooks are asked even when the
// parent supplies the system. Without a host there are no hooks and the box counts as local.
bool CMsgDlg::Run(int kind, std::wstring_view text) {
    const CUiHost* host = UiHostScope::Current();
    ui::WindowSystem* system = m_pParent != nullptr && m_pParent->System() != nullptr
                                   ? m_pParent->System()
                                   : (host != nullptr ? host->system : nullptr);
    if (system == nullptr) {
        return false;
    }
    // A host that takes the text over ends the call here, before the box is counted, so the
    // watches hear nothing and the caller gets the negative answer.
    if (host != nullptr && host->tellInstead && host->tellInstead(text)) {
        return false;
    }
    m_nKind = kind >= 0 && kind < static_cast<int>(kKinds.size()) ? kind : 0;
    m_strText = text;
    const bool remote = host != nullptr && host->isRemoteMode && host->isRemoteMode();
    if (remote && host->answeredItself) {
        host->answeredItself(text);
    }
    CMsgDlgWindow window(*system, *this, remote);
    // Declared after the window and so destroyed before it: the watches hear of the closing once
    // RunModal has returned, while the window object still exists. Being a destructor, the count
    // down also happens when an exception leaves RunModal.
    struct Open {
        Open() { CMsgDlgWatch::Count(1); }
        ~Open() { CMsgDlgWatch::Count(-1); }
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;
    } open;
    return window.RunModal() == IDOK;
}

CMsgDlgWatch::CMsgDlgWatch(std::function<void(bool anyOpen)> onChange)
    : m_onChange(std::move(onChange)) {
    Watches& watches = TheWatches();
    const std::lock_guard lock(watches.mutex);
    watches.list.push_back(this);
}

CMsgDlgWatch::~CMsgDlgWatch() {
    Watches& watches = TheWatches();
    const std::lock_guard lock(watches.mutex);
    std::erase(watches.list, this);
}

bool CMsgDlgWatch::AnyOpen() {
    Watches& watches = TheWatches();
    const std::lock_guard lock(watches.mutex);
    return watches.open > 0;
}

// Reports only the steps between no box and some box. With a second box opened over a first, the
// count goes 0, 1, 2, 1, 0 and the watches are called twice: true at the first step, false at the
// last. A callback must not call AnyOpen, make or destroy a watch, or open a box, because each of
// these locks the same non-recursive mutex.
void CMsgDlgWatch::Count(int change) {
    Watches& watches = TheWatches();
    // Held while the watches hear of it, so that none goes in the middle.
    const std::lock_guard lock(watches.mutex);
    const bool before = watches.open > 0;
    watches.open += change;
    const bool now = watches.open > 0;
    if (now != before) {
        for (CMsgDlgWatch* watch : watches.list) {
            watch->m_onChange(now);
        }
    }
}
