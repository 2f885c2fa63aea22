#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"

namespace plat {

// Processes found, started and ended by program file name, the way the board switches its
// remote-desktop server on and off and starts its configuration tool and updater.

// Every running process whose program file name equals programName exactly (case-sensitive):
// the last component of the executable the process runs, or of its argv[0]. Kernel threads,
// zombies and processes we may not look at are left out. Sorted by pid.
[[nodiscard]] std::vector<int> FindProcesses(std::wstring_view programName);

// Starts the program at that path (no search along PATH, no shell) with argv[0] = the path and
// `args` after it, and does not wait for it. The child gets stdin, stdout and stderr and no other
// descriptor of this program, an empty signal mask and default signal actions whatever this
// program blocks or ignores. It is reaped when it ends, so it never stays a zombie. Returns once
// the child runs the program, so that FindProcesses finds it by name. Gives its pid; a program
// that cannot be started is an error (ENOENT, EACCES, ...).
[[nodiscard]] Result<int> StartProcess(const std::filesystem::path& program,
                                       const std::vector<std::wstring>& args);

// Asks the process to end (SIGTERM) and kills it (SIGKILL) if it is still there after a grace
// of two seconds. Returns once it is gone, and for a child started by StartProcess once it is
// reaped, so its pid no longer shows. The waiting is real time: it waits for a real process.
// A process that is already gone fails with code ESRCH, one we may not signal with EPERM; pids
// below 1 and this program's own pid are refused (EINVAL), since kill() would take them for a
// process group or end this program without its orderly shutdown.
Status EndProcess(int pid);

// True while the process exists and is not a zombie waiting to be reaped.
[[nodiscard]] bool IsProcessAlive(int pid);

// Keeps what this process frees for its next allocations instead of handing it back to the
// system: for a command that lives for one piece of work and builds and frees much on the way,
// where every return makes the system flush its address translations on each processor that the
// process's threads ran on.
void KeepFreedMemory();

}  // namespace plat
