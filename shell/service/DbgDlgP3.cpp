#include "shell/service/DbgDlgP3.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/RatioCorrections.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "instrument/meas/MeasSystem.h"
#include "platform/base/HostServices.h"
#include "platform/base/NoCase.h"
#include "platform/base/Registry.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/base/MessageIds.h"
#include "platform/ui/core/WindowSystem.h"
#include "resources/dialogs/ServiceIds.h"
#include "shell/popups/KeyboardDlg.h"
#include "shell/service/BoardRegistry.h"
#include "shell/service/RatioCalibration.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"

namespace {

namespace ids = resources::service;

// Ten digits and letters; the service technicians have it, the operators do not.
constexpr std::wstring_view kAccessCode = L"7405QVSERV";

constexpr std::wstring_view kRebootText = L"Reboot to take effect !";
constexpr std::wstring_view kFactoryResetQuestion =
    L"Factory Reset Registry ?\r\nThe registry is erased and the instrument restarts.";
constexpr std::wstring_view kCalibrationRefused = L"Calibration Refused !\r\n";
constexpr std::wstring_view kNotWhileBusy = L"Not while a measurement runs !";
constexpr std::wstring_view kIniNotSaved = L"config.ini Not Saved !";
constexpr std::wstring_view kCommandFailed = L"Board Command Failed !\r\n";

// The board's commands from the top down, each as wide as its longest caption needs.
constexpr std::array<int, 6> kBoardCommands = {ids::kFactoryReset,     ids::kSetRegistryKeys,
                                               ids::kKeyboardInput,    ids::kSaveRegistry,
                                               ids::kTouchCalibration, ids::kEnumFonts};
constexpr ui::Size kBoardButton{192, 24};
constexpr int kBoardRow = 30;
// Beside the access code and the turns ratio group, or at the page's left under them.
constexpr ui::Point kBesideAt{176, 5};
constexpr ui::Point kUnderAt{1, 85};

// The board's configuration tool; the host runs it, or by default only records the call.
const std::filesystem::path kBoardTool = L"ndcucfg";

// One call of the board tool with "-c" and the command; the failure's cause, empty on success.
std::wstring RunBoardTool(std::wstring_view command) {
    const plat::Status started =
        plat::TheHost().StartProgram(kBoardTool, {L"-c", std::wstring(command)});
    return started ? std::wstring() : plat::DecodeUtf8(started.error().message);
}

std::wstring SaveRegistryStore() {
    const plat::Status saved = plat::TheRegistry().Save();
    return saved ? std::wstring() : plat::DecodeUtf8(saved.error().message);
}

}  // namespace

CDbgDlgP3::CDbgDlgP3(ui::WindowSystem& system) : ui::Dialog(system, kDialogId) {
    Bind(ids::kCode, m_edCode);
    Bind(ids::kUnlock, m_btnUnlock);
    Bind(ids::kRatioGroup, m_grpRatio);
    Bind(ids::kCalibrate, m_btnCalibrate);
    Bind(ids::kSaveIni, m_btnSaveIni);
    Bind(ids::kCalibratedMark, m_chkCalibrated);
    Bind(ids::kSavedMark, m_chkSaved);
}

bool CDbgDlgP3::OnInitDialog() {
    SetPopupStyle(*this);
    ShowControls();
    return true;
}

void CDbgDlgP3::OnSize(ui::Size client) {
    const ui::Point at = client.cx >= kBesideAt.x + kBoardButton.cx ? kBesideAt : kUnderAt;
    for (size_t i = 0; i < kBoardCommands.size(); ++i) {
        if (ui::Window* button = FindDescendant(kBoardCommands[i])) {
            const int top = at.y + kBoardRow * static_cast<int>(i);
            button->Move({at.x, top, at.x + kBoardButton.cx, top + kBoardButton.cy});
        }
    }
}

void CDbgDlgP3::OnCommand(int controlId, int code, ui::WindowId) {
    switch (controlId) {
        case ids::kCode:
            if (code == ui::notify::kEditSetFocus) {
                EnterCode();
            }
            break;
        case ids::kUnlock:
            Unlock();
            break;
        case ids::kCalibrate:
            Calibrate();
            break;
        case ids::kSaveIni:
            SaveIni();
            break;
        case ids::kFactoryReset:
            FactoryReset();
            break;
        case ids::kTouchCalibration:
            TouchCalibration();
            break;
        case ids::kSaveRegistry:
            SaveRegistry();
            break;
        case ids::kSetRegistryKeys:
            SetRegistryKeys();
            break;
        case ids::kKeyboardInput:
            SetKeyboardInput();
            break;
        default:
            // "Enum Fonts": the fonts come from the program's own font configuration.
            break;
    }
}

