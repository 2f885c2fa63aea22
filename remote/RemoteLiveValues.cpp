/*
 * Hands out single values of the measurement system's readings by index. Each call takes fresh
 * readings, so values from separate calls may belong to different moments; an unbound object or a
 * bad index gives a default instead.
 */
#include "remote/RemoteLiveValues.h"

#include <array>

#include "instrument/meas/MeasSystem.h"

namespace {

constexpr std::array<int, 3> kWindingChannel{0, 1, 3};

bool IsLiveIndex(int index, int count) {
    return index >= 0 && index < count;
}

}  // namespace

// The channels lie in one flat table, eight to a group: group 2, slot 3 is channel 2 * 8 + 3 = 19.
CTempChannel CRemoteLiveValues::Temperature(int group, int slot) const {
    if (m_pSystem == nullptr || !IsLiveIndex(group, kGroups) || !IsLiveIndex(slot, kSlots)) {
        return {};
    }
    // Group 0 is the instrument's own inputs, groups 1 to 3 the external groups in turn.
    return m_pSystem->TakeTempReadings().channel[group * kSlots + slot];
}

// A zero can also be a real reading; IsBound tells the unbound case apart.
float CRemoteLiveValues::Voltage(int index) const {
    return m_pSystem != nullptr && IsLiveIndex(index, kVoltages)
               ? m_pSystem->TakeLiveReadings().voltage[index]
               : 0.0f;
}

float CRemoteLiveValues::Current(int index) const {
    return m_pSystem != nullptr && IsLiveIndex(index, kCurrents)
               ? m_pSystem->TakeLiveReadings().current[index]
               : 0.0f;
}

float CRemoteLiveValues::Resistance(int index) const {
    return m_pSystem != nullptr && IsLiveIndex(index, kResistances)
               ? m_pSystem->TakeLiveReadings().resistance[index]
               : 0.0f;
}

bool CRemoteLiveValues::IsWindingStable(int winding) const {
    return m_pSystem != nullptr && IsLiveIndex(winding, static_cast<int>(kWindingChannel.size())) &&
           m_pSystem->TakeLiveReadings().stable[kWindingChannel[static_cast<size_t>(winding)]];
}

CRemoteLiveValues::Demag CRemoteLiveValues::DemagValues() const {
    if (m_pSystem == nullptr) {
        return {};
    }
    // Taken once, so that the five values belong to the same readings. All are floats, so the list
    // below must follow the field order of Demag.
    const LiveReadings live = m_pSystem->TakeLiveReadings();
    return {live.referenceFlux, live.flux, live.current[0], live.saturationCurrent,
            live.demagResistance};
}
