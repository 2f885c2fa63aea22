#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/NoValue.h"
#include "foundation/XmlRead.h"
#include "instrument/AppIds.h"
#include "instrument/meas/ProbeTable.h"
#include "testrecord/AppStore.h"
#include "testrecord/PhaseStates.h"
#include "testrecord/ResistanceLiveValues.h"
#include "testrecord/SensorTable.h"
#include "testrecord/SlotArray.h"
#include "testrecord/StoreFrame.h"

class CMeasStatus;
class CMyBinFile;
class CSerialPrinter;
class CSetupData;

inline constexpr int HR_SERIES = 12;
inline constexpr int HR_SAMPLES = 500;
inline constexpr int HR_APP_ID = APP_HR;
inline constexpr int HR_LIVE_WORDS = 8;
inline constexpr int HR_FIRST_SET_CHANNELS = 2;
inline constexpr int HR_SECOND_SET_CHANNELS = 3;

// A new sample is a cleared one: unused, without readings.
struct CHRSample {
    CHRSample();
    void Clear() { *this = CHRSample{}; }

    // Seconds since the start of the recording; below 0 the sample is unused.
    int32_t nElapsed = -1;
    int32_t nNumber = 0;
    float fCurrent = 0.0f;
    float fAverageTemp = NO_VALUE_FLOAT;
    ProbeValues afReading{};
    // -1.0 in a cleared sample.
    float fResistance = -1.0f;
    PositionMeans afMean{};
};

struct CHRSeries {
    // 0: the slot is unused.
    int64_t nTime = 0;
    int32_t nWinding = -1;
    int32_t nTap = -1;
    int32_t nPhase = -1;
    std::wstring strName;
    uint16_t nInterval = 0;
    CSlotArray<CHRSample, HR_SAMPLES> aSamples;
    // Kept by Clear: a series takes the settings' table anew when it starts.
    SensorTable aSensors{};

    [[nodiscard]] bool IsUsed() const { return nTime != 0; }
    void Clear();
};

// The results of the heat-run application: up to 12 cooling curves, each the resistance of one
// channel sampled at a fixed interval with the sensor temperatures, their position means and
// the average the settings select. The live block is shared with the winding resistance store.
// Only the store of the current test is given the measurement status, for the data-present flag
// and the names of windings and taps. User-interface thread.
class CMeasDataHR {
public:
    explicit CMeasDataHR(CMeasStatus* pLiveStatus = nullptr);

    void Reset() { m_frame.Reset(); }
    [[nodiscard]] bool Store(CMyBinFile& file) const;
    [[nodiscard]] bool StoreBody(CMyBinFile& file) const;
    // A file that cannot be read whole, or that claims more series or samples than the store
    // holds, is refused and the store keeps what it held.
    [[nodiscard]] bool Load(CMyBinFile& file);
    [[nodiscard]] bool LoadBody(CMyBinFile& file);
    void ReadXml(XmlNode measurement);
    void ExportCsv(std::vector<std::wstring>& lines) const;
    // settings and status: those of the store's own test; without all, the latest series per
    // winding and phase at the current taps (automated mode) or per resistor name (classic).
    void Print(CSerialPrinter& printer, bool all, const CSetupData& settings,
               const CMeasStatus* pStatus) const;

    [[nodiscard]] int GetCount() const { return m_frame.GetCount(); }
    // Series 0..11 and samples 0..499; other indices are a programming error and throw.
    [[nodiscard]] CHRSeries& GetRecord(int i) { return m_frame.GetRecord(i); }
    [[nodiscard]] const CHRSeries& GetRecord(int i) const { return m_frame.GetRecord(i); }
    [[nodiscard]] CHRSample& GetSample(int i, int j) { return GetRecord(i).aSamples.at(j); }
    [[nodiscard]] const CHRSample& GetSample(int i, int j) const {
        return GetRecord(i).aSamples.at(j);
    }
    [[nodiscard]] int GetSampleCount(int i) const;
    [[nodiscard]] int FindRecord(int winding, int tap, int phase) const;
    [[nodiscard]] int FindRecordByWindingPhase(int winding, int phase) const;
    [[nodiscard]] int FindRecordByName(std::wstring_view name) const;
    void StampTime(int64_t now) { m_nPendingTime = now; }
    void ClearRecord(int i) { m_frame.ClearRecord(i); }
    [[nodiscard]] bool DeleteRecord(int i) { return m_frame.DeleteRecord(i); }
    void CopyRecord(int destination, int source) { m_frame.CopyRecord(source, destination); }
    bool CompactRecords(int from) { return m_frame.CompactRecords(from); }

