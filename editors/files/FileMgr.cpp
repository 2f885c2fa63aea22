#include "editors/files/FileMgr.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/BoardServices.h"
#include "foundation/DateTimeText.h"
#include "foundation/KeyValueFile.h"
#include "foundation/LangTable.h"
#include "foundation/LangText.h"
#include "foundation/TextUtil.h"
#include "foundation/XmlRead.h"
#include "foundation/ui/MsgDlg.h"
#include "platform/base/Clock.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/Format.h"
#include "platform/base/NoCase.h"
#include "platform/base/TextCodec.h"
#include "testrecord/DataGlobals.h"

constinit CDataGlobal<CFileMgr> theFileMgr;

namespace {

constexpr wchar_t kSectionSign = L'\u00A7';
constexpr wchar_t kNameStart = L'_';
constexpr std::wstring_view kStampPattern = L"%Y%m%d-%H%M%S";

constexpr std::wstring_view kUsbDrive = L"\\Hard Disk";
constexpr std::wstring_view kTestFolder = L"Test";
constexpr std::wstring_view kHistoryFolder = L"History";
constexpr std::wstring_view kExportFolder = L"Export";
constexpr std::wstring_view kLogFolder = L"Log";
constexpr std::wstring_view kBackupFolder = L"Backup";

constexpr std::wstring_view kTestRecName = L"Test.rec";
constexpr std::wstring_view kTemplateName = L"Template";
constexpr std::wstring_view kLegacyUserSettingsName = L"Config";
constexpr std::wstring_view kLogExtension = L".log";
constexpr std::wstring_view kCurveExtension = L".mat";
constexpr std::wstring_view kUserSettingsExtension = L".cfg";

// The board subtracted days within a month of 30 days, whatever the month's real length.
constexpr int kDaysPerBoardMonth = 30;
constexpr int kMonthsPerYear = 12;

// Message box kinds.
constexpr int kBoxError = 0;
constexpr int kBoxRetryAbort = 1;
constexpr int kBoxInformation = 9;

// Text ids.
constexpr unsigned kTextConfigLoadError = 3013;
constexpr unsigned kTextXmlParserError = 3025;
constexpr unsigned kTextNoUsbDrive = 3219;

// The log export reports in fixed English words, not through the language table.
constexpr std::wstring_view kLogsExportDone = L"Logs Export Done !";
constexpr std::wstring_view kLogsExportFailed = L"Logs Export Failed !";

std::wstring Stamp() {
    return FormatTimeByPattern(CurrentTimeValue(), kStampPattern);
}

std::optional<std::filesystem::path> HostPath(std::wstring_view devicePath) {
    auto host = plat::TheDataRoot().Resolve(devicePath);
    return host ? std::optional(*host) : std::nullopt;
}

// The folder, created when it is missing; whether that worked shows in what is done in it.
std::wstring Ensure(std::wstring folder) {
    if (const auto host = HostPath(folder); host && !plat::IsFolder(*host)) {
        (void)plat::CreateFolder(*host);
    }
    return folder;
}

bool CopyDeviceFile(std::wstring_view from, std::wstring_view to) {
    const auto source = HostPath(from);
    const auto target = HostPath(to);
    return source && target && plat::CopyFile(*source, *target, plat::Overwrite::Yes).ok();
}

// The program file's name without its extension ("testset").
std::wstring ProgramFileStem() {
    const std::wstring name = GetPathFileName(GetModulePath());
    return FindLastChar(name, L'.') ? StripExtension(name) : name;
}

// The time stamp part of a history file name: the text before its first section sign, empty
// when it has none.
std::wstring_view HistoryPrefix(std::wstring_view name) {
    const size_t sign = name.find(kSectionSign);
    return sign == std::wstring_view::npos ? std::wstring_view() : name.substr(0, sign);
}

// A tap-changer curve file of the test file with that name without extension: the name, "_",
// the record's index and ".mat".
bool IsCurveFileOf(std::wstring_view file, std::wstring_view stem) {
    if (file.size() <= stem.size() + 1 + kCurveExtension.size() ||
        !plat::EqualsNoCase(file.substr(0, stem.size()), stem) || file[stem.size()] != L'_' ||
        !plat::EqualsNoCase(file.substr(file.size() - kCurveExtension.size()), kCurveExtension)) {
        return false;
    }
    const std::wstring_view index =
        file.substr(stem.size() + 1, file.size() - stem.size() - 1 - kCurveExtension.size());
    return index.find_first_not_of(L"0123456789") == std::wstring_view::npos;
}

}  // namespace

