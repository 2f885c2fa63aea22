/*
 * Runs the modal dialog that edits the enabled mark, description and position of temperature
 * sensors, one at a time, on a private copy of the owner's rows. Run checks the range, copies the
 * rows and opens the window; StepTo moves between sensors, and OK writes the rows back. Rows are
 * held under the slot that StoredSensorIndices gives for their index. The controls hold the shown
 * sensor's edits until StoreEntry takes them, so it must run before the index changes or the rows
 * go back. The chosen position has no member of its own: it is the name that is visible.
 */
#include "editors/dut/TempProbeDlg.h"

#include "editors/dut/DutFields.h"
#include "editors/dut/SensorRows.h"
#include "editors/dut/TempProbeIds.h"
#include "foundation/ui/ButtonBitmaps.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/DialogResult.h"
#include "foundation/ui/UiGlobals.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "platform/base/Format.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/gfx/Dc.h"
#include "shell/PageTabs.h"
#include "shell/popups/PopupButton.h"
#include "testrecord/SensorTable.h"

namespace {

constexpr uintptr_t kTimerLive = 100;
constexpr uint32_t kLivePeriodMs = 1000;

constexpr uint16_t kBitmapPrevious = 2254;
constexpr uint16_t kBitmapNext = 2255;

constexpr ui::Colorref kNameBackground = ui::Rgb(0, 0, 0);
// A spot's ring: three pixels of its colour between two dark lines, so that it shows on the
// picture and on the dialog's background alike.
constexpr int kRingRadius = 12;
// Drawn at radius 14 and 10, the dark lines border the coloured band, which covers 11 to 13.
constexpr ui::Colorref kRingEdge = ui::Rgb(40, 40, 50);

// A sensor position: the code it stores, its name, the touch spot that chooses it and the colour
// of its name and its ring. In the order a touch tests the spots; where two spots overlap, the
// later one wins. The template places names and spots, the spots on the picture's parts.
struct Position {
    // The codes are not the row numbers: the first row holds 2. Code 0 must stay unused, as it
    // stands for no position.
    int code;
    int nameId;
    int spotId;
    ui::Colorref color;
};
// The array's size is fixed by kPositions, so a row left out would still compile and leave an
// entry of zeros, whose code 0 means no position.
constexpr std::array<Position, CTempProbeDlg::kPositions> kPositionTable = {{
    {2, 23917, temp_probe_ids::kOilSpot, ui::Rgb(0, 255, 0)},
    {3, 23914, 23918, ui::Rgb(232, 0, 215)},
    {4, 23915, 23919, ui::Rgb(0, 255, 255)},
    {1, 23916, temp_probe_ids::kAmbientSpot, ui::Rgb(51, 102, 255)},
    {7, 23923, 23924, ui::Rgb(255, 255, 255)},
    {5, 23925, temp_probe_ids::kWindingSpot, ui::Rgb(255, 128, 128)},
    {6, 23927, 23928, ui::Rgb(160, 100, 255)},
}};

// The texts beside the picture, in the language font.
constexpr std::array<int, 6> kTexts = {temp_probe_ids::kEnabled,
                                       temp_probe_ids::kPositionLabel,
                                       temp_probe_ids::kTemperatureLabel,
                                       temp_probe_ids::kTemperature,
                                       temp_probe_ids::kDescriptionCaption,
                                       temp_probe_ids::kDescription};

}  // namespace

void CProbeSpot::OnPaint(ui::Dc& dc) {
    const ui::Rect area = ClientRect();
    const int x = (area.left + area.right) / 2;
    const int y = (area.top + area.bottom) / 2;
    // The box is 2r + 1 wide, 25 for radius 12, so that pixel x, y is its exact middle.
    const auto circle = [&](int r) { return ui::Rect{x - r, y - r, x + r + 1, y + r + 1}; };
    // Without the null brush the ellipses would be filled and hide the part of the picture they
    // mark.
    dc.SelectBrush(ui::Brush::Null());
    dc.SelectPen(ui::Pen{kRingEdge, 1});
    dc.Ellipse(circle(kRingRadius + 2));
    dc.Ellipse(circle(kRingRadius - 2));
    dc.SelectPen(ui::Pen{m_color, 3});
    dc.Ellipse(circle(kRingRadius));
}

