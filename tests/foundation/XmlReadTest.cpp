/*
 * Checks the readers that take attributes, children and text out of an XML document and turn them
 * into numbers, times, strings and flags. The fixture creates the global document, loads kDocument
 * into it and keeps the top element and its Values child for the tests, then releases the global
 * so that the next test can create its own. Table tests put a known old value into the variable
 * before each read, which tells a parsed value, a default and an untouched variable apart. The
 * tests outside the fixture cover null nodes, names, the life of the global document, nesting
 * depth and loading from a file.
 */
#include "foundation/XmlRead.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/DateTimeText.h"
#include "foundation/NoValue.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "testkit/TempFolder.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace {

// Each attribute of Values is an input case that the tables below look up by name. The List
// element is written without white space between its children on purpose to the count:
// ChildListsAndItems expects exactly four nodes, the text among them. Created and date hold the
// same text, so both must read as the same time.
constexpr std::string_view kDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- written by an older instrument -->
<Test Created="2018-11-16 10:12:44">
  <Values i="12" blank="" spaced=" 12 " word="70000" neg="-1" text="abc" f="1.5e3"
          fneg=" -0.25" date="2018-11-16 10:12:44" day="2018-11-16" bad="2018-13-01"
          t1="True" t2="t" t3="TRUE" f1="False" f2="f" o1="1" o2="0" o3="yes"/>
  <Winding Index="2" Value="7" Avail="T" Act="F"/>
  <Current Index="1" Value="1.25" Act="t"/>
  <Notes>first <b>bold</b>, <![CDATA[<raw>]]> last</Notes>
  <List><A00 x="0"/><A01 x="1"/>text<A02 x="2"/></List>
</Test>)";

// One import: the document of kDocument open, its top element at hand.
class XmlReadTest : public ::testing::Test {
protected:
    // XmlInit comes first because it creates the g_pXmlDoc that the next line uses. A fatal
    // failure here makes GoogleTest skip the test body, so the tests can rely on both nodes being
    // set.
    void SetUp() override {
        ASSERT_TRUE(XmlInit());
        ASSERT_TRUE(g_pXmlDoc->LoadBytes(kDocument));
        m_top = g_pXmlDoc->GetDocumentElement();
        ASSERT_EQ(m_top.GetName(), L"Test");
        XmlGetOrCreateChild(m_top, L"Values", m_values);
    }
    // GoogleTest calls this even when SetUp failed. Without it the next XmlInit would find a
    // document still open and return false, as OneDocumentAtATime shows.
    void TearDown() override { XmlUninit(); }

    XmlNode m_top;
    XmlNode m_values;
};

// A table row: the attribute to read, how a missing value is treated, and the variable's content
// after the read.
template <class T>
struct XmlReadReadCase {
    std::wstring_view attribute;
    // Matters only when there is no value to read: Yes leaves the variable as it was, No writes
    // the default of its type.
    XmlKeep keep;
    T expected;
};

// The content of the variable before a read. It matches no number in kDocument, so finding it
// afterwards means that nothing was written.
constexpr int kOldInt = 99;

TEST_F(XmlReadTest, IntAttributes) {
    // Parsing stops at the first character that does not belong to an integer: "1.5e3" gives 1 and
    // "abc" gives 0. That 0 is a result, so it replaces the old value even with XmlKeep::Yes. An
    // empty attribute counts as missing here and gives NO_VALUE_INT or keeps 99.
    const std::vector<XmlReadReadCase<int>> cases = {
        {L"i", XmlKeep::No, 12},
        {L"i", XmlKeep::Yes, 12},
        {L"spaced", XmlKeep::No, 12},
        {L"neg", XmlKeep::No, -1},
        {L"word", XmlKeep::No, 70000},
        {L"f", XmlKeep::No, 1},
        {L"text", XmlKeep::No, 0},
        {L"text", XmlKeep::Yes, 0},
        {L"blank", XmlKeep::No, NO_VALUE_INT},
        {L"blank", XmlKeep::Yes, kOldInt},
        {L"missing", XmlKeep::No, NO_VALUE_INT},
        {L"missing", XmlKeep::Yes, kOldInt},
    };
    for (const auto& c : cases) {
        int value = kOldInt;
        XmlGetAttrInt(m_values, c.attribute, value, c.keep);
        EXPECT_EQ(value, c.expected) << std::wstring(c.attribute);
        // The Keep function must agree with the general one called with XmlKeep::Yes, so these
        // rows run through both.
        if (c.keep == XmlKeep::Yes) {
            int kept = kOldInt;
            XmlGetAttrIntKeep(m_values, c.attribute, kept);
            EXPECT_EQ(kept, c.expected) << std::wstring(c.attribute);
        }
    }
}

