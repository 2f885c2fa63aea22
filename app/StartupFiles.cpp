#include "app/StartupFiles.h"

#include <filesystem>
#include <string_view>

#include "editors/files/FileMgr.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/TextCodec.h"

std::vector<std::string> UnreadableStartupFiles() {
    struct StartupFile {
        std::string_view what;
        std::wstring path;
    };
    const StartupFile files[] = {
        {"user settings", theFileMgr->GetUserSettingsPath()},
    };
    std::vector<std::string> lines;
    for (const StartupFile& file : files) {
        const auto host = plat::TheDataRoot().Resolve(file.path);
        std::error_code ignored;
        if (!host || !std::filesystem::exists(*host, ignored)) {
            continue;
        }
        if (const auto bytes = plat::ReadFile(*host); !bytes) {
            lines.push_back(std::string(file.what) + ": " + bytes.error().message);
        }
    }
    return lines;
}

void SayWithStartupFiles(const std::function<void(std::string_view)>& report,
                         std::wstring_view line) {
    report(plat::EncodeUtf8(line));
    for (const std::string& file : UnreadableStartupFiles()) {
        report(file);
    }
}
