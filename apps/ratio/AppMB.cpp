#include "apps/ratio/AppMB.h"

#include "foundation/ConnectionCodes.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/MeasDataMB.h"

CAppMB::CAppMB(ui::WindowSystem& system) : CRatioAppDialog(system, APP_MB) {
    Bind(kListId, m_list);
    Bind(kColumnTitlesId, m_columnTitles);
    Bind(kVoltagePictureId, m_voltagePicture);
    Bind(kVoltageId, m_voltageLabel);
    Bind(kFrequencyId, m_frequencyLabel);
    Bind(kVoltageCaptionId, m_voltageCaption);
    Bind(kThresholdCaptionId, m_thresholdCaption);
    Bind(kThresholdId, m_thresholdLabel);
    Bind(kTapPictureId, m_tapPicture);
    Bind(kTapLabelId, m_tapLabel);
    // The labels of a group run from the left leg to the right one; the readings of an
    // injection lie on the legs as the store's column map says.
    for (int j = 0; j < MB_INJECTIONS; ++j) {
        const auto jj = static_cast<size_t>(j);
        for (int leg = 0; leg < 3; ++leg) {
            const int k = MbPositionOfColumn(j, leg);
            Bind(kFirstNameId + 3 * j + leg, m_nameLabels[jj][static_cast<size_t>(leg)]);
            Bind(kFirstVoltageId + 3 * j + leg, m_voltageLabels[jj][static_cast<size_t>(k)]);
        }
        for (int k = 1; k < MB_POSITIONS; ++k) {
            Bind(kFirstPercentId + 2 * j + k - 1, m_percentLabels[jj][static_cast<size_t>(k - 1)]);
        }
        Bind(kFirstCurrentId + j, m_currentLabels[jj]);
        Bind(kFirstPictureId + j, m_injectionPictures[jj]);
        Bind(kFirstMarkerId + j, m_markers[jj]);
    }
    Bind(kNoticeId, m_notice);
}

CAppMB::~CAppMB() = default;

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
    if (!SidesHaveActualTaps()) {
        return ShowStartHint(START_NO_TAP);
    }
    if (!HasRoomFor(1)) {
        return ShowStartHint(START_NO_SPACE);
    }
    return ShowStartHint(START_READY);
}

bool CAppMB::IsStartReady() {
    return CRatioAppDialog::IsStartReady() && IsThreePhaseDut();
}
