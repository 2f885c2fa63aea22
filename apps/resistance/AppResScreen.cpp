// The winding resistance screen: the windings with the states of their phases and the result
// cells around them, the tap changers, the test currents, the temperatures and the recording
// mode in automated mode, the resistors with their labels in classic mode; what a touch
// selects or opens, and how the screen follows the family's messages.
#include <string>

#include "apps/family/DialogServices.h"
#include "apps/family/WindingControls.h"
#include "apps/resistance/AppRes.h"
#include "apps/resistance/AppResIds.h"
#include "foundation/ConnectionCodes.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/TextUtil.h"
#include "foundation/UnitTexts.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/TapNames.h"
#include "platform/base/Format.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/Dc.h"
#include "shell/graph/WindingDiagram.h"
#include "shell/graph/WindingLayout.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"

namespace {

constexpr uint32_t kResolutionFormat = StrippedDigits(2);
constexpr int kSetupPageData = 1;
constexpr int kSetupPageTemperature = 3;
// Below this stability criterion (%/s) automatic recording waits for a high accuracy, from the
// other one on it records fast.
constexpr float kHighAccuracyResolution = 0.0003f;
constexpr float kFastResolution = 0.003f;

// The touch area around the second-side toggle reaches up over the symbol of the winding.
constexpr ui::Rect kToggleGrow{10, 80, 10, 10};

// One answer for the whole screen: it decides whether stored, live and resistor values are
// formatted with correction and whether a reference temperature is shown.
bool IsCorrected() {
    return theSetupData->GetTempCorrection() != 0;
}

// Whether the store holds a record of (w, p) at the winding's actual tap.
bool HasDataAtActualTap(int w, int p) {
    // FindRecord gives a negative index when nothing is stored, so index 0 already counts as data.
    return theMeasDataRes->FindRecord(w, theMeasStatus->GetTap(w), p) >= 0;
}

// Taken from the globals at each call, so a stored record is corrected with the settings of that
// moment. Only the corrected format of a record needs it.
CStoreContext StoreContext() {
    return {*theDutData, *theSetupData};
}

}  // namespace

CAppRes::ScreenControls::ScreenControls(CAppRes& dialog) {
    dialog.Bind(res_ids::kTempPicture, tempPicture);
    dialog.Bind(res_ids::kActTemp, actTemp);
    dialog.Bind(res_ids::kRefTemp, refTemp);
    dialog.Bind(res_ids::kRecording, recording);
}

// --- Creation and layout.

bool CAppRes::OnInitDialog() {
    const bool focus = CAppDialog::OnInitDialog();
    InitList();
    m_table.LoadResistorLabels();
    // The labels still hold their templates here. ResetDisplay overwrites them with finished
    // texts, so the templates must be read before it runs.
    TranslateTexts();
    Layout();
    // Ignored while another application is active, so its phase states are not changed from
    // outside its own screen.
    OnMessage(WM_RES_TOGGLE_SELECT_ALL, [this](const ui::Message&) -> intptr_t {
        if (IsActive()) {
            OnToggleSelectAll();
        }
        return 0;
    });
    ShowList();
    ResetDisplay();
    return focus;
}

// Keeps the label texts as templates for later formatting. The recording text splits into parts: 0
// leads every mode, 1 is high accuracy, 2 is fast, 3 precedes a value of its own and 4 stands for
// automatic recording switched off. ShowRecordingMode relies on this order.
void CAppRes::TranslateTexts() {
    // Emptied first, so that no part of an earlier text remains where the new one has fewer.
    m_astrRecordingMode = {};
    (void)SplitText(m_screen.recording.Text(), m_astrRecordingMode, kPartSeparator);
    m_strRefFormat = m_screen.refTemp.Text();
    m_strActFormat = m_screen.actTemp.Text();
}

void CAppRes::Layout() {
    m_table.SetFonts();
    m_screen.actTemp.SetFont(g_aFont16Bold[1]);
    m_screen.refTemp.SetFont(g_aFont16Bold[1]);
    m_screen.recording.SetFont(g_aFont16[1]);
}

// The layout depends on whether the present UI state lies in the family's live window, so it is
// built again whenever the settings or the windings change.
void CAppRes::BuildTable() {
    m_table.Layout(GetMember().uiStates.LiveWindow().Contains(GetUiState()));
}

// Uses the same live window test as BuildTable, so that the currents shown agree with the layout.
void CAppRes::CheckWindingStates() {
    m_table.ShowCurrentsOf(GetMember().uiStates.LiveWindow().Contains(GetUiState()),
                           theMeasDataRes->GetPhaseStates());
}

// --- Values.

