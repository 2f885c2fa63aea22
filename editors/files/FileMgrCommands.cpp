// The file commands and the current test (being built: every command does nothing yet).
#include "editors/files/FileMgr.h"

void CFileMgr::RunFileCommand(int /*command*/) {}
bool CFileMgr::NewTest() { return false; }
bool CFileMgr::NewFromActual() { return false; }
bool CFileMgr::OpenTest() { return false; }
bool CFileMgr::SaveTest() { return false; }
bool CFileMgr::SaveTestAs() { return false; }
bool CFileMgr::DeleteTests() { return false; }
bool CFileMgr::ExportTests() { return false; }
bool CFileMgr::PrintReport() { return false; }
bool CFileMgr::SaveHistory(std::wstring_view /*testName*/, Target /*target*/) { return false; }
bool CFileMgr::AskFileName(std::wstring_view /*folder*/, std::wstring& /*name*/,
                           std::wstring_view /*extension*/) {
    return false;
}
void CFileMgr::DeleteTestRec() const {}
void CFileMgr::DeleteXmlCompanion(std::wstring_view /*path*/) const {}
bool CFileMgr::SaveTemplate() { return false; }
bool CFileMgr::LoadTemplate() { return false; }
bool CFileMgr::RestoreTestRec() { return false; }
