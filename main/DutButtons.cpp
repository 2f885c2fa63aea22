/*
 * Edits the windings of the test object from the top bar and carries each change through to the
 * windings that depend on it. OnCommand finds the pressed button's role and opens the chooser or
 * picker; after an accepted choice Follow adjusts and redraws the dependent values in theDutData,
 * and only then is WM_DUT_CHANGED broadcast. The buttons hold no definition of their own: Redraw
 * and Update read theDutData afresh. The position of a button in kRoles, in WindingButton and in
 * main_ids::kWindingButtons must agree, because indexes are cast between them.
 */
#include "main/DutButtons.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "apps/family/CntnDlg.h"
#include "foundation/ConnectionCodes.h"
#include "foundation/ui/UiHost.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "main/MainDlgEditors.h"
#include "main/MainDlgIds.h"
#include "platform/ui/core/Dialog.h"
#include "platform/ui/core/WindowSystem.h"
#include "shell/ProgramState.h"
#include "testrecord/ConnectionTypes.h"
#include "testrecord/DataGlobals.h"

namespace {

// The clock stored for a winding whose connection is none.
constexpr int kNoClock = -1;
constexpr uint16_t kDefinitionBitmap = 2217;
constexpr int kDutButtonMargin = CMyButton::kMarginNotSet;

// D, Y, Yn, Z or Zn.
bool IsThreePhase(int connection) {
    // A range test, so the five three-phase codes must stay contiguous, with D first and Zn last.
    return connection >= CONNECTION_D && connection <= CONNECTION_ZN;
}

bool IsSingleOrCtPt(int connection) {
    return connection == CONNECTION_SINGLE || connection == CONNECTION_CT_PT;
}

// Two windings that cannot belong to one transformer: a single-phase or CT PT winding beside a
// three-phase one, or a single-phase winding beside a CT PT one.
bool Mismatch(int a, int b) {
    return (IsSingleOrCtPt(a) && IsThreePhase(b)) || (IsThreePhase(a) && IsSingleOrCtPt(b)) ||
           (a == CONNECTION_SINGLE && b == CONNECTION_CT_PT) ||
           (a == CONNECTION_CT_PT && b == CONNECTION_SINGLE);
}

// A three-phase winding's clock is even within the connection family of winding 0 and odd
// across the families; any other clock no transformer has.
bool HasFittingParity(const CDutData& dut, int winding) {
    // The two flags must differ: in the same family clock 6 fits (true, not odd) and 5 does not;
    // across families 5 fits and 6 does not.
    return dut.IsSameConnectionFamily(winding, 0) != dut.IsOddClock(winding);
}

// The clock a three-phase winding takes when its own does not fit.
int FittingClock(const CDutData& dut, int winding) {
    // The lowest clock of the right parity, so the result passes HasFittingParity.
    return dut.IsSameConnectionFamily(winding, 0) ? 0 : 1;
}

// What a winding button shows and edits, by the button's place in the top bar.
enum class Edits { Connection, VectorGroup };
struct ButtonRole {
    int winding;
    Edits edits;
};
// In the order of WindingButton, whose values index this table. Winding 0 has no vector group
// entry, as the other clocks are judged against it.
constexpr std::array<ButtonRole, 5> kRoles = {{
    {0, Edits::Connection},
    {1, Edits::Connection},
    {1, Edits::VectorGroup},
    {2, Edits::Connection},
    {2, Edits::VectorGroup},
}};

const ButtonRole& RoleOf(size_t button) {
    return kRoles.at(button);
}

// The place of the button that edits the winding's connection or vector group.
size_t PlaceOf(int winding, Edits edits) {
    for (size_t button = 0; button < kRoles.size(); ++button) {
        if (kRoles[button].winding == winding && kRoles[button].edits == edits) {
            return button;
        }
    }
    // Reached only for a pair without a button, such as the vector group of winding 0. The callers
    // take their winding from a role of the same kind, so they find theirs.
    return 0;
}

// Keeps a clock that still fits and replaces any other by 0 or 1. Parity alone would let 12
// through within a family: if two Y windings at clock 12 both become D, 12 is still even but no
// longer allowed, and the clock becomes 0.
void CorrectClockOfWinding1() {
    CDutData& dut = *theDutData;
    // Clock 12 (found by the measurement) stands only between two windings of one star
    // connection.
    if (dut.HasNoVectorGroup(1) || !HasFittingParity(dut, 1) ||
        (dut.IsClock12(1) && !dut.HaveSameStarConnection(0, 1))) {
        dut.SetVectorGroup(1, FittingClock(dut, 1));
    }
}

}  // namespace

