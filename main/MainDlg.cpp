#include "main/MainDlg.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "apps/family/AppKeys.h"
#include "apps/family/DialogServices.h"
#include "editors/files/FileMgr.h"
#include "editors/files/LangUpdateDlg.h"
#include "foundation/BoardServices.h"
#include "foundation/LangTable.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/TimerGrid.h"
#include "foundation/ui/UiGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/InstrumentGlobals.h"
#include "instrument/MeasStatus.h"
#include "main/AppDialogs.h"
#include "main/MainDlgIds.h"
#include "main/ServiceFiles.h"
#include "platform/base/DataRoot.h"
#include "platform/devices/Sound.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/WindowSystem.h"
#include "platform/ui/gfx/Dc.h"
#include "platform/ui/gfx/Pen.h"
#include "shell/ProgramState.h"
#include "shell/StartupWarnDlg.h"
#include "shell/service/DbgDlg.h"
#include "testrecord/AppRegistry.h"
#include "testrecord/DataGlobals.h"

CMainDlg* g_pMainDlg = nullptr;

namespace {

constexpr uint16_t kDefinitionBitmap = 2217;
constexpr uint16_t kScrollUpBitmap = 2242;
constexpr uint16_t kScrollDownBitmap = 2243;

constexpr ui::Colorref kTopBarGrey = ui::Rgb(189, 192, 197);
constexpr ui::Colorref kColumnBlue = ui::Rgb(137, 137, 158);
constexpr ui::Colorref kLinePen = ui::Rgb(100, 100, 100);
constexpr ui::Colorref kYellow = ui::Rgb(255, 255, 0);

constexpr uintptr_t kMainTimer = 100;
constexpr uint32_t kMainTimerMs = 100;

constexpr int kMargin = CMyButton::kMarginNotSet;

}  // namespace

CMainDlg::CMainDlg(ui::WindowSystem& system) : ui::Dialog(system, main_ids::kDialog) {
    for (int app = 0; app < APP_COUNT; ++app) {
        Bind(main_ids::kAppButtons.at(static_cast<size_t>(app)),
             m_btnApp[static_cast<size_t>(app)]);
    }
    Bind(main_ids::kDefinitionButton, m_btnTop[0]);
    for (size_t i = 0; i < main_ids::kWindingButtons.size(); ++i) {
        Bind(main_ids::kWindingButtons[i], m_btnTop[i + 1]);
    }
    for (int key = 1; key <= kSoftKeys; ++key) {
        Bind(main_ids::SoftKeyId(key), SoftKey(key));
    }
    Bind(main_ids::kDefinitionLabel, m_stDefinition);
    Bind(main_ids::kDefinitionPicture, m_stDefinitionPicture);
    Bind(main_ids::kTestNameLabel, m_stTestName);
    Bind(main_ids::kClockLabel, m_stClock);
    Bind(main_ids::kScrollUpButton, m_btnScrollUp);
    Bind(main_ids::kScrollDownButton, m_btnScrollDown);
    Bind(main_ids::kFiller, m_btnFiller);
    Bind(main_ids::kRamLabel, m_stRam);
    Bind(main_ids::kStorageLabel, m_stStorage);

    if (const auto sound = plat::TheDataRoot().Resolve(GetModuleFolder() + L"\\Testing.wav")) {
        m_warningSound = *sound;
    }
    plat::TheSound().Stop();
    RouteMessages();
}

CMainDlg::~CMainDlg() = default;

CAppDialog* CMainDlg::GetAppDialog(int app) const {
    return IsAppId(app) && m_pApps != nullptr ? &m_pApps->ByApp(app) : nullptr;
}

bool CMainDlg::IsRemoteMode() {
    return ::IsRemoteMode();
}

