/*
 * Checks file handling against real files in a temporary folder, after first checking the case
 * folding and wildcard rules for names. A save collects its pieces in a temporary file beside the
 * target, and Commit then puts that file in place. Faults injected into single steps show which
 * content survives a failure. Many tests end by listing the folder, so that a forgotten temporary
 * file makes them fail as surely as wrong content does. The listing tests check patterns, order
 * and the facts carried by entries.
 */
#include "platform/base/Files.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/base/NoCase.h"
#include "testkit/TempFolder.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace plat {
namespace {

using test::Content;
using test::PutFile;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testkit::TempFolder;

// --- case-insensitive names ---

TEST(NoCaseTest, FoldsTheSupportedScriptsOneToOne) {
    struct Case {
        wchar_t in;
        wchar_t folded;
    };
    // One character folds to one character, so folding keeps a name's length. The rows pick places
    // where simple rules go wrong: × lies among the accented capitals, and adding 32 to it as for
    // Ä would give ÷. In Ā/ā the capital has the even code, in Ĺ/ĺ the odd one. The last row needs
    // a 32-bit wchar_t.
    const Case cases[] = {
        {L'A', L'a'}, {L'z', L'z'}, {L'1', L'1'},   {L'Ä', L'ä'},
        {L'Þ', L'þ'}, {L'×', L'×'}, {L'ß', L'ß'},   {L'Ÿ', L'ÿ'},
        {L'Ā', L'ā'}, {L'Ĺ', L'ĺ'}, {L'Ŋ', L'ŋ'},   {L'Ž', L'ž'},
        {L'ſ', L's'}, {L'µ', L'μ'}, {L'Σ', L'σ'},   {L'ς', L'σ'},
        {L'Ά', L'ά'}, {L'Ώ', L'ώ'}, {L'ϐ', L'β'},   {L'Ж', L'ж'},
        {L'Ё', L'ё'}, {L'Ѣ', L'ѣ'}, {L'Ӂ', L'ӂ'},   {L'Ӏ', L'ӏ'},
        {L'İ', L'İ'}, {L'ı', L'ı'}, {L'中', L'中'}, {L'\x1F600', L'\x1F600'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<uint32_t>(FoldCase(c.in)), static_cast<uint32_t>(c.folded))
            << std::hex << static_cast<uint32_t>(c.in);
    }
}

TEST(NoCaseTest, ComparesByFoldedCodePoints) {
    struct Case {
        std::wstring_view a;
        std::wstring_view b;
        int sign;
    };
    // The underscore row fixes the direction of folding. '_' (0x5F) sorts before 'a' (0x61) but
    // after 'A' (0x41), so comparing in upper case would reverse it. İ is not folded and therefore
    // sorts after i.
    const Case cases[] = {
        {L"Test.DAT", L"test.dat", 0},
        {L"ΣΊΣΥΦΟΣ", L"σίσυφος", 0},
        {L"ПРИБОР", L"прибор", 0},
        {L"", L"", 0},
        {L"abc", L"abd", -1},
        {L"ab", L"abc", -1},
        {L"abc", L"AB", 1},
        {L"Zebra", L"apple", 1},  // byte order would put 'Z' first
        {L"_x", L"ax", -1},
        {L"İ", L"i", 1},
    };
    for (const Case& c : cases) {
        const int order = CompareNoCase(c.a, c.b);
        // Only the sign of the result is a promise, so it is reduced to -1, 0 or 1 before
        // comparing.
        EXPECT_EQ((order > 0) - (order < 0), c.sign)
            << std::wstring(c.a) << " vs " << std::wstring(c.b);
        EXPECT_EQ(EqualsNoCase(c.a, c.b), c.sign == 0);
        // Swapping the arguments must reverse the sign; a sort that uses this comparison depends
        // on it.
        const int reverse = CompareNoCase(c.b, c.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign);
    }
}

TEST(NoCaseTest, MapsTextToUpperAndLowerCase) {
    // ß stays, since its usual capital form would need two letters. These mappings are not the
    // folding used for comparing: LowerCase turns İ into i, while CompareNoCase keeps the two
    // apart.
    EXPECT_EQ(UpperCase(L"straße ÿ ǆ жσς µ ı 1"), L"STRAßE Ÿ ǆ ЖΣΣ Μ I 1");
    EXPECT_EQ(LowerCase(L"ÄBC Ÿ İ ЖΣ Ω"), L"äbc ÿ i жσ ω");
}

TEST(NoCaseTest, WildcardTable) {
    struct Case {
        std::wstring_view pattern;
        std::wstring_view name;
        bool match;
    };
    // A pattern must cover the whole name, so *.dat refuses Test1.DAT.bak. A star may take
    // nothing, while ? takes exactly one character. In a*b*c against abbbc the second star has to
    // absorb two more b's before c fits. In a*a against a, the single letter cannot serve both
    // ends.
    const Case cases[] = {
        {L"*", L"", true},
        {L"*", L"anything.at all", true},
        {L"", L"", true},
        {L"", L"a", false},
        {L"*.dat", L"Test1.DAT", true},
        {L"*.dat", L"Test1.DAT.bak", false},
        {L"*.dat", L".dat", true},
        {L"TEST*.MAT", L"test_0001.mat", true},
        {L"TEST*.MAT", L"Test.mat", true},
        {L"TEST*.MAT", L"Scope.mat", false},
        {L"?est.rec", L"Test.rec", true},
        {L"?est.rec", L"est.rec", false},
        {L"?est.rec", L"TTest.rec", false},
        {L"my file*", L"My File (2).txt", true},
        {L"a*b*c", L"aXbYc", true},
        {L"a*b*c", L"abcb", false},
        {L"a*b*c", L"abbbc", true},
        {L"*a", L"aaa", true},
        {L"a*a", L"a", false},
        {L"*?", L"", false},
        {L"*?*", L"x", true},
        {L"**", L"x", true},
        {L"Prüf*", L"PRÜFUNG.dat", true},
        // A trailing ".*" also takes names without a dot, as listings with "*.*" expect.
        {L"*.*", L"README", true},
        {L"*.*", L"a.b.c", true},
        {L"Test*.*", L"Test1", true},
        {L"Test*.*", L"Best1", false},
        {L"*.d*", L"README", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match)
            << std::wstring(c.pattern) << " vs " << std::wstring(c.name);
    }
}

TEST(NoCaseTest, WildcardStaysFastOnPathologicalPatterns) {
    // Backtracking matchers take exponential time on these; ours finishes at once.
    const std::wstring many(20000, L'a');
    std::wstring stars;
    for (int i = 0; i < 40; ++i) {
        stars += L"*a";
    }
    // The name holds no b, so the match must fail, but a matcher that goes back to every earlier
    // star would first try a huge number of ways to share out the letters among forty stars.
    EXPECT_FALSE(WildcardMatch(stars + L"*b", many));
    EXPECT_TRUE(WildcardMatch(stars + L"*", many));
    // A single star before a long literal: restarting at each position costs about 100 comparisons
    // at nearly 20,000 places, some two million in all, which is still quick.
    EXPECT_FALSE(WildcardMatch(L"*" + std::wstring(100, L'a') + L"b*", many));
    EXPECT_TRUE(WildcardMatch(L"*?*?*?*?*?*?*?*?*?*?*", many));
}

// --- whole files and the atomic writer ---

class FilesTest : public ::testing::Test {
protected:
    // Everything in the folder except the files a test put there itself: leftovers of writers.
    std::vector<std::wstring> Names() {
        // Holds all entries, the test's own files as well as temporary ones, in the order
        // ListFolder gives. Callers therefore compare it with the complete list they expect.
        auto entries = ListFolder(m_dir.Path());
        EXPECT_TRUE(entries.ok());
        std::vector<std::wstring> names;
        for (const FolderEntry& entry : *entries) {
            names.push_back(entry.name);
        }
        return names;
    }

