#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "foundation/ui/MyButton.h"
#include "platform/ui/base/Colorref.h"
#include "platform/ui/base/Geometry.h"
#include "platform/ui/core/Dialog.h"

namespace ui {
class Dc;
class WindowSystem;
}  // namespace ui

// Which font a picker shows its entries in.
enum class PickerFont { Language, Tahoma };

// What the pop-ups worked with one finger share (the value and list pickers, the file menu, the
// connection chooser): up to sixteen buttons on a blue-grey pop-up beside the control that was
// touched, which holds the pen while it is open.
//
// A press on a shown button pushes it. The release then decides: outside the pop-up nothing is
// chosen; on a button other than the selected one (the current entry) that button is chosen;
// on the selected one, or anywhere else, nothing is chosen, unless the derived picker gives
// that place a meaning of its own. Only a press inside the pop-up's lifetime arms the release,
// so the release of the touch that opened it does nothing. A long press, which the window
// system turns into a right press, decides like a plain touch; a right press from a mouse does
// the same. A switch between remote and local operation closes it with nothing chosen.
class CPickerDlg : public ui::Dialog {
public:
    static constexpr int kMaxButtons = 16;
    // The pop-up's face.
    static constexpr ui::Colorref kBackground = ui::Rgb(137, 137, 158);

    ~CPickerDlg() override;

protected:
    // The sixteen buttons are the template controls firstButtonId to firstButtonId + 15.
    CPickerDlg(ui::WindowSystem& system, int templateId, int firstButtonId);
    // The buttons are the template controls of `buttonIds`, in this order (at most sixteen).
    CPickerDlg(ui::WindowSystem& system, int templateId, std::span<const int> buttonIds);

    // The pop-up's thin border without a caption, its texts in the user's language; takes the
    // pen and disarms the release.
    bool OnInitDialog() override;
    void OnPaint(ui::Dc& dc) override;
    ui::Colorref BackgroundColor() const override;

    // A release on shown button `index`, which is not the selected one.
    virtual void OnChoose(int index) = 0;
    // A release inside the pop-up on none of the shown buttons: nothing chosen, unless the
    // derived picker says otherwise.
    virtual void OnReleaseElsewhere(ui::Point p);

    // Ends the run with `code` (1 chosen, 0 not); a later end changes nothing. Code that runs
    // after a nested pop-up asks HasEnded before it acts, since a remote switch may have ended
    // this one meanwhile.
    void End(int code);
    [[nodiscard]] bool HasEnded() const { return m_bEnded; }

    CMyButton& ButtonAt(int index) { return m_buttons.at(index); }
    // Shows the first `count` buttons; the others stay hidden. A hidden button takes no touch.
    void SetButtonCount(int count);
    [[nodiscard]] int ButtonCount() const { return m_nButtonCount; }

    // The columns that `count` entries fill when the caller does not fix them: 1 up to two
    // entries, 2 up to six, 3 up to twelve, else 4.
    [[nodiscard]] static int AutoColumns(int count);
    // The rows that `count` entries need in `columns` columns.
    [[nodiscard]] static int RowsFor(int count, int columns);
    // Where button `index` stands in a grid filled top to bottom, then left to right: cells of
    // `cell` with one pixel between them, starting `margin` pixels into the client area.
    [[nodiscard]] static ui::Point CellOrigin(int index, int rows, ui::Size cell, int margin);

    // Whether a pop-up that does not fit below its anchor is kept on the screen. The value
    // picker lets one above an anchor near the top reach past the screen's top edge.
    enum class TopEdge { Free, KeptOnScreen };
    // Moves the pop-up of `size` beside the screen rectangle `anchor`: below it where it fits,
    // else above it; from its left edge where it fits, else ending at its right edge, and where
    // that still leaves the screen, at the screen's right edge.
    void PlaceBeside(const ui::Rect& anchor, ui::Size size, TopEdge topEdge);

private:
    void OnLButtonDown(ui::Point p) override;
    void OnLButtonUp(ui::Point p) override;
    void OnRButtonDown(ui::Point p) override;
    void OnRButtonUp(ui::Point p) override;
    void OnCancelMode() override;

    void Press(ui::Point p);
    void Release(ui::Point p);
    // The first shown button under the client point, or -1.
    [[nodiscard]] int FindButton(ui::Point p) const;
    void ReleaseAllButtons();

    std::array<CMyButton, kMaxButtons> m_buttons;
    int m_nBoundButtons = 0;
    int m_nButtonCount = 0;
    // A press came inside this run: the next release decides.
    bool m_bPressed = false;
    bool m_bEnded = false;
};

// The control ids of a table whose rows name their button as `id`, in the table's order: the
// buttons of a pop-up that keeps each button's meaning beside its control.
template <class Row, size_t N>
constexpr std::array<int, N> ButtonIdsOf(const std::array<Row, N>& rows) {
    std::array<int, N> ids{};
    for (size_t i = 0; i < N; ++i) {
        ids[i] = rows[i].id;
    }
    return ids;
}
