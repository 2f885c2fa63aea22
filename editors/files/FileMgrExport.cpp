// The text export of tests: one tab-separated file per test, of the test in hand or of every
// stored test, into the Export folder or onto the USB stick, each with its PDF report beside it.
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "editors/files/DeviceFiles.h"
#include "editors/files/FileMgr.h"
#include "editors/files/OutputSltnDlg.h"
#include "foundation/DateTimeText.h"
#include "foundation/FoundationGlobals.h"
#include "foundation/LangText.h"
#include "foundation/TextUtil.h"
#include "foundation/ui/MsgDlg.h"
#include "instrument/AppIds.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasSystem.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/Format.h"
#include "platform/base/TextCodec.h"
#include "report/Limits.h"
#include "report/PdfWriter.h"
#include "report/ReportContent.h"
#include "shell/ThrdPrgDlg.h"
#include "testrecord/AppRegistry.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "testrecord/RecordTexts.h"
#include "testrecord/SetupData.h"
#include "testrecord/StoreTable.h"
#include "testrecord/TestRecord.h"

namespace {

// AskFileName gets this extension too. As it is not kDatExtension, FileNameTaken looks for the
// export file alone and skips its test for a legacy XML twin.
constexpr std::wstring_view kExportExtension = L".csv";
constexpr std::wstring_view kLineEnd = L"\r\n";

constexpr unsigned kTitleExporting = 3104;
constexpr unsigned kTextExportDone = 3216;
constexpr unsigned kTextFilesExported = 3217;
constexpr unsigned kTextNoFileFound = 3218;
constexpr unsigned kTextFiles = 3265;

constexpr unsigned kTextExportTitle = 6000;
constexpr unsigned kTextCreated = 6001;
constexpr unsigned kTextSaved = 6002;
constexpr unsigned kTextExported = 6003;
constexpr unsigned kTextProduct = 6158;
constexpr unsigned kTextFirmwareVersion = 6160;

// The head of every export: what it is, whose times, and which instrument wrote it.
void AddExportHead(std::vector<std::wstring>& lines, std::wstring_view testName, int64_t created,
                   int64_t saved) {
    AddTabLine(lines, {LoadBuiltInString(kTextExportTitle), testName});
    // The labels of this line and the times of the next are paired by column: created, saved,
    // exported. A column added or moved in one has to change in the other.
    AddTabLine(lines, {LoadBuiltInString(kTextCreated), LoadBuiltInString(kTextSaved),
                       LoadBuiltInString(kTextExported)});
    // The first two times come from the test record, the third from the clock at this moment, so
    // exporting an unchanged test twice gives two different heads.
    AddTabLine(lines, {FormatDateTime(created), FormatDateTime(saved),
                       FormatDateTime(CurrentTimeValue())});
    AddEmptyLine(lines);
    AddEmptyLine(lines);
    AddBannerLine(lines, kTextProduct, 0);
    std::wstring serial;
    theMeasSystem->GetSerialNumberText(serial);
    AddTabLine(lines, {LoadBuiltInString(kTextSerialNumber), serial});
    AddTabLine(lines, {LoadBuiltInString(kTextFirmwareVersion), g_strFirmwareVersion});
    AddEmptyLine(lines);
    AddEmptyLine(lines);
}

// The export of one test as the parts the operator chose write it.
std::vector<std::wstring> ExportLines(const CTestRecordParts& parts, std::wstring_view testName) {
    std::vector<std::wstring> lines;
    AddExportHead(lines, testName, parts.created, parts.saved);
    // A part that was not chosen leaves out its closing empty line as well, so no gap shows where
    // it would have been.
    if (theUserSettings->GetExportSet(kDefinitionPart)) {
        parts.dut.ExportCsv(lines);
        AddEmptyLine(lines);
    }
    if (theUserSettings->GetExportSet(kSettingsPart)) {
        parts.setup.ExportCsv(lines);
        AddEmptyLine(lines);
    }
    // kAppsInExportOrder sets the order of the sections in the file. The row found is used without
    // a null check, so every application in that list must have its row in the store table.
    for (const int app : kAppsInExportOrder) {
        if (theUserSettings->GetExportMeas(app)) {
            FindStoreRow(app)->exportCsv(parts.stores, lines);
            AddEmptyLine(lines);
        }
    }
    return lines;
}

// The file's bytes: UTF-16 little-endian behind the byte-order mark, every line ended by CR LF.
std::string ExportBytes(const std::vector<std::wstring>& lines) {
    // The line end follows each line, the last one included: "A" and "B" become "A", CR LF, "B",
    // CR LF, which is six UTF-16 units or, with the two-byte mark, 14 bytes. An empty line is a
    // bare CR LF.
    std::wstring text;
    for (const std::wstring& line : lines) {
        text += line;
        text += kLineEnd;
    }
    return plat::EncodeUtf16Le(text, plat::Bom::With);
}

// The report of the test beside its text export ("NAME.pdf" beside "NAME.csv"), of the parts and
// applications the operator chose for the export, judged by the data root's limits.
plat::Status WriteExportReport(std::wstring_view csvPath, const CTestRecordParts& parts,
                               std::wstring_view testName) {
    const std::wstring pdfPath = StripExtension(csvPath) + L".pdf";
    // The PDF writer takes a path of the host, not of the device. A device path without a host
    // counterpart ends here with ENOENT, before limits are loaded or a report is built.
    const auto host = HostPath(pdfPath);
    if (!host) {
        return plat::Error{ENOENT, "report: no such device path"};
    }
    report::ReportChoices choices;
    choices.definition = theUserSettings->GetExportSet(kDefinitionPart);
    choices.settings = theUserSettings->GetExportSet(kSettingsPart);
    // Goes by application number, unlike the text export with its own order; the number is the
    // position set in choices.applications.
    for (int app = 0; app < APP_COUNT; ++app) {
        choices.applications.set(static_cast<size_t>(app), theUserSettings->GetExportMeas(app));
    }
    // Load is handed choices.limitProblems, so it has to run before BuildReport takes the choices.
    const report::Limits limits = report::Limits::Load(
        report::LimitsFilePath(plat::TheDataRoot()).string(), choices.limitProblems);
    std::wstring serial;
    theMeasSystem->GetSerialNumberText(serial);
    const report::ReportTest test{std::wstring(testName), parts, {}};
    return report::WritePdf(
        report::BuildReport(test, nullptr, {serial, g_strFirmwareVersion}, limits, choices),
        host->string());
}

// Writes the whole file or, should any write, the sync or the rename fail, leaves what was
// there before; the cause of the first failure is the result.
plat::Status WriteExportFile(std::wstring_view path, std::string_view bytes) {
    const auto host = HostPath(path);
    if (!host) {
        return plat::Error{ENOENT, "export: no such device path"};
    }
    auto writer = plat::AtomicFileWriter::Create(*host);
    if (!writer) {
        return writer.error();
    }
    if (plat::Status written = writer->Write(bytes); !written) {
        return written;
    }
    // Nothing takes the place of the old file before this call. That is why a failed Write returns
    // early: committing after it could put an incomplete file there.
    return writer->Commit();
}

}  // namespace

