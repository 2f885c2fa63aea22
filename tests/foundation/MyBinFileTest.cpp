/*
 * Checks a binary stream class against real files in a temporary folder: the bytes it writes, how
 * it reads them back, and what is left on disk when something fails. Bytes travel both ways
 * through two fixture helpers, one that writes through a stream and returns the file's content,
 * and one that puts given bytes in a file and opens it for reading. A shared table of value kinds
 * feeds the first two tests, once kind by kind and once as a single record. Later tests inject
 * file faults or skip the close. Written data replaces the target only in a successful Close, so
 * the tests close first and look at the new content after.
 */
#include "foundation/MyBinFile.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "foundation/NoValue.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "testkit/TempFolder.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace {

using plat::test::Content;
using plat::test::PutFile;

// Bytes written out by hand, so that "\x00" inside a literal does not end it.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int v : values) {
        bytes.push_back(static_cast<char>(v));
    }
    return bytes;
}

// A data root of its own per test; device paths under "\SDCard" land in card/.
class MyBinFileTest : public ::testing::Test {
protected:
    // A fatal failure here keeps gtest from running the test body, so no test works on a data root
    // that was not prepared.
    void SetUp() override { ASSERT_TRUE(m_root.Prepare()); }

    // The host side of a device path: a stream opened on "\SDCard\out.dat" is checked through
    // Host("out.dat").
    std::filesystem::path Host(const char* name) const { return m_dir / "card" / name; }

    // Writes through a stream and gives the bytes of the file.
    std::string WriteFile(const std::function<void(CMyBinFile&)>& write) {
        // Close has to come before Content, because until then the target keeps its former bytes.
        CMyBinFile file;
        EXPECT_TRUE(file.OpenWrite(L"\\SDCard\\out.dat", nullptr));
        write(file);
        file.Close();
        return Content(Host("out.dat"));
    }

    // Leaves the caller's stream open at its first byte. The ASSERT only returns from this helper,
    // so after a failed opening the calling test still runs on.
    void OpenBytes(CMyBinFile& file, std::string_view bytes) {
        PutFile(Host("in.dat"), bytes);
        // Starts at a value that is not the expected one, which shows that a successful opening
        // sets the cause too.
        int cause = -1;
        ASSERT_TRUE(file.OpenRead(L"\\SDCard\\in.dat", &cause));
        EXPECT_EQ(cause, BINFILE_CAUSE_NONE);
    }

    // The caught end-of-data error, so that a read that does not throw fails the test.
    static int ErrorOf(const std::function<void()>& read) {
        // Only an int is caught; an exception of another type goes on to gtest and fails the test.
        // The result 0 means that nothing was thrown, so it can be told apart only from error
        // codes other than 0.
        try {
            read();
        } catch (int error) {
            return error;
        }
        return 0;
    }

    // The order of these three matters: the root is built from the folder's path and the scope
    // from the root, and they are destroyed in reverse, so the folder outlives both.
    testkit::TempFolder m_dir;
    plat::DataRoot m_root{m_dir.Path()};
    plat::DataRootScope m_scope{m_root};
};

struct KindCase {
    const char* name;
    std::function<void(CMyBinFile&)> write;
    std::string bytes;
    // Reads the value back and checks it; none for the zero-ended string, which has no reader.
    std::function<void(CMyBinFile&)> readBack;
};

