/*
 * Builds the paths and names of the program's files, tidies old copies and logs at start-up,
 * exports logs and loads and saves the user settings. Paths grow from the program folder or the
 * data folder, and most folder getters create what they name, so asking for a path can change the
 * disk. File names carry a time stamp that sorts as text; the clean-up compares it with a cut-off
 * name of the same shape and never reads a file's own time. The settings pass between
 * theUserSettings and a key-value file, with the legacy XML file as a fallback source.
 */
#include "editors/files/FileMgr.h"

#include <cstdint>
#include <string>
#include <vector>

#include "editors/files/DeviceFiles.h"
#include "foundation/BoardServices.h"
#include "foundation/DateTimeText.h"
#include "foundation/KeyValueFile.h"
#include "foundation/LangTable.h"
#include "foundation/LangText.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/MsgDlg.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Format.h"
#include "platform/base/NoCase.h"
#include "platform/base/TextCodec.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/TestFile.h"

// constinit makes the compiler refuse a dynamic initialiser, so this global does not depend on the
// order in which other source files initialise theirs.
constinit CDataGlobal<CFileMgr> theFileMgr;

namespace {

// Stamps and cut-off names both begin with this character; the comparison that finds old files
// relies on the two agreeing.
constexpr wchar_t kNameStart = L'_';
// Fixed-width fields from the year down to the second make text order equal time order.
// MakeCutoffName writes the same layout by hand, so the two must change together.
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
constexpr std::wstring_view kUserSettingsExtension = L".cfg";

// The board subtracted days within a month of 30 days, whatever the month's real length.
constexpr int kDaysPerBoardMonth = 30;
constexpr int kMonthsPerYear = 12;

// Text ids.
constexpr unsigned kTextNoUsbDrive = 3219;

// The log export reports in fixed English words, not through the language table.
constexpr std::wstring_view kLogsExportDone = L"Logs Export Done !";
constexpr std::wstring_view kLogsExportFailed = L"Logs Export Failed !";

std::wstring Stamp() {
    return FormatTimeByPattern(CurrentTimeValue(), kStampPattern);
}

// The folder, created when it is missing; whether that worked shows in what is done in it.
std::wstring Ensure(std::wstring folder) {
    if (const auto host = HostPath(folder); host && !plat::IsFolder(*host)) {
        (void)plat::CreateFolder(*host);
    }
    return folder;
}

// The program file's name without its extension ("testset").
std::wstring ProgramFileStem() {
    const std::wstring name = GetPathFileName(GetModulePath());
    return FindLastChar(name, L'.') ? StripExtension(name) : name;
}

// The time stamp part of a history file name: the text before its first section sign, empty
// when it has none.
std::wstring_view HistoryPrefix(std::wstring_view name) {
    const size_t sign = name.find(HISTORY_NAME_SEPARATOR);
    return sign == std::wstring_view::npos ? std::wstring_view() : name.substr(0, sign);
}

}  // namespace

std::wstring CFileMgr::GetProgramFolder() const {
    return GetModuleFolder();
}

std::wstring CFileMgr::GetDataFolder() const {
    // A configured card path is not enough: the folder must exist at this moment, or the program
    // folder takes its place.
    const std::wstring card = GetStorageCardPath();
    return !card.empty() && FileExists(card) ? card : GetProgramFolder();
}

std::wstring CFileMgr::GetTestFolder() const {
    return Ensure(JoinPath(GetDataFolder(), kTestFolder));
}

std::wstring CFileMgr::GetHistoryFolder() const {
    return Ensure(JoinPath(GetDataFolder(), kHistoryFolder));
}

std::wstring CFileMgr::GetExportFolder() const {
    return Ensure(JoinPath(GetDataFolder(), kExportFolder));
}

std::wstring CFileMgr::GetLogFolder(LogRoot root) const {
    return Ensure(
        JoinPath(root == LogRoot::Data ? GetDataFolder() : GetProgramFolder(), kLogFolder));
}

std::wstring CFileMgr::GetBackupFolder(std::wstring_view baseFolder) const {
    return Ensure(JoinPath(baseFolder, kBackupFolder));
}

std::wstring CFileMgr::GetLanguagesFolder(FolderCreation creation) const {
    // The leading :: picks the free function, since the plain name would find this member instead.
    std::wstring folder = ::GetLanguagesFolder();
    return creation == FolderCreation::IfMissing ? Ensure(std::move(folder)) : folder;
}