bool CMainDlg::OnInitDialog() {
    TranslateDialog(main_ids::kDialog, *this);
    for (int key = 1; key <= kSoftKeys; ++key) {
        std::vector<std::wstring>& captions = m_astrCaptions[static_cast<size_t>(key - 1)];
        captions.assign(6, std::wstring());
        (void)SplitText(SoftKey(key).Text(), captions, L'¤');
    }

    m_pStartupWarn = std::make_unique<CStartupWarnDlg>(*System());
    if (m_pStartupWarn->Create(nullptr).ok()) {
        m_pStartupWarn->Invalidate();
        m_pStartupWarn->OnGoing([this] { OnStartupWarningGoes(); });
    }
    CreateAppDialogs();

    theFileMgr->MoveXmlToTestFolder();
    theFileMgr->PurgeHistory();
    theFileMgr->RotateLogs();
    CreateServiceWindow();

    Layout();
    ShowMemoryIndicator();
    UpdateAppButtons();
    RedrawWindingButtons();
    UpdateDutButtons();
    UpdateSoftKeys();

    SelectApp(APP_RES);
    LayoutAppButtons();
    UpdateFileLocalKey();

    if (!theLangTable->GetOldFiles().empty()) {
        System()->Broadcast(WM_LANGUAGE_UPDATE);
    }
    SetGridTimer(*this, kMainTimer, kMainTimerMs);
    return true;
}

void CMainDlg::OnLanguageUpdate(const ui::Message&) {
    CLangUpdateDlg update(*System());
    (void)update.RunModal();
}

void CMainDlg::OnFirstShown() {
    if (m_pStartupWarn != nullptr && m_pStartupWarn->IsVisible()) {
        m_pStartupWarn->Raise();
    }
}

void CMainDlg::CreateAppDialogs() {
    m_pApps = ::CreateAppDialogs(*System());
    if (!m_pApps->CreateWindows(*this).ok()) {
        m_pApps->DestroyWindows();
        m_pApps.reset();
        return;
    }
    for (CAppDialog* dialog : m_pApps->InRegistrationOrder()) {
        m_registered.push_back(dialog->Id());
        dialog->SetAutoSave([] { return theFileMgr->SaveTestRec(); });
    }
}

void CMainDlg::OnDestroy() {
    KillTimer(kMainTimer);
    EndCurrentBanner();
    if (m_pStartupWarn != nullptr) {
        m_pStartupWarn->Destroy();
        m_pStartupWarn.reset();
    }
    m_registered.clear();
    DestroyServiceWindow();
    if (m_pApps != nullptr) {
        m_pApps->DestroyWindows();
        m_pApps.reset();
    }
}

void CMainDlg::Layout() {
    m_stDefinition.Move({0, 7, 97, 29});
    m_stDefinition.SetFont(g_aFont16[1]);
    m_stDefinitionPicture.SetPos({60, 31});
    // The host's free memory and storage run some digits longer than the board's: the small
    // face keeps the unit in view.
    m_stRam.Move({0, 5, 97, 27});
    m_stRam.SetFont(g_aFont10[0]);
    m_stStorage.Move({0, 27, 97, 49});
    m_stStorage.SetFont(g_aFont10[0]);
    // The name and the clock take the whole width of the column's top, left of which the
    // definition button ends: a long name needs every pixel of it.
    m_stTestName.Move({680, 3, 800, 25});
    m_stTestName.SetFont(g_aFont16[0]);
    m_stClock.Move({680, 25, 800, 47});
    m_stClock.SetFont(g_aFont16[1]);

    for (size_t i = 0; i < main_ids::kWindingButtons.size(); ++i) {
        m_btnTop[i + 1].Setup(97 + 97 * static_cast<int>(i), 0, 98, 50, 0, 1, 0, 0, 0, 0,
                              m_btnTop[i + 1].BitmapId(), 2, kMargin, kMargin, 0);
    }
    m_btnTop[0].Setup(582, 0, 98, 50, 0, 1, 0, 0, 0, 0, kDefinitionBitmap, 2, kMargin, kMargin, 0);
    m_btnScrollUp.Setup(680, 50, 118, 55, 0, 0, 0, 0, 0, 3, kScrollUpBitmap, 2, 0, 0, 5);
    m_btnScrollDown.Setup(680, 374, 118, 55, 0, 0, 0, 0, 0, 3, kScrollDownBitmap, 2, 0, 0, 5);
    for (int app = 0; app < APP_COUNT; ++app) {
        CMyButton& button = m_btnApp[static_cast<size_t>(app)];
        const ui::Rect place = button.WindowRect();
        button.Setup(place.left, place.top, 118, 65, 0, 0, 0, 0, 0, 3,
                     AppRegistration(app).nButtonBitmap, 2, 3, -4, 0);
    }
    for (int key = 1; key < kSoftKeys; ++key) {
        SoftKey(key).Setup(97 * (key - 1), 430, 98, 50, 1, 0, 0, 0, 0, 0,
                           key == 7 ? kKeyBmpSetup : uint16_t{0}, 2, kMargin, kMargin, 0);
    }
    SoftKey(8).Setup(679, 430, 121, 50, 1, 0, 0, 0, 0, 0, kKeyBmpFile, 2, 5, 10, 0);

    for (size_t i = 0; i < kAppsInColumnOrder.size(); ++i) {
        m_apColumn[i] = &m_btnApp[static_cast<size_t>(kAppsInColumnOrder[i])];
    }
}

