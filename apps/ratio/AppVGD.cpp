// The vector group detection screen: the test voltage and frequency, the matrix of connection
// pairs with its headings and the winding names, the phase shifts with the clock, the neutrals,
// the touch actions, and how the screen follows the family's messages.
#include "apps/ratio/AppVGD.h"

#include "apps/family/DialogServices.h"
#include "apps/family/WindingControls.h"
#include "apps/ratio/AppVGDIds.h"
#include "apps/ratio/AppVGDLive.h"
#include "foundation/ConnectionCodes.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "platform/ui/core/WindowSystem.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "testrecord/WindingPair.h"

namespace {

// Clock k shows bitmap 2312 - k; an arbitrary phase shift its own.
constexpr uint16_t kClockBitmap0 = 2312;
// Lies above the clock bitmaps, which count down from 2312, so no clock can reach it.
constexpr uint16_t kArbitraryBitmap = 2314;
// The three states of a neutral: found, tested but not found, and not tested yet.
constexpr uint16_t kNeutralFound = 2293;
constexpr uint16_t kNeutralNone = 2294;
constexpr uint16_t kNeutralUnknown = 2295;

// The matrix: button 5 x c + r is primary r across, secondary c down.
constexpr int kCellLeft = 130;
constexpr int kCellTop = 117;
// One pixel more than the cell size, which leaves a gap between buttons. Primary 2 with secondary
// 1 is button 7, at x = 130 + 2 x 47 = 224 and y = 117 + 47 = 164.
constexpr int kCellPitch = 47;
constexpr int kCellSize = 46;
// The colour schemes of the framed labels: grey, yellow, green.
constexpr uint32_t kSchemeExcluded = 1;
constexpr uint32_t kSchemeUncommon = 2;
constexpr uint32_t kSchemeCommon = 3;

// The touch area around the second-side toggle.
constexpr ui::Rect kAppVGDToggleGrow{10, 60, 10, 20};

// Shown when a vector group is chosen while results of other tests are present.
constexpr unsigned kTextOtherResults = 3303;
// Every application's results but the vector group's.
constexpr uint32_t kAllOtherData = 0xFFFFFFFFu;

// Neutral steps of a record: 3 the primary, 4 the secondary.
constexpr size_t kPrimaryNeutralStep = 3;
// Both index a record's stepTime array, whose entries 0 to 2 belong to the phase shifts.
constexpr size_t kSecondaryNeutralStep = 4;

// A step time of 0 means that the step has not run, so the found value says nothing yet and the
// neutral is shown as unknown. Only after that check does zero mean that no neutral was found.
uint16_t NeutralBitmap(const CVGDRecord& record, size_t step, int32_t found) {
    if (record.stepTime[step] == 0) {
        return kNeutralUnknown;
    }
    return found != 0 ? kNeutralFound : kNeutralNone;
}

}  // namespace

namespace {

constexpr AppKeyRow kVGDKeys{
    .views = {},
    .errorDisables = {1, 2},
};

constexpr CAppFamilyMember kVGDRow =
    RatioFamilyRow(APP_VGD, resources::kVGDFrame, {StoreCount<theMeasDataVGD>, VGD_RECORDS},
                   FM_DUT_CHANGED | FM_ALARM_STATE_CHANGED | FM_SECOND_WINDING_TOGGLED, kVGDKeys);

}  // namespace

// Also called while the base class is being constructed, so it must not depend on any member. It
// returns a constant that lives as long as the program.
const CAppFamilyMember& CAppVGD::FamilyRow() {
    return kVGDRow;
}

