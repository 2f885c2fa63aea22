/*
 * Exercises a Registry, a store of typed values in two separate key trees that is kept as a text
 * file. The fixture gives each test its own folder, file path and empty store. Tests change that
 * store through its setters and deletions, or put a file in its place and load it, then check the
 * getters, the exact file text or a second Registry loaded from the same path. Setters work in
 * memory and Save carries the changes to disk, so a test that checks the file has to save first.
 * Scope tests also swap the store that TheRegistry() returns.
 */
#include "platform/base/Registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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
using MultiString = std::vector<std::wstring>;

constexpr auto kMachine = RegRoot::LocalMachine;
constexpr auto kUser = RegRoot::CurrentUser;
// Relative to its root and without a backslash at either end, because paths with one there are
// refused with EINVAL. The board defaults include values under this key.
constexpr std::wstring_view kTcpIp = L"Comm\\ETHNETA1\\Parms\\TcpIp";

// Members are built in the order they are declared: the folder first, then the path inside it,
// then the store that takes the path. Keep that order. Destruction runs the other way, so the
// store is gone before its folder. GoogleTest builds a new fixture for each test, so no state
// passes between them.
class RegistryTest : public ::testing::Test {
protected:
    TempFolder m_dir;
    std::filesystem::path m_file = m_dir / "registry.txt";
    Registry m_registry{m_file};
};

// Texts that a naive format would break: quotes, backslashes, separators, line breaks, control
// characters, NUL, non-characters and text beyond the BMP.
const std::vector<std::wstring>& AwkwardTexts() {
    // Built once on first use, so returning a reference is fine. The text with the NUL needs its
    // explicit length, 3 + 1 + 6 = 10, or the constructor would stop at the NUL. Blanks after the
    // hex escapes end them, as further hex digits would be read into the same character. The last
    // entry needs a wchar_t wider than 16 bits.
    static const std::vector<std::wstring> texts = {
        L"",
        L"plain",
        L"\"quoted\" and \\back\\slashed\\",
        L"multi, \"comma\", list",
        L"line\nbreak\r\nand\ttab",
        std::wstring(L"nul\0inside", 10),
        L"\x01\x1F\x7F\x85 controls",
        L"  leading and trailing blanks  ",
        L"; not a comment",
        L"[HKEY_LOCAL_MACHINE\\not\\a\\key]",
        L"Ωμέγα Прибор 中文 \x1F600 \xFFFD \xFEFF",
        L"\\u{41} is not an escape here",
        std::wstring(1, static_cast<wchar_t>(0xD800)) + L" lone surrogate",
        std::wstring(1, static_cast<wchar_t>(0x110000)) + L" beyond Unicode",
    };
    return texts;
}

