#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/base/Files.h"

// The instrument control's event lines (step changes, alarms, supply messages, measurement
// requests), collected from the hardware thread and the user-interface thread and taken in
// batches by the one-second service, which passes them to the debug dialog.
//
// A line is "%lu | %s\n": the milliseconds since the log was created, as an unsigned 32-bit
// number that wraps after 2^32 ms like the tick count, a blank, a vertical bar, a blank, the
// text and a line feed.
//
// Every line reaches the reader exactly once and in the order it was added. A take hands over
// everything added since the previous take, so the last line of a burst is not held back until
// another line follows it (at exit none ever would).
class CEventLog {
public:
    CEventLog();
    CEventLog(const CEventLog&) = delete;
    CEventLog& operator=(const CEventLog&) = delete;

    // Safe from any thread; called on the hardware thread inside its 10 ms and 200 ms jobs.
    void Add(std::wstring_view text);
    // The lines added since the previous take, or the empty text.
    void TakeText(std::wstring& out);

private:
    uint32_t m_dwStartTick = 0;
    // Guards m_strPending. Formatting happens before it is taken, so the writer holds it only
    // for an append and the reader only for a swap.
    std::mutex m_lock;
    std::wstring m_strPending;
};

// While it lives, every file operation of the program that fails puts a line into the event
// log: "file: ", the operation, the file and the cause ("file: write '.../Test.rec': Read-only
// file system"). A failure that the operator never saw, an automatic save while the instrument
// is under remote control, is found there. The composition root makes one for the instrument's
// log; the lines come from whichever thread met the failure.
class CFileFailureLog final : public plat::FileFailureSink {
public:
    explicit CFileFailureLog(CEventLog& log) : m_log(log) {}
    CFileFailureLog(const CFileFailureLog&) = delete;
    CFileFailureLog& operator=(const CFileFailureLog&) = delete;

    void OnFileFailure(const plat::Error& error) override;

private:
    CEventLog& m_log;
    plat::FileFailureScope m_scope{*this};
};
