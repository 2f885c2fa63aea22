/*
 * Keeps the shown state and the operator's choice of the phases in two parallel grids, so that a
 * selection can outlast the time its winding is hidden. The counts, searches and colours work on
 * the shown grid, except the count for the dialog. The methods that change states keep both grids
 * in step, and the caller's data callback decides whether a deselected cell falls back to has-data
 * or not selected. A dialog edit goes through a third grid: InitNewPhaseStates must fill it before
 * SetNewPhaseState changes it and ApplyNewPhaseStates takes it over.
 */
#include "testrecord/PhaseStates.h"

#include "foundation/FoundationGlobals.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"

CPhaseStates::CPhaseStates(PhaseRule rule) : m_rule(rule) {
    InitPhaseStates();
}

// Sets the choice and copies it to the shown grid, so both agree from the start. The dialog's edit
// copy is not touched and has to be filled by InitNewPhaseStates.
void CPhaseStates::InitPhaseStates() {
    for (auto& row : m_anChosen) {
        row = m_rule == PhaseRule::Resistance
                  ? std::array<int, 3>{PHASE_SELECTED, PHASE_SELECTED, PHASE_SELECTED}
                  : std::array<int, 3>{PHASE_SELECTED, PHASE_NOT_SELECTED, PHASE_NOT_SELECTED};
    }
    m_anState = m_anChosen;
    m_anWindingState.fill(WINDING_USED);
}

// With a classic mode value of 2, windings 0 and 1 become used and winding 2 not used. An earlier
// WINDING_ACTIVE is overwritten.
void CPhaseStates::InitChannelFlags(const CSetupData& setup) {
    for (int w = 0; w < 3; ++w) {
        m_anWindingState[static_cast<size_t>(w)] =
            w < setup.GetClsMode() ? WINDING_USED : WINDING_NOT_USED;
    }
}

void CPhaseStates::SetWindingState(int w, int s) {
    if (w >= 0 && w < 3) {
        m_anWindingState[static_cast<size_t>(w)] = s;
    }
}

int CPhaseStates::GetWindingState(int w) const {
    return w >= 0 && w < 3 ? m_anWindingState[static_cast<size_t>(w)] : WINDING_NOT_USED;
}

bool CPhaseStates::IsAnyWindingActive() const {
    for (const int s : m_anWindingState) {
        if (s == WINDING_ACTIVE) {
            return true;
        }
    }
    return false;
}

int CPhaseStates::GetPhaseState(int w, int p) const {
    return IsCell(w, p) ? m_anState[static_cast<size_t>(w)][static_cast<size_t>(p)]
                        : PHASE_NOT_SELECTED;
}

// Outside the grid this is false for whatever state is asked, whereas IsPhaseState is true there
// for PHASE_NOT_SELECTED.
bool CPhaseStates::IsChosenPhaseState(int w, int p, int s) const {
    return IsCell(w, p) && m_anChosen[static_cast<size_t>(w)][static_cast<size_t>(p)] == s;
}

// The state a cell falls back to when it gives up its selection. The callback must hold a
// function, as calling an empty std::function throws.
int CPhaseStates::DataOrNone(const PhaseHasData& data, int w, int p) {
    return data(w, p) ? PHASE_HAS_DATA : PHASE_NOT_SELECTED;
}

// Callers have checked w and p with IsCell. SetPhaseState passes alsoState false because it
// derives the shown row itself afterwards; TogglePhaseState passes true because it updates just
// the toggled cell.
void CPhaseStates::DeselectOthers(int w, int p, const PhaseHasData& data, bool alsoState) {
    auto& chosen = m_anChosen[static_cast<size_t>(w)];
    for (int q = 0; q < 3; ++q) {
        if (q != p) {
            chosen[static_cast<size_t>(q)] = DataOrNone(data, w, q);
            if (alsoState) {
                m_anState[static_cast<size_t>(w)][static_cast<size_t>(q)] =
                    chosen[static_cast<size_t>(q)];
            }
        }
    }
}