void CDutButtons::Bind(ui::Dialog& dialog) {
    dialog.Bind(main_ids::kDefinitionButton, m_buttons[0]);
    for (size_t i = 0; i < main_ids::kWindingButtons.size(); ++i) {
        dialog.Bind(main_ids::kWindingButtons[i], m_buttons[i + 1]);
    }
}

void CDutButtons::Layout() {
    for (size_t i = 0; i < main_ids::kWindingButtons.size(); ++i) {
        // The buttons start at 97, 194, 291, 388 and 485 and are 98 wide, so neighbours share one
        // pixel. With the definition button they span 97 to 680, just between the two corner areas
        // that take the gestures. The present bitmap is passed back in, so a layout does not undo
        // Redraw.
        m_buttons[i + 1].Setup(97 + 97 * static_cast<int>(i), 0, 98, 50, 0, 1, 0, 0, 0, 0,
                               m_buttons[i + 1].BitmapId(), 2, kDutButtonMargin, kDutButtonMargin,
                               0);
    }
    m_buttons[0].Setup(582, 0, 98, 50, 0, 1, 0, 0, 0, 0, kDefinitionBitmap, 2, kDutButtonMargin,
                       kDutButtonMargin, 0);
}

void CDutButtons::SetVisible(bool visible) {
    for (CMyButton& button : m_buttons) {
        button.SetVisible(visible);
    }
}

// True means that the control belongs here, even if the handler then declines, for instance in
// remote mode.
bool CDutButtons::OnCommand(int controlId) {
    if (controlId == m_buttons[0].ControlId()) {
        OnDefinitionButton();
        return true;
    }
    for (size_t button = 0; button < kRoles.size(); ++button) {
        if (ButtonOf(static_cast<WindingButton>(button)).ControlId() != controlId) {
            continue;
        }
        const ButtonRole& role = RoleOf(button);
        if (role.edits == Edits::Connection) {
            OnConnectionButton(role.winding);
        } else {
            OnVectorGroupButton(role.winding);
        }
        return true;
    }
    return false;
}

CMyButton& CDutButtons::ButtonOf(WindingButton button) {
    // Place 0 holds the definition button, hence the offset of one.
    return m_buttons[static_cast<size_t>(button) + 1];
}

void CDutButtons::Redraw(WindingButton button) {
    const ButtonRole& role = RoleOf(static_cast<size_t>(button));
    const int bitmap = role.edits == Edits::Connection
                           ? theDutData->GetConnectionTextId(role.winding)
                           : theDutData->GetVectorGroupTextId(role.winding);
    ButtonOf(button).SetBitmapId(static_cast<uint16_t>(bitmap));
}

void CDutButtons::Redraw() {
    for (size_t button = 0; button < kRoles.size(); ++button) {
        Redraw(static_cast<WindingButton>(button));
    }
}