std::wstring CFileMgr::GetLanguageFilePath(std::wstring_view code) const {
    const std::wstring name = GetLanguageFileName(code);
    // The name is checked before the folder is asked for, so a rejected code creates nothing on
    // the disk.
    if (!IsValidFileName(name)) {
        return {};
    }
    return JoinPath(GetLanguagesFolder(FolderCreation::IfMissing), name);
}

std::wstring CFileMgr::GetLanguageCode(std::wstring_view fileName) {
    return ::GetLanguageCode(fileName);
}

std::wstring CFileMgr::GetUserSettingsPath() const {
    return JoinPath(GetProgramFolder(), ProgramFileStem() + std::wstring(kUserSettingsExtension));
}

std::wstring CFileMgr::GetLegacyUserSettingsPath() const {
    return JoinPath(GetProgramFolder(),
                    std::wstring(kLegacyUserSettingsName) + std::wstring(kXmlExtension));
}

std::wstring CFileMgr::GetTemplatePath() const {
    return JoinPath(GetProgramFolder(), std::wstring(kTemplateName) + std::wstring(kDatExtension));
}

std::wstring CFileMgr::GetLegacyTemplatePath() const {
    return JoinPath(GetProgramFolder(), std::wstring(kTemplateName) + std::wstring(kXmlExtension));
}

std::wstring CFileMgr::GetTestRecPath() const {
    return JoinPath(GetProgramFolder(), kTestRecName);
}

std::wstring CFileMgr::GetTestFilePath(std::wstring_view name) const {
    return JoinPath(GetTestFolder(), std::wstring(name) + std::wstring(kDatExtension));
}

std::wstring CFileMgr::GetHistoryFilePath(std::wstring_view historyName) const {
    return JoinPath(GetHistoryFolder(), std::wstring(historyName) + std::wstring(kDatExtension));
}

std::wstring CFileMgr::GetLogFilePath(LogRoot root, std::wstring_view logName) const {
    return JoinPath(GetLogFolder(root), std::wstring(logName) + std::wstring(kLogExtension));
}

std::wstring CFileMgr::HistoryTestName(std::wstring_view testName) {
    return IsValidFileName(testName) ? std::wstring(testName) : std::wstring();
}

std::wstring CFileMgr::MakeHistoryName(std::wstring_view testName) const {
    const std::wstring name = HistoryTestName(testName);
    const std::wstring folder = GetHistoryFolder();
    const auto history = [&name](std::wstring_view stamp) {
        return std::wstring(stamp) + HISTORY_NAME_SEPARATOR + name;
    };
    // A repeat number lands behind the stamp and before the section sign, as in
    // "_<stamp>-2§Trafo", so HistoryPrefix still returns it as part of the stamp and the age
    // comparison is unaffected.
    return history(MakeUnusedStamp([&](std::wstring_view stamp) {
        return FileExists(JoinPath(folder, history(stamp) + std::wstring(kDatExtension)));
    }));
}

std::wstring CFileMgr::MakeLogFileName() const {
    return MakeUnusedStamp([this](std::wstring_view stamp) {
        // Both roots are searched because RotateLogs later moves program logs into the data folder
        // and a move never replaces a file: a log with a name already used there would stay
        // behind.
        return FileExists(GetLogFilePath(LogRoot::Program, stamp)) ||
               FileExists(GetLogFilePath(LogRoot::Data, stamp));
    });
}

std::wstring CFileMgr::MakeUnusedStamp(
    const std::function<bool(std::wstring_view stamp)>& isTaken) {
    // The clock is read once, so the loop counts against a fixed stamp. Each try starts again from
    // that stamp, giving "-2" and then "-3" rather than "-2-3". The loop ends only when isTaken
    // answers false.
    const std::wstring stamp = kNameStart + Stamp();
    std::wstring unused = stamp;
    for (int n = 2; isTaken(unused); ++n) {
        unused = stamp + L'-' + std::to_wstring(n);
    }
    return unused;
}

