/*
 * Hands the service window's file requests straight to theFileMgr and returns its results, keeping
 * no state of its own.
 */
#include "main/ServiceFiles.h"

#include "editors/files/FileMgr.h"

std::wstring CServiceFiles::MakeLogFilePath() {
    return theFileMgr->GetLogFilePath(LogRoot::Program, theFileMgr->MakeLogFileName());
}

bool CServiceFiles::SaveTextFile(std::wstring_view fileName, std::wstring_view text) {
    return theFileMgr->SaveTextFile(fileName, text);
}

bool CServiceFiles::ExportLogs(std::wstring_view logInUse) {
    return theFileMgr->ExportLogs(logInUse);
}