bool CPhaseStates::SetPhaseState(int w, int p, int s, const PhaseHasData& data) {
    if (!IsCell(w, p)) {
        return false;
    }
    const bool shown = IsWindingShown(w);
    const size_t wi = static_cast<size_t>(w);
    m_anChosen[wi][static_cast<size_t>(p)] = s;
    if (m_rule == PhaseRule::HeatRun && s == PHASE_SELECTED) {
        DeselectOthers(w, p, data, false);
    }
    // The resistance rule updates the one cell. The heat-run rule goes over the whole row, because
    // DeselectOthers may have changed the neighbours' choice.
    for (int q = 0; q < 3; ++q) {
        if (m_rule == PhaseRule::Resistance && q != p) {
            continue;
        }
        const size_t qi = static_cast<size_t>(q);
        // Heat run, phase 1 selected while phase 0 has data: the choice becomes {3, 1, 0}. A shown
        // winding shows the same, a hidden one shows {0, 0, 0} and keeps the choice for
        // RestorePhaseStates.
        m_anState[wi][qi] = !shown && s == PHASE_SELECTED ? PHASE_NOT_SELECTED : m_anChosen[wi][qi];
    }
    return shown;
}

void CPhaseStates::TogglePhaseState(int w, int p, const PhaseHasData& data) {
    if (!IsCell(w, p)) {
        return;
    }
    int& chosen = m_anChosen[static_cast<size_t>(w)][static_cast<size_t>(p)];
    // An active or has-data cell becomes selected as well; toggling it again gives 3 with data and
    // 0 without.
    chosen = chosen != PHASE_SELECTED ? PHASE_SELECTED : DataOrNone(data, w, p);
    m_anState[static_cast<size_t>(w)][static_cast<size_t>(p)] = chosen;
    if (m_rule == PhaseRule::HeatRun && chosen == PHASE_SELECTED) {
        DeselectOthers(w, p, data, true);
    }
}

// Works on the one cell alone: neither the rule nor IsWindingShown is consulted, and the
// neighbours keep their states.
void CPhaseStates::SetPhaseSelected(int w, int p, bool selected, const PhaseHasData& data) {
    if (!IsCell(w, p)) {
        return;
    }
    int& chosen = m_anChosen[static_cast<size_t>(w)][static_cast<size_t>(p)];
    chosen = selected ? PHASE_SELECTED : DataOrNone(data, w, p);
    m_anState[static_cast<size_t>(w)][static_cast<size_t>(p)] = chosen;
}

int CPhaseStates::CountInGrid(const Grid& grid, const CDutData& dut, int w, int s) const {
    if (w < 0 || w >= 3) {
        return 0;
    }
    int n = 0;
    const int last = dut.GetLastPhaseIndex(w);
    // The second bound keeps the index inside the grid whatever last phase the winding reports; a
    // negative last phase counts 0.
    for (int p = 0; p <= last && p < 3; ++p) {
        if (grid[static_cast<size_t>(w)][static_cast<size_t>(p)] == s) {
            ++n;
        }
    }
    return n;
}

int CPhaseStates::CountSelectedPhases(const CDutData& dut, int w) const {
    return CountInGrid(m_anState, dut, w, PHASE_SELECTED);
}

// Counts in the edit copy, so it gives the dialog's selection before ApplyNewPhaseStates takes it.
int CPhaseStates::CountNewSelectedPhases(const CDutData& dut, int w) const {
    return CountInGrid(m_anNewState, dut, w, PHASE_SELECTED);
}