std::wstring CFileMgr::Join(std::wstring_view folder, std::wstring_view name) {
    std::wstring path(folder);
    path += kSeparator;
    path += name;
    return path;
}

std::vector<std::wstring> CFileMgr::ListFiles(std::wstring_view folder, std::wstring_view pattern) {
    std::vector<std::wstring> names;
    const auto host = HostPath(folder);
    if (!host) {
        return names;
    }
    const auto entries = plat::ListFolder(*host, pattern);
    if (!entries) {
        return names;
    }
    for (const plat::FolderEntry& entry : *entries) {
        if (!entry.isFolder) {
            names.push_back(entry.name);
        }
    }
    return names;
}

bool CFileMgr::DeleteDeviceFile(std::wstring_view path) {
    const auto host = HostPath(path);
    return host && plat::DeleteFile(*host).ok();
}

bool CFileMgr::MoveDeviceFile(std::wstring_view from, std::wstring_view to) {
    const auto source = HostPath(from);
    const auto target = HostPath(to);
    return source && target && plat::MoveFile(*source, *target).ok();
}

std::wstring CFileMgr::GetProgramFolder() const {
    return GetModuleFolder();
}

std::wstring CFileMgr::GetDataFolder() const {
    const std::wstring card = GetStorageCardPath();
    return !card.empty() && FileExists(card) ? card : GetProgramFolder();
}

std::wstring CFileMgr::GetTestFolder() const {
    return Ensure(Join(GetDataFolder(), kTestFolder));
}

std::wstring CFileMgr::GetHistoryFolder() const {
    return Ensure(Join(GetDataFolder(), kHistoryFolder));
}

std::wstring CFileMgr::GetExportFolder() const {
    return Ensure(Join(GetDataFolder(), kExportFolder));
}

std::wstring CFileMgr::GetLogFolder(LogRoot root) const {
    return Ensure(Join(root == LogRoot::Data ? GetDataFolder() : GetProgramFolder(), kLogFolder));
}

std::wstring CFileMgr::GetBackupFolder(std::wstring_view baseFolder) const {
    return Ensure(Join(baseFolder, kBackupFolder));
}

std::wstring CFileMgr::GetLanguagesFolder(FolderCreation creation) const {
    std::wstring folder = ::GetLanguagesFolder();
    return creation == FolderCreation::IfMissing ? Ensure(std::move(folder)) : folder;
}

std::wstring CFileMgr::GetLanguageFilePath(std::wstring_view code) const {
    const std::wstring name = GetLanguageFileName(code);
    if (!IsValidFileName(name)) {
        return {};
    }
    return Join(GetLanguagesFolder(FolderCreation::IfMissing), name);
}

std::wstring CFileMgr::GetLanguageCode(std::wstring_view fileName) {
    return ::GetLanguageCode(fileName);
}

std::wstring CFileMgr::GetUserSettingsPath() const {
    return Join(GetProgramFolder(), ProgramFileStem() + std::wstring(kUserSettingsExtension));
}

std::wstring CFileMgr::GetLegacyUserSettingsPath() const {
    return Join(GetProgramFolder(),
                std::wstring(kLegacyUserSettingsName) + std::wstring(kXmlExtension));
}

std::wstring CFileMgr::GetTemplatePath() const {
    return Join(GetProgramFolder(), std::wstring(kTemplateName) + std::wstring(kDatExtension));
}

std::wstring CFileMgr::GetLegacyTemplatePath() const {
    return Join(GetProgramFolder(), std::wstring(kTemplateName) + std::wstring(kXmlExtension));
}

std::wstring CFileMgr::GetTestRecPath() const {
    return Join(GetProgramFolder(), kTestRecName);
}