// The selection comes first because the settings read below, USB or folder and all tests or the
// current one, are to be those in force when its dialog has closed.
bool CFileMgr::ExportTests() {
    // While this scope lasts, RunFileCommand drops further commands and SaveTemplate only notes
    // that a template is due. The export methods called below open scopes of their own inside it.
    const BusyScope busy(*this);
    if (!RunOutputSelection(OutputMode::Export)) {
        return false;
    }
    const std::wstring target =
        theUserSettings->GetExportUSB() ? WaitForUsbDrive() : GetExportFolder();
    if (target.empty()) {
        return false;
    }
    return theUserSettings->GetExportAll() ? ExportAllCsv(target) : ExportCurrentCsv(target);
}

// The current test's name is only the suggestion for the file. What the operator enters names the
// export and leaves m_strTestName as it is.
bool CFileMgr::ExportCurrentCsv(std::wstring_view target) {
    const BusyScope busy(*this);
    std::wstring name = m_strTestName;
    if (!AskFileName(target, name, kExportExtension)) {
        return false;
    }
    CThrdPrgDlg progress;
    progress.Start(kTitleExporting, L"");
    const bool exported = ExportTestCsv(JoinPath(target, name + std::wstring(kExportExtension)),
                                        Target::Live, &progress);
    // Closed on success and failure alike, and before the final message appears.
    progress.Close();
    if (exported) {
        CMsgDlg().ShowMsg(msgkind::kInformation, kTextExportDone);
    }
    return exported;
}