void CDbgDlgP3::ShowControls() {
    m_edCode.SetVisible(!m_bUnlocked);
    m_btnUnlock.SetVisible(!m_bUnlocked);
    for (ui::Window* control :
         {static_cast<ui::Window*>(&m_grpRatio), static_cast<ui::Window*>(&m_btnCalibrate),
          static_cast<ui::Window*>(&m_btnSaveIni), static_cast<ui::Window*>(&m_chkCalibrated),
          static_cast<ui::Window*>(&m_chkSaved)}) {
        control->SetVisible(m_bUnlocked);
    }
}

void CDbgDlgP3::EnterCode() {
    // Away from the field first, so that the next touch on it opens the keyboard again.
    SetFocus();
    std::wstring code = m_edCode.Text();
    CKeyboardDlg keyboard(*System());
    if (keyboard.Edit(CKeyboardDlg::Mode::Line, m_btnUnlock.Text(), code)) {
        m_edCode.SetText(code);
    }
}

void CDbgDlgP3::Unlock() {
    if (plat::EqualsNoCase(m_edCode.Text(), kAccessCode)) {
        m_bUnlocked = true;
        ShowControls();
    }
}

void CDbgDlgP3::Calibrate() {
    if (!m_bUnlocked) {
        return;
    }
    const std::optional<std::wstring> refused = CalibrateTurnsRatio(
        *theDutData, *theMeasDataTR, theMeasSystem->GetService().GetRatioCorrections());
    if (refused) {
        CMsgDlg(this).ShowMsgText(msgkind::kError, std::wstring(kCalibrationRefused) + *refused);
        return;
    }
    m_chkCalibrated.SetCheck(ui::CheckState::Checked);
}

void CDbgDlgP3::SaveIni() {
    if (!m_bUnlocked) {
        return;
    }
    // The hardware thread takes its calibration from the file's values while a run sets up.
    if (theMeasStatus->IsBusy()) {
        CMsgDlg(this).ShowMsgText(msgkind::kError, kNotWhileBusy);
        return;
    }
    if (!theMeasSystem->GetService().SaveCalibration()) {
        CMsgDlg(this).ShowMsgText(msgkind::kError, kIniNotSaved);
        return;
    }
    m_chkSaved.SetCheck(ui::CheckState::Checked);
}

void CDbgDlgP3::FactoryReset() {
    if (!CMsgDlg(this).ShowMsgText(msgkind::kConfirm, kFactoryResetQuestion)) {
        return;
    }
    std::wstring failure = RunBoardTool(L"reg erase");
    if (failure.empty()) {
        failure = RunBoardTool(L"reg save");
    }
    if (!failure.empty()) {
        ReportFailure(failure);
        return;
    }
    // The restart the setup asks for: the main dialog ends the program in order.
    System()->Broadcast(WM_REBOOT_REQUEST, 0, 0);
}

void CDbgDlgP3::TouchCalibration() {
    const std::wstring failure = RunBoardTool(L"touch calibrate");
    if (!failure.empty()) {
        ReportFailure(failure);
    }
}

void CDbgDlgP3::SaveRegistry() {
    SaveAndAskForReboot();
}

void CDbgDlgP3::SetRegistryKeys() {
    std::wstring failure = WriteSystemRegistry();
    if (failure.empty()) {
        failure = RunBoardTool(L"display mode set 20");
    }
    if (!failure.empty()) {
        ReportFailure(failure);
        return;
    }
    SaveAndAskForReboot();
}

void CDbgDlgP3::SetKeyboardInput() {
    if (const std::wstring failure = WriteKeyboardLayout(); !failure.empty()) {
        ReportFailure(failure);
        return;
    }
    SaveAndAskForReboot();
}

// The board saves its registry through its tool, as the factory reset does, so that the event
// log names the save with the other board commands.
void CDbgDlgP3::SaveAndAskForReboot() {
    std::wstring failure = SaveRegistryStore();
    if (failure.empty()) {
        failure = RunBoardTool(L"reg save");
    }
    if (!failure.empty()) {
        ReportFailure(failure);
        return;
    }
    CMsgDlg(this).ShowMsgText(msgkind::kInformation, kRebootText);
}

void CDbgDlgP3::ReportFailure(std::wstring_view failure) {
    CMsgDlg(this).ShowMsgText(msgkind::kError,
                              std::wstring(kCommandFailed) + std::wstring(failure));
}