CAppVGD::CAppVGD(ui::WindowSystem& system)
    : CRatioAppDialog(system, FamilyRow()),
      m_liveSource([] { return TakeVgdLiveValues(*theMeasSystem); }) {
    // The cells take consecutive ids in matrix order. OnCommand works the primary and secondary
    // back out of the id, so the order here and the division there belong together.
    for (size_t k = 0; k < m_cells.size(); ++k) {
        Bind(vgd_ids::kFirstCell + static_cast<int>(k), m_cells[k]);
    }
    Bind(vgd_ids::kVoltagePicture, m_voltagePicture);
    Bind(vgd_ids::kVoltage, m_voltageLabel);
    Bind(vgd_ids::kFrequency, m_frequencyLabel);
    Bind(vgd_ids::kVoltageCaption, m_voltageCaption);
    // Each winding name is bound to two controls; ShowSettings gives both the same text.
    for (size_t i = 0; i < 2; ++i) {
        Bind(vgd_ids::kPrimaryNames[i], m_primaryNames[i]);
        Bind(vgd_ids::kSecondaryNames[i], m_secondaryNames[i]);
        Bind(vgd_ids::kHeadings[i], m_headings[i]);
    }
    Bind(vgd_ids::kPrompt, m_prompt);
    Bind(vgd_ids::kArrow, m_arrow);
    Bind(vgd_ids::kSecondSideToggle, m_secondSideToggle);
    for (size_t i = 0; i < m_shiftLabels.size(); ++i) {
        Bind(vgd_ids::kFirstShiftRow + static_cast<int>(i), m_shiftRows[i]);
        Bind(vgd_ids::kFirstShift + static_cast<int>(i), m_shiftLabels[i]);
    }
    Bind(vgd_ids::kClock, m_clockFace);
    Bind(vgd_ids::kPrimaryNeutral, m_primaryNeutral);
    Bind(vgd_ids::kSecondaryNeutral, m_secondaryNeutral);
}

// --- Creation and layout.

bool CAppVGD::OnInitDialog() {
    const bool focus = CRatioAppDialog::OnInitDialog();
    // Layout resets the results view, so the stored result has to be shown after it.
    Layout();
    ShowSettings();
    ShowResults(Shown::Stored);
    return focus;
}

void CAppVGD::Layout() {
    m_voltageLabel.SetFont(g_aFont16Bold[1]);
    m_frequencyLabel.SetFont(g_aFont16Bold[1]);
    for (ui::Static& heading : m_headings) {
        heading.SetFont(g_aFont16Bold[1]);
    }
    for (size_t i = 0; i < 2; ++i) {
        m_primaryNames[i].SetFont(g_aFont16Bold[1]);
        m_secondaryNames[i].SetFont(g_aFont16Bold[1]);
    }
    for (size_t i = 0; i < m_shiftLabels.size(); ++i) {
        m_shiftRows[i].SetFont(g_aFont16Bold[1]);
        m_shiftLabels[i].SetFont(g_aFont16Bold[1]);
    }
    m_prompt.SetFont(g_aFont16[1]);
    ClearResultsView();
}

// --- The settings.

void CAppVGD::ShowSettings() {
    m_voltageLabel.SetText(theSetupData->FormatSetting(SettingId::Voltage));
    m_frequencyLabel.SetText(theSetupData->FormatFrequency());
    UpdateSecondSideIcon();
    const CDutData& dut = *theDutData;
    // The names follow the chosen winding pair, not fixed windings, so this method has to run
    // again whenever the second side is toggled.
    const CWindingPair pair = GetPairWindings(g_nSecondWinding);
    for (size_t i = 0; i < 2; ++i) {
        m_primaryNames[i].SetText(dut.GetWindingName(pair.First));
        m_secondaryNames[i].SetText(dut.GetWindingName(pair.Second));
    }
}

void CAppVGD::UpdateSecondSideIcon() {
    m_secondSideToggle.SetVisible(theDutData->IsWindingUsed(2) && !theMeasStatus->IsBusy());
}

// --- The results.

void CAppVGD::ClearResultsView() {
    m_primaryNeutral.SetBitmap(kNeutralUnknown);
    m_secondaryNeutral.SetBitmap(kNeutralUnknown);
    ShowPrompt(false);
    m_clockFace.SetVisible(false);
    for (ui::Static& label : m_shiftLabels) {
        label.SetText(NO_VALUE_TEXT);
    }
    ResetMatrixButtons();
}

void CAppVGD::ShowPrompt(bool shown) {
    m_prompt.SetVisible(shown);
    m_arrow.SetVisible(shown);
}

// Shows the clock face for 0 up to VGD_CLOCK_ARBITRARY, the highest valid value, which has its own
// bitmap. Anything outside, such as a negative clock, hides the face. Clock 5 gives bitmap 2312 -
// 5 = 2307.
void CAppVGD::ShowClock(int clock) {
    if (clock < 0 || clock > VGD_CLOCK_ARBITRARY) {
        m_clockFace.SetVisible(false);
        return;
    }
    m_clockFace.SetBitmap(clock == VGD_CLOCK_ARBITRARY
                              ? kArbitraryBitmap
                              : static_cast<uint16_t>(kClockBitmap0 - clock));
    m_clockFace.SetVisible(true);
}