void CMainDlg::OnPaint(ui::Dc& dc) {
    dc.FillRect({0, 0, 679, 50}, kTopBarGrey);
    dc.FillRect({679, 0, 800, 430}, kColumnBlue);
    {
        ui::DcState state(dc);
        dc.SelectPen(ui::Pen{kLinePen, 1, ui::PenStyle::Solid});
        dc.MoveTo(0, 0);
        dc.LineTo(800, 0);
        dc.MoveTo(0, 49);
        dc.LineTo(800, 49);
        dc.MoveTo(97, 1);
        dc.LineTo(97, 49);
        dc.MoveTo(679, 1);
        dc.LineTo(679, 49);
    }
    PaintBanner(dc);
}

ui::CtlColor CMainDlg::OnCtlColor(ui::Dc& dc, ui::Window& control) {
    switch (control.ControlId()) {
        case main_ids::kDefinitionLabel:
        case main_ids::kDefinitionPicture:
            return ui::CtlColor::Fill(kTopBarGrey);
        case main_ids::kRamLabel:
        case main_ids::kStorageLabel: {
            const bool low =
                control.ControlId() == main_ids::kRamLabel ? m_bRamLow != 0 : m_bStorageLow != 0;
            if (low) {
                dc.SetTextColor(kYellow);
                return ui::CtlColor::Fill(ui::kRed);
            }
            return ui::CtlColor::Fill(kTopBarGrey);
        }
        case main_ids::kTestNameLabel:
            dc.SetTextColor(theMeasStatus->HasUnsavedData() ? kYellow : ui::kWhite);
            return ui::CtlColor::Fill(kColumnBlue);
        case main_ids::kClockLabel:
            dc.SetTextColor(ui::kWhite);
            return ui::CtlColor::Fill(kColumnBlue);
        default:
            return {};
    }
}

void CMainDlg::OnCommand(int controlId, int code, ui::WindowId) {
    if (code != ui::notify::kClicked) {
        return;
    }
    if (controlId >= main_ids::kFirstSoftKey && controlId < main_ids::kFirstSoftKey + kSoftKeys) {
        OnSoftKey(controlId - main_ids::kFirstSoftKey + 1);
        return;
    }
    if (OnTopButton(controlId)) {
        return;
    }
    switch (controlId) {
        case main_ids::kScrollUpButton:
            ScrollColumn(-1);
            return;
        case main_ids::kScrollDownButton:
            ScrollColumn(1);
            return;
        default:
            break;
    }
    const auto button =
        std::find(main_ids::kAppButtons.begin(), main_ids::kAppButtons.end(), controlId);
    if (button != main_ids::kAppButtons.end() && !IsRemoteMode()) {
        SelectApp(static_cast<int>(button - main_ids::kAppButtons.begin()));
    }
}

// The host is never restarted: the program ends in order, outputs safe, as it would before a
// restart of the instrument.
void CMainDlg::OnReboot(const ui::Message&) {
    RebootDevice();
    m_end = MainDlgEnd::Reboot;
    System()->Quit(0);
}

void CMainDlg::OnExitProgram(const ui::Message&) {
    m_end = MainDlgEnd::ExitProgram;
    System()->Quit(0);
}
