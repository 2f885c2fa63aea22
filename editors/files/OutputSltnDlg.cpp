/*
 * Serves export and print with one dialog: the choices of the current mode are copied from the
 * user settings into check boxes and radio buttons, and OK copies them back. The mode picks the
 * title, the layout, the visible controls and the group of settings that is read and written. A
 * box's place in its array is the part or application number under which the settings keep it.
 * Between loading and OK the state lives in the controls alone, so leaving in another way changes
 * nothing.
 */
#include "editors/files/OutputSltnDlg.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "editors/files/OutputSltnIds.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/ButtonBitmaps.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/DialogResult.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/WindowSystem.h"
#include "shell/popups/PopupButton.h"
#include "testrecord/AppRegistry.h"
#include "testrecord/DataGlobals.h"

namespace {

// The order must follow the part numbers of the header, definition 0 and settings 1, since the
// index is passed to the settings as the part. The names used here are the control ids in
// output_sltn_ids, not those part numbers.
constexpr std::array<int, 2> kPartIds = {output_sltn_ids::kDefinitionPart,
                                         output_sltn_ids::kSettingsPart};
// By application id.
constexpr std::array<int, APP_COUNT> kAppIds =
    AppRegistryColumn<&CAppRegistration::nOutputCheckId>();

constexpr wchar_t kCaptionSeparator = L'¤';

// The wParam of WM_USERSETTINGS_CHANGED: the export and print choices.
constexpr uintptr_t kOutputChoicesChanged = 2;

constexpr int kRowHeight = 38;
constexpr int kScreenHeight = 480;

// Where the dialog stands and how wide the applications' group is, by mode.
struct ModeLayout {
    // In print mode the group also encloses the two radio buttons for the number of measurements:
    // it runs from 202 to 704 and they from 502 to 702. In export mode it ends at 504, and the
    // target and file buttons stand to its right from 524.
    int x;
    int width;
    int measurementsWidth;
    int okX;
};
constexpr ModeLayout kExportLayout{36, 727, 302, 407};
constexpr ModeLayout kPrintLayout{38, 724, 502, 404};

ui::CheckState CheckOf(bool on) {
    return on ? ui::CheckState::Checked : ui::CheckState::Unchecked;
}

bool IsChecked(const ui::Button& button) {
    return button.GetCheck() == ui::CheckState::Checked;
}

// The pair of radio buttons, the first checked when `first`.
void SetPair(ui::Button& first, ui::Button& second, bool on) {
    // Both buttons are set, so one of the two is checked whatever their state was before.
    first.SetCheck(CheckOf(on));
    second.SetCheck(CheckOf(!on));
}

void PlaceRow(ui::Button& button, int x, int y, int width) {
    button.Move({x, y, x + width, y + kRowHeight});
    button.SetFont(g_aFont20[1]);
}

}  // namespace

COutputSltnDlg::COutputSltnDlg(ui::WindowSystem& system) : ui::Dialog(system, kDialogId) {
    Bind(output_sltn_ids::kOk, m_btnOk);
    Bind(output_sltn_ids::kCancel, m_btnCancel);
    Bind(output_sltn_ids::kSettingsGroup, m_grpSettings);
    Bind(output_sltn_ids::kMeasurementsGroup, m_grpMeasurements);
    for (size_t i = 0; i < kPartIds.size(); ++i) {
        Bind(kPartIds[i], m_chkParts[i]);
    }
    for (size_t i = 0; i < kAppIds.size(); ++i) {
        Bind(kAppIds[i], m_chkApps[i]);
    }
    Bind(output_sltn_ids::kUsb, m_rbUsb);
    Bind(output_sltn_ids::kInternal, m_rbInternal);
    Bind(output_sltn_ids::kAllFiles, m_rbAllFiles);
    Bind(output_sltn_ids::kActualFile, m_rbActualFile);
    Bind(output_sltn_ids::kAllMeas, m_rbAllMeas);
    Bind(output_sltn_ids::kLastMeas, m_rbLastMeas);
    // The result 0 is not IDOK, so Run gives false and StoreChoices is not reached.
    OnMessage(WM_REMOTE_MODE_CHANGED, [this](const ui::Message&) {
        EndDialog(0);
        return intptr_t{0};
    });
}