TEST_F(XmlReadTest, WordAttributes) {
    // Values outside 16 bits are cut, not rejected or clamped: 70000 - 65536 = 4464, and -1
    // becomes 0xFFFF. Blank and missing follow the same rule as for ints.
    const std::vector<XmlReadReadCase<uint16_t>> cases = {
        {L"i", XmlKeep::No, 12},        {L"word", XmlKeep::No, 4464},  // the low 16 bits of 70000
        {L"neg", XmlKeep::No, 0xFFFF},  {L"blank", XmlKeep::No, NO_VALUE_WORD},
        {L"blank", XmlKeep::Yes, 99},   {L"missing", XmlKeep::No, NO_VALUE_WORD},
        {L"missing", XmlKeep::Yes, 99},
    };
    for (const auto& c : cases) {
        uint16_t value = 99;
        XmlGetAttrWord(m_values, c.attribute, value, c.keep);
        EXPECT_EQ(value, c.expected) << std::wstring(c.attribute);
        if (c.keep == XmlKeep::Yes) {
            uint16_t kept = 99;
            XmlGetAttrWordKeep(m_values, c.attribute, kept);
            EXPECT_EQ(kept, c.expected) << std::wstring(c.attribute);
        }
    }
}

TEST_F(XmlReadTest, FloatAttributes) {
    // The exponent counts here, so "1.5e3" is 1500 where the int reader gives 1, and the leading
    // space of " -0.25" is skipped. The expected numbers have exact binary forms, which is why
    // plain equality works.
    const std::vector<XmlReadReadCase<float>> cases = {
        {L"f", XmlKeep::No, 1500.0f},
        {L"fneg", XmlKeep::No, -0.25f},
        {L"i", XmlKeep::No, 12.0f},
        {L"text", XmlKeep::No, 0.0f},
        {L"blank", XmlKeep::No, NO_VALUE_FLOAT},
        {L"blank", XmlKeep::Yes, 9.5f},
        {L"missing", XmlKeep::No, NO_VALUE_FLOAT},
        {L"missing", XmlKeep::Yes, 9.5f},
    };
    for (const auto& c : cases) {
        float value = 9.5f;
        XmlGetAttrFloat(m_values, c.attribute, value, c.keep);
        EXPECT_EQ(value, c.expected) << std::wstring(c.attribute);
        if (c.keep == XmlKeep::Yes) {
            float kept = 9.5f;
            XmlGetAttrFloatKeep(m_values, c.attribute, kept);
            EXPECT_EQ(kept, c.expected) << std::wstring(c.attribute);
        }
    }
}

TEST_F(XmlReadTest, DateTimeAttributes) {
    const int64_t created = ParseDateTime(L"2018-11-16 10:12:44");
    // 0 is also what an unreadable date gives. If the reference time were 0, the rows that expect
    // it could pass without any date having been parsed.
    ASSERT_NE(created, 0);
    // Month 13 makes "bad" unreadable, yet the attribute is present, so 0 is written even with
    // XmlKeep::Yes. Only blank and missing keep the 77.
    const std::vector<XmlReadReadCase<int64_t>> cases = {
        {L"date", XmlKeep::No, created}, {L"day", XmlKeep::No, ParseDateTime(L"2018-11-16")},
        {L"bad", XmlKeep::No, 0},        {L"bad", XmlKeep::Yes, 0},
        {L"blank", XmlKeep::No, 0},      {L"blank", XmlKeep::Yes, 77},
        {L"missing", XmlKeep::No, 0},    {L"missing", XmlKeep::Yes, 77},
    };
    for (const auto& c : cases) {
        int64_t value = 77;
        XmlGetAttrDateTime(m_values, c.attribute, value, c.keep);
        EXPECT_EQ(value, c.expected) << std::wstring(c.attribute);
    }
    int64_t value = 0;
    // Reads from the top element instead of Values, starting at 0, so a read that wrote nothing
    // would fail the comparison.
    XmlGetAttrDateTime(m_top, L"Created", value, XmlKeep::No);
    EXPECT_EQ(value, created);
}

