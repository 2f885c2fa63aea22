/*
 * Keeps the log as whole lines and shows them wrapped to the width of a list box. AddText splits
 * incoming text, stores each line, adds its rows and, if asked, writes it to the log file;
 * TrimList then drops the oldest lines. For each entry of m_lines, m_rows holds the number of list
 * rows it takes, so the two must grow and shrink together. OnSize rebuilds the rows from the
 * lines, as a new width changes the wrapping.
 */
#include "shell/service/DbgDlgP1.h"

#include <ios>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/MsgDlg.h"
#include "platform/base/DataRoot.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/controls/ScrollBar.h"
#include "platform/ui/gfx/Dc.h"
#include "platform/ui/gfx/Font.h"
#include "platform/ui/gfx/TextLayout.h"
#include "resources/dialogs/ServiceIds.h"
#include "shell/service/DbgFiles.h"

namespace {

constexpr std::wstring_view kDebugFile = L"Debug.txt";
constexpr std::wstring_view kDebugNotSaved = L"Debug.txt Not Saved !";

bool IsLineEnd(wchar_t c) {
    return c == L'\r' || c == L'\n';
}

// The rows after a line's first stand this far in.
constexpr std::wstring_view kRowIndent = L"    ";

// The rows of `line` in `width` pixels of `font`: each as long as fits, cut at its last blank
// where it has one, the rows after the first indented. A width too small for a character still
// takes one a row.
std::vector<std::wstring> WrapLine(const ui::Font& font, std::wstring_view line, int width) {
    std::vector<std::wstring> rows;
    std::wstring text(line);
    // Length of the current row's indent, 0 for the first row. Each cut falls beyond it, so every
    // round uses up at least one character and the loop ends.
    size_t start = 0;
    while (true) {
        const auto fits = [&](size_t length) {
            return ui::MeasureLine(font, std::wstring_view(text).substr(0, length)).cx <= width;
        };
        if (fits(text.size()) || text.size() <= start + 1) {
            rows.push_back(text);
            return rows;
        }
        // The longest start that fits, a character past the indent at the least.
        size_t low = start + 1;
        // The whole text is known not to fit, so the search stops one short of it.
        size_t high = text.size() - 1;
        while (low < high) {
            // Rounded up so that the range always shrinks: with low 4 and high 5, rounding down
            // would try 4 again and never finish.
            const size_t mid = (low + high + 1) / 2;
            if (fits(mid)) {
                low = mid;
            } else {
                high = mid - 1;
            }
        }
        // The search includes position low itself. If five characters of "alpha beta" fit, the
        // blank at 5 is found and the row is "alpha" in full.
        const size_t blank = text.rfind(L' ', low);
        const size_t cut = blank != std::wstring::npos && blank > start ? blank : low;
        rows.push_back(text.substr(0, cut));
        const size_t next = text.find_first_not_of(L' ', cut);
        // Only blanks were left, so no empty row follows.
        if (next == std::wstring::npos) {
            return rows;
        }
        text = std::wstring(kRowIndent) + text.substr(next);
        start = kRowIndent.size();
    }
}

}  // namespace

CDbgDlgP1::CDbgDlgP1(ui::WindowSystem& system, IDbgFiles& files)
    : ui::Dialog(system, kDialogId), m_files(files) {
    Bind(resources::service::kLogList, m_list);
    const std::wstring path = m_files.MakeLogFilePath();
    if (const auto host = plat::TheDataRoot().Resolve(path); host) {
        // Truncates an earlier file of that name. Binary mode keeps the written "\r\n" as it is.
        // If the path or the file fails, the list still works and m_strLogName stays empty.
        m_file.open(*host, std::ios::binary | std::ios::trunc);
    }
    if (m_file.is_open()) {
        m_strLogName = path.substr(path.find_last_of(L'\\') + 1);
    }
}

bool CDbgDlgP1::OnInitDialog() {
    SetPopupStyle(*this);
    m_list.Move(ClientRect());
    return true;
}

