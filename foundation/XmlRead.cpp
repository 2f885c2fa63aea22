/*
 * Reads typed values out of a parsed XML tree, with one small reader per type. The number and time
 * readers go through ReadTyped, which fetches the text with XmlGetAttr and then converts it,
 * stores a default or leaves the target alone; the flag readers go through XmlParseBool instead.
 * The child forms first resolve the element with ChildOf, so reading can add empty elements to the
 * tree, and then call the plain form. The forms at the end only supply a fixed attribute name.
 * XmlInit and XmlUninit bracket all this by creating and freeing the document in g_pXmlDoc.
 */
#include "foundation/XmlRead.h"

#include <string>
#include <utility>

#include "foundation/DateTimeText.h"
#include "foundation/NoValue.h"
#include "foundation/NumberText.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/Format.h"

std::unique_ptr<XmlDocument> g_pXmlDoc;

namespace {

// The typed readers' rule: convert a present non-empty text, else default or keep.
template <class T, class Convert>
void ReadTyped(XmlNode node, std::wstring_view name, T& value, XmlKeep keep, T fallback,
               Convert convert) {
    std::wstring text;
    // Asks with XmlKeep::No whatever the caller's keep is, so that a missing attribute arrives as
    // empty text and takes the same path as a present empty one.
    XmlGetAttr(node, name, text, XmlKeep::No);
    if (!text.empty()) {
        value = convert(text);
    } else if (keep == XmlKeep::No) {
        // With XmlKeep::Yes nothing is written for empty text, so the caller must have set value
        // beforehand.
        value = fallback;
    }
}

int ToInt(const std::wstring& text) {
    return TextToInt(text);
}

uint16_t ToWord(const std::wstring& text) {
    // The cast wraps modulo 65536: 70000 becomes 4464 and -1 becomes 65535.
    return static_cast<uint16_t>(TextToInt(text));
}

float ToFloat(const std::wstring& text) {
    return TextToFloat(text);
}

int64_t ToTime(const std::wstring& text) {
    return ParseDateTime(text);
}

// Lets the child readers nest the lookup in their call. A null node gives a null child, which they
// then read as having no attributes.
XmlNode ChildOf(XmlNode node, std::wstring_view name) {
    XmlNode child;
    XmlGetOrCreateChild(node, name, child);
    return child;
}

}  // namespace

plat::Status XmlDocument::Load(std::wstring_view devicePath) {
    // Cleared before the path is resolved, so a load that fails at the path or at the read does
    // not leave the previous file's tree to be taken for the new one.
    Clear();
    const auto file = plat::TheDataRoot().Resolve(devicePath);
    if (!file) {
        return file.error();
    }
    const auto bytes = plat::ReadFile(*file);
    if (!bytes) {
        return bytes.error();
    }
    return LoadBytes(*bytes);
}

plat::Status XmlDocument::LoadBytes(std::string_view bytes) {
    return Parse(bytes, kXmlMaxDepth, plat::XmlDocType::Skip);
}

// False stands both for a document already open and for a declaration that could not be added. A
// caller that gets false must not call XmlUninit, which could end an import still running.
bool XmlInit() {
    if (g_pXmlDoc) {
        return false;
    }
    // Built in a local and moved to the global only once the declaration is in; on failure
    // g_pXmlDoc stays null and the local is freed on return.
    auto document = std::make_unique<XmlDocument>();
    if (!document->AppendDeclaration(L"1.0", L"UTF-16")) {
        return false;
    }
    g_pXmlDoc = std::move(document);
    return true;
}

void XmlUninit() {
    // Resetting a null pointer does nothing, so this may also be called with no document open.
    g_pXmlDoc.reset();
}

void XmlGetOrCreateChild(XmlNode node, std::wstring_view name, XmlNode& child) {
    // A later call with the same name finds the element appended by the first one, so repeated
    // reads add it only once.
    child = node.FindChild(name);
    if (child.IsNull()) {
        child = node.AppendChild(name);
    }
}

// Looks without creating. Ask before using a child reader on the same name, since that leaves an
// empty element behind and the answer is then true.
bool XmlHasChild(XmlNode node, std::wstring_view name) {
    return !node.FindChild(name).IsNull();
}

bool XmlHasAttribute(XmlNode node, std::wstring_view name) {
    return node.GetAttribute(name).has_value();
}

plat::Status XmlGetChildNodes(XmlNode node, XmlNodeList& list, int& count) {
    // Both outputs are written ahead of the null test, so the error return does not leave nodes of
    // an earlier call in the list.
    list.m_nodes = node.GetChildren();
    count = static_cast<int>(list.m_nodes.size());
    if (node.IsNull()) {
        return plat::Error{0, "XML: no node to list the children of"};
    }
    return plat::Status::Ok();
}

plat::Status XmlGetListItem(const XmlNodeList& list, XmlNode& item, int index) {
    const std::vector<XmlNode>& nodes = list.m_nodes;
    // With three nodes the indexes 0 to 2 pass, while -1 and 3 reset item so that it cannot keep
    // an earlier element.
    if (index < 0 || static_cast<size_t>(index) >= nodes.size()) {
        item = XmlNode();
        return plat::Error{0, "XML: list index " + std::to_string(index) + " out of range"};
    }
    item = nodes[static_cast<size_t>(index)];
    return plat::Status::Ok();
}

void XmlMakeIndexName(std::wstring& name, int i) {
    name = plat::Sprintf(L"A%02d", i);
}

void XmlMakeTsName(std::wstring& name, int a, int b) {
    // b is meant to be a single digit: 0 and 5 give TS05, but 1 and 12 give TS22, the same name as
    // 2 and 2.
    name = plat::Sprintf(L"TS%02d", a * 10 + b);
}

