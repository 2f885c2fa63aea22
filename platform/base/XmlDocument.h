#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"

namespace pugi {
struct xml_node_struct;
class xml_document;
}  // namespace pugi

namespace plat {

// A node of an XmlDocument (element, text, or the document itself), or no node. A handle: it is
// valid while its document lives and holds the tree it came from, that is until the next Parse
// or Clear. Every member takes no node as a node without name, children, text or attributes.
// Names compare exactly, as XML names do.
class XmlNode {
public:
    XmlNode() = default;

    [[nodiscard]] bool IsNull() const { return m_node == nullptr; }
    // The element name; empty for other nodes.
    [[nodiscard]] std::wstring GetName() const;
    // None when the element has no attribute of that name; a present empty one gives "".
    [[nodiscard]] std::optional<std::wstring> GetAttribute(std::wstring_view name) const;
    // The first child element of that name, or no node.
    [[nodiscard]] XmlNode FindChild(std::wstring_view name) const;
    // Every child node, elements and texts, in document order.
    [[nodiscard]] std::vector<XmlNode> GetChildren() const;
    // The text of the node and all its descendants in document order.
    [[nodiscard]] std::wstring GetText() const;
    // A new empty element of that name after the last child; no node when the node cannot have
    // children (a text, no node).
    [[nodiscard]] XmlNode AppendChild(std::wstring_view name) const;

    friend bool operator==(const XmlNode&, const XmlNode&) = default;

private:
    friend class XmlDocument;
    explicit XmlNode(pugi::xml_node_struct* node) : m_node(node) {}

    pugi::xml_node_struct* m_node = nullptr;
};

// An XML document read from bytes that came from outside (storage card, USB stick), so parsing
// is strict about what it lets in. Accepted are UTF-8 and UTF-16 (either byte order) with or
// without byte-order mark, and ISO-8859-1 where the declaration names it. Only the five
// predefined entities and character references are expanded. A document type declaration is
// never read, so no DTD is loaded and no entity defined or fetched: a document with one is
// refused, or, where the caller skips it, the declaration before the top element is dropped
// unread and one anywhere else still refuses the document. Comments,
// processing instructions and texts of white space alone are dropped. Elements deeper than the
// caller's bound are refused, found without recursion so that no document can overflow the
// stack. A refused or malformed document leaves the document empty.
// What Parse does with a document type declaration before the top element.
enum class XmlDocType { Refuse, Skip };

class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Replaces the tree by the document in the bytes. The top element is on level 1; an element
    // on a level above maxDepth fails the whole document.
    Status Parse(std::string_view bytes, int maxDepth, XmlDocType docType = XmlDocType::Refuse);
    void Clear();
    // Appends <?xml version=... encoding=...?> to the document; a later Parse replaces it.
    Status AppendDeclaration(std::wstring_view version, std::wstring_view encoding);

    // The top element; no node when nothing is loaded.
    [[nodiscard]] XmlNode GetDocumentElement() const;
    // The document itself, above the top element.
    [[nodiscard]] XmlNode GetRoot() const;

private:
    std::unique_ptr<pugi::xml_document> m_document;
};

}  // namespace plat
