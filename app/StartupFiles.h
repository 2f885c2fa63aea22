#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class DataRoot;
}  // namespace plat
namespace sim {
struct Scenario;
}  // namespace sim

// The files the start-up reads that are there but cannot be read, one line each naming the file
// and the cause ("user settings: read '/data/program/testset.cfg': Is a directory"). A missing
// file is none of them: the start-up writes it anew. User-interface thread, while the global
// objects live.
[[nodiscard]] std::vector<std::string> UnreadableStartupFiles();

// Says a line of the application object, then the lines of UnreadableStartupFiles: the
// operator's message of a start that such a file refuses names no file.
void SayWithStartupFiles(const std::function<void(std::string_view)>& report,
                         std::wstring_view line);

// A data root without a template starts on the simulated transformer: the definition the
// template is then written from is the running scenario's, its first test stands at the actual
// tap where the simulated tap changer stands, and each preset with a transformer
// becomes a stored test named after it, which File > Load lists. A stored test of that name
// already there is kept, and so is the definition of a data root that has its template. Once the
// global objects are built, before the user-interface thread runs: the files it writes are there
// when the start-up loads the template.
void PrepareNewDataRoot(const sim::Scenario& running);

// The main dialog reads the warning sound that loops while current flows from the program
// folder, where an installation puts it; this puts it there where it is missing, before anything
// else of the data root is read. A later start keeps what it finds, so the copy is there whole
// or not at all, however the start that makes it ends.
void InstallWarningSound(const plat::DataRoot& root);