void XmlParseBool(std::wstring_view text, bool& flag) {
    // front() must not be called on an empty view, so the empty text leaves first.
    if (text.empty()) {
        return;
    }
    if (text.front() == L'T' || text.front() == L't') {
        flag = true;
    } else if (text.front() == L'F' || text.front() == L'f') {
        flag = false;
    }
}

void XmlGetText(XmlNode node, std::wstring& text) {
    text = node.GetText();
}

void XmlGetChildText(XmlNode node, std::wstring_view name, std::wstring& text) {
    XmlGetText(ChildOf(node, name), text);
}

void XmlGetAttr(XmlNode node, std::wstring_view name, std::wstring& value, XmlKeep keep) {
    if (auto text = node.GetAttribute(name)) {
        value = std::move(*text);
    } else if (keep == XmlKeep::No) {
        value.clear();
    }
}

void XmlGetAttrInt(XmlNode node, std::wstring_view name, int& value, XmlKeep keep) {
    ReadTyped(node, name, value, keep, NO_VALUE_INT, ToInt);
}

void XmlGetAttrWord(XmlNode node, std::wstring_view name, uint16_t& value, XmlKeep keep) {
    ReadTyped(node, name, value, keep, NO_VALUE_WORD, ToWord);
}

void XmlGetAttrFloat(XmlNode node, std::wstring_view name, float& value, XmlKeep keep) {
    ReadTyped(node, name, value, keep, NO_VALUE_FLOAT, ToFloat);
}

void XmlGetAttrDateTime(XmlNode node, std::wstring_view name, int64_t& value, XmlKeep keep) {
    // The zero is spelled as int64_t because ReadTyped deduces T from both value and fallback; a
    // plain 0 would be an int and the two would not agree.
    ReadTyped(node, name, value, keep, int64_t{0}, ToTime);
}

void XmlGetAttrBool(XmlNode node, std::wstring_view name, bool& flag) {
    std::wstring text;
    // A missing attribute becomes empty text, which XmlParseBool ignores, so flag needs a value
    // before the call.
    XmlGetAttr(node, name, text, XmlKeep::No);
    XmlParseBool(text, flag);
}

void XmlGetAttrBoolKeep(XmlNode node, std::wstring_view name, bool& flag) {
    XmlGetAttrBool(node, name, flag);
}

void XmlGetAttrIntKeep(XmlNode node, std::wstring_view name, int& value) {
    XmlGetAttrInt(node, name, value, XmlKeep::Yes);
}

void XmlGetAttrWordKeep(XmlNode node, std::wstring_view name, uint16_t& value) {
    XmlGetAttrWord(node, name, value, XmlKeep::Yes);
}

void XmlGetAttrFloatKeep(XmlNode node, std::wstring_view name, float& value) {
    XmlGetAttrFloat(node, name, value, XmlKeep::Yes);
}

void XmlGetChildAttr(XmlNode node, std::wstring_view child, std::wstring_view attribute,
                     std::wstring& value) {
    XmlGetAttr(ChildOf(node, child), attribute, value, XmlKeep::No);
}

void XmlGetChildAttrInt(XmlNode node, std::wstring_view child, std::wstring_view attribute,
                        int& value) {
    // Always writes value: when the child is missing, an empty one is appended, its attribute is
    // not found and NO_VALUE_INT comes out.
    XmlGetAttrInt(ChildOf(node, child), attribute, value, XmlKeep::No);
}

void XmlGetChildAttrWord(XmlNode node, std::wstring_view child, std::wstring_view attribute,
                         uint16_t& value) {
    XmlGetAttrWord(ChildOf(node, child), attribute, value, XmlKeep::No);
}

void XmlGetChildAttrFloat(XmlNode node, std::wstring_view child, std::wstring_view attribute,
                          float& value) {
    XmlGetAttrFloat(ChildOf(node, child), attribute, value, XmlKeep::No);
}

void XmlGetChildAttrBool(XmlNode node, std::wstring_view child, std::wstring_view attribute,
                         bool& flag) {
    XmlGetAttrBool(ChildOf(node, child), attribute, flag);
}

void XmlGetIndex(XmlNode node, int& value) {
    XmlGetAttrInt(node, L"Index", value, XmlKeep::No);
}

void XmlGetValue(XmlNode node, int& value) {
    XmlGetAttrInt(node, L"Value", value, XmlKeep::No);
}

void XmlGetAvail(XmlNode node, bool& flag) {
    XmlGetAttrBool(node, L"Avail", flag);
}

void XmlGetAct(XmlNode node, bool& flag) {
    XmlGetAttrBool(node, L"Act", flag);
}

// Reads a 16-bit word where XmlGetIndex reads an int, so missing data show as NO_VALUE_WORD here
// and as NO_VALUE_INT there.
void XmlGetChildIndex(XmlNode node, std::wstring_view child, uint16_t& value) {
    XmlGetChildAttrWord(node, child, L"Index", value);
}

void XmlGetChildValueInt(XmlNode node, std::wstring_view child, int& value) {
    XmlGetChildAttrInt(node, child, L"Value", value);
}

void XmlGetChildValueFloat(XmlNode node, std::wstring_view child, float& value) {
    XmlGetChildAttrFloat(node, child, L"Value", value);
}

// A missing child is still appended to the tree, even though flag then stays as it was.
void XmlGetChildAct(XmlNode node, std::wstring_view child, bool& flag) {
    XmlGetChildAttrBool(node, child, L"Act", flag);
}