int CPhaseStates::CountPhasesToMeasure(const CDutData& dut, const CSetupData& setup) const {
    int total = 0;
    for (int w = 0; w < 3; ++w) {
        if (!dut.IsWindingUsed(w) || !IsWindingShown(w)) {
            continue;
        }
        int n = CountSelectedPhases(dut, w);
        // Three selected phases on winding 0 and three on the tap-control winding give 3 + 3 * 3 =
        // 12 with nominal and ends, or 3 + 3 * 17 = 54 with all of 17 approachable taps. Other tap
        // selections count a phase once.
        if (n > 0 && dut.HasTapChanger(w) && w == setup.GetTapControlWinding()) {
            if (setup.GetTapSelection() == TAP_SELECTION_NOMINAL_ENDS) {
                n *= 3;
            } else if (setup.GetTapSelection() == TAP_SELECTION_ALL) {
                n *= dut.GetApproachableTapCount(w);
            }
        }
        total += n;
    }
    return total;
}

// With auto mode 0 the grid is not consulted and the classic mode value is the count. Otherwise,
// unlike CountPhasesToMeasure, neither IsWindingShown nor the taps play a part.
int CPhaseStates::CountAllSelectedPhases(const CDutData& dut, const CSetupData& setup) const {
    if (setup.GetAutoMode() == 0) {
        return setup.GetClsMode();
    }
    int total = 0;
    for (int w = 0; w < 3; ++w) {
        if (dut.IsWindingUsed(w)) {
            total += CountSelectedPhases(dut, w);
        }
    }
    return total;
}

// Active and has-data phases count as unselected too. With no winding both used and shown the
// result is false.
bool CPhaseStates::AnyPhaseUnselected(const CDutData& dut) const {
    for (int w = 0; w < 3; ++w) {
        if (!dut.IsWindingUsed(w) || !IsWindingShown(w)) {
            continue;
        }
        const int last = dut.GetLastPhaseIndex(w);
        for (int p = 0; p <= last && p < 3; ++p) {
            if (GetPhaseState(w, p) != PHASE_SELECTED) {
                return true;
            }
        }
    }
    return false;
}

bool CPhaseStates::FindWindingPhase(const CDutData& dut, int s, WindingPhases& out) const {
    // Cleared first, so that entries without a winding or phase read -1 rather than a value from
    // an earlier call.
    out = WindingPhases{};
    bool found = false;
    size_t k = 0;
    for (int w = 0; w < 3 && k < 2; ++w) {
        if (!dut.IsWindingUsed(w) || !IsWindingShown(w)) {
            continue;
        }
        out.winding[k] = w;
        const int last = dut.GetLastPhaseIndex(w);
        for (int p = 0; p <= last && p < 3; ++p) {
            if (GetPhaseState(w, p) == s) {
                found = true;
                if (m_rule == PhaseRule::HeatRun) {
                    out.phase[k] = p;
                }
                break;
            }
        }
        // A winding takes its place even without a phase in state s. Heat run, windings 0 and 2
        // used and shown, phase 1 of winding 2 in state s: winding is {0, 2}, phase is {-1, 1},
        // and the result is true.
        ++k;
    }
    return found;
}

bool CPhaseStates::GetSelectedWindingPhase(const CDutData& dut, WindingPhases& out) const {
    return FindWindingPhase(dut, PHASE_SELECTED, out);
}

bool CPhaseStates::GetActiveWindingPhase(const CDutData& dut, WindingPhases& out) const {
    return FindWindingPhase(dut, PHASE_ACTIVE, out);
}

int CPhaseStates::FirstSelectedPhase(const CDutData& dut, int w) const {
    if (w < 0 || w >= 3) {
        return -1;
    }
    const int last = dut.GetLastPhaseIndex(w);
    for (int p = 0; p <= last && p < 3; ++p) {
        if (GetPhaseState(w, p) == PHASE_SELECTED) {
            return p;
        }
    }
    return -1;
}

// Starts from the choice rather than the shown state and reduces it to selected or not, so active
// and has-data cells enter the dialog as 0.
void CPhaseStates::InitNewPhaseStates() {
    for (size_t w = 0; w < 3; ++w) {
        for (size_t p = 0; p < 3; ++p) {
            m_anNewState[w][p] =
                m_anChosen[w][p] == PHASE_SELECTED ? PHASE_SELECTED : PHASE_NOT_SELECTED;
        }
    }
}

