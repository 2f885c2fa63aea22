#pragma once

#include <array>
#include <cstdint>
#include <mutex>

class CSafetyMonitor;
struct CCalibValues;

// One temperature channel as the readers see it.
struct CTempChannel {
    float m_fTemperature = -99.0f;  // degrees Celsius; -99.0 when invalid
    float m_fResistance = 0.0f;     // ohms; the last valid reading
    bool m_bValid = false;
};

// Identity values a node delivers with its calibration record (registers 24 and 25, the latter
// split from its low byte up); their meaning lies in the node, they are stored as read.
struct CTempNodeIdentity {
    uint32_t m_nIdentity = 0;
    uint8_t m_byIdentityA = 0;
    uint8_t m_byIdentityB = 0;
    uint16_t m_nIdentityC = 0;
};

// Turns raw readings of platinum sensors (Pt100) into degrees Celsius: eight internal channels
// from the safety monitor's module table, and four external groups of eight from the node
// records of its frame sequencer. Updated on the hardware thread once a second; the
// measurement system reads the channels from the user-interface thread.
class CTempSensors {
public:
    static constexpr int INTERNAL_CHANNELS = 8;
    static constexpr int GROUP_COUNT = 4;
    static constexpr int GROUP_CHANNELS = 8;
    static constexpr int CHANNEL_COUNT = INTERNAL_CHANNELS + GROUP_COUNT * GROUP_CHANNELS;
    static constexpr float INVALID_TEMPERATURE = -99.0f;

    CTempSensors() = default;
    virtual ~CTempSensors() = default;

    void Init(const CCalibValues* calib, CSafetyMonitor* safety);
    // The internal scale factors from the calibration ("T1GainCorr" to "T8GainCorr").
    void LoadScale();
    // The internal channels.
    void Update();
    // The external groups, right after the frame sequencer's poll.
    void UpdateAll();

    [[nodiscard]] CTempChannel GetChannel(int channel) const;
    [[nodiscard]] bool IsGroupPresent(int group) const;
    [[nodiscard]] CTempNodeIdentity GetIdentity(int group) const;
    [[nodiscard]] uint32_t GetSecondValue(int channel) const;

    // Degrees Celsius of a raw value at a scale (ohms per count), or nothing when the raw value
    // lies outside 900000..2000000, the scale is not positive, or the resistance has no
    // temperature.
    struct Reading {
        float resistance = 0.0f;
        float temperature = 0.0f;
    };
    [[nodiscard]] static bool Convert(int32_t raw, float scale, Reading& out);

private:
    struct Channel {
        CTempChannel value;
        float scale = 0.0f;
        uint32_t second = 0;
    };

    void SetChannel(int channel, bool valid, const Reading& reading);
    void SetGroupAbsent(int group);

    const CCalibValues* m_pCalib = nullptr;
    CSafetyMonitor* m_pSafety = nullptr;
    mutable std::mutex m_lock;
    std::array<Channel, CHANNEL_COUNT> m_aChannel{};
    std::array<bool, GROUP_COUNT> m_abPresent{};
    std::array<CTempNodeIdentity, GROUP_COUNT> m_aIdentity{};
};
