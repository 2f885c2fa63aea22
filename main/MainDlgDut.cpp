// The top bar of the main dialog: the winding buttons, which edit the definition directly
// through the connection chooser and the vector group picker, the definition button, and how
// the rest of the definition follows when one winding changed.
#include <array>
#include <cstddef>
#include <cstdint>

#include "apps/family/CntnDlg.h"
#include "editors/files/FileMgr.h"
#include "foundation/ConnectionCodes.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/InstrumentGlobals.h"
#include "main/MainDlg.h"
#include "main/MainDlgEditors.h"
#include "platform/ui/core/WindowSystem.h"
#include "testrecord/ConnectionTypes.h"
#include "testrecord/DataGlobals.h"

namespace {

constexpr int kNoClock = -1;

// D, Y, Yn, Z or Zn.
bool IsThreePhase(int connection) {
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
    return dut.IsSameConnectionFamily(winding, 0) != dut.IsOddClock(winding);
}

// The clock a three-phase winding takes when its own does not fit.
int FittingClock(const CDutData& dut, int winding) {
    return dut.IsSameConnectionFamily(winding, 0) ? 0 : 1;
}

// What a winding button shows and edits, by the button's place in the top bar.
enum class Edits { Connection, VectorGroup };
struct ButtonRole {
    int winding;
    Edits edits;
};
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
    return 0;
}

}  // namespace

