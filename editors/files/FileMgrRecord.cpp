// The test record, its two framings (test files and the automatic save) and the XML documents of
// older instruments, which are read once and kept as test files or as the user-settings file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editors/EditorTexts.h"
#include "editors/files/DeviceFiles.h"
#include "editors/files/FileMgr.h"
#include "foundation/BoardServices.h"
#include "foundation/DateTimeText.h"
#include "foundation/LangText.h"
#include "foundation/MyBinFile.h"
#include "foundation/TextUtil.h"
#include "foundation/XmlRead.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/MsgDlg.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "platform/base/Files.h"
#include "platform/base/Format.h"
#include "platform/base/TextCodec.h"
#include "shell/ThrdPrgDlg.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataTC.h"
#include "testrecord/StoreTable.h"
#include "testrecord/TestData.h"
#include "testrecord/TestFile.h"
#include "testrecord/TestRecord.h"
#include "testrecord/UserSettings.h"

namespace {

// Where the created and saved times lie in a test file: behind the archive version.
constexpr size_t kTimesStart = sizeof(uint16_t);
constexpr size_t kTimesEnd = kTimesStart + 2 * sizeof(int64_t);

constexpr unsigned kTextLoadError = 3006;
constexpr unsigned kTextValuesReplaced = 3901;
constexpr unsigned kTextConvertError = 3024;
constexpr unsigned kTextXmlParserError = 3025;
constexpr unsigned kTextOpenForLoadError = 3028;
constexpr unsigned kTextOpenForSaveError = 3029;
constexpr unsigned kTitleSaving = 3101;
constexpr unsigned kTitleConverting = 3103;

void ShowError(unsigned textId, std::wstring_view path) {
    CMsgDlg().ShowMsgText(msgkind::kError, plat::Sprintf(LoadLangString(textId), path));
}

// A file that reads but holds no whole test, or no XML document: the file system did not fail,
// so it has not reported it.
void ShowLoadError(std::wstring_view path, std::string_view cause = "no whole test in it") {
    plat::ReportFileFailure(
        {0, plat::EncodeUtf8(L"load '" + std::wstring(path) + L"': ") + std::string(cause)});
    ShowError(kTextLoadError, path);
}

// The most values the message names one by one; the event log names every one.
constexpr size_t kMaxValuesShown = 8;

// Values of a file that the definition or the settings cannot hold took their defaults: the
// event log says which, and from which file (`how` it was read: "load" or "import"). Where they
// went into the test in hand, the operator is shown them too: the next run would measure with
// a current or a voltage that nobody chose, the template's at every start.
void ReportReplaced(std::wstring_view how, std::wstring_view path,
                    const std::vector<std::wstring>& replaced, CFileMgr::Target target) {
    for (const std::wstring& value : replaced) {
        plat::ReportFileFailure(
            {0, plat::EncodeUtf8(std::wstring(how) + L" '" + std::wstring(path) + L"': " + value +
                                 L" replaced by the default")});
    }
    if (!replaced.empty() && target == CFileMgr::Target::Live) {
        CMsgDlg().ShowMsgText(msgkind::kWarning,
                              plat::Sprintf(LoadLangString(kTextValuesReplaced),
                                            JoinShownLines(replaced, kMaxValuesShown), path));
    }
}

// The path in the folder that no file has yet: the stem with the extension, else the stem with
// " (1)", " (2)", ... before it.
std::wstring FreePath(std::wstring_view folder, std::wstring_view stem,
                      std::wstring_view extension) {
    std::wstring path = JoinPath(folder, std::wstring(stem) + std::wstring(extension));
    for (int n = 1; FileExists(path); ++n) {
        path = JoinPath(folder, std::wstring(stem) + L" (" + std::to_wstring(n) + L")" +
                                    std::wstring(extension));
    }
    return path;
}

// The archive version and the record of a test file; nothing when it cannot be read.
std::optional<std::string> RecordBytes(std::wstring_view path, TestFraming framing) {
    CMyBinFile file;
    if (!file.OpenRead(path, nullptr)) {
        return std::nullopt;
    }
    std::string bytes;
    const bool read = RunGuarded([&] {
        if (framing == TestFraming::AutomaticSave) {
            std::wstring name;
            file.ReadString(name);
        }
        while (!file.IsEof()) {
            bytes.push_back(static_cast<char>(file.ReadByte()));
        }
    });
    return read ? std::optional(std::move(bytes)) : std::nullopt;
}

// Two records of the same test, each stamped with the times of its own save.
bool SameTest(std::string_view a, std::string_view b) {
    return a.size() == b.size() && a.size() >= kTimesEnd &&
           a.substr(0, kTimesStart) == b.substr(0, kTimesStart) &&
           a.substr(kTimesEnd) == b.substr(kTimesEnd);
}

void ShowOpenError(unsigned textId, std::wstring_view cause, std::wstring_view path) {
    CMsgDlg().ShowMsgText(msgkind::kError, plat::Sprintf(LoadLangString(textId), cause, path));
}

// The progress window of a load or save that asks for one.
class Progress {
public:
    Progress(bool show, unsigned titleId) {
        if (show) {
            m_window.emplace();
            m_window->Start(titleId, L"");
        }
    }
    void Close() {
        if (m_window) {
            m_window->Close();
        }
    }

private:
    std::optional<CThrdPrgDlg> m_window;
};

}  // namespace

