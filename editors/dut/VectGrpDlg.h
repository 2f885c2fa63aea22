#pragma once

#include <array>

#include "editors/dut/VectGrpIds.h"
#include "foundation/ui/MyButton.h"
#include "platform/ui/core/Dialog.h"

class CDutData;

namespace ui {
class Window;
class WindowSystem;
}  // namespace ui

// What the picker is told about the winding it offers clocks for, in its order.
struct CVectGrpOptions {
    bool single = false;
    bool ctpt = false;
    // Of the connection family of winding 0 ({D, Z, Zn} or {Y, Yn}).
    bool sameFamily = false;
    // The same star connection as winding 0 (both Y, both Yn or both Single).
    bool sameStar = false;
    // D to Zn.
    bool threePhase = false;
};

// The options of winding 1 or 2 as the definition's connections give them.
[[nodiscard]] CVectGrpOptions VectorGroupOptionsOf(const CDutData& dut, int winding);

// The small pop-up below a winding's vector-group button in which the operator picks the clock
// number of the second or third winding, or switches its arbitrary-phase flag: a column of
// clock pictures, one per clock the winding's connection allows against the first winding's.
// Lifting the pen on a picture writes the choice into the definition; lifting it anywhere else,
// on the clock already chosen, or a switch between remote and local operation changes nothing.
// The pop-up holds the pen while it is open.
class CVectGrpDlg : public ui::Dialog {
public:
    static constexpr int kDialogId = vect_grp_ids::kDialog;
    static constexpr int kButtons = 8;

    explicit CVectGrpDlg(ui::WindowSystem& system);
    ~CVectGrpDlg() override;

    // True when a clock or the arbitrary-phase flag was written.
    [[nodiscard]] bool Run(const ui::Window& anchor, int winding, const CVectGrpOptions& options);

protected:
    bool OnInitDialog() override;
    void OnLButtonDown(ui::Point p) override;
    void OnLButtonUp(ui::Point p) override;
    void OnRButtonDown(ui::Point p) override { OnLButtonDown(p); }
    void OnRButtonUp(ui::Point p) override { OnLButtonUp(p); }
    void OnPaint(ui::Dc& dc) override;

private:
    [[nodiscard]] bool IsButtonOffered(int k) const;
    [[nodiscard]] bool UsesEvenClocks() const;
    [[nodiscard]] int ClockOf(int k) const;
    void LayoutButtons();
    void MarkCurrent();
    // The first offered button under a client point, -1 for none.
    [[nodiscard]] int ButtonAt(ui::Point p) const;
    void End(int code);

    std::array<CMyButton, kButtons> m_buttons;
    bool m_bArbitraryPhase = false;
    bool m_bPressed = false;
    const ui::Window* m_pAnchor = nullptr;
    int m_nWinding = 1;
    bool m_bSinglePhase = false;
    bool m_bCtPt = false;
    bool m_bSameFamily = false;
    bool m_bSameStar = false;
    bool m_bThreePhase = false;
};

// The pop-up for winding 1 or 2 below `anchor` (the main dialog's vector-group button of that
// winding), its choices from the live definition's connections. True when the definition
// changed; the caller then announces it (WM_DUT_CHANGED 1).
bool RunVectorGroupPicker(const ui::Window& anchor, int winding);