bool CProbeSpot::OnEraseBackground(ui::Dc&) {
    // The picture beneath shows through the ring.
    return true;
}

CTempProbeDlg::CTempProbeDlg(ui::WindowSystem& system) : ui::Dialog(system, kDialogId) {
    Bind(temp_probe_ids::kOk, m_btnOk);
    Bind(temp_probe_ids::kCancel, m_btnCancel);
    Bind(temp_probe_ids::kPrevious, m_btnPrevious);
    Bind(temp_probe_ids::kNext, m_btnNext);
    Bind(temp_probe_ids::kEnabled, m_chkEnabled);
    Bind(temp_probe_ids::kDescription, m_edDescription);
    Bind(temp_probe_ids::kTemperature, m_stTemperature);
    Bind(temp_probe_ids::kSensorGroup, m_grpSensor);
    // Name, spot and table row share the index i; the touch test, the colouring and the visible
    // name all rely on that.
    for (size_t i = 0; i < kPositionTable.size(); ++i) {
        Bind(kPositionTable[i].nameId, m_stNames[i]);
        Bind(kPositionTable[i].spotId, m_stSpots[i]);
        m_stSpots[i].SetColor(kPositionTable[i].color);
    }
}

// False stands for a refused range as well as for a cancelled dialog. The range must be set before
// CopyFromOwner, which loops over it, and the sensor chosen before RunModal, whose OnInitDialog
// loads it.
bool CTempProbeDlg::Run(int index, int first, int last, ISensorRows& owner) {
    if (first < 0 || first > index || index > last || last >= kMaxSensors) {
        return false;
    }
    m_pOwner = &owner;
    m_nFirst = first;
    m_nLast = last;
    SelectSensor(index);
    CopyFromOwner();
    return RunModal() == IDOK;
}

void CTempProbeDlg::SelectSensor(int index) {
    m_nIndex = index;
    // A slot counts channels across groups: with eight channels to a group, slot 10 is group 1,
    // channel 2. An index outside the list makes at() throw.
    const int slot = StoredSensorIndices().at(static_cast<size_t>(index));
    m_nGroup = slot / PROBE_CHANNELS;
    m_nChannel = slot % PROBE_CHANNELS;
}

// Gives a reference into the dialog's copy, so assigning to it changes no row of the owner. Uses
// the same slot arithmetic as SelectSensor; the two must agree, or title and reading would belong
// to another sensor than the entry.
SensorEntry& CTempProbeDlg::Entry(int index) {
    const int slot = StoredSensorIndices().at(static_cast<size_t>(index));
    return m_entries.at(static_cast<size_t>(slot / PROBE_CHANNELS))
        .at(static_cast<size_t>(slot % PROBE_CHANNELS));
}

void CTempProbeDlg::CopyFromOwner() {
    for (int i = m_nFirst; i <= m_nLast; ++i) {
        Entry(i) = m_pOwner->GetSensorRow(i);
    }
}

// Takes the rows as they stand in the copy; edits still in the controls are missed unless
// StoreEntry has run.
void CTempProbeDlg::WriteBack() {
    for (int i = m_nFirst; i <= m_nLast; ++i) {
        m_pOwner->UpdateSensorRow(i, Entry(i));
    }
}

bool CTempProbeDlg::OnInitDialog() {
    SetPopupStyleBorder(*this);
    TranslateDialog(kDialogId, *this);
    // The translated group text serves as the format for the title. It must be read after the
    // translation and before LoadEntry, which replaces it with the finished title.
    m_strTitleFormat = m_grpSensor.Text();
    LayoutControls();
    LoadEntry();
    UpdateStepButtons();
    // At once, so that the reading does not wait for the first tick.
    ShowLiveTemperature();
    SetTimer(kTimerLive, kLivePeriodMs);
    // No focus on a control: the description field would open the keyboard at once. The paint
    // gives it to OK.
    return false;
}

