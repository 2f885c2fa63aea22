#include "remote/RemoteState.h"

#include "foundation/FoundationGlobals.h"
#include "foundation/ui/WindowMessages.h"
#include "instrument/meas/InstrumentGlobals.h"
#include "instrument/meas/MeasStatus.h"
#include "remote/RemoteCmdCtx.h"
#include "testrecord/DataGlobals.h"
#include "testrecord/DutData.h"
#include "testrecord/LiveTest.h"
#include "testrecord/MeasDataHR.h"
#include "testrecord/MeasDataRes.h"
#include "testrecord/MeasDataRis.h"

namespace {

constexpr int kWindings = CRemoteDutValues::kWindings;

// Whether the resistance store holds winding w, phase p at the winding's present tap: a phase
// taken out of the choice then shows its data.
bool ResHasData(int w, int p) {
    return theMeasDataRes->FindRecord(w, theMeasStatus->GetTap(w), p) >= 0;
}

bool HrHasData(int w, int p) {
    return theMeasDataHR->FindRecordByWindingPhase(w, p) >= 0;
}

// The settings the remote control carries, from the copy onto the live record: every value
// but the tap-control block (which the tap-changer commands reach directly) and the change
// flag, which the hand-over leaves as it was. Both overwrite flags are handed over on.
void ApplyCarriedSettings(const CSetupData& copy, CSetupData& live) {
    CSetupData applied = copy;
    applied.SetTapControlWinding(live.GetTapControlWinding());
    applied.SetRemoteControlled(live.GetRemoteControlled());
    applied.SetTapChangeTimeOut(live.GetTapChangeTimeOut());
    applied.SetTapSelection(live.GetTapSelection());
    applied.SetAllTapsFrom(live.GetAllTapsFrom());
    applied.SetAllTapsTo(live.GetAllTapsTo());
    applied.SetOnLoad(live.GetOnLoad());
    applied.SetShortUnusedWinding(live.GetShortUnusedWinding());
    applied.SetOverwriteRes(1);
    applied.SetHeatRunFlag(1);
    applied.SetModified(live.GetModified());
    live = std::move(applied);
}

}  // namespace

bool CRemoteState::EnterRemoteMode(const CRemoteHost& host) {
    // The flag first: a box the start-up file handling opens then answers itself, as it does
    // whenever that handling runs under remote control.
    if (m_bRemoteMode.exchange(true)) {
        return false;
    }
    // A client that comes before the start-up warning has gone would otherwise copy the factory
    // definition and settings, which the template then replaces behind its back.
    host.FinishStartup();
    CaptureDut();
    CaptureSettings();
    host.Broadcast(WM_REMOTE_MODE_CHANGED);
    return true;
}

void CRemoteState::CaptureOnce(const CRemoteHost& host) {
    // Only a live test that exists can be copied; without one the copy stays as it is.
    if (m_bCaptured || !theDutData.IsConstructed() || !theSetupData.IsConstructed()) {
        return;
    }
    host.FinishStartup();
    CaptureDut();
    CaptureSettings();
}

CRemoteDutValues& CRemoteState::CapturedDut(const CRemoteHost& host) {
    CaptureOnce(host);
    return m_dut;
}

CRemoteSettingValues& CRemoteState::CapturedSettings(const CRemoteHost& host) {
    CaptureOnce(host);
    return m_settings;
}

// The context's copies live here, beside the capture, so that the parser and its context build
// without the live objects the capture reads (the parser's fuzz target links them alone).
CRemoteDutValues& CRemoteCmdCtx::Dut() const {
    return m_state.CapturedDut(m_host);
}

CRemoteSettingValues& CRemoteCmdCtx::Settings() const {
    return m_state.CapturedSettings(m_host);
}

bool CRemoteState::LeaveRemoteMode(const CRemoteHost& host) {
    if (!ClearRemoteMode()) {
        return false;
    }
    host.Broadcast(WM_REMOTE_MODE_CHANGED);
    return true;
}

