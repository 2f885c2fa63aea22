// The file commands, the current test and what the start-up does with the files of the last run.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editors/files/DeviceFiles.h"
#include "editors/files/FileMgr.h"
#include "editors/files/FileSltnDlg.h"
#include "editors/files/OutputSltnDlg.h"
#include "foundation/BoardServices.h"
#include "foundation/LangText.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/MsgDlg.h"
#include "foundation/ui/UiHost.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "platform/base/Files.h"
#include "platform/base/Format.h"
#include "platform/base/NoCase.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/core/WindowSystem.h"
#include "shell/popups/KeyboardDlg.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/TestFile.h"

namespace {

// Files kept aside start with this word and the time they were put there, so that they sort
// by that time and never match the names the program looks for ("Test*", "Template").
constexpr std::wstring_view kAsidePrefix = L"Damaged";

// Text ids.
constexpr unsigned kTextFileExists = 3009;
constexpr unsigned kTextRecovered = 3030;
constexpr unsigned kTextKeptAs = 3031;
constexpr unsigned kTextKeptAsCurrent = 3032;
constexpr unsigned kTextFileName = 3155;
constexpr unsigned kTextUnsavedData = 3224;

// The wParam of WM_NEW_TEST: how the live test was replaced.
constexpr uintptr_t kNewFromTemplate = 1;
constexpr uintptr_t kNewFromActual = 2;
constexpr uintptr_t kOpenedFromTest = 3;
constexpr uintptr_t kOpenedFromHistory = 4;
constexpr uintptr_t kNewTest = 6;
// The automatic save of the last run kept as the current test: like an opened history copy, its
// measurements are in no test file, and the main dialog counts them as unsaved.
constexpr uintptr_t kKeptAutomaticSave = kOpenedFromHistory;

// The program's user interface; none in a program without one.
ui::WindowSystem* UiSystem() {
    const CUiHost* host = UiHostScope::Current();
    return host != nullptr ? host->system : nullptr;
}

// To every window of the program.
void Broadcast(uint32_t message, uintptr_t w = 0) {
    if (ui::WindowSystem* system = UiSystem()) {
        system->Broadcast(message, w, 0);
    }
}

// A test file counts as there also when only a legacy XML test of the name is: saving would
// make that the older twin of the new file.
bool FileNameTaken(std::wstring_view folder, std::wstring_view name, std::wstring_view extension) {
    const std::wstring stem = JoinPath(folder, name);
    return FileExists(stem + std::wstring(extension)) ||
           (plat::EqualsNoCase(extension, kDatExtension) &&
            FileExists(stem + std::wstring(kXmlExtension)));
}

bool AskOverwrite(std::wstring_view name) {
    return CMsgDlg().ShowMsgText(msgkind::kConfirmYesNo,
                                 plat::Sprintf(LoadLangString(kTextFileExists), name));
}

}  // namespace

void CFileMgr::RunFileCommand(int command) {
    static constexpr std::array<bool (CFileMgr::*)(), 8> kCommands{
        &CFileMgr::NewTest,     &CFileMgr::NewFromActual, &CFileMgr::OpenTest,
        &CFileMgr::SaveTest,    &CFileMgr::SaveTestAs,    &CFileMgr::DeleteTests,
        &CFileMgr::ExportTests, &CFileMgr::PrintReport,
    };
    // A command that comes in while a file operation lets messages through would work on a
    // test that operation holds half-way.
    if (IsBusy() || command < 1 || command > static_cast<int>(kCommands.size())) {
        return;
    }
    (void)(this->*kCommands[static_cast<size_t>(command - 1)])();
}

bool CFileMgr::SettleUnsavedData() {
    if (!theMeasStatus->HasUnsavedData()) {
        return true;
    }
    if (CMsgDlg().ShowMsg(msgkind::kWarningYesNo, kTextUnsavedData)) {
        return SaveTest();
    }
    return SaveHistory(m_strTestName, Target::Live);
}

bool CFileMgr::NewTest() {
    return StartFreshTest(true);
}

bool CFileMgr::NewFromActual() {
    return StartFreshTest(false);
}

bool CFileMgr::StartFreshTest(bool factoryDefaults) {
    const BusyScope busy(*this);
    if (!SettleUnsavedData()) {
        return false;
    }
    ResetResults(Target::Live);
    if (factoryDefaults) {
        // Not the template's: the factory's, but with the labels the operator gave the
        // windings and terminals.
        theDutData->LoadFactoryDefaults(true, true);
        theSetupData->LoadFactoryDefaults(true, true);
    }
    m_strTestName.clear();
    m_bHistoryCopy = false;
    Broadcast(WM_NEW_TEST, factoryDefaults ? kNewTest : kNewFromActual);
    return true;
}

