#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The files the start-up reads that are there but cannot be read, one line each naming the file
// and the cause ("user settings: read '/data/program/testset.cfg': Is a directory"). A missing
// file is none of them: the start-up writes it anew. User-interface thread, while the global
// objects live.
[[nodiscard]] std::vector<std::string> UnreadableStartupFiles();

// Says a line of the application object, then the lines of UnreadableStartupFiles: the
// operator's message of a start that such a file refuses names no file.
void SayWithStartupFiles(const std::function<void(std::string_view)>& report,
                         std::wstring_view line);