    TempFolder m_dir;
    // Built from m_dir, so it has to be declared after it.
    std::filesystem::path m_file = m_dir / "Test.rec";
};

TEST_F(FilesTest, WriteAndReadBackAnyBytes) {
    // The length of 14 is given because the text contains a NUL, where a plain literal would end
    // after "head". The other bytes catch text conversion: two that are not valid UTF-8, and a CR
    // LF pair.
    const std::string bytes("head\0\xff\xfe\r\n tail", 14);
    ASSERT_TRUE(WriteFileAtomic(m_file, bytes));
    EXPECT_EQ(Content(m_file), bytes);
    // A shorter text after a longer one shows that the file is replaced; writing over the old
    // bytes would leave their tail.
    ASSERT_TRUE(WriteFileAtomic(m_file, "shorter"));
    EXPECT_EQ(Content(m_file), "shorter");
    ASSERT_TRUE(WriteFileAtomic(m_file, ""));
    EXPECT_EQ(Content(m_file), "");
    EXPECT_THAT(Names(), ElementsAre(L"Test.rec"));
}

TEST_F(FilesTest, ReadFileReportsMissingFileAndFolder) {
    auto missing = ReadFile(m_dir / "missing.dat");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ENOENT);
    EXPECT_THAT(missing.error().message, HasSubstr("missing.dat"));
    auto folder = ReadFile(m_dir.Path());
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error().code, EISDIR);
}