bool CFileMgr::OpenTest() {
    const BusyScope busy(*this);
    if (!SettleUnsavedData()) {
        return false;
    }
    ui::WindowSystem* system = UiSystem();
    if (system == nullptr) {
        return false;
    }
    std::wstring name = m_strTestName;
    bool fromHistory = false;
    CFileSltnDlg list(*system);
    if (!list.SelectFile(GetTestFolder(), GetHistoryFolder(), fromHistory, name)) {
        return false;
    }
    return OpenStoredTest(name, fromHistory);
}

bool CFileMgr::OpenStoredTest(std::wstring_view name, bool fromHistory) {
    const BusyScope busy(*this);
    const std::wstring path = fromHistory ? GetHistoryFilePath(name) : GetTestFilePath(name);
    if (!LoadTestDat(path, Target::Live, false, true)) {
        return false;
    }
    std::wstring testName = fromHistory ? StripHistoryPrefix(name) : std::wstring(name);
    if (!IsValidFileName(testName)) {
        // The copy of an unnamed test: it is given a name when it is saved.
        testName.clear();
    }
    m_strTestName = std::move(testName);
    m_bHistoryCopy = fromHistory;
    Broadcast(WM_NEW_TEST, fromHistory ? kOpenedFromHistory : kOpenedFromTest);
    return true;
}

bool CFileMgr::SaveTest() {
    const BusyScope busy(*this);
    const std::wstring folder = GetTestFolder();
    if (m_strTestName.empty()) {
        std::wstring name = theDutData->GetSerialNumber();
        return AskFileName(folder, name, kDatExtension) && SaveAsTestFile(name, true);
    }
    // A history copy bears the name of the test it was made from, which may have been saved
    // into the Test folder since, or measured on: that file is not replaced unasked.
    if (m_bHistoryCopy && FileNameTaken(folder, m_strTestName, kDatExtension) &&
        !AskOverwrite(m_strTestName)) {
        return false;
    }
    return SaveAsTestFile(m_strTestName, false);
}

bool CFileMgr::SaveTestAs() {
    const BusyScope busy(*this);
    std::wstring name = m_strTestName;
    return AskFileName(GetTestFolder(), name, kDatExtension) && SaveAsTestFile(name, false);
}

bool CFileMgr::SaveAsTestFile(const std::wstring& name, bool stampCreated) {
    const std::wstring path = GetTestFilePath(name);
    if (!SaveTestDat(path, Target::Live, false, stampCreated, true)) {
        return false;
    }
    DeleteTestRec();
    m_strTestName = name;
    m_bHistoryCopy = false;
    theMeasStatus->SetUnsavedData(false);
    Broadcast(WM_TEST_NAME_CHANGED);
    DeleteXmlCompanion(path);
    return true;
}

bool CFileMgr::DeleteTests() {
    const BusyScope busy(*this);
    ui::WindowSystem* system = UiSystem();
    return system != nullptr && CFileSltnDlg(*system).DeleteFiles(GetTestFolder());
}

bool CFileMgr::RunOutputSelection(OutputMode mode) {
    ui::WindowSystem* system = UiSystem();
    return system != nullptr && COutputSltnDlg(*system).Run(mode);
}

bool CFileMgr::SaveHistory(std::wstring_view testName, Target target) {
    const BusyScope busy(*this);
    if (!SaveTestDat(GetHistoryFilePath(MakeHistoryName(testName)), target, false, true, false)) {
        return false;
    }
    DeleteTestRec();
    return true;
}

bool CFileMgr::AskFileName(std::wstring_view folder, std::wstring& name,
                           std::wstring_view extension) {
    ui::WindowSystem* system = UiSystem();
    if (system == nullptr) {
        return false;
    }
    std::wstring chosen = name;
    CKeyboardDlg keyboard(*system);
    if (!keyboard.Edit(CKeyboardDlg::Mode::FileName, LoadLangString(kTextFileName), chosen)) {
        return false;
    }
    if (FileNameTaken(folder, chosen, extension) && !AskOverwrite(chosen)) {
        return false;
    }
    name = std::move(chosen);
    return true;
}

void CFileMgr::DeleteTestRec() const {
    const std::wstring path = GetTestRecPath();
    // The curve files go only with their record: without it they are all that is left.
    if (FileExists(path) && DeleteDeviceFile(path)) {
        DeleteTestRecCurves();
    }
}

void CFileMgr::DeleteXmlCompanion(std::wstring_view path) const {
    // Only the extension: a folder or name with ".dat" inside keeps it.
    if (!path.ends_with(kDatExtension)) {
        return;
    }
    const std::wstring xml = std::wstring(path.substr(0, path.size() - kDatExtension.size())) +
                             std::wstring(kXmlExtension);
    if (FileExists(xml)) {
        (void)DeleteDeviceFile(xml);
    }
}