bool COutputSltnDlg::Run(OutputMode mode) {
    // Set before the modal loop starts, because OnInitDialog already lays out and loads by mode.
    m_mode = mode;
    return RunModal() == IDOK;
}

bool COutputSltnDlg::OnInitDialog() {
    SetPopupStyleBorder(*this);
    TranslateDialog(kDialogId, *this);
    // The captions are split after the translation, which works on the whole texts, and the
    // enabling comes last because it reads the boxes that LoadChoices has set.
    SplitCaptions();
    LayoutControls();
    LoadChoices();
    UpdateEnabling();
    return false;
}

void COutputSltnDlg::SplitCaptions() {
    const bool print = m_mode == OutputMode::Print;
    // Each of these texts holds two variants: a title "A¤B" becomes "A" for an export and "B" for
    // a print. The chosen half replaces the whole text, so this can run only once on the same
    // texts.
    SetText(GetToken(Text(), print ? 1 : 0, kCaptionSeparator));
    // The automated resistance test walks taps, the others repeat measurements.
    const int part = theSetupData->GetAutoMode() != 0 ? 0 : 1;
    m_rbAllMeas.SetText(GetToken(m_rbAllMeas.Text(), part, kCaptionSeparator));
    m_rbLastMeas.SetText(GetToken(m_rbLastMeas.Text(), part, kCaptionSeparator));
}

void COutputSltnDlg::LayoutControls() {
    const bool exporting = m_mode == OutputMode::Export;
    const ModeLayout& layout = exporting ? kExportLayout : kPrintLayout;
    // The dialog grows by one row per application and is centred on the screen's height. With five
    // applications, for example, the group is 225 high, the dialog 330, and its top lies at (480 -
    // 330) / 2 = 75.
    const int groupHeight = kRowHeight * APP_COUNT + 35;
    const int height = kRowHeight * APP_COUNT + 140;
    const int y = (kScreenHeight - height) / 2;
    Move({layout.x, y, layout.x + layout.width, y + height});

    m_grpSettings.Move({20, 35, 20 + 162, 35 + groupHeight});
    m_grpMeasurements.Move({202, 35, 202 + layout.measurementsWidth, 35 + groupHeight});
    for (ui::Button* group : {&m_grpSettings, &m_grpMeasurements}) {
        group->SetFont(g_aFont20[1]);
        // The frames go behind the boxes and buttons that lie inside them, so as not to cover
        // them.
        group->Lower();
    }
    for (size_t i = 0; i < m_chkParts.size(); ++i) {
        PlaceRow(m_chkParts[i], 40, 65 + kRowHeight * static_cast<int>(i), 140);
    }
    for (size_t i = 0; i < m_chkApps.size(); ++i) {
        PlaceRow(m_chkApps[i], 222, 65 + kRowHeight * static_cast<int>(i), 280);
    }
    PlaceRow(m_rbAllMeas, 502, 65, 200);
    PlaceRow(m_rbLastMeas, 502, 103, 200);
    PlaceRow(m_rbUsb, 524, 50, 200);
    PlaceRow(m_rbInternal, 524, 88, 200);
    // The last radio button is level with the last application's row: 65 + 38 * (APP_COUNT - 1)
    // equals groupHeight - 8. The other stands one row higher.
    PlaceRow(m_rbAllFiles, 524, groupHeight - 46, 200);
    PlaceRow(m_rbActualFile, 524, groupHeight - 8, 200);

    // The settings have no printed form.
    m_chkParts[kSettingsPart].SetVisible(exporting);
    for (ui::Button* radio : {&m_rbUsb, &m_rbInternal, &m_rbAllFiles, &m_rbActualFile}) {
        radio->SetVisible(exporting);
    }
    m_rbAllMeas.SetVisible(!exporting);
    m_rbLastMeas.SetVisible(!exporting);

    const int buttonsY = ClientRect().Height() - 60;
    SetupPopupButton(m_btnCancel, layout.okX + 160, buttonsY, kBitmapCancel);
    SetupPopupButton(m_btnOk, layout.okX, buttonsY, kBitmapOk);
}