void CTempProbeDlg::LayoutControls() {
    for (const int id : kTexts) {
        if (ui::Window* text = FindDescendant(id)) {
            text->SetFont(g_aFont20[1]);
        }
    }
    m_grpSensor.SetFont(g_aFont20[1]);
    // The group box goes to the bottom so that it does not cover the controls it surrounds.
    m_grpSensor.Lower();
    m_btnPrevious.Setup(20, 390, 85, 50, 1, 0, 0, 0, 0, 0, kBitmapPrevious, 2,
                        CMyButton::kMarginNotSet, CMyButton::kMarginNotSet, 0);
    m_btnNext.Setup(105, 390, 85, 50, 1, 0, 0, 0, 0, 0, kBitmapNext, 2, CMyButton::kMarginNotSet,
                    CMyButton::kMarginNotSet, 0);
    SetupPopupButton(m_btnOk, 240, 390, kBitmapOk);
    SetupPopupButton(m_btnCancel, 400, 390, kBitmapCancel);
    // The names above the picture, which they label.
    for (size_t i = 0; i < kPositionTable.size(); ++i) {
        // Raised in table order, a later spot lies over an earlier one, in step with the touch
        // test, where the later one wins.
        m_stSpots[i].Raise();
        m_stNames[i].SetFont(g_aFont16Bold[1]);
        m_stNames[i].Raise();
    }
}

void CTempProbeDlg::SetSensorTitle() {
    m_grpSensor.SetText(plat::Sprintf(m_strTitleFormat, FormatSensorNumber(m_nGroup, m_nChannel)));
}

void CTempProbeDlg::LoadEntry() {
    const SensorEntry& entry = Entry(m_nIndex);
    SetSensorTitle();
    // Any value but 0 counts as enabled; StoreEntry writes back plain 1 or 0.
    m_chkEnabled.SetCheck(entry.Act != 0 ? ui::CheckState::Checked : ui::CheckState::Unchecked);
    m_edDescription.SetText(entry.Description);
    ShowPositionMarker(entry.Position);
}

// Reads the controls into the entry of m_nIndex, so that index must still be the sensor on show.
void CTempProbeDlg::StoreEntry() {
    SensorEntry& entry = Entry(m_nIndex);
    entry.Act = m_chkEnabled.GetCheck() == ui::CheckState::Checked ? 1 : 0;
    entry.Description = m_edDescription.Text();
    entry.Position = GetSelectedPosition();
}

// Makes the name with this code visible and hides the others, which is also how the choice is
// remembered for GetSelectedPosition.
void CTempProbeDlg::ShowPositionMarker(int position) {
    // A code that names no position (0, or another value from an old file) shows no name.
    for (size_t i = 0; i < kPositionTable.size(); ++i) {
        m_stNames[i].SetVisible(kPositionTable[i].code == position);
    }
}

int CTempProbeDlg::GetSelectedPosition() const {
    for (size_t i = 0; i < kPositionTable.size(); ++i) {
        if (m_stNames[i].IsShown()) {
            return kPositionTable[i].code;
        }
    }
    return 0;
}

// With rows 6 to 13 and sensor 6 on show, Previous is disabled and Next enabled; with first equal
// to last both are disabled.
void CTempProbeDlg::UpdateStepButtons() {
    m_btnPrevious.SetEnabled(m_nIndex > m_nFirst);
    m_btnNext.SetEnabled(m_nIndex < m_nLast);
}

void CTempProbeDlg::ShowLiveTemperature() {
    // A reference, so the snapshot refreshes the object held by the measuring status, and the text
    // is then formatted from it.
    ProbeLive& live = theMeasStatus->GetProbe();
    theMeasSystem->SnapshotProbes(live);
    m_stTemperature.SetText(CProbeTable::FormatValue(live, m_nGroup, m_nChannel));
}

