#include "main/RemoteRequests.h"

#include <optional>

#include "apps/family/AppDialog.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "main/MainSoftKeys.h"
#include "platform/base/Format.h"
#include "platform/ui/core/WindowSystem.h"

namespace {

// Passes of the message behind an applied remote request, as many as a start's placing takes.
constexpr int kRemoteSettleRounds = 16;

const wchar_t* RemoteRequestName(uint32_t request) {
    switch (request) {
        case WM_REMOTE_MEAS_START:
            return L"MEAS:Start";
        case WM_REMOTE_MEAS_CONTINUE:
            return L"MEAS:Continue";
        case WM_REMOTE_MEAS_STOP:
            return L"MEAS:Stop";
        default:
            return L"a request";
    }
}

}  // namespace

void CRemoteRequests::OnRequest(uint32_t request, CAppDialog* active) {
    m_waiting.Push(request);
    ApplyWaiting(active);
}

void CRemoteRequests::OnSettled(CAppDialog* active) {
    if (m_bApplied) {
        // What the request posted goes round the main dialog, on to the applications, and what
        // they post in turn.
        ui::WindowSystem& system = *m_dialog.System();
        if (++m_nSettleRounds < kRemoteSettleRounds && system.Executor().HasPosted()) {
            (void)system.Post(m_dialog.Id(), WM_REMOTE_REQUEST_SETTLED);
            return;
        }
        m_bApplied = false;
    }
    ApplyWaiting(active);
}

void CRemoteRequests::DropWaiting() {
    m_waiting.Drain(
        [](uint32_t request) { LogNotTaken(request, L"the remote control has ended"); });
}

void CRemoteRequests::ApplyWaiting(CAppDialog* active) {
    if (m_bApplied || m_waiting.Empty()) {
        return;
    }
    // The application tells when its run has opened.
    if (active != nullptr && active->IsRunOpening()) {
        return;
    }
    if (const std::optional<uint32_t> request = m_waiting.Pop()) {
        Apply(*request, active);
    }
}

void CRemoteRequests::LogNotTaken(uint32_t request, std::wstring_view why) {
    theMeasSystem->GetCore().Log(
        plat::Sprintf(L"remote: %s not taken, %s", RemoteRequestName(request), why));
    // A start sent during a run leaves the run's error as it is.
    if (request == WM_REMOTE_MEAS_START && !theMeasStatus->IsBusy()) {
        theMeasSystem->NoteStartNotTaken();
    }
}

void CRemoteRequests::Apply(uint32_t request, CAppDialog* active) {
    ui::WindowSystem& system = *m_dialog.System();
    if (active != nullptr && request == WM_REMOTE_MEAS_START && !theMeasStatus->IsBusy()) {
        // A script starts once MEAS:State? reads Standby, which may be before the application's
        // poll has seen it: the keys are judged on the state the script was told.
        active->FollowRunStateNow();
        m_keys.Update(active);
    }
    if (active != nullptr) {
        for (const RemoteKeyRow& row : active->GetMember().keys.remote) {
            if (row.request == request && m_keys.Shows(row.key, row.bitmap)) {
                for (const uint32_t message : row.posts) {
                    if (message != 0) {
                        system.Broadcast(message);
                    }
                }
                m_bApplied = true;
                m_nSettleRounds = 0;
                (void)system.Post(m_dialog.Id(), WM_REMOTE_REQUEST_SETTLED);
                return;
            }
        }
    }
    LogNotTaken(request, L"no key offers it now");
    // The next request may wait behind this one.
    ApplyWaiting(active);
}
