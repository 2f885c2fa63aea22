// The winding table of the resistance measuring applications.
#include "apps/resistance/family/ResWindingTable.h"

#include "foundation/ConnectionCodes.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/UnitTexts.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/UiHost.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "platform/base/Format.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/WindowSystem.h"
#include "shell/graph/WindingDiagram.h"
#include "shell/graph/WindingLayout.h"
#include "shell/popups/ItemSltn1Dlg.h"
#include "shell/popups/KeyboardDlg.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "testrecord/SetupData.h"
#include "testrecord/UserSettings.h"

namespace {

// Appended to the values of a delta winding: they are measured between two lines.
constexpr wchar_t kPhasePhaseMark = L'\u00B9';

// The presets of the picker: the windings' own currents, or the one current of the resistors.
constexpr int kPickerPerChannel = 0;
constexpr int kPickerClassic = 1;
// Above this current the instrument cannot measure both sides at once.
constexpr float kSwmCurrentLimit = 16.0f;
constexpr unsigned kTextCurrentAbove16A = 3250;

// Base-class pointers to an array of controls, in the same order, as the shared placement
// functions take them. They point into the table's own members and own nothing.
template <size_t N>
std::array<ui::Window*, N> Windows(std::array<ui::Static, N>& controls) {
    std::array<ui::Window*, N> windows{};
    for (size_t i = 0; i < N; ++i) {
        windows[i] = &controls[i];
    }
    return windows;
}

// Goes by the connection in the setup data, so the mark, the legend and the adjusted phase colours
// agree on which windings are deltas.
bool IsMeasuredAsDelta(int w) {
    return theSetupData->GetWindingConnection(w) == CONNECTION_D;
}

}  // namespace

// Ties each member to its control in the dialog's template. Most ids are a first id plus the
// winding or resistor index, so the template has to number those controls consecutively.
CResWindingTable::CResWindingTable(ui::Dialog& dialog, const ResWindingTableIds& ids,
                                   ui::Colorref legendColour, CurrentAboveLimit aboveLimit)
    : m_dialog(dialog), m_ids(ids), m_legendColour(legendColour), m_aboveLimit(aboveLimit) {
    for (size_t w = 0; w < 3; ++w) {
        const int i = static_cast<int>(w);
        dialog.Bind(ids.tapPicture + i, tapPictures[w]);
        dialog.Bind(ids.tapName + i, tapNames[w]);
        for (size_t p = 0; p < 3; ++p) {
            // Cells are numbered winding by winding: winding 2, phase 1 is at cell + 3 * 2 + 1 =
            // cell + 7.
            dialog.Bind(ids.cell + 3 * i + static_cast<int>(p), cells[w][p]);
        }
        dialog.Bind(ids.resistorValue + i, resistorValues[w]);
        dialog.Bind(ids.resistorLabel + i, resistorLabels[w]);
        dialog.Bind(ids.liveCurrent + i, liveCurrents[w]);
        // The symbols have one id each in the table, so they need not be consecutive in the
        // template.
        dialog.Bind(ids.currentSymbols[w], currentSymbols[w]);
        dialog.Bind(ids.currentSetting + i, currentSettings[w]);
    }
    dialog.Bind(ids.secondSide, secondSide);
    dialog.Bind(ids.classicCurrent, classicCurrent);
    dialog.Bind(ids.currentCaption, m_currentCaption);
    dialog.Bind(ids.sourceCurrent, sourceCurrent);
    dialog.Bind(ids.legend, legend);
    dialog.Bind(ids.mark, mark);
    dialog.Bind(ids.legendPicture, legendPicture);
}

bool CResWindingTable::IsAutomated() {
    return theSetupData->GetAutoMode() != 0;
}

bool CResWindingTable::IsPresent(int w) {
    return theDutData->IsWindingUsed(w) && IsWindingShown(w);
}

// The text for a missing value stays bare, so an empty delta cell shows no mark.
std::wstring CResWindingTable::WithMark(int w, std::wstring text) {
    if (IsMeasuredAsDelta(w) && text != NO_VALUE_TEXT) {
        text += kPhasePhaseMark;
    }
    return text;
}

void CResWindingTable::SetFonts() {
    for (size_t i = 0; i < 3; ++i) {
        liveCurrents[i].SetFont(g_aFont16[1]);
        currentSettings[i].SetFont(g_aFont16[1]);
        resistorValues[i].SetFont(g_aFont16Bold[1]);
        resistorLabels[i].SetFont(g_aFont16[1]);
        for (ui::Static& cell : cells[i]) {
            cell.SetFont(g_aFont16Bold[1]);
        }
    }
    classicCurrent.SetFont(g_aFont16[1]);
    sourceCurrent.SetFont(g_aFont16[1]);
    legend.SetFont(g_aFont14[1]);
    mark.SetFont(g_aFont16Bold[1]);
}