std::wstring CFileMgr::MakeCutoffName(int days) {
    // The date is counted here rather than converted through a time value: the midnight of a
    // day on which daylight saving starts at 00:00 does not exist as a local time.
    const plat::DateTime today = plat::TheClock().LocalTime();
    int year = today.year;
    int month = today.month;
    // The day may become zero or negative here, and the next loop borrows months until it is
    // positive. On 3 January, 10 days back gives -7, then 23 December of the year before.
    int day = today.day - days;
    while (day < 1) {
        if (--month < 1) {
            month = kMonthsPerYear;
            --year;
        }
        day += kDaysPerBoardMonth;
    }
    // Borrowing a flat 30 days can overshoot a short month. On 9 March of a common year, 10 days
    // back gives -1, then 29 February, which this loop turns into 1 March.
    while (day > plat::DaysInMonth(year, month)) {
        day -= plat::DaysInMonth(year, month);
        if (++month > kMonthsPerYear) {
            month = 1;
            ++year;
        }
    }
    // Zero padding keeps the text comparison valid. With midnight as the time, a file stamped at
    // any hour of the cut-off day does not sort before this name and is kept.
    return plat::Sprintf(L"%c%04d%02d%02d-000000", kNameStart, year, month, day);
}

std::wstring CFileMgr::WaitForUsbDrive() const {
    std::wstring usb(kUsbDrive);
    // The drive is looked for before the operator is asked, so no message appears when the stick
    // is already in. The call blocks until the drive is found or the operator gives up.
    while (!FileExists(usb)) {
        if (!CMsgDlg().ShowMsg(msgkind::kRetryAbort, kTextNoUsbDrive)) {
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
    const std::vector<std::wstring> names =
        ListDeviceFiles(card, L"*" + std::wstring(kXmlExtension));
    if (names.empty()) {
        return;
    }
    // The Test folder is asked for only once there is something to move, because asking creates
    // it. A file whose name is already taken there stays in the card's root.
    const std::wstring testFolder = GetTestFolder();
    for (const std::wstring& name : names) {
        (void)MoveDeviceFile(JoinPath(card, name), JoinPath(testFolder, name));
    }
}

void CFileMgr::PurgeHistory() const {
    const std::wstring cutoff = MakeCutoffName(kKeepDays);
    const std::wstring folder = GetHistoryFolder();
    for (const std::wstring& name : ListDeviceFiles(folder, L"*" + std::wstring(kDatExtension))) {
        // A name without a section sign yields an empty prefix, which sorts before every cut-off,
        // so such a .dat file is deleted whatever its age.
        if (HistoryPrefix(name) < cutoff) {
            (void)DeleteDeviceFile(JoinPath(folder, name));
        }
    }
    // Tap-changer curve files go once their copy has gone: with an old copy, and those of a
    // copy cut short (the program ended while it copied the automatic save at its start), to
    // which no record refers and whose test the next start copies anew. A copy that is there,
    // whatever its state, keeps every one of its files.
    for (const std::wstring& curve :
         ListDeviceFiles(folder, L"*" + std::wstring(kCurveExtension))) {
        // This pass must follow the deletion of old copies, so that their curve files are already
        // without a .dat file and go in the same run. A .mat file whose name does not fit the
        // curve pattern has no stem and is left alone.
        const std::optional<std::wstring_view> stem = CurveFileStem(curve);
        if (stem &&
            !FileExists(JoinPath(folder, std::wstring(*stem) + std::wstring(kDatExtension)))) {
            (void)DeleteDeviceFile(JoinPath(folder, curve));
        }
    }
}

void CFileMgr::RotateLogs() const {
    const std::wstring programLogs = GetLogFolder(LogRoot::Program);
    const std::wstring dataLogs = GetLogFolder(LogRoot::Data);
    const std::wstring pattern = L"*" + std::wstring(kLogExtension);
    // Without a card both roots give the same folder, and there is nothing to move.
    if (!plat::EqualsNoCase(programLogs, dataLogs)) {
        for (const std::wstring& name : ListDeviceFiles(programLogs, pattern)) {
            (void)MoveDeviceFile(JoinPath(programLogs, name), JoinPath(dataLogs, name));
        }
    }
    // The purge comes after the move, so old logs that have just arrived from the program folder
    // are covered by the same pass.
    const std::wstring cutoff = MakeCutoffName(kKeepDays);
    for (const std::wstring& name : ListDeviceFiles(dataLogs, pattern)) {
        if (StripExtension(name) < cutoff) {
            (void)DeleteDeviceFile(JoinPath(dataLogs, name));
        }
    }
}

bool CFileMgr::ExportLogs(std::wstring_view logInUse) const {
    const std::wstring usb = WaitForUsbDrive();
    if (usb.empty()) {
        return false;
    }
    // The stamp in the folder name keeps exports made at different seconds apart. The folder is
    // created before the logs are listed, so it is there even when nothing gets copied.
    const std::wstring target =
        Ensure(JoinPath(usb, std::wstring(kLogFolder) + kNameStart + Stamp()));
    const std::wstring logs = GetLogFolder(LogRoot::Data);
    bool found = false;
    bool copied = true;
    for (const std::wstring& name : ListDeviceFiles(logs, L"*" + std::wstring(kLogExtension))) {
        // The log in use is skipped before found is set: when it is the only log, the export
        // counts as failed and the operator sees the failure text.
        if (plat::EqualsNoCase(name, logInUse)) {
            continue;
        }
        found = true;
        if (!CopyDeviceFile(JoinPath(logs, name), JoinPath(target, name))) {
            // The first failed copy ends the export; logs copied before it stay on the stick.
            copied = false;
            break;
        }
    }
    const bool done = found && copied;
    CMsgDlg().ShowMsgText(done ? msgkind::kInformation : msgkind::kError,
                          done ? kLogsExportDone : kLogsExportFailed);
    return done;
}

void CFileMgr::DeleteTestRecCurves() const {
    const std::wstring folder = GetProgramFolder();
    for (const std::wstring& name : ListDeviceFiles(folder, kTestRecCurvePattern)) {
        (void)DeleteDeviceFile(JoinPath(folder, name));
    }
}

bool CFileMgr::SaveTextFile(std::wstring_view fileName, std::wstring_view text) const {
    // The name is joined to the program folder below, so it has to be a plain file name for the
    // file to land in that folder.
    if (!IsValidFileName(fileName)) {
        return false;
    }
    const auto host = HostPath(JoinPath(GetProgramFolder(), fileName));
    return host && plat::WriteFileAtomic(*host, plat::EncodeUtf16Le(text, plat::Bom::With)).ok();
}

bool CFileMgr::LoadUserSettings() {
    const std::wstring cfg = GetUserSettingsPath();
    // An existing .cfg file decides the outcome alone: if it cannot be read, the legacy file is
    // not tried and the caller gets false.
    if (FileExists(cfg)) {
        return LoadUserSettingsCfg(cfg);
    }
    const std::wstring legacy = GetLegacyUserSettingsPath();
    if (FileExists(legacy)) {
        if (!ImportUserSettingsXml(legacy)) {
            return false;
        }
        // The legacy file goes only after its settings are safely in the .cfg file. If that save
        // fails, the imported settings still serve this run, and the next start finds the legacy
        // file and imports it again.
        if (SaveUserSettings()) {
            (void)DeleteDeviceFile(legacy);
        }
        return true;
    }
    (void)SaveUserSettings();
    return true;
}

bool CFileMgr::LoadUserSettingsCfg(std::wstring_view path) {
    CKeyValueFile file{std::wstring(path)};
    if (!file.Load()) {
        return false;
    }
    theUserSettings->ReadKeyValues(file);
    const std::vector<std::wstring> damaged = CUserSettings::FindDamagedKeys(file);
    // Set either way, so reading an intact file clears the mark of an earlier damaged one. A file
    // that fails to load returns before this point and leaves the mark as it was.
    m_bUserSettingsDamaged = !damaged.empty();
    if (m_bUserSettingsDamaged) {
        std::wstring keys;
        for (const std::wstring& key : damaged) {
            keys += (keys.empty() ? L"" : L", ") + key;
        }
        plat::ReportFileFailure(
            {0, plat::EncodeUtf8(L"'" + std::wstring(path) + L"' damaged, defaults for: " + keys)});
    }
    // Damaged keys are logged but are no failure, so start-up goes on with defaults in their
    // place.
    return true;
}

bool CFileMgr::SaveUserSettings() const {
    const std::wstring path = GetUserSettingsPath();
    CKeyValueFile file(path);
    // What the file holds is kept, keys of other program versions included; a file that cannot
    // be read is written anew. The first save has nothing to keep, and no failed read to log.
    if (FileExists(path)) {
        (void)file.Load();
    }
    // Writing after the load lets the current values replace those just read; the other way round,
    // the old values in the file would win.
    theUserSettings->WriteKeyValues(file);
    return file.Save(KeyValueEncoding::Unicode);
}
