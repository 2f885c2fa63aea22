#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/XmlRead.h"
#include "instrument/AppIds.h"
#include "instrument/meas/ProbeTable.h"
#include "testrecord/AppStore.h"
#include "testrecord/SensorTable.h"
#include "testrecord/SlotArray.h"
#include "testrecord/StoreFrame.h"

class CMeasStatus;
class CMyBinFile;
class CSerialPrinter;
class CSetupData;

inline constexpr int RIS_DATA_SETS = 6;
inline constexpr int RIS_SAMPLES = 500;
inline constexpr int RIS_GRADIENTS = 6;
inline constexpr int RIS_APP_ID = APP_RIS;

// Gradients in the order of the records: Oil, Rad. Top, Rad. Bot., Winding, Core, Oil Top.
using RisGradients = std::array<float, RIS_GRADIENTS>;

// The position means the temperature rise shows, row by row: Ambient, Oil, Rad. Top, Rad. Bot.,
// Winding, Core, Oil Top (Others has no row).
inline constexpr std::array<int, 7> RIS_SHOWN_MEANS{
    MEAN_AMBIENT, MEAN_OIL, MEAN_RAD_TOP, MEAN_RAD_BOT, MEAN_WINDING, MEAN_CORE, MEAN_OIL_TOP};

// A new sample is a cleared one: unused, without readings.
struct CRisSample {
    CRisSample();
    void Clear() { *this = CRisSample{}; }

    // Seconds since the start of the data set; below 0 the sample is unused.
    int32_t nElapsed = -1;
    int32_t nNumber = 0;
    ProbeValues afReading{};
    PositionMeans afMean{};
    RisGradients afGradient{};
};

struct CRisDataSet {
    // 0: the data set is unused.
    int64_t nStartTime = 0;
    uint16_t nInterval = 0;
    float fStep1Time = 0.0f;
    float fStep2Time = 0.0f;
    float fDeltaT = 0.0f;
    int32_t nStep1Count = 0;
    int32_t nStep2Count = 0;
    CSlotArray<CRisSample, RIS_SAMPLES> aSamples;
    // Kept by Clear: a data set takes the settings' table anew when it starts.
    SensorTable aSensors{};

    [[nodiscard]] bool IsUsed() const { return nStartTime != 0; }
    void Clear();
};

// The results of the temperature-rise application: six data sets of up to 500 samples, each
// sample with the sensor readings, their means per position and the hourly rise of each
// position above the ambient temperature. Only the store of the current test is given the
// measurement status; a store of a test loaded beside it reports no data-present flag.
// User-interface thread.
class CMeasDataRis {
public:
    explicit CMeasDataRis(CMeasStatus* pLiveStatus = nullptr);

    void Reset();
    [[nodiscard]] bool Store(CMyBinFile& file) const;
    [[nodiscard]] bool StoreBody(CMyBinFile& file) const;
    // A file that cannot be read whole, or that claims more data sets or samples than the store
    // holds, is refused and the store keeps what it held.
    [[nodiscard]] bool Load(CMyBinFile& file);
    [[nodiscard]] bool LoadBody(CMyBinFile& file);
    void ReadXml(XmlNode measurement);
    void ExportCsv(std::vector<std::wstring>& lines) const;
    void Print(CSerialPrinter& printer) const;

    [[nodiscard]] int GetCount() const;
    // Data sets 0..5 and samples 0..499; other indices are a programming error and throw.
    [[nodiscard]] CRisDataSet& GetRecord(int i) { return m_frame.GetRecord(i); }
    [[nodiscard]] const CRisDataSet& GetRecord(int i) const { return m_frame.GetRecord(i); }
    [[nodiscard]] CRisSample& GetSample(int i, int j) { return GetRecord(i).aSamples.at(j); }
    [[nodiscard]] const CRisSample& GetSample(int i, int j) const {
        return GetRecord(i).aSamples.at(j);
    }
    [[nodiscard]] int GetSampleCount(int i) const;
    [[nodiscard]] static int GetMaxRecordIndex() { return RIS_DATA_SETS - 1; }

    bool StartRecord(int i, const CSetupData& settings);
    void SetElapsedMs(uint32_t ms) { m_nElapsed = ms / 1000; }
    // now: the board's time, stamped as the start of an empty data set.
    [[nodiscard]] bool AddSample(int i, int64_t now);
    // The pending readings and means from the live temperatures of the 32 channels.
    void ComputeMeanTemperatures(const CSetupData& settings, const ProbeValues& temperatures);
    void ComputeGradients(int i, int j);

    void SetStep1Count();
    void SetStep2Count();
    void ClearStepCounts(int i);
    void ClearStepFlags() { m_abStable.fill(0); }
    void ClearPending();
    void ClearSample(int i, int j);
    void ClearRecord(int i) { m_frame.ClearRecord(i); }
    [[nodiscard]] bool DeleteRecord(int i) { return m_frame.DeleteRecord(i); }

