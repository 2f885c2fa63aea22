#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/TextCodec.h"

// A reader of the export files as a spreadsheet reads them, written from the file format alone
// so that it does not share a fault with the writer: UTF-16 little-endian, rows ended by CR LF,
// fields ended by TAB, a field in double quotes holding TABs, line breaks and doubled quotes.
namespace tsv_test {

using Row = std::vector<std::wstring>;

struct Table {
    bool bom = false;
    std::vector<Row> rows;
    // Per row: whether its last field was closed by a TAB.
    std::vector<bool> tabEnded;
};

inline Table ReadExport(std::string_view bytes) {
    Table table;
    table.bom = plat::HasUtf16LeBom(bytes);
    const std::wstring text = plat::DecodeUtf16Le(bytes);
    Row row;
    std::wstring field;
    bool open = false;  // a field has begun since the last TAB
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (quoted) {
            if (c == L'"' && i + 1 < text.size() && text[i + 1] == L'"') {
                field += L'"';
                ++i;
            } else if (c == L'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == L'"' && !open) {
            quoted = true;
            open = true;
        } else if (c == L'\t') {
            row.push_back(std::move(field));
            field.clear();
            open = false;
        } else if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
            table.tabEnded.push_back(!open && !row.empty());
            if (open) {
                row.push_back(std::move(field));
                field.clear();
                open = false;
            }
            table.rows.push_back(std::move(row));
            row.clear();
            ++i;
        } else {
            field += c;
            open = true;
        }
    }
    if (open || !row.empty()) {
        row.push_back(std::move(field));
        table.rows.push_back(std::move(row));
        table.tabEnded.push_back(false);
    }
    return table;
}

}  // namespace tsv_test
