/*
 * Supplies the winding resistance dialog's parts that the shared application dialog calls for: its
 * family row, the check before a start, soft key 3, its posted requests and the advice after a
 * measurement error. State lives outside the dialog, in the global setup, definition and
 * resistance store, so each answer reflects their content at the moment of the call. Error
 * handling takes two steps: AdviseMeasError builds the lines to offer, then ApplyErrorAdvice
 * writes the chosen one into the setup. Keys and errors not handled here fall through to
 * CAppDialog.
 */
#include "apps/resistance/AppRes.h"

#include <algorithm>

#include "apps/family/ResistanceFamilyRow.h"
#include "apps/resistance/AppResIds.h"
#include "apps/resistance/ResCalDlg.h"
#include "foundation/LangText.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasSystem.h"
#include "shell/ProgramState.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"

namespace {

// The phase selection of its table takes the select-all key itself.
constexpr std::array<AppRequest, 3> kResRequests{
    {{WM_RES_SEQUENCE_NEXT, LockCheck::Yes},
     {WM_RES_OPEN_CALC},
     {WM_RES_TOGGLE_SELECT_ALL, LockCheck::No, RequestTaker::AppDialog}}};

constexpr AppKeyRow kResKeys{
    .pfnRecordsByKey = KeyRecordsAlways,
    .nextStepDisables = {1},
    .errorDisables = {1, 2},
    .requests = kResRequests,
};

constexpr CAppFamilyMember kResRow =
    ResistanceFamilyRow(APP_RES, resources::kResFrame, {StoreCount<theMeasDataRes>, RES_CAPACITY},
                        kFamilyStates, kResKeys);

}  // namespace

// Static because the constructor hands the row to the base class before this object's own members
// exist.
const CAppFamilyMember& CAppRes::FamilyRow() {
    return kResRow;
}

CAppRes::CAppRes(ui::WindowSystem& system) : CAppDialog(system, FamilyRow()) {
    Bind(res_ids::kList, m_list);
    Bind(res_ids::kColumnTitles, m_columnTitles);
}

// Classic mode needs room for one record per resistor, so GetClsMode() serves as the count;
// automated mode replaces it with the phases still to measure. The selection is checked before the
// room, so an empty selection is reported as such even when the store is full.
int CAppRes::CheckStartConditions() {
    const CDutData& dut = *theDutData;
    const CSetupData& setup = *theSetupData;
    const CPhaseStates& states = theMeasDataRes->GetPhaseStates();
    int measurements = setup.GetClsMode();
    if (setup.GetAutoMode() != 0) {
        measurements = states.CountPhasesToMeasure(dut, setup);
        if (measurements < 1) {
            return ShowStartHint(START_NO_WINDING);
        }
        // Only windings with a selected phase need an actual tap; an unselected one without a tap
        // does not block the start.
        if (setup.GetTapSelection() == TAP_SELECTION_SINGLE &&
            !SidesHaveActualTaps([&](int w) { return states.CountSelectedPhases(dut, w) > 0; })) {
            return ShowStartHint(START_NO_TAP);
        }
    }
    if (!HasRoomFor(measurements)) {
        return ShowStartHint(START_NO_SPACE);
    }
    return ShowStartHint(START_READY);
}

bool CAppRes::HasUnselectedPhases() const {
    return theMeasDataRes->GetPhaseStates().AnyPhaseUnselected(*theDutData);
}

// --- The soft keys.

namespace {

constexpr unsigned kTextCurrentHighAdvice = 3064;
constexpr unsigned kTextOverVoltageAdviceRes = 3065;

// The advice to reduce the test currents takes a quarter off, down to the least the source
// gives.
constexpr float kReducedCurrentFactor = 0.75f;
constexpr float kMinTestCurrent = 0.05f;

}  // namespace

KeyFunction CAppRes::FunctionOfKey(int key) const {
    if (key != 3) {
        return CAppDialog::FunctionOfKey(key);
    }
    // The view is tested before the selection, so in the list the key never changes the phases.
    if (g_nViewMode == VIEW_LIST) {
        return kKeyWindingCalc;
    }
    return HasUnselectedPhases() ? kKeySelectAll : kKeySelectNone;
}

bool CAppRes::IsKeyEnabled(int key, const KeyContext& context) const {
    if (key != 3) {
        return CAppDialog::IsKeyEnabled(key, context);
    }
    // The mode counts in the list view too: in classic mode key 3 stays disabled there as well.
    return !context.busy && theSetupData->GetAutoMode() != 0;
}

void CAppRes::OnAppRequest(uint32_t message) {
    // AfterBusyChanged broadcasts this once an on-load sequence has walked its last phase.
    if (message == WM_RES_SEQUENCE_NEXT) {
        PlaceStart(Pause::Kept);
    } else if (message == WM_RES_OPEN_CALC) {
        CResCalDlg(*System()).Run();
    }
}

MeasErrorAdvice CAppRes::AdviseMeasError(int code) const {
    const CSetupData& setup = *theSetupData;
    // ApplyErrorAdvice identifies a choice by its number, which matches the line's zero-based
    // place here (1 and 2; below 1, 2 and 4). Inserting or reordering lines means renumbering
    // there.
    if (code == kMeasErrorOverVoltageProtection) {
        const bool shortWinding =
            setup.GetOnLoad() != 0 && setup.GetTapSelection() != TAP_SELECTION_SINGLE;
        return {LoadLangString(kTextOverVoltageAdviceRes),
                {{3077, false},
                 {3071, shortWinding},
                 {3072, true},
                 {3091, false},
                 {0, false},
                 {3066, false}}};
    }
    if (code == MEAS_ERROR_CURRENT_HIGH) {
        return {LoadLangString(kTextCurrentHighAdvice),
                {{3078, false}, {3068, true}, {3069, true}, {3076, false}, {3070, true}}};
    }
    return CAppDialog::AdviseMeasError(code);
}

bool CAppRes::ApplyErrorAdvice(int code, int choice) {
    CSetupData& setup = *theSetupData;
    const bool tapChanger = theDutData->AnyTapChanger();
    if (code == kMeasErrorOverVoltageProtection) {
        if (choice == AdviceChoice(1)) {
            setup.SetShortUnusedWinding(1);
            return true;
        }
        // Without a tap changer this choice changes nothing and the result is false.
        if (choice == AdviceChoice(2) && tapChanger) {
            setup.SetOnLoad(0);
            setup.SetShortUnusedWinding(0);
            return true;
        }
    } else if (code == MEAS_ERROR_CURRENT_HIGH) {
        if (choice == AdviceChoice(1) && tapChanger) {
            setup.SetOnLoad(0);
            return true;
        }
        // Both choices lower all three windings' currents, whichever was measured: 10 becomes 7.5,
        // while 0.06 would give 0.045 and is held at 0.05.
        if (choice == AdviceChoice(2) || choice == AdviceChoice(4)) {
            for (int w = 0; w < 3; ++w) {
                setup.SetCurrent(
                    w, std::max(setup.GetCurrent(w) * kReducedCurrentFactor, kMinTestCurrent));
            }
            return true;
        }
    }
    return false;
}
