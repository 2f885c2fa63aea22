#pragma once

#include <deque>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls/ListBox.h"
#include "platform/ui/core/Dialog.h"
#include "shell/service/DbgIds.h"

class IDbgFiles;

namespace ui {
class WindowSystem;
}

// Whether the lines of a text go to the log file as well as to the list.
enum class WriteToFile { No, Yes };

// The service window's log page: the last lines of the instrument's event log, every line also
// in the log file of this run (UTF-8, CR LF, flushed line by line, so that a crash loses
// nothing). A line longer than the list is wide goes on in indented rows under it, laid out
// again at each size of the window, so that none is cut at the list's edge. The page exists from
// start-up to exit, hidden or not, so nothing logged while the window is hidden is missed.
// User-interface thread only.
class CDbgDlgP1 : public ui::Dialog {
public:
    static constexpr int kDialogId = dbg_ids::kLogPage;
    static constexpr int kMaxLines = 50;

    // Opens the log file; without one the page still lists the lines.
    CDbgDlgP1(ui::WindowSystem& system, IDbgFiles& files);

    // Every non-empty line of the text (lines end at CR, LF or both) into the list, and into
    // the file when asked; the list keeps the last kMaxLines, the newest row selected once any
    // dropped out.
    void AddText(std::wstring_view text, WriteToFile write);
    // Empties the list; the file keeps every line.
    void Clear();
    // The listed lines as "Debug.txt" in the program folder; a failure is reported.
    void SaveToFile();
    // The log files to the USB stick, except the one this run writes.
    void ExportLogs();

    // The log file's name without its folder; empty when it could not be opened.
    [[nodiscard]] const std::wstring& LogFileName() const { return m_strLogName; }

protected:
    bool OnInitDialog() override;
    void OnSize(ui::Size client) override;

private:
    // The rows of a line in the list as wide as it is now.
    [[nodiscard]] std::vector<std::wstring> RowsOf(std::wstring_view line) const;
    void AddRows(std::wstring_view line);
    void TrimList();

    IDbgFiles& m_files;
    ui::ListBox m_list;
    // The lines listed, and the rows each takes in the list.
    std::deque<std::wstring> m_lines;
    std::deque<int> m_rows;
    std::ofstream m_file;
    std::wstring m_strLogName;
};
