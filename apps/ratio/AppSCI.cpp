/*
 * Builds the short-circuit impedance dialog and decides what its start hint says. The constructor
 * hands the base class the family row, list ids, column table and list store, then ties each
 * control member to its id. The start check reads the open-winding flag, which the run code sets
 * when it rejects a result and clears at the next start.
 */
#include "apps/ratio/AppSCI.h"

#include "apps/ratio/AppSCIIds.h"
#include "foundation/LangText.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/MeasSystem.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"

namespace {

constexpr unsigned kTextSecondSideOpen = 3627;

}  // namespace

namespace {

constexpr AppKeyRow kSCIKeys{
    .pfnRecordsByKey = KeyRecordsUnlessAutomatic<&CSetupData::GetAutoRecordingSCI>,
    .key1Needs = Key1Needs::RatioPair,
    .nextStepDisables = {1},
    .remote = kStopOnlyRemote,
};

constexpr CAppFamilyMember kSCIRow = RatioFamilyRow(
    APP_SCI, resources::kSCIFrame, {StoreCount<theMeasDataSCI>, SCI_RECORD_COUNT},
    kCommonExtras | FM_NEXT_STEP | FM_TAP_CHANGED | FM_SECOND_WINDING_TOGGLED, kSCIKeys);

}  // namespace

const CAppFamilyMember& CAppSCI::FamilyRow() {
    return kSCIRow;
}

CAppSCI::CAppSCI(ui::WindowSystem& system)
    : CWindingPairDialog(system, FamilyRow(),
                         {sci_ids::kList, sci_ids::kColumnTitles, sci_ids::kCover}, ListTable(),
                         MakeListStore()) {
    // The graphic view.
    Bind(sci_ids::kPickerPicture, m_pickerPicture);
    Bind(sci_ids::kVoltage, m_voltageLabel);
    Bind(sci_ids::kCurrent, m_currentLabel);
    Bind(sci_ids::kFrequency, m_frequencyLabel);
    Bind(sci_ids::kVoltageAnchor, m_voltageAnchor);
    Bind(sci_ids::kCurrentAnchor, m_currentAnchor);
    Bind(sci_ids::kRecording, m_recordingLabel);
    for (size_t w = 0; w < m_tapPictures.size(); ++w) {
        Bind(sci_ids::kTapPictures[w], m_tapPictures[w]);
        Bind(sci_ids::kTapLabels[w], m_tapLabels[w]);
    }
    Bind(sci_ids::kSecondSideToggle, m_secondSideToggle);
    for (size_t i = 0; i < m_ratedVoltageLabels.size(); ++i) {
        Bind(sci_ids::kRatedVoltages[i], m_ratedVoltageLabels[i]);
        Bind(sci_ids::kRatedCurrents[i], m_ratedCurrentLabels[i]);
    }
    for (size_t c = 0; c < kResultColumns; ++c) {
        // One index serves both arrays, so kColumnIds must keep the order of ResultColumn. The ids
        // do not simply count up: column 4, the frequency, has heading 19039 but first row 19038.
        Bind(kColumnIds[c].nHeading, m_headings[c]);
        for (size_t p = 0; p < 3; ++p) {
            Bind(kColumnIds[c].rows[p], m_valueLabels[c][p]);
        }
    }
}

CAppSCI::~CAppSCI() = default;

// The first failing check wins: a missing tap hides a full store, and either hides the
// open-winding text. StoreRecord calls this right after setting m_bSecondSideOpen, so the hint
// changes without another start.
int CAppSCI::CheckStartConditions() {
    if (!SidesHaveActualTaps()) {
        return ShowStartHint(START_NO_TAP);
    }
    if (!HasRoomFor(1)) {
        return ShowStartHint(START_NO_SPACE);
    }
    return m_bSecondSideOpen ? ShowStartHint(START_READY, LoadLangString(kTextSecondSideOpen))
                             : ShowStartHint(START_READY);
}
