#include "shell/service/DbgDlgP1.h"

#include <ios>

#include "foundation/ui/DialogHelpers.h"
#include "foundation/ui/MsgDlg.h"
#include "platform/base/DataRoot.h"
#include "platform/base/TextCodec.h"
#include "resources/dialogs/ServiceIds.h"
#include "shell/service/DbgFiles.h"

namespace {

constexpr std::wstring_view kDebugFile = L"Debug.txt";
constexpr std::wstring_view kDebugNotSaved = L"Debug.txt Not Saved !";

bool IsLineEnd(wchar_t c) {
    return c == L'\r' || c == L'\n';
}

}  // namespace

CDbgDlgP1::CDbgDlgP1(ui::WindowSystem& system, IDbgFiles& files)
    : ui::Dialog(system, kDialogId), m_files(files) {
    Bind(resources::service::kLogList, m_list);
    const std::wstring path = m_files.MakeLogFilePath();
    if (const auto host = plat::TheDataRoot().Resolve(path); host) {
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
    if (m_list.IsCreated()) {
        m_list.Move({0, 0, client.cx, client.cy});
    }
}

void CDbgDlgP1::AddText(std::wstring_view text, WriteToFile write) {
    while (!text.empty()) {
        const size_t end = text.find_first_of(L"\r\n");
        const std::wstring_view line = text.substr(0, end);
        text.remove_prefix(end == std::wstring_view::npos ? text.size() : end + 1);
        while (!text.empty() && IsLineEnd(text.front())) {
            text.remove_prefix(1);
        }
        if (line.empty()) {
            continue;
        }
        m_list.AddString(line);
        if (write == WriteToFile::Yes && m_file.is_open()) {
            m_file << plat::EncodeUtf8(line) << "\r\n";
            m_file.flush();
        }
    }
    TrimList();
}

void CDbgDlgP1::TrimList() {
    bool dropped = false;
    while (m_list.GetCount() > kMaxLines) {
        m_list.DeleteString(0);
        dropped = true;
    }
    if (dropped) {
        m_list.SetCurSel(m_list.GetCount() - 1);
    }
}

void CDbgDlgP1::Clear() {
    m_list.ResetContent();
}

void CDbgDlgP1::SaveToFile() {
    std::wstring text;
    for (int i = 0; i < m_list.GetCount(); ++i) {
        text += m_list.GetText(i) + L"\r\n";
    }
    if (!m_files.SaveTextFile(kDebugFile, text)) {
        CMsgDlg(this).ShowMsgText(msgkind::kError, kDebugNotSaved);
    }
}

void CDbgDlgP1::ExportLogs() {
    (void)m_files.ExportLogs(m_strLogName);
}
