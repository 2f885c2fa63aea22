/*
 * Checks that XmlDocument::Parse takes only well-formed bytes within a depth bound, and that the
 * XmlNode handles taken from it show the expected tree. Refusals go through ExpectRefused, which
 * loads a valid document first so that it can see the old tree disappear. Document type
 * declarations are tried in both modes, Refuse and Skip, and declared entities must not take
 * effect in either. XmlNodeTest parses one mixed document anew for each test, so a test that
 * appends children cannot disturb another.
 */
#include "platform/base/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/TextCodec.h"
#include "testkit/TempFolder.h"
#include "tests/platform/base/FilesTestSupport.h"

namespace plat {
namespace {

// Deep enough for every test document that is not about depth.
constexpr int kDepth = 64;

// The bytes must be refused as a whole: the tree loaded before is gone and nothing new is in.
void ExpectRefused(std::string_view bytes, int maxDepth, std::string_view what,
                   XmlDocType docType = XmlDocType::Refuse) {
    XmlDocument document;
    // Without this first tree, the checks below would also pass for a Parse that leaves an old
    // tree standing when it fails.
    ASSERT_TRUE(document.Parse("<ok/>", kDepth));
    EXPECT_FALSE(document.Parse(bytes, maxDepth, docType)) << what;
    EXPECT_TRUE(document.GetDocumentElement().IsNull()) << what;
    EXPECT_TRUE(document.GetRoot().GetChildren().empty()) << what;
}

// Names in document order, so that one comparison checks count, order and kind: a text between
// elements shows as an empty name.
std::vector<std::wstring> NamesOf(const std::vector<XmlNode>& nodes) {
    std::vector<std::wstring> names;
    names.reserve(nodes.size());
    for (const XmlNode& node : nodes) {
        names.push_back(node.GetName());
    }
    return names;
}

TEST(XmlDocumentTest, MalformedDocumentsAreRefused) {
    // The last entry is a UTF-16LE byte order mark followed by a single byte, half of a code unit.
    const std::vector<std::string_view> documents = {
        "", "<", "<a>", "<a></b>", "plain text", "<a x=1/>", "<a x='1>", "<a><b></a>", "\xFF\xFE<",
    };
    for (const std::string_view bytes : documents) {
        ExpectRefused(bytes, kDepth, bytes);
    }
}

TEST(XmlDocumentTest, DocumentTypeDeclarationsAreRefused) {
    testkit::TempFolder folder;
    const std::string secretPath = (folder / "secret.txt").string();
    test::PutFile(folder / "secret.txt", "SECRET");
    // Entities that would grow to 10^3 times their text.
    const std::string growingEntities =
        "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><r x=\"&c;\">&c;</r>";
    // A declaration behind the prolog and a comment.
    const std::string afterProlog =
        "<?xml version=\"1.0\"?>\n<!-- c -->\n<!DOCTYPE r PUBLIC \"-//x//y\" \"http://x/y.dtd\">"
        "<r/>";
    const std::vector<std::string> documents = {
        "<!DOCTYPE r><r/>",
        growingEntities,
        "<!DOCTYPE r SYSTEM \"file://" + secretPath + "\"><r/>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secretPath + "\">]><r a=\"&x;\">&x;</r>",
        afterProlog,
        "<r><!DOCTYPE r></r>",
    };
    for (const std::string& bytes : documents) {
        ExpectRefused(bytes, kDepth, bytes);
    }
}

TEST(XmlDocumentTest, SkippedDocumentTypeDeclarationsAreNeverRead) {
    testkit::TempFolder folder;
    const std::string secretPath = (folder / "secret.txt").string();
    // If the external entity were loaded, SECRET would turn up where the cases expect the
    // unexpanded &x;.
    test::PutFile(folder / "secret.txt", "SECRET");
    struct Case {
        std::string bytes;
        std::wstring attribute;
        std::wstring text;
    };
    // Declared entities stay as their references. In the third case &b; would expand to 8 times 10
    // letters, yet attribute and text must hold just the three characters &b;.
    const std::vector<Case> cases = {
        {"<!DOCTYPE r><r a=\"1\">t</r>", L"1", L"t"},
        {"<?xml version=\"1.0\"?>\n<!-- c -->\n<!DOCTYPE r PUBLIC \"-//x//y\" \"http://x/y.dtd\">\n"
         "<r a=\"1\"/>",
         L"1", L""},
        {"<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
         "<r a=\"&b;\">&b;</r>",
         L"&b;", L"&b;"},
        {"<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secretPath + "\">]><r a=\"&x;\">&x;</r>",
         L"&x;", L"&x;"},
    };
    for (const Case& c : cases) {
        XmlDocument document;
        ASSERT_TRUE(document.Parse(c.bytes, kDepth, XmlDocType::Skip)) << c.bytes;
        const XmlNode top = document.GetDocumentElement();
        EXPECT_EQ(top.GetName(), L"r") << c.bytes;
        EXPECT_EQ(top.GetAttribute(L"a"), c.attribute) << c.bytes;
        EXPECT_EQ(top.GetText(), c.text) << c.bytes;
        EXPECT_EQ(NamesOf(document.GetRoot().GetChildren()), std::vector<std::wstring>{L"r"})
            << c.bytes;
    }
    // Only the place an older instrument wrote it in is skipped.
    for (const std::string_view bytes : {"<r><!DOCTYPE r></r>", "<r/><!DOCTYPE r>"}) {
        // Skip applies ahead of the root element. Inside it or behind it, the declaration still
        // makes the whole document fail.
        ExpectRefused(bytes, kDepth, bytes, XmlDocType::Skip);
    }
}

TEST(XmlDocumentTest, OnlyPredefinedEntitiesAndCharacterReferencesExpand) {
    XmlDocument document;
    // x is neither declared nor predefined, so &x; is kept as written and does not fail the parse.
    // The references in b cover named, decimal and hexadecimal forms: &#65; is A, &#x42; is B and
    // &#x20AC; is the euro sign.
    ASSERT_TRUE(document.Parse("<r a=\"&x;\" b=\"&lt;&amp;&#65;&#x42;&quot;&#x20AC;\">&x;&gt;</r>",
                               kDepth));
    const XmlNode top = document.GetDocumentElement();
    EXPECT_EQ(top.GetAttribute(L"a"), L"&x;");
    EXPECT_EQ(top.GetAttribute(L"b"), L"<&AB\"€");
    EXPECT_EQ(top.GetText(), L"&x;>");
}

// Wraps inner in depth elements named a, so an element at the top of inner sits on level depth +
// 1. Loops keep this helper itself free of recursion, since it is also called with 200000.
std::string Nested(int depth, std::string_view inner) {
    std::string bytes;
    for (int i = 0; i < depth; ++i) {
        bytes += "<a>";
    }
    bytes += inner;
    for (int i = 0; i < depth; ++i) {
        bytes += "</a>";
    }
    return bytes;
}

TEST(XmlDocumentTest, ElementsBeyondTheDepthBoundAreRefused) {
    constexpr int kBound = 4;
    struct Case {
        std::string bytes;
        bool accepted;
        std::string_view what;
    };
    // Only elements count towards the bound. With kBound 4, three levels around b put it on level
    // 4, which is allowed, and four levels put it on level 5, which is refused. In the last case
    // only d is too deep, so the check has to cover later siblings and their children.
    const std::vector<Case> cases = {
        {Nested(kBound, "text"), true, "texts may sit below the deepest element"},
        {Nested(kBound - 1, "<b/>text<b x='1'/>"), true, "elements on the last level"},
        {Nested(kBound + 1, ""), false, "one level too deep"},
        {Nested(kBound, "<b/>"), false, "an empty element too deep"},
        {Nested(kBound, "text<b/>"), false, "a deep element behind a text"},
        {Nested(kBound - 1, "<b/><c><d/></c>"), false, "a deep element in a later branch"},
    };
    for (const Case& c : cases) {
        if (c.accepted) {
            XmlDocument document;
            EXPECT_TRUE(document.Parse(c.bytes, kBound)) << c.what;
        } else {
            ExpectRefused(c.bytes, kBound, c.what);
        }
    }
    // Far deeper than any stack would take if parsing or checking recursed.
    ExpectRefused(Nested(200000, "deep"), 256, "far too deep");
}

// Writes each 16-bit unit with its high byte first, the reverse of EncodeUtf16Le: U+20AC gives the
// bytes 20 AC.
std::string Utf16Be(std::wstring_view text) {
    std::string bytes;
    for (const char16_t unit : EncodeUtf16(text)) {
        bytes += static_cast<char>(unit >> 8);
        bytes += static_cast<char>(unit & 0xFF);
    }
    return bytes;
}

TEST(XmlDocumentTest, Encodings) {
    const std::wstring_view utf16Text =
        L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><r n=\"Grüße €\"/>";
    // The literals are split before the e of Grüße because a hex escape takes in all hex digits
    // that follow: \x9F directly before e would be read as one longer escape.
    const std::vector<std::pair<std::string, std::string_view>> documents = {
        {EncodeUtf16Le(utf16Text, Bom::With), "UTF-16LE with mark"},
        {EncodeUtf16Le(utf16Text, Bom::Without), "UTF-16LE"},
        {Utf16Be(L"\uFEFF" + std::wstring(utf16Text)), "UTF-16BE with mark"},
        {"\xEF\xBB\xBF<r n=\"Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC\"/>",
         "UTF-8 with mark"},
        {"<r n=\"Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC\"/>",
         "UTF-8"},
    };
    for (const auto& [bytes, what] : documents) {
        XmlDocument document;
        ASSERT_TRUE(document.Parse(bytes, kDepth)) << what;
        EXPECT_EQ(document.GetDocumentElement().GetAttribute(L"n"), L"Grüße €") << what;
    }
    // FC and DF are not valid UTF-8 here, so this document depends on its encoding declaration.
    // ISO-8859-1 has no euro sign, hence the separate expectation.
    XmlDocument latin1;
    ASSERT_TRUE(
        latin1.Parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r n=\"Gr\xFC\xDF"
                     "e\"/>",
                     kDepth));
    EXPECT_EQ(latin1.GetDocumentElement().GetAttribute(L"n"), L"Grüße");
}

// One parsed document to walk.
class XmlNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use m_top
        // without checking it first.
        ASSERT_TRUE(m_document.Parse(R"(<?xml version="1.0"?>
<!-- a comment --><?pi dropped?>
<Top blank="" spaced=" 1 " Grüße="ä">
  <Item i="1">first <b>bold</b>, <![CDATA[<raw>]]> last</Item>
  <item i="lower case"/>
  <Item i="2"/>
  text between
  <Grüße/>
</Top>)",
                                     kDepth));
        m_top = m_document.GetDocumentElement();
        ASSERT_EQ(m_top.GetName(), L"Top");
    }

    XmlDocument m_document;
    XmlNode m_top;
};