TEST_F(XmlReadTest, TextAttributes) {
    // Text is taken as it stands, with the spaces around 12 kept, while the int reader skips them.
    const std::vector<XmlReadReadCase<std::wstring>> cases = {
        {L"spaced", XmlKeep::No, L" 12 "},
        {L"spaced", XmlKeep::Yes, L" 12 "},
        {L"blank", XmlKeep::No, L""},
        // A present attribute counts even when empty: only a missing one keeps the text.
        {L"blank", XmlKeep::Yes, L""},
        {L"missing", XmlKeep::No, L""},
        {L"missing", XmlKeep::Yes, L"old"},
    };
    for (const auto& c : cases) {
        std::wstring value = L"old";
        XmlGetAttr(m_values, c.attribute, value, c.keep);
        EXPECT_EQ(value, c.expected) << std::wstring(c.attribute);
    }
    // An empty attribute is still present. The number readers treat it like a missing one, the
    // text reader does not.
    EXPECT_TRUE(XmlHasAttribute(m_values, L"blank"));
    EXPECT_FALSE(XmlHasAttribute(m_values, L"missing"));
}

TEST_F(XmlReadTest, FlagsReadTOrFAndKeepTheRest) {
    // A row gives the flag's result for both starting values. Equal results mean that the text
    // decided; results equal to the start mean that the flag was left alone, as for "1", "0" and
    // "yes".
    struct FlagCase {
        std::wstring_view attribute;
        bool fromFalse;
        bool fromTrue;
    };
    const std::vector<FlagCase> cases = {
        {L"t1", true, true},       {L"t2", true, true},   {L"t3", true, true},
        {L"f1", false, false},     {L"f2", false, false}, {L"o1", false, true},
        {L"o2", false, true},      {L"o3", false, true},  {L"blank", false, true},
        {L"missing", false, true},
    };
    for (const FlagCase& c : cases) {
        for (const bool initial : {false, true}) {
            const bool expected = initial ? c.fromTrue : c.fromFalse;
            bool flag = initial;
            XmlGetAttrBool(m_values, c.attribute, flag);
            EXPECT_EQ(flag, expected) << std::wstring(c.attribute) << " from " << initial;
            // The flag is reset because the first call may have changed it. Both functions are
            // expected to behave alike, since even the plain one keeps the flag when it can't read
            // it.
            flag = initial;
            XmlGetAttrBoolKeep(m_values, c.attribute, flag);
            EXPECT_EQ(flag, expected) << std::wstring(c.attribute) << " from " << initial;
        }
    }
}

TEST(XmlParseBoolTest, FirstCharacterOnly) {
    // 1 and 0 stand for a flag set to true or false, -1 for a flag left alone. Only the first
    // character is looked at and spaces are not skipped, so "false!" is false while " T" changes
    // nothing.
    const std::vector<std::pair<std::wstring_view, int>> cases = {
        {L"T", 1}, {L"t", 1},   {L"Tx", 1}, {L"F", 0},  {L"f", 0},    {L"false!", 0},
        {L"", -1}, {L" T", -1}, {L"1", -1}, {L"0", -1}, {L"yes", -1},
    };
    for (const auto& [text, result] : cases) {
        for (const bool initial : {false, true}) {
            bool flag = initial;
            XmlParseBool(text, flag);
            EXPECT_EQ(flag, result < 0 ? initial : result == 1) << std::wstring(text);
        }
    }
}

TEST(XmlNameTest, IndexAndTsNames) {
    // The number is padded with zeros to a width of two that includes the sign, so 5 gives A05 and
    // -1 gives A-1. Longer numbers are not cut.
    const std::vector<std::pair<int, std::wstring_view>> indexNames = {
        {0, L"A00"}, {5, L"A05"}, {12, L"A12"}, {123, L"A123"}, {-1, L"A-1"}};
    for (const auto& [i, expected] : indexNames) {
        std::wstring name;
        XmlMakeIndexName(name, i);
        EXPECT_EQ(name, expected);
    }
    std::wstring name;
    XmlMakeTsName(name, 1, 3);
    EXPECT_EQ(name, L"TS13");
    XmlMakeTsName(name, 0, 0);
    EXPECT_EQ(name, L"TS00");
    // The two numbers are combined as 10 * first + second, not written one after the other: 3 * 10
    // + 12 = 42, where joined digits would read 312.
    XmlMakeTsName(name, 3, 12);
    EXPECT_EQ(name, L"TS42");
}