// A full round trip: one store is filled and saved, a second one loads the file, and both the
// single values and the complete text must agree.
TEST_F(RegistryTest, EveryTypeAndAwkwardTextSurvivesSaveAndLoad) {
    const auto& texts = AwkwardTexts();
    // Each text serves as value name and as value, so both sides of the equals sign meet the same
    // awkward characters. The first text is empty, which makes the empty string a valid value
    // name. Key names are only numbered, since control characters in them are refused.
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::wstring key = L"Texts\\Key " + std::to_wstring(i);
        ASSERT_TRUE(m_registry.SetString(kUser, key, texts[i], texts[i]));
        ASSERT_TRUE(m_registry.SetDword(kUser, key, L"n", static_cast<uint32_t>(i)));
    }
    ASSERT_TRUE(m_registry.SetMultiString(kUser, L"Texts", L"all", texts));
    // An empty list and a list holding one empty string are different values, and the file has to
    // keep them apart: nothing after "multi:" loads as the empty list.
    ASSERT_TRUE(m_registry.SetMultiString(kUser, L"Texts", L"none", {}));
    ASSERT_TRUE(m_registry.SetMultiString(kUser, L"Texts", L"one empty", {L""}));
    // The empty key path names the root itself, which can hold values like other keys.
    ASSERT_TRUE(m_registry.SetDword(kMachine, L"", L"max", 0xFFFFFFFF));
    ASSERT_TRUE(m_registry.SetDword(kMachine, L"Numbers", L"zero", 0));
    // Keys without values must reach the file too. If the writer only followed values, this whole
    // chain would be lost on loading.
    ASSERT_TRUE(m_registry.CreateKey(kMachine, L"Empty\\Deep\\Key"));
    // Brackets and quotes are allowed in a key name, so the one inside the name must not be taken
    // for the end of the header.
    ASSERT_TRUE(m_registry.CreateKey(kMachine, L"Ünïcödé key [x] \"q\""));
    ASSERT_TRUE(m_registry.Save());

    Registry loaded(m_file);
    ASSERT_TRUE(loaded.Load());
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::wstring key = L"Texts\\Key " + std::to_wstring(i);
        EXPECT_EQ(loaded.GetString(kUser, key, texts[i]), texts[i]) << i;
        EXPECT_EQ(loaded.GetDword(kUser, key, L"n"), i);
    }
    EXPECT_EQ(loaded.GetMultiString(kUser, L"Texts", L"all"), texts);
    EXPECT_EQ(loaded.GetMultiString(kUser, L"Texts", L"none"), MultiString{});
    EXPECT_EQ(loaded.GetMultiString(kUser, L"Texts", L"one empty"), MultiString{L""});
    EXPECT_EQ(loaded.GetDword(kMachine, L"", L"max"), 0xFFFFFFFFu);
    EXPECT_EQ(loaded.GetDword(kMachine, L"Numbers", L"zero"), 0u);
    EXPECT_TRUE(loaded.KeyExists(kMachine, L"Empty\\Deep\\Key"));
    EXPECT_TRUE(loaded.KeyExists(kMachine, L"Ünïcödé key [x] \"q\""));
    // Subkeys come in the order they were created, not sorted: "Numbers" was made by SetDword
    // before "Empty" was created, and loading keeps that order.
    EXPECT_EQ(*loaded.ListSubkeys(kMachine, L""),
              (MultiString{L"Numbers", L"Empty", L"Ünïcödé key [x] \"q\""}));
    // Key 1 holds the value named "plain" and the value "n", hence two.
    EXPECT_EQ(loaded.ListValues(kUser, L"Texts\\Key 1")->size(), 2u);
    EXPECT_EQ(loaded.ToText(), m_registry.ToText());
}

// Pins the exact spelling of the file. The expected block starts at the innermost key, so header
// lines for its parent keys may stand before it, but nothing may come between the listed lines.
TEST_F(RegistryTest, FileIsReadableText) {
    ASSERT_TRUE(m_registry.SetDword(kMachine, kTcpIp, L"EnableDHCP", 1));
    ASSERT_TRUE(m_registry.SetMultiString(kMachine, kTcpIp, L"IpAddress", {L"192.168.1.100"}));
    ASSERT_TRUE(m_registry.SetString(kMachine, L"Platform", L"BoardName", L"NetDCU14"));
    ASSERT_TRUE(m_registry.SetMultiString(kUser, L"X", L"M", {L"a\"b", L"c\\d\x01"}));
    ASSERT_TRUE(m_registry.Save());
    const std::string text = Content(m_file);
    EXPECT_THAT(text, HasSubstr("[HKEY_LOCAL_MACHINE\\Comm\\ETHNETA1\\Parms\\TcpIp]\n"
                                "\"EnableDHCP\"=dword:00000001\n"
                                "\"IpAddress\"=multi:\"192.168.1.100\"\n"
                                "[HKEY_LOCAL_MACHINE\\Platform]\n"
                                "\"BoardName\"=\"NetDCU14\"\n"
                                "[HKEY_CURRENT_USER\\X]\n"
                                "\"M\"=multi:\"a\\\"b\",\"c\\\\d\\u{1}\"\n"));
}

