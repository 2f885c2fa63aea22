#pragma once

#include <array>
#include <cstdint>

class CEventLog;
class CPifPort;
class CSafetyMonitor;
struct CCalibValues;

// A calibration check of one channel: the two readings the reference calibration stores, and
// the gain and offset derived from them. Gain and offset have no value (NO_VALUE_FLOAT) when
// the readings do not allow them.
struct CSupplyCheck {
    float m_fReading0 = 0.0f;
    float m_fReading1 = 0.0f;
    float m_fGain = 0.0f;
    float m_fOffset = 0.0f;
    bool m_bOk = false;
};

// The setpoints of one source channel (values a, b and c).
struct ChannelSetpoints {
    // The voltage up to which the channel sources its current (a).
    float voltageV = 0.0f;
    // The voltage at which it absorbs, as -b (b).
    float absorbV = 0.0f;
    // The current it drives; a negative one switches it to absorbing (c).
    float currentA = 0.0f;
};

// How the two output stages work: apart, or in series on output 1's voltage and limit.
enum class StageMode : uint8_t { Apart = 1, Series = 2 };

// One output stage.
struct OutputStage {
    float voltageV = 0.0f;
    // 1: the stage's small-current option.
    uint8_t smallCurrent = 0;
    // How far above its voltage the stage may drive before it clips (its limit register).
    float marginV = 0.0f;
};

// Both output stages, as SetOutputs takes them.
struct OutputSetup {
    StageMode mode = StageMode::Apart;
    OutputStage out1;
    OutputStage out2;
};

// The output stages that Apply enables, as the bits of the output message.
enum class EnabledOutputs : uint8_t { None = 0, First = 1, Second = 2, Both = 3 };

// The alternating generator.
struct GeneratorSetup {
    float frequencyHz = 0.0f;
    // The peak each side of the bridge swings by.
    float amplitudeV = 0.0f;
    uint8_t control = 0;
};

// The measurement power supply: three source channels (PS1a, PS1b, PS2a; 0 and 1 work as a
// pair), each with two voltage setpoints a, b and a current setpoint c, an AC generator, and two
// output stages with their limits. Setpoints become 16-bit codes through the calibration and go
// out as register words: the channel table (23 words) and the output message (7 words).
// Nothing reaches the hardware until SendChannelTable or Apply. Hardware thread.
class CMainSupply {
public:
    static constexpr int CHANNEL_COUNT = 3;
    // The current setpoint of a channel that only absorbs: any negative one does.
    static constexpr float ABSORB_ONLY_A = -1.0f;

    CMainSupply() = default;
    virtual ~CMainSupply() = default;

    void Attach(CPifPort* port, const CCalibValues* calib, CSafetyMonitor* safety, CEventLog* log);
    void CalcCalibration();

    // The voltages are limited to 0..110 V, the current to at most 8.5 A (channels 0, 1) or
    // 17 A (channel 2); a channel outside 0..2 is refused.
    bool SetChannel(int channel, const ChannelSetpoints& setpoints);
    [[nodiscard]] ChannelSetpoints GetChannel(int channel) const;
    void UpdateChannelWords(int channel);
    // The supply's own calibration drives fixed codes, past the calibration values: code a
    // (the regulated voltage) or code c (the current) of a channel as given. The setpoints
    // keep their values; false for a channel outside 0..2.
    bool SetRawVoltageCode(int channel, uint16_t code);
    bool SetRawCurrentCode(int channel, uint16_t code);
    // The frequency limited to 2..500 Hz, the amplitude to 0..55 V.
    void SetFrequency(const GeneratorSetup& generator);
    // No amplitude, at the generator's lowest frequency.
    void StopGenerator() { SetFrequency({}); }
    // The AC amplitude alone (limited as above), for the source's amplitude regulation.
    void SetAmplitude(float amplitude);
    bool SendChannelTable();

    void SetOutputs(const OutputSetup& setup);
    bool Apply(EnabledOutputs enabled);
    bool SetMode(int mode);

    void ConvertReadings();
    void AutoControl();
    // The automatic serial switch-over; enabling starts its count afresh.
    void SetAutoControl(bool on);
    [[nodiscard]] bool IsAutoControl() const { return m_bAutoControl; }