// Each stored test is loaded into the side test, so the live test and its unsaved measurements
// stay untouched. Unlike the single export, this one asks no overwrite question for names already
// in the target.
bool CFileMgr::ExportAllCsv(std::wstring_view target) {
    const BusyScope busy(*this);
    const std::wstring folder = GetTestFolder();
    // Only files with kDatExtension are listed; a test that exists just as legacy XML is not
    // exported.
    const std::vector<std::wstring> files =
        ListDeviceFiles(folder, L"*" + std::wstring(kDatExtension));
    if (files.empty()) {
        CMsgDlg().ShowMsg(msgkind::kInformation, kTextNoFileFound);
        return false;
    }
    CThrdPrgDlg progress;
    progress.Start(kTitleExporting, L"");
    progress.ShowDetail(true);
    const int total = static_cast<int>(files.size());
    int exported = 0;
    for (const std::wstring& file : files) {
        // The counter holds the finished files, so the one in work is one more: with two of five
        // done the text begins "3/5".
        progress.SetDetail(
            plat::Sprintf(L"%d/%d %s", exported + 1, total, LoadLangString(kTextFiles)));
        const std::wstring name = StripExtension(file);
        progress.SetSubtitle(name);
        // The first file that fails has said why in its box; the exports before it stay.
        if (!LoadTestDat(JoinPath(folder, file), Target::Side, false, false) ||
            !ExportTestCsv(JoinPath(target, name + std::wstring(kExportExtension)), Target::Side,
                           nullptr)) {
            break;
        }
        ++exported;
    }
    progress.Close();
    // The counts differ only after a break: if the third of five files fails, two stand against
    // five and the closing message is left out.
    if (exported != total) {
        return false;
    }
    CMsgDlg().ShowMsgText(msgkind::kInformation,
                          plat::Sprintf(LoadLangString(kTextFilesExported), exported));
    return true;
}

// Writes the text file, then the report, then the curves, all placed by the same path. A later
// step that fails does not remove what the earlier ones wrote. For Target::Side the caller must
// have loaded the side test first.
bool CFileMgr::ExportTestCsv(std::wstring_view path, Target target, CThrdPrgDlg* progress) {
    const CTestRecordParts parts =
        target == Target::Live ? LiveParts() : TestRecordPartsOf(m_sideTest);
    const plat::Status written =
        WriteExportFile(path, ExportBytes(ExportLines(parts, m_strTestName)));
    if (!written) {
        CMsgDlg().ShowMsgText(msgkind::kError, plat::Sprintf(LoadBuiltInString(kTextSaveErrorCode),
                                                             written.error().code, path));
        return false;
    }
    if (const plat::Status reported = WriteExportReport(path, parts, m_strTestName); !reported) {
        CMsgDlg().ShowMsgText(msgkind::kError,
                              plat::Sprintf(LoadBuiltInString(kTextSaveErrorCode),
                                            reported.error().code, StripExtension(path) + L".pdf"));
        return false;
    }
    if (!theUserSettings->GetExportMeas(APP_TC)) {
        return true;
    }
    // Percentages are shown for the curves alone. The export of all tests passes null here, as its
    // progress counts files instead.
    if (progress != nullptr) {
        progress->ShowPercent(true);
    }
    // The result of the curve export is that of the whole method, so failed curves make the test
    // count as not exported.
    return parts.stores.Get<APP_TC>().ExportCurves(path, [progress](int percent) {
        if (progress != nullptr) {
            progress->SetPercent(percent);
        }
    });
}