// What a person may type is wider than what Save writes: a byte order mark, CRLF or LF, blank
// lines, both comment signs, a root name in lower case, blanks around the parts, and a last line
// without a line end.
TEST_F(RegistryTest, HandEditedFileLoads) {
    PutFile(m_file,
            "\xEF\xBB\xBF; edited by hand\r\n"
            "\r\n"
            "# another comment\n"
            "  [hkey_local_machine\\Comm\\ETHNETA1\\Parms\\TcpIp]  \r\n"
            "\t\"EnableDHCP\" = dword:1F \r\n"
            "\"IpAddress\"=multi: \"10.0.0.1\" , \"10.0.0.2\"\r\n"
            "\"Name\"=\"Prüfung \\u{1F600}\"\n"
            "\"Empty\"=multi:\n"
            "[HKEY_LOCAL_MACHINE]\n"
            "\"AtRoot\"=dword:0");
    ASSERT_TRUE(m_registry.Load());
    // The digits are hexadecimal and need no padding to eight: 1F is read as 31.
    EXPECT_EQ(m_registry.GetDword(kMachine, kTcpIp, L"EnableDHCP"), 0x1Fu);
    EXPECT_EQ(m_registry.GetMultiString(kMachine, kTcpIp, L"IpAddress"),
              (MultiString{L"10.0.0.1", L"10.0.0.2"}));
    EXPECT_EQ(m_registry.GetString(kMachine, kTcpIp, L"Name"), L"Prüfung \x1F600");
    EXPECT_EQ(m_registry.GetMultiString(kMachine, kTcpIp, L"Empty"), MultiString{});
    EXPECT_EQ(m_registry.GetDword(kMachine, L"", L"AtRoot"), 0u);
    // The file has no header for "Comm" or "ETHNETA1"; loading the deeper key made its parents as
    // well.
    EXPECT_EQ(*m_registry.ListSubkeys(kMachine, L"Comm"), MultiString{L"ETHNETA1"});
}

// Loading is all or nothing. An error anywhere in the file gives a failed Status naming the place,
// and the tree in memory stays as it was, even if earlier lines were well formed.
TEST_F(RegistryTest, MalformedFileFailsWithItsLineAndKeepsTheTree) {
    struct Case {
        const char* label;
        std::string text;
        // Counted from 1, with blank and comment lines included.
        int line;
    };
    const Case cases[] = {
        {"value before key", "\"a\"=dword:1\n", 1},
        {"unknown root", "; c\n[HKEY_CLASSES_ROOT\\x]\n", 2},
        {"unclosed header", "[HKEY_CURRENT_USER\\x\n", 1},
        {"empty key name", "[HKEY_CURRENT_USER\\a\\\\b]\n", 1},
        {"trailing separator", "[HKEY_CURRENT_USER\\]\n", 1},
        {"control in key name", "[HKEY_CURRENT_USER\\a\x01]\n", 1},
        {"bad dword", "[HKEY_CURRENT_USER]\n\"a\"=dword:xyz\n", 2},
        {"long dword", "[HKEY_CURRENT_USER]\n\"a\"=dword:123456789\n", 2},
        {"unknown type", "[HKEY_CURRENT_USER]\n\"a\"=hex:00\n", 2},
        {"unquoted name", "[HKEY_CURRENT_USER]\na=\"x\"\n", 2},
        {"missing equals", "[HKEY_CURRENT_USER]\n\"a\" \"x\"\n", 2},
        {"unterminated text", "[HKEY_CURRENT_USER]\n\n\"a\"=\"x\n\"\n", 3},
        {"unknown escape", "[HKEY_CURRENT_USER]\n\"a\"=\"\\q\"\n", 2},
        {"bad code point", "[HKEY_CURRENT_USER]\n\"a\"=\"\\u{}\"\n", 2},
        {"unclosed code point", "[HKEY_CURRENT_USER]\n\"a\"=\"\\u{41\"\n", 2},
        {"trailing text", "[HKEY_CURRENT_USER]\n\"a\"=\"x\" y\n", 2},
        {"missing comma", "[HKEY_CURRENT_USER]\n\"a\"=multi:\"x\" \"y\"\n", 2},
        {"dangling comma", "[HKEY_CURRENT_USER]\n\"a\"=multi:\"x\",\n", 2},
        {"twice",
         "[HKEY_CURRENT_USER\\k]\n\"Name\"=dword:1\n[HKEY_CURRENT_USER\\K]\n\"NAME\"=\"\"\n", 4},
    };
    // Set in memory and not saved, so the value can only still be there later if the failed loads
    // left the tree alone.
    ASSERT_TRUE(m_registry.SetString(kUser, L"Kept", L"Value", L"before"));
    const std::string before = m_registry.ToText();
    for (const Case& c : cases) {
        PutFile(m_file, c.text);
        Status status = m_registry.Load();
        ASSERT_FALSE(status.ok()) << c.label;
        EXPECT_THAT(status.error().message,
                    HasSubstr("registry.txt:" + std::to_string(c.line) + ": "))
            << c.label;
        EXPECT_EQ(m_registry.ToText(), before) << c.label;
    }
}