void CDutButtons::Update() {
    const CDutData& dut = *theDutData;
    const bool free = !theMeasStatus->IsBusy() && dut.m_bLocked == 0;
    // Measured results hold the windings they were measured on.
    const bool edit = free && !theMeasStatus->AnyDataPresent(0xFFFFFFFF);
    const bool notArbitrary = dut.GetConnection(0) != CONNECTION_ARBITRARY;
    m_buttons[0].SetEnabled(free);
    ButtonOf(WindingButton::Connection0).SetEnabled(edit);
    ButtonOf(WindingButton::Connection1).SetEnabled(edit && notArbitrary);
    ButtonOf(WindingButton::VectorGroup1).SetEnabled(edit && dut.IsWindingUsed(1) && notArbitrary);
    // A third winding needs a second one, so this button waits for winding 1 to be used; its
    // vector group in turn waits for winding 2.
    ButtonOf(WindingButton::Connection2).SetEnabled(edit && dut.IsWindingUsed(1) && notArbitrary);
    ButtonOf(WindingButton::VectorGroup2).SetEnabled(edit && dut.IsWindingUsed(2) && notArbitrary);
}

// --- Propagation: each step redraws its own button and hands on to the windings that depend
// on it.

void CDutButtons::Follow(WindingButton button) {
    switch (button) {
        case WindingButton::Connection0:
            FollowConnection0();
            break;
        case WindingButton::Connection1:
            FollowConnection1();
            break;
        case WindingButton::Connection2:
            FollowConnection2();
            break;
        case WindingButton::VectorGroup1:
        case WindingButton::VectorGroup2:
            Redraw(button);
            break;
    }
}

// Example: a first winding changed from D to single-phase beside two Yn windings is a mismatch, so
// the second becomes single-phase; FollowConnection1 then sets its clock to 0 and makes the third
// single-phase too, and FollowConnection2 sets that clock to 0.
void CDutButtons::FollowConnection0() {
    Redraw(WindingButton::Connection0);
    CDutData& dut = *theDutData;
    const int first = dut.GetConnection(0);
    const int second = dut.GetConnection(1);
    if (Mismatch(first, second) || first == CONNECTION_ARBITRARY) {
        // An arbitrary-phase transformer is measured from its first winding alone.
        dut.SetConnection(1, first == CONNECTION_ARBITRARY ? CONNECTION_NONE : first);
        dut.SetArbitraryPhase(1, false);
        dut.SetArbitraryPhase(2, false);
    } else if (!IsThreePhase(second)) {
        // The second winding is none or already of the first one's kind, with no clock parity to
        // check against the new connection.
        return;
    }
    // Also reached when a three-phase second winding keeps its connection: its clock may no longer
    // fit the new first winding.
    FollowConnection1();
}

void CDutButtons::FollowConnection1() {
    Redraw(WindingButton::Connection1);
    CDutData& dut = *theDutData;
    const int second = dut.GetConnection(1);
    const int third = dut.GetConnection(2);
    // Starts as the present connection, so that a third winding of none stays none and a fitting
    // one is left alone.
    int thirdFollows = third;
    if (second == CONNECTION_NONE) {
        dut.SetVectorGroup(1, kNoClock);
        thirdFollows = CONNECTION_NONE;
    } else if (second == CONNECTION_SINGLE) {
        dut.SetVectorGroup(1, 0);
        thirdFollows = IsThreePhase(third) || third == CONNECTION_CT_PT ? CONNECTION_SINGLE : third;
    } else if (second == CONNECTION_CT_PT) {
        dut.SetVectorGroup(1, 0);
        thirdFollows = IsThreePhase(third) || third == CONNECTION_SINGLE ? CONNECTION_CT_PT : third;
    } else if (IsThreePhase(second)) {
        CorrectClockOfWinding1();
        thirdFollows = IsSingleOrCtPt(third) ? second : third;
    }
    // FollowConnection2 runs only on a real change, after the new connection is stored, because it
    // reads the connection back from theDutData.
    if (thirdFollows != third) {
        dut.SetConnection(2, thirdFollows);
        FollowConnection2();
    }
    // Comes last, since the branches above may have changed the clock.
    Redraw(WindingButton::VectorGroup1);
}

