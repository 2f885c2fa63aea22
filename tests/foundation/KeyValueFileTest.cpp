/*
 * Exercises a list of key and value texts that is read from and written to a small configuration
 * file in a temporary data root. Many cases put raw bytes on disk, call Load and compare what Save
 * writes back, which covers parsing, order and encoding in one pass. Load picks the encoding from
 * the byte-order mark, whereas Save is told which one to use. Key lookup ignores case and returns
 * the first match.
 */
#include "foundation/KeyValueFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/TextCodec.h"
#include "testkit/TempFolder.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace {

using plat::test::Content;
using plat::test::PutFile;

constexpr const wchar_t* kPath = L"\\Program\\test.cfg";

std::string Utf16File(std::wstring_view text) {
    return plat::EncodeUtf16Le(text, plat::Bom::With);
}

// A data root of its own per test; the file is program/test.cfg.
class KeyValueFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_root.Prepare()); }

    std::filesystem::path Host() const { return m_dir / "program" / "test.cfg"; }

    // The file's pairs as they are written back, one "key=value" line each.
    std::string Normalized(KeyValueEncoding encoding) {
        EXPECT_TRUE(m_file.Save(encoding));
        return Content(Host());
    }

    // The order of these members matters: the data root is built from the folder's path and the
    // scope from the root, and destruction runs the other way round, so the folder goes last.
    testkit::TempFolder m_dir;
    plat::DataRoot m_root{m_dir.Path()};
    plat::DataRootScope m_scope{m_root};
    CKeyValueFile m_file{kPath};
};