// Load replaces the tree and does not merge into it, so a value that was never saved is gone after
// loading from a path without a file. That case counts as success.
TEST_F(RegistryTest, MissingFileIsAnEmptyRegistry) {
    ASSERT_TRUE(m_registry.SetDword(kUser, L"k", L"v", 1));
    ASSERT_TRUE(m_registry.Load());
    EXPECT_FALSE(m_registry.KeyExists(kUser, L"k"));
    EXPECT_THAT(*m_registry.ListSubkeys(kUser, L""), IsEmpty());

    // A folder in place of the file is a real read error and is passed on, so it can't be mistaken
    // for an empty registry.
    Registry unreadable(m_dir.Path());
    EXPECT_EQ(unreadable.Load().error().code, EISDIR);
}

// The rename is the step that puts the new text in place. When it fails, the file must still hold
// the complete earlier text, and the store must remember that it has unsaved changes.
TEST_F(RegistryTest, FailedSaveLeavesTheOldFile) {
    ASSERT_TRUE(m_registry.SetDword(kUser, L"k", L"v", 1));
    ASSERT_TRUE(m_registry.Save());
    const std::string saved = Content(m_file);
    ASSERT_TRUE(m_registry.SetDword(kUser, L"k", L"v", 2));
    {
        // The inner braces limit the fault to this one Save; the next one has to succeed.
        FileFaultScope fault(FileStep::Rename, EROFS);
        EXPECT_EQ(m_registry.Save().error().code, EROFS);
    }
    EXPECT_EQ(Content(m_file), saved);
    // The change is still to be saved.
    ASSERT_TRUE(m_registry.Save());
    Registry loaded(m_file);
    ASSERT_TRUE(loaded.Load());
    // If the failed Save had marked the store as saved, the next one would have skipped writing
    // and 1 would be read here.
    EXPECT_EQ(loaded.GetDword(kUser, L"k", L"v"), 2u);
}

