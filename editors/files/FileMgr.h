#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/DataGlobal.h"
#include "testrecord/TestData.h"
#include "testrecord/TestRecord.h"

class CMyBinFile;
class CThrdPrgDlg;
enum class OutputMode;

// Which Log folder: the one beside the program, where the debug window writes the log of the
// current run, or the one in the data folder, where older logs are kept.
enum class LogRoot { Program, Data };

// Whether asking for the Languages folder creates it when it is missing.
enum class FolderCreation { Never, IfMissing };

// The file manager: where the program keeps its files and what they are called, the start-up
// housekeeping, the export of the debug logs to the USB stick, and the user-settings file.
//
// Paths are device paths of the board ("\Program\Test.rec"), folders separated by '\', resolved
// under the data root when a file is opened. Two roots hold everything: the program folder (the
// folder of the program file) and the data folder, which is the storage card while its folder
// exists and the program folder otherwise. Nothing is remembered between calls: every path is
// built anew, so a card that comes or goes changes the data folder for the next operation. The
// folders Test, History, Export, Log and Backup are created whenever they are asked for and
// missing; a failure to create one shows in the file operation that follows.
//
// Time stamps are the local time of the program's clock as "YYYYMMDD-HHMMSS", so that names
// built from them compare in time order as plain text.
//
// The file manager also keeps the current test: its two times and its name (the definition,
// the settings and the nine result stores are the live data globals), and a side test into which
// stored files are read that are only listed, so that the live test stays untouched. A test is
// stored as a test record: the two times, the definition block, the settings block, then one
// section per application (its id and its store's block) and the end mark -1. Test files
// (".dat": the Test and History folders, the template) hold the archive version 1 and the
// record; the automatic save "Test.rec" holds the test name, then the same.
//
// Every file is written to a temporary file that only replaces the old one when it is complete,
// and every read goes into a scratch test first, so that a failed save keeps the old file and a
// failed load keeps the test that was there. The operations report their failures in a message
// box and return false; the event log gets each failed file operation (plat::FileFailureSink),
// and each file that reads but holds no whole test, with its cause. A busy guard keeps file
// operations from nesting while a progress window or a message box lets other messages through: a
// command that arrives meanwhile is ignored, and a template save is made once the running operation
// has ended.
//
// Everything runs on the user-interface thread; WaitForUsbDrive, ExportLogs and the test
// operations show message boxes.
class CFileMgr {
public:
    // Which test a record operation reads or writes.
    enum class Target { Live, Side };

    CFileMgr() = default;
    CFileMgr(const CFileMgr&) = delete;
    CFileMgr& operator=(const CFileMgr&) = delete;

    // History copies and logs older than this many days go at start-up.
    static constexpr int kKeepDays = 10;

    [[nodiscard]] std::wstring GetProgramFolder() const;
    [[nodiscard]] std::wstring GetDataFolder() const;
    [[nodiscard]] std::wstring GetTestFolder() const;
    [[nodiscard]] std::wstring GetHistoryFolder() const;
    [[nodiscard]] std::wstring GetExportFolder() const;
    [[nodiscard]] std::wstring GetLogFolder(LogRoot root) const;
    // The Backup folder below any folder (where converted XML tests are kept).
    [[nodiscard]] std::wstring GetBackupFolder(std::wstring_view baseFolder) const;
    [[nodiscard]] std::wstring GetLanguagesFolder(FolderCreation creation) const;
    // The language file of a code ("\Program\Languages\testset_DE.lan"); the Languages folder
    // is created. Empty for a code that would not make a plain file name there ("..\x").
    [[nodiscard]] std::wstring GetLanguageFilePath(std::wstring_view code) const;
    // The text between the last '_' and the last '.' of a language file name: "DE" of
    // "Prog_DE.lan", "Prog" of "Prog.lan" (no '_'), empty for "Prog_DE" (no '.').
    [[nodiscard]] static std::wstring GetLanguageCode(std::wstring_view fileName);

    // The user settings: the program file's path with ".cfg" in place of its extension.
    [[nodiscard]] std::wstring GetUserSettingsPath() const;
    [[nodiscard]] std::wstring GetLegacyUserSettingsPath() const;
    [[nodiscard]] std::wstring GetTemplatePath() const;
    [[nodiscard]] std::wstring GetLegacyTemplatePath() const;
    // The automatic save of the current test.
    [[nodiscard]] std::wstring GetTestRecPath() const;
    // A stored test of that name in the Test folder.
    [[nodiscard]] std::wstring GetTestFilePath(std::wstring_view name) const;
    // A history copy of that history name (MakeHistoryName) in the History folder.
    [[nodiscard]] std::wstring GetHistoryFilePath(std::wstring_view historyName) const;
    // A debug log of that log name (MakeLogFileName).
    [[nodiscard]] std::wstring GetLogFilePath(LogRoot root, std::wstring_view logName) const;