bool CFileMgr::WriteTestRecord(CMyBinFile& file, Target target, bool templateMode,
                               bool stampCreated) {
    return RunGuarded([&] {
        if (target == Target::Side) {
            WriteTestRecordTo(file, TestRecordPartsOf(m_sideTest), templateMode);
            return;
        }
        const int64_t now = CurrentTimeValue();
        if (stampCreated) {
            m_timeCreated = now;
        }
        m_timeSaved = now;
        WriteTestRecordTo(file, LiveParts(), templateMode);
    });
}

bool CFileMgr::ReadTestRecord(CMyBinFile& file, Target target, bool summary) {
    std::vector<std::wstring> replaced;
    if (target == Target::Side) {
        const bool read = m_sideTest.Load([&](CTestData& fresh) {
            return RunGuarded(
                [&] { replaced = ReadTestRecordFrom(file, TestRecordPartsOf(fresh), summary); });
        });
        if (read) {
            ReportReplaced(L"load", file.GetPath(), replaced, target);
        }
        return read;
    }
    // The live test is read twice from the same bytes: first into a scratch test, which tells
    // whether the record is whole, then into the live test, so that a damaged file leaves the
    // test on the screen as it was. The tap-changer curve files, which fail no load, are read
    // once, into the live test.
    const size_t start = file.GetReadPosition();
    CTestData scratch;
    scratch.GetMeasData<APP_TC>().SetCurveFiles(CMeasDataTC::CurveFiles::Skip);
    if (!RunGuarded([&] { (void)ReadTestRecordFrom(file, TestRecordPartsOf(scratch), summary); })) {
        return false;
    }
    const size_t end = file.GetReadPosition();
    file.SetReadPosition(start);
    const bool read =
        RunGuarded([&] { replaced = ReadTestRecordFrom(file, LiveParts(), summary); });
    file.SetReadPosition(end);
    if (read) {
        ReportReplaced(L"load", file.GetPath(), replaced, target);
    }
    return read;
}

CTestRecordParts CFileMgr::LiveParts() {
    return {m_timeCreated, m_timeSaved, *theDutData, *theSetupData, LiveTestStores()};
}

CTestStores CFileMgr::StoresOf(Target target) {
    return target == Target::Live ? LiveTestStores() : TestStoresOf(m_sideTest);
}

bool CFileMgr::WriteResultSections(CMyBinFile& file, Target target) {
    return RunGuarded([&] { WriteResultSectionsTo(file, StoresOf(target)); });
}

bool CFileMgr::ReadResultSections(CMyBinFile& file, Target target) {
    return RunGuarded([&] { ReadResultSectionsFrom(file, StoresOf(target)); });
}

void CFileMgr::ResetResults(Target target) {
    ResetResultsOf(StoresOf(target));
}

