#include "remote/RemoteLiveValues.h"

#include <array>

#include "instrument/AdcEngine.h"
#include "instrument/MeasCore.h"

namespace {

constexpr std::array<int, 3> kWindingChannel{0, 1, 3};

bool IsLiveIndex(int index, int count) {
    return index >= 0 && index < count;
}

}  // namespace

void CRemoteLiveValues::Bind(IMeasCore& core) {
    m_pCore = &core;
    m_pAdc = &core.GetAdc();
    m_pSensors = &core.GetTempSensors();
}

CTempChannel CRemoteLiveValues::Temperature(int group, int slot) const {
    if (m_pSensors == nullptr || !IsLiveIndex(group, kGroups) || !IsLiveIndex(slot, kSlots)) {
        return {};
    }
    // Group 0 is the instrument's own inputs, groups 1 to 3 the external groups in turn.
    return m_pSensors->GetChannel(group * kSlots + slot);
}

float CRemoteLiveValues::Voltage(int index) const {
    return m_pAdc != nullptr && IsLiveIndex(index, kVoltages) ? m_pAdc->GetVoltage(index) : 0.0f;
}

float CRemoteLiveValues::Current(int index) const {
    if (m_pAdc == nullptr || !IsLiveIndex(index, kCurrents)) {
        return 0.0f;
    }
    return index == 0 ? m_pAdc->GetCurrentA() : m_pAdc->GetCurrentB();
}

float CRemoteLiveValues::Resistance(int index) const {
    return m_pAdc != nullptr && IsLiveIndex(index, kResistances) ? m_pAdc->GetLiveR(index) : 0.0f;
}

bool CRemoteLiveValues::IsWindingStable(int winding) const {
    return m_pAdc != nullptr && IsLiveIndex(winding, static_cast<int>(kWindingChannel.size())) &&
           m_pAdc->IsStable(kWindingChannel[static_cast<size_t>(winding)]);
}

CRemoteLiveValues::Demag CRemoteLiveValues::DemagValues() const {
    if (m_pCore == nullptr || m_pAdc == nullptr) {
        return {};
    }
    return {m_pCore->GetFluxAmplitude(), m_pAdc->m_fFlux.load(), m_pAdc->GetCurrentA(),
            m_pAdc->m_fSaturationCurrent.load(), m_pAdc->m_fDemagResistance.load()};
}