// The file's inode: every rewrite puts a new file in place of the old one.
ino_t Inode(const std::filesystem::path& file) {
    // The word struct is needed because the function stat hides the type of the same name.
    struct stat st {};
    // A failed stat gives 0, so a file that is missing before or after a step compares as
    // different from one that is there.
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Save must leave the file alone when the contents are unchanged, whichever call was made in
// between.
TEST_F(RegistryTest, SaveWritesOnlyWhenAKeyOrValueChanged) {
    struct Case {
        const char* label;
        std::function<void(Registry&)> step;
        bool changes;
    };
    // The cases run in this order on one store and build on each other: "new key" adds below the
    // key that "new value" made, "deleted value" removes that value, and "deleted key" takes the
    // key with everything below it. "Same dword" relies on the seeded 1. Moving a case can change
    // its expected result.
    const Case cases[] = {
        {"same dword", [](Registry& r) { (void)r.SetDword(kMachine, kTcpIp, L"EnableDHCP", 1); },
         false},
        {"same text under another spelling of its name",
         [](Registry& r) { (void)r.SetString(kMachine, L"PLATFORM", L"boardname", L"NetDCU14"); },
         false},
        {"same multi-string",
         [](Registry& r) {
             (void)r.SetMultiString(kMachine, kTcpIp, L"IpAddress", {L"192.168.1.100"});
         },
         false},
        {"existing key", [](Registry& r) { (void)r.CreateKey(kMachine, L"Comm\\ETHNETA1"); },
         false},
        {"seeding again", [](Registry& r) { r.SeedBoardDefaults(); }, false},
        {"loading again", [](Registry& r) { (void)r.Load(); }, false},
        {"refused deletions",
         [](Registry& r) {
             (void)r.DeleteValue(kMachine, kTcpIp, L"Missing");
             (void)r.DeleteKey(kUser, L"Missing");
         },
         false},
        {"other dword", [](Registry& r) { (void)r.SetDword(kMachine, kTcpIp, L"EnableDHCP", 0); },
         true},
        {"other type",
         [](Registry& r) { (void)r.SetDword(kMachine, L"Platform", L"BoardName", 14); }, true},
        {"new value", [](Registry& r) { (void)r.SetDword(kUser, L"New", L"v", 0); }, true},
        {"new key", [](Registry& r) { (void)r.CreateKey(kUser, L"New\\Deeper"); }, true},
        {"deleted value", [](Registry& r) { (void)r.DeleteValue(kUser, L"New", L"v"); }, true},
        {"deleted key", [](Registry& r) { (void)r.DeleteKey(kUser, L"New"); }, true},
    };
    m_registry.SeedBoardDefaults();
    ASSERT_TRUE(m_registry.Save());
    for (const Case& c : cases) {
        const ino_t before = Inode(m_file);
        const std::string content = Content(m_file);
        c.step(m_registry);
        ASSERT_TRUE(m_registry.Save()) << c.label;
        // The content check alone would miss a rewrite with identical text. The old file still
        // exists while its replacement is written, so the two can't share an inode number and a
        // rewrite shows here.
        EXPECT_EQ(Inode(m_file) != before, c.changes) << c.label;
        EXPECT_EQ(Content(m_file) != content, c.changes) << c.label;
    }

    // Nothing to save in a new store, nor in one loaded from a missing file.
    Registry fresh(m_dir / "fresh.txt");
    ASSERT_TRUE(fresh.Save());
    ASSERT_TRUE(fresh.Load());
    ASSERT_TRUE(fresh.Save());
    EXPECT_FALSE(Exists(m_dir / "fresh.txt"));
}

TEST_F(RegistryTest, AFileEditedByHandIsNotRewrittenWithoutAChange) {
    const std::string edited =
        "\t[hkey_local_machine\\Platform]  \n"
        "\"BoardName\" = \"NetDCU14\"\r\n"
        "\"Count\"=dword:2A\n";
    PutFile(m_file, edited);
    ASSERT_TRUE(m_registry.Load());
    // The file's 2A is already 0x2A, or 42, so this is no change. Had the store rewritten the file
    // in its own format, the tab, the lower-case root and the mixed line ends would be lost.
    ASSERT_TRUE(m_registry.SetDword(kMachine, L"Platform", L"Count", 0x2A));
    ASSERT_TRUE(m_registry.Save());
    EXPECT_EQ(Content(m_file), edited);
}

// Once a value really changes, the file is written anew in the store's own format, but comments
// and blank lines travel with the key or value they precede.
TEST_F(RegistryTest, CommentsKeepTheirPlaceWhenAValueChanges) {
    PutFile(m_file,
            "; the board's registry\n"
            "\n"
            "# network\n"
            "[HKEY_LOCAL_MACHINE\\Comm\\ETHNETA1\\Parms\\TcpIp]\n"
            "; 1: the address comes from the network\n"
            "\"EnableDHCP\"=dword:00000001\n"
            "  ; fixed address\r\n"
            "\"IpAddress\"=multi:\"192.168.1.100\"\n"
            "\n"
            "; the board\n"
            "[HKEY_LOCAL_MACHINE\\Platform]\n"
            "\"BoardName\"=\"NetDCU14\"\n"
            "; the end\n");
    ASSERT_TRUE(m_registry.Load());
    ASSERT_TRUE(m_registry.SetDword(kMachine, kTcpIp, L"EnableDHCP", 0));
    // The comment directly above a deleted value goes with it, so "; fixed address" disappears.
    // The blank line and "; the board" after it belong to the next key and stay.
    ASSERT_TRUE(m_registry.DeleteValue(kMachine, kTcpIp, L"IpAddress"));
    // A new value goes behind the key's last value and before the closing comment, which stays at
    // the end.
    ASSERT_TRUE(m_registry.SetString(kMachine, L"Platform", L"Owner", L"lab"));
    ASSERT_TRUE(m_registry.Save());
    // The parent keys now get headers of their own. The comments that stood above the TcpIp header
    // come before the first of these, so they stay on top of the whole group.
    EXPECT_EQ(Content(m_file),
              "; the board's registry\n"
              "\n"
              "# network\n"
              "[HKEY_LOCAL_MACHINE\\Comm]\n"
              "[HKEY_LOCAL_MACHINE\\Comm\\ETHNETA1]\n"
              "[HKEY_LOCAL_MACHINE\\Comm\\ETHNETA1\\Parms]\n"
              "[HKEY_LOCAL_MACHINE\\Comm\\ETHNETA1\\Parms\\TcpIp]\n"
              "; 1: the address comes from the network\n"
              "\"EnableDHCP\"=dword:00000000\n"
              "\n"
              "; the board\n"
              "[HKEY_LOCAL_MACHINE\\Platform]\n"
              "\"BoardName\"=\"NetDCU14\"\n"
              "\"Owner\"=\"lab\"\n"
              "; the end\n");
}

TEST_F(RegistryTest, MemoryOnlyRegistryNeverTouchesTheDisk) {
    // The inner braces are needed: with parentheses outside as well, the line would declare a
    // function instead of a store.
    Registry memory{std::filesystem::path()};
    ASSERT_TRUE(memory.SetDword(kUser, L"k", L"v", 1));
    ASSERT_TRUE(memory.Save());
    // Without a path, Load leaves the tree alone. A store with a path to a missing file is emptied
    // instead.
    ASSERT_TRUE(memory.Load());
    EXPECT_EQ(memory.GetDword(kUser, L"k", L"v"), 1u);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirSpelling) {
    ASSERT_TRUE(m_registry.SetString(kMachine, L"Comm\\Ethnet", L"Name", L"first"));
    EXPECT_EQ(m_registry.GetString(kMachine, L"COMM\\ETHNET", L"NAME"), L"first");
    EXPECT_TRUE(m_registry.KeyExists(kMachine, L"comm\\ethnet"));
    EXPECT_FALSE(m_registry.KeyExists(kUser, L"Comm")) << "the roots are separate trees";

    // Finds the existing value despite the other spelling and replaces its text by a number. The
    // names listed below are still the ones first used to create key and value.
    ASSERT_TRUE(m_registry.SetDword(kMachine, L"COMM\\ethnet", L"nAmE", 7));
    EXPECT_EQ(m_registry.GetDword(kMachine, L"Comm\\Ethnet", L"Name"), 7u);
    EXPECT_EQ(m_registry.GetString(kMachine, L"Comm\\Ethnet", L"Name"), std::nullopt)
        << "setting another type replaces the value";
    EXPECT_EQ(*m_registry.ListSubkeys(kMachine, L""), MultiString{L"Comm"});
    EXPECT_EQ(*m_registry.ListSubkeys(kMachine, L"comm"), MultiString{L"Ethnet"});
    EXPECT_EQ(*m_registry.ListValues(kMachine, L"comm\\ethnet"), MultiString{L"Name"});

    // U+03A3 and U+03C2 both fold to U+03C3. Plain lower-casing would leave U+03C2 as it is, and
    // the lookup would miss.
    ASSERT_TRUE(m_registry.SetDword(kMachine, L"Comm\\Ethnet", L"\x3A3", 1));
    EXPECT_EQ(m_registry.GetDword(kMachine, L"Comm\\Ethnet", L"\x3C2"), 1u)
        << "final sigma folds like sigma";
}

// Typed getters don't convert. A missing key, a missing value, another root and another type all
// give the same empty result, so a caller that must tell them apart needs a further call.
TEST_F(RegistryTest, GettersGiveNothingForMissingOrOtherTypes) {
    ASSERT_TRUE(m_registry.SetDword(kMachine, L"K", L"Dword", 1));
    ASSERT_TRUE(m_registry.SetString(kMachine, L"K", L"String", L"s"));
    ASSERT_TRUE(m_registry.SetMultiString(kMachine, L"K", L"Multi", {L"m"}));

    EXPECT_EQ(m_registry.Get(kMachine, L"K", L"Dword"), RegValue(uint32_t{1}));
    EXPECT_EQ(m_registry.Get(kMachine, L"K", L"Multi"), RegValue(MultiString{L"m"}));
    EXPECT_EQ(m_registry.GetDword(kMachine, L"K", L"String"), std::nullopt);
    EXPECT_EQ(m_registry.GetString(kMachine, L"K", L"Multi"), std::nullopt);
    EXPECT_EQ(m_registry.GetMultiString(kMachine, L"K", L"Dword"), std::nullopt);
    EXPECT_EQ(m_registry.Get(kMachine, L"K", L"Missing"), std::nullopt);
    EXPECT_EQ(m_registry.Get(kMachine, L"Missing", L"Dword"), std::nullopt);
    EXPECT_EQ(m_registry.Get(kUser, L"K", L"Dword"), std::nullopt);
}

// Calls that return a status or result report EINVAL for such a path, while KeyExists and GetDword
// can only answer "no" or "nothing". A tab counts as a control character.
TEST_F(RegistryTest, MalformedKeyPathsAreRefused) {
    for (std::wstring_view key :
         {L"\\Leading", L"Trailing\\", L"Double\\\\Backslash", L"Control\x01", L"Tab\tName"}) {
        EXPECT_EQ(m_registry.CreateKey(kUser, key).error().code, EINVAL) << std::wstring(key);
        EXPECT_EQ(m_registry.SetDword(kUser, key, L"v", 1).error().code, EINVAL);
        EXPECT_EQ(m_registry.ListValues(kUser, key).error().code, EINVAL);
        EXPECT_FALSE(m_registry.KeyExists(kUser, key));
        EXPECT_EQ(m_registry.GetDword(kUser, key, L"v"), std::nullopt);
    }
    // The path has to be checked before the first key is made; otherwise "Double" could be left
    // behind by the refused "Double\\Backslash".
    EXPECT_THAT(*m_registry.ListSubkeys(kUser, L""), IsEmpty());
}

TEST_F(RegistryTest, DeletingKeysAndValues) {
    ASSERT_TRUE(m_registry.SetDword(kMachine, L"A\\B\\C", L"v", 1));
    ASSERT_TRUE(m_registry.SetDword(kMachine, L"A\\Other", L"v", 2));
    ASSERT_TRUE(m_registry.SetDword(kMachine, L"A", L"keep", 3));
    ASSERT_TRUE(m_registry.SetDword(kMachine, L"A", L"drop", 4));

    // Deleting a key takes its whole subtree, with no need to empty it first. The sibling "Other"
    // stays.
    ASSERT_TRUE(m_registry.DeleteKey(kMachine, L"a\\b"));
    EXPECT_FALSE(m_registry.KeyExists(kMachine, L"A\\B\\C"));
    EXPECT_FALSE(m_registry.KeyExists(kMachine, L"A\\B"));
    EXPECT_EQ(*m_registry.ListSubkeys(kMachine, L"A"), MultiString{L"Other"});
    EXPECT_EQ(m_registry.DeleteKey(kMachine, L"A\\B").error().code, ENOENT);
    EXPECT_EQ(m_registry.DeleteKey(kMachine, L"Missing\\B").error().code, ENOENT);
    // A root can't be deleted. This is an invalid argument, not a missing key, hence another code
    // than above.
    EXPECT_EQ(m_registry.DeleteKey(kMachine, L"").error().code, EINVAL);

    ASSERT_TRUE(m_registry.DeleteValue(kMachine, L"A", L"DROP"));
    EXPECT_EQ(*m_registry.ListValues(kMachine, L"A"), MultiString{L"keep"});
    EXPECT_EQ(m_registry.DeleteValue(kMachine, L"A", L"drop").error().code, ENOENT);
    EXPECT_EQ(m_registry.DeleteValue(kMachine, L"Missing", L"x").error().code, ENOENT);
    // Listing below a missing key is an error, unlike the empty list that an existing key without
    // subkeys gives.
    EXPECT_EQ(m_registry.ListSubkeys(kMachine, L"Missing").error().code, ENOENT);
}

// Other tests here build on these defaults, among them the ones for saving and for the scope, so a
// changed default has to be followed there too.
TEST_F(RegistryTest, SeedingCreatesTheBoardValues) {
    m_registry.SeedBoardDefaults();
    EXPECT_EQ(m_registry.GetString(kMachine, L"Platform", L"BoardName"), L"NetDCU14");
    EXPECT_EQ(m_registry.GetDword(kMachine, kTcpIp, L"EnableDHCP"), 1u);
    EXPECT_EQ(m_registry.GetMultiString(kMachine, kTcpIp, L"IpAddress"),
              MultiString{L"192.168.1.100"});
    EXPECT_EQ(m_registry.GetMultiString(kMachine, kTcpIp, L"SubnetMask"),
              MultiString{L"255.255.255.0"});
    EXPECT_EQ(m_registry.GetMultiString(kMachine, kTcpIp, L"DefaultGateway"),
              MultiString{L"192.168.1.1"});
}

TEST_F(RegistryTest, SeedingKeepsExistingValues) {
    ASSERT_TRUE(m_registry.SetString(kMachine, L"PLATFORM", L"boardname", L"Other"));
    // A value of the wrong type still counts as present, so seeding doesn't put the default number
    // in its place.
    ASSERT_TRUE(m_registry.SetString(kMachine, kTcpIp, L"EnableDHCP", L"not a dword"));
    ASSERT_TRUE(m_registry.SetMultiString(kMachine, kTcpIp, L"IpAddress", {L"10.1.2.3"}));
    m_registry.SeedBoardDefaults();
    EXPECT_EQ(m_registry.GetString(kMachine, L"Platform", L"BoardName"), L"Other");
    EXPECT_EQ(m_registry.GetString(kMachine, kTcpIp, L"EnableDHCP"), L"not a dword");
    EXPECT_EQ(m_registry.GetMultiString(kMachine, kTcpIp, L"IpAddress"), MultiString{L"10.1.2.3"});
    // Seeding works value by value: the key existed with some values already, and the missing mask
    // is still added.
    EXPECT_EQ(m_registry.GetMultiString(kMachine, kTcpIp, L"SubnetMask"),
              MultiString{L"255.255.255.0"});
    EXPECT_EQ(*m_registry.ListValues(kMachine, L"Platform"), MultiString{L"boardname"});
}

TEST_F(RegistryTest, ScopeInstallsTheProgramsStoreAndRestoresTheSeededOne) {
    Registry& seeded = TheRegistry();
    EXPECT_EQ(seeded.GetString(kMachine, L"Platform", L"BoardName"), L"NetDCU14");
    EXPECT_EQ(seeded.GetDword(kMachine, kTcpIp, L"EnableDHCP"), 1u);
    {
        RegistryScope outer(m_registry);
        EXPECT_EQ(&TheRegistry(), &m_registry);
        // Declared before its scope so that it outlives it. Scopes nest like a stack: leaving the
        // inner one brings back m_registry, not the seeded store.
        Registry inner{std::filesystem::path()};
        {
            RegistryScope scope(inner);
            EXPECT_EQ(&TheRegistry(), &inner);
        }
        EXPECT_EQ(&TheRegistry(), &m_registry);
    }
    EXPECT_EQ(&TheRegistry(), &seeded);
    // Installing a store and removing it again writes nothing to disk.
    EXPECT_FALSE(Exists(m_file));
}

TEST_F(RegistryTest, ConcurrentUseKeepsEveryValue) {
    constexpr int kThreads = 4;
    constexpr int kValues = 200;
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        // The loop counter is captured by value, since it changes while the threads run. Each
        // thread writes under a key of its own, so it can expect to read back its own number
        // whatever the others do.
        threads.emplace_back([this, t] {
            const std::wstring key = L"Threads\\T" + std::to_wstring(t);
            for (int i = 0; i < kValues; ++i) {
                EXPECT_TRUE(m_registry.SetDword(kUser, key, std::to_wstring(i), i));
                EXPECT_EQ(m_registry.GetDword(kUser, key, std::to_wstring(i)), i);
                (void)m_registry.ListSubkeys(kUser, L"Threads");
                // Saves at 0, 50, 100 and 150 in each thread, so files are written while other
                // threads may be changing the tree.
                if (i % 50 == 0) {
                    EXPECT_TRUE(m_registry.Save());
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Needed after the joins, because the last save inside the loops may have run before the final
    // values were set.
    ASSERT_TRUE(m_registry.Save());
    Registry loaded(m_file);
    ASSERT_TRUE(loaded.Load());
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(loaded.ListValues(kUser, L"Threads\\T" + std::to_wstring(t))->size(),
                  static_cast<size_t>(kValues));
    }
}

}  // namespace
}  // namespace plat