bool CMainDlg::OnTopButton(int controlId) {
    if (controlId == m_btnTop[0].ControlId()) {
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

CMyButton& CMainDlg::ButtonOf(WindingButton button) {
    return m_btnTop[static_cast<size_t>(button) + 1];
}

void CMainDlg::RedrawWindingButton(WindingButton button) {
    const ButtonRole& role = RoleOf(static_cast<size_t>(button));
    const int bitmap = role.edits == Edits::Connection
                           ? theDutData->GetConnectionTextId(role.winding)
                           : theDutData->GetVectorGroupTextId(role.winding);
    ButtonOf(button).SetBitmapId(static_cast<uint16_t>(bitmap));
}

void CMainDlg::RedrawWindingButtons() {
    for (size_t button = 0; button < kRoles.size(); ++button) {
        RedrawWindingButton(static_cast<WindingButton>(button));
    }
}

void CMainDlg::RefreshWindingButtons() {
    RedrawWindingButtons();
    RefreshKeyCaption(3);
    UpdateDutButtons();
    UpdateSoftKeys();
}

void CMainDlg::UpdateDutButtons() {
    const CDutData& dut = *theDutData;
    const bool free = !theMeasStatus->IsBusy() && dut.m_bLocked == 0;
    // Measured results hold the windings they were measured on.
    const bool edit = free && !theMeasStatus->AnyDataPresent(0xFFFFFFFF);
    const bool notArbitrary = dut.GetConnection(0) != CONNECTION_ARBITRARY;
    m_btnTop[0].SetEnabled(free);
    ButtonOf(WindingButton::Connection0).SetEnabled(edit);
    ButtonOf(WindingButton::Connection1).SetEnabled(edit && notArbitrary);
    ButtonOf(WindingButton::VectorGroup1).SetEnabled(edit && dut.IsWindingUsed(1) && notArbitrary);
    ButtonOf(WindingButton::Connection2).SetEnabled(edit && dut.IsWindingUsed(1) && notArbitrary);
    ButtonOf(WindingButton::VectorGroup2).SetEnabled(edit && dut.IsWindingUsed(2) && notArbitrary);
}

// --- Propagation: each step redraws its own button and hands on to the windings that depend
// on it.

void CMainDlg::UpdateWindingSettings(WindingButton button) {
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
            RedrawWindingButton(button);
            break;
    }
}

void CMainDlg::FollowConnection0() {
    RedrawWindingButton(WindingButton::Connection0);
    CDutData& dut = *theDutData;
    const int first = dut.GetConnection(0);
    const int second = dut.GetConnection(1);
    if (Mismatch(first, second) || first == CONNECTION_ARBITRARY) {
        // An arbitrary-phase transformer is measured from its first winding alone.
        dut.SetConnection(1, first == CONNECTION_ARBITRARY ? CONNECTION_NONE : first);
        dut.SetArbitraryPhase(1, false);
        dut.SetArbitraryPhase(2, false);
    } else if (!IsThreePhase(second)) {
        return;
    }
    FollowConnection1();
}

void CMainDlg::FollowConnection1() {
    RedrawWindingButton(WindingButton::Connection1);
    CDutData& dut = *theDutData;
    const int second = dut.GetConnection(1);
    const int third = dut.GetConnection(2);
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
    if (thirdFollows != third) {
        dut.SetConnection(2, thirdFollows);
        FollowConnection2();
    }
    RedrawWindingButton(WindingButton::VectorGroup1);
}

void CMainDlg::FollowConnection2() {
    RedrawWindingButton(WindingButton::Connection2);
    CDutData& dut = *theDutData;
    const int third = dut.GetConnection(2);
    if (third == CONNECTION_NONE) {
        dut.SetVectorGroup(2, kNoClock);
    } else if (IsSingleOrCtPt(third)) {
        dut.SetVectorGroup(2, 0);
    } else if (IsThreePhase(third) && (dut.HasNoVectorGroup(2) || !HasFittingParity(dut, 2))) {
        dut.SetVectorGroup(2, FittingClock(dut, 2));
    }
    RedrawWindingButton(WindingButton::VectorGroup2);
}

void CMainDlg::CorrectClockOfWinding1() {
    CDutData& dut = *theDutData;
    // Clock 12 (found by the measurement) stands only between two windings of one star
    // connection.
    if (dut.HasNoVectorGroup(1) || !HasFittingParity(dut, 1) ||
        (dut.IsClock12(1) && !dut.HaveSameStarConnection(0, 1))) {
        dut.SetVectorGroup(1, FittingClock(dut, 1));
    }
}

// --- The buttons.

CConnectionOffer CMainDlg::ConnectionOffer(int winding) {
    if (winding == 0) {
        return {.d = true, .star = true, .single = true, .ctpt = true, .arbitrary = true};
    }
    // The other windings follow the kind of the first: three-phase beside three-phase, and
    // the single-phase or CT PT kind of the first.
    const int first = theDutData->GetConnection(0);
    const bool threePhase = IsThreePhase(first);
    return {.d = threePhase,
            .star = threePhase,
            .zigzag = threePhase,
            .single = first == CONNECTION_SINGLE,
            .ctpt = first == CONNECTION_CT_PT,
            .none = true};
}

void CMainDlg::OnConnectionButton(int winding) {
    if (IsRemoteMode()) {
        return;
    }
    const auto button = static_cast<WindingButton>(PlaceOf(winding, Edits::Connection));
    CCntnDlg chooser(*System());
    if (!chooser.Show(ButtonOf(button), winding, ConnectionOffer(winding))) {
        return;
    }
    UpdateWindingSettings(button);
    System()->Broadcast(WM_DUT_CHANGED, 1, 0);
    if (winding != 0) {
        return;
    }
    // What the first winding's new kind rules out: no compensated measurement of a CT or PT,
    // and the classic resistance mode for an arbitrary-phase transformer.
    const int first = theDutData->GetConnection(0);
    if (first == CONNECTION_CT_PT) {
        theSetupData->SetMeasComp(0);
        System()->Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
    } else if (first == CONNECTION_ARBITRARY) {
        theSetupData->SetAutoMode(0);
        System()->Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
    }
}

void CMainDlg::OnVectorGroupButton(int winding) {
    const CMainDlgEditors* editors = MainDlgEditorsScope::Current();
    if (IsRemoteMode() || editors == nullptr || !editors->runVectorGroup) {
        return;
    }
    const CVectGrpOptions options = VectorGroupOptionsOf(*theDutData, winding);
    const auto button = static_cast<WindingButton>(PlaceOf(winding, Edits::VectorGroup));
    if (!editors->runVectorGroup(ButtonOf(button), winding, options)) {
        return;
    }
    UpdateWindingSettings(button);
    System()->Broadcast(WM_DUT_CHANGED, 1, 0);
}

void CMainDlg::OnDefinitionButton() {
    const CMainDlgEditors* editors = MainDlgEditorsScope::Current();
    if (!IsRemoteMode() && editors != nullptr && editors->runDefinition) {
        editors->runDefinition();
    }
}

// --- The messages about the definition.

void CMainDlg::OnDutChanged(const ui::Message& m) {
    if (m.w == 1) {
        // From elsewhere than the top bar: the whole chain, as if each button had changed.
        if (m.l == 1 || m.l == 2) {
            for (size_t button = 0; button < kRoles.size(); ++button) {
                UpdateWindingSettings(static_cast<WindingButton>(button));
            }
        }
        UpdateDutButtons();
    } else if (m.w == 2) {
        // The remote control handed its definition over: the one measured is the client's now,
        // no longer a factory definition that took the place of an unreadable template.
        theFileMgr->SetDefinitionConfirmed();
    } else if (m.w == 3) {
        FitTapsToDefinition(static_cast<int>(m.l));
    }
    UpdateSoftKeys();
    if (theDutData->m_bModified != 0) {
        (void)theFileMgr->SaveTemplate();
    }
}

void CMainDlg::FitTapsToDefinition(int winding) {
    if (winding < 0 || winding >= DUT_WINDING_COUNT) {
        return;
    }
    const CDutData& dut = *theDutData;
    const int taps = dut.GetTapCount(winding);
    if (theMeasStatus->GetTap(winding) >= taps) {
        theMeasStatus->SetTap(winding, -1);
        System()->Broadcast(WM_TAP_CHANGED, static_cast<uintptr_t>(winding), 0);
    }
    CSetupData& setup = *theSetupData;
    if (setup.GetTapControlWinding() != winding) {
        return;
    }
    const auto outside = [&](int tap) {
        return tap < 0 || tap >= taps || !dut.IsTapApproachable(winding, tap);
    };
    if (outside(setup.GetAllTapsFrom())) {
        setup.SetAllTapsFrom(dut.IsTapApproachable(winding, 0) ? 0 : 1);
        System()->Broadcast(WM_DATA_CHANGED, DATA_TAP_RANGE_START, 0);
    }
    if (outside(setup.GetAllTapsTo())) {
        setup.SetAllTapsTo(dut.IsTapApproachable(winding, taps - 1) ? taps - 1 : taps - 2);
        System()->Broadcast(WM_DATA_CHANGED, DATA_TAP_RANGE_END, 0);
    }
}

void CMainDlg::OnRefreshWindingButtons(const ui::Message&) {
    RedrawWindingButtons();
}
