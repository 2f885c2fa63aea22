/*
 * Fills a channel's range tables from its index and looks up scale, offset, limit, full scale and
 * unit by range. A range outside 0..3 gives 0 or an empty unit instead of reading past the tables.
 */
#include "instrument/core/AdcChannel.h"

namespace {

bool IsMeasRange(int range) {
    return range >= 0 && range < ADC_MEAS_RANGES;
}

constexpr std::array<float, ADC_MEAS_RANGES> kVoltageFullScale{100.0f, 10.0f, 1.0f, 0.1f};
constexpr std::array<float, ADC_MEAS_RANGES> kCurrentFullScale{10.0f, 1.0f, 0.1f, 0.01f};

}  // namespace

// Indices 0 and 1 get the voltage tables; other indices get the current tables.
CAdcChannel::CAdcChannel(int index) {
    if (index < 2) {
        m_aszUnit = {L"V", L"V", L"V", L"mV"};
        m_afFullScale = kVoltageFullScale;
        m_abGain = {2, 2, 2, 2, 2};
        m_abInput = {0x78, 0x78, 0x78, 0x58, 0};
        // Channel 0 codes its ranges in the high nibble and channel 1 in the low one, so that the
        // engine can add both into one byte: ranges 1 and 3 give 0x30 + 0x02 = 0x32.
        m_abGainCode = index == 0 ? std::array<uint8_t, ADC_RANGES>{0x10, 0x30, 0x00, 0x20, 0}
                                  : std::array<uint8_t, ADC_RANGES>{0x01, 0x03, 0x00, 0x02, 0};
    } else {
        m_aszUnit = {L"A", L"A", L"mA", L"mA"};
        m_afFullScale = kCurrentFullScale;
        m_abGain = {5, 3, 6, 2, 0};
        m_abInput = {0x10, 0x32, 0x32, 0x54, 0};
        // Voltage channels get no limits; theirs stay 0.
        m_afLimit = {17.0f, 1.7f, 0.17f, 0.035f};
    }
}

float CAdcChannel::ScaleAt(int range) const {
    return IsMeasRange(range) ? m_afScale[range] : 0.0f;
}

int64_t CAdcChannel::OffsetAt(int range) const {
    return IsMeasRange(range) ? m_anOffset[range] : 0;
}

float CAdcChannel::LimitAt(int range) const {
    return IsMeasRange(range) ? m_afLimit[range] : 0.0f;
}

float CAdcChannel::FullScaleAt(int range) const {
    return IsMeasRange(range) ? m_afFullScale[range] : 0.0f;
}

const wchar_t* CAdcChannel::UnitAt(int range) const {
    return IsMeasRange(range) ? m_aszUnit[range] : L"";
}

void CAdcChannel::AddToOffset(int64_t mean) {
    const int range = GetRange();
    if (IsMeasRange(range)) {
        m_anOffset[range] += mean;
    }
}