bool CFileMgr::SaveTemplate() {
    // The definition and settings change as a load or a new test goes on; the template takes
    // them once that has ended.
    if (IsBusy()) {
        m_bTemplatePending = true;
        return true;
    }
    return WriteTemplate();
}

bool CFileMgr::WriteTemplate() {
    if (!SaveTestDat(GetTemplatePath(), Target::Live, true, false, false)) {
        return false;
    }
    if (theDutData->m_bModified != 0) {
        m_bFactoryUnconfirmed = false;
    }
    theDutData->m_bModified = 0;
    theSetupData->SetModified(0);
    return true;
}

bool CFileMgr::LoadTemplate() {
    const BusyScope busy(*this);
    const std::wstring path = GetTemplatePath();
    const std::wstring legacy = GetLegacyTemplatePath();
    std::optional<std::wstring> broken;
    if (FileExists(path)) {
        if (!LoadTestDat(path, Target::Live, false, false)) {
            broken = path;
        }
    } else if (FileExists(legacy)) {
        if (!LoadTemplateXml(legacy)) {
            broken = legacy;
        } else if (!WriteTemplate()) {
            return false;
        } else {
            (void)DeleteDeviceFile(legacy);
        }
    } else {
        (void)WriteTemplate();
    }
    if (broken) {
        m_bFactoryUnconfirmed = true;
        MoveAside(*broken, {});
        theDutData->LoadFactoryDefaults(false, false);
        theSetupData->LoadFactoryDefaults(false, false);
        (void)WriteTemplate();
        plat::ReportFileFailure({0, plat::EncodeUtf8(L"'" + *broken +
                                                     L"' could not be read: the factory definition "
                                                     L"and settings are in use")});
        ConfirmFactoryDefinition();
    }
    m_strTestName.clear();
    m_bHistoryCopy = false;
    Broadcast(WM_NEW_TEST, kNewFromTemplate);
    return true;
}

void CFileMgr::ConfirmFactoryDefinition() {
    // A box that the remote control closed, or that answered itself under it, nobody read.
    if (CMsgDlg().ShowMsg(msgkind::kWarning, kTextRecovered) && !IsRemoteMode()) {
        m_bFactoryUnconfirmed = false;
    }
}

bool CFileMgr::RestoreTestRec() {
    const BusyScope busy(*this);
    const std::wstring path = GetTestRecPath();
    if (!FileExists(path)) {
        return true;
    }
    std::wstring name;
    if (!LoadTestRec(name, Target::Side)) {
        // The next automatic save would replace the measurements of the last run.
        MoveAside(path, kTestRecCurvePattern);
        return false;
    }
    if (HistoryHoldsTestRec(name)) {
        DeleteTestRec();
        return true;
    }
    return SaveHistory(name, Target::Side) || KeepTestRecAsCurrent();
}

bool CFileMgr::KeepTestRecAsCurrent() {
    const std::wstring path = GetTestRecPath();
    std::wstring name;
    if (!LoadTestRec(name, Target::Live)) {
        MoveAside(path, kTestRecCurvePattern);
        return false;
    }
    m_strTestName = HistoryTestName(name);
    m_bHistoryCopy = false;
    plat::ReportFileFailure(
        {0, plat::EncodeUtf8(L"no history copy of '" + path + L"': kept as the current test")});
    Broadcast(WM_NEW_TEST, kKeptAutomaticSave);
    CMsgDlg().ShowMsg(msgkind::kWarning, kTextKeptAsCurrent);
    return false;
}

void CFileMgr::MoveAside(std::wstring_view path, std::wstring_view companions) const {
    const std::wstring folder = GetPathFolder(path);
    const std::wstring name = GetPathFileName(path);
    const auto asidePrefix = [](std::wstring_view stamp) {
        return std::wstring(kAsidePrefix) + std::wstring(stamp) + L'_';
    };
    const std::wstring prefix = asidePrefix(MakeUnusedStamp([&](std::wstring_view stamp) {
        return FileExists(JoinPath(folder, asidePrefix(stamp) + name));
    }));
    const std::wstring aside = JoinPath(folder, prefix + name);
    if (!MoveDeviceFile(path, aside)) {
        return;
    }
    if (!companions.empty()) {
        for (const std::wstring& companion : ListDeviceFiles(folder, companions)) {
            (void)MoveDeviceFile(JoinPath(folder, companion), JoinPath(folder, prefix + companion));
        }
    }
    // The box may have nobody to read it (no screen, remote control): the event log keeps where
    // the file went.
    plat::ReportFileFailure(
        {0, plat::EncodeUtf8(L"kept aside '" + std::wstring(path) + L"' as '" + aside + L"'")});
    CMsgDlg().ShowMsgText(msgkind::kWarning, plat::Sprintf(LoadLangString(kTextKeptAs), aside));
}