// Only regular files are read or copied: a device behind a link never ends (/dev/zero) or
// holds nothing a file could (/dev/null), and a FIFO blocks its open and its read for as long as
// nobody writes. Each is refused at once.
TEST_F(FilesTest, ReadAndCopyRefuseWhatIsNoRegularFile) {
    std::filesystem::create_symlink("/dev/null", m_dir / "null.rec");
    std::filesystem::create_symlink("/dev/zero", m_dir / "zero.rec");
    ASSERT_EQ(mkfifo((m_dir / "fifo.rec").c_str(), 0600), 0);
    for (const char* name : {"null.rec", "zero.rec", "fifo.rec"}) {
        SCOPED_TRACE(name);
        const Result<std::string> read = ReadFile(m_dir / name);
        // Fatal, so that a reader that takes devices stops here before it meets the endless ones.
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().code, EINVAL);
        EXPECT_NE(read.error().message.find("not a regular file"), std::string::npos)
            << read.error().message;
        // Overwriting is allowed, so the refusal can come only from the source.
        const Status copied = CopyFile(m_dir / name, m_dir / "copy.rec", Overwrite::Yes);
        ASSERT_FALSE(copied);
        EXPECT_EQ(copied.error().code, EINVAL);
        EXPECT_FALSE(Exists(m_dir / "copy.rec"));
    }
}

TEST_F(FilesTest, WriterGathersManyPiecesIntoOneFile) {
    auto writer = AtomicFileWriter::Create(m_file);
    ASSERT_TRUE(writer.ok());
    std::string expected;
    // The pieces are 9 to 13 bytes long and add up to 248,890 bytes, so a piece lost or repeated
    // on the way shows up in the comparison.
    for (int i = 0; i < 20000; ++i) {
        const std::string record = "record " + std::to_string(i) + "\n";
        ASSERT_TRUE(writer->Write(record));
        expected += record;
    }
    EXPECT_FALSE(Exists(m_file)) << "the target must not appear before Commit";
    ASSERT_TRUE(writer->Commit());
    EXPECT_EQ(Content(m_file), expected);
    EXPECT_THAT(Names(), ElementsAre(L"Test.rec"));
}

// Each step of a save that can fail: the old file must survive and no temporary file remain.
struct FaultCase {
    const char* label;
    FileStep step;
    // Which call of the step fails, counted from 1 while the fault scope lives; the calls before
    // it go through.
    int nth;
    int error;
};

