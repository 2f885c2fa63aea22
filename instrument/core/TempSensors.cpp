/*
 * Turns raw converter counts into resistances and temperatures. After Init, Update refreshes the
 * internal channels from the safety monitor and UpdateAll the node groups from its frame sequence.
 * A node's calibration record supplies the scales that Convert needs for its measurement records.
 * One lock guards channels, presence flags and identities between the updates and the getters.
 */
#include "instrument/TempSensors.h"

#include <bit>
#include <cmath>

#include "foundation/ConfigIni.h"
#include "instrument/core/SafetyMonitor.h"

namespace {

constexpr double kOhmsPerCount = 8.9406974e-5;
constexpr int32_t kRawMin = 900000;
constexpr int32_t kRawMax = 2000000;
constexpr uint8_t kRecordPresent = 129;
constexpr uint8_t kCalibrationRecord = 2;
constexpr uint8_t kMeasurementRecord = 3;
// The node register that holds the probe of each channel of a group.
constexpr std::array<int, 8> kSlot{1, 2, 5, 6, 0, 3, 4, 7};
// Configuration registers 8 to 25 are kept from index 0: calibration floats, second values and
// the identity values.
constexpr int kSecondValues = 8;
constexpr int kIdentity = 16;
constexpr int kIdentitySplit = 17;

int32_t SignExtend24(uint32_t raw) {
    // Bit 23 moves to the sign position and the arithmetic shift back copies it down: 0xFFFFFF
    // becomes -1.
    return static_cast<int32_t>(raw << 8) >> 8;
}

}  // namespace

void CTempSensors::Init(const CCalibValues* calib, CSafetyMonitor* safety) {
    m_pCalib = calib;
    m_pSafety = safety;
    {
        std::lock_guard lock(m_lock);
        m_abPresent.fill(false);
        for (int channel = INTERNAL_CHANNELS; channel < CHANNEL_COUNT; ++channel) {
            m_aChannel[channel].value.m_bValid = false;
        }
    }
    // LoadScale takes m_lock itself, so the block above releases it first.
    LoadScale();
}

void CTempSensors::LoadScale() {
    if (m_pCalib == nullptr) {
        return;
    }
    std::lock_guard lock(m_lock);
    for (int k = 0; k < INTERNAL_CHANNELS; ++k) {
        // The scale is a stored product, so changed gain corrections take effect only when
        // LoadScale runs again.
        m_aChannel[k].scale = static_cast<float>(m_pCalib->m_afTGainCorr[k] * kOhmsPerCount);
    }
}

bool CTempSensors::Convert(int32_t raw, float scale, Reading& out) {
    // A node's scale is 0 until its calibration record arrives; that, or a factor that is not a
    // number, would turn a good reading into a plausible but false temperature.
    if (raw < kRawMin || raw > kRawMax || !(scale > 0.0f) || !std::isfinite(scale)) {
        return false;
    }
    const double resistance = static_cast<double>(raw) * static_cast<double>(scale);
    // Inverse of the quadratic curve of a 100-ohm platinum sensor: with a factor of 1, raw 1118481
    // gives 100 ohms and about 0 degrees Celsius; 138.5 ohms gives about 100.
    const double temperature =
        3367.820068359375 - std::sqrt(1.13422e7 - (resistance - 100.0) * 17235.400390625);
    // Above about 758 ohms the root's argument is negative and the result is not a number.
    if (!std::isfinite(temperature)) {
        return false;
    }
    out.resistance = static_cast<float>(resistance);
    out.temperature = static_cast<float>(temperature);
    return true;
}

void CTempSensors::SetChannel(int channel, bool valid, const Reading& reading) {
    CTempChannel& value = m_aChannel[channel].value;
    value.m_bValid = valid;
    if (valid) {
        value.m_fResistance = reading.resistance;
        value.m_fTemperature = reading.temperature;
    } else {
        // The last good resistance stays; only the temperature is replaced by the marker.
        value.m_fTemperature = INVALID_TEMPERATURE;
    }
}