TEST_F(XmlNodeTest, ChildrenInDocumentOrderWithoutCommentsOrBlankTexts) {
    const std::vector<XmlNode> children = m_top.GetChildren();
    EXPECT_EQ(NamesOf(children),
              (std::vector<std::wstring>{L"Item", L"item", L"Item", L"", L"Grüße"}));
    EXPECT_EQ(children[3].GetText(), L"\n  text between\n  ");
    EXPECT_EQ(NamesOf(m_document.GetRoot().GetChildren()), std::vector<std::wstring>{L"Top"});
    EXPECT_EQ(m_document.GetRoot().GetName(), L"");
}

TEST_F(XmlNodeTest, FindChildTakesTheFirstElementOfExactlyThatName) {
    const XmlNode item = m_top.FindChild(L"Item");
    EXPECT_EQ(item.GetAttribute(L"i"), L"1");
    EXPECT_EQ(item, m_top.GetChildren()[0]);
    EXPECT_EQ(m_top.FindChild(L"item").GetAttribute(L"i"), L"lower case");
    EXPECT_EQ(m_top.FindChild(L"Grüße"), m_top.GetChildren()[4]);
    // b exists, but as a child of Item and not of Top; the search does not descend. pi and xml
    // name things ahead of the root element, and the text child has no name that could be found.
    for (const std::wstring_view missing : {L"ITEM", L"Item ", L"", L"b", L"pi", L"xml"}) {
        EXPECT_TRUE(m_top.FindChild(missing).IsNull()) << std::wstring(missing);
    }
    EXPECT_EQ(m_document.GetRoot().FindChild(L"Top"), m_top);
}

