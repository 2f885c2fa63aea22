// The test record and its two framings: test files and the automatic save.
#include <optional>
#include <string>

#include "editors/files/FileMgr.h"
#include "foundation/DateTimeText.h"
#include "foundation/LangText.h"
#include "foundation/MyBinFile.h"
#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/MsgDlg.h"
#include "instrument/InstrumentGlobals.h"
#include "platform/base/Format.h"
#include "shell/ThrdPrgDlg.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/LiveTest.h"
#include "testrecord/StoreTable.h"

namespace {

constexpr uint16_t kArchiveVersion = 1;
constexpr int32_t kEndMark = -1;

constexpr int kBoxError = 0;

constexpr unsigned kTextLoadError = 3006;
constexpr unsigned kTextSaveError = 3007;
constexpr unsigned kTextOpenForLoadError = 3028;
constexpr unsigned kTextOpenForSaveError = 3029;
constexpr unsigned kTitleLoading = 3100;
constexpr unsigned kTitleSaving = 3101;

// What one record is read into or written from: the live test (the file manager's times and
// the data globals) or a test held beside it.
struct RecordParts {
    int64_t& created;
    int64_t& saved;
    CDutData& dut;
    CSetupData& setup;
    CTestStores stores;
};

RecordParts PartsOf(CTestData& test) {
    return {test.m_tCreated, test.m_tSaved, test.GetDutData(), test.GetSetupData(),
            TestStoresOf(test)};
}

void ShowError(unsigned textId, std::wstring_view path) {
    CMsgDlg().ShowMsgText(kBoxError, plat::Sprintf(LoadLangString(textId), path));
}

void ShowOpenError(unsigned textId, std::wstring_view cause, std::wstring_view path) {
    CMsgDlg().ShowMsgText(kBoxError, plat::Sprintf(LoadLangString(textId), cause, path));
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

void WriteSections(CMyBinFile& file, const CTestStores& stores) {
    for (const CStoreRow& row : StoreTable()) {
        file.WriteDword(static_cast<uint32_t>(row.app));
        if (!row.save(stores, file)) {
            throw BINFILE_ERR_FILE;
        }
    }
    file.WriteDword(static_cast<uint32_t>(kEndMark));
}

// Result sections up to the end mark, or the end of the data after a whole section; gives the
// number of sections read. Throws on damage.
int ReadSections(CMyBinFile& file, const CTestStores& stores) {
    int sections = 0;
    for (;;) {
        const auto id = static_cast<int32_t>(file.ReadDword());
        if (id == kEndMark) {
            return sections;
        }
        const CStoreRow* row = FindStoreRow(id);
        if (row == nullptr || !row->load(stores, file)) {
            throw BINFILE_ERR_END_OF_DATA;
        }
        ++sections;
        if (file.IsEof()) {
            return sections;
        }
    }
}

void ResetStores(const CTestStores& stores) {
    for (const CStoreRow& row : StoreTable()) {
        row.reset(stores);
    }
}

// One whole record into the parts; throws on damage. A record with result sections replaces
// every store (those without a section in the file are cleared); one without, a template,
// leaves them as they were. Gives the number of sections read.
int ReadRecord(CMyBinFile& file, const RecordParts& parts, bool summary) {
    const auto created = static_cast<int64_t>(file.ReadDouble());
    const auto saved = static_cast<int64_t>(file.ReadDouble());
    parts.created = created;
    parts.saved = saved;
    if (summary) {
        if (!parts.dut.ReadSummary(file)) {
            throw BINFILE_ERR_END_OF_DATA;
        }
        return 0;
    }
    if (!parts.dut.Read(file) || !parts.setup.Read(file)) {
        throw BINFILE_ERR_END_OF_DATA;
    }
    if (file.IsEof()) {
        throw BINFILE_ERR_END_OF_DATA;
    }
    // A template ends here: its end mark follows the settings at once.
    const size_t sectionsStart = file.GetReadPosition();
    if (static_cast<int32_t>(file.ReadDword()) == kEndMark) {
        return 0;
    }
    file.SetReadPosition(sectionsStart);
    ResetStores(parts.stores);
    return ReadSections(file, parts.stores);
}

}  // namespace

bool CFileMgr::WriteTestRecord(CMyBinFile& file, Target target, bool templateMode,
                               bool stampCreated) {
    return RunGuarded([&] {
        const bool live = target == Target::Live;
        if (live) {
            const int64_t now = CurrentTimeValue();
            if (stampCreated) {
                m_timeCreated = now;
            }
            m_timeSaved = now;
        }
        const int64_t created = live ? m_timeCreated : m_sideTest.m_tCreated;
        const int64_t saved = live ? m_timeSaved : m_sideTest.m_tSaved;
        const CDutData& dut = live ? *theDutData : m_sideTest.GetDutData();
        const CSetupData& setup = live ? *theSetupData : m_sideTest.GetSetupData();
        file.WriteDouble(static_cast<uint64_t>(created));
        file.WriteDouble(static_cast<uint64_t>(saved));
        if (!dut.Write(file, templateMode) || !setup.Write(file)) {
            throw BINFILE_ERR_FILE;
        }
        if (templateMode) {
            file.WriteDword(static_cast<uint32_t>(kEndMark));
        } else {
            WriteSections(file, live ? LiveTestStores() : TestStoresOf(m_sideTest));
        }
    });
}

bool CFileMgr::ReadTestRecord(CMyBinFile& file, Target target, bool summary) {
    if (target == Target::Side) {
        return m_sideTest.Load([&](CTestData& fresh) {
            return RunGuarded([&] { ReadRecord(file, PartsOf(fresh), summary); });
        });
    }
    // The live test is read twice from the same bytes: first into a scratch test, which tells
    // whether the record is whole, then into the live test, so that a damaged file leaves the
    // test on the screen as it was.
    const size_t start = file.GetReadPosition();
    CTestData scratch;
    if (!RunGuarded([&] { ReadRecord(file, PartsOf(scratch), summary); })) {
        return false;
    }
    const size_t end = file.GetReadPosition();
    file.SetReadPosition(start);
    const RecordParts live{m_timeCreated, m_timeSaved, *theDutData, *theSetupData,
                           LiveTestStores()};
    const bool read = RunGuarded([&] { ReadRecord(file, live, summary); });
    file.SetReadPosition(end);
    return read;
}

bool CFileMgr::WriteResultSections(CMyBinFile& file, Target target) {
    return RunGuarded([&] {
        WriteSections(file, target == Target::Live ? LiveTestStores() : TestStoresOf(m_sideTest));
    });
}

bool CFileMgr::ReadResultSections(CMyBinFile& file, Target target) {
    return RunGuarded([&] {
        ReadSections(file, target == Target::Live ? LiveTestStores() : TestStoresOf(m_sideTest));
    });
}

void CFileMgr::ResetResults(Target target) {
    ResetStores(target == Target::Live ? LiveTestStores() : TestStoresOf(m_sideTest));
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
        file.WriteWord(kArchiveVersion);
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

bool CFileMgr::LoadTestDat(std::wstring_view path, Target target, bool summary,
                           bool showProgress) {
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
        RunGuarded([&] {
            if (file.ReadWord() != kArchiveVersion) {
                throw BINFILE_ERR_END_OF_DATA;
            }
        }) &&
        ReadTestRecord(file, target, summary);
    file.Close();
    if (!loaded) {
        ShowError(kTextLoadError, path);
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
        return false;
    }
    const bool saved = RunGuarded([&] {
        file.WriteString(m_strTestName);
        file.WriteWord(kArchiveVersion);
        if (!WriteTestRecord(file, Target::Live, false, true)) {
            throw BINFILE_ERR_FILE;
        }
        file.Close();
    });
    if (!saved) {
        ShowError(kTextSaveError, path);
    }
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
    const bool loaded = RunGuarded([&] {
        file.ReadString(name);
        if (file.ReadWord() != kArchiveVersion) {
            throw BINFILE_ERR_END_OF_DATA;
        }
    }) && ReadTestRecord(file, target, false);
    file.Close();
    if (!loaded) {
        ShowError(kTextLoadError, path);
        return false;
    }
    testName = std::move(name);
    return true;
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
