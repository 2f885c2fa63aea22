/*
 * Takes the program from its first step to its exit status: system colours, board detection, user
 * settings, language, shared resources, registry, then the main dialog's loop. The steps hand
 * results on through globals, so their order matters: the settings must be loaded before the
 * language is chosen, and the language before the resources are made for it. An unknown board or
 * unreadable settings leave early through one failure path with status 1. The main dialog gets its
 * editors as callbacks, held by scope objects that live in the start-up routine.
 */
#include "main/InstrumentApp.h"

#include <cstdint>
#include <string>
#include <utility>

#include "editors/dut/DutDlg.h"
#include "editors/dut/TapDefDlg.h"
#include "editors/dut/VectGrpDlg.h"
#include "editors/files/FileMgr.h"
#include "editors/setup/SetupDlg.h"
#include "foundation/BoardServices.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/LangTable.h"
#include "foundation/NumberText.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiGlobals.h"
#include "main/MainDlg.h"
#include "main/MainDlgEditors.h"
#include "platform/base/NoCase.h"
#include "platform/base/Registry.h"
#include "platform/ui/base/SysColors.h"
#include "platform/ui/core/WindowSystem.h"
#include "shell/ProgramState.h"
#include "shell/popups/TapSltnDlg.h"
#include "testrecord/DataGlobals.h"

namespace {

constexpr std::wstring_view kUnknownBoard = L"Unknow CPU Board !";
constexpr std::wstring_view kUserSettingsFailed = L"Error in loading config file !";

// One DWORD wanted under a local-machine key. The views refer to string literals, so the table
// owns no text.
struct RegDword {
    std::wstring_view key;
    std::wstring_view name;
    uint32_t value;
};

// The scroll bars the touch screen needs, and the web server's folder listing.
constexpr RegDword kRegDwords[] = {
    {L"System\\GWE", L"cxVScr", 40},   {L"System\\GWE", L"cyVScr", 60},
    {L"System\\GWE", L"cxHScr", 60},   {L"System\\GWE", L"cyHScr", 40},
    {L"Comm\\HTTPD", L"DirBrowse", 1},
};
// The web server shows the export folder.
constexpr std::wstring_view kWebRootKey = L"Comm\\HTTPD\\VROOTS\\/";
// An older installation started the program through the launcher; it starts by itself now.
constexpr std::wstring_view kLauncherKey = L"init";
constexpr std::wstring_view kLauncherValues[] = {L"Launch120", L"Depend120"};

}  // namespace

// The window system is kept by reference and must outlive this object; both callbacks are moved
// in.
CInstrumentApp::CInstrumentApp(ui::WindowSystem& system, Attended attended, Report report,
                               std::function<void()> ready)
    : m_system(system),
      m_attended(attended),
      m_report(std::move(report)),
      m_ready(std::move(ready)) {
    (void)SetProgramMemoryPercent(90);
}

// The flag is set only by InitInstance, so a start-up that failed before the resources were made
// releases nothing. Code that calls the static CreateGlobalResources directly does not set it.
CInstrumentApp::~CInstrumentApp() {
    if (m_bResourcesCreated) {
        ReleaseUiGlobals();
    }
}