    // Calibration checks of the current and the voltage points of every channel: the checks of
    // a kind cleared before a calibration takes their readings, the reading of a channel at
    // point 0 or 1, and the evaluation of the current (1) and the voltage (2) checks.
    enum class Check { Current, Voltage };
    void ClearChecks(Check kind);
    void RecordCheckReading(Check kind, int channel, int point, float value);
    void CheckGain1();
    void CheckGain2();
    [[nodiscard]] const CSupplyCheck& GetCurrentCheck(int channel) const {
        return m_aCurrentCheck.at(channel);
    }
    [[nodiscard]] const CSupplyCheck& GetVoltageCheck(int channel) const {
        return m_aVoltageCheck.at(channel);
    }

    [[nodiscard]] float GetValueA(int channel) const { return m_aChannel.at(channel).m_fA; }
    [[nodiscard]] float GetValueB(int channel) const { return m_aChannel.at(channel).m_fB; }
    [[nodiscard]] float GetValueC(int channel) const { return m_aChannel.at(channel).m_fC; }
    [[nodiscard]] uint16_t GetCodeA(int channel) const { return m_aChannel.at(channel).m_nCodeA; }
    [[nodiscard]] uint16_t GetCodeB(int channel) const { return m_aChannel.at(channel).m_nCodeB; }
    [[nodiscard]] uint32_t GetCodeC(int channel) const { return m_aChannel.at(channel).m_nCodeC; }
    [[nodiscard]] float GetReadingA(int channel) const { return m_aChannel.at(channel).m_fReadA; }
    [[nodiscard]] float GetReadingB(int channel) const { return m_aChannel.at(channel).m_fReadB; }
    [[nodiscard]] float GetReadingC(int channel) const { return m_aChannel.at(channel).m_fReadC; }

    [[nodiscard]] float GetFrequency() const { return m_fFrequency; }
    [[nodiscard]] float GetActualFrequency() const { return m_fActualFrequency; }
    [[nodiscard]] uint16_t GetDivider() const { return m_nDivider; }
    [[nodiscard]] float GetAmplitude() const { return m_fAmplitude; }
    [[nodiscard]] uint16_t GetAmplitudeCode() const { return m_nAmplitudeCode; }
    [[nodiscard]] int GetMode() const { return m_nMode; }

    [[nodiscard]] float GetOutput1Voltage() const { return m_fOut1Voltage; }
    [[nodiscard]] float GetOutput2Voltage() const { return m_fOut2Voltage; }
    [[nodiscard]] uint8_t GetOutputControl() const { return m_nOutputControl; }
    // The enables of the last successful Apply.
    [[nodiscard]] bool GetEnable1() const { return m_bEnable1; }
    [[nodiscard]] bool GetEnable2() const { return m_bEnable2; }

private:
    struct Channel {
        float m_fA = 0.0f;
        float m_fB = 0.0f;
        float m_fC = 0.0f;
        uint16_t m_nCodeA = 0;
        uint16_t m_nCodeB = 0;
        uint32_t m_nCodeC = 0;
        float m_fGainAB = 0.0f;
        float m_fOffsetAB = 0.0f;
        float m_fGainC = 0.0f;
        float m_fOffsetC = 0.0f;
        float m_fReadA = 0.0f;
        float m_fReadB = 0.0f;
        float m_fReadC = 0.0f;
    };

    [[nodiscard]] int Revision() const;
    void Log(const wchar_t* text);

    CPifPort* m_pPort = nullptr;
    const CCalibValues* m_pCalib = nullptr;
    CSafetyMonitor* m_pSafety = nullptr;
    CEventLog* m_pLog = nullptr;

    std::array<Channel, CHANNEL_COUNT> m_aChannel{};
    std::array<CSupplyCheck, CHANNEL_COUNT> m_aCurrentCheck{};
    std::array<CSupplyCheck, CHANNEL_COUNT> m_aVoltageCheck{};

    float m_fFrequency = 0.0f;
    float m_fActualFrequency = 0.0f;
    uint16_t m_nDivider = 0;
    float m_fAmplitude = 0.0f;
    uint16_t m_nAmplitudeCode = 0;
    uint8_t m_nControl = 0;
    int m_nMode = -1;

    float m_fOut1Voltage = 0.0f;
    float m_fOut2Voltage = 0.0f;
    int m_nOut1VoltageCode = 0;
    int m_nOut2VoltageCode = 0;
    int m_nOut1LimitCode = 0;
    int m_nOut2LimitCode = 0;
    uint8_t m_nOutputControl = 0;

    bool m_bEnable1 = false;
    bool m_bEnable2 = false;
    bool m_bAutoControl = false;
    int m_nAutoCount = 0;
};