    // "_", the time stamp, the section sign and the test name: the name of a new history copy,
    // which never replaces one there is: should a copy of this name exist already (two copies
    // within one second), "-2", "-3", ... follows the stamp. A test name that is no valid file
    // name counts as empty, so that it cannot lead out of the History folder.
    [[nodiscard]] std::wstring MakeHistoryName(std::wstring_view testName) const;
    // "_" and the time stamp: the name of the debug log of this run, which never meets a log
    // of an earlier run beside the program or on the card: for two starts within one second,
    // "-2", "-3", ... follows the stamp, so that each run's log is kept and moves to the card.
    [[nodiscard]] std::wstring MakeLogFileName() const;
    // "_" and the time stamp, with "-2", "-3", ... after it for as long as `isTaken` says a
    // name made of it is there: names of files made within one second never meet.
    [[nodiscard]] static std::wstring MakeUnusedStamp(
        const std::function<bool(std::wstring_view stamp)>& isTaken);
    // "_" and the stamp of midnight `days` days before today, counted as the board did: a day
    // before the 1st goes to the month before with 30 days added, whatever that month's length
    // (5 March less 10 days is 25 February), and a day beyond a month's end rolls over into the
    // next month. Names that sort before it are older than the cut-off.
    [[nodiscard]] static std::wstring MakeCutoffName(int days);

    // The USB stick's folder once it is there, asking the operator to insert it (Retry) for as
    // long as it is missing; empty when the operator gives up (Abort).
    [[nodiscard]] std::wstring WaitForUsbDrive() const;

    // Start-up housekeeping, in this order; single failures are passed over.
    // XML tests left in the storage card's root go into the Test folder, to be converted when the
    // stored-test list is opened.
    void MoveXmlToTestFolder() const;
    // History copies whose stamp is older than kKeepDays days go, and the tap-changer curve
    // files of copies that are not there (those and copies cut short).
    void PurgeHistory() const;
    // Logs beside the program move to the data folder's Log folder; those older than kKeepDays
    // days go.
    void RotateLogs() const;

    // Copies the data folder's logs, except the one in use (a file name), into a new folder
    // "Log_<stamp>" on the USB stick and says how that went; true when at least one log was
    // found and every copy succeeded. False at once when the operator gives up on the stick.
    bool ExportLogs(std::wstring_view logInUse) const;
    // The tap-changer curve files of the automatic save ("Test*.mat" beside it).
    void DeleteTestRecCurves() const;
    // Writes a file of that name in the program folder as UTF-16 behind the byte-order mark,
    // replacing the old one only once the new one is complete; false when that fails.
    [[nodiscard]] bool SaveTextFile(std::wstring_view fileName, std::wstring_view text) const;

    // The user settings at start-up: from the ".cfg" file; without one from the legacy XML
    // configuration, which is then rewritten as the ".cfg" file and deleted; without either the
    // defaults are written. False, which ends the start-up, when the ".cfg" file cannot be read
    // or the legacy file cannot be imported.
    [[nodiscard]] bool LoadUserSettings();
    // Reads a ".cfg" file into theUserSettings (defaults for the keys it lacks); false when it
    // cannot be read. A file that lacks keys or holds a flag of no 0 or 1 is read as well, and
    // the event log names the keys (IsUserSettingsDamaged).
    [[nodiscard]] bool LoadUserSettingsCfg(std::wstring_view path);
    // The last ".cfg" file read was damaged: the settings it lost are at their defaults, which
    // the operator is to be told.
    [[nodiscard]] bool IsUserSettingsDamaged() const { return m_bUserSettingsDamaged; }
    // Writes theUserSettings into the ".cfg" file, keeping keys the program does not know.
    [[nodiscard]] bool SaveUserSettings() const;
    // Reads the legacy XML configuration into theUserSettings; the error box says why not.
    [[nodiscard]] bool ImportUserSettingsXml(std::wstring_view path) const;

    // --- The test record ---