TEST_F(KeyValueFileTest, LinesSplitAtTheFirstEqualsSignAndAreTrimmed) {
    struct Case {
        const char* name;
        std::string file;
        std::string pairs;  // as Save writes them in 8 bits
    };
    // The test for a key comes before trimming: "=x" has nothing before the sign and is skipped,
    // while " =x" has a blank there and gives a pair with an empty key. Without the FF FE mark
    // each byte becomes the character of the same code, so the three UTF-8 mark bytes end up in
    // the first key.
    const Case cases[] = {
        {"value holding an equals sign", "VNC=\\Windows\\x=y.exe\r\n",
         "VNC=\\Windows\\x=y.exe\r\n"},
        {"blanks and tabs around key and value", "  Key \t=\t value with blanks  \r\n",
         "Key=value with blanks\r\n"},
        {"lines without a key are skipped", "=x\r\nnoequals\r\nA=1\r\n", "A=1\r\n"},
        {"a blank key is still a key", " =x\r\n", "=x\r\n"},
        {"empty value", "A=\r\n", "A=\r\n"},
        {"last line without a line end", "A=1\r\nB=2", "A=1\r\nB=2\r\n"},
        {"CR, LF and empty lines", "\r\n\nA=1\rB=2\n\n\r\r\nC=3\n", "A=1\r\nB=2\r\nC=3\r\n"},
        {"duplicates kept in file order", "b=2\r\nB=3\r\na=1\r\n", "b=2\r\nB=3\r\na=1\r\n"},
        {"8-bit bytes are their own code", "K\xE4=\xE4\x80\xFF\r\n", "K\xE4=\xE4\x80\xFF\r\n"},
        {"a single byte", "x", ""},
        {"empty file", "", ""},
        {"a UTF-8 mark is text", "\xEF\xBB\xBFK=v", "\xEF\xBB\xBFK=v\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutFile(Host(), c.file);
        ASSERT_TRUE(m_file.Load());
        EXPECT_EQ(Normalized(KeyValueEncoding::Ansi), c.pairs);
    }
}

// A reader that must not drop a line in silence finds the skipped ones, and each load starts
// afresh.
TEST_F(KeyValueFileTest, SkippedLinesAreKeptApart) {
    PutFile(Host(), "A=1\r\n  no equals \r\n \t \r\n=x\r\nB=2\r\n");
    ASSERT_TRUE(m_file.Load());
    // Skipped lines are stored trimmed, and a line of blanks only is not reported, so the three
    // odd lines give two entries.
    EXPECT_EQ(m_file.GetSkippedLines(), (std::vector<std::wstring>{L"no equals", L"=x"}));
    EXPECT_EQ(m_file.GetPairs().size(), 2U);
    m_file.LoadBytes("C=3\r\n");
    EXPECT_TRUE(m_file.GetSkippedLines().empty());
    ASSERT_EQ(m_file.GetPairs().size(), 1U);
    EXPECT_EQ(m_file.GetPairs()[0].m_strKey, L"C");
}

TEST_F(KeyValueFileTest, BothEncodingsLoadTheSamePairs) {
    const std::wstring text = L"Sound=1\r\n  sound = 0\r\nLanguage=de\nName=M\u00FCller";
    std::string ansi;
    for (const wchar_t c : text) {
        ansi.push_back(static_cast<char>(c));
    }
    for (const std::string& bytes : {Utf16File(text), ansi}) {
        PutFile(Host(), bytes);
        ASSERT_TRUE(m_file.Load());
        bool sound = false;
        EXPECT_TRUE(m_file.GetBool(L"SOUND", sound));
        EXPECT_TRUE(sound) << "the first of two pairs with the key is found";
        std::wstring value;
        EXPECT_TRUE(m_file.GetString(L"name", value));
        EXPECT_EQ(value, L"M\u00FCller");
        EXPECT_EQ(Normalized(KeyValueEncoding::Unicode),
                  Utf16File(L"Sound=1\r\nsound=0\r\nLanguage=de\r\nName=M\u00FCller\r\n"));
    }
}

TEST_F(KeyValueFileTest, UnicodeRoundTripKeepsEveryCharacter) {
    m_file.SetString(L"Unit", L"\u03A9 \u00B5 \u20AC");
    m_file.SetString(L"Face", L"\U0001F600");
    m_file.SetString(L"Path", L"\\Windows\\a=b.exe");
    ASSERT_TRUE(m_file.Save(KeyValueEncoding::Unicode));
    // The length is passed explicitly because a plain C string would end at the first zero byte.
    // It is 2 bytes for the mark plus 2 for each of the 12, 9 and 23 units in the three lines, 90
    // in all. The face lies beyond U+FFFF and takes two units, D83D DE00, stored low byte first.
    EXPECT_EQ(
        Content(Host()),
        std::string("\xFF\xFE"
                    "U\0n\0i\0t\0=\0\xA9\x03 \0\xB5\0 \0\xAC\x20\r\0\n\0"
                    "F\0a\0c\0e\0=\0\x3D\xD8\x00\xDE\r\0\n\0"
                    "P\0a\0t\0h\0=\0\\\0W\0i\0n\0d\0o\0w\0s\0\\\0a\0=\0b\0.\0e\0x\0e\0\r\0\n\0",
                    2 + 2 * (12 + 9 + 23)));

    CKeyValueFile again(kPath);
    ASSERT_TRUE(again.Load());
    std::wstring value;
    EXPECT_TRUE(again.GetString(L"unit", value));
    EXPECT_EQ(value, L"\u03A9 \u00B5 \u20AC");
    EXPECT_TRUE(again.GetString(L"FACE", value));
    EXPECT_EQ(value, L"\U0001F600");
    EXPECT_TRUE(again.GetString(L"Path", value));
    EXPECT_EQ(value, L"\\Windows\\a=b.exe");
}

TEST_F(KeyValueFileTest, AnsiWritesTheBoardCodePage) {
    m_file.SetString(L"A", L"\u00E4\u20AC\u03A9");
    ASSERT_TRUE(m_file.Save(KeyValueEncoding::Ansi));
    // The euro sign has the code 0x80 in this code page, while the omega has none and becomes a
    // question mark. Loading does not undo this: 0x80 comes back as U+0080.
    EXPECT_EQ(Content(Host()), "A=\xE4\x80?\r\n");

    ASSERT_TRUE(m_file.Load());
    std::wstring value;
    EXPECT_TRUE(m_file.GetString(L"A", value));
    EXPECT_EQ(value, L"\u00E4\u0080?") << "8-bit files are read byte for byte";
}

TEST_F(KeyValueFileTest, EmptyListWritesOnlyTheMark) {
    EXPECT_EQ(Normalized(KeyValueEncoding::Unicode), "\xFF\xFE");
    EXPECT_EQ(Normalized(KeyValueEncoding::Ansi), "");
}

TEST_F(KeyValueFileTest, LineEndsInSetTextsBecomeBlanks) {
    // Each CR and each LF turns into one blank when the text is set, so a CR LF pair leaves two. A
    // line end kept in the value would be read back as the start of another line.
    m_file.SetString(L"Note", L"a\r\nb\rc\nd");
    m_file.SetString(L"Bad\nKey", L"x");
    std::wstring value;
    EXPECT_TRUE(m_file.GetString(L"Note", value));
    EXPECT_EQ(value, L"a  b c d");
    EXPECT_EQ(Normalized(KeyValueEncoding::Unicode), Utf16File(L"Note=a  b c d\r\nBad Key=x\r\n"));

    ASSERT_TRUE(m_file.Load());
    EXPECT_EQ(Normalized(KeyValueEncoding::Unicode), Utf16File(L"Note=a  b c d\r\nBad Key=x\r\n"));
}

TEST_F(KeyValueFileTest, SetReplacesTheFirstMatchInPlace) {
    PutFile(Host(), Utf16File(L"First=1\r\nSound=1\r\nSOUND=2\r\nLast=3\r\n"));
    ASSERT_TRUE(m_file.Load());
    // The pair keeps its place but takes the new spelling of the key, so Sound=1 becomes sound=0.
    // The later SOUND=2 is not touched.
    m_file.SetBool(L"sound", false);
    m_file.SetInt(L"New", -5);
    m_file.SetString(L"\u00C4nderung", L"x");
    // Case is ignored beyond ASCII as well, so this replaces the pair set just before instead of
    // adding one.
    m_file.SetString(L"\u00E4NDERUNG", L"y");
    EXPECT_EQ(Normalized(KeyValueEncoding::Unicode),
              Utf16File(L"First=1\r\nsound=0\r\nSOUND=2\r\nLast=3\r\nNew=-5\r\n"
                        L"\u00E4NDERUNG=y\r\n"));
    // Values set are kept as given, blanks included.
    m_file.SetString(L"Last", L" 3 ");
    std::wstring value;
    EXPECT_TRUE(m_file.GetString(L"LAST", value));
    EXPECT_EQ(value, L" 3 ");
}

TEST_F(KeyValueFileTest, NumbersAreLeadingDecimals) {
    struct Case {
        const wchar_t* value;
        int number;
        bool flag;
    };
    // The number is read from the leading digits after blanks and a sign, is 0 if there are none,
    // and is held at the int limits on overflow. The flag is true only for the number 1, so "1.9"
    // counts as true and "2" as false.
    const Case cases[] = {
        {L"1", 1, true},
        {L"01", 1, true},
        {L"2", 2, false},
        {L"0", 0, false},
        {L"yes", 0, false},
        {L"", 0, false},
        {L" -12abc", -12, false},
        {L"+7", 7, false},
        {L"1.9", 1, true},
        {L"0x10", 0, false},
        {L"99999999999", INT_MAX, false},
        {L"-99999999999", INT_MIN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value \"" << c.value << "\"");
        m_file.SetString(L"N", c.value);
        int number = 12345;
        // Starting from the opposite value shows that GetBool really writes its result. Both
        // getters succeed even for "yes" or an empty value, since only the presence of the key
        // counts.
        bool flag = !c.flag;
        EXPECT_TRUE(m_file.GetInt(L"n", number));
        EXPECT_TRUE(m_file.GetBool(L"n", flag));
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(flag, c.flag);
    }
}

TEST_F(KeyValueFileTest, MissingKeysLeaveTheDefaults) {
    m_file.SetString(L"Present", L"1");
    std::wstring text = L"default";
    int number = 42;
    bool flag = true;
    // A failed getter leaves its output alone, so a default can be put there before the call.
    EXPECT_FALSE(m_file.GetString(L"Absent", text));
    EXPECT_FALSE(m_file.GetInt(L"Absent", number));
    EXPECT_FALSE(m_file.GetBool(L"Absent", flag));
    EXPECT_EQ(text, L"default");
    EXPECT_EQ(number, 42);
    EXPECT_TRUE(flag);
}

TEST_F(KeyValueFileTest, FailedLoadLeavesNoPairs) {
    m_file.SetString(L"Kept", L"no");
    EXPECT_FALSE(m_file.Load()) << "missing file";
    std::wstring value;
    EXPECT_FALSE(m_file.GetString(L"Kept", value));

    ASSERT_TRUE(plat::CreateFolders(Host()));
    m_file.SetString(L"Kept", L"no");
    EXPECT_FALSE(m_file.Load()) << "a folder";
    EXPECT_FALSE(m_file.GetString(L"Kept", value));

    CKeyValueFile outside(L"\\Program\\..\\x.cfg");
    EXPECT_FALSE(outside.Load());
}

TEST_F(KeyValueFileTest, LoadReplacesWhatWasThere) {
    m_file.SetString(L"Old", L"1");
    PutFile(Host(), "New=2");
    ASSERT_TRUE(m_file.Load());
    EXPECT_EQ(Normalized(KeyValueEncoding::Ansi), "New=2\r\n");
}

TEST_F(KeyValueFileTest, FailedSaveLeavesTheOldFile) {
    PutFile(Host(), "Old=1\r\n");
    m_file.SetString(L"New", L"2");
    for (const plat::FileStep step :
         {plat::FileStep::Write, plat::FileStep::Fsync, plat::FileStep::Rename}) {
        // The scope ends with each round, so one failing step does not carry over into the next.
        plat::FileFaultScope fault(step, EIO);
        EXPECT_FALSE(m_file.Save(KeyValueEncoding::Unicode));
        EXPECT_EQ(Content(Host()), "Old=1\r\n");
    }
    CKeyValueFile nowhere(L"\\Program\\NoFolder\\x.cfg");
    nowhere.SetString(L"A", L"1");
    EXPECT_FALSE(nowhere.Save(KeyValueEncoding::Ansi));
    EXPECT_FALSE(plat::Exists(m_dir / "program" / "NoFolder"));
}

}  // namespace
