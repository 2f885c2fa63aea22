/*
 * Ties the turns ratio dialog into the application family and decides whether a run may start. A
 * constant row describes its frame, record count, messages and key behaviour, and the constructor
 * hands that row, the list table and a new list store to the base class before binding the
 * controls of the graphic view. The start check then relies on the actual taps and the room left
 * in the store.
 */
#include "apps/ratio/AppTR.h"

#include "apps/ratio/AppTRIds.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/MeasSystem.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataTR.h"
#include "testrecord/WindingPair.h"

namespace {

constexpr AppKeyRow kTRKeys{
    .pfnRecordsByKey = KeyRecordsUnlessAutomatic<&CSetupData::GetAutoRecordingTR>,
    .key1Needs = Key1Needs::RatioPair,
    .nextStepDisables = {1},
    .errorDisables = {1, 2},
};

constexpr CAppFamilyMember kTRRow = RatioFamilyRow(
    APP_TR, resources::kTRFrame, {StoreCount<theMeasDataTR>, TR_RECORD_COUNT},
    kCommonExtras | FM_NEXT_STEP | FM_TAP_CHANGED | FM_SECOND_WINDING_TOGGLED, kTRKeys);

}  // namespace

const CAppFamilyMember& CAppTR::FamilyRow() {
    return kTRRow;
}

// ListTable and MakeListStore are static, so they can be called here before this object's members
// exist.
CAppTR::CAppTR(ui::WindowSystem& system)
    : CWindingPairDialog(system, FamilyRow(),
                         {tr_ids::kList, tr_ids::kColumnTitles, tr_ids::kCover}, ListTable(),
                         MakeListStore()) {
    // The graphic view.
    Bind(tr_ids::kRecording, m_recordingLabel);
    Bind(tr_ids::kVoltagePicture, m_voltagePicture);
    Bind(tr_ids::kVoltage, m_voltageLabel);
    Bind(tr_ids::kFrequency, m_frequencyLabel);
    Bind(tr_ids::kVoltageCaption, m_voltageCaption);
    for (size_t w = 0; w < m_tapPictures.size(); ++w) {
        Bind(tr_ids::kTapPictures[w], m_tapPictures[w]);
        Bind(tr_ids::kTapLabel + static_cast<int>(w), m_tapLabels[w]);
    }
    Bind(tr_ids::kSecondSideToggle, m_secondSideToggle);
    for (size_t i = 0; i < m_markers.size(); ++i) {
        Bind(tr_ids::kFirstMarker + static_cast<int>(i), m_markers[i]);
    }
    for (size_t i = 0; i < m_ratedVoltageLabels.size(); ++i) {
        Bind(tr_ids::kFirstRatedVoltage + static_cast<int>(i), m_ratedVoltageLabels[i]);
    }
    Bind(tr_ids::kArbitraryPicture, m_arbitraryPicture);
    for (size_t c = 0; c < kValueColumns; ++c) {
        Bind(tr_ids::kHeading + static_cast<int>(c), m_headings[c]);
        for (size_t p = 0; p < 3; ++p) {
            // Labels of a column have consecutive ids: the deviation column starts at 13031, so
            // its phase index 2 is 13033.
            Bind(kValueColumnIds[c] + static_cast<int>(p), m_valueLabels[c][p]);
        }
    }
}

CAppTR::~CAppTR() = default;

int CAppTR::SecondSideWinding() {
    return GetPairWindings(g_nSecondWinding).Second;
}

int CAppTR::CheckStartConditions() {
    if (!SidesHaveActualTaps()) {
        return ShowStartHint(START_NO_TAP);
    }
    // Room is asked for a full three-phase result, even if the run will yield a single phase.
    // Missing taps are reported before missing space.
    if (!HasRoomFor(TR_PHASES)) {
        return ShowStartHint(START_NO_SPACE);
    }
    return ShowStartHint(START_READY);
}