// Sets the visibility of the controls of both modes on each call, so that a change of mode or of
// the shown pair also hides what was visible before. Positions are set only for controls that are
// shown.
void CResWindingTable::Layout(bool running) {
    const CDutData& dut = *theDutData;
    const bool automated = IsAutomated();
    // Visible here for the whole run; ShowCurrentsOf narrows this to the time a winding is active.
    sourceCurrent.SetVisible(!automated && running);
    classicCurrent.SetVisible(!automated && !running);
    const WindingColumns columns = GetWindingColumnOffsets();
    for (size_t i = 0; i < 3; ++i) {
        // The column count limits the resistors as well: with a count of 2 the third one is hidden
        // and its offset is not read.
        const bool shown = !automated && static_cast<int>(i) < columns.count;
        resistorLabels[i].SetVisible(shown);
        resistorValues[i].SetVisible(shown);
        if (shown) {
            // Both positions hang on the column's offset: the value starts 17 to the left of its
            // label and 78 below it.
            resistorLabels[i].SetPos({columns.offsets[i] + 290, 212});
            resistorValues[i].SetPos({columns.offsets[i] + 273, 290});
        }
    }
    // The placement calls take the controls of all three windings together with an index, so the
    // arrays are made once before the loop.
    auto live = Windows(liveCurrents);
    auto settings = Windows(currentSettings);
    auto symbols = Windows(currentSymbols);
    auto names = Windows(tapNames);
    std::array<ui::Static*, 3> pictures{};
    for (size_t w = 0; w < 3; ++w) {
        pictures[w] = &tapPictures[w];
    }
    bool anyDelta = false;
    for (int w = 0; w < 3; ++w) {
        const auto i = static_cast<size_t>(w);
        // Includes the mode, so in classic mode this loop hides all winding controls and places
        // none.
        const bool present = automated && IsPresent(w);
        liveCurrents[i].SetVisible(present && running);
        currentSettings[i].SetVisible(present && !running);
        currentSymbols[i].SetVisible(present);
        const bool taps = present && dut.HasTapChanger(w);
        tapPictures[i].SetVisible(taps);
        tapNames[i].SetVisible(taps);
        const int last = dut.GetLastPhaseIndex(w);
        for (int p = 0; p < 3; ++p) {
            // The last phase index is inclusive: 0 leaves one cell visible, 2 leaves all three.
            cells[i][static_cast<size_t>(p)].SetVisible(present && p <= last);
        }
        if (present) {
            PlaceWindingLabels(w, live, settings, symbols);
            auto windingCells = Windows(cells[i]);
            PlaceConnectionControls(w, windingCells);
            if (taps) {
                PlaceWindingStatusWide(w, pictures, names);
            }
            // Counts only windings that are present, so a delta outside the shown pair does not
            // bring up the legend.
            anyDelta = anyDelta || IsMeasuredAsDelta(w);
        }
    }
    for (ui::Static* control : {&legend, &mark, &legendPicture}) {
        control->SetVisible(automated && anyDelta);
    }
    UpdateSecondSide();
}

// Reads the busy state at the moment of the call, so it has to be called again when a measurement
// begins or ends.
void CResWindingTable::UpdateSecondSide() {
    secondSide.SetVisible(IsAutomated() && theDutData->IsWindingUsed(2) &&
                          !theMeasStatus->IsBusy());
}

// Changes visibility only and relies on Layout for the positions. In classic mode it touches the
// source current alone; the current setting stays as Layout left it.
void CResWindingTable::ShowCurrentsOf(bool running, const CPhaseStates& states) {
    if (!IsAutomated()) {
        sourceCurrent.SetVisible(running && states.IsAnyWindingActive());
        return;
    }
    for (int w = 0; w < 3; ++w) {
        const auto i = static_cast<size_t>(w);
        const bool present = IsPresent(w);
        liveCurrents[i].SetVisible(running && present);
        currentSettings[i].SetVisible(!running && present);
    }
}

// The indices are checked: a winding or phase outside 0..2 throws std::out_of_range, a negative
// one too, since it turns into a huge size_t.
void CResWindingTable::SetCell(int w, int p, std::wstring text) {
    cells.at(static_cast<size_t>(w))
        .at(static_cast<size_t>(p))
        .SetText(WithMark(w, std::move(text)));
}

