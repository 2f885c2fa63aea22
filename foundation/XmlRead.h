#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"
#include "platform/base/XmlDocument.h"

// Reading the XML files of older instruments (tests, device definitions, settings, user
// settings), which the program imports and never writes. An import opens the one document
// (XmlInit), loads the file into g_pXmlDoc, walks its elements with the routines below and
// ends the document (XmlUninit, also after a failed load).
//
// The readers never fail: a missing element is created empty on the spot, and missing or empty
// data give the no-value markers of NoValue.h (or leave the target as it was where the caller
// asks to keep it), so the importer always gets values and the markers show what the file did
// not hold. Numbers are read as TextToInt and TextToFloat read them (blanks skipped, the leading
// number taken, locale independent), times as ParseDateTime.

// A node of the loaded document, valid until XmlUninit or the next load. Every routine takes no
// node as a node without children, text or attributes.
using XmlNode = plat::XmlNode;

// The child nodes of a node as they were when XmlGetChildNodes took them.
class XmlNodeList {
private:
    friend plat::Status XmlGetChildNodes(XmlNode node, XmlNodeList& list, int& count);
    friend plat::Status XmlGetListItem(const XmlNodeList& list, XmlNode& item, int index);
    std::vector<XmlNode> m_nodes;
};

// Documents nested deeper than this are refused: nothing the program imports comes near it.
inline constexpr int kXmlMaxDepth = 256;

// The document of one import, read with the rules of plat::XmlDocument and refused when nested
// deeper than kXmlMaxDepth. The older instruments wrote a document type line ahead of the top
// element: it is skipped unread (XmlDocType::Skip).
class XmlDocument : public plat::XmlDocument {
public:
    // The file at a device path ("\Storage Card\Test\x.xml").
    plat::Status Load(std::wstring_view devicePath);
    plat::Status LoadBytes(std::string_view bytes);
};

// The program's one document: null outside an import.
extern std::unique_ptr<XmlDocument> g_pXmlDoc;

// Whether a reader that finds nothing (missing attribute or empty text) gives the no-value
// default or leaves its target as it was.
enum class XmlKeep { No, Yes };

// Opens the document of an import, with the declaration version='1.0' encoding='UTF-16'.
// Imports do not nest: false, and the open document kept, while one is open, since the nodes
// of its import would otherwise dangle.
[[nodiscard]] bool XmlInit();
// Ends the document; every node of it becomes invalid.
void XmlUninit();

// The first child element of that name, else a new empty element of that name appended to
// the node (readers that reach for a missing element see an empty one). No node for no node.
void XmlGetOrCreateChild(XmlNode node, std::wstring_view name, XmlNode& child);
[[nodiscard]] bool XmlHasChild(XmlNode node, std::wstring_view name);
// True for a present attribute, also an empty one.
[[nodiscard]] bool XmlHasAttribute(XmlNode node, std::wstring_view name);

// Every child node (elements and texts) and their number; an error, an empty list and 0 for no
// node.
plat::Status XmlGetChildNodes(XmlNode node, XmlNodeList& list, int& count);
// Item `index` of the list; an error and no node for an index outside it.
plat::Status XmlGetListItem(const XmlNodeList& list, XmlNode& item, int index);

// "A" and i as "%02d": A05, A12, A123.
void XmlMakeIndexName(std::wstring& name, int i);
// "TS" and a x 10 + b as "%02d": TS13.
void XmlMakeTsName(std::wstring& name, int a, int b);
// By the first character alone: 'T' or 't' gives true, 'F' or 'f' false; any other text, and
// the empty one, leaves the flag as it was.
void XmlParseBool(std::wstring_view text, bool& flag);

// The text of the node and all its descendants in document order; empty when there is none.
void XmlGetText(XmlNode node, std::wstring& text);
// The text of the named child (XmlGetOrCreateChild).
void XmlGetChildText(XmlNode node, std::wstring_view name, std::wstring& text);

// Attributes of the node itself. XmlGetAttr with XmlKeep::Yes leaves the text only for a
// missing attribute (a present empty one gives the empty text); the typed readers treat a
// missing and an empty attribute alike: the default (NO_VALUE_INT, NO_VALUE_WORD,
// NO_VALUE_FLOAT, time 0), or the target unchanged with XmlKeep::Yes. A text that does not
// convert gives what the converter gives (0 for "abc"). A word is the low 16 bits of the int.
void XmlGetAttr(XmlNode node, std::wstring_view name, std::wstring& value, XmlKeep keep);
void XmlGetAttrInt(XmlNode node, std::wstring_view name, int& value, XmlKeep keep);
void XmlGetAttrWord(XmlNode node, std::wstring_view name, uint16_t& value, XmlKeep keep);
void XmlGetAttrFloat(XmlNode node, std::wstring_view name, float& value, XmlKeep keep);
void XmlGetAttrDateTime(XmlNode node, std::wstring_view name, int64_t& value, XmlKeep keep);
// Flags ("T", "F") keep their value whenever the text is neither.
void XmlGetAttrBool(XmlNode node, std::wstring_view name, bool& flag);
void XmlGetAttrBoolKeep(XmlNode node, std::wstring_view name, bool& flag);
void XmlGetAttrIntKeep(XmlNode node, std::wstring_view name, int& value);
void XmlGetAttrWordKeep(XmlNode node, std::wstring_view name, uint16_t& value);
void XmlGetAttrFloatKeep(XmlNode node, std::wstring_view name, float& value);

// An attribute of the named child (XmlGetOrCreateChild); missing or empty data always give the
// default, flags keep their value.
void XmlGetChildAttr(XmlNode node, std::wstring_view child, std::wstring_view attribute,
                     std::wstring& value);
void XmlGetChildAttrInt(XmlNode node, std::wstring_view child, std::wstring_view attribute,
                        int& value);
void XmlGetChildAttrWord(XmlNode node, std::wstring_view child, std::wstring_view attribute,
                         uint16_t& value);
void XmlGetChildAttrFloat(XmlNode node, std::wstring_view child, std::wstring_view attribute,
                          float& value);
void XmlGetChildAttrBool(XmlNode node, std::wstring_view child, std::wstring_view attribute,
                         bool& flag);

// The attribute names the old files use: "Index", "Value", "Avail" and "Act".
void XmlGetIndex(XmlNode node, int& value);
void XmlGetValue(XmlNode node, int& value);
void XmlGetAvail(XmlNode node, bool& flag);
void XmlGetAct(XmlNode node, bool& flag);
void XmlGetChildIndex(XmlNode node, std::wstring_view child, uint16_t& value);
void XmlGetChildValueInt(XmlNode node, std::wstring_view child, int& value);
void XmlGetChildValueFloat(XmlNode node, std::wstring_view child, float& value);
void XmlGetChildAct(XmlNode node, std::wstring_view child, bool& flag);
