// What file operations leave behind when they fail or their process dies: no temporary files
// that outlive the next start, and a report of every failure to whoever listens.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "testkit/TempFolder.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace plat {
namespace {

using test::Content;
using test::PutFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testkit::TempFolder;

// The temporary files of writers anywhere below the folder.
std::vector<std::string> Temporaries(const std::filesystem::path& folder) {
    // Any name containing ".tmp-" counts, look-alikes included. Names come without their folder
    // and in the iterator's unspecified order, so callers compare the number or use an unordered
    // match.
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
            found.push_back(entry.path().filename().string());
        }
    }
    return found;
}

// A child process that has begun to write the file, and is killed before it can finish.
void KillWhileWriting(const std::filesystem::path& file) {
    // The pipe lets the parent wait until the child has written. Killing it on a timer could
    // strike before the temporary file exists, and the test would then have nothing to clean up.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto writer = AtomicFileWriter::Create(file);
        const bool wrote = writer && writer->Write(std::string(100'000, 'x'));
        const char done = wrote ? 1 : 0;
        (void)write(ready[1], &done, 1);
        // Holds the writer open and uncommitted until the kill arrives. The child must not return
        // into the test code, and _exit ends it without running destructors, which would tidy up
        // the temporary file.
        pause();
        _exit(0);
    }
    // With the parent's write end closed, a child that dies early makes the read below return 0;
    // otherwise it would block for good.
    close(ready[1]);
    char done = 0;
    EXPECT_EQ(read(ready[0], &done, 1), 1);
    EXPECT_EQ(done, 1);
    close(ready[0]);
    // SIGKILL cannot be caught, so the writer's destructor gets no chance to run.
    kill(child, SIGKILL);
    int status = 0;
    // Waiting makes sure the process is gone, and not merely signalled, before the caller looks at
    // what it left behind.
    waitpid(child, &status, 0);
}

TEST(StaleTemporariesTest, TheNextStartDeletesWhatKilledWritersLeftAndSparesLiveOnes) {
    TempFolder dir;
    DataRoot root(dir.Path());
    ASSERT_TRUE(root.Prepare());
    const std::filesystem::path program = root.ProgramFolder();
    const std::filesystem::path deep = dir / "card" / "Test" / "History";
    ASSERT_TRUE(CreateFolders(deep));
    PutFile(program / "Test.rec", "old");
    // One killed writer works in the program folder and one three levels below the root, so the
    // cleaning has to descend into subfolders.
    KillWhileWriting(program / "Test.rec");
    KillWhileWriting(deep / "Trafo.dat");
    ASSERT_EQ(Temporaries(dir.Path()).size(), 2u) << "what a kill leaves";
    // Files of other programs that only look alike stay, and so does a writer at work.
    PutFile(program / ".notes.tmp-0123", "short");
    PutFile(program / "Test.rec.tmp-0123456789abcdef", "no leading dot");
    // This writer's temporary file is named in the same style as the stale ones, so the name alone
    // cannot decide what may be deleted.
    auto live = AtomicFileWriter::Create(program / "Template.dat");
    ASSERT_TRUE(live);
    ASSERT_TRUE(live->Write("template"));

    // Stands for the next start: preparing a root also clears out temporary files whose writers
    // are dead.
    ASSERT_TRUE(root.Prepare());
    EXPECT_THAT(Temporaries(dir.Path()), ::testing::UnorderedElementsAre(
                                             ::testing::StartsWith(".Template.dat.tmp-"),
                                             ".notes.tmp-0123", "Test.rec.tmp-0123456789abcdef"));
    EXPECT_EQ(Content(program / "Test.rec"), "old");
    ASSERT_TRUE(live->Commit()) << "the live writer finishes as if nothing happened";
    EXPECT_EQ(Content(program / "Template.dat"), "template");
    // The count covers deleted files only. The look-alikes are still there, and the committed
    // writer has left no temporary file.
    EXPECT_EQ(RemoveStaleTemporaries(dir.Path()), 0);
}

// Records what the sink hears.
class Heard final : public FileFailureSink {
public:
    void OnFileFailure(const Error& error) override { errors.push_back(error); }

    std::vector<Error> errors;
    // Declared last, so listening begins when the error list already exists and ends before that
    // list is destroyed.
    FileFailureScope scope{*this};
};

std::vector<std::string> Messages(const Heard& heard) {
    std::vector<std::string> messages;
    for (const Error& error : heard.errors) {
        messages.push_back(error.message);
    }
    return messages;
}

// Each failing operation is heard once, with its cause and its file, even when it failed in
// an operation it is made of; what succeeds is not heard.
TEST(FileFailureSinkTest, EveryFailedCallIsHeardOnceWithItsCauseAndFile) {
    TempFolder dir;
    PutFile(dir / "Test.rec", "old");
    PutFile(dir / "Trafo.dat", "test");
    // A folder with a file's name, so that an atomic write onto it fails with EISDIR.
    ASSERT_TRUE(CreateFolders(dir / "Test.dat"));
    struct Case {
        const char* what;
        // Returns true when the operation failed as intended. Faults are set inside the function,
        // so they end with it and cannot reach the next row.
        std::function<bool()> fails;
        int code;
        const char* file;
    };
    const Case cases[] = {
        {"read", [&] { return !ReadFile(dir / "missing.dat"); }, ENOENT, "missing.dat"},
        {"write onto a folder", [&] { return !WriteFileAtomic(dir / "Test.dat", "x"); }, EISDIR,
         "Test.dat"},
        {"rename",
         [&] {
             const FileFaultScope fault(FileStep::Rename, EROFS);
             return !WriteFileAtomic(dir / "Test.rec", "new");
         },
         EROFS, "Test.rec"},
        {"the writer's write, then its commit",
         [&] {
             // Two calls fail here but one report is expected: Write reports ENOSPC, and Commit
             // returns the same remembered error without reporting it again.
             auto writer = AtomicFileWriter::Create(dir / "Test.rec");
             const FileFaultScope fault(FileStep::Write, ENOSPC);
             return writer && !writer->Write("new") && !writer->Commit();
         },
         ENOSPC, "Test.rec"},
        {"the temporary file",
         [&] {
             const FileFaultScope fault(FileStep::Create, EACCES);
             return !AtomicFileWriter::Create(dir / "Test.rec");
         },
         EACCES, "Test.rec"},
        {"copy, failing in its writer",
         [&] {
             // The fault strikes the writer inside the copy, so the report names the target
             // Copy.dat and not the source.
             const FileFaultScope fault(FileStep::Fsync, EIO);
             return !CopyFile(dir / "Trafo.dat", dir / "Copy.dat", Overwrite::Yes);
         },
         EIO, "Copy.dat"},
        {"move onto a file", [&] { return !MoveFile(dir / "Trafo.dat", dir / "Test.rec"); }, EEXIST,
         "Test.rec"},
        {"delete", [&] { return !DeleteFile(dir / "missing.dat"); }, ENOENT, "missing.dat"},
        {"delete refused",
         [&] {
             const FileFaultScope fault(FileStep::Delete, EROFS);
             return !DeleteFile(dir / "Trafo.dat");
         },
         EROFS, "Trafo.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new listener for each row, made before the call, so its list holds that row's failures
        // alone.
        Heard heard;
        ASSERT_TRUE(c.fails());
        // Fatal, because the checks below read the first element.
        ASSERT_EQ(heard.errors.size(), 1u) << ::testing::PrintToString(Messages(heard));
        EXPECT_EQ(heard.errors[0].code, c.code);
        EXPECT_THAT(heard.errors[0].message, HasSubstr(c.file));
        EXPECT_THAT(heard.errors[0].message, HasSubstr(std::generic_category().message(c.code)));
    }
    // None of the failed operations above may have changed or removed the two files.
    EXPECT_EQ(Content(dir / "Test.rec"), "old");
    EXPECT_EQ(Content(dir / "Trafo.dat"), "test");

    // The five calls build on one another: what is written is copied, the copy is moved, and the
    // moved file is deleted. Even the steps inside them must report nothing.
    Heard heard;
    ASSERT_TRUE(WriteFileAtomic(dir / "Test.rec", "new"));
    ASSERT_TRUE(CopyFile(dir / "Test.rec", dir / "Copy.dat", Overwrite::Yes));
    ASSERT_TRUE(MoveFile(dir / "Copy.dat", dir / "Moved.dat"));
    ASSERT_TRUE(DeleteFile(dir / "Moved.dat"));
    ASSERT_TRUE(ReadFile(dir / "Test.rec"));
    EXPECT_THAT(heard.errors, IsEmpty());
    // A failure found outside the file functions, here a file whose content does not fit, reaches
    // the same listener with its message unchanged.
    ReportFileFailure({EBADMSG, "load 'Test.rec': not a test"});
    EXPECT_THAT(Messages(heard), ElementsAre("load 'Test.rec': not a test"));
}

}  // namespace
}  // namespace plat