void CResWindingTable::ClearLive() {
    for (ui::Static& label : liveCurrents) {
        label.SetText(NO_VALUE_TEXT);
    }
    sourceCurrent.SetText(NO_VALUE_TEXT);
}

void CResWindingTable::InvalidateCells(int w) {
    for (int v = 0; v < 3; ++v) {
        // Any negative w matches every winding; a w above 2 matches none and repaints nothing.
        if (w < 0 || v == w) {
            for (ui::Static& cell : cells[static_cast<size_t>(v)]) {
                cell.Invalidate();
            }
        }
    }
}

void CResWindingTable::Paint(ui::Dc& dc, const CPhaseStates& states) const {
    if (!IsAutomated()) {
        // A classic resistor has one state, kept as that of the winding with the same index, so
        // one colour per resistor is enough.
        const std::array<ui::Colorref, 3> colours{states.GetWindingStateColour(0),
                                                  states.GetWindingStateColour(1),
                                                  states.GetWindingStateColour(2)};
        DrawCableConnectionDiagram(dc, colours);
        return;
    }
    for (int w = 0; w < 3; ++w) {
        if (!theDutData->IsWindingUsed(w)) {
            continue;
        }
        std::array<uint32_t, 3> colours{};
        for (int p = 0; p < 3; ++p) {
            colours[static_cast<size_t>(p)] = states.GetPhaseStateColour(w, p, *theSetupData);
        }
        // A delta's colours are adjusted as a set, which is why all three are gathered before
        // anything is drawn.
        if (IsMeasuredAsDelta(w)) {
            CPhaseStates::AdjustStateColours(colours);
        }
        DrawWindingDiagram(dc, w, colours);
    }
}

// Recognises a control by its address, so only the table's own members match. For any other
// control the colour already set in the device context stays, and the dialog can pass every
// control through here.
void CResWindingTable::SetTextColour(ui::Dc& dc, const ui::Window& control,
                                     const CPhaseStates& states) const {
    for (int w = 0; w < 3; ++w) {
        const auto i = static_cast<size_t>(w);
        for (int p = 0; p < 3; ++p) {
            if (&control == &cells[i][static_cast<size_t>(p)]) {
                dc.SetTextColor(states.GetPhaseStateColour(w, p, *theSetupData));
            }
        }
        if (&control == &resistorValues[i]) {
            dc.SetTextColor(states.GetWindingStateColour(w));
        }
    }
    if (&control == &legend || &control == &mark) {
        dc.SetTextColor(m_legendColour);
    }
}

// The first area that contains the point wins, and at most one phase is toggled per touch. The
// mode is not tested here but left to the caller.
int CResWindingTable::TogglePhaseAt(ui::Point p, CPhaseStates& states,
                                    const PhaseHasData& hasData) const {
    const CDutData& dut = *theDutData;
    for (int w = 0; w < 3; ++w) {
        if (!IsPresent(w)) {
            continue;
        }
        const int connection = theSetupData->GetWindingConnection(w);
        // The bound of 3 holds even if the last phase index were larger, as a winding has three
        // cells at most.
        for (int phase = 0; phase <= dut.GetLastPhaseIndex(w) && phase < 3; ++phase) {
            if (GetWindingAreaRect(w, phase, connection).Contains(p)) {
                states.TogglePhaseState(w, phase, hasData);
                return w;
            }
        }
    }
    return -1;
}

// Overwrites what the edits hold, including a label typed since the last load.
void CResWindingTable::LoadResistorLabels() {
    for (size_t i = 0; i < resistorLabels.size(); ++i) {
        resistorLabels[i].SetText(theUserSettings->GetClassicLabel(static_cast<int>(i)));
    }
}

// Reads the edit and not the user settings, so a label just typed counts at once. With an empty
// edit, resistor 1 gives "R2".
std::wstring CResWindingTable::ResistorLabel(int i) const {
    std::wstring text = resistorLabels.at(static_cast<size_t>(i)).Text();
    if (!text.empty()) {
        return text;
    }
    // Results by label replace one another: resistors without a label of their own still keep
    // one each.
    return L"R" + std::to_wstring(i + 1);
}

void CResWindingTable::ShowCurrents() {
    // Starts at -1, which ShowCurrent takes as the classic resistors.
    for (int w = -1; w < 3; ++w) {
        ShowCurrent(w);
    }
}

void CResWindingTable::ShowCurrent(int w) {
    const CSetupData& setup = *theSetupData;
    if (w < 0) {
        // The classic resistors share one current under index 0, the index PickCurrent stores it
        // under.
        classicCurrent.SetText(setup.FormatSetting(SettingId::Current, 0));
    } else {
        currentSettings.at(static_cast<size_t>(w))
            .SetText(setup.FormatSetting(SettingId::Current, w));
    }
}

