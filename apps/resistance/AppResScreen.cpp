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
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/InstrumentGlobals.h"
#include "instrument/TapNames.h"
#include "platform/base/Format.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/Dc.h"
#include "shell/graph/WindingDiagram.h"
#include "shell/graph/WindingLayout.h"
#include "shell/popups/ItemSltn1Dlg.h"
#include "shell/popups/KeyboardDlg.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"

namespace {

constexpr unsigned kTextCurrentAbove16A = 3250;
constexpr float kSwmCurrentLimit = 16.0f;
constexpr uint32_t kResolutionFormat = StrippedDigits(2);
constexpr uint32_t kCurrentFormat = StrippedDigits(3);
constexpr int kPickerPerChannel = 0;
constexpr int kPickerClassic = 1;
constexpr int kSetupPageData = 1;
constexpr int kSetupPageTemperature = 3;
// Below this stability criterion (%/s) automatic recording waits for a high accuracy, from the
// other one on it records fast.
constexpr float kHighAccuracyResolution = 0.0003f;
constexpr float kFastResolution = 0.003f;

// The touch area around the second-side toggle reaches up over the symbol of the winding.
constexpr ui::Rect kToggleGrow{10, 80, 10, 10};

bool IsCorrected() {
    return theSetupData->GetTempCorrection() != 0;
}

// Whether the store holds a record of (w, p) at the winding's actual tap.
bool HasDataAtActualTap(int w, int p) {
    return theMeasDataRes->FindRecord(w, theMeasStatus->GetTap(w), p) >= 0;
}

CStoreContext StoreContext() {
    return {*theDutData, *theSetupData};
}

}  // namespace

CAppRes::ScreenControls::ScreenControls(CAppRes& dialog) {
    dialog.Bind(res_ids::kTempPicture, tempPicture);
    dialog.Bind(res_ids::kActTemp, actTemp);
    dialog.Bind(res_ids::kRefTemp, refTemp);
    dialog.Bind(res_ids::kCurrentCaption, currentCaption);
    dialog.Bind(res_ids::kRecording, recording);
}

// --- Creation and layout.

bool CAppRes::OnInitDialog() {
    const bool focus = CAppDialog::OnInitDialog();
    InitList();
    for (size_t i = 0; i < m_table.resistorLabels.size(); ++i) {
        m_table.resistorLabels[i].SetText(theUserSettings->GetClassicLabel(static_cast<int>(i)));
    }
    TranslateTexts();
    Layout();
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

void CAppRes::TranslateTexts() {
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

void CAppRes::BuildTable() {
    m_table.Layout(GetMember().uiStates.LiveWindow().Contains(GetUiState()));
}

void CAppRes::CheckWindingStates() {
    m_table.ShowCurrentsOf(GetMember().uiStates.LiveWindow().Contains(GetUiState()),
                           theMeasDataRes->GetPhaseStates());
}

// --- Values.

void CAppRes::ResetDisplay() {
    ClearValues();
    ShowStoredValues();
    ShowCurrent();
    ShowResistorResults(ResistorTemp::Recorded);
    ShowTempReference();
    ShowCorrectionTemperature();
    BuildTable();
    ShowTapNames();
    ShowRecordingMode();
}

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
        if (w < 0 || w >= 3 || p < 0) {
            continue;
        }
        if (fresh) {
            FormatLiveResult(c, w, p);
        }
        m_table.liveCurrents[static_cast<size_t>(w)].SetText(store.FormatCurrentValue(c));
    }
}

void CAppRes::ShowCurrent() {
    for (int w = 0; w < 3; ++w) {
        ShowCurrentSetting(w);
    }
    ShowClassicCurrent();
}

void CAppRes::ShowCurrentSetting(int w) {
    m_table.currentSettings[static_cast<size_t>(w)].SetText(ValueUnitFloatText(
        theSetupData->GetCurrent(w), kCurrentFormat, prefixmode::kNone, kUnitAmpere));
}

void CAppRes::ShowClassicCurrent() {
    m_table.classicCurrent.SetText(ValueUnitFloatText(theSetupData->GetCurrent(0), kCurrentFormat,
                                                      prefixmode::kNone, kUnitAmpere));
}

void CAppRes::ShowTapNames() {
    ShowActualTapNames(m_table.tapNames);
}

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

void CAppRes::OnDataChanged(uintptr_t what, intptr_t item) {
    switch (what) {
        case DATA_SETTINGS:
            Invalidate();
            BuildTable();
            ShowTempReference();
            ShowCurrent();
            ShowStoredValues();
            ShowResistorResults(ResistorTemp::Recorded);
            ShowRecordingMode();
            FillResultList();
            break;
        case DATA_RES_RESULTS:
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
            if (item >= 3) {
                ShowCurrent();
            } else if (item >= 0) {
                ShowCurrentSetting(static_cast<int>(item));
            } else {
                ShowClassicCurrent();
            }
            break;
        case DATA_TEMP_CORRECTION:
            ShowTempReference();
            ShowStoredValues();
            ShowResistorResults(ResistorTemp::Recorded);
            FillResultList();
            break;
        default:
            break;
    }
}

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

void CAppRes::OnToggleSelectAll() {
    theMeasDataRes->GetPhaseStates().ResetPhaseStates(*theDutData, HasDataAtActualTap);
    System()->Broadcast(WM_DATA_CHANGED, DATA_RES_RESULTS, -1);
}

// --- Painting.