void CTempSensors::Update() {
    if (m_pSafety == nullptr) {
        return;
    }
    std::lock_guard lock(m_lock);
    for (int k = 0; k < INTERNAL_CHANNELS; ++k) {
        Reading reading;
        const int32_t raw = SignExtend24(m_pSafety->GetTemperatureRaw(k));
        const bool valid = Convert(raw, m_aChannel[k].scale, reading);
        SetChannel(k, valid, reading);
    }
}

// The caller holds m_lock. Scales and identity stay, so a node that comes back with a measurement
// record converts without a new calibration record.
void CTempSensors::SetGroupAbsent(int group) {
    m_abPresent[group] = false;
    for (int k = 0; k < GROUP_CHANNELS; ++k) {
        const int channel = INTERNAL_CHANNELS + GROUP_CHANNELS * group + k;
        m_aChannel[channel].value.m_bValid = false;
        m_aChannel[channel].value.m_fTemperature = INVALID_TEMPERATURE;
    }
}

void CTempSensors::UpdateAll() {
    if (m_pSafety == nullptr) {
        return;
    }
    const CPifFrameSeq& seq = m_pSafety->GetFrameSeq();
    std::lock_guard lock(m_lock);
    for (int g = 0; g < GROUP_COUNT; ++g) {
        const CNodeRecord& node = seq.GetNode(g);
        const int first = INTERNAL_CHANNELS + GROUP_CHANNELS * g;
        if (node.m_byStatus == kRecordPresent && node.m_nState == kCalibrationRecord) {
            for (int k = 0; k < GROUP_CHANNELS; ++k) {
                // The register holds the float's bit pattern; a numeric conversion would give a
                // different factor.
                const float factor = std::bit_cast<float>(node.m_anConfiguration[k]);
                m_aChannel[first + k].scale = static_cast<float>(factor * kOhmsPerCount);
                m_aChannel[first + k].second = node.m_anConfiguration[kSecondValues + k];
            }
            const uint32_t split = node.m_anConfiguration[kIdentitySplit];
            m_aIdentity[g] = CTempNodeIdentity{
                node.m_anConfiguration[kIdentity], static_cast<uint8_t>(split),
                static_cast<uint8_t>(split >> 8), static_cast<uint16_t>(split >> 16)};
            // No readings are taken from a calibration record, so the group counts as absent until
            // a measurement record arrives.
            SetGroupAbsent(g);
        } else if (node.m_byStatus == kRecordPresent && node.m_nState == kMeasurementRecord) {
            m_abPresent[g] = true;
            for (int k = 0; k < GROUP_CHANNELS; ++k) {
                Reading reading;
                // Only the measurement is reordered: channel 4 of a group reads slot 0 but uses
                // the scale from calibration float 4. A rejected reading invalidates its channel
                // while the group stays present.
                const bool valid =
                    Convert(node.m_anMeasurement[kSlot[k]], m_aChannel[first + k].scale, reading);
                SetChannel(first + k, valid, reading);
            }
        } else {
            SetGroupAbsent(g);
        }
    }
}

CTempChannel CTempSensors::GetChannel(int channel) const {
    // The copy is made under the lock, so a reader gets no half-written channel; an index out of
    // range throws.
    std::lock_guard lock(m_lock);
    return m_aChannel.at(channel).value;
}

bool CTempSensors::IsGroupPresent(int group) const {
    std::lock_guard lock(m_lock);
    return m_abPresent.at(group);
}

CTempNodeIdentity CTempSensors::GetIdentity(int group) const {
    std::lock_guard lock(m_lock);
    return m_aIdentity.at(group);
}

uint32_t CTempSensors::GetSecondValue(int channel) const {
    std::lock_guard lock(m_lock);
    return m_aChannel.at(channel).second;
}