void COutputSltnDlg::LoadChoices() {
    const CUserSettings& settings = *theUserSettings;
    const bool exporting = m_mode == OutputMode::Export;
    for (size_t i = 0; i < m_chkParts.size(); ++i) {
        const int part = static_cast<int>(i);
        m_chkParts[i].SetCheck(
            CheckOf(exporting ? settings.GetExportSet(part) : settings.GetPrintSet(part)));
    }
    for (size_t i = 0; i < m_chkApps.size(); ++i) {
        const int app = static_cast<int>(i);
        m_chkApps[i].SetCheck(
            CheckOf(exporting ? settings.GetExportMeas(app) : settings.GetPrintMeas(app)));
    }
    // The radio buttons of the other mode are left unset; they are hidden, and StoreChoices does
    // not read them.
    if (exporting) {
        SetPair(m_rbUsb, m_rbInternal, settings.GetExportUSB());
        SetPair(m_rbAllFiles, m_rbActualFile, settings.GetExportAll());
    } else {
        SetPair(m_rbAllMeas, m_rbLastMeas, settings.GetPrintAllMeas());
    }
}

void COutputSltnDlg::UpdateEnabling() {
    if (m_mode == OutputMode::Print) {
        bool any = false;
        for (const ui::Button& app : m_chkApps) {
            any = any || IsChecked(app);
        }
        // Only the enabling changes here: the checked choice stays and is stored by OK even while
        // disabled.
        m_rbAllMeas.SetEnabled(any);
        m_rbLastMeas.SetEnabled(any);
        return;
    }
    const bool tapChanger = IsChecked(m_chkApps[APP_TC]);
    if (tapChanger) {
        // The choice moves to the current file before "All Files" is disabled, so the disabled
        // button is never left checked. Unticking the tap changer enables it again but does not
        // bring the earlier choice back. As this also runs after loading, a stored pair of tap
        // changer and all files is corrected on opening.
        SetPair(m_rbAllFiles, m_rbActualFile, false);
    }
    m_rbAllFiles.SetEnabled(!tapChanger);
}

void COutputSltnDlg::StoreChoices() {
    CUserSettings& settings = *theUserSettings;
    const bool exporting = m_mode == OutputMode::Export;
    // For a print the hidden settings box takes part too and returns the value that LoadChoices
    // gave it.
    for (size_t i = 0; i < m_chkParts.size(); ++i) {
        const int part = static_cast<int>(i);
        const bool on = IsChecked(m_chkParts[i]);
        exporting ? settings.SetExportSet(part, on) : settings.SetPrintSet(part, on);
    }
    for (size_t i = 0; i < m_chkApps.size(); ++i) {
        const int app = static_cast<int>(i);
        const bool on = IsChecked(m_chkApps[i]);
        exporting ? settings.SetExportMeas(app, on) : settings.SetPrintMeas(app, on);
    }
    if (exporting) {
        settings.SetExportUSB(IsChecked(m_rbUsb));
        settings.SetExportAll(IsChecked(m_rbAllFiles));
    } else {
        settings.SetPrintAllMeas(IsChecked(m_rbAllMeas));
    }
}

void COutputSltnDlg::OnCommand(int controlId, int code, ui::WindowId) {
    if (code != ui::notify::kClicked) {
        return;
    }
    if (controlId == output_sltn_ids::kOk) {
        StoreChoices();
        // Sent after the choices are stored, so a window that reads the settings on this message
        // finds the new ones.
        System()->Broadcast(WM_USERSETTINGS_CHANGED, kOutputChoicesChanged, 0);
        EndDialog(IDOK);
    } else if (controlId == output_sltn_ids::kCancel) {
        // Only the application boxes influence what is enabled, so taps on the parts and radio
        // buttons need no handling here.
        OnBnClickedCancel(*this);
    } else if (std::find(kAppIds.begin(), kAppIds.end(), controlId) != kAppIds.end()) {
        UpdateEnabling();
    }
}

void COutputSltnDlg::OnPaint(ui::Dc& dc) {
    DrawCaptionBar(dc, *this);
}