void CAppVGD::ShowNeutrals(const CVGDRecord& record) {
    // The secondary neutral is tested first: the primary is not known without it.
    const bool secondaryKnown = record.stepTime[kSecondaryNeutralStep] != 0;
    m_secondaryNeutral.SetBitmap(
        NeutralBitmap(record, kSecondaryNeutralStep, record.secondaryNeutral));
    m_primaryNeutral.SetBitmap(
        secondaryKnown ? NeutralBitmap(record, kPrimaryNeutralStep, record.primaryNeutral)
                       : kNeutralUnknown);
}

void CAppVGD::ShowPhaseShifts(const CVGDRecord& record) {
    for (size_t i = 0; i < m_shiftLabels.size(); ++i) {
        m_shiftLabels[i].SetText(
            theMeasDataVGD->FormatPhaseShift(record, false, static_cast<int>(i)));
    }
}

// Shows either the stored record of the current winding pair or the pending values of a run. The
// code matters for the pending record only. Clock and neutrals appear in both cases, but the
// matrix is updated here only for a stored record.
void CAppVGD::ShowResults(Shown shown, int code) {
    CMeasDataVGD& store = *theMeasDataVGD;
    const int index = store.FindRecord(g_nSecondWinding);
    // A missing record ends the method only in stored mode. A running first test has none yet and
    // still has to show its pending values.
    if (shown == Shown::Stored && index < 0) {
        ClearResultsView();
        return;
    }
    CVGDRecord record;
    if (shown == Shown::Stored) {
        record = store.GetRecord(index);
    } else {
        store.GetPendingRecord(record, code);
    }
    ShowNeutrals(record);
    ShowPhaseShifts(record);
    if (shown == Shown::Stored) {
        ShowClock(record.clock);
        UpdateMatrixButtons(Touch::On, index);
        return;
    }
    // The clock is evaluated only once all three phase shift steps have run; until then the face
    // stays hidden, so no clock is shown from partial data.
    const bool shiftsDone =
        record.stepTime[0] != 0 && record.stepTime[1] != 0 && record.stepTime[2] != 0;
    if (shiftsDone) {
        ShowClock(store.Evaluate());
    } else {
        m_clockFace.SetVisible(false);
    }
}

// Makes every cell grey and dead. The button number is split back into column and row: 7 % 5 = 2
// is the primary, 7 / 5 = 1 the secondary.
void CAppVGD::ResetMatrixButtons() {
    for (size_t k = 0; k < m_cells.size(); ++k) {
        const int r = static_cast<int>(k) % VGD_CONNECTIONS;
        const int c = static_cast<int>(k) / VGD_CONNECTIONS;
        m_cells[k].Setup(kCellLeft + kCellPitch * r, kCellTop + kCellPitch * c, kCellSize,
                         kCellSize, 0, 0, 0, 1, kSchemeExcluded);
        m_cells[k].SetEnabled(false);
    }
}

// Colours the matrix from the candidates of the given record or, for a negative record, from the
// store's current ones. With touch off the colours still change, but no cell can be pressed and
// the prompt keeps its state.
void CAppVGD::UpdateMatrixButtons(Touch touch, int record) {
    const CMeasDataVGD& store = *theMeasDataVGD;
    const bool enable = touch == Touch::On;
    for (int r = 0; r < VGD_CONNECTIONS; ++r) {
        for (int c = 0; c < VGD_CONNECTIONS; ++c) {
            const int cell =
                record < 0 ? store.GetCandidate(r, c) : store.GetRecordCandidate(record, r, c);
            uint32_t scheme = 0;
            switch (cell) {
                case VGD_EXCLUDED:
                    scheme = kSchemeExcluded;
                    break;
                case VGD_UNCOMMON:
                    scheme = kSchemeUncommon;
                    break;
                case VGD_COMMON:
                    scheme = kSchemeCommon;
                    break;
                default:
                    // A value outside the three known ones leaves the button exactly as it was,
                    // colour and enabling included.
                    continue;
            }
            CMyBtnLabel& button = m_cells[static_cast<size_t>(VGD_CONNECTIONS * c + r)];
            button.Setup(kCellLeft + kCellPitch * r, kCellTop + kCellPitch * c, kCellSize,
                         kCellSize, 0, 0, 0, 1, scheme);
            // An excluded pair stays dead even with touch on, so it can never be assigned by a
            // press.
            button.SetEnabled(enable && cell != VGD_EXCLUDED);
        }
    }
    if (enable) {
        const int left = record < 0 ? store.CountCandidates() : store.CountRecordCandidates(record);
        // The prompt to choose makes sense only while at least one pair is left.
        ShowPrompt(left > 0);
    }
}

void CAppVGD::ClearValues() {
    ClearResultsView();
}