void CAppRes::ResetDisplay() {
    // Clearing comes first, so that nothing the following calls write is emptied again.
    ClearValues();
    ShowStoredValues();
    m_table.ShowCurrents();
    ShowResistorResults(ResistorTemp::Recorded);
    ShowTempReference();
    ShowCorrectionTemperature();
    BuildTable();
    ShowTapNames();
    ShowRecordingMode();
}

// Also removes the error message; ClearLiveValues leaves it standing.
void CAppRes::ClearValues() {
    m_frame.m_errorLabel.SetText({});
    ClearLiveValues();
}

void CAppRes::ClearLiveValues() {
    m_table.ClearLive();
}

void CAppRes::RefreshValues() {
    ShowStoredValues();
    ShowResistorResults(ResistorTemp::Recorded);
}

void CAppRes::ShowStoredValues() {
    for (int w = 0; w < 3; ++w) {
        ShowTapResult(w);
    }
}

// Writes all three cells of the winding, also those without a record, so that no value of the
// previous tap stays. With records for phases 0 and 2 only, the cell of phase 1 shows the no-value
// text. The winding must be 0 to 2; the callers see to that.
void CAppRes::ShowTapResult(int w) {
    const CMeasDataRes& store = *theMeasDataRes;
    const int tap = theMeasStatus->GetTap(w);
    for (int p = 0; p < 3; ++p) {
        const int found = store.FindRecord(w, tap, p);
        std::wstring text = NO_VALUE_TEXT;
        if (found >= 0) {
            const CResRecord& record = store.GetRecord(found);
            text = IsCorrected()
                       ? CMeasDataRes::FormatRecordCorrectedResistance(record, 1, StoreContext())
                       : CMeasDataRes::FormatRecordResistance(record, 1);
        }
        m_table.SetCell(w, p, std::move(text));
    }
}

// Writes the reading of a channel into the cell of its winding and phase; anything outside 0 to 2
// is ignored. The correction takes the wire constant of that winding and the present temperature,
// because the value is being measured now.
void CAppRes::FormatLiveResult(int channel, int w, int p) {
    if (w < 0 || w >= 3 || p < 0 || p >= 3) {
        return;
    }
    const CMeasDataRes& store = *theMeasDataRes;
    std::wstring text = IsCorrected() ? store.FormatCorrectedLiveResistance(
                                            channel, theDutData->GetWireTempConstant(w),
                                            CMeasDataRes::TempSource::Present, *theSetupData,
                                            theMeasStatus->GetProbe())
                                      : store.FormatResistanceValue(channel);
    m_table.SetCell(w, p, std::move(text));
}

// The source of the temperature must fit the value: a recorded resistance is corrected with the
// last named temperature, a running one with the present temperature. The wire constant is that of
// winding 0 for all three resistors.
void CAppRes::FormatResistorResult(int i, ResistorTemp temp) {
    if (i < 0 || i >= 3) {
        return;
    }
    const CMeasDataRes& store = *theMeasDataRes;
    const auto source = temp == ResistorTemp::Recorded ? CMeasDataRes::TempSource::LastNamed
                                                       : CMeasDataRes::TempSource::Present;
    m_table.resistorValues[static_cast<size_t>(i)].SetText(
        IsCorrected()
            ? store.FormatCorrectedSecondResistance(i, theDutData->GetWireTempConstant(0), source,
                                                    *theSetupData, theMeasStatus->GetProbe())
            : store.FormatSecondResistance(i));
}

void CAppRes::ShowResistorResults(ResistorTemp temp) {
    for (int i = 0; i < 3; ++i) {
        FormatResistorResult(i, temp);
    }
}

// Resistances follow the channels only while measuring and until the reading is recorded; after
// that the cells keep what they show. The currents are refreshed on every call. Classic mode shows
// resistors and one source current, automated mode works by channel.
void CAppRes::ShowLiveValues() {
    const bool fresh = (IsUiState(UI_MEASURING) || IsUiState(UI_MEASURING_STABLE)) && !IsRecorded();
    const CMeasDataRes& store = *theMeasDataRes;
    if (!CResWindingTable::IsAutomated()) {
        if (fresh) {
            for (int i = 0; i < GetWindingColumnOffsets().count; ++i) {
                FormatResistorResult(i, ResistorTemp::Present);
            }
        }
        m_table.sourceCurrent.SetText(store.FormatSourceCurrentValue());
        return;
    }
    for (int c = 0; c < 2; ++c) {
        const int w = ChannelWinding(c);
        const int p = ChannelPhase(c);
        // A channel that has no winding or phase assigned shows nothing. With channel 1 on winding
        // 2, phase 0, the reading goes to cell (2, 0) and its current to winding 2. When both
        // channels share a winding, the current of channel 1 is the one that stays.
        if (w < 0 || w >= 3 || p < 0) {
            continue;
        }
        if (fresh) {
            FormatLiveResult(c, w, p);
        }
        m_table.liveCurrents[static_cast<size_t>(w)].SetText(store.FormatCurrentValue(c));
    }
}

