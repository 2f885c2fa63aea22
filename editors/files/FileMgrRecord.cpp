// The test record (being built).
#include "editors/files/FileMgr.h"

bool CFileMgr::WriteTestRecord(CMyBinFile&, Target, bool, bool) { return false; }
bool CFileMgr::ReadTestRecord(CMyBinFile&, Target, bool) { return false; }
bool CFileMgr::WriteResultSections(CMyBinFile&, Target) { return false; }
bool CFileMgr::ReadResultSections(CMyBinFile&, Target) { return false; }
void CFileMgr::ResetResults(Target) {}
bool CFileMgr::SaveTestDat(std::wstring_view, Target, bool, bool, bool) { return false; }
bool CFileMgr::LoadTestDat(std::wstring_view, Target, bool, bool) { return false; }
bool CFileMgr::SaveTestRec() { return false; }
bool CFileMgr::LoadTestRec(std::wstring&, Target) { return false; }
bool CFileMgr::LoadTestDatInfo(std::wstring_view, std::wstring&, std::wstring&, std::wstring&) {
    return false;
}