    // One record into an open stream. The live test's saved time becomes now, and its created
    // time too when `stampCreated`; a side test is written with its times as held. A template
    // has empty identity texts and no result sections. False on any failure.
    bool WriteTestRecord(CMyBinFile& file, Target target, bool templateMode, bool stampCreated);
    // One record from an open stream into the target; `summary` reads only the times and the
    // definition's serial number and type. A read into the live test goes into a scratch test
    // first and is taken only whole; a non-summary read clears the target's nine stores, so no
    // results of the previous test survive beside the file's. False on any failure, the target
    // then as it was.
    bool ReadTestRecord(CMyBinFile& file, Target target, bool summary);
    // The nine result sections and the end mark; false when a store fails.
    bool WriteResultSections(CMyBinFile& file, Target target);
    // Result sections up to the end mark, or the end of the data after a whole section.
    bool ReadResultSections(CMyBinFile& file, Target target);
    // Clears the nine stores of the target; definition and settings stay.
    void ResetResults(Target target);

    // A test file written from the target; the error box says why not.
    bool SaveTestDat(std::wstring_view path, Target target, bool templateMode, bool stampCreated,
                     bool showProgress);
    // A test file read into the target; the error box says why not.
    bool LoadTestDat(std::wstring_view path, Target target, bool summary, bool showProgress);
    // The automatic save of the live test, "Test.rec"; the unsaved-data flag is set either way
    // (the result is in its store and nowhere else), the error box says why the file was not
    // written.
    bool SaveTestRec();
    // "Test.rec" read into the target, and the test name stored in it.
    bool LoadTestRec(std::wstring& testName, Target target);
    // The serial number, type and saved time (local "YYYY-MM-DD hh:mm:ss", empty when not set)
    // of a test file, read in summary form into the side test.
    bool LoadTestDatInfo(std::wstring_view path, std::wstring& serial, std::wstring& type,
                         std::wstring& date);

    // --- The current test and the file commands ---

    // The eight commands of the file menu, 1..8; other numbers do nothing, and so does every
    // command while a test operation runs. New, New based on Actual and Load first ask what to
    // do with measured data that are only in "Test.rec": Save, or keep them as a history copy.
    // Load and Delete go through the stored-test list; Export and Print first ask what goes out
    // (the export and print selection). Print prints the report of the test in hand on the
    // serial printer: the head, the definition's summary and the results of the chosen
    // applications; the settings have no printed form.
    void RunFileCommand(int command);
    bool NewTest();
    bool NewFromActual();
    bool OpenTest();
    bool SaveTest();
    bool SaveTestAs();
    bool DeleteTests();
    bool ExportTests();
    bool PrintReport();

    // Loads the stored test the operator chose into the live test and names the test after it:
    // a test file of the Test folder by its name, a history copy by the test name after its
    // section sign. False, with the test in hand as it was, when the file does not load.
    bool OpenStoredTest(std::wstring_view name, bool fromHistory);

    // --- The text export ---
    // Each export file is UTF-16 behind the byte-order mark, one line per row of tab-separated
    // fields (each followed by a TAB) ended by CR LF: a head naming the current test, the
    // times of the exported test and the instrument, then the definition, the settings and the
    // results of the applications the user settings select, the tap changer last. A file is
    // written whole or not at all: a failed write, sync or close shows 3027 with its cause and
    // leaves the file that was there.

    // The live test into the target folder, under a name the operator confirms (proposed: the
    // test's name); with the tap-changer results its curve file beside it.
    bool ExportCurrentCsv(std::wstring_view target);
    // Every test file of the Test folder into the target folder, each read beside the live
    // test; the first that fails ends the export. True when all were exported.
    bool ExportAllCsv(std::wstring_view target);
    // One export file of the target test; the progress window, if any, shows the curve export.
    bool ExportTestCsv(std::wstring_view path, Target target, CThrdPrgDlg* progress);

    // --- The XML tests of older instruments ---
    // None is ever written: each is read once and kept as a test file.

    // An XML test read into the target, whole or as a template. A document that does not load
    // shows 3006 and leaves the target as it was; one that loads is taken, whatever parts of it
    // are missing, and a document type line ahead of it is skipped unread. The document
    // (XmlInit) is the caller's.
    bool LoadTestXml(std::wstring_view path, Target target, XmlTestMode mode);
    // Template.xml of an older instrument into the live test, read as a template.
    bool LoadTemplateXml(std::wstring_view path);
    // Every XML test of the folder as a test file of its name, or, since none is replaced, of
    // the first free "<name> (n).dat"; the XML file then goes into the folder's Backup folder
    // (under the first free name there too). The first that does not load or cannot be saved
    // ends the conversion: 3024 names it, and it stays where it was with nothing written for it.
    void ConvertXmlFolder(std::wstring_view folder);

