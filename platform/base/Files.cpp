/*
 * Carries out file operations on POSIX calls and turns their errno values into Status and Result.
 * New contents gather in a buffer, go to a locked temporary file beside the target, are synced and
 * then renamed into place, so the target is never seen half written. Operations call one another,
 * and a per-thread depth count lets Reported pass a failure to the installed sink once, from the
 * outermost call. A writer needs a Commit to take effect; destroying it earlier discards the
 * temporary file. One process-wide fault plan can make a chosen step fail or run a callback.
 */
#include "platform/base/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "platform/base/NoCase.h"
#include "platform/base/TextCodec.h"

namespace plat {
namespace {

namespace fs = std::filesystem;

// Small records are gathered to this size before they go to the disk.
constexpr size_t kWriteBufferBytes = 64 * 1024;
// The read buffers of ReadWhole and CopyWhole have this size and lie on the stack of the calling
// thread.
constexpr size_t kCopyChunkBytes = 64 * 1024;
// A temporary file is named ".<target>.tmp-<16 hex digits>".
constexpr std::string_view kTempMark = ".tmp-";
// Sixteen hex digits hold a whole uint64_t. IsTemporaryName expects exactly this width, so the
// names Create makes and the names the sweep accepts must change together.
constexpr size_t kTempDigits = 16;
// Room left in a 255-byte file name for the dot, the mark and the digits.
constexpr size_t kMaxNameInTemp = 200;
constexpr int kTempNameAttempts = 100;

// How deep the calling thread is in the operations of this file: a failure is reported only by
// the outermost one, which the program called.
thread_local int t_depth = 0;

// Counts by construction and destruction, so the depth is restored on early returns and exceptions
// too. A copy would count down without having counted up, hence no copying.
class Nested {
public:
    Nested() { ++t_depth; }
    ~Nested() { --t_depth; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;
};

// Runs the operation and, when it fails and the program called it directly, tells the sink.
template <class Operation>
auto Reported(Operation&& operation) -> decltype(operation()) {
    // The inner lambda ends the Nested before the depth is tested, so the outermost call sees 0.
    // When CopyFile fails inside MoveFile it sees 1 and stays silent, and MoveFile then reports
    // the error.
    auto result = [&] {
        const Nested nested;
        return operation();
    }();
    if (!result.ok() && t_depth == 0) {
        ReportFileFailure(result.error());
    }
    return result;
}

// Holds one fault at a time: arming again replaces the plan. The plain fields are written before
// `armed` is set and read only after it is seen set.
struct FaultPlan {
    std::atomic<bool> armed{false};
    FileStep step = FileStep::Write;
    int error = 0;
    std::function<void()> reached;
    std::atomic<int> countdown{0};
};

FaultPlan g_faultPlan;

// `nth` counts from 1. `armed` is stored last, with release order, so a thread that sees it set
// also sees the other fields complete.
void ArmFault(FileStep step, int error, std::function<void()> reached, int nth) {
    g_faultPlan.step = step;
    g_faultPlan.error = error;
    g_faultPlan.reached = std::move(reached);
    g_faultPlan.countdown.store(nth);
    g_faultPlan.armed.store(true, std::memory_order_release);
}

// The errno a FileFaultScope injects into this occurrence of `step`, or 0.
int InjectedFault(FileStep step) {
    // The step is compared before the countdown, so other steps do not use it up. With nth 3,
    // fetch_sub gives 3, 2, 1 and the third occurrence fires; later ones get 0 and below and pass.
    if (!g_faultPlan.armed.load(std::memory_order_acquire) || g_faultPlan.step != step ||
        g_faultPlan.countdown.fetch_sub(1) != 1) {
        return 0;
    }
    // With a callback the step is only observed: 0 lets it go on as usual.
    if (g_faultPlan.reached) {
        g_faultPlan.reached();
        return 0;
    }
    return g_faultPlan.error;
}

// Owns a descriptor and closes it at the end of the scope; a negative value means there is none.
// Copies would close the same number twice.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

Error PathError(int err, std::string_view what, const fs::path& path) {
    return ErrnoError(err, fmt::format("{} {}", what, Quoted(path)));
}

// Success for 0, else the error.
Status PathStatus(int err, std::string_view what, const fs::path& path) {
    return err == 0 ? Status{} : Status{PathError(err, what, path)};
}

Error PathPairError(int err, std::string_view what, const fs::path& from, const fs::path& to) {
    return ErrnoError(err, fmt::format("{} {} -> {}", what, Quoted(from), Quoted(to)));
}

// Gives 0 or the errno of the first failing write.
int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take fewer bytes than offered, so the loop drops what was taken and offers the
        // rest. EINTR means nothing was taken, and the same bytes can go again.
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

// Reads up to `size` bytes, retrying on EINTR; gives the count or -1 with errno set.
ssize_t ReadSome(int fd, char* data, size_t size) {
    for (;;) {
        const ssize_t n = read(fd, data, size);
        if (n >= 0 || errno != EINTR) {
            return n;
        }
    }
}

bool IsTemporaryName(std::string_view name) {
    // The shortest name has 2 + 5 + 16 = 23 characters, such as ".a.tmp-0123456789abcdef". The
    // length is tested first because the subtractions below would wrap on a shorter one.
    if (name.size() < 2 + kTempMark.size() + kTempDigits || name.front() != '.') {
        return false;
    }
    const std::string_view digits = name.substr(name.size() - kTempDigits);
    return name.substr(name.size() - kTempDigits - kTempMark.size(), kTempMark.size()) ==
               kTempMark &&
           digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Creates the temporary file and locks it for the writer's lifetime: the fd, or -1 with errno
// set (EEXIST also when a sweep took the file away in the moment before the lock). Where the
// filesystem has no locks the file stays unlocked, and a sweep cannot lock it either.
int OpenLockedTemp(const fs::path& temp) {
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // One return serves two cases: -1 with the errno of open, or a usable but unlocked descriptor
    // when flock fails.
    if (fd < 0 || flock(fd, LOCK_EX) != 0) {
        return fd;
    }
    struct stat opened {};
    struct stat named {};
    // Between open and flock a sweep may lock and delete the new file. The name then leads nowhere
    // or to another file, which the device and inode numbers show.
    if (fstat(fd, &opened) == 0 && stat(temp.c_str(), &named) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
        return fd;
    }
    close(fd);
    // Set after close, which may change errno. Create answers EEXIST by trying another name.
    errno = EEXIST;
    return -1;
}

// A temporary file that nobody holds locked belongs to a writer that has gone.
bool RemoveIfStale(const fs::path& temp) {
    // The entry may have changed since the sweep looked at its type: a symbolic link is refused
    // here, and a FIFO does not block the open.
    const Fd fd(open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // LOCK_NB makes a lock held by a living writer fail at once instead of waiting for that writer
    // to finish.
    if (!fd.Valid() || flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        return false;
    }
    // Deleted while locked, so that no writer can take the name in between.
    if (unlink(temp.c_str()) != 0) {
        // ENOENT means the file has already gone, which is no failure, but it is not counted as
        // removed here either.
        if (errno != ENOENT) {
            ReportFileFailure(PathError(errno, "delete", temp));
        }
        return false;
    }
    return true;
}

uint64_t RandomSuffix() {
    uint64_t value = 0;
    // GRND_NONBLOCK makes the call fail rather than wait while the system's random pool is not yet
    // ready.
    if (getrandom(&value, sizeof value, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof value)) {
        return value;
    }
    // Without entropy a counter still gives distinct names; O_EXCL settles any clash.
    static std::atomic<uint64_t> counter{0};
    // The process id fills the upper half and the counter varies the lower: process 5 gives
    // 0x500000000, then 0x500000001.
    return (static_cast<uint64_t>(getpid()) << 32) ^ counter.fetch_add(1);
}

fs::path FolderOf(const fs::path& file) {
    // A bare "x.dat" has an empty parent path, which open would reject; "." names the same folder.
    fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// Nanoseconds since the epoch: 2 s and 5 ns give 2000000005. Times before 1970 come out negative.
int64_t ToNs(const timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// A rename that fails with EEXIST instead of replacing the target. Filesystems without
// RENAME_NOREPLACE get a hard link (which never replaces either); those without hard links,
// like the FAT of a USB stick, and folders get a check before a plain rename.
Status RenameNoReplace(const fs::path& from, const fs::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    int err = errno;
    // These codes say that the flag is not supported, so the next way is tried. Others, such as
    // EEXIST or EXDEV, are final, and MoveFile relies on getting EXDEV back.
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP) {
        return PathPairError(err, "move", from, to);
    }
    if (link(from.c_str(), to.c_str()) == 0) {
        // If the old name cannot be removed, the new one is taken back so that the file does not
        // stay under both. The errno is saved first because the second unlink may overwrite it.
        if (unlink(from.c_str()) != 0) {
            err = errno;
            unlink(to.c_str());
            return PathPairError(err, "move", from, to);
        }
        return {};
    }
    err = errno;
    // link gives EPERM for folders and for filesystems without hard links; EEXIST ends here as the
    // refusal to replace.
    if (err != EPERM && err != ENOTSUP && err != ENOSYS) {
        return PathPairError(err, "move", from, to);
    }
    struct stat st {};
    // lstat also finds a symbolic link without a target, which rename would silently replace.
    if (lstat(to.c_str(), &st) == 0) {
        return PathPairError(EEXIST, "move", from, to);
    }
    if (rename(from.c_str(), to.c_str()) != 0) {
        return PathPairError(errno, "move", from, to);
    }
    return {};
}

// Makes a rename durable: syncing the file secures its contents, while its name is stored in the
// folder.
Status SyncFolder(const fs::path& folder) {
    Fd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid()) {
        return PathError(errno, "open folder", folder);
    }
    // This is the same step as the file's own sync, so during one successful commit the first
    // Fsync is the file and the second the folder.
    int err = InjectedFault(FileStep::Fsync);
    if (err == 0 && fsync(fd.Get()) != 0) {
        err = errno;
    }
    // Some filesystems cannot sync a folder at all; the rename is then as safe as they allow.
    if (err != 0 && err != EINVAL) {
        return PathError(err, "sync folder", folder);
    }
    return {};
}

// A file opened for reading, with its status, only when it is a regular file: a FIFO would
// block the open and then the read, a device (a link to /dev/zero) would never end, and a
// folder has no bytes. Opened without waiting, so that a FIFO is told apart before it blocks.
Error NotRegular(const struct stat& st, const std::string& what) {
    if (S_ISDIR(st.st_mode)) {
        return ErrnoError(EISDIR, what);
    }
    return Error{EINVAL, what + ": not a regular file"};
}

// Gives the descriptor with `st` filled in, or -1 with the errno in `err`. The file type is not
// tested here: callers must check `st` before they read.
int OpenRegular(const fs::path& file, struct stat& st, int& err) {
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    if (fstat(fd, &st) != 0) {
        err = errno;
        close(fd);
        return -1;
    }
    err = 0;
    return fd;
}

Result<std::string> ReadWhole(const fs::path& file) {
    struct stat st {};
    int err = 0;
    Fd fd(OpenRegular(file, st, err));
    if (!fd.Valid()) {
        return PathError(err, "open", file);
    }
    if (!S_ISREG(st.st_mode)) {
        return NotRegular(st, "read " + Quoted(file));
    }
    std::string bytes;
    // The size only saves reallocations. The file may grow meanwhile or report 0 while having
    // contents, so the loop reads until read gives 0.
    bytes.reserve(static_cast<size_t>(std::max<off_t>(st.st_size, 0)));
    char chunk[kCopyChunkBytes];
    for (;;) {
        const ssize_t n = ReadSome(fd.Get(), chunk, sizeof chunk);
        if (n < 0) {
            return PathError(errno, "read", file);
        }
        if (n == 0) {
            return bytes;
        }
        bytes.append(chunk, static_cast<size_t>(n));
    }
}

Status CopyWhole(const fs::path& from, const fs::path& to, Overwrite overwrite) {
    struct stat st {};
    int err = 0;
    Fd in(OpenRegular(from, st, err));
    if (!in.Valid()) {
        return PathPairError(err, "copy", from, to);
    }
    if (!S_ISREG(st.st_mode)) {
        return NotRegular(st, fmt::format("copy {} -> {}", Quoted(from), Quoted(to)));
    }
    // Made only once the source is known to be readable, so a bad source leaves no temporary file.
    // The early returns below discard the writer and leave the target as it was.
    auto writer = AtomicFileWriter::Create(to, overwrite);
    if (!writer) {
        return writer.error();
    }
    char chunk[kCopyChunkBytes];
    for (;;) {
        const ssize_t n = ReadSome(in.Get(), chunk, sizeof chunk);
        if (n < 0) {
            return PathPairError(errno, "copy", from, to);
        }
        if (n == 0) {
            break;
        }
        if (Status status = writer->Write({chunk, static_cast<size_t>(n)}); !status) {
            return status;
        }
    }
    if (Status status = writer->Commit(); !status) {
        return status;
    }
    // The access time is left alone and the modification time taken from the source. It is set
    // last because writing changes it; the copy is already in place, so an error here does not
    // undo it.
    const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    if (utimensat(AT_FDCWD, to.c_str(), times, 0) != 0) {
        return PathError(errno, "set the time of", to);
    }
    return {};
}

}  // namespace

Result<std::string> ReadFile(const fs::path& file) {
    return Reported([&] { return ReadWhole(file); });
}

AtomicFileWriter::AtomicFileWriter(fs::path target, fs::path temp, int fd, Overwrite overwrite)
    : m_target(std::move(target)), m_temp(std::move(temp)), m_fd(fd), m_overwrite(overwrite) {}

// The source is left with an empty temporary name and -1, so its destructor neither deletes the
// file nor closes the descriptor that moved here.
AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : m_target(std::move(other.m_target)),
      m_temp(std::exchange(other.m_temp, {})),
      m_fd(std::exchange(other.m_fd, -1)),
      m_overwrite(other.m_overwrite),
      m_buffer(std::move(other.m_buffer)),
      m_writeError(std::exchange(other.m_writeError, std::nullopt)) {}

AtomicFileWriter& AtomicFileWriter::operator=(AtomicFileWriter&& other) noexcept {
    if (this != &other) {
        // An unfinished write held by this object is dropped first; otherwise its descriptor and
        // temporary file would be left behind.
        Discard();
        m_target = std::move(other.m_target);
        m_temp = std::exchange(other.m_temp, {});
        m_fd = std::exchange(other.m_fd, -1);
        m_overwrite = other.m_overwrite;
        m_buffer = std::move(other.m_buffer);
        m_writeError = std::exchange(other.m_writeError, std::nullopt);
    }
    return *this;
}

AtomicFileWriter::~AtomicFileWriter() {
    Discard();
}

Result<AtomicFileWriter> AtomicFileWriter::Create(const fs::path& target, Overwrite overwrite) {
    return Reported([&]() -> Result<AtomicFileWriter> {
        const std::string name = target.filename().string();
        if (name.empty() || name == "." || name == "..") {
            return PathError(EINVAL, "write", target);
        }
        // Refuses early, before any data is written. The target may still appear later, so Finish
        // checks again through RenameNoReplace.
        if (overwrite == Overwrite::No && Exists(target)) {
            return PathError(EEXIST, "write", target);
        }
        if (const int err = InjectedFault(FileStep::Create); err != 0) {
            return PathError(err, "write", target);
        }
        // The temporary file must share the target's filesystem, since rename cannot cross from
        // one to another.
        const fs::path folder = FolderOf(target);
        for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
            // At most 1 + 200 + 5 + 16 = 222 bytes, however long the target's name is.
            fs::path temp = folder / fmt::format(".{}{}{:0{}x}", name.substr(0, kMaxNameInTemp),
                                                 kTempMark, RandomSuffix(), kTempDigits);
            const int fd = OpenLockedTemp(temp);
            if (fd >= 0) {
                return AtomicFileWriter(target, std::move(temp), fd, overwrite);
            }
            // Only a name that is taken is worth another attempt; an error such as a missing
            // folder would come back each time.
            if (errno != EEXIST) {
                return PathError(errno, "write", target);
            }
        }
        return PathError(EEXIST, "write", target);
    });
}

Status AtomicFileWriter::Write(std::string_view bytes) {
    // Reported when it happened.
    if (m_fd >= 0 && m_writeError) {
        return *m_writeError;
    }
    return Reported([&]() -> Status {
        if (m_fd < 0) {
            return PathError(EBADF, "write (after commit)", m_target);
        }
        if (const int err = InjectedFault(FileStep::Write); err != 0) {
            // The error is kept so that later writes and the commit fail too, and a file with a
            // gap never reaches the target.
            m_writeError = PathError(err, "write", m_target);
            return *m_writeError;
        }
        m_buffer.append(bytes);
        // Success may mean only that the bytes are in memory: a full disk can show up in a later
        // Write or in Commit.
        return m_buffer.size() >= kWriteBufferBytes ? Flush() : Status{};
    });
}

// Empties the buffer into the temporary file. After a failure part of it may already be written,
// so a retry would repeat bytes; the kept error prevents that.
Status AtomicFileWriter::Flush() {
    if (m_writeError) {
        return *m_writeError;
    }
    if (const int err = WriteAll(m_fd, m_buffer); err != 0) {
        m_writeError = PathError(err, "write", m_target);
        return *m_writeError;
    }
    m_buffer.clear();
    return {};
}

Status AtomicFileWriter::Commit() {
    // Reported when it happened.
    if (m_fd >= 0 && m_writeError) {
        Status failed = *m_writeError;
        // This closes the descriptor, so a further Commit fails with EBADF.
        Discard();
        return failed;
    }
    return Reported([&] { return Finish(); });
}

// The order gives the guarantee: flush, sync the file, rename, sync the folder. Renaming before
// the sync could leave the new name with incomplete contents after a power cut.
Status AtomicFileWriter::Finish() {
    if (m_fd < 0) {
        return PathError(EBADF, "commit (again)", m_target);
    }
    Status status = Flush();
    if (status) {
        int err = InjectedFault(FileStep::Fsync);
        if (err == 0 && fsync(m_fd) != 0) {
            err = errno;
        }
        if (err != 0) {
            status = PathError(err, "sync", m_target);
        }
    }
    // The temporary file stays open, and so locked, until it has its final name.
    if (status) {
        if (const int err = InjectedFault(FileStep::Rename); err != 0) {
            status = PathPairError(err, "rename", m_temp, m_target);
        } else if (m_overwrite == Overwrite::No) {
            status = RenameNoReplace(m_temp, m_target);
        } else if (rename(m_temp.c_str(), m_target.c_str()) != 0) {
            status = PathPairError(errno, "rename", m_temp, m_target);
        }
    }
    // Failures of the flush, the sync and the rename all end here, with the temporary file deleted
    // and the writer closed.
    if (!status) {
        Discard();
        return status;
    }
    // Synced already: closing has nothing left to lose.
    close(std::exchange(m_fd, -1));
    // The temporary name no longer exists; clearing it keeps Discard from trying to delete it.
    m_temp.clear();
    // An error from here comes after the rename, so the target already holds the new contents
    // although the commit reports a failure.
    return SyncFolder(FolderOf(m_target));
}

void AtomicFileWriter::Discard() {
    // Deleted before the lock goes with the close.
    if (!m_temp.empty()) {
        unlink(m_temp.c_str());
        m_temp.clear();
    }
    if (m_fd >= 0) {
        close(std::exchange(m_fd, -1));
    }
    m_buffer.clear();
}

Status WriteFileAtomic(const fs::path& file, std::string_view bytes) {
    return Reported([&]() -> Status {
        auto writer = AtomicFileWriter::Create(file);
        if (!writer) {
            return writer.error();
        }
        if (Status status = writer->Write(bytes); !status) {
            return status;
        }
        return writer->Commit();
    });
}

Status MoveFile(const fs::path& from, const fs::path& to) {
    return Reported([&]() -> Status {
        Status moved = RenameNoReplace(from, to);
        // Only a move between filesystems (EXDEV) goes on to copy and delete. Folders keep the
        // error because CopyFile takes regular files only.
        if (moved || moved.error().code != EXDEV || IsFolder(from)) {
            return moved;
        }
        if (Status copied = CopyFile(from, to, Overwrite::No); !copied) {
            return copied;
        }
        // The source goes only after the copy is committed. If this fails, both files remain and
        // the error is returned.
        return DeleteFile(from);
    });
}

Status CopyFile(const fs::path& from, const fs::path& to, Overwrite overwrite) {
    return Reported([&] { return CopyWhole(from, to, overwrite); });
}

Status DeleteFile(const fs::path& file) {
    return Reported([&] {
        int err = InjectedFault(FileStep::Delete);
        // An injected error skips the unlink, so the file stays.
        if (err == 0 && unlink(file.c_str()) != 0) {
            err = errno;
        }
        return PathStatus(err, "delete", file);
    });
}

Status CreateFolder(const fs::path& folder) {
    return Reported([&] {
        // An existing folder is an error here (EEXIST), unlike in CreateFolders. The mode is
        // narrowed by the process's umask.
        return PathStatus(mkdir(folder.c_str(), 0777) != 0 ? errno : 0, "create folder", folder);
    });
}

Status CreateFolders(const fs::path& folder) {
    return Reported([&] {
        std::error_code ec;
        // Folders that already exist count as success, with an error value of 0.
        fs::create_directories(folder, ec);
        return PathStatus(ec.value(), "create folders", folder);
    });
}

Status RemoveFolder(const fs::path& folder) {
    return Reported([&] {
        // rmdir takes only an empty folder; RemoveTree is the one that deletes contents.
        return PathStatus(rmdir(folder.c_str()) != 0 ? errno : 0, "remove folder", folder);
    });
}

Status RemoveTree(const fs::path& folder) {
    return Reported([&] {
        std::error_code ec;
        // A path that does not exist is no error for remove_all, so removing twice succeeds.
        fs::remove_all(folder, ec);
        return PathStatus(ec.value(), "remove", folder);
    });
}

bool Exists(const fs::path& path) {
    struct stat st {};
    // stat follows symbolic links, so one without a target does not exist here. Other failures,
    // such as a folder that may not be searched, also give false.
    return stat(path.c_str(), &st) == 0;
}

bool IsFolder(const fs::path& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Result<uint64_t> FileSize(const fs::path& file) {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) {
        return PathError(errno, "size of", file);
    }
    if (S_ISDIR(st.st_mode)) {
        return PathError(EISDIR, "size of", file);
    }
    return static_cast<uint64_t>(st.st_size);
}

Result<int64_t> LastWriteTimeNs(const fs::path& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return PathError(errno, "time of", path);
    }
    return ToNs(st.st_mtim);
}

Result<std::vector<FolderEntry>> ListFolder(const fs::path& folder, std::wstring_view pattern) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) {
        return PathError(errno, "list", folder);
    }
    std::vector<FolderEntry> entries;
    for (;;) {
        // readdir gives null both at the end and on an error; only an errno cleared beforehand
        // tells them apart.
        errno = 0;
        const dirent* raw = readdir(dir.get());
        if (raw == nullptr) {
            if (errno != 0) {
                return PathError(errno, "list", folder);
            }
            break;
        }
        const std::string_view rawName = raw->d_name;
        if (rawName == "." || rawName == "..") {
            continue;
        }
        std::wstring name = DecodeUtf8(rawName);
        if (!WildcardMatch(pattern, name)) {
            continue;
        }
        struct stat st {};
        // Looks the name up in the open folder and follows links. An entry deleted meanwhile, or a
        // link without a target, is left out instead of failing the whole list.
        if (fstatat(dirfd(dir.get()), raw->d_name, &st, 0) != 0) {
            continue;
        }
        const bool isFolder = S_ISDIR(st.st_mode);
        entries.push_back({std::move(name), isFolder,
                           isFolder ? 0 : static_cast<uint64_t>(st.st_size), ToNs(st.st_mtim)});
    }
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        // Names that differ only in case, such as "A.txt" and "a.txt", are ordered by their exact
        // characters, so the result does not depend on the order of readdir.
        const int order = CompareNoCase(a.name, b.name);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    return entries;
}

