#pragma once

#include <array>

#include "editors/dut/TapDefP1Ids.h"
#include "foundation/ui/MyButton.h"
#include "platform/ui/base/Message.h"
#include "shell/MyPage.h"

class CTapDefDlg;

// The tap definition's General page: how many positions, the number of the bottom tap, one or
// three nominal taps, and for three whether the positions beside the nominal one are approachable
// and how they are named. It acts on the dialog's tap table; the dialog stores.
class CTapDefDlgP1 : public CMyPage {
public:
    static constexpr int kDialogId = tap_def_p1_ids::kDialog;

    CTapDefDlgP1(ui::WindowSystem& system, CTapDefDlg& container);

    void LoadFromData() override;
    // Refuses fewer than two positions.
    [[nodiscard]] bool Validate() override;

    [[nodiscard]] int GetPositionCount() const { return m_positions.value; }
    [[nodiscard]] int GetBottomTap() const { return m_bottomTap.value; }
    [[nodiscard]] bool IsOneNominal() const;
    [[nodiscard]] bool IsThreeNominal() const;
    [[nodiscard]] bool IsContNaming() const;
    [[nodiscard]] bool IsApproachable() const;

protected:
    bool OnInitDialog() override;
    void OnCommand(int controlId, int code, ui::WindowId from) override;

private:
    struct BoundedInt {
        int minimum;
        int maximum;
        int value;
    };
    enum Spin { SPIN_POSITIONS, SPIN_BOTTOM };

    void LayoutControls();
    [[nodiscard]] BoundedInt& Value(Spin spin) {
        return spin == SPIN_POSITIONS ? m_positions : m_bottomTap;
    }
    void Step(Spin spin, int delta);
    void UpdateSpinValue(Spin spin);
    void EditSpinValue(Spin spin);
    void OnChangePositions();
    void OnNominalCount(bool three);
    void EnableIntermediate(bool enabled);
    [[nodiscard]] bool IsChecked(int controlId) const;
    void SetChecked(int controlId, bool checked);

    CTapDefDlg& m_container;
    std::array<CMyButton, 4> m_btnSteps;
    BoundedInt m_positions{2, 50, 2};
    BoundedInt m_bottomTap{-100, 100, 1};
    bool m_bLoading = false;
};
