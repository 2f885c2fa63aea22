#include "apps/ratio/AppTR.h"

#include "foundation/FoundationGlobals.h"
#include "testrecord/MeasDataTR.h"
#include "testrecord/WindingPair.h"

CAppTR::CAppTR(ui::WindowSystem& system)
    : CWindingPairDialog(system, APP_TR, {kListId, kColumnTitlesId, kCoverId}, ListTable(),
                         MakeListStore()) {
    // The graphic view.
    Bind(kRecordingId, m_recordingLabel);
    Bind(kVoltagePictureId, m_voltagePicture);
    Bind(kVoltageId, m_voltageLabel);
    Bind(kFrequencyId, m_frequencyLabel);
    Bind(kVoltageCaptionId, m_voltageCaption);
    for (size_t w = 0; w < m_tapPictures.size(); ++w) {
        Bind(kTapPictureIds[w], m_tapPictures[w]);
        Bind(kTapLabelId + static_cast<int>(w), m_tapLabels[w]);
    }
    Bind(kSecondSideId, m_secondSideToggle);
    for (size_t i = 0; i < m_markers.size(); ++i) {
        Bind(kMarkerId + static_cast<int>(i), m_markers[i]);
    }
    for (size_t i = 0; i < m_ratedVoltageLabels.size(); ++i) {
        Bind(kRatedVoltageId + static_cast<int>(i), m_ratedVoltageLabels[i]);
    }
    Bind(kArbitraryPictureId, m_arbitraryPicture);
    for (size_t c = 0; c < kValueColumns; ++c) {
        Bind(kHeadingId + static_cast<int>(c), m_headings[c]);
        for (size_t p = 0; p < 3; ++p) {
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
    if (!HasRoomFor(TR_PHASES)) {
        return ShowStartHint(START_NO_SPACE);
    }
    return ShowStartHint(START_READY);
}
