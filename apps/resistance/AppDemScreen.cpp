// The demagnetisation screen: the injection and its current, the values of the run, the flux
// bar around "0", the running picture, the cycle count, and the list of completed runs.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "apps/family/AppTexts.h"
#include "apps/family/DialogServices.h"
#include "apps/family/RecordIdentity.h"
#include "apps/family/ResultListStore.h"
#include "apps/resistance/AppDem.h"
#include "apps/resistance/AppDemIds.h"
#include "editors/setup/SetupDlg.h"
#include "foundation/DateTimeText.h"
#include "foundation/LangText.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "foundation/UnitTexts.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "platform/base/Format.h"
#include "platform/ui/core/WindowSystem.h"
#include "shell/graph/WindingLayout.h"
#include "shell/popups/ItemSltn1Dlg.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"

namespace {

constexpr int kSetupPageData = 0;

constexpr ui::Colorref kBarColor = ui::Rgb(255, 0, 255);
constexpr ui::Colorref kBarBackground = ui::Rgb(214, 211, 222);
constexpr uint32_t kBarFromLeft = 0;
constexpr uint32_t kBarFromRight = 1;

// The picture's frames, the first of each pair shown in banner phase 1.
constexpr uint16_t kFramePhases = 2257;
constexpr uint16_t kFrameCycles = 2259;
// ShowFrame reaches the second frame of a pair by adding 1 and RestOnAbortedFrame goes back by
// subtracting 1, so the two bitmaps of a pair need consecutive ids, as 2262 and 2263.
constexpr uint16_t kFrameAbortedPhases = 2262;
constexpr uint16_t kFrameAbortedCycles = 2264;

// The values select the cases in CellText, and the rows of kColumns stand in the same order; a new
// column has to go into all three at the same place.
enum Column { COL_TIME, COL_INJECTION, COL_CYCLES, COL_DURATION };

constexpr std::array<ResultColumn, 4> kColumns = {{
    {{239, 219}},
    {{150, 150}},
    {{130, 130}},
    {{160, 140}},
}};

constexpr ResultListTable kTable{
    .columns = kColumns,
    .switches = {},
    .nDescriptionColumn = kNoColumn,
    .nVisibleRows = 9,
    .nRowHeight = 30,
    .pFont = &g_aFont16,
};

// One row per record of the demagnetisation store; it edits and sorts nothing.
class CDemListStore final : public CResultListStore {
public:
    [[nodiscard]] int GetCount() const override { return theMeasDataDem->GetCount(); }

    [[nodiscard]] std::wstring CellText(int entry, int column,
                                        ColumnAlternative /*shown*/) const override {
        // The list entry is the record's index in the store, without any mapping, which holds
        // because this list does not sort.
        const CDemRecord& record = theMeasDataDem->GetRecord(entry);
        switch (column) {
            case COL_TIME:
                return FormatDateTime(record.m_time);
            case COL_INJECTION:
                return CMeasDataDem::FormatRecordTerminals(*theDutData, record, false);
            case COL_CYCLES:
                return IntToText(record.m_nCycles);
            case COL_DURATION:
                return CMeasDataDem::FormatRecordDuration(record);
            default:
                return {};
        }
    }
    // Built from the record's own fields and not from its index, so the identity does not depend
    // on where the record stands in the store.
    [[nodiscard]] CRecordIdentity Identity(int entry) const override {
        const CDemRecord& r = theMeasDataDem->GetRecord(entry);
        return CRecordIdentity(
            std::array<int64_t, 5>{r.m_time, r.m_nWinding, r.m_nPhase, r.m_nCycles, r.m_nDuration});
    }
};

}  // namespace

const ResultListTable& CAppDem::ListTable() {
    return kTable;
}

std::unique_ptr<CResultListStore> CAppDem::MakeListStore() {
    return std::make_unique<CDemListStore>();
}

