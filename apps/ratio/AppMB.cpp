/*
 * Sets up the dialog of one ratio application: its constant row in the application family, the
 * binding of its controls to their ids, and its own checks before a start. The constructor hands
 * the row to CRatioAppDialog, binds the controls, and registers IsThreePhaseDut as a further need
 * for Start. CheckStartConditions looks at the test object, the actual taps and the free space in
 * turn, and the first check that fails decides the code and the hint.
 */
#include "apps/ratio/AppMB.h"

#include "apps/ratio/AppMBIds.h"
#include "foundation/ConnectionCodes.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/MeasSystem.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataMB.h"

namespace {

constexpr AppKeyRow kMBKeys{
    .pfnRecordsByKey = KeyRecordsUnlessAutomatic<&CSetupData::GetAutoRecordingMB>,
    .errorDisables = {1, 2},
    .remote = {},
};

constexpr CAppFamilyMember kMBRow =
    RatioFamilyRow(APP_MB, resources::kMBFrame, {StoreCount<theMeasDataMB>, MB_RECORD_COUNT},
                   kCommonExtras | FM_NEXT_STEP | FM_TAP_CHANGED, kMBKeys);

}  // namespace

const CAppFamilyMember& CAppMB::FamilyRow() {
    return kMBRow;
}

CAppMB::CAppMB(ui::WindowSystem& system) : CRatioAppDialog(system, FamilyRow()) {
    Bind(mb_ids::kList, m_list);
    Bind(mb_ids::kColumnTitles, m_columnTitles);
    Bind(mb_ids::kVoltagePicture, m_voltagePicture);
    Bind(mb_ids::kVoltage, m_voltageLabel);
    Bind(mb_ids::kFrequency, m_frequencyLabel);
    Bind(mb_ids::kVoltageCaption, m_voltageCaption);
    Bind(mb_ids::kThresholdCaption, m_thresholdCaption);
    Bind(mb_ids::kThreshold, m_thresholdLabel);
    Bind(mb_ids::kTapPicture, m_tapPicture);
    Bind(mb_ids::kTapLabel, m_tapLabel);
    // The labels of a group run from the left leg to the right one; the readings of an
    // injection lie on the legs as the store's column map says.
    for (int j = 0; j < MB_INJECTIONS; ++j) {
        const auto jj = static_cast<size_t>(j);
        for (int leg = 0; leg < 3; ++leg) {
            // The ids follow the legs on the screen, while the voltage labels are stored by
            // position, so that a reading finds its label by its index in the store. The map must
            // give each leg of an injection a different position, or one label would be bound
            // twice.
            const int k = MbPositionOfColumn(j, leg);
            Bind(mb_ids::kFirstName + 3 * j + leg, m_nameLabels[jj][static_cast<size_t>(leg)]);
            Bind(mb_ids::kFirstVoltage + 3 * j + leg, m_voltageLabels[jj][static_cast<size_t>(k)]);
        }
        // Position 0 has no percent label, hence the k - 1. For j = 1 and k = 2 the id is
        // kFirstPercent + 3 and the label is [1][1]; the step of 2 leaves room for two labels per
        // injection.
        for (int k = 1; k < MB_POSITIONS; ++k) {
            Bind(mb_ids::kFirstPercent + 2 * j + k - 1,
                 m_percentLabels[jj][static_cast<size_t>(k - 1)]);
        }
        Bind(mb_ids::kFirstCurrent + j, m_currentLabels[jj]);
        Bind(mb_ids::kFirstPicture + j, m_injectionPictures[jj]);
        Bind(mb_ids::kFirstMarker + j, m_markers[jj]);
    }
    Bind(mb_ids::kNotice, m_notice);
    // Start needs the three-phase connection besides a ready start check.
    NeedsForStart(&CAppMB::IsThreePhaseDut);
}

CAppMB::~CAppMB() = default;

// Only the connection of winding 0 is looked at; any code other than D, Y or YN gives false.
bool CAppMB::IsThreePhaseDut() {
    const int connection = theDutData->GetConnection(0);
    return connection == CONNECTION_D || connection == CONNECTION_Y || connection == CONNECTION_YN;
}

int CAppMB::CheckStartConditions() {
    const CDutData& dut = *theDutData;
    if (dut.IsThreePhaseArbitrary(0) || dut.IsSinglePhase(0) || dut.IsCtPt(0) ||
        dut.GetArbitraryPhase(1) || dut.GetArbitraryPhase(2)) {
        return ShowStartHint(START_NOT_AVAILABLE);
    }
    // Called without a filter, so both windings of the shown pair need an actual tap if they have
    // a tap changer.
    if (!SidesHaveActualTaps()) {
        return ShowStartHint(START_NO_TAP);
    }
    if (!HasRoomFor(1)) {
        return ShowStartHint(START_NO_SPACE);
    }
    return ShowStartHint(START_READY);
}