Result<uint64_t> FreeSpaceBytes(const fs::path& path) {
    struct statvfs st {};
    if (statvfs(path.c_str(), &st) != 0) {
        return PathError(errno, "free space of", path);
    }
    // Counts the blocks open to ordinary users, not those reserved for root. Widened before
    // multiplying: 1000 blocks of 4096 bytes give 4096000.
    return static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
}

int RemoveStaleTemporaries(const fs::path& folder) {
    int removed = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    // An error ends the walk quietly with the count so far; a folder that is not there gives 0.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        std::error_code typeError;
        // The type is taken without following links. Type and name are tested first, so ordinary
        // files are never opened or locked by the sweep.
        if (entry.symlink_status(typeError).type() == fs::file_type::regular &&
            IsTemporaryName(entry.path().filename().string()) && RemoveIfStale(entry.path())) {
            ++removed;
        }
    }
    return removed;
}

void ReportFileFailure(const Error& error) {
    // Without an installed sink the failure reaches the caller through the returned value alone.
    if (FileFailureSink* sink = FileFailureScope::Current()) {
        sink->OnFileFailure(error);
    }
}

FileFaultScope::FileFaultScope(FileStep step, int error, int nth) {
    // The null callback makes InjectedFault return `error` when the chosen occurrence comes.
    ArmFault(step, error, nullptr, nth);
}

FileFaultScope::FileFaultScope(FileStep step, std::function<void()> reached, int nth) {
    ArmFault(step, 0, std::move(reached), nth);
}

FileFaultScope::~FileFaultScope() {
    // Only the flag is cleared; the step, error and callback stay in the plan until the next
    // ArmFault overwrites them.
    g_faultPlan.armed.store(false, std::memory_order_release);
}

}  // namespace plat