void CTempProbeDlg::OnTimer(uintptr_t) {
    ShowLiveTemperature();
}

void CTempProbeDlg::OnLButtonDown(ui::Point p) {
    // The spots report their areas in screen coordinates, so the touch is converted before the
    // comparison.
    const ui::Point screen = ClientToScreen(p);
    int chosen = 0;
    for (size_t i = 0; i < kPositionTable.size(); ++i) {
        // The whole rectangle of a spot counts, not just its ring.
        if (m_stSpots[i].ScreenRect().Contains(screen)) {
            chosen = kPositionTable[i].code;
        }
    }
    // A touch beside the spots keeps the position chosen before.
    if (chosen != 0) {
        ShowPositionMarker(chosen);
    }
}

ui::CtlColor CTempProbeDlg::OnCtlColor(ui::Dc& dc, ui::Window& control) {
    for (size_t i = 0; i < kPositionTable.size(); ++i) {
        // Names are recognised by address; other controls get the default result and keep their
        // usual colours.
        if (&control == &m_stNames[i]) {
            dc.SetTextColor(kPositionTable[i].color);
            return ui::CtlColor::Fill(kNameBackground);
        }
    }
    return {};
}

void CTempProbeDlg::OnCommand(int controlId, int code, ui::WindowId) {
    // Tested before the filter below, which lets nothing but clicks through.
    if (controlId == temp_probe_ids::kDescription && code == ui::notify::kEditSetFocus) {
        EditDescription();
        return;
    }
    if (code != ui::notify::kClicked) {
        return;
    }
    switch (controlId) {
        case temp_probe_ids::kOk:
            OnBnClickedOk();
            break;
        case temp_probe_ids::kCancel:
            OnBnClickedCancel(*this);
            break;
        case temp_probe_ids::kPrevious:
            OnBnClickedPrevious();
            break;
        case temp_probe_ids::kNext:
            OnBnClickedNext();
            break;
        case temp_probe_ids::kDescriptionCaption:
            EditDescription();
            break;
        default:
            break;
    }
}

void CTempProbeDlg::EditDescription() {
    // Away from the field first, so that the next touch on it opens the keyboard again.
    SetFocus();
    // The new text stays in the edit field until StoreEntry copies it on a step or on OK.
    EditTextByKeyboard(*this, m_edDescription, CKeyboardDlg::Mode::Line,
                       temp_probe_ids::kDescriptionCaption);
}

// The order matters: the shown sensor's edits enter the copy first, then the copy goes to the
// owner, and the dialog closes last.
void CTempProbeDlg::OnBnClickedOk() {
    StoreEntry();
    WriteBack();
    EndDialog(IDOK);
}

void CTempProbeDlg::OnBnClickedPrevious() {
    if (m_nIndex > m_nFirst) {
        StepTo(m_nIndex - 1);
    }
}

void CTempProbeDlg::OnBnClickedNext() {
    if (m_nIndex < m_nLast) {
        StepTo(m_nIndex + 1);
    }
}

// StoreEntry comes first because it files the controls under the current index; after SelectSensor
// it would overwrite the new sensor's entry with the old one's values. Callers keep the index
// within first and last.
void CTempProbeDlg::StepTo(int index) {
    StoreEntry();
    SelectSensor(index);
    LoadEntry();
    UpdateStepButtons();
    // The reading of the sensor now shown, not the one left.
    ShowLiveTemperature();
}

void CTempProbeDlg::OnPaint(ui::Dc& dc) {
    PaintTabbedDialog(dc, *this, m_btnOk);
}

void CTempProbeDlg::OnDestroy() {
    // Ends the timer started in OnInitDialog, whichever way the dialog was closed.
    KillTimer(kTimerLive);
}

bool RunTempProbeDialog(ui::WindowSystem& system, int index, int first, int last,
                        ISensorRows& owner) {
    // The dialog lives for this one modal call, so its pointer to the owner does not outlast the
    // reference passed in.
    CTempProbeDlg dialog(system);
    return dialog.Run(index, first, last, owner);
}