void CAppRes::OnPaint(ui::Dc& dc) {
    m_table.Paint(dc, theMeasDataRes->GetPhaseStates());
}

ui::CtlColor CAppRes::OnCtlColor(ui::Dc& dc, ui::Window& control) {
    const ui::CtlColor colour = CAppDialog::OnCtlColor(dc, control);
    m_table.SetTextColour(dc, control, theMeasDataRes->GetPhaseStates());
    return colour;
}

// --- Touch actions.

void CAppRes::OnLButtonDown(ui::Point p) {
    if (!IsRemoteMode() && !IsListView()) {
        const bool busy = theMeasStatus->IsBusy();
        if (!CResWindingTable::IsAutomated()) {
            if (!busy) {
                TouchClassic(p);
            }
        } else if (busy || (!TouchPhase(p) &&
                            !TouchActualTap(*System(), p, m_table.tapPictures, m_table.tapNames))) {
            (void)TouchSecondSide(*System(), p, m_table.secondSide, kToggleGrow);
        }
    }
    CAppDialog::OnLButtonDown(p);
}

bool CAppRes::TouchPhase(ui::Point p) {
    const int w = m_table.TogglePhaseAt(p, theMeasDataRes->GetPhaseStates(), HasDataAtActualTap);
    if (w >= 0) {
        System()->Broadcast(WM_DATA_CHANGED, DATA_RES_RESULTS, w);
    }
    return w >= 0;
}

void CAppRes::TouchClassic(ui::Point p) {
    ui::Rect area;
    GetControlTapRect(area, m_table.classicCurrent);
    if (area.Contains(p)) {
        PickClassicCurrent();
        return;
    }
    for (int i = 0; i < GetWindingColumnOffsets().count; ++i) {
        const auto k = static_cast<size_t>(i);
        GetDialogControlHitRect(area, m_table.resistorLabels[k], m_table.resistorValues[k]);
        if (area.Contains(p)) {
            m_table.resistorLabels[k].SetFocus();
            return;
        }
    }
}

void CAppRes::OnCommand(int controlId, int code, ui::WindowId from) {
    const int firstSymbol = res_ids::kTable.currentSymbols[0];
    const int firstLabel = res_ids::kTable.resistorLabel;
    if (controlId >= firstSymbol && controlId < res_ids::kTable.currentSetting + 3) {
        PickCurrent((controlId - firstSymbol) % 3);
    } else if (controlId >= firstLabel && controlId < firstLabel + 3) {
        if (code == ui::notify::kEditSetFocus) {
            const int i = controlId - firstLabel;
            // The edit gives its focus up at once: the keyboard edits its text.
            m_table.resistorValues[static_cast<size_t>(i)].SetFocus();
            EditCableLabel(i);
        }
    } else if (controlId == res_ids::kRecording) {
        OpenSetupTab(*this, kSetupPageData);
    } else if (controlId >= res_ids::kTempPicture && controlId <= res_ids::kRefTemp) {
        OpenSetupTab(*this, kSetupPageTemperature);
    } else {
        CAppDialog::OnCommand(controlId, code, from);
    }
}

void CAppRes::PickCurrent(int w) {
    if (IsRemoteMode() || theMeasStatus->IsBusy()) {
        return;
    }
    ui::Static& label = m_table.currentSettings[static_cast<size_t>(w)];
    CItemSltn1Dlg picker(*System());
    if (!picker.Pick(SettingId::Current, &m_screen.currentCaption, &label, PickerFont::Language,
                     kPickerPerChannel)) {
        return;
    }
    const float current = TextToFloatWithPrefix(label.Text(), kUnitAmpere);
    // A text that reads as no number changes nothing.
    if (!IsDefinedFloat(current)) {
        ShowCurrentSetting(w);
        return;
    }
    theSetupData->SetCurrent(w, current);
    if (current > kSwmCurrentLimit) {
        CMsgDlg box(this);
        if (!box.ShowMsg(msgkind::kReduceTo16A, kTextCurrentAbove16A)) {
            theSetupData->SetCurrent(w, kSwmCurrentLimit);
            ShowCurrentSetting(w);
        }
    }
    System()->Broadcast(WM_DATA_CHANGED, DATA_CURRENT, w);
}

void CAppRes::PickClassicCurrent() {
    CItemSltn1Dlg picker(*System());
    if (!picker.Pick(SettingId::Current, &m_screen.currentCaption, &m_table.classicCurrent,
                     PickerFont::Language, kPickerClassic)) {
        return;
    }
    const float current = TextToFloatWithPrefix(m_table.classicCurrent.Text(), kUnitAmpere);
    if (!IsDefinedFloat(current)) {
        ShowClassicCurrent();
        return;
    }
    theSetupData->SetCurrent(0, current);
    System()->Broadcast(WM_DATA_CHANGED, DATA_CURRENT, -1);
}

void CAppRes::EditCableLabel(int i) {
    if (IsRemoteMode()) {
        return;
    }
    const CUserSettings& user = *theUserSettings;
    const std::wstring caption =
        plat::Sprintf(L"%d: %s - %s", i + 1, user.GetCableTerminalLabel(i, false),
                      user.GetCableTerminalLabel(i, true));
    ui::Edit& edit = m_table.resistorLabels[static_cast<size_t>(i)];
    std::wstring text = edit.Text();
    CKeyboardDlg keyboard(*System());
    if (keyboard.Edit(CKeyboardDlg::Mode::Line, caption, text)) {
        edit.SetText(text);
    }
}