    // The live or side test as a history copy named after `testName`; then "Test.rec" goes.
    bool SaveHistory(std::wstring_view testName, Target target);
    // Asks for a file name (proposed: `name`) and, when the file exists, whether to replace it.
    bool AskFileName(std::wstring_view folder, std::wstring& name, std::wstring_view extension);
    // "Test.rec" and its curve files.
    void DeleteTestRec() const;
    // The legacy XML test of the same name as a test file.
    void DeleteXmlCompanion(std::wstring_view path) const;
    // Template.dat from the live definition and settings. While another test operation runs,
    // the template is written once it has ended; true then as well.
    bool SaveTemplate();
    // Start-up: the template into the live test, then a "Test.rec" of the last run into History.
    // A "Test.rec" whose test History holds already (a start cut short between the copy and the
    // deletion, or a program folder where nothing can be deleted) is not copied again. When the
    // copy cannot be written, "Test.rec" stays and its test becomes the current test, unsaved,
    // and the operator is told: nothing is lost, and the next start tries again.
    bool LoadTemplate();
    bool RestoreTestRec();
    // The definition in use is the factory one that took the place of a template that could
    // not be read, and neither has the operator answered the message that says so nor has
    // anybody set a definition since: what would be measured is another transformer's.
    [[nodiscard]] bool IsFactoryDefinitionUnconfirmed() const { return m_bFactoryUnconfirmed; }
    // Shows the operator that the factory definition took the place of the template; their
    // answer confirms it.
    void ConfirmFactoryDefinition();
    // A definition was set in place of the factory one: nothing is left to confirm.
    void SetDefinitionConfirmed() { m_bFactoryUnconfirmed = false; }

    [[nodiscard]] const std::wstring& GetTestName() const { return m_strTestName; }
    [[nodiscard]] int64_t GetTimeCreated() const { return m_timeCreated; }
    [[nodiscard]] int64_t GetTimeSaved() const { return m_timeSaved; }
    [[nodiscard]] CTestData& GetSideTest() { return m_sideTest; }
    // True while a test operation runs (and lets messages through).
    [[nodiscard]] bool IsBusy() const { return m_nBusy > 0; }

    // Marks a test operation for as long as it lives; they nest. A template save asked for
    // meanwhile is made when the outermost one ends.
    class BusyScope {
    public:
        explicit BusyScope(CFileMgr& fileMgr);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        CFileMgr& m_fileMgr;
    };

private:
    // The tap-changer curve files of the automatic save.
    static constexpr std::wstring_view kTestRecCurvePattern = L"Test*.mat";

    // New and New based on Actual: the stores cleared and, for New, the factory defaults
    // loaded, once the measured data are safe.
    bool StartFreshTest(bool factoryDefaults);
    // The export and print selection; true when the operator confirmed it.
    bool RunOutputSelection(OutputMode mode);
    // The question about measured data that are only in "Test.rec": saved as a test file or,
    // when the operator declines, as a history copy. True when the data are safe.
    bool SettleUnsavedData();
    // The live test as the test file of that name; on success the test bears the name.
    bool SaveAsTestFile(const std::wstring& name, bool stampCreated);
    bool WriteTemplate();
    // A file that cannot be read, and the files matching `companions` beside it, put under a
    // name of their own in the same folder instead of being lost; the operator is told where.
    void MoveAside(std::wstring_view path, std::wstring_view companions) const;
    // "Test.rec", read a moment ago, as the current test; false, with the file kept aside, when
    // it does not read again.
    bool KeepTestRecAsCurrent();
    // Whether a history copy of that test name holds the record of "Test.rec", the created and
    // saved times aside: the times of a copy of the live test are stamped anew.
    [[nodiscard]] bool HistoryHoldsTestRec(std::wstring_view testName) const;
    // The test name a history copy carries: the name, or nothing for a name that is no valid
    // file name, which could lead out of the History folder.
    [[nodiscard]] static std::wstring HistoryTestName(std::wstring_view testName);

    [[nodiscard]] CTestRecordParts LiveParts();
    [[nodiscard]] CTestStores StoresOf(Target target);

    int64_t m_timeCreated = 0;
    int64_t m_timeSaved = 0;
    std::wstring m_strTestName;
    CTestData m_sideTest;
    int m_nBusy = 0;
    bool m_bTemplatePending = false;
    bool m_bFactoryUnconfirmed = false;
    bool m_bUserSettingsDamaged = false;
    // The test in hand was opened from the History folder and not saved since: its name may be
    // the name of another test file.
    bool m_bHistoryCopy = false;
};

extern CDataGlobal<CFileMgr> theFileMgr;

// The file manager's step of the start-up: after the device definition, before the
// measurement system.
inline constexpr CDataGlobalStep kFileMgrStep = DataGlobalStep<theFileMgr>("theFileMgr");