void CRemoteState::CaptureDut() {
    m_bCaptured = true;
    m_bDutSent = false;
    const CDutData& live = *theDutData;
    for (int w = 0; w < kWindings; ++w) {
        const size_t i = static_cast<size_t>(w);
        m_dut.windingName[i] = live.m_strWindingName[i];
        m_dut.terminal[i] = live.m_strTerminal[i];
        m_dut.clock[i] = live.m_nVectorGroup[i];
        m_dut.connection[i] = live.m_nConnection[i];
        m_dut.wireMaterial[i] = live.m_wWireMaterial[i];
        m_dut.tapChanger[i] = 0;
    }
    m_dut.lock = live.m_bLocked;
}

void CRemoteState::CaptureSettings() {
    m_settings.setup = *theSetupData;
    m_settings.appId = g_nActiveApp;
    m_settings.secondWinding = g_nSecondWinding;
    for (int w = 0; w < kWindings; ++w) {
        for (int p = 0; p < 3; ++p) {
            const size_t wi = static_cast<size_t>(w);
            const size_t pi = static_cast<size_t>(p);
            m_settings.resPhase[wi][pi] =
                theMeasDataRes->GetPhaseStates().IsChosenPhaseState(w, p, PHASE_SELECTED) ? 1 : 0;
            m_settings.hrPhase[wi][pi] =
                theMeasDataHR->m_phaseStates.IsChosenPhaseState(w, p, PHASE_SELECTED) ? 1 : 0;
        }
    }
    m_settings.risDataSet = theMeasDataRis->m_nDataSet;
}

void CRemoteState::ApplyDut(const CRemoteHost& host) {
    std::lock_guard lock(m_mutex);
    CDutData& live = *theDutData;
    // Written directly: the hand-over does not count as an edit of the definition.
    for (int w = 0; w < kWindings; ++w) {
        const size_t i = static_cast<size_t>(w);
        live.m_strWindingName[i] = m_dut.windingName[i];
        live.m_strTerminal[i] = m_dut.terminal[i];
        live.m_nVectorGroup[i] = m_dut.clock[i];
        live.m_nConnection[i] = m_dut.connection[i];
        live.m_wWireMaterial[i] = m_dut.wireMaterial[i];
        live.m_bTapChanger[i] = m_dut.tapChanger[i];
    }
    live.m_bLocked = m_dut.lock;
    host.Broadcast(WM_DUT_CHANGED, 2, m_bDutSent ? 0 : kDutHandedBackAsTaken);
    host.Broadcast(WM_DUT_CHANGED, 1, 0);
    host.Broadcast(WM_REFRESH_WINDING_BUTTONS);
}

void CRemoteState::ApplySettings(const CRemoteHost& host) {
    std::lock_guard lock(m_mutex);
    // The main dialog selects the application as the first of the messages the windows see.
    host.Broadcast(WM_SELECT_APP, static_cast<uintptr_t>(m_settings.appId));
    ApplyCarriedSettings(m_settings.setup, *theSetupData);
    host.Broadcast(WM_DATA_CHANGED, DATA_SETTINGS, 0);
    host.Broadcast(WM_USERSETTINGS_CHANGED, 1, 0);
    for (int w = 0; w < kWindings; ++w) {
        for (int p = 0; p < 3; ++p) {
            const size_t wi = static_cast<size_t>(w);
            const size_t pi = static_cast<size_t>(p);
            theMeasDataRes->GetPhaseStates().SetPhaseSelected(
                w, p, m_settings.resPhase[wi][pi] != 0, ResHasData);
            (void)theMeasDataHR->m_phaseStates.SetPhaseState(
                w, p, m_settings.hrPhase[wi][pi] != 0 ? PHASE_SELECTED : PHASE_NOT_SELECTED,
                HrHasData);
        }
    }
    host.Broadcast(WM_DATA_CHANGED, DATA_RES_RESULTS, -1);
    host.Broadcast(WM_DATA_CHANGED, DATA_HR_RESULTS, -1);
    m_settings.secondWinding = m_settings.secondWinding >= 1 ? 1 : 0;
    g_nSecondWinding = m_settings.secondWinding;
    host.Broadcast(WM_SECOND_WINDING_TOGGLED);
    theMeasDataRis->m_nDataSet = m_settings.risDataSet;
    host.Broadcast(WM_RIS_DATASET_CHANGED);
}
