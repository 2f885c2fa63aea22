#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/ui/BehindQueue.h"

class CAppDialog;
class CMainSoftKeys;
namespace ui {
class Window;
}

// MEAS:Start, MEAS:Continue and MEAS:Stop of the remote control, each through the soft key that
// the active application's row names, as the operator would press it. A request waits, in its
// order, while an earlier one is on its way round the windows or the active application's run is
// still opening; it is then applied against the keys as they stand (WM_REMOTE_REQUEST_SETTLED).
class CRemoteRequests {
public:
    // `dialog` is the main dialog, which the settling message goes round.
    CRemoteRequests(ui::Window& dialog, CMainSoftKeys& keys) : m_dialog(dialog), m_keys(keys) {}

    void OnRequest(uint32_t request, CAppDialog* active);
    void OnSettled(CAppDialog* active);
    // The requests that still wait go with the remote control.
    void DropWaiting();
    // "remote: MEAS:Start not taken, " and why, in the event log.
    static void LogNotTaken(uint32_t request, std::wstring_view why);

private:
    // Applies the oldest waiting request when nothing holds it back.
    void ApplyWaiting(CAppDialog* active);
    // Presses the key that offers the request, then lets what it posted go round the windows
    // before the next one; a request that no key offers is named in the event log.
    void Apply(uint32_t request, CAppDialog* active);

    ui::Window& m_dialog;
    CMainSoftKeys& m_keys;
    BehindQueue<uint32_t> m_waiting;
    // The passes of the message behind the request applied last, and whether that one is still
    // on its way.
    int m_nSettleRounds = 0;
    bool m_bApplied = false;
};
