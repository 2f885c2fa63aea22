#pragma once

#include <array>
#include <string>

#include "platform/ui/base/Colorref.h"
#include "platform/ui/base/Geometry.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/core/Dialog.h"
#include "platform/ui/gfx/Dc.h"
#include "testrecord/PhaseStates.h"

// Where a dialog's template holds the controls of the winding table.
struct ResWindingTableIds {
    // The first of three (by winding or resistor) unless named otherwise.
    int tapPicture = 0;
    int tapName = 0;
    int secondSide = 0;
    // Winding w, phase p at cell + 3 w + p.
    int cell = 0;
    int resistorValue = 0;
    int resistorLabel = 0;
    int liveCurrent = 0;
    std::array<int, 3> currentSymbols{};
    int currentSetting = 0;
    int classicCurrent = 0;
    // The hidden "Current" caption the test current pickers open beside.
    int currentCaption = 0;
    int sourceCurrent = 0;
    int legend = 0;
    int mark = 0;
    int legendPicture = 0;
};

// What a test current above the limit for measuring both sides at once asks of the operator as
// it is picked: the winding resistance warns that the sides are then measured one after the
// other; the heat run takes it and reduces it as a run opens.
enum class CurrentAboveLimit { Warn, Accept };

// The winding table that the winding resistance and the heat run show: in automated mode the
// windings of the shown pair with their phases coloured by state, a value cell per phase, the
// tap changers, the test currents (settings at rest, live currents while a run measures) and
// the legend of the phase-to-phase mark; in classic mode the resistors with their labels, values
// and one current. The dialog binds it as it is made and fills the texts. A touch on a test
// current picks it, one on a resistor's label edits the label.
class CResWindingTable {
public:
    CResWindingTable(ui::Dialog& dialog, const ResWindingTableIds& ids, ui::Colorref legendColour,
                     CurrentAboveLimit aboveLimit);

    // Whether the windings are measured (automated mode) or the classic resistors.
    [[nodiscard]] static bool IsAutomated();
    // Winding w is used and one of the pair shown.
    [[nodiscard]] static bool IsPresent(int w);
    // The text of a value of winding w: a delta winding's values carry the phase-to-phase mark.
    [[nodiscard]] static std::wstring WithMark(int w, std::wstring text);

    void SetFonts();
    // Shows the controls of the mode and of the windings shown, and places them; `running`
    // shows the live currents in place of the settings.
    void Layout(bool running);
    // The second-side toggle, while a third winding is used and nothing measures.
    void UpdateSecondSide();
    // The live currents while a run measures, the settings otherwise; in classic mode the
    // source current while a resistor is active.
    void ShowCurrentsOf(bool running, const CPhaseStates& states);
    void SetCell(int w, int p, std::wstring text);
    // No live currents shown.
    void ClearLive();
    // Every winding's cells repainted, or winding w's alone.
    void InvalidateCells(int w);

    void Paint(ui::Dc& dc, const CPhaseStates& states) const;
    // The text colour of a table control: a cell its phase's state, a resistor its state.
    void SetTextColour(ui::Dc& dc, const ui::Window& control, const CPhaseStates& states) const;
    // A touch on a phase of a shown winding toggles its selection: the winding, or -1 when the
    // touch was on none.
    [[nodiscard]] int TogglePhaseAt(ui::Point p, CPhaseStates& states,
                                    const PhaseHasData& hasData) const;

    // The classic resistors' labels as the user settings name them.
    void LoadResistorLabels();
    // The label classic resistor i is recorded under: its edit's text, "R1".."R3" without one.
    [[nodiscard]] std::wstring ResistorLabel(int i) const;
    // The test current settings of the windings and of the classic resistors.
    void ShowCurrents();
    // The setting of winding w (0..2), or of the classic resistors for w < 0.
    void ShowCurrent(int w);
    // A notification of the table's controls: a touch on a winding's current symbol or setting
    // picks its test current, the focus entering a resistor's label opens the keyboard for it.
    // False when the control is none of these.
    bool OnCommand(int controlId, int code);
    // A touch in classic mode beside the controls that take touches themselves: on the test
    // current it picks the current, around a resistor's label and value the label takes the
    // focus, and with it the keyboard. The caller tests that the operator may change them.
    void TouchClassic(ui::Point p);

    std::array<ui::Static, 3> tapPictures;
    std::array<ui::Static, 3> tapNames;
    ui::Static secondSide;
    // By winding, then phase.
    std::array<std::array<ui::Static, 3>, 3> cells;
    std::array<ui::Static, 3> resistorValues;
    std::array<ui::Edit, 3> resistorLabels;
    std::array<ui::Static, 3> liveCurrents;
    std::array<ui::Static, 3> currentSymbols;
    std::array<ui::Static, 3> currentSettings;
    ui::Static classicCurrent;
    ui::Static sourceCurrent;
    ui::Static legend;
    ui::Static mark;
    ui::Static legendPicture;

private:
    // The picker beside the caption for the test current of winding w (0..2), or of the classic
    // resistors for w < 0; a chosen current is stored and announced. Not under remote control
    // and not while a measurement is busy.
    void PickCurrent(int w);
    // The text keyboard for the label of resistor i, titled with the clamps of its cable.
    void EditCableLabel(int i);

    ui::Dialog& m_dialog;
    ResWindingTableIds m_ids;
    ui::Colorref m_legendColour;
    CurrentAboveLimit m_aboveLimit;
    ui::Static m_currentCaption;
};