bool CFileMgr::SaveTestDat(std::wstring_view path, Target target, bool templateMode,
                           bool stampCreated, bool showProgress) {
    const BusyScope busy(*this);
    PumpMessages();
    Progress progress(showProgress, kTitleSaving);
    CMyBinFile file;
    std::wstring cause;
    if (!file.OpenWriteWithMessage(path, &cause)) {
        ShowOpenError(kTextOpenForSaveError, cause, path);
        progress.Close();
        return false;
    }
    const bool saved = RunGuarded([&] {
        file.WriteWord(TEST_ARCHIVE_VERSION);
        if (!WriteTestRecord(file, target, templateMode, stampCreated)) {
            throw BINFILE_ERR_FILE;
        }
        file.Close();
    });
    if (!saved) {
        ShowError(kTextSaveError, path);
    }
    progress.Close();
    return saved;
}

bool CFileMgr::LoadTestDat(std::wstring_view path, Target target, bool summary, bool showProgress) {
    const BusyScope busy(*this);
    PumpMessages();
    Progress progress(showProgress, kTitleLoading);
    CMyBinFile file;
    std::wstring cause;
    if (!file.OpenReadWithMessage(path, &cause)) {
        ShowOpenError(kTextOpenForLoadError, cause, path);
        progress.Close();
        return false;
    }
    const bool loaded =
        RunGuarded([&] { ReadTestFileHead(file, TestFraming::TestFile, nullptr); }) &&
        ReadTestRecord(file, target, summary);
    file.Close();
    if (!loaded) {
        ShowLoadError(path);
    }
    progress.Close();
    return loaded;
}

bool CFileMgr::SaveTestRec() {
    const BusyScope busy(*this);
    // The result is in its store and, should the file fail, nowhere else.
    theMeasStatus->SetUnsavedData(true);
    const std::wstring path = GetTestRecPath();
    CMyBinFile file;
    std::wstring cause;
    if (!file.OpenWriteWithMessage(path, &cause)) {
        ShowOpenError(kTextOpenForSaveError, cause, path);
        theMeasStatus->SetAutoSaveFailed(true);
        return false;
    }
    const bool saved = RunGuarded([&] {
        file.WriteString(m_strTestName);
        file.WriteWord(TEST_ARCHIVE_VERSION);
        if (!WriteTestRecord(file, Target::Live, false, true)) {
            throw BINFILE_ERR_FILE;
        }
        file.Close();
    });
    if (!saved) {
        ShowError(kTextSaveError, path);
    }
    theMeasStatus->SetAutoSaveFailed(!saved);
    return saved;
}

bool CFileMgr::LoadTestRec(std::wstring& testName, Target target) {
    const BusyScope busy(*this);
    const std::wstring path = GetTestRecPath();
    CMyBinFile file;
    std::wstring cause;
    if (!file.OpenReadWithMessage(path, &cause)) {
        ShowOpenError(kTextOpenForLoadError, cause, path);
        return false;
    }
    std::wstring name;
    const bool loaded =
        RunGuarded([&] { ReadTestFileHead(file, TestFraming::AutomaticSave, &name); }) &&
        ReadTestRecord(file, target, false);
    file.Close();
    if (!loaded) {
        ShowLoadError(path);
        return false;
    }
    testName = std::move(name);
    return true;
}

bool CFileMgr::HistoryHoldsTestRec(std::wstring_view testName) const {
    const std::optional<std::string> record =
        RecordBytes(GetTestRecPath(), TestFraming::AutomaticSave);
    if (!record) {
        return false;
    }
    const std::wstring name = HistoryTestName(testName);
    const std::wstring folder = GetHistoryFolder();
    for (const std::wstring& file : ListDeviceFiles(folder, L"*" + std::wstring(kDatExtension))) {
        const std::wstring_view stem =
            std::wstring_view(file).substr(0, file.size() - kDatExtension.size());
        if (StripHistoryPrefix(stem) != name) {
            continue;
        }
        const std::optional<std::string> copy =
            RecordBytes(JoinPath(folder, file), TestFraming::TestFile);
        if (copy && SameTest(*record, *copy)) {
            return true;
        }
    }
    return false;
}