TEST_F(XmlNodeTest, AttributesPresentEmptyOrMissing) {
    // Present but empty gives an empty string, while a missing attribute gives nullopt, so callers
    // can tell the two apart.
    EXPECT_EQ(m_top.GetAttribute(L"blank"), L"");
    EXPECT_EQ(m_top.GetAttribute(L"spaced"), L" 1 ");
    EXPECT_EQ(m_top.GetAttribute(L"Grüße"), L"ä");
    EXPECT_EQ(m_top.GetAttribute(L"missing"), std::nullopt);
    EXPECT_EQ(m_top.GetAttribute(L"BLANK"), std::nullopt);
}

TEST_F(XmlNodeTest, TextOfANodeAndItsDescendants) {
    // Pieces are joined in document order without separators, the text of b included, and the
    // CDATA content is taken literally.
    EXPECT_EQ(m_top.FindChild(L"Item").GetText(), L"first bold, <raw> last");
    EXPECT_EQ(m_top.FindChild(L"item").GetText(), L"");
    EXPECT_EQ(m_document.GetRoot().GetText(), L"first bold, <raw> last\n  text between\n  ");
}

TEST_F(XmlNodeTest, AppendedChildrenComeLastAndAreFound) {
    const XmlNode added = m_top.AppendChild(L"Neu");
    ASSERT_FALSE(added.IsNull());
    EXPECT_EQ(added.GetName(), L"Neu");
    EXPECT_EQ(m_top.GetChildren().back(), added);
    EXPECT_EQ(m_top.FindChild(L"Neu"), added);
    EXPECT_TRUE(added.GetChildren().empty());
    EXPECT_EQ(added.GetText(), L"");

    const XmlNode text = m_top.GetChildren()[3];
    EXPECT_TRUE(text.AppendChild(L"x").IsNull());
    EXPECT_EQ(text.GetChildren().size(), 0u);
}

