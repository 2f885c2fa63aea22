// Old XML files come from a storage card or a USB stick: loading any bytes must refuse them or
// give a document no deeper than the limit, and every reader must walk it without crashing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/XmlRead.h"

namespace {

void ReadEverything(XmlNode node) {
    std::wstring text;
    int number = 0;
    uint16_t word = 0;
    float value = 0.0f;
    int64_t time = 0;
    bool flag = false;
    XmlGetAttr(node, L"Name", text, XmlKeep::Yes);
    XmlGetAttrInt(node, L"Index", number, XmlKeep::No);
    XmlGetAttrWord(node, L"Value", word, XmlKeep::No);
    XmlGetAttrFloat(node, L"Value", value, XmlKeep::Yes);
    XmlGetAttrDateTime(node, L"Created", time, XmlKeep::No);
    XmlGetAttrDateTime(node, L"A00", time, XmlKeep::No);
    XmlGetAttrBool(node, L"Act", flag);
    XmlGetText(node, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (!XmlInit()) {
        std::abort();
    }
    if (g_pXmlDoc->LoadBytes(input)) {
        // Depth first with an own stack, as an importer's walk might go.
        std::vector<std::pair<XmlNode, int>> pending = {{g_pXmlDoc->GetDocumentElement(), 1}};
        while (!pending.empty()) {
            const auto [node, depth] = pending.back();
            pending.pop_back();
            if (depth > kXmlMaxDepth && !node.GetName().empty()) {
                std::fprintf(stderr, "an element deeper than the limit got in\n");
                std::abort();
            }
            ReadEverything(node);
            XmlNodeList children;
            int count = 0;
            (void)XmlGetChildNodes(node, children, count);
            for (int i = 0; i < count; ++i) {
                XmlNode child;
                if (XmlGetListItem(children, child, i)) {
                    pending.emplace_back(child, depth + 1);
                }
            }
        }
        XmlNode created;
        XmlGetOrCreateChild(g_pXmlDoc->GetDocumentElement(), L"Created", created);
        ReadEverything(created);
    }
    XmlUninit();
    return 0;
}