    [[nodiscard]] std::wstring FormatAmbientMean(bool raw) const;
    [[nodiscard]] std::wstring FormatOilMean(bool raw) const;
    [[nodiscard]] std::wstring FormatRadTopMean(bool raw) const;
    [[nodiscard]] std::wstring FormatRadBotMean(bool raw) const;
    [[nodiscard]] std::wstring FormatWindingMean(bool raw) const;
    [[nodiscard]] std::wstring FormatCoreMean(bool raw) const;
    [[nodiscard]] std::wstring FormatOilTopMean(bool raw) const;
    // Mean 0..7 of a sample (34 Ambient .. 41 Oil Top); the heat-run store shares them.
    [[nodiscard]] static std::wstring FormatSampleTemp34(const PositionMeans& m, bool raw);
    [[nodiscard]] static std::wstring FormatSampleTemp35(const PositionMeans& m, bool raw);
    [[nodiscard]] static std::wstring FormatSampleTemp36(const PositionMeans& m, bool raw);
    [[nodiscard]] static std::wstring FormatSampleTemp37(const PositionMeans& m, bool raw);
    [[nodiscard]] static std::wstring FormatSampleTemp38(const PositionMeans& m, bool raw);
    [[nodiscard]] static std::wstring FormatSampleTemp39(const PositionMeans& m, bool raw);
    [[nodiscard]] static std::wstring FormatSampleTemp40(const PositionMeans& m, bool raw);
    [[nodiscard]] static std::wstring FormatSampleTemp41(const PositionMeans& m, bool raw);
    [[nodiscard]] static std::wstring FormatSampleSensorTemp(const CRisSample& sample, bool raw,
                                                             int group, int channel);
    // The mean of row `row` of RIS_SHOWN_MEANS, as the screen shows it.
    [[nodiscard]] static std::wstring FormatShownMean(const PositionMeans& m, size_t row);
    [[nodiscard]] static std::wstring FormatGradient(float v, bool raw);
    [[nodiscard]] static std::wstring FormatSampleOilGradient(const CRisSample& s, bool raw);
    [[nodiscard]] static std::wstring FormatSampleRadTopGradient(const CRisSample& s, bool raw);
    [[nodiscard]] static std::wstring FormatSampleRadBotGradient(const CRisSample& s, bool raw);
    [[nodiscard]] static std::wstring FormatSampleWindingGradient(const CRisSample& s, bool raw);
    [[nodiscard]] static std::wstring FormatSampleCoreGradient(const CRisSample& s, bool raw);
    [[nodiscard]] static std::wstring FormatSampleOilTopGradient(const CRisSample& s, bool raw);
    [[nodiscard]] static std::wstring FormatSampleTime(const CRisSample& sample);
    [[nodiscard]] std::wstring FormatSampleCount(int i) const;
    // settingsInterval stands in for a data set that has not taken its interval yet.
    [[nodiscard]] std::wstring FormatElapsedTime(int i, uint16_t settingsInterval) const;
    [[nodiscard]] std::wstring FormatRecordNumber() const;
    [[nodiscard]] static std::wstring FormatSensorHeading(int group, int channel);
    [[nodiscard]] std::wstring FormatSensorEnabled(int i, int group, int channel) const;
    [[nodiscard]] static std::wstring FormatSensorPosition(int code);

    [[nodiscard]] const PositionMeans& GetPendingMeans() const { return m_afMean; }
    [[nodiscard]] const RisGradients& GetPendingGradients() const { return m_afGradient; }
    [[nodiscard]] const ProbeValues& GetPendingReadings() const { return m_afReading; }
    [[nodiscard]] bool IsReadingValid(int i) const { return m_abReadingValid.at(i) != 0; }

    // The run's state, kept here for the temperature-rise application and the remote control;
    // neither stored nor loaded nor reset.
    int32_t m_nStepState = 0;
    std::array<uint8_t, RIS_GRADIENTS> m_abStable{};
    int32_t m_nDataSet = 0;
    uint8_t m_bResume = 0;

private:
    // Gives the number of sample elements taken.
    static int ReadDataSetXml(XmlNode node, CRisDataSet& set);
    [[nodiscard]] static std::wstring FormatStepDone(const CRisDataSet& set, int count,
                                                     int samples);

    PositionMeans m_afMean{};
    RisGradients m_afGradient{};
    // The data sets are slots of the frame, but used ones need not stand together.
    CStoreFrame<CRisDataSet, RIS_DATA_SETS> m_frame;
    ProbeValues m_afReading{};
    std::array<uint8_t, PROBE_VALUES> m_abReadingValid{};
    uint32_t m_nElapsed = 0;
};

template <>
struct CAppStore<APP_RIS> {
    using Store = CMeasDataRis;
    static constexpr std::wstring_view name = L"temperature rise";
    static constexpr std::string_view global = "theMeasDataRis";
};

inline constexpr CDataGlobal<CMeasDataRis>& theMeasDataRis = theLiveStore<APP_RIS>;