class FilesFaultTest : public FilesTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FilesFaultTest, FailedSaveKeepsTheOldFile) {
    PutFile(m_file, "old content");
    const FaultCase& c = GetParam();
    Status status;
    {
        FileFaultScope fault(c.step, c.error, c.nth);
        auto writer = AtomicFileWriter::Create(m_file);
        ASSERT_TRUE(writer.ok());
        // Results are ignored on purpose. A write fault shows up here, but a sync or rename fault
        // not before Commit, and Commit has to report either kind. With LaterWrite the first write
        // succeeds, the second fails with EIO, and Commit returns that EIO.
        for (const char* piece : {"new ", "content ", "in pieces"}) {
            (void)writer->Write(piece);
        }
        status = writer->Commit();
    }
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().code, c.error);
    EXPECT_THAT(status.error().message, HasSubstr("Test.rec"));
    EXPECT_EQ(Content(m_file), "old content");
    EXPECT_THAT(Names(), ElementsAre(L"Test.rec"));
}

// The label becomes the last part of the test's name, so it must be unique and contain no spaces.
INSTANTIATE_TEST_SUITE_P(EachStep, FilesFaultTest,
                         ::testing::Values(FaultCase{"FirstWrite", FileStep::Write, 1, ENOSPC},
                                           FaultCase{"LaterWrite", FileStep::Write, 2, EIO},
                                           FaultCase{"FileSync", FileStep::Fsync, 1, EIO},
                                           FaultCase{"Rename", FileStep::Rename, 1, EACCES}),
                         [](const auto& row) { return std::string(row.param.label); });

TEST_F(FilesTest, FailedWriteIsRememberedUntilCommit) {
    PutFile(m_file, "old");
    auto writer = AtomicFileWriter::Create(m_file);
    ASSERT_TRUE(writer.ok());
    {
        // The fault ends with this block, so the errors after it can only come from the writer's
        // memory. If Write("b") were accepted, Commit could put a file in place that lacks the
        // first piece.
        FileFaultScope fault(FileStep::Write, ENOSPC);
        EXPECT_EQ(writer->Write("a").error().code, ENOSPC);
    }
    EXPECT_EQ(writer->Write("b").error().code, ENOSPC);
    EXPECT_EQ(writer->Commit().error().code, ENOSPC);
    EXPECT_EQ(Content(m_file), "old");
    EXPECT_THAT(Names(), ElementsAre(L"Test.rec"));
}

TEST_F(FilesTest, FailedFolderSyncIsReportedAfterTheFileIsInPlace) {
    PutFile(m_file, "old");
    // The first sync is for the file and the second for its folder, after the rename. An error at
    // this point does not mean that the old content is still there: the caller gets EIO although
    // the new file is in place.
    FileFaultScope fault(FileStep::Fsync, EIO, 2);
    Status status = WriteFileAtomic(m_file, "new");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().code, EIO);
    EXPECT_EQ(Content(m_file), "new");
    EXPECT_THAT(Names(), ElementsAre(L"Test.rec"));
}

TEST_F(FilesTest, WriterWithoutCommitLeavesNoTrace) {
    PutFile(m_file, "old");
    {
        // The writer goes out of scope at the end of this block without a commit, and its
        // destructor must remove the temporary file.
        auto writer = AtomicFileWriter::Create(m_file);
        ASSERT_TRUE(writer.ok());
        ASSERT_TRUE(writer->Write("never committed"));
        EXPECT_EQ(Names().size(), 2u) << "the temporary file lives beside the target";
    }
    EXPECT_EQ(Content(m_file), "old");
    EXPECT_THAT(Names(), ElementsAre(L"Test.rec"));
}

TEST_F(FilesTest, MovedWriterCommitsOnceAndIsThenFinished) {
    auto created = AtomicFileWriter::Create(m_file);
    ASSERT_TRUE(created.ok());
    AtomicFileWriter writer = std::move(*created);
    ASSERT_TRUE(writer.Write("moved"));
    // The Result still holds a writer after the move, so it can be called, but that writer has no
    // file any more. EBADF is also what a writer returns after its commit, for a second Commit
    // too.
    EXPECT_EQ(created->Write("x").error().code, EBADF) << "a moved-from writer is finished";
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(writer.Write("late").error().code, EBADF);
    EXPECT_EQ(writer.Commit().error().code, EBADF);
    EXPECT_EQ(Content(m_file), "moved");
    EXPECT_THAT(Names(), ElementsAre(L"Test.rec"));
}