CAppDem::BarHalves CAppDem::FluxBar(float relativeFlux) {
    // This has to come before the arithmetic: a NaN passes through clamp and its conversion to int
    // is undefined, and an infinity would show as a full half.
    if (!IsDefinedFloat(relativeFlux) || !std::isfinite(relativeFlux)) {
        return {};
    }
    const float scaled = std::clamp(relativeFlux, -1.0f, 1.0f) * static_cast<float>(kBarRange);
    const int v = static_cast<int>(scaled);
    // The conversion cuts towards zero and at most one half is ever filled. 0.5 gives 130 and so
    // {0, 130}; -0.25 gives -65 and so {65, 0}; 1.7 is clamped to 1 and gives {0, 260}; 0.003
    // gives 0.78, cut to 0, and both halves stay empty.
    return v >= 1 ? BarHalves{0, v} : BarHalves{-v, 0};
}

bool CAppDem::OnInitDialog() {
    CAppDialog::OnInitDialog();
    // The label's initial text is the format for the cycle count. It must be saved before
    // OnNewTest below, whose ShowCycles overwrites the label with the formatted text.
    m_strCycleFormat = m_cycleLabel.Text();
    Layout();
    SetResultList(m_results);
    m_results.Init(m_columnTitles.Text());
    for (CMyProgressCtrl* bar : {&m_negativeBar, &m_positiveBar}) {
        bar->SetRange(0, kBarRange);
        bar->SetBarColor(kBarColor);
        bar->SetBkColor(kBarBackground);
    }
    // The negative half fills from its right end and the positive one from its left, so both grow
    // away from the 0 between them.
    m_negativeBar.SetMode(kBarFromRight);
    m_positiveBar.SetMode(kBarFromLeft);
    OnNewTest(0);
    UpdateEditEnable();
    return false;
}

void CAppDem::Layout() {
    for (ui::Static* label : {&m_status, &m_cycleLabel}) {
        label->SetFont(g_aFont16Bold[1]);
    }
    for (ui::Static* label : {&m_injectionCaption, &m_currentCaption}) {
        label->SetFont(g_aFont20[1]);
    }
    // These labels have no members and are found by id. The braced list needs one element type, so
    // both id arrays must keep the same length.
    for (const auto& ids : {dem_ids::kValueSymbols, dem_ids::kBarScale}) {
        for (const int id : ids) {
            FindDescendant(id)->SetFont(g_aFont20[1]);
        }
    }
    m_list.SetFont(g_aFont16[1]);
}

// Outside its states a label is left alone, so it goes on showing its last value: the resistance
// follows only in UI_MEASURING, the flux only while the reference or a cycle charges or
// discharges. The current is written on every call, and Forced writes all three.
void CAppDem::ShowValues(Refresh refresh) {
    const CMeasDataDem& store = *theMeasDataDem;
    const bool forced = refresh == Refresh::Forced;
    const int state = GetUiState();
    if (forced || state == UI_MEASURING) {
        m_resistanceValue.SetText(store.FormatLiveResistance());
    }
    if (forced || state == DEM_REF_CHARGING || state == DEM_REF_DISCHARGING ||
        state == DEM_CYCLE_CHARGING || state == DEM_CYCLE_DISCHARGING) {
        m_fluxValue.SetText(store.FormatLiveFlux());
    }
    m_currentValue.SetText(store.FormatLiveCurrent());
}

void CAppDem::ShowCycles() {
    m_cycleLabel.SetText(plat::Sprintf(std::wstring_view(m_strCycleFormat), m_nCycles));
}

void CAppDem::ShowParameters() {
    const CSetupData& setup = *theSetupData;
    m_injection.SetText(theDutData->FormatTerminalPair(setup.GetDemagWinding(),
                                                       setup.GetDemagPhase(), false, false));
    m_current.SetText(setup.FormatDemagCurrent());
}

void CAppDem::UpdateProgress() {
    SetBars(FluxBar(theMeasDataDem->GetRelativeFlux()));
}

// Both halves are set each time, so when the flux changes sign the half that was filled goes back
// to 0.
void CAppDem::SetBars(const BarHalves& halves) {
    m_negativeBar.SetPos(halves.negative);
    m_positiveBar.SetPos(halves.positive);
}