TEST_F(XmlReadTest, ShorthandsOfTheOldAttributeNames) {
    XmlNode winding;
    XmlGetOrCreateChild(m_top, L"Winding", winding);
    // Each variable starts at a value other than the expected one, so a shorthand that did nothing
    // would be noticed.
    int index = 0;
    int value = 0;
    bool avail = false;
    bool act = true;
    XmlGetIndex(winding, index);
    XmlGetValue(winding, value);
    XmlGetAvail(winding, avail);
    XmlGetAct(winding, act);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(avail);
    EXPECT_FALSE(act);

    uint16_t childIndex = 0;
    float current = 0.0f;
    bool childAct = false;
    int childValue = 0;
    // The child forms take the parent and look up the named child themselves.
    XmlGetChildIndex(m_top, L"Current", childIndex);
    XmlGetChildValueFloat(m_top, L"Current", current);
    XmlGetChildAct(m_top, L"Current", childAct);
    XmlGetChildValueInt(m_top, L"Winding", childValue);
    EXPECT_EQ(childIndex, 1);
    EXPECT_EQ(current, 1.25f);
    EXPECT_TRUE(childAct);
    EXPECT_EQ(childValue, 7);

    // Values has no Index attribute. The 2 read earlier is overwritten with the default, so this
    // shorthand does not keep old values.
    XmlGetIndex(m_values, index);
    EXPECT_EQ(index, NO_VALUE_INT);
}

TEST_F(XmlReadTest, MissingChildIsCreatedEmptyAndFoundAgain) {
    EXPECT_FALSE(XmlHasChild(m_top, L"Missing"));
    // Reading through a child that does not exist adds it to the document. The second pass must
    // find that child again instead of adding another, which the count below proves.
    for (int call = 0; call < 2; ++call) {
        int value = 5;
        XmlGetChildValueInt(m_top, L"Missing", value);
        EXPECT_EQ(value, NO_VALUE_INT);
        EXPECT_TRUE(XmlHasChild(m_top, L"Missing"));
    }
    // The list is fetched after both reads, and the names are counted because XmlHasChild can't
    // tell one child from two.
    XmlNodeList list;
    int count = 0;
    ASSERT_TRUE(XmlGetChildNodes(m_top, list, count));
    int missing = 0;
    for (int i = 0; i < count; ++i) {
        XmlNode child;
        ASSERT_TRUE(XmlGetListItem(list, child, i));
        missing += child.GetName() == L"Missing" ? 1 : 0;
    }
    EXPECT_EQ(missing, 1);

    uint16_t word = 1;
    float number = 1.0f;
    bool flag = true;
    std::wstring text = L"old";
    // This first read creates Other, and the next three use it. Its attribute x is missing, so
    // word, number and text get their defaults, while the flag stays true because flags have no
    // default.
    XmlGetChildAttrWord(m_top, L"Other", L"x", word);
    XmlGetChildAttrFloat(m_top, L"Other", L"x", number);
    XmlGetChildAttrBool(m_top, L"Other", L"x", flag);
    XmlGetChildAttr(m_top, L"Other", L"x", text);
    EXPECT_EQ(word, NO_VALUE_WORD);
    EXPECT_EQ(number, NO_VALUE_FLOAT);
    EXPECT_TRUE(flag);
    EXPECT_EQ(text, L"");
}

TEST_F(XmlReadTest, ChildListsAndItems) {
    XmlNode list;
    XmlGetOrCreateChild(m_top, L"List", list);
    XmlNodeList children;
    int count = 0;
    ASSERT_TRUE(XmlGetChildNodes(list, children, count));
    // Text between elements counts as a node of its own: A00, A01, the text, A02.
    ASSERT_EQ(count, 4);
    std::vector<std::wstring> names;
    std::vector<int> xs;
    for (int i = 0; i < count; ++i) {
        XmlNode item;
        ASSERT_TRUE(XmlGetListItem(children, item, i));
        names.push_back(item.GetName());
        // -7 is neither in the document nor expected, so a read that left x alone would show up.
        int x = -7;
        XmlGetAttrInt(item, L"x", x, XmlKeep::No);
        xs.push_back(x);
    }
    // The text node sits at index 2 with an empty name, and having no attributes it reads as
    // NO_VALUE_INT. Callers that walk such a list must expect these entries.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"A00", L"A01", L"", L"A02"}));
    EXPECT_EQ(xs, (std::vector<int>{0, 1, NO_VALUE_INT, 2}));

    // Covers both sides of the valid range 0 to 3, with 4 as the first index past the end. The
    // item starts as a real node to show that a failed call sets it to null.
    for (const int index : {-1, 4, 1000}) {
        XmlNode item = list;
        EXPECT_FALSE(XmlGetListItem(children, item, index));
        EXPECT_TRUE(item.IsNull());
    }
}