std::wstring CFileMgr::GetTestFilePath(std::wstring_view name) const {
    return Join(GetTestFolder(), std::wstring(name) + std::wstring(kDatExtension));
}

std::wstring CFileMgr::GetHistoryFilePath(std::wstring_view historyName) const {
    return Join(GetHistoryFolder(), std::wstring(historyName) + std::wstring(kDatExtension));
}

std::wstring CFileMgr::GetLogFilePath(LogRoot root, std::wstring_view logName) const {
    return Join(GetLogFolder(root), std::wstring(logName) + std::wstring(kLogExtension));
}

std::wstring CFileMgr::MakeHistoryName(std::wstring_view testName) const {
    const std::wstring name = IsValidFileName(testName) ? std::wstring(testName) : std::wstring();
    const std::wstring stamp = kNameStart + Stamp();
    const std::wstring folder = GetHistoryFolder();
    std::wstring history = stamp + kSectionSign + name;
    for (int n = 2; FileExists(Join(folder, history + std::wstring(kDatExtension))); ++n) {
        history = stamp + L'-' + std::to_wstring(n) + kSectionSign + name;
    }
    return history;
}

std::wstring CFileMgr::MakeLogFileName() {
    return kNameStart + Stamp();
}

std::wstring CFileMgr::MakeCutoffName(int days) {
    // The date is counted here rather than converted through a time value: the midnight of a
    // day on which daylight saving starts at 00:00 does not exist as a local time.
    const plat::DateTime today = plat::TheClock().LocalTime();
    int year = today.year;
    int month = today.month;
    int day = today.day - days;
    while (day < 1) {
        if (--month < 1) {
            month = kMonthsPerYear;
            --year;
        }
        day += kDaysPerBoardMonth;
    }
    while (day > plat::DaysInMonth(year, month)) {
        day -= plat::DaysInMonth(year, month);
        if (++month > kMonthsPerYear) {
            month = 1;
            ++year;
        }
    }
    return plat::Sprintf(L"%c%04d%02d%02d-000000", kNameStart, year, month, day);
}

std::wstring CFileMgr::StripHistoryPrefix(std::wstring_view historyName) {
    const size_t sign = historyName.find(kSectionSign);
    return std::wstring(sign == std::wstring_view::npos ? historyName
                                                        : historyName.substr(sign + 1));
}

std::wstring CFileMgr::WaitForUsbDrive() const {
    const std::wstring usb(kUsbDrive);
    while (!FileExists(usb)) {
        if (!CMsgDlg().ShowMsg(kBoxRetryAbort, kTextNoUsbDrive)) {
            return {};
        }
    }
    return usb;
}

void CFileMgr::MoveXmlToTestFolder() const {
    const std::wstring card = GetStorageCardPath();
    if (card.empty()) {
        return;
    }
    const std::vector<std::wstring> names = ListFiles(card, L"*" + std::wstring(kXmlExtension));
    if (names.empty()) {
        return;
    }
    const std::wstring testFolder = GetTestFolder();
    for (const std::wstring& name : names) {
        (void)MoveDeviceFile(Join(card, name), Join(testFolder, name));
    }
}

void CFileMgr::PurgeHistory() const {
    const std::wstring cutoff = MakeCutoffName(kKeepDays);
    const std::wstring folder = GetHistoryFolder();
    const std::vector<std::wstring> curves =
        ListFiles(folder, L"*" + std::wstring(kCurveExtension));
    for (const std::wstring& name : ListFiles(folder, L"*" + std::wstring(kDatExtension))) {
        if (HistoryPrefix(name) >= cutoff || !DeleteDeviceFile(Join(folder, name))) {
            continue;
        }
        // The copy's tap-changer curves go with it, and only once it has gone.
        const std::wstring_view stem =
            std::wstring_view(name).substr(0, name.size() - kDatExtension.size());
        for (const std::wstring& curve : curves) {
            if (IsCurveFileOf(curve, stem)) {
                (void)DeleteDeviceFile(Join(folder, curve));
            }
        }
    }
}