void CPhaseStates::SetNewPhaseState(int w, int p, int s) {
    if (IsCell(w, p)) {
        m_anNewState[static_cast<size_t>(w)][static_cast<size_t>(p)] = s;
    }
}

int CPhaseStates::GetNewPhaseState(int w, int p) const {
    return IsCell(w, p) ? m_anNewState[static_cast<size_t>(w)][static_cast<size_t>(p)]
                        : PHASE_NOT_SELECTED;
}

bool CPhaseStates::ApplyNewPhaseStates(int w) {
    if (w < 0 || w >= 3 || !IsWindingShown(w)) {
        return false;
    }
    bool changed = false;
    const size_t wi = static_cast<size_t>(w);
    for (size_t p = 0; p < 3; ++p) {
        m_anChosen[wi][p] = m_anNewState[wi][p];
        // The result compares with the shown state, not with the choice. A has-data cell left
        // unselected in the dialog becomes 0 here; SyncPhaseStates turns it back into has-data.
        if (m_anState[wi][p] != m_anNewState[wi][p]) {
            m_anState[wi][p] = m_anNewState[wi][p];
            changed = true;
        }
    }
    return changed;
}

// With data on phase 0 alone, a shown winding becomes {3, 1, 1} under the resistance rule and {3,
// 1, 0} under the heat-run rule, which selects the first phase still without data.
void CPhaseStates::InitPhaseStatesFromData(const PhaseHasData& data) {
    for (int w = 0; w < 3; ++w) {
        const bool shown = IsWindingShown(w);
        bool firstFree = true;
        for (int p = 0; p < 3; ++p) {
            const size_t wi = static_cast<size_t>(w);
            const size_t pi = static_cast<size_t>(p);
            if (data(w, p)) {
                m_anChosen[wi][pi] = m_anState[wi][pi] = PHASE_HAS_DATA;
                continue;
            }
            const bool select = m_rule == PhaseRule::Resistance || firstFree;
            // Reached by phases without data only, so a measured phase does not use up the heat
            // run's single selection.
            firstFree = false;
            m_anChosen[wi][pi] = select ? PHASE_SELECTED : PHASE_NOT_SELECTED;
            // On a hidden winding the selection is kept in the choice alone; cells with data show
            // it even there.
            m_anState[wi][pi] = shown ? m_anChosen[wi][pi] : PHASE_NOT_SELECTED;
        }
    }
}

bool CPhaseStates::SyncPhaseStates(int w, const PhaseHasData& data) {
    if (w < 0 || w >= 3 || !IsWindingShown(w)) {
        return false;
    }
    bool changed = false;
    bool earlierSelected = false;
    const size_t wi = static_cast<size_t>(w);
    for (int p = 0; p < 3; ++p) {
        const size_t pi = static_cast<size_t>(p);
        const bool d = data(w, p);
        const int state = m_anState[wi][pi];
        // Heat run, states {1, 1, 3} and data on phase 1 only: phase 0 stays selected, phase 1
        // gives way to it and shows its data, phase 2 has lost its data and becomes 0. The result
        // is {1, 3, 0} and true. An active cell stays as it is.
        int chosen = state;
        if (d && state == PHASE_NOT_SELECTED) {
            chosen = PHASE_HAS_DATA;
        } else if (!d && state == PHASE_HAS_DATA) {
            chosen = PHASE_NOT_SELECTED;
        } else if (m_rule == PhaseRule::HeatRun && earlierSelected && state == PHASE_SELECTED) {
            chosen = d ? PHASE_HAS_DATA : PHASE_NOT_SELECTED;
        }
        m_anChosen[wi][pi] = chosen;
        changed = changed || chosen != state;
        m_anState[wi][pi] = chosen;
        earlierSelected = earlierSelected || chosen == PHASE_SELECTED;
    }
    return changed;
}