TEST_F(FilesTest, MoveAssignmentDiscardsTheOverwrittenWriter) {
    auto first = AtomicFileWriter::Create(m_dir / "first.dat");
    auto second = AtomicFileWriter::Create(m_dir / "second.dat");
    ASSERT_TRUE(first.ok() && second.ok());
    ASSERT_TRUE(first->Write("1"));
    *first = std::move(*second);
    // The first writer now works on second.dat. Its former temporary file, with the "1" in it, was
    // discarded by the assignment, so first.dat does not appear.
    ASSERT_TRUE(first->Write("2"));
    ASSERT_TRUE(first->Commit());
    EXPECT_THAT(Names(), ElementsAre(L"second.dat"));
    EXPECT_EQ(Content(m_dir / "second.dat"), "2");
}

TEST_F(FilesTest, WriterThatMustNotOverwriteLosesToALateTarget) {
    auto writer = AtomicFileWriter::Create(m_file, Overwrite::No);
    ASSERT_TRUE(writer.ok());
    ASSERT_TRUE(writer->Write("mine"));
    // The target turns up after Create has already found the place free. Commit must therefore
    // refuse to replace it as part of putting the file in place; a plain rename would silently
    // overwrite it.
    PutFile(m_file, "theirs");
    EXPECT_EQ(writer->Commit().error().code, EEXIST);
    EXPECT_EQ(Content(m_file), "theirs");
    EXPECT_THAT(Names(), ElementsAre(L"Test.rec"));
    // With the target already there, Create refuses at once, before anything is written.
    EXPECT_EQ(AtomicFileWriter::Create(m_file, Overwrite::No).error().code, EEXIST);
}

TEST_F(FilesTest, WriterRefusesPathsWithoutAFileName) {
    // Appending an empty path leaves a trailing separator and so no file name. In the next line
    // the name is fine but the folder is missing, and the writer does not create it.
    EXPECT_EQ(AtomicFileWriter::Create(m_dir.Path() / "").error().code, EINVAL);
    EXPECT_EQ(AtomicFileWriter::Create(m_dir / "missing" / "x.dat").error().code, ENOENT);
}

// --- moving and copying ---

TEST_F(FilesTest, MoveFileNeverReplaces) {
    PutFile(m_dir / "a.dat", "a");
    PutFile(m_dir / "b.dat", "b");
    // A plain rename would replace b.dat here, so refusing needs more than that call. Both files
    // must keep their content.
    Status status = MoveFile(m_dir / "a.dat", m_dir / "b.dat");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().code, EEXIST);
    EXPECT_EQ(Content(m_dir / "a.dat"), "a");
    EXPECT_EQ(Content(m_dir / "b.dat"), "b");

    ASSERT_TRUE(MoveFile(m_dir / "a.dat", m_dir / "c.dat"));
    EXPECT_FALSE(Exists(m_dir / "a.dat"));
    EXPECT_EQ(Content(m_dir / "c.dat"), "a");
    EXPECT_EQ(MoveFile(m_dir / "a.dat", m_dir / "d.dat").error().code, ENOENT);
}

TEST_F(FilesTest, MoveFileMovesFolders) {
    ASSERT_TRUE(CreateFolders(m_dir / "old" / "inner"));
    PutFile(m_dir / "old" / "inner" / "x.dat", "x");
    ASSERT_TRUE(MoveFile(m_dir / "old", m_dir / "new"));
    EXPECT_EQ(Content(m_dir / "new" / "inner" / "x.dat"), "x");
    EXPECT_FALSE(Exists(m_dir / "old"));
}