void CAppVGD::RefreshValues() {
    ShowResults(Shown::Stored);
}

// --- Choosing a vector group.

void CAppVGD::AssignVectorGroup(int primary, int secondary) {
    // The definition does not change under a run.
    if (theMeasStatus->IsBusy()) {
        return;
    }
    // The choice needs a stored record of this winding pair, because the clock to be assigned
    // comes from there and not from the pressed cell.
    const int index = theMeasDataVGD->FindRecord(g_nSecondWinding);
    if (index < 0) {
        return;
    }
    const int clock = theMeasDataVGD->GetRecord(index).clock;
    // With other results present the definition stays as it is and the user gets a message; the
    // remaining refusals below are silent.
    if (theMeasStatus->AnyDataPresent(kAllOtherData)) {
        CMsgDlg box(this);
        (void)box.ShowMsg(msgkind::kInformation, kTextOtherResults);
        return;
    }
    // A zig-zag primary is shown as possible, but the turns ratio cannot measure it against
    // what was found.
    if (primary == CONNECTION_Z || primary == CONNECTION_ZN || clock < 0 ||
        clock >= VGD_CLOCK_ARBITRARY) {
        return;
    }
    const CWindingPair pair = GetPairWindings(g_nSecondWinding);
    CDutData& dut = *theDutData;
    // Both connections and the clock are set before the broadcast, so that whoever handles it
    // reads the complete new definition. The clock goes to the second winding of the pair, since
    // it describes that winding against the first.
    dut.SetConnection(pair.First, primary);
    dut.SetConnection(pair.Second, secondary);
    dut.SetVectorGroup(pair.Second, clock);
    System()->Broadcast(WM_DUT_CHANGED, 1, static_cast<intptr_t>(pair.Second));
    (void)AutoSave();
}

// --- Touch actions.

void CAppVGD::OnLButtonDown(ui::Point p) {
    // Only the toggle depends on local control and an idle instrument. The base class gets the
    // touch in any case.
    if (!IsRemoteMode() && !theMeasStatus->IsBusy()) {
        (void)TouchSecondSide(*System(), p, m_secondSideToggle, kAppVGDToggleGrow);
    }
    CRatioAppDialog::OnLButtonDown(p);
}

void CAppVGD::OnCommand(int controlId, int code, ui::WindowId from) {
    const int k = controlId - vgd_ids::kFirstCell;
    // The cells are tested before the switch because their ids form a range. An id below the first
    // cell gives a negative k and falls through. Cell 7 yields the codes for primary 2 and
    // secondary 1.
    if (k >= 0 && k < kCells) {
        AssignVectorGroup(CMeasDataVGD::ConnectionCode(k % VGD_CONNECTIONS),
                          CMeasDataVGD::ConnectionCode(k / VGD_CONNECTIONS));
        return;
    }
    switch (controlId) {
        case vgd_ids::kVoltage:
        case vgd_ids::kFrequency:
        case vgd_ids::kVoltagePicture:
            PickVoltage();
            return;
        default:
            CRatioAppDialog::OnCommand(controlId, code, from);
            return;
    }
}

void CAppVGD::PickVoltage() {
    (void)PickTestVoltage(m_voltageCaption, m_voltageLabel);
}

// --- The family's display messages.

void CAppVGD::AfterBusyChanged() {
    // The toggle's visibility depends on the busy state, so it is worked out again at each change.
    UpdateSecondSideIcon();
}

void CAppVGD::OnNewTest(int /*kind*/) {
    SetStateStandby();
    ShowSettings();
    ShowResults(Shown::Stored);
}

void CAppVGD::OnDutChanged(uintptr_t what, intptr_t /*item*/) {
    // Only the settings and winding names are refreshed. AssignVectorGroup broadcasts with 1,
    // which is one of the two values handled here.
    if (what == 1 || what == 2) {
        ShowSettings();
    }
}

void CAppVGD::OnDataChanged(uintptr_t what, intptr_t /*item*/) {
    if (what == DATA_SETTINGS) {
        // Changed settings repaint the whole dialog, while a changed voltage needs no more than
        // its labels.
        Invalidate();
        ShowSettings();
    } else if (what == DATA_VOLTAGE) {
        ShowSettings();
    }
}

void CAppVGD::OnSecondWindingToggled() {
    // Names and results both depend on the chosen pair: the first call renames the matrix, the
    // second looks up the record of the new pair or clears the view if there is none.
    ShowSettings();
    ShowResults(Shown::Stored);
}