TEST_F(XmlReadTest, TextOfANodeAndItsDescendants) {
    std::wstring text;
    XmlGetChildText(m_top, L"Notes", text);
    // Pieces are joined in document order: the text inside b is included without its tags, and the
    // CDATA content comes through literally, angle brackets too.
    EXPECT_EQ(text, L"first bold, <raw> last");
    XmlGetChildText(m_top, L"Winding", text);
    // Winding holds no text, so the string left from Notes must be emptied.
    EXPECT_EQ(text, L"");
    XmlNode list;
    XmlGetOrCreateChild(m_top, L"List", list);
    XmlGetText(list, text);
    EXPECT_EQ(text, L"text");
}

TEST(XmlNullNodeTest, ReadersGiveDefaultsForNoNode) {
    const XmlNode none;
    XmlNode child = XmlNode();
    // With no parent there is nothing to attach a new child to, so the child stays null instead of
    // being created.
    XmlGetOrCreateChild(none, L"A", child);
    EXPECT_TRUE(child.IsNull());
    EXPECT_FALSE(XmlHasChild(none, L"A"));
    int value = 3;
    XmlGetAttrInt(none, L"A", value, XmlKeep::No);
    EXPECT_EQ(value, NO_VALUE_INT);
    XmlGetChildValueInt(none, L"A", value);
    EXPECT_EQ(value, NO_VALUE_INT);
    std::wstring text = L"x";
    XmlGetText(none, text);
    EXPECT_EQ(text, L"");
    XmlNodeList list;
    // Starts at 9 to show that a failed call still sets the count to 0, which lets a loop over it
    // end at once.
    int count = 9;
    EXPECT_FALSE(XmlGetChildNodes(none, list, count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(none.GetName(), L"");
}

TEST(XmlInitTest, OneDocumentAtATime) {
    ASSERT_TRUE(XmlInit());
    ASSERT_NE(g_pXmlDoc, nullptr);
    EXPECT_TRUE(g_pXmlDoc->GetDocumentElement().IsNull());
    XmlDocument* first = g_pXmlDoc.get();
    // A second XmlInit is refused and the open document stays the same object, so nodes taken from
    // it are not cut off.
    EXPECT_FALSE(XmlInit());
    EXPECT_EQ(g_pXmlDoc.get(), first);
    XmlUninit();
    EXPECT_EQ(g_pXmlDoc, nullptr);
    // Releasing twice is allowed and does not block the next XmlInit. The last XmlUninit of this
    // test leaves the global empty for the fixture tests.
    XmlUninit();
    EXPECT_TRUE(XmlInit());
    XmlUninit();
}

// Builds depth elements inside each other: Nested(2) is "<a><a></a></a>".
std::string Nested(int depth) {
    std::string bytes;
    for (int i = 0; i < depth; ++i) {
        bytes += "<a>";
    }
    for (int i = 0; i < depth; ++i) {
        bytes += "</a>";
    }
    return bytes;
}

TEST(XmlImportDocumentTest, NestingIsLimitedToTheImportDepth) {
    XmlDocument document;
    EXPECT_TRUE(document.LoadBytes(Nested(kXmlMaxDepth)));
    // One level past the limit fails the load as a whole. The document loaded just before is gone
    // too, so the top element is null rather than the old one.
    EXPECT_FALSE(document.LoadBytes(Nested(kXmlMaxDepth + 1)));
    EXPECT_TRUE(document.GetDocumentElement().IsNull());
}

TEST(XmlImportDocumentTest, LoadsAFileByDevicePath) {
    testkit::TempFolder folder;
    plat::DataRoot root(folder.Path());
    ASSERT_TRUE(root.Prepare());
    const plat::DataRootScope scope(root);
    ASSERT_TRUE(plat::CreateFolders(root.Root() / "card" / "Test"));
    plat::test::PutFile(root.Root() / "card" / "Test" / "Old.xml", "<Test><DUT Name='T1'/></Test>");

    XmlDocument document;
    ASSERT_TRUE(document.Load(L"\\Storage Card\\Test\\old.XML"));
    std::wstring name;
    XmlGetChildAttr(document.GetDocumentElement(), L"DUT", L"Name", name);
    EXPECT_EQ(name, L"T1");
    EXPECT_FALSE(document.Load(L"\\Storage Card\\Test\\Missing.xml"));
    // A failed load drops the document that was open, so callers can't go on reading the old
    // content by mistake.
    EXPECT_TRUE(document.GetDocumentElement().IsNull());
    EXPECT_FALSE(document.Load(L"\\Storage Card\\..\\secret.xml"));
}

}  // namespace