TEST_F(FilesTest, MoveFileCopiesAcrossFilesystems) {
    // /dev/shm is a tmpfs of its own on most machines; the test needs two filesystems.
    const std::filesystem::path shm = "/dev/shm";
    struct stat here {};
    struct stat there {};
    // A rename cannot cross filesystems, so this test needs two different device numbers to reach
    // the copying path. A missing or unwritable /dev/shm leads to a skip, not a failure.
    if (stat(m_dir.Path().c_str(), &here) != 0 || stat(shm.c_str(), &there) != 0 ||
        here.st_dev == there.st_dev || access(shm.c_str(), W_OK) != 0) {
        GTEST_SKIP() << "no second writable filesystem";
    }
    const testkit::TempFolder other("plat-files", shm);
    PutFile(m_file, "travels");
    PutFile(other / "taken.dat", "stays");

    // The rule against replacing holds for the copying path too, and the source must survive the
    // refusal.
    EXPECT_EQ(MoveFile(m_file, other / "taken.dat").error().code, EEXIST);
    EXPECT_EQ(Content(m_file), "travels");
    ASSERT_TRUE(MoveFile(m_file, other / "moved.dat"));
    EXPECT_FALSE(Exists(m_file));
    EXPECT_EQ(Content(other / "moved.dat"), "travels");
    ASSERT_TRUE(CreateFolder(m_dir / "folder"));
    // Only files are copied across filesystems. For a folder the caller gets EXDEV and has to copy
    // its content itself.
    EXPECT_EQ(MoveFile(m_dir / "folder", other / "folder").error().code, EXDEV);
}

TEST_F(FilesTest, CopyFileHonoursOverwrite) {
    PutFile(m_dir / "src.dat", "source");
    PutFile(m_dir / "dst.dat", "target");
    EXPECT_EQ(CopyFile(m_dir / "src.dat", m_dir / "dst.dat", Overwrite::No).error().code, EEXIST);
    EXPECT_EQ(Content(m_dir / "dst.dat"), "target");

    ASSERT_TRUE(CopyFile(m_dir / "src.dat", m_dir / "dst.dat", Overwrite::Yes));
    EXPECT_EQ(Content(m_dir / "dst.dat"), "source");
    ASSERT_TRUE(CopyFile(m_dir / "src.dat", m_dir / "new.dat", Overwrite::No));
    EXPECT_EQ(Content(m_dir / "new.dat"), "source");
    EXPECT_EQ(Content(m_dir / "src.dat"), "source");
    EXPECT_THAT(Names(), ElementsAre(L"dst.dat", L"new.dat", L"src.dat"));
}