    // Live block: the resistance of each channel whose winding is 0..2, and both currents.
    void TakeLiveValues(const ResistanceLiveValues& live, int winding0, int winding1);
    // The first n resistances into the second set, and the source current.
    void TakeLiveSourceValues(const ResistanceLiveValues& live, int n);
    void ClearLiveValues();
    void ClearSecondSetValues();
    [[nodiscard]] float GetLiveValue(int word) const { return m_afLive.at(word); }
    void SetLiveValue(int word, float value) { m_afLive.at(word) = value; }

    // Readings of the enabled sensors from the live temperatures, their position means and the
    // average of the positions the settings select.
    void ComputeMeanTemperatures(const CSetupData& settings, const ProbeValues& temperatures,
                                 ProbeValues* pReadings);
    [[nodiscard]] float GetAverageTemp() const { return m_fAverageTemp; }
    [[nodiscard]] const PositionMeans& GetMeans() const { return m_afMean; }
    [[nodiscard]] bool IsReadingValid(int i) const { return m_abReadingValid.at(i) != 0; }

    [[nodiscard]] bool AddRecord(int k, int winding, int tap, int phase, uint16_t interval,
                                 const CSetupData& settings);
    [[nodiscard]] bool AddRecordByName(int k, std::wstring_view name, const CSetupData& settings);
    [[nodiscard]] bool AddSample(int k, const CSetupData& settings,
                                 const ProbeValues& temperatures);
    [[nodiscard]] bool AddSample2(int k, const CSetupData& settings,
                                  const ProbeValues& temperatures);
    void ClearSample(int i, int j);
    [[nodiscard]] int GetChannelSeries(int k) const { return m_anChannelSeries.at(k); }
    [[nodiscard]] int GetChannelSeries2(int k) const { return m_anChannelSeries2.at(k); }
    void SetElapsedMs(uint32_t ms) { m_nElapsed = ms / 1000; }

    [[nodiscard]] std::wstring FormatResistanceValue(int i) const;
    [[nodiscard]] std::wstring FormatCurrentValue(int i) const;
    [[nodiscard]] std::wstring FormatSourceCurrentValue() const;
    [[nodiscard]] static std::wstring FormatSampleCurrent(const CHRSample& sample, bool raw);
    [[nodiscard]] static std::wstring FormatSampleTemperature(const CHRSample& sample, bool raw);
    // mode 0 raw, 1 with unit, 2 with prefix but without unit text.
    [[nodiscard]] static std::wstring FormatSampleResistance(const CHRSample& sample, int mode);
    [[nodiscard]] static std::wstring FormatSampleSensorTemp(const CHRSample& sample, bool raw,
                                                             int group, int channel);
    [[nodiscard]] static std::wstring FormatSampleTime(const CHRSample& sample);
    [[nodiscard]] std::wstring FormatSensorEnabled(int i, int group, int channel) const;
    [[nodiscard]] std::wstring FormatAverageTemp(const CSetupData& settings,
                                                 const ProbeValues& temperatures);

    // Recording steps the application counts; the first numbers the samples.
    uint16_t m_nSamplesTaken = 0;
    uint16_t m_nSamplesDue = 0;
    // Kept here for the heat-run application.
    int m_nUiState = 0;
    int m_nPhaseStep = 3;
    // The (winding, phase) selection of the heat-run grid; one phase per winding.
    CPhaseStates m_phaseStates{PhaseRule::HeatRun};

private:
    struct SecondSetSnapshot {
        float fSourceCurrent = NO_VALUE_FLOAT;
        ProbeValues afReading{};
    };

    [[nodiscard]] int StartSeries(int winding, int tap, int phase, std::wstring name,
                                  uint16_t interval, const CSetupData& settings);
    [[nodiscard]] CHRSample* NextSample(int series, float resistance);
    [[nodiscard]] std::vector<bool> SelectForPrint(bool automated, int resistors,
                                                   const CMeasStatus* pStatus) const;

    CMeasStatus* m_pLiveStatus = nullptr;
    std::array<float, HR_LIVE_WORDS> m_afLive{};
    CStoreFrame<CHRSeries, HR_SERIES> m_frame;
    std::array<int, HR_FIRST_SET_CHANNELS> m_anChannelSeries{-1, -1};
    std::array<int, HR_SECOND_SET_CHANNELS> m_anChannelSeries2{-1, -1, -1};
    int64_t m_nPendingTime = 0;
    uint32_t m_nElapsed = 0;
    std::array<uint8_t, PROBE_VALUES> m_abReadingValid{};
    float m_fAverageTemp = NO_VALUE_FLOAT;
    PositionMeans m_afMean{};
    SecondSetSnapshot m_snapshot{};
};

template <>
struct CAppStore<APP_HR> {
    using Store = CMeasDataHR;
    static constexpr std::wstring_view name = L"heat run";
    static constexpr std::string_view global = "theMeasDataHR";
};

inline constexpr CDataGlobal<CMeasDataHR>& theMeasDataHR = theLiveStore<APP_HR>;