// The decision state 11 already counts as part of the cycles. For example, state 9 without an
// abort shows 2257 in phase 1 and 2258 in phase 0, while an aborted run in state 12 shows 2264 and
// 2265.
void CAppDem::ShowFrame(uint8_t phase) {
    const bool aborted = theMeasStatus->IsAborted();
    const bool cycles = GetUiState() >= DEM_CYCLE_DECISION;
    const uint16_t first = cycles ? (aborted ? kFrameAbortedCycles : kFrameCycles)
                                  : (aborted ? kFrameAbortedPhases : kFramePhases);
    m_picture.SetBitmap(phase != 0 ? first : static_cast<uint16_t>(first + 1));
}

// Only the second frame of an aborted pair is changed, 2263 to 2262 or 2265 to 2264; a first frame
// or a picture of the normal run stays as it is.
void CAppDem::RestOnAbortedFrame() {
    const uint16_t shown = m_picture.BitmapId();
    if (shown == kFrameAbortedPhases + 1 || shown == kFrameAbortedCycles + 1) {
        m_picture.SetBitmap(static_cast<uint16_t>(shown - 1));
    }
}

void CAppDem::ShowList() {
    m_list.SetVisible(IsListView());
}

void CAppDem::UpdateEditEnable() {
    const bool open = !theMeasStatus->IsBusy() && !IsRemoteMode();
    for (ui::Static* field : {&m_injectionCaption, &m_injection, &m_currentCaption, &m_current}) {
        field->SetEnabled(open);
    }
}

void CAppDem::OnCommand(int controlId, int code, ui::WindowId from) {
    // The same condition as in UpdateEditEnable, asked again when the command arrives, so the
    // outcome does not depend on when the fields were last enabled or disabled.
    const bool closed = IsRemoteMode() || theMeasStatus->IsBusy();
    if (controlId == dem_ids::kInjectionCaption || controlId == dem_ids::kInjection) {
        if (!closed) {
            OpenInjection();
        }
    } else if (controlId == dem_ids::kCurrent || controlId == dem_ids::kCurrentCaption) {
        if (!closed) {
            PickCurrent();
        }
    } else {
        CAppDialog::OnCommand(controlId, code, from);
    }
}

void CAppDem::OpenInjection() {
    (void)RunSetupDialog(L"", kSetupPageData, false);
}

void CAppDem::PickCurrent() {
    CItemSltn1Dlg picker(*System());
    if (!picker.Pick(SettingId::Current, &m_currentCaption, &m_current, PickerFont::Language, 0)) {
        return;
    }
    // The choice comes back as the text of m_current, so the number is parsed from the label, unit
    // prefix included.
    const float current = TextToFloatWithPrefix(m_current.Text(), kUnitAmpere);
    // A text that reads as no number changes nothing.
    if (!IsDefinedFloat(current)) {
        // The label may hold the unreadable text, so it is written again from the settings, which
        // are still unchanged.
        ShowParameters();
        return;
    }
    CSetupData& setup = *theSetupData;
    setup.SetDemagCurrent(current);
    // Sent after the setting is stored, because a receiver such as OnDataChanged reads the new
    // current from theSetupData and not from the message, which carries the winding.
    System()->Broadcast(WM_DATA_CHANGED, DATA_CURRENT, setup.GetDemagWinding());
}

void CAppDem::OnDutChanged(uintptr_t what, intptr_t /*item*/) {
    if (what == 1 || what == 2) {
        ShowParameters();
        // The injection column is formatted with theDutData, so the existing rows can change their
        // text although no record has changed.
        m_results.Refresh();
    }
}

void CAppDem::OnDataChanged(uintptr_t what, intptr_t /*item*/) {
    if (what == DATA_SETTINGS || what == DATA_CURRENT) {
        ShowParameters();
    }
}

void CAppDem::OnViewModeChanged() {
    ShowList();
}

// Puts the screen into its state without a run; OnInitDialog uses it for the first display as
// well. The count is set to 0 before ShowCycles prints it, while the parameters are read again
// from the settings, which a new test does not reset here.
void CAppDem::OnNewTest(int /*kind*/) {
    m_frame.ShowZeroTime();
    m_frame.m_stateLabel.SetText(LoadLangString(kTextStandby));
    m_status.SetVisible(false);
    m_nCycles = 0;
    m_picture.SetVisible(false);
    ClearValues();
    m_results.Refresh();
    ShowCycles();
    ShowParameters();
    ShowList();
}