TEST_F(FilesTest, CopyFileKeepsTheWriteTime) {
    const std::string big(300 * 1024, 'x');
    PutFile(m_dir / "src.dat", big);
    // The first entry is the access time, left as it is by UTIME_OMIT; the second is the write
    // time. 1,700,000,000 s and 123,456,789 ns make the single number expected below, so a copy
    // that kept whole seconds would fail.
    const timespec times[2] = {{0, UTIME_OMIT}, {1'700'000'000, 123'456'789}};
    ASSERT_EQ(utimensat(AT_FDCWD, (m_dir / "src.dat").c_str(), times, 0), 0);
    ASSERT_TRUE(CopyFile(m_dir / "src.dat", m_dir / "dst.dat", Overwrite::No));
    EXPECT_EQ(Content(m_dir / "dst.dat"), big);
    auto time = LastWriteTimeNs(m_dir / "dst.dat");
    ASSERT_TRUE(time.ok());
    EXPECT_EQ(*time, 1'700'000'000'123'456'789);
}

TEST_F(FilesTest, FailedCopyLeavesTheTargetIntact) {
    PutFile(m_dir / "src.dat", "source");
    PutFile(m_dir / "dst.dat", "target");
    {
        // The rename comes after the content has been written, so the whole copy exists in a
        // temporary file when this fails. That file must go and the target must stay.
        FileFaultScope fault(FileStep::Rename, EIO);
        EXPECT_EQ(CopyFile(m_dir / "src.dat", m_dir / "dst.dat", Overwrite::Yes).error().code, EIO);
    }
    EXPECT_EQ(Content(m_dir / "dst.dat"), "target");
    EXPECT_EQ(CopyFile(m_dir / "none.dat", m_dir / "dst.dat", Overwrite::Yes).error().code, ENOENT);
    EXPECT_EQ(Content(m_dir / "dst.dat"), "target");
    // A folder as the source is refused, and the list below shows that no dir.dat was begun.
    EXPECT_EQ(CopyFile(m_dir.Path(), m_dir / "dir.dat", Overwrite::Yes).error().code, EISDIR);
    EXPECT_THAT(Names(), ElementsAre(L"dst.dat", L"src.dat"));
}

// --- folders and file facts ---

TEST_F(FilesTest, CreateFolderFailsDistinctlyWhenItExists) {
    ASSERT_TRUE(CreateFolder(m_dir / "a"));
    EXPECT_TRUE(IsFolder(m_dir / "a"));
    EXPECT_EQ(CreateFolder(m_dir / "a").error().code, EEXIST);
    // CreateFolder makes one level and needs the parent to exist. CreateFolders makes the missing
    // levels and accepts folders that are already there, hence the repeated call below.
    EXPECT_EQ(CreateFolder(m_dir / "x" / "y").error().code, ENOENT);

    ASSERT_TRUE(CreateFolders(m_dir / "x" / "y" / "z"));
    ASSERT_TRUE(CreateFolders(m_dir / "x" / "y" / "z"));
    EXPECT_TRUE(IsFolder(m_dir / "x" / "y" / "z"));
    PutFile(m_dir / "file", "f");
    // A regular file stands in the middle of the path, so the folder below it cannot be made.
    EXPECT_FALSE(CreateFolders(m_dir / "file" / "sub").ok());
}

TEST_F(FilesTest, RemovingFoldersAndFiles) {
    ASSERT_TRUE(CreateFolders(m_dir / "full" / "inner"));
    PutFile(m_dir / "full" / "inner" / "x.dat", "x");
    // RemoveFolder takes empty folders only, while RemoveTree deletes the content too. They also
    // differ on a missing folder: RemoveTree succeeds, RemoveFolder reports ENOENT.
    EXPECT_EQ(RemoveFolder(m_dir / "full").error().code, ENOTEMPTY);
    ASSERT_TRUE(RemoveTree(m_dir / "full"));
    EXPECT_FALSE(Exists(m_dir / "full"));
    EXPECT_TRUE(RemoveTree(m_dir / "full")) << "nothing to remove is fine";

    ASSERT_TRUE(CreateFolder(m_dir / "empty"));
    ASSERT_TRUE(RemoveFolder(m_dir / "empty"));
    EXPECT_EQ(RemoveFolder(m_dir / "empty").error().code, ENOENT);

    PutFile(m_file, "x");
    ASSERT_TRUE(DeleteFile(m_file));
    EXPECT_FALSE(Exists(m_file));
    EXPECT_EQ(DeleteFile(m_file).error().code, ENOENT);
}

TEST_F(FilesTest, FileFacts) {
    PutFile(m_file, "12345");
    EXPECT_TRUE(Exists(m_file));
    EXPECT_FALSE(IsFolder(m_file));
    EXPECT_TRUE(IsFolder(m_dir.Path()));
    EXPECT_FALSE(Exists(m_dir / "none"));
    EXPECT_FALSE(IsFolder(m_dir / "none"));

    auto size = FileSize(m_file);
    ASSERT_TRUE(size.ok());
    EXPECT_EQ(*size, 5u);
    EXPECT_EQ(FileSize(m_dir.Path()).error().code, EISDIR);
    EXPECT_EQ(FileSize(m_dir / "none").error().code, ENOENT);

    // One day and 5 ns give 86,400,000,000,005. The small remainder would be lost if the time
    // passed through microseconds.
    const timespec times[2] = {{0, UTIME_OMIT}, {86'400, 5}};
    ASSERT_EQ(utimensat(AT_FDCWD, m_file.c_str(), times, 0), 0);
    auto time = LastWriteTimeNs(m_file);
    ASSERT_TRUE(time.ok());
    EXPECT_EQ(*time, 86'400'000'000'005);
    EXPECT_EQ(LastWriteTimeNs(m_dir / "none").error().code, ENOENT);

    auto space = FreeSpaceBytes(m_dir.Path());
    ASSERT_TRUE(space.ok());
    EXPECT_GT(*space, 0u);
    EXPECT_EQ(FreeSpaceBytes(m_dir / "none").error().code, ENOENT);
}

// --- listing ---

class ListFolderTest : public FilesTest {
protected:
    void SetUp() override {
        // The names mix upper and lower case to test matching and order. Each file contains its
        // own name, so its size is the length of that name.
        for (const char* name : {"Test1.DAT", "test2.dat", "Scope.MAT", "TEST3.mat", "best.rec",
                                 "Test.rec", "my file.txt", "a.b.c", "README"}) {
            PutFile(m_dir / name, name);
        }
        // A folder that matches *.dat, so that listings are seen to return folders along with
        // files.
        ASSERT_TRUE(CreateFolder(m_dir / "Sub.dat"));
    }

    std::vector<std::wstring> Matching(std::wstring_view pattern) {
        auto entries = ListFolder(m_dir.Path(), pattern);
        EXPECT_TRUE(entries.ok());
        std::vector<std::wstring> names;
        for (const FolderEntry& entry : *entries) {
            names.push_back(entry.name);
        }
        return names;
    }
};

TEST_F(ListFolderTest, WildcardTable) {
    struct Case {
        std::wstring_view pattern;
        std::vector<std::wstring> names;
    };
    // The expected lists are in order, ignoring case: best.rec comes before README, and Test.rec
    // before Test1.DAT because '.' is smaller than '1'. The *.* row includes README although it
    // has no dot.
    const Case cases[] = {
        {L"*.dat", {L"Sub.dat", L"Test1.DAT", L"test2.dat"}},
        {L"TEST*.MAT", {L"TEST3.mat"}},
        {L"?est.rec", {L"best.rec", L"Test.rec"}},
        {L"my file*", {L"my file.txt"}},
        {L"nothing*", {}},
        {L"*.*",
         {L"a.b.c", L"best.rec", L"my file.txt", L"README", L"Scope.MAT", L"Sub.dat", L"Test.rec",
          L"Test1.DAT", L"test2.dat", L"TEST3.mat"}},
    };
    for (const Case& c : cases) {
        EXPECT_THAT(Matching(c.pattern), ElementsAreArray(c.names)) << std::wstring(c.pattern);
    }
}

TEST_F(ListFolderTest, EntriesCarrySizeKindAndTime) {
    auto entries = ListFolder(m_dir.Path(), L"s*");
    ASSERT_TRUE(entries.ok());
    // Fatal, since both entries are read by index. Scope.MAT comes first because c sorts before u.
    ASSERT_EQ(entries->size(), 2u);
    const FolderEntry& file = (*entries)[0];
    EXPECT_EQ(file.name, L"Scope.MAT");
    EXPECT_FALSE(file.isFolder);
    // The file holds the nine characters of its own name.
    EXPECT_EQ(file.size, 9u);
    EXPECT_EQ(file.writeTimeNs, *LastWriteTimeNs(m_dir / "Scope.MAT"));
    const FolderEntry& folder = (*entries)[1];
    EXPECT_EQ(folder.name, L"Sub.dat");
    EXPECT_TRUE(folder.isFolder);
    // A folder counts as 0 bytes, whatever size the filesystem itself records for it.
    EXPECT_EQ(folder.size, 0u);
}

TEST_F(FilesTest, ListFolderOrdersCaseTwinsAndDecodesBadNames) {
    for (const char* name : {"b", "B", "a", "Prüfung", "bad\xff"}) {
        PutFile(m_dir / name, "");
    }
    // B and b are equal without case, so the tie is settled by code, 0x42 before 0x62, and the
    // order stays the same from run to run. The byte 0xFF is not valid UTF-8 and becomes U+FFFD;
    // such a name can be shown but no longer leads back to the file.
    EXPECT_THAT(Names(), ElementsAre(L"a", L"B", L"b", L"bad\xFFFD", L"Prüfung"));
    EXPECT_EQ(ListFolder(m_dir / "none").error().code, ENOENT);
    EXPECT_EQ(ListFolder(m_dir / "a").error().code, ENOTDIR);
}

}  // namespace
}  // namespace plat
