/*
 * Builds the column of connection pictures from one table and stores the touched one for a
 * winding. Show keeps the anchor, winding and offer in members, then runs the dialog modally;
 * OnInitDialog lays out the pictures from them, and OnChoose turns the button index back into a
 * connection code and ends the dialog. A button's index is its row in kColumn throughout, so the
 * order of the rows fixes both the position and the meaning of a button.
 */
#include "apps/family/CntnDlg.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "apps/family/CntnIds.h"
#include "foundation/ui/DialogResult.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"

namespace {

// One picture of the column, top to bottom: its control, the connection code it writes, its
// bitmap and the flag of the offer that shows it.
struct Connection {
    int id;
    int code;
    uint16_t bitmap;
    bool CConnectionOffer::*offered;
};
constexpr std::array<Connection, CCntnDlg::kConnections> kColumn = {{
    {cntn_ids::kD, CONNECTION_D, 2101, &CConnectionOffer::d},
    {cntn_ids::kY, CONNECTION_Y, 2102, &CConnectionOffer::star},
    {cntn_ids::kYn, CONNECTION_YN, 2103, &CConnectionOffer::star},
    {cntn_ids::kZ, CONNECTION_Z, 2104, &CConnectionOffer::zigzag},
    {cntn_ids::kZn, CONNECTION_ZN, 2105, &CConnectionOffer::zigzag},
    {cntn_ids::kSingle, CONNECTION_SINGLE, 2106, &CConnectionOffer::single},
    {cntn_ids::kCtPt, CONNECTION_CT_PT, 2107, &CConnectionOffer::ctpt},
    {cntn_ids::kNone, CONNECTION_NONE, 2100, &CConnectionOffer::none},
    {cntn_ids::kArbitrary, CONNECTION_ARBITRARY, 2108, &CConnectionOffer::arbitrary},
}};

constexpr auto kCntnDlgButtonIds = ButtonIdsOf(kColumn);

constexpr int kPopupWidth = 98;
constexpr ui::Size kButtonSize{92, 55};
constexpr int kButtonMargin = 2;
constexpr int kButtonPitch = 56;
// Below the last picture.
constexpr int kBottomMargin = 4;

bool OffersAny(const CConnectionOffer& offer) {
    for (const Connection& connection : kColumn) {
        if (offer.*connection.offered) {
            return true;
        }
    }
    return false;
}

}  // namespace

CCntnDlg::CCntnDlg(ui::WindowSystem& system) : CPickerDlg(system, kDialogId, kCntnDlgButtonIds) {}

bool CCntnDlg::Show(const ui::Window& anchor, int winding, const CConnectionOffer& offer) {
    // The winding indexes theDutData later, and an empty offer would open a pop-up without
    // buttons, so both are refused before a member changes.
    if (winding < 0 || winding >= DUT_WINDING_COUNT || !OffersAny(offer)) {
        return false;
    }
    // Only the address is kept, so the anchor must stay alive until RunModal returns.
    m_pAnchor = &anchor;
    m_nWinding = winding;
    m_offer = offer;
    return RunModal() == IDOK;
}

bool CCntnDlg::OnInitDialog() {
    CPickerDlg::OnInitDialog();
    SetButtonCount(kConnections);
    PlaceButtons();
    return true;
}

ui::Colorref CCntnDlg::BackgroundColor() const {
    return kBackground;
}

// Visits every row but moves y down only for offered ones, so the pictures close up while each
// button keeps its table index. An offer of d and star shows three pictures at y 2, 58 and 114 and
// leaves y at 170, which makes the pop-up 174 high.
void CCntnDlg::PlaceButtons() {
    const int current = theDutData->GetConnection(m_nWinding);
    int y = kButtonMargin;
    for (int i = 0; i < kConnections; ++i) {
        const Connection& connection = kColumn.at(static_cast<size_t>(i));
        CMyButton& button = ButtonAt(i);
        if (!(m_offer.*connection.offered)) {
            button.SetVisible(false);
            continue;
        }
        button.Setup(kButtonMargin, y, kButtonSize.cx, kButtonSize.cy, 1, 0, 0, 0, 0, 0,
                     connection.bitmap, 2, CMyButton::kMarginNotSet, CMyButton::kMarginNotSet, 0);
        button.SetSelected(connection.code == current ? 1 : 0);
        y += kButtonPitch;
    }
    const ui::Rect anchor = m_pAnchor->ScreenRect();
    Move(
        {anchor.left, anchor.bottom, anchor.left + kPopupWidth, anchor.bottom + y + kBottomMargin});
}

void CCntnDlg::OnChoose(int index) {
    theDutData->SetConnection(m_nWinding, kColumn.at(static_cast<size_t>(index)).code);
    End(IDOK);
}