void CAppRes::ShowTapNames() {
    ShowActualTapNames(m_table.tapNames);
}

// Without correction there is no reference to name, so the template is filled with the no-value
// text.
void CAppRes::ShowTempReference() {
    m_screen.refTemp.SetText(
        plat::Sprintf(m_strRefFormat, IsCorrected() ? theSetupData->FormatTempRef(true, false)
                                                    : std::wstring(NO_VALUE_TEXT)));
}

void CAppRes::ShowCorrectionTemperature() {
    const float mean =
        CMeasDataRes::ComputeMeanTemperature(*theSetupData, theMeasStatus->GetProbe());
    const std::wstring text = plat::Sprintf(
        m_strActFormat,
        ValueUnitFloatText(mean, FixedDecimals(1), prefixmode::kNone, kUnitDegreeCelsius));
    // Shown twice a second: the label repaints only when the temperature changed.
    if (m_screen.actTemp.Text() != text) {
        m_screen.actTemp.SetText(text);
    }
}

// Both limits belong to the named modes: 0.0003 shows high accuracy and 0.003 shows fast. A
// criterion of 0.001 lies between them and shows part 3 followed by the value with its unit.
void CAppRes::ShowRecordingMode() {
    const CSetupData& setup = *theSetupData;
    std::wstring mode = m_astrRecordingMode[4];
    if (setup.GetAutoRecordingRes() != 0) {
        const float r = setup.GetResolution();
        if (r <= kHighAccuracyResolution) {
            mode = m_astrRecordingMode[1];
        } else if (r >= kFastResolution) {
            mode = m_astrRecordingMode[2];
        } else {
            mode =
                m_astrRecordingMode[3] +
                ValueUnitFloatText(r, kResolutionFormat, prefixmode::kNone, kUnitPercentPerSecond);
        }
    }
    m_screen.recording.SetText(m_astrRecordingMode[0] + mode);
}

// --- The family's display messages.

void CAppRes::OnNewTest(int /*kind*/) {
    SetStateStandby();
    // The states must follow the new test's data before the broadcast, since the receivers draw
    // from them. The -1 stands for all windings.
    theMeasDataRes->GetPhaseStates().InitPhaseStatesFromData(HasDataAtActualTap);
    System()->Broadcast(WM_DATA_CHANGED, DATA_RES_RESULTS, -1);
    ResetDisplay();
    FillResultList();
    ShowList();
    Invalidate();
}

void CAppRes::OnDutChanged(uintptr_t what, intptr_t /*item*/) {
    if (what == 1) {
        BuildTable();
        Invalidate();
    } else if (what == 2) {
        BuildTable();
        // The wire material, and with it the corrected values, may have changed.
        if (IsCorrected()) {
            ShowStoredValues();
            ShowResistorResults(ResistorTemp::Recorded);
            FillResultList();
        }
    }
}

// The item matters for two kinds only: a winding for the results, with a negative one meaning all,
// and the number of a current.
void CAppRes::OnDataChanged(uintptr_t what, intptr_t item) {
    switch (what) {
        case DATA_SETTINGS:
            Invalidate();
            BuildTable();
            ShowTempReference();
            m_table.ShowCurrents();
            ShowStoredValues();
            ShowResistorResults(ResistorTemp::Recorded);
            ShowRecordingMode();
            FillResultList();
            break;
        case DATA_RES_RESULTS:
            // Only repaints the symbols and cells. The cell texts are not read from the store
            // again here; ShowTapResult and FormatLiveResult write them.
            InvalidatePhases(static_cast<int>(item));
            break;
        case 4:
            Invalidate();
            BuildTable();
            ShowResistorResults(ResistorTemp::Recorded);
            break;
        case 5:
            Invalidate();
            break;
        case DATA_CURRENT:
            // From 3 upwards the item names no single current, so all of them are shown again.
            if (item >= 3) {
                m_table.ShowCurrents();
            } else {
                m_table.ShowCurrent(static_cast<int>(item));
            }
            break;
        case DATA_TEMP_CORRECTION:
            ShowTempReference();
            // Switching the correction changes every resistance shown but not the layout, so the
            // texts and the list are rebuilt and the table is left as it is.
            ShowStoredValues();
            ShowResistorResults(ResistorTemp::Recorded);
            FillResultList();
            break;
        default:
            break;
    }
}

