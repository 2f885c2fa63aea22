#include "instrument/core/BaseSteps.h"

#include "platform/base/Format.h"

namespace {

constexpr uint32_t kNullingIntervalMs = 120'000;
// From power-up to the safe state every channel only absorbs, with both voltages at this.
constexpr float kPowerUpVolts = 2.0f;

}  // namespace

void CBaseSteps::DoBaseSteps() {
    CMainSupply& supply = m_source.GetMainSupply();
    CSwitchBoard& board = m_source.GetSwitchBoard();
    const int step = Step();
    switch (step) {
        case STEP_POWER_UP:
            m_core.SetStatus(STATUS_DISCHARGING);
            m_core.SetAllChannels({.voltageV = kPowerUpVolts,
                                   .absorbV = kPowerUpVolts,
                                   .currentA = CMainSupply::ABSORB_ONLY_A});
            m_core.PushStep(STEP_SAFE_STATE, 0);
            break;
        case STEP_SAFE_STATE:
            m_core.SetStatus(STATUS_DISCHARGING);
            if (Cycle() == 0) {
                m_safety.ResetHardware();
            } else if (Cycle() == 2) {
                supply.Apply(EnabledOutputs::None);
                m_adc.Start(CAdcEngine::kCmdAcquire);
                m_adc.SelectCurrentChannel(0, 0);
                m_adc.SetFilterShifts(6, 6);
                board.SetLineA(0);
                board.SetLineB(0);
                board.Write(1, 0, 0);
            }
            m_core.PushStep(Cycle() <= 5 ? STEP_SAFE_STATE : STEP_INTERLOCK, 0);
            break;
        case STEP_DISCHARGE_WAIT:
            m_core.SetStatus(STATUS_DISCHARGING);
            DoDischargeWait();
            break;
        case STEP_RESET:
            m_core.SetStatus(STATUS_RESET);
            if (Cycle() == 0) {
                m_core.ResetHardware();
                m_safety.ResetAlerts();
            }
            if (Cycle() <= 2) {
                m_core.PushStep(STEP_RESET, 0);
            } else if (!m_adc.IsNullingDone()) {
                // The converters' offsets are zero until a nulling has ended (or half refined
                // after one that was cut short), and a reading of a few tens of millivolts is
                // then off by several hundredths of a per cent: they are nulled before standby,
                // and before a start that waits, instead of two minutes later.
                m_core.PushStep(STEP_OFFSET_NULLING, 0);
            }
            break;
        case STEP_INTERLOCK:
            m_core.ShowLock();
            // A start placed while the instrument is locked would energise the terminals on its
            // own once the interlock closes, maybe minutes later: it is dropped.
            if (const int dropped = m_core.DropPendingStep(); dropped != 0) {
                Log(plat::Sprintf(L"Start Step %i Dropped: Interlock", dropped));
            }
            if (m_safety.IsAlarmFree()) {
                m_safety.ResetAlerts();
                m_core.PushStep(STEP_DISCHARGE_WAIT, 0);
            } else if (Cycle() > 10 && m_safety.IsAdcFail()) {
                m_core.PushStep(STEP_SAFE_STATE, 0);
            } else {
                m_core.PushStep(STEP_INTERLOCK, 0);
            }
            break;
        case STEP_STANDBY:
            if (!m_safety.IsReady()) {
                // Standby is not announced for the one tick before the interlock step: a run
                // that ended on an open interlock would show standby, and a start placed then
                // would run on its own once the interlock closes.
                m_core.PushStep(STEP_INTERLOCK, 0);
            } else {
                m_core.SetStatus(STATUS_STANDBY);
                if (m_core.GetNow() - m_adc.GetNullingTime() > kNullingIntervalMs) {
                    m_core.PushStep(STEP_OFFSET_NULLING, 0);
                }
            }
            m_core.ClearRequests();
            break;
        case STEP_OFFSET_NULLING:
            m_core.SetStatus(STATUS_OFFSET_NULLING);
            m_adc.StartOffsetNulling();
            m_core.PushStep(STEP_NULLING_WAIT, 0);
            break;
        case STEP_NULLING_WAIT:
            m_core.SetStatus(STATUS_OFFSET_NULLING);
            if (m_adc.HasNullingFailed()) {
                // Silent converters: the instrument goes safe and retries them from there, and
                // a start that waited for the nulling ends with their error.
                m_core.RaiseError(ERR_ADC_INIT);
                m_core.PushStep(STEP_SAFE_STATE, 0);
            } else if (!m_adc.IsNullingDone()) {
                m_core.PushStep(STEP_NULLING_WAIT, 0);
            }
            break;
        default:
            m_core.PushStep(step + 1, 0);
            break;
    }
}

void CBaseSteps::DoDischargeWait() {
    if (Cycle() == 0) {
        m_nCountA = 0;
    }
    // Without running current converters nothing tells that the winding has discharged.
    if (m_core.ReadWindingCurrent(m_nCountA) == WindingCurrent::Discharged) {
        m_core.PushStep(STEP_RESET, 0);
    } else {
        m_core.PushStep(STEP_DISCHARGE_WAIT, 0);
    }
}

void CBaseSteps::DoSteps1000() {
    const int step = Step();
    if (step != STEP_END) {
        m_core.PushStep(step + 1, 0);
        return;
    }
    m_core.SetStatus(STATUS_DISCHARGING);
    if (Cycle() == 0) {
        m_core.ResetHardware();
    }
    if (Cycle() > 2 && !m_safety.IsOvpActive()) {
        m_safety.ResetAlerts();
    } else {
        m_core.PushStep(STEP_END, 0);
    }
}
