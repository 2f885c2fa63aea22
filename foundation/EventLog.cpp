#include "foundation/EventLog.h"

#include <utility>

#include "platform/base/Clock.h"
#include "platform/base/Format.h"
#include "platform/base/TextCodec.h"

CEventLog::CEventLog() : m_dwStartTick(plat::TheClock().Tick32()) {}

void CEventLog::Add(std::wstring_view text) {
    // Unsigned subtraction keeps the stamp right across the wrap of the tick count.
    const uint32_t elapsed = plat::TheClock().Tick32() - m_dwStartTick;
    const std::wstring line = plat::Sprintf(L"%lu | %s\n", elapsed, text);
    const std::lock_guard lock(m_lock);
    m_strPending += line;
}

void CEventLog::TakeText(std::wstring& out) {
    out.clear();
    // The swap gives the reader's buffer to the writer, so a steady log reuses both.
    const std::lock_guard lock(m_lock);
    std::swap(out, m_strPending);
}

void CFileFailureLog::OnFileFailure(const plat::Error& error) {
    m_log.Add(L"file: " + plat::DecodeUtf8(error.message));
}