// The order of the entries is part of the contract. The zero-ended strings must stay last, since
// the record test stops reading at the first entry without a reader. Those strings end in 00 00
// and swap an inner U+0000 for U+FFFD, while U+E000 passes through unchanged; the other string
// form does the opposite.
std::vector<KindCase> KindCases() {
    const auto readString = [](const std::wstring& expected) {
        // Captures the expected text by value, because the reference parameter is gone by the time
        // the table's reader runs. The stale start text shows that ReadString replaces the content
        // and does not append to it.
        return [expected](CMyBinFile& f) {
            std::wstring text = L"stale";
            f.ReadString(text);
            EXPECT_EQ(text, expected);
        };
    };
    // Numbers are stored low byte first: 1.5f has the bits 0x3FC00000 and gives 00 00 C0 3F.
    // WriteDouble takes 64 raw bits, so the time 1700000000 (0x6553F100) is stored as an integer
    // and not as a floating-point number. Strings are 16-bit units ended by U+E000, that is 00 E0.
    // U+1F600 becomes the pair D83D DE00. A U+E000 inside the text is written as U+FFFD, as it
    // would otherwise end the string early; that text does not read back as it was.
    return {
        {"byte", [](CMyBinFile& f) { f.WriteByte(0xA5); }, Bytes({0xA5}),
         [](CMyBinFile& f) { EXPECT_EQ(f.ReadByte(), 0xA5); }},
        {"bool", [](CMyBinFile& f) { f.WriteByte(true); }, Bytes({0x01}),
         [](CMyBinFile& f) { EXPECT_EQ(f.ReadByte() != 0, true); }},
        {"word", [](CMyBinFile& f) { f.WriteWord(0x1234); }, Bytes({0x34, 0x12}),
         [](CMyBinFile& f) { EXPECT_EQ(f.ReadWord(), 0x1234); }},
        {"dword", [](CMyBinFile& f) { f.WriteDword(0x89ABCDEF); }, Bytes({0xEF, 0xCD, 0xAB, 0x89}),
         [](CMyBinFile& f) { EXPECT_EQ(f.ReadDword(), 0x89ABCDEFu); }},
        {"negative int", [](CMyBinFile& f) { f.WriteDword(static_cast<uint32_t>(-2)); },
         Bytes({0xFE, 0xFF, 0xFF, 0xFF}),
         [](CMyBinFile& f) { EXPECT_EQ(static_cast<int32_t>(f.ReadDword()), -2); }},
        {"float", [](CMyBinFile& f) { f.WriteDword(std::bit_cast<uint32_t>(1.5f)); },
         Bytes({0x00, 0x00, 0xC0, 0x3F}),
         [](CMyBinFile& f) { EXPECT_EQ(std::bit_cast<float>(f.ReadDword()), 1.5f); }},
        {"no-value float",
         [](CMyBinFile& f) { f.WriteDword(std::bit_cast<uint32_t>(NO_VALUE_FLOAT)); },
         Bytes({0x9E, 0xC9, 0x7F, 0x7F}),
         [](CMyBinFile& f) { EXPECT_FALSE(IsDefinedFloat(std::bit_cast<float>(f.ReadDword()))); }},
        {"time value", [](CMyBinFile& f) { f.WriteDouble(1700000000); },
         Bytes({0x00, 0xF1, 0x53, 0x65, 0x00, 0x00, 0x00, 0x00}),
         [](CMyBinFile& f) { EXPECT_EQ(static_cast<int64_t>(f.ReadDouble()), 1700000000); }},
        {"double", [](CMyBinFile& f) { f.WriteDouble(std::bit_cast<uint64_t>(-2.5)); },
         Bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0}),
         [](CMyBinFile& f) { EXPECT_EQ(std::bit_cast<double>(f.ReadDouble()), -2.5); }},
        {"string", [](CMyBinFile& f) { f.WriteString(L"T\u00FC1"); },
         Bytes({0x54, 0x00, 0xFC, 0x00, 0x31, 0x00, 0x00, 0xE0}), readString(L"T\u00FC1")},
        {"empty string", [](CMyBinFile& f) { f.WriteString(L""); }, Bytes({0x00, 0xE0}),
         readString(L"")},
        {"string above U+FFFF", [](CMyBinFile& f) { f.WriteString(L"\U0001F600"); },
         Bytes({0x3D, 0xD8, 0x00, 0xDE, 0x00, 0xE0}), readString(L"\U0001F600")},
        {"string holding its terminator", [](CMyBinFile& f) { f.WriteString(L"a\uE000b"); },
         Bytes({0x61, 0x00, 0xFD, 0xFF, 0x62, 0x00, 0x00, 0xE0}), readString(L"a\uFFFDb")},
        {"string holding U+0000", [](CMyBinFile& f) { f.WriteString(std::wstring(L"a\0b", 3)); },
         Bytes({0x61, 0x00, 0x00, 0x00, 0x62, 0x00, 0x00, 0xE0}),
         readString(std::wstring(L"a\0b", 3))},
        {"string holding lone surrogates",
         [](CMyBinFile& f) {
             // DC00 stands before D83D, so the two form no pair, and D800 has only the terminator
             // after it. Each must be kept as its own unit.
             f.WriteString(std::wstring{L'a', 0xDC00, 0xD83D, L'b', 0xD800});
         },
         Bytes({0x61, 0x00, 0x00, 0xDC, 0x3D, 0xD8, 0x62, 0x00, 0x00, 0xD8, 0x00, 0xE0}),
         readString(std::wstring{L'a', 0xDC00, 0xD83D, L'b', 0xD800})},
        {"zero-ended string", [](CMyBinFile& f) { f.WriteStringZ(L"ab"); },
         Bytes({0x61, 0x00, 0x62, 0x00, 0x00, 0x00}), nullptr},
        {"zero-ended string holding its terminator",
         [](CMyBinFile& f) { f.WriteStringZ(std::wstring(L"a\0\uE000", 3)); },
         Bytes({0x61, 0x00, 0xFD, 0xFF, 0x00, 0xE0, 0x00, 0x00}), nullptr},
    };
}