void CDutButtons::FollowConnection2() {
    Redraw(WindingButton::Connection2);
    CDutData& dut = *theDutData;
    const int third = dut.GetConnection(2);
    if (third == CONNECTION_NONE) {
        dut.SetVectorGroup(2, kNoClock);
    } else if (IsSingleOrCtPt(third)) {
        dut.SetVectorGroup(2, 0);
    } else if (IsThreePhase(third) && (dut.HasNoVectorGroup(2) || !HasFittingParity(dut, 2))) {
        // A winding that was none until now has no clock and gets 0 or 1 here; one whose parity
        // fits keeps its clock.
        dut.SetVectorGroup(2, FittingClock(dut, 2));
    }
    Redraw(WindingButton::VectorGroup2);
}

// --- The buttons.

CConnectionOffer CDutButtons::ConnectionOffer(int winding) {
    if (winding == 0) {
        return {.d = true, .star = true, .single = true, .ctpt = true, .arbitrary = true};
    }
    // The other windings follow the kind of the first: three-phase beside three-phase, and
    // the single-phase or CT PT kind of the first.
    const int first = theDutData->GetConnection(0);
    const bool threePhase = IsThreePhase(first);
    // Only the first winding's own kind is offered, so a choice here cannot create a mismatch with
    // it. Beside an arbitrary-phase first winding that leaves none alone.
    return {.d = threePhase,
            .star = threePhase,
            .zigzag = threePhase,
            .single = first == CONNECTION_SINGLE,
            .ctpt = first == CONNECTION_CT_PT,
            .none = true};
}

void CDutButtons::OnConnectionButton(int winding) {
    if (IsRemoteMode()) {
        return;
    }
    const auto button = static_cast<WindingButton>(PlaceOf(winding, Edits::Connection));
    CCntnDlg chooser(m_system);
    if (!chooser.Show(ButtonOf(button), winding, ConnectionOffer(winding))) {
        return;
    }
    // Runs before the broadcast, so that receivers find the dependent windings already adjusted.
    Follow(button);
    m_system.Broadcast(WM_DUT_CHANGED, 1, 0);
    if (winding != 0) {
        return;
    }
    // What the first winding's new kind rules out: no compensated measurement of a CT or PT,
    // and the classic resistance mode for an arbitrary-phase transformer.
    const int first = theDutData->GetConnection(0);
    if (first == CONNECTION_CT_PT) {
        theSetupData->SetMeasComp(0);
        m_system.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
    } else if (first == CONNECTION_ARBITRARY) {
        theSetupData->SetAutoMode(0);
        m_system.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
    }
}

void CDutButtons::OnVectorGroupButton(int winding) {
    const CMainDlgEditors* editors = MainDlgEditorsScope::Current();
    // Without an editors scope, or with no picker set in it, the press does nothing.
    if (IsRemoteMode() || editors == nullptr || !editors->runVectorGroup) {
        return;
    }
    const CVectGrpOptions options = VectorGroupOptionsOf(*theDutData, winding);
    const auto button = static_cast<WindingButton>(PlaceOf(winding, Edits::VectorGroup));
    if (!editors->runVectorGroup(ButtonOf(button), winding, options)) {
        return;
    }
    // No other value depends on a clock, so this only redraws the button.
    Follow(button);
    m_system.Broadcast(WM_DUT_CHANGED, 1, 0);
}

void CDutButtons::OnDefinitionButton() {
    const CMainDlgEditors* editors = MainDlgEditorsScope::Current();
    if (!IsRemoteMode() && editors != nullptr && editors->runDefinition) {
        // Neither follows nor broadcasts here; whoever changes the definition in that dialog sees
        // to both.
        editors->runDefinition();
    }
}

void CDutButtons::FollowWholeDefinition() {
    // The order matters, as later windings are judged against earlier ones. Connection2 is
    // followed in its own right because FollowConnection1 hands on to it only when the third
    // connection changes. No message is broadcast.
    for (size_t button = 0; button < kRoles.size(); ++button) {
        Follow(static_cast<WindingButton>(button));
    }
}