TEST(XmlNoNodeTest, HasNothing) {
    // A default-constructed node answers each query with nothing and refuses a child, so chained
    // lookups such as FindChild followed by GetAttribute need no null check in between.
    const XmlNode none;
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(none.GetName(), L"");
    EXPECT_EQ(none.GetAttribute(L"a"), std::nullopt);
    EXPECT_TRUE(none.FindChild(L"a").IsNull());
    EXPECT_TRUE(none.GetChildren().empty());
    EXPECT_EQ(none.GetText(), L"");
    EXPECT_TRUE(none.AppendChild(L"a").IsNull());
    EXPECT_EQ(none, XmlNode());
}

TEST(XmlDocumentTest, DeclarationUntilTheNextParse) {
    XmlDocument document;
    EXPECT_TRUE(document.GetDocumentElement().IsNull());
    // The declaration becomes a child of the root with no name; it is neither the document element
    // nor to be found as xml.
    ASSERT_TRUE(document.AppendDeclaration(L"1.0", L"UTF-16"));
    const std::vector<XmlNode> nodes = document.GetRoot().GetChildren();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].GetName(), L"");
    EXPECT_TRUE(document.GetDocumentElement().IsNull());
    EXPECT_TRUE(document.GetRoot().FindChild(L"xml").IsNull());

    ASSERT_TRUE(document.Parse("<r/>", kDepth));
    EXPECT_EQ(NamesOf(document.GetRoot().GetChildren()), std::vector<std::wstring>{L"r"});
    document.Clear();
    EXPECT_TRUE(document.GetDocumentElement().IsNull());
    EXPECT_TRUE(document.GetRoot().GetChildren().empty());
}

}  // namespace
}  // namespace plat