TEST_F(MyBinFileTest, EveryKindHasItsBytesAndReadsBack) {
    for (const KindCase& c : KindCases()) {
        SCOPED_TRACE(c.name);
        const std::string bytes = WriteFile(c.write);
        EXPECT_EQ(bytes, c.bytes);
        // An empty std::function tests false, which skips the kinds that have no reader.
        if (c.readBack) {
            CMyBinFile file;
            OpenBytes(file, bytes);
            c.readBack(file);
            // Being at the end shows that the reader took all the bytes of the value, a string's
            // terminator included.
            EXPECT_TRUE(file.IsEof());
        }
    }
}

TEST_F(MyBinFileTest, RecordIsItsValuesInOrderWithNothingBetween) {
    const std::vector<KindCase> cases = KindCases();
    std::string expected;
    for (const KindCase& c : cases) {
        expected += c.bytes;
    }
    // One stream writes all kinds in turn. Padding, a length or a tag between values would make
    // the result differ from the plain concatenation.
    EXPECT_EQ(WriteFile([&](CMyBinFile& f) {
                  for (const KindCase& c : cases) {
                      c.write(f);
                  }
              }),
              expected);

    // Everything but the zero-ended strings at the end reads back in sequence.
    CMyBinFile file;
    OpenBytes(file, expected);
    for (const KindCase& c : cases) {
        if (!c.readBack) {
            break;
        }
        SCOPED_TRACE(c.name);
        c.readBack(file);
    }
    // The two zero-ended strings, 6 and 8 bytes long, are still unread here.
    EXPECT_FALSE(file.IsEof());
}

