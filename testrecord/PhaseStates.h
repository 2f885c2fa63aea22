#pragma once

#include <array>
#include <cstdint>
#include <functional>

class CDutData;
class CSetupData;

// Cell states of a (winding, phase) of the result grid.
inline constexpr int PHASE_NOT_SELECTED = 0;
inline constexpr int PHASE_SELECTED = 1;
inline constexpr int PHASE_ACTIVE = 2;
inline constexpr int PHASE_HAS_DATA = 3;

// Winding states (per resistor channel in classic mode).
inline constexpr int WINDING_NOT_USED = 0;
inline constexpr int WINDING_USED = 1;
inline constexpr int WINDING_ACTIVE = 2;

// Colours as COLORREF, 0x00BBGGRR.
inline constexpr uint32_t PHASE_COLOUR_SELECTED = 0x990099;
inline constexpr uint32_t PHASE_COLOUR_ACTIVE = 0x0000FF;
inline constexpr uint32_t PHASE_COLOUR_DATA = 0x990033;
inline constexpr uint32_t PHASE_COLOUR_OTHER = 0xC5C0BD;
inline constexpr uint32_t PHASE_COLOUR_THREE_PHASE = 0xC68AC6;
inline constexpr uint32_t PHASE_COLOUR_LIGHT_RED = 0xA0A0FF;

// The two rule sets: the resistance grid selects any phases of a winding, the heat-run grid one
// phase per winding.
enum class PhaseRule { Resistance, HeatRun };

// Whether the store holds a record of winding w, phase p at the winding's current tap.
using PhaseHasData = std::function<bool(int w, int p)>;

// The selection states of the result grid of the resistance and heat-run applications: per
// (winding, phase) the shown state, the operator's choice kept while a winding is hidden and the
// edit copy of the selection dialog; per winding (or resistor channel) whether it is used or
// active; and the colours of the cells. Not touched by the store's Reset, Load or XML import.
//
// Windings and phases are 0..2; other indexes read as state 0 and change nothing. The remote
// control applies its selections on the user-interface thread, so the states have one writer.
class CPhaseStates {
public:
    explicit CPhaseStates(PhaseRule rule);

    // Resistance: every cell selected; heat run: phase A of every winding; every winding used.
    void InitPhaseStates();
    // Winding w used when it is below the number of resistors connected in classic mode.
    void InitChannelFlags(const CSetupData& setup);
    void SetWindingState(int w, int s);
    [[nodiscard]] int GetWindingState(int w) const;
    [[nodiscard]] bool IsAnyWindingActive() const;

    [[nodiscard]] int GetPhaseState(int w, int p) const;
    [[nodiscard]] bool IsPhaseState(int w, int p, int s) const { return GetPhaseState(w, p) == s; }
    [[nodiscard]] bool IsChosenPhaseState(int w, int p, int s) const;
    // Sets the choice; a hidden winding shows 0 for a selection. Gives whether w is shown.
    bool SetPhaseState(int w, int p, int s, const PhaseHasData& data);
    void TogglePhaseState(int w, int p, const PhaseHasData& data);
    void SetPhaseSelected(int w, int p, bool selected, const PhaseHasData& data);

    [[nodiscard]] int CountSelectedPhases(const CDutData& dut, int w) const;
    [[nodiscard]] int CountNewSelectedPhases(const CDutData& dut, int w) const;
    // The single measurements of a run: the selected phases of the used and shown windings,
    // those of the tap-control winding times the taps the tap sequence visits.
    [[nodiscard]] int CountPhasesToMeasure(const CDutData& dut, const CSetupData& setup) const;
    [[nodiscard]] int CountAllSelectedPhases(const CDutData& dut, const CSetupData& setup) const;
    [[nodiscard]] bool AnyPhaseUnselected(const CDutData& dut) const;

    // The used and shown windings (at most two) in order, each -1 when absent; the heat run
    // also gives each one's first selected phase. True when a phase is selected.
    struct WindingPhases {
        std::array<int, 2> winding{-1, -1};
        std::array<int, 2> phase{-1, -1};
    };
    [[nodiscard]] bool GetSelectedWindingPhase(const CDutData& dut, WindingPhases& out) const;
    [[nodiscard]] bool GetActiveWindingPhase(const CDutData& dut, WindingPhases& out) const;
    [[nodiscard]] int FirstSelectedPhase(const CDutData& dut, int w) const;

    // The edit copy of the selection dialog.
    void InitNewPhaseStates();
    void SetNewPhaseState(int w, int p, int s);
    [[nodiscard]] int GetNewPhaseState(int w, int p) const;
    // Takes the edit copy of a shown winding; true when a shown state changed.
    bool ApplyNewPhaseStates(int w);

    void InitPhaseStatesFromData(const PhaseHasData& data);
    // After a tap change: true when a state of the shown winding changed.
    bool SyncPhaseStates(int w, const PhaseHasData& data);
    void MarkMeasuredPhases(int w, const PhaseHasData& data);
    // After the second-winding toggle changed: a hidden winding keeps its states as the choice
    // and shows its data; a shown winding shows its choice again.
    void RestorePhaseStates(const PhaseHasData& data);
    // Select all, or none when everything is selected already.
    void ResetPhaseStates(const CDutData& dut, const PhaseHasData& data);

    [[nodiscard]] uint32_t GetPhaseStateColour(int w, int p, const CSetupData& setup) const;
    [[nodiscard]] uint32_t GetWindingStateColour(int w) const;
    // When one of the colours is red, the other two become light red.
    static void AdjustStateColours(std::array<uint32_t, 3>& colours);

private:
    using Grid = std::array<std::array<int, 3>, 3>;

    [[nodiscard]] static bool IsCell(int w, int p) { return w >= 0 && w < 3 && p >= 0 && p < 3; }
    [[nodiscard]] static int DataOrNone(const PhaseHasData& data, int w, int p);
    [[nodiscard]] int CountInGrid(const Grid& grid, const CDutData& dut, int w, int s) const;
    [[nodiscard]] bool FindWindingPhase(const CDutData& dut, int s, WindingPhases& out) const;
    // Heat run: the other phases of the winding give up their selection.
    void DeselectOthers(int w, int p, const PhaseHasData& data, bool alsoState);

    PhaseRule m_rule;
    Grid m_anState{};
    Grid m_anChosen{};
    Grid m_anNewState{};
    std::array<int, 3> m_anWindingState{};
};
