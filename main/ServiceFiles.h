#pragma once

#include <string>
#include <string_view>

#include "shell/service/DbgFiles.h"

// The service window's files through the file manager: the run's log beside the program,
// where the next start's rotation finds it, "Debug.txt" in the program folder and the export of
// the logs to the USB stick.
class CServiceFiles final : public IDbgFiles {
public:
    [[nodiscard]] std::wstring MakeLogFilePath() override;
    [[nodiscard]] bool SaveTextFile(std::wstring_view fileName, std::wstring_view text) override;
    bool ExportLogs(std::wstring_view logInUse) override;
};