int CInstrumentApp::InitInstance() {
    ui::SysColors& colors = m_system.Colors();
    (void)colors.Set(ui::SysColors::kButtonFace, ui::Rgb(210, 210, 220));
    (void)colors.Set(ui::SysColors::kScrollBar, ui::Rgb(220, 220, 230));
    (void)colors.Set(ui::SysColors::kStaticBackground, kDialogBackground);

    g_nBoardType = DetectBoardType();
    // Zero is the answer for a board that was not recognised.
    if (g_nBoardType == 0) {
        return Fail(kUnknownBoard);
    }
    if (!theFileMgr->LoadUserSettings()) {
        return Fail(kUserSettingsFailed);
    }
    g_strFirmwareVersion = GetFileVersionText(GetModulePath(), g_awFirmwareVersion);
    SelectLanguage();
    CreateGlobalResources();
    m_bResourcesCreated = true;
    (void)TuneSystemRegistry();

    // The editors that the main dialog and the tap selection open.
    const CMainDlgEditors editors{
        .runVectorGroup =
            [](const ui::Window& anchor, int winding, const CVectGrpOptions& options) {
                CVectGrpDlg picker(*anchor.System());
                return picker.Run(anchor, winding, options);
            },
        .runDefinition = [this] { (void)RunDutDialog(m_system, 0); },
        .runSetup =
            [](const std::wstring& caption, SetupAccess access) {
                (void)RunSetupDialog(caption, 0, access == SetupAccess::ReadOnly);
            },
    };
    // Both scopes are declared before the dialog. Locals are destroyed in reverse order, so the
    // callbacks are still in place while the dialog is torn down.
    const MainDlgEditorsScope editorsScope(editors);
    const CTapDefineHook tapDefine{
        .run = [this](int winding) { (void)RunTapDefinition(m_system, winding, 0); }};
    const TapDefineScope tapDefineScope(tapDefine);

    CMainDlg dialog(m_system);
    g_pMainDlg = &dialog;
    // The first task of the main dialog's loop, after its initialisation: its first frame, and
    // once that is presented, the word that the program is ready.
    (void)m_system.PostTask([this, &dialog] {
        dialog.OnFirstShown();
        m_system.PaintNow();
        (void)m_system.PostTask([this] { SayReady(); });
    });
    (void)m_system.RunMain(dialog);
    // Cleared while the dialog object still exists, so that the global does not point to a dialog
    // whose loop has ended.
    g_pMainDlg = nullptr;
    // Covers a loop that ended before the posted tasks ran. After a normal start the callback is
    // already used up and this does nothing.
    SayReady();
    switch (dialog.GetEnd()) {
        case MainDlgEnd::Reboot:
            m_report(L"restart requested: the program ends as for a restart of the instrument");
            break;
        case MainDlgEnd::ExitProgram:
            m_report(L"exit requested: the program ends");
            break;
        case MainDlgEnd::ExitGesture:
        case MainDlgEnd::Quit:
            break;
    }
    return 0;
}

// Old language files reset the setting before it is read. An empty setting loads nothing. A
// setting of "en", in upper or lower case, or one whose file does not load, is reset as well, so a
// bad choice does not stop the start-up.
void CInstrumentApp::SelectLanguage() {
    theLangTable->ScanOldLanguageFiles();
    if (!theLangTable->GetOldFiles().empty()) {
        theUserSettings->SetLanguage(L"");
    }
    const std::wstring language = theUserSettings->GetLanguage();
    if (language.empty()) {
        return;
    }
    if (plat::EqualsNoCase(language, L"EN") || !theLangTable->LoadLanguageFile(language)) {
        theUserSettings->SetLanguage(L"");
    }
}

void CInstrumentApp::CreateGlobalResources() {
    InitProgramState();
    CreateUiGlobals(theUserSettings->GetLanguage());
    LoadPrefixTexts();
}

bool CInstrumentApp::TuneSystemRegistry() {
    bool changed = false;
    for (const RegDword& d : kRegDwords) {
        if (const auto key = CRegKey::Open(plat::RegRoot::LocalMachine, d.key)) {
            // The call stands left of the "or" on purpose. With the operands swapped, the first
            // value that differed would make the result true and the remaining values would be
            // skipped.
            changed = RegSetDwordIfDifferent(*key, d.name, d.value) || changed;
        }
    }
    if (const auto key = CRegKey::Open(plat::RegRoot::LocalMachine, kWebRootKey)) {
        changed = RegSetStringIfDifferent(*key, L"", theFileMgr->GetExportFolder()) || changed;
    }
    if (const auto key = CRegKey::Open(plat::RegRoot::LocalMachine, kLauncherKey)) {
        for (std::wstring_view name : kLauncherValues) {
            // Only a deletion that succeeded counts as a change, so the launcher values cause a
            // save just on the start that removes them.
            changed = key->DeleteValue(name).ok() || changed;
        }
    }
    if (changed) {
        SaveRegistry();
    }
    return changed;
}

void CInstrumentApp::SayReady() {
    if (m_ready) {
        // The member is emptied before the callback runs, so the callback runs at most once, even
        // if it leads back here.
        std::exchange(m_ready, nullptr)();
    }
}

int CInstrumentApp::Fail(std::wstring_view text) {
    m_report(text);
    // Said before the message box, which would otherwise hold the word back until somebody closed
    // it.
    SayReady();
    if (m_attended == Attended::Yes) {
        (void)CMsgDlg().ShowMsgText(msgkind::kError, text);
    }
    return 1;
}
