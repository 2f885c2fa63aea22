#pragma once

#include "apps/family/CntnIds.h"
#include "foundation/ConnectionCodes.h"
#include "shell/popups/PickerDlg.h"

namespace ui {
class Window;
class WindowSystem;
}  // namespace ui

// The connections the chooser offers, in the order of its flags.
struct CConnectionOffer {
    bool d = false;
    // Y and Yn.
    bool star = false;
    // Z and Zn.
    bool zigzag = false;
    bool single = false;
    bool ctpt = false;
    bool none = false;
    bool arbitrary = false;
};

// The connection chooser of the main dialog's top bar: a column of connection pictures below the
// touched connection button of a winding, worked with one finger like the pickers. The winding's
// present connection shows selected; touching another writes it into theDutData, touching the
// present one or anywhere outside changes nothing.
class CCntnDlg : public CPickerDlg {
public:
    static constexpr int kDialogId = cntn_ids::kDialog;
    static constexpr int kConnections = CONNECTION_TYPE_COUNT;
    static constexpr ui::Colorref kBackground = ui::Rgb(137, 138, 158);

    explicit CCntnDlg(ui::WindowSystem& system);

    // Opens the chooser for `winding` (0..2) below `anchor` with the connections `offer` names.
    // True when another connection was chosen, which is then the winding's in theDutData. A
    // winding outside 0..2, or an offer of nothing, opens nothing and gives false.
    bool Show(const ui::Window& anchor, int winding, const CConnectionOffer& offer);

protected:
    bool OnInitDialog() override;
    ui::Colorref BackgroundColor() const override;
    void OnChoose(int index) override;

private:
    void PlaceButtons();

    const ui::Window* m_pAnchor = nullptr;
    int m_nWinding = 0;
    CConnectionOffer m_offer;
};
