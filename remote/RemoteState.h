#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/base/Installed.h"
#include "remote/RemoteLiveValues.h"
#include "testrecord/SetupData.h"

// What the remote commands need of the program besides its global objects: the broadcast of a
// message to every top-level window, the start-up file handling, and the remote screen. The
// composition root fills it; tests record.
struct CRemoteHost {
    std::function<void(uint32_t message, uintptr_t w, intptr_t l)> broadcast;
    // Runs the start-up file handling (the template, the last run's measurements) now when it
    // has not run yet; it waits for the start-up warning to go, and a client may come first.
    std::function<void()> finishStartup;
    // Whether the remote screen is served, and its start (true) or stop (false).
    std::function<bool()> isScreenRunning;
    std::function<void(bool on)> setScreen;

    void Broadcast(uint32_t message, uintptr_t w = 0, intptr_t l = 0) const {
        if (broadcast) {
            broadcast(message, w, l);
        }
    }
    void FinishStartup() const {
        if (finishStartup) {
            finishStartup();
        }
    }
};

// The remote copy of the device definition.
struct CRemoteDutValues {
    static constexpr int kWindings = 3;
    static constexpr int kTerminals = 4;

    std::array<std::wstring, kWindings> windingName;
    std::array<std::array<std::wstring, kTerminals>, kWindings> terminal;
    std::array<int, kWindings> connection{};
    std::array<int, kWindings> clock{};
    std::array<uint16_t, kWindings> wireMaterial{};
    std::array<uint8_t, kWindings> tapChanger{};
    uint8_t lock = 0;
};

// The remote copy of the settings and of a few selections. The settings copy is a whole
// settings record; only the values the remote control carries are handed back (see Apply).
struct CRemoteSettingValues {
    using PhaseChoice = std::array<std::array<uint8_t, 3>, 3>;

    int appId = 0;
    int secondWinding = 0;
    PhaseChoice resPhase{};
    PhaseChoice hrPhase{};
    int risDataSet = 0;
    CSetupData setup;
};

// The remote state: while a client has the instrument, it changes a copy of the definition and
// of the settings; RemoteToLocal hands the copy over to the live objects at once and tells the
// windows. It also holds the remote-mode flag that locks local operation.
//
// Every command runs on the user-interface thread, so the copy and the live objects have one
// writer; the mutex keeps the hand-over and the application choice whole for any other reader.
class CRemoteState {
public:
    CRemoteState() = default;
    CRemoteState(const CRemoteState&) = delete;
    CRemoteState& operator=(const CRemoteState&) = delete;

    [[nodiscard]] bool IsRemoteMode() const { return m_bRemoteMode.load(); }
    // Remote enable: in local mode, enters remote mode, lets the start-up file handling finish,
    // captures definition and settings and tells the windows. False (nothing done) in remote
    // mode.
    bool EnterRemoteMode(const CRemoteHost& host);
    // Go to local (the client's GTL, the operator's File/Local key): in remote mode, leaves it
    // and tells the windows; the copy stays and is not applied. False in local mode.
    bool LeaveRemoteMode(const CRemoteHost& host);
    // The flag alone, for the operator's File/Local key, whose main dialog tells the windows.
    bool ClearRemoteMode() { return m_bRemoteMode.exchange(false); }

    void CaptureDut();
    void CaptureSettings();
    // The copy as the commands read and change it: one that was never captured is captured
    // first, as REN would, so that a client that asks before its first REN learns the live
    // definition and settings instead of the empty values of a copy nobody took yet.
    [[nodiscard]] CRemoteDutValues& CapturedDut(const CRemoteHost& host);
    [[nodiscard]] CRemoteSettingValues& CapturedSettings(const CRemoteHost& host);
    // A DUT:SET: command changed the copy since it was taken: a hand-over then hands over a
    // definition the client chose, not the one it found.
    void NoteDutSent() { m_bDutSent = true; }
    // The copy to the live objects, then the messages the windows rely on, in this order.
    void ApplyDut(const CRemoteHost& host);
    void ApplySettings(const CRemoteHost& host);

    [[nodiscard]] std::mutex& Mutex() { return m_mutex; }
    [[nodiscard]] CRemoteLiveValues& Live() { return m_live; }

private:
    CRemoteDutValues m_dut;
    CRemoteSettingValues m_settings;
    CRemoteLiveValues m_live;
    std::atomic<bool> m_bRemoteMode{false};
    bool m_bCaptured = false;
    bool m_bDutSent = false;
    std::mutex m_mutex;

    void CaptureOnce(const CRemoteHost& host);
};

// The program's remote state, installed by the composition root for the windows that read the
// flag (the main dialog's File/Local key leaves remote mode through it).
using RemoteStateScope = plat::InstalledScope<CRemoteState>;