void CDbgDlgP1::OnSize(ui::Size client) {
    if (!m_list.IsCreated()) {
        return;
    }
    m_list.Move({0, 0, client.cx, client.cy});
    // Row numbers change with the width, so an old selection can't be restored; the last row is
    // selected in its place.
    const bool selected = m_list.GetCurSel() >= 0;
    m_list.ResetContent();
    m_rows.clear();
    for (const std::wstring& line : m_lines) {
        AddRows(line);
    }
    if (selected) {
        m_list.SetCurSel(m_list.GetCount() - 1);
    }
}

std::vector<std::wstring> CDbgDlgP1::RowsOf(std::wstring_view line) const {
    // Without a list there is no width to wrap to, so the line counts as one row until OnSize
    // rebuilds it.
    if (!m_list.IsCreated()) {
        return {std::wstring(line)};
    }
    // The scroll bar stands beside the rows as soon as they fill the list.
    const int width =
        m_list.ClientRect().Width() - ui::ScrollBar::kThickness - 2 * ui::ListBox::kTextIndent;
    const std::shared_ptr<const ui::Font> font =
        m_list.GetFont() ? m_list.GetFont() : ui::Dc::StockFont();
    return WrapLine(*font, line, width);
}

void CDbgDlgP1::AddRows(std::wstring_view line) {
    const std::vector<std::wstring> rows = RowsOf(line);
    for (const std::wstring& row : rows) {
        m_list.AddString(row);
    }
    m_rows.push_back(static_cast<int>(rows.size()));
}

void CDbgDlgP1::AddText(std::wstring_view text, WriteToFile write) {
    while (!text.empty()) {
        const size_t end = text.find_first_of(L"\r\n");
        const std::wstring_view line = text.substr(0, end);
        // npos is tested first, since adding 1 to it would wrap to 0 and the loop would never end.
        text.remove_prefix(end == std::wstring_view::npos ? text.size() : end + 1);
        while (!text.empty() && IsLineEnd(text.front())) {
            text.remove_prefix(1);
        }
        // Blank lines are dropped: "a\r\n\r\nb" gives the two lines a and b. Text without a line
        // end still makes a complete line, so a later call never continues it.
        if (line.empty()) {
            continue;
        }
        m_lines.emplace_back(line);
        AddRows(line);
        if (write == WriteToFile::Yes && m_file.is_open()) {
            m_file << plat::EncodeUtf8(line) << "\r\n";
            // Flushed line by line, so that a line doesn't wait in the stream's buffer if the
            // program stops.
            m_file.flush();
        }
    }
    TrimList();
}

void CDbgDlgP1::TrimList() {
    bool dropped = false;
    while (m_lines.size() > static_cast<size_t>(kMaxLines)) {
        // The oldest line's rows stand at the top, so row 0 is deleted as often as that line has
        // rows.
        for (int row = 0; row < m_rows.front(); ++row) {
            m_list.DeleteString(0);
        }
        m_lines.pop_front();
        m_rows.pop_front();
        dropped = true;
    }
    if (dropped) {
        m_list.SetCurSel(m_list.GetCount() - 1);
    }
}

// Empties the display and the stored lines only; the log file keeps what it has.
void CDbgDlgP1::Clear() {
    m_list.ResetContent();
    m_lines.clear();
    m_rows.clear();
}

void CDbgDlgP1::SaveToFile() {
    std::wstring text;
    // Built from whole lines and not from rows, so the wrapping and its indents don't reach the
    // file.
    for (const std::wstring& line : m_lines) {
        text += line + L"\r\n";
    }
    if (!m_files.SaveTextFile(kDebugFile, text)) {
        CMsgDlg(this).ShowMsgText(msgkind::kError, kDebugNotSaved);
    }
}

void CDbgDlgP1::ExportLogs() {
    (void)m_files.ExportLogs(m_strLogName);
}