bool CResWindingTable::OnCommand(int controlId, int code) {
    for (int w = 0; w < 3; ++w) {
        // The notification code is not looked at here: any notification from these controls opens
        // the picker.
        if (controlId == m_ids.currentSymbols.at(static_cast<size_t>(w)) ||
            controlId == m_ids.currentSetting + w) {
            PickCurrent(w);
            return true;
        }
    }
    // Negative or above 2 means the id lies outside the three label edits, and the dialog has to
    // handle it itself.
    const int i = controlId - m_ids.resistorLabel;
    if (i < 0 || i >= 3) {
        return false;
    }
    if (code == ui::notify::kEditSetFocus) {
        // The edit gives its focus up at once, so that the next touch asks for the keyboard
        // again.
        resistorValues.at(static_cast<size_t>(i)).SetFocus();
        EditCableLabel(i);
    }
    // Other notifications of a label's edit count as handled too, without any effect.
    return true;
}

void CResWindingTable::TouchClassic(ui::Point p) {
    ui::Rect area;
    GetControlTapRect(area, classicCurrent);
    if (area.Contains(p)) {
        PickCurrent(-1);
        return;
    }
    // Only the columns in use are tested, so a touch where a hidden resistor would be does
    // nothing.
    for (int i = 0; i < GetWindingColumnOffsets().count; ++i) {
        const auto k = static_cast<size_t>(i);
        GetDialogControlHitRect(area, resistorLabels.at(k), resistorValues.at(k));
        if (area.Contains(p)) {
            // Moving the focus is enough: the edit reports it as kEditSetFocus, and OnCommand then
            // opens the keyboard.
            resistorLabels.at(k).SetFocus();
            return;
        }
    }
}

// The picker gets the label that shows the current, and the choice is read back from that label's
// text, then stored, limited if need be and announced. A dismissed picker ends it before anything
// is stored or announced.
void CResWindingTable::PickCurrent(int w) {
    if (IsRemoteMode() || theMeasStatus->IsBusy()) {
        return;
    }
    const bool classic = w < 0;
    ui::Static& label = classic ? classicCurrent : currentSettings.at(static_cast<size_t>(w));
    CItemSltn1Dlg picker(*m_dialog.System());
    if (!picker.Pick(SettingId::Current, &m_currentCaption, &label, PickerFont::Language,
                     classic ? kPickerClassic : kPickerPerChannel)) {
        return;
    }
    const float current = TextToFloatWithPrefix(label.Text(), kUnitAmpere);
    // A text that reads as no number changes nothing.
    if (!IsDefinedFloat(current)) {
        // The label may still hold the unreadable text, so it is written anew from the stored
        // setting.
        ShowCurrent(w);
        return;
    }
    CSetupData& setup = *theSetupData;
    setup.SetCurrent(classic ? 0 : w, current);
    // A pick of 20 A under Warn is stored first and then asked about; if ShowMsg returns false,
    // the setting drops to 16 A and the label is rewritten. Exactly 16 A raises no question, and
    // under Accept 20 A simply stays.
    if (!classic && m_aboveLimit == CurrentAboveLimit::Warn && current > kSwmCurrentLimit &&
        !CMsgDlg(&m_dialog).ShowMsg(msgkind::kReduceTo16A, kTextCurrentAbove16A)) {
        setup.SetCurrent(w, kSwmCurrentLimit);
        ShowCurrent(w);
    }
    // Sent last, so that receivers find the final current, after any reduction. The classic
    // resistors are announced as -1, the value ShowCurrent takes for them.
    m_dialog.System()->Broadcast(WM_DATA_CHANGED, DATA_CURRENT, classic ? -1 : w);
}

void CResWindingTable::EditCableLabel(int i) {
    if (IsRemoteMode()) {
        return;
    }
    const CUserSettings& user = *theUserSettings;
    // The caption counts from 1 while i counts from 0, so resistor 0 is titled "1:" followed by
    // its two terminal labels.
    const std::wstring caption =
        plat::Sprintf(L"%d: %s - %s", i + 1, user.GetCableTerminalLabel(i, false),
                      user.GetCableTerminalLabel(i, true));
    ui::Edit& edit = resistorLabels.at(static_cast<size_t>(i));
    // The keyboard works on a copy, so the edit keeps its old label unless the entry is confirmed.
    // ResistorLabel then reads the new one from the edit.
    std::wstring text = edit.Text();
    if (CKeyboardDlg(*m_dialog.System()).Edit(CKeyboardDlg::Mode::Line, caption, text)) {
        edit.SetText(text);
    }
}
