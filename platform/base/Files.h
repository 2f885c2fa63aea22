#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Installed.h"
#include "platform/base/Result.h"

namespace plat {

// Host file operations. Every failure comes back as a Status or Result carrying the errno
// (Error::code) and a message naming the operation and the path; nothing throws. The installed
// FileFailureSink hears of each failure too.

enum class Overwrite { No, Yes };

[[nodiscard]] Result<std::string> ReadFile(const std::filesystem::path& file);

// Writes a file so that readers and a power cut see either the old content or the new one,
// never a mix: a temporary file in the same folder is written, synced and renamed over the
// target. Until Commit succeeds the target is untouched, and a writer that is destroyed or
// fails removes its temporary file. Write errors are remembered: once one Write failed, later
// Writes do nothing and Commit fails with the first error. The writer holds a lock on its
// temporary file while it lives, which tells RemoveStaleTemporaries that it is still at work.
class AtomicFileWriter {
public:
    // With Overwrite::No, Commit fails with EEXIST if the target exists by then.
    [[nodiscard]] static Result<AtomicFileWriter> Create(const std::filesystem::path& target,
                                                         Overwrite overwrite = Overwrite::Yes);

    AtomicFileWriter(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter& operator=(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();

    Status Write(std::string_view bytes);
    // Flushes, syncs, renames over the target and syncs the folder. The writer is finished
    // afterwards whatever the outcome.
    Status Commit();

private:
    AtomicFileWriter(std::filesystem::path target, std::filesystem::path temp, int fd,
                     Overwrite overwrite);
    Status Finish();
    Status Flush();
    void Discard();

    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    int m_fd = -1;
    Overwrite m_overwrite = Overwrite::Yes;
    std::string m_buffer;
    std::optional<Error> m_writeError;
};

Status WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes);

// Never replaces an existing target (EEXIST). Across filesystems a file is copied, then the
// source deleted; a folder cannot move across filesystems (EXDEV).
Status MoveFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Keeps the source's last write time, as the board's copy does. A failed copy leaves an
// existing target as it was.
Status CopyFile(const std::filesystem::path& from, const std::filesystem::path& to,
                Overwrite overwrite);
Status DeleteFile(const std::filesystem::path& file);

// One level. An existing folder (or file) of that name fails with code EEXIST, which callers
// that only want the folder to be there may ignore.
Status CreateFolder(const std::filesystem::path& folder);
// Every missing level; a folder that is already there is fine.
Status CreateFolders(const std::filesystem::path& folder);
// Empty folders only (ENOTEMPTY otherwise).
Status RemoveFolder(const std::filesystem::path& folder);
// The folder and everything in it; a path that does not exist is fine.
Status RemoveTree(const std::filesystem::path& folder);

bool Exists(const std::filesystem::path& path);
bool IsFolder(const std::filesystem::path& path);
// EISDIR for a folder.
[[nodiscard]] Result<uint64_t> FileSize(const std::filesystem::path& file);
// UTC nanoseconds since 1970.
[[nodiscard]] Result<int64_t> LastWriteTimeNs(const std::filesystem::path& path);

struct FolderEntry {
    std::wstring name;
    bool isFolder = false;
    uint64_t size = 0;  // 0 for folders
    int64_t writeTimeNs = 0;

    friend bool operator==(const FolderEntry&, const FolderEntry&) = default;
};

// The entries of `folder` whose names match `pattern` (WildcardMatch), without "." and "..",
// sorted by CompareNoCase (names that differ only in case by code point). Links are followed;
// an entry that vanishes while the folder is read, or a link to nothing, is left out. Names
// that are not valid UTF-8 carry U+FFFD.
[[nodiscard]] Result<std::vector<FolderEntry>> ListFolder(const std::filesystem::path& folder,
                                                          std::wstring_view pattern = L"*");

// Bytes the program may still write on the filesystem that holds `path`.
[[nodiscard]] Result<uint64_t> FreeSpaceBytes(const std::filesystem::path& path);

// Deletes, in `folder` and every folder below it, the temporary files of AtomicFileWriters that
// ended without finishing their file: a process killed or cut from its power while it saved.
// A writer that is still at work, in this process or another, keeps its temporary file. Gives
// the number deleted; folders that cannot be read are passed over.
int RemoveStaleTemporaries(const std::filesystem::path& folder);

// Told of every failed ReadFile, write (AtomicFileWriter, WriteFileAtomic), MoveFile, CopyFile,
// DeleteFile and folder creation or removal, with its Error (the cause and the path), on the
// thread that ran the operation, once per call the program made: a copy that fails inside its
// writer is one failure of the copy. Higher layers report their own file failures (a file that
// reads but holds no test) through ReportFileFailure. The composition root passes them to the
// event log, so that a failure that no operator saw (a save under remote control) leaves a trace.
class FileFailureSink {
public:
    virtual void OnFileFailure(const Error& error) = 0;

protected:
    ~FileFailureSink() = default;
};

using FileFailureScope = InstalledScope<FileFailureSink>;

// To the installed sink, if any.
void ReportFileFailure(const Error& error);

// For tests only: while the scope lives, the `nth` (from 1) time any AtomicFileWriter or
// DeleteFile reaches `step`, that step fails with errno `error` instead of reaching the disk;
// later ones succeed. Create counts the creation of temporary files; Write counts Write calls;
// Fsync counts the file sync (first in a Commit) and the folder sync (second); Delete counts
// DeleteFile calls. One scope at a time. Unused, it costs one atomic load per step.
enum class FileStep { Create, Write, Fsync, Rename, Delete };

class FileFaultScope {
public:
    FileFaultScope(FileStep step, int error, int nth = 1);
    // Instead of failing, the step calls `reached` there and then goes on: a test holds the
    // operation at a known point, to kill the process that waits in it.
    FileFaultScope(FileStep step, std::function<void()> reached, int nth = 1);
    ~FileFaultScope();
    FileFaultScope(const FileFaultScope&) = delete;
    FileFaultScope& operator=(const FileFaultScope&) = delete;
};

}  // namespace plat
