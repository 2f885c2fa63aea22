#pragma once

#include <string>
#include <string_view>

// What the service window asks of the program's files: the file manager above the shell owns
// the log folders, their rotation and export, and the program folder's text files. User-interface
// thread only.
class IDbgFiles {
public:
    virtual ~IDbgFiles() = default;

    // The device path of this run's log file, its folder created; the old logs have been moved
    // and purged before, so it is never among them.
    [[nodiscard]] virtual std::wstring MakeLogFilePath() = 0;
    // A UTF-16 text file of that name in the program folder, replaced only once complete.
    [[nodiscard]] virtual bool SaveTextFile(std::wstring_view fileName, std::wstring_view text) = 0;
    // Copies the logs, except the one in use (a file name), to the USB stick and says how that
    // went.
    virtual bool ExportLogs(std::wstring_view logInUse) = 0;
};
