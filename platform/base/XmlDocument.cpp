#include "platform/base/XmlDocument.h"

#include <pugixml.hpp>

#include <optional>
#include <string>

#include "platform/base/TextCodec.h"

namespace plat {

namespace {

// pugixml's defaults (character and the five predefined entity references, attribute value
// normalisation, CR LF as LF) and the document type declaration kept as a node, so that it
// can be found and the document refused. pugixml neither expands other entities nor reads
// anything beyond the buffer.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_doctype;

// pugixml's traversal keeps its own cursor instead of recursing; depth() is 0 for the
// children of the node it starts from.
class TreeCheck : public pugi::xml_tree_walker {
public:
    explicit TreeCheck(int maxDepth) : m_maxDepth(maxDepth) {}

    bool for_each(pugi::xml_node& node) override {
        if (node.type() == pugi::node_doctype) {
            m_error = Error{0, "XML: a document type declaration is not accepted"};
        } else if (node.type() == pugi::node_element && depth() >= m_maxDepth) {
            m_error = Error{0, "XML: elements nested deeper than " + std::to_string(m_maxDepth)};
        }
        return !m_error;
    }

    [[nodiscard]] Status Outcome() const { return m_error ? Status(*m_error) : Status::Ok(); }

private:
    int m_maxDepth = 0;
    std::optional<Error> m_error;
};

bool IsText(const pugi::xml_node& node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

struct TextCollector : pugi::xml_tree_walker {
    bool for_each(pugi::xml_node& node) override {
        if (IsText(node)) {
            m_text += node.value();
        }
        return true;
    }

    std::string m_text;
};

}  // namespace

std::wstring XmlNode::GetName() const {
    const pugi::xml_node node(m_node);
    return node.type() == pugi::node_element ? DecodeUtf8(node.name()) : std::wstring();
}

std::optional<std::wstring> XmlNode::GetAttribute(std::wstring_view name) const {
    const pugi::xml_attribute attribute =
        pugi::xml_node(m_node).attribute(EncodeUtf8(name).c_str());
    if (!attribute) {
        return std::nullopt;
    }
    return DecodeUtf8(attribute.value());
}

XmlNode XmlNode::FindChild(std::wstring_view name) const {
    const std::string utf8 = EncodeUtf8(name);
    for (const pugi::xml_node child : pugi::xml_node(m_node).children(utf8.c_str())) {
        if (child.type() == pugi::node_element) {
            return XmlNode(child.internal_object());
        }
    }
    return XmlNode();
}

std::vector<XmlNode> XmlNode::GetChildren() const {
    std::vector<XmlNode> children;
    for (const pugi::xml_node child : pugi::xml_node(m_node).children()) {
        children.push_back(XmlNode(child.internal_object()));
    }
    return children;
}

std::wstring XmlNode::GetText() const {
    pugi::xml_node node(m_node);
    TextCollector collector;
    if (IsText(node)) {
        collector.m_text = node.value();
    }
    node.traverse(collector);
    return DecodeUtf8(collector.m_text);
}

XmlNode XmlNode::AppendChild(std::wstring_view name) const {
    return XmlNode(pugi::xml_node(m_node).append_child(EncodeUtf8(name).c_str()).internal_object());
}

XmlDocument::XmlDocument() : m_document(std::make_unique<pugi::xml_document>()) {}

XmlDocument::~XmlDocument() = default;

Status XmlDocument::Parse(std::string_view bytes, int maxDepth, XmlDocType docType) {
    const pugi::xml_parse_result parsed =
        m_document->load_buffer(bytes.data(), bytes.size(), kParseOptions, pugi::encoding_auto);
    if (!parsed) {
        Clear();
        return Error{0, std::string("XML: ") + parsed.description() + " at offset " +
                            std::to_string(parsed.offset)};
    }
    if (docType == XmlDocType::Skip) {
        // pugixml keeps the declaration's text as it stands; it goes before anything looks at
        // it, and the check below refuses a declaration that lies elsewhere.
        pugi::xml_node top = m_document->document_element();
        for (pugi::xml_node node = m_document->first_child(); node && node != top;) {
            const pugi::xml_node next = node.next_sibling();
            if (node.type() == pugi::node_doctype) {
                m_document->remove_child(node);
            }
            node = next;
        }
    }
    TreeCheck check(maxDepth);
    m_document->traverse(check);
    if (Status checked = check.Outcome(); !checked) {
        Clear();
        return checked;
    }
    return Status::Ok();
}

void XmlDocument::Clear() {
    m_document->reset();
}

Status XmlDocument::AppendDeclaration(std::wstring_view version, std::wstring_view encoding) {
    pugi::xml_node declaration = m_document->append_child(pugi::node_declaration);
    if (declaration &&
        declaration.append_attribute("version").set_value(EncodeUtf8(version).c_str()) &&
        declaration.append_attribute("encoding").set_value(EncodeUtf8(encoding).c_str())) {
        return Status::Ok();
    }
    m_document->remove_child(declaration);
    return Error{0, "XML: no memory for the declaration"};
}

XmlNode XmlDocument::GetDocumentElement() const {
    return XmlNode(m_document->document_element().internal_object());
}

XmlNode XmlDocument::GetRoot() const {
    return XmlNode(m_document->internal_object());
}

}  // namespace plat