bool CFileMgr::LoadTestDatInfo(std::wstring_view path, std::wstring& serial, std::wstring& type,
                               std::wstring& date) {
    if (!LoadTestDat(path, Target::Side, true, false)) {
        return false;
    }
    serial = m_sideTest.GetDutData().GetSerialNumber();
    type = m_sideTest.GetDutData().GetType();
    date = m_sideTest.m_tSaved == 0 ? std::wstring() : FormatDateTime(m_sideTest.m_tSaved);
    return true;
}

CFileMgr::BusyScope::BusyScope(CFileMgr& fileMgr) : m_fileMgr(fileMgr) {
    ++m_fileMgr.m_nBusy;
}

CFileMgr::BusyScope::~BusyScope() {
    if (--m_fileMgr.m_nBusy == 0 && m_fileMgr.m_bTemplatePending) {
        m_fileMgr.m_bTemplatePending = false;
        (void)m_fileMgr.SaveTemplate();
    }
}

bool CFileMgr::LoadTestXml(std::wstring_view path, Target target, XmlTestMode mode) {
    const BusyScope busy(*this);
    PumpMessages();
    if (g_pXmlDoc == nullptr) {
        CMsgDlg().ShowMsg(msgkind::kError, kTextXmlParserError);
        return false;
    }
    if (const plat::Status loaded = g_pXmlDoc->Load(path); !loaded) {
        ShowLoadError(path, loaded.error().message);
        return false;
    }
    const XmlNode top = g_pXmlDoc->GetDocumentElement();
    std::vector<std::wstring> replaced;
    if (target == Target::Side) {
        (void)m_sideTest.Load([&](CTestData& fresh) {
            replaced = ReadTestXmlFrom(top, TestRecordPartsOf(fresh), mode);
            return true;
        });
    } else {
        replaced = ReadTestXmlFrom(top, LiveParts(), mode);
    }
    ReportReplaced(L"import", path, replaced, target);
    // The next load starts from an empty document.
    g_pXmlDoc->Clear();
    return true;
}

bool CFileMgr::LoadTemplateXml(std::wstring_view path) {
    if (!XmlInit()) {
        CMsgDlg().ShowMsg(msgkind::kError, kTextXmlParserError);
        return false;
    }
    const bool loaded = LoadTestXml(path, Target::Live, XmlTestMode::Template);
    XmlUninit();
    return loaded;
}

void CFileMgr::ConvertXmlFolder(std::wstring_view folder) {
    const std::vector<std::wstring> names =
        ListDeviceFiles(folder, L"*" + std::wstring(kXmlExtension));
    if (names.empty()) {
        return;
    }
    const BusyScope busy(*this);
    CThrdPrgDlg progress;
    progress.Start(kTitleConverting, L"");
    if (!XmlInit()) {
        CMsgDlg().ShowMsg(msgkind::kError, kTextXmlParserError);
        progress.Close();
        return;
    }
    const std::wstring backup = GetBackupFolder(folder);
    std::optional<std::wstring> failed;
    for (const std::wstring& name : names) {
        const std::wstring stem = StripExtension(name);
        progress.SetSubtitle(stem);
        const std::wstring xml = JoinPath(folder, name);
        if (!LoadTestXml(xml, Target::Side, XmlTestMode::Test) ||
            !SaveTestDat(FreePath(folder, stem, kDatExtension), Target::Side, false, false,
                         false)) {
            failed = stem;
            break;
        }
        // Converted once: a copy that stays behind would be converted again at every listing.
        (void)MoveDeviceFile(xml, FreePath(backup, stem, kXmlExtension));
    }
    progress.SetSubtitle(L"");
    XmlUninit();
    progress.Close();
    if (failed) {
        ShowError(kTextConvertError, *failed);
    }
}

bool CFileMgr::ImportUserSettingsXml(std::wstring_view path) const {
    if (!XmlInit()) {
        CMsgDlg().ShowMsg(msgkind::kError, kTextXmlParserError);
        return false;
    }
    if (!g_pXmlDoc->Load(path)) {
        XmlUninit();
        ShowError(kTextConfigLoadError, path);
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