// Repaints one winding, or all of them for a negative number; the cells get the same number. A
// winding that is not shown has no symbol to repaint.
void CAppRes::InvalidatePhases(int w) {
    for (int v = 0; v < 3; ++v) {
        if (w >= 0 && v != w) {
            continue;
        }
        if (IsWindingShown(v)) {
            Invalidate(GetWindingSymbolRect(v));
        }
    }
    m_table.InvalidateCells(w);
}

// Who changed the tap decides how the phase states move: outside a run, or by the operator, they
// follow the stored data; during a run they follow the phases chosen at its start.
void CAppRes::OnTapChanged(int winding, TapSource source) {
    ShowTapNames();
    CPhaseStates& states = theMeasDataRes->GetPhaseStates();
    bool changed = false;
    if (source == TapSource::Operator || !theMeasStatus->IsBusy()) {
        // The phases show the data of the new tap; selected and active phases stay.
        changed = states.SyncPhaseStates(winding, HasDataAtActualTap);
    } else if (!m_bOnLoadSequence) {
        // A run's tap: the phases the operator chose at the start are measured at this tap. On
        // load the run itself moves the states from phase to phase.
        changed = states.ApplyNewPhaseStates(winding);
    }
    // Announced only when a state really changed. The result cells are written either way, because
    // another tap has other records even where the states stay equal.
    if (changed) {
        System()->Broadcast(WM_DATA_CHANGED, DATA_RES_RESULTS, winding);
    }
    if (winding >= 0 && winding < 3) {
        ShowTapResult(winding);
    }
}

void CAppRes::OnSecondWindingToggled() {
    theMeasDataRes->GetPhaseStates().RestorePhaseStates(HasDataAtActualTap);
    // Every dialog hears of the toggle itself: the states are redrawn here, not announced.
    InvalidatePhases(-1);
    BuildTable();
    Invalidate();
}

void CAppRes::OnViewModeChanged() {
    ShowList();
}

// Changes the states for all windings and leaves the repainting to the broadcast.
void CAppRes::OnToggleSelectAll() {
    theMeasDataRes->GetPhaseStates().ResetPhaseStates(*theDutData, HasDataAtActualTap);
    System()->Broadcast(WM_DATA_CHANGED, DATA_RES_RESULTS, -1);
}

// --- Painting.

void CAppRes::OnPaint(ui::Dc& dc) {
    m_table.Paint(dc, theMeasDataRes->GetPhaseStates());
}

ui::CtlColor CAppRes::OnCtlColor(ui::Dc& dc, ui::Window& control) {
    // The family sets its colours first, so that the text colour the table picks from the phase
    // states is the one left in the device context. The brush and the rest stay the family's.
    const ui::CtlColor colour = CAppDialog::OnCtlColor(dc, control);
    m_table.SetTextColour(dc, control, theMeasDataRes->GetPhaseStates());
    return colour;
}

// --- Touch actions.

void CAppRes::OnLButtonDown(ui::Point p) {
    // In remote mode and in the list view a touch reaches only the family's handling. Classic mode
    // accepts touches only while idle. In automated mode an idle touch is offered to the phases,
    // then the taps, then the second-side toggle, and the first that takes it ends the search;
    // while busy only the toggle is left.
    if (!IsRemoteMode() && !IsListView()) {
        const bool busy = theMeasStatus->IsBusy();
        if (!CResWindingTable::IsAutomated()) {
            if (!busy) {
                m_table.TouchClassic(p);
            }
        } else if (busy || (!TouchPhase(p) &&
                            !TouchActualTap(*System(), p, m_table.tapPictures, m_table.tapNames))) {
            (void)TouchSecondSide(*System(), p, m_table.secondSide, kToggleGrow);
        }
    }
    CAppDialog::OnLButtonDown(p);
}

// Tells whether the touch hit a phase, so that the caller stops looking. A negative winding means
// no hit, and then nothing is announced.
bool CAppRes::TouchPhase(ui::Point p) {
    const int w = m_table.TogglePhaseAt(p, theMeasDataRes->GetPhaseStates(), HasDataAtActualTap);
    if (w >= 0) {
        System()->Broadcast(WM_DATA_CHANGED, DATA_RES_RESULTS, w);
    }
    return w >= 0;
}

void CAppRes::OnCommand(int controlId, int code, ui::WindowId from) {
    if (m_table.OnCommand(controlId, code)) {
        return;
    }
    // The table has had its turn by now. The range test below takes in every id from the
    // temperature picture to the reference temperature, so a control numbered between them would
    // open the temperature page too.
    if (controlId == res_ids::kRecording) {
        OpenSetupTab(*this, kSetupPageData);
    } else if (controlId >= res_ids::kTempPicture && controlId <= res_ids::kRefTemp) {
        OpenSetupTab(*this, kSetupPageTemperature);
    } else {
        CAppDialog::OnCommand(controlId, code, from);
    }
}