TEST_F(MyBinFileTest, ReadingPastTheEndThrowsAndConsumesNothing) {
    struct Case {
        const char* name;
        size_t width;
        std::function<void(CMyBinFile&)> read;
    };
    const Case cases[] = {
        {"byte", 1, [](CMyBinFile& f) { (void)f.ReadByte(); }},
        {"word", 2, [](CMyBinFile& f) { (void)f.ReadWord(); }},
        {"dword", 4, [](CMyBinFile& f) { (void)f.ReadDword(); }},
        {"double", 8, [](CMyBinFile& f) { (void)f.ReadDouble(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string rest = Bytes({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77});
        CMyBinFile file;
        // Leaves each read one byte short. For the dword the file is AA 11 22 33: after AA is
        // read, three bytes remain where four are needed. For the single byte nothing follows AA.
        OpenBytes(file, Bytes({0xAA}) + rest.substr(0, c.width - 1));
        EXPECT_EQ(file.ReadByte(), 0xAA);
        EXPECT_EQ(ErrorOf([&] { c.read(file); }), BINFILE_ERR_END_OF_DATA);
        // The failed read must not have moved the position, so the short rest still comes out byte
        // by byte from its first byte.
        for (size_t i = 0; i + 1 < c.width; ++i) {
            EXPECT_EQ(file.ReadByte(), static_cast<uint8_t>(rest[i])) << "byte " << i;
        }
        EXPECT_TRUE(file.IsEof());
        EXPECT_EQ(ErrorOf([&] { c.read(file); }), BINFILE_ERR_END_OF_DATA);
    }
}

TEST_F(MyBinFileTest, StringWithoutTerminatorKeepsWhatWasReadAndStopsAtTheEnd) {
    CMyBinFile file;
    OpenBytes(file, Bytes({0x41, 0x00, 0x42, 0x00, 0x43}));
    std::wstring text;
    // The units read before the data ran out, 41 00 and 42 00, stay in the text although the call
    // throws.
    EXPECT_EQ(ErrorOf([&] { file.ReadString(text); }), BINFILE_ERR_END_OF_DATA);
    EXPECT_EQ(text, L"AB");
    // The odd last byte is no whole unit and stays unread.
    EXPECT_EQ(file.ReadByte(), 0x43);
    EXPECT_TRUE(file.IsEof());
    // The text still holds "AB" from before. ReadString empties it first and then throws, so a
    // caller never finds an old value in it.
    EXPECT_EQ(ErrorOf([&] { file.ReadString(text); }), BINFILE_ERR_END_OF_DATA);
    EXPECT_EQ(text, L"");
}

TEST_F(MyBinFileTest, ReadsFilesOfTheOriginalAsTheyAre) {
    CMyBinFile file;
    // A text the original cut at its own U+E000, a lone surrogate (kept as its unit), and an
    // odd length.
    OpenBytes(file, Bytes({0x61, 0x00, 0x00, 0xE0, 0x62, 0x00, 0x00, 0xE0, 0x00, 0xD8, 0x00, 0xE0,
                           0x01, 0x02, 0x03}));
    std::wstring text;
    file.ReadString(text);
    EXPECT_EQ(text, L"a");
    file.ReadString(text);
    EXPECT_EQ(text, L"b");
    file.ReadString(text);
    EXPECT_EQ(text, std::wstring(1, wchar_t{0xD800}));
    // Takes 01 02 as 0x0201 and leaves 03. The stream is then not at its end, yet another word
    // cannot be read: a false IsEof promises one byte, not a whole value.
    EXPECT_EQ(file.ReadWord(), 0x0201);
    EXPECT_FALSE(file.IsEof());
    EXPECT_EQ(ErrorOf([&] { (void)file.ReadWord(); }), BINFILE_ERR_END_OF_DATA);
}

TEST_F(MyBinFileTest, EmptyFileIsAtItsEnd) {
    CMyBinFile file;
    OpenBytes(file, "");
    EXPECT_TRUE(file.IsEof());
    EXPECT_EQ(ErrorOf([&] { (void)file.ReadByte(); }), BINFILE_ERR_END_OF_DATA);
    EXPECT_EQ(file.GetPath(), L"\\SDCard\\in.dat");
}

// Sends a run of bytes, a text and a closing dword through one stream, so that the switch between
// buffering and writing out falls at different places in the record.
TEST_F(MyBinFileTest, LongRecordsKeepTheirOrderAcrossTheBuffer) {
    struct Case {
        const char* name;
        size_t before;
        size_t textLength;
    };
    // Around the flush level, a text longer than the buffer, and one that just fits.
    const Case cases[] = {
        {"9899 bytes and a dword", 9899, 0},
        {"5000 bytes and a text of 6000", 5000, 6000},
        {"9999 bytes and a short text", 9999, 3},
        {"a text of 4999 characters alone", 0, 4999},
        {"many bytes and a text across blocks", 25000, 7000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring text;
        for (size_t i = 0; i < c.textLength; ++i) {
            text.push_back(static_cast<wchar_t>(L'A' + i % 26));
        }
        const std::string bytes = WriteFile([&](CMyBinFile& f) {
            for (size_t i = 0; i < c.before; ++i) {
                // The value wraps at 256, so a lost, doubled or swapped stretch shows up as a
                // wrong byte at the place where it happens.
                f.WriteByte(static_cast<uint8_t>(i));
            }
            f.WriteString(text);
            f.WriteDword(0xDEADBEEF);
        });
        // Two bytes per character, two for the terminator and four for the dword. With 5000 bytes
        // and 6000 characters that is 5000 + 12000 + 6 = 17006; an empty text still costs its
        // terminator.
        ASSERT_EQ(bytes.size(), c.before + 2 * c.textLength + 2 + 4);

        CMyBinFile file;
        OpenBytes(file, bytes);
        for (size_t i = 0; i < c.before; ++i) {
            // A fatal check, so that one shift in the data does not report thousands of
            // mismatches.
            ASSERT_EQ(file.ReadByte(), static_cast<uint8_t>(i)) << "byte " << i;
        }
        std::wstring back;
        file.ReadString(back);
        EXPECT_EQ(back, text);
        EXPECT_EQ(file.ReadDword(), 0xDEADBEEFu);
        EXPECT_TRUE(file.IsEof());
    }
}

TEST_F(MyBinFileTest, WriteReachesTheFileAtTheFlushLevel) {
    PutFile(Host("out.dat"), "old");
    // Declared before the stream, so the fault is still in force when the stream is destroyed.
    plat::FileFaultScope fault(plat::FileStep::Write, EIO);
    CMyBinFile file;
    ASSERT_TRUE(file.OpenWrite(L"\\SDCard\\out.dat", nullptr));
    // One byte below the level nothing may be written out yet: these calls are not wrapped in
    // ErrorOf, so an early write would throw and fail the test. The dword then crosses the level
    // and meets the fault.
    for (int i = 0; i < BINFILE_FLUSH_LEVEL - 1; ++i) {
        file.WriteByte(0);
    }
    EXPECT_EQ(ErrorOf([&] { file.WriteDword(1); }), BINFILE_ERR_FILE);
    // An error already reported does not turn the stream into a good one; Close fails as well, and
    // the target keeps its old content.
    EXPECT_EQ(ErrorOf([&] { file.Close(); }), BINFILE_ERR_FILE);
    EXPECT_EQ(Content(Host("out.dat")), "old");
}

TEST_F(MyBinFileTest, FailedSaveLeavesTheOldFile) {
    struct Case {
        const char* name;
        plat::FileStep step;
    };
    const Case cases[] = {
        {"write", plat::FileStep::Write},
        {"sync", plat::FileStep::Fsync},
        {"rename", plat::FileStep::Rename},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutFile(Host("out.dat"), "old");
        plat::FileFaultScope fault(c.step, EIO);
        CMyBinFile file;
        ASSERT_TRUE(file.OpenWrite(L"\\SDCard\\out.dat", nullptr));
        // Eight bytes stay in the buffer, so each of the three faults must come to light in Close
        // and not here.
        file.WriteString(L"new");
        EXPECT_EQ(ErrorOf([&] { file.Close(); }), BINFILE_ERR_FILE);
        EXPECT_EQ(Content(Host("out.dat")), "old");
    }
    // Counted after all three rounds, so a file left over by one of them would show here.
    auto entries = plat::ListFolder(m_dir / "card");
    ASSERT_TRUE(entries.ok());
    EXPECT_EQ(entries->size(), 1u) << "no temporary file is left behind";
}

TEST_F(MyBinFileTest, StreamDestroyedWithoutCloseLeavesTheOldFile) {
    PutFile(Host("out.dat"), "old");
    {
        CMyBinFile file;
        ASSERT_TRUE(file.OpenWrite(L"\\SDCard\\out.dat", nullptr));
        // Enough to fill the buffer several times. The target must still read "old" while the
        // stream is open, so what has been written out cannot have gone into it directly.
        for (int i = 0; i < 3 * BINFILE_BUFFER_SIZE; ++i) {
            file.WriteByte(1);
        }
        EXPECT_EQ(Content(Host("out.dat")), "old");
    }
    EXPECT_EQ(Content(Host("out.dat")), "old");
    auto entries = plat::ListFolder(m_dir / "card");
    ASSERT_TRUE(entries.ok());
    EXPECT_EQ(entries->size(), 1u) << "no temporary file is left behind";
}

TEST_F(MyBinFileTest, ClosedWriteReplacesTheFileEvenWithNothingWritten) {
    PutFile(Host("out.dat"), "old");
    CMyBinFile file;
    // The name differs from the existing file only in case and must replace that file. GetPath
    // still returns the spelling the caller gave.
    ASSERT_TRUE(file.OpenWrite(L"\\SDCard\\OUT.DAT", nullptr));
    EXPECT_EQ(file.GetPath(), L"\\SDCard\\OUT.DAT");
    file.Close();
    EXPECT_EQ(Content(Host("out.dat")), "");
}

TEST_F(MyBinFileTest, FailedOpeningsGiveTheirCause) {
    ASSERT_TRUE(plat::CreateFolders(m_dir / "card" / "Folder"));
    struct Case {
        const wchar_t* path;
        bool write;
        int cause;
    };
    // A missing file is "not found" only when its folder exists; a missing folder or a ".." makes
    // the path itself bad. An existing folder opened as a file is denied in both directions.
    const Case cases[] = {
        {L"\\SDCard\\missing.dat", false, BINFILE_CAUSE_NOT_FOUND},
        {L"\\SDCard\\NoFolder\\x.dat", false, BINFILE_CAUSE_BAD_PATH},
        {L"\\SDCard\\NoFolder\\x.dat", true, BINFILE_CAUSE_BAD_PATH},
        {L"\\SDCard\\..\\x.dat", false, BINFILE_CAUSE_BAD_PATH},
        {L"\\SDCard\\..\\x.dat", true, BINFILE_CAUSE_BAD_PATH},
        {L"\\SDCard\\Folder", false, BINFILE_CAUSE_ACCESS_DENIED},
        {L"\\SDCard\\Folder", true, BINFILE_CAUSE_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.write ? "write " : "read ") << c.path);
        CMyBinFile file;
        int cause = BINFILE_CAUSE_NONE;
        EXPECT_FALSE(c.write ? file.OpenWrite(c.path, &cause) : file.OpenRead(c.path, &cause));
        EXPECT_EQ(cause, c.cause);
        EXPECT_EQ(file.GetPath(), L"");

        // Uses the same object again, so a failed opening must not stop the next attempt. The
        // variant with a message must report a text for the same failure.
        std::wstring text;
        EXPECT_FALSE(c.write ? file.OpenWriteWithMessage(c.path, &text)
                             : file.OpenReadWithMessage(c.path, &text));
        EXPECT_FALSE(text.empty());
        EXPECT_LE(text.size(), 255u);

        // Nothing to read, and nowhere to write.
        EXPECT_TRUE(file.IsEof());
        EXPECT_EQ(ErrorOf([&] { (void)file.ReadByte(); }), BINFILE_ERR_END_OF_DATA);
        // Without an open file a write throws at once and does not wait for Close.
        EXPECT_EQ(ErrorOf([&] { file.WriteByte(1); }), BINFILE_ERR_FILE);
        EXPECT_EQ(ErrorOf([&] { file.WriteString(L"x"); }), BINFILE_ERR_FILE);
    }
    // The failed write attempts must not have created the folder they were missing.
    EXPECT_FALSE(plat::Exists(m_dir / "card" / "NoFolder"));
}

TEST_F(MyBinFileTest, SuccessfulOpeningsClearTheReport) {
    PutFile(Host("in.dat"), "x");
    CMyBinFile file;
    // Both openings must clear the old text. The same object then goes from reading to writing
    // with no Close in between, and its written byte still arrives.
    std::wstring text = L"stale";
    EXPECT_TRUE(file.OpenReadWithMessage(L"\\SDCard\\in.dat", &text));
    EXPECT_EQ(text, L"");
    text = L"stale";
    EXPECT_TRUE(file.OpenWriteWithMessage(L"\\SDCard\\out.dat", &text));
    EXPECT_EQ(text, L"");
    file.WriteByte(7);
    file.Close();
    EXPECT_EQ(Content(Host("out.dat")), "\x07");
}

}  // namespace
