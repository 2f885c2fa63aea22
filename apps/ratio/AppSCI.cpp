#include "apps/ratio/AppSCI.h"

#include "foundation/LangText.h"

namespace {

constexpr unsigned kTextSecondSideOpen = 3627;

}  // namespace

CAppSCI::CAppSCI(ui::WindowSystem& system)
    : CWindingPairDialog(system, APP_SCI, {kListId, kColumnTitlesId, kCoverId}, ListTable(),
                         MakeListStore()) {
    // The graphic view.
    Bind(kPickerPictureId, m_pickerPicture);
    Bind(kVoltageId, m_voltageLabel);
    Bind(kCurrentId, m_currentLabel);
    Bind(kFrequencyId, m_frequencyLabel);
    Bind(kVoltageAnchorId, m_voltageAnchor);
    Bind(kCurrentAnchorId, m_currentAnchor);
    Bind(kRecordingId, m_recordingLabel);
    for (size_t w = 0; w < m_tapPictures.size(); ++w) {
        Bind(kTapPictureIds[w], m_tapPictures[w]);
        Bind(kTapLabelIds[w], m_tapLabels[w]);
    }
    Bind(kSecondSideId, m_secondSideToggle);
    for (size_t i = 0; i < m_ratedVoltageLabels.size(); ++i) {
        Bind(kRatedVoltageIds[i], m_ratedVoltageLabels[i]);
        Bind(kRatedCurrentIds[i], m_ratedCurrentLabels[i]);
    }
    for (size_t c = 0; c < kResultColumns; ++c) {
        Bind(kColumnIds[c].nHeading, m_headings[c]);
        for (size_t p = 0; p < 3; ++p) {
            Bind(kColumnIds[c].rows[p], m_valueLabels[c][p]);
        }
    }
}

CAppSCI::~CAppSCI() = default;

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