// Drops the selection of all three phases of the shown winding: what has data shows it, the rest
// becomes not selected.
void CPhaseStates::MarkMeasuredPhases(int w, const PhaseHasData& data) {
    if (w < 0 || w >= 3 || !IsWindingShown(w)) {
        return;
    }
    for (int p = 0; p < 3; ++p) {
        m_anChosen[static_cast<size_t>(w)][static_cast<size_t>(p)] =
            m_anState[static_cast<size_t>(w)][static_cast<size_t>(p)] = DataOrNone(data, w, p);
    }
}

void CPhaseStates::RestorePhaseStates(const PhaseHasData& data) {
    // Winding 0 is left out; its grids stay as they are.
    for (int w = 1; w < 3; ++w) {
        const size_t wi = static_cast<size_t>(w);
        if (IsWindingShown(w)) {
            m_anState[wi] = m_anChosen[wi];
            continue;
        }
        // The row must be saved before the loop overwrites it. Call this once per change: a second
        // call with the winding still hidden would copy the data-only row over the kept choice.
        m_anChosen[wi] = m_anState[wi];
        for (int p = 0; p < 3; ++p) {
            m_anState[wi][static_cast<size_t>(p)] = DataOrNone(data, w, p);
        }
    }
}

void CPhaseStates::ResetPhaseStates(const CDutData& dut, const PhaseHasData& data) {
    // Decided before the loop, because the loop changes the very states this looks at.
    const bool selectAll = AnyPhaseUnselected(dut);
    for (int w = 0; w < 3; ++w) {
        if (!IsWindingShown(w)) {
            continue;
        }
        for (int p = 0; p < 3; ++p) {
            m_anChosen[static_cast<size_t>(w)][static_cast<size_t>(p)] =
                m_anState[static_cast<size_t>(w)][static_cast<size_t>(p)] =
                    selectAll ? PHASE_SELECTED : DataOrNone(data, w, p);
        }
    }
}

uint32_t CPhaseStates::GetPhaseStateColour(int w, int p, const CSetupData& setup) const {
    const int state = GetPhaseState(w, p);
    const bool threePhase = m_rule == PhaseRule::HeatRun && setup.GetHeatRunMeasMode() == 1;
    switch (state) {
        case PHASE_SELECTED:
            return PHASE_COLOUR_SELECTED;
        case PHASE_ACTIVE:
            return PHASE_COLOUR_ACTIVE;
        case PHASE_HAS_DATA:
            // In heat-run mode 1 a measured phase takes the three-phase colour while another phase
            // of its winding is selected. In the row {1, 3, 0} phases 1 and 2 both get it; in {3,
            // 3, 0} the first two show the data colour.
            if (threePhase) {
                for (int q = 0; q < 3; ++q) {
                    if (q != p && GetPhaseState(w, q) == PHASE_SELECTED) {
                        return PHASE_COLOUR_THREE_PHASE;
                    }
                }
            }
            return PHASE_COLOUR_DATA;
        default:
            return threePhase ? PHASE_COLOUR_THREE_PHASE : PHASE_COLOUR_OTHER;
    }
}

// Used and not-used windings share the data colour; just the active one stands out.
uint32_t CPhaseStates::GetWindingStateColour(int w) const {
    return GetWindingState(w) == WINDING_ACTIVE ? PHASE_COLOUR_ACTIVE : PHASE_COLOUR_DATA;
}

void CPhaseStates::AdjustStateColours(std::array<uint32_t, 3>& colours) {
    for (size_t i = 0; i < colours.size(); ++i) {
        // The first active colour wins: with two of them, the second turns light red as well.
        // Without one the array stays unchanged.
        if (colours[i] == PHASE_COLOUR_ACTIVE) {
            for (size_t j = 0; j < colours.size(); ++j) {
                if (j != i) {
                    colours[j] = PHASE_COLOUR_LIGHT_RED;
                }
            }
            return;
        }
    }
}