void CFileMgr::RotateLogs() const {
    const std::wstring programLogs = GetLogFolder(LogRoot::Program);
    const std::wstring dataLogs = GetLogFolder(LogRoot::Data);
    const std::wstring pattern = L"*" + std::wstring(kLogExtension);
    if (!plat::EqualsNoCase(programLogs, dataLogs)) {
        for (const std::wstring& name : ListFiles(programLogs, pattern)) {
            (void)MoveDeviceFile(Join(programLogs, name), Join(dataLogs, name));
        }
    }
    const std::wstring cutoff = MakeCutoffName(kKeepDays);
    for (const std::wstring& name : ListFiles(dataLogs, pattern)) {
        if (StripExtension(name) < cutoff) {
            (void)DeleteDeviceFile(Join(dataLogs, name));
        }
    }
}

bool CFileMgr::ExportLogs(std::wstring_view logInUse) const {
    const std::wstring usb = WaitForUsbDrive();
    if (usb.empty()) {
        return false;
    }
    const std::wstring target = Ensure(Join(usb, std::wstring(kLogFolder) + kNameStart + Stamp()));
    const std::wstring logs = GetLogFolder(LogRoot::Data);
    bool found = false;
    bool copied = true;
    for (const std::wstring& name : ListFiles(logs, L"*" + std::wstring(kLogExtension))) {
        if (plat::EqualsNoCase(name, logInUse)) {
            continue;
        }
        found = true;
        if (!CopyDeviceFile(Join(logs, name), Join(target, name))) {
            copied = false;
            break;
        }
    }
    const bool done = found && copied;
    CMsgDlg().ShowMsgText(done ? kBoxInformation : kBoxError,
                          done ? kLogsExportDone : kLogsExportFailed);
    return done;
}

void CFileMgr::DeleteTestRecCurves() const {
    const std::wstring folder = GetProgramFolder();
    for (const std::wstring& name : ListFiles(folder, kTestRecCurvePattern)) {
        (void)DeleteDeviceFile(Join(folder, name));
    }
}

bool CFileMgr::SaveTextFile(std::wstring_view fileName, std::wstring_view text) const {
    if (!IsValidFileName(fileName)) {
        return false;
    }
    const auto host = HostPath(Join(GetProgramFolder(), fileName));
    return host && plat::WriteFileAtomic(*host, plat::EncodeUtf16Le(text, plat::Bom::With)).ok();
}

bool CFileMgr::LoadUserSettings() const {
    const std::wstring cfg = GetUserSettingsPath();
    if (FileExists(cfg)) {
        return LoadUserSettingsCfg(cfg);
    }
    const std::wstring legacy = GetLegacyUserSettingsPath();
    if (FileExists(legacy)) {
        if (!ImportUserSettingsXml(legacy)) {
            return false;
        }
        if (SaveUserSettings()) {
            (void)DeleteDeviceFile(legacy);
        }
        return true;
    }
    (void)SaveUserSettings();
    return true;
}

bool CFileMgr::LoadUserSettingsCfg(std::wstring_view path) const {
    CKeyValueFile file{std::wstring(path)};
    if (!file.Load()) {
        return false;
    }
    theUserSettings->ReadKeyValues(file);
    return true;
}

bool CFileMgr::SaveUserSettings() const {
    CKeyValueFile file(GetUserSettingsPath());
    // What the file holds is kept, keys of other program versions included; a file that cannot
    // be read is written anew.
    (void)file.Load();
    theUserSettings->WriteKeyValues(file);
    return file.Save(KeyValueEncoding::Unicode);
}

bool CFileMgr::ImportUserSettingsXml(std::wstring_view path) const {
    if (!XmlInit()) {
        CMsgDlg().ShowMsg(kBoxError, kTextXmlParserError);
        return false;
    }
    if (!g_pXmlDoc->Load(path)) {
        XmlUninit();
        CMsgDlg().ShowMsgText(kBoxError, plat::Sprintf(LoadLangString(kTextConfigLoadError), path));
        return false;
    }
    XmlNode product;
    XmlGetOrCreateChild(g_pXmlDoc->GetDocumentElement(), L"QM7405", product);
    XmlNode config;
    XmlGetOrCreateChild(product, L"Config", config);
    theUserSettings->ReadXml(config);
    XmlUninit();
    return true;
}
