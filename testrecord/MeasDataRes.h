#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/NoValue.h"
#include "foundation/XmlRead.h"
#include "instrument/meas/ProbeTable.h"
#include "testrecord/AppStore.h"
#include "testrecord/PhaseStates.h"
#include "testrecord/SequenceTap.h"
#include "testrecord/StoreFrame.h"
#include "testrecord/StoreIo.h"

class CDutData;
class CMeasStatus;
class CMyBinFile;
class CSerialPrinter;
class CSetupData;

inline constexpr int RES_APP = 0;
inline constexpr int RES_CAPACITY = 1000;
inline constexpr int RES_LIVE_VALUES = 9;

// One recorded resistance. Automated mode keys it by winding, tap and phase; classic mode by its
// description, with winding and tap -1 and the resistor channel as phase.
struct CResRecord {
    int64_t m_time = 0;
    int m_nWinding = -1;
    int m_nTap = -1;
    int m_nPhase = -1;
    std::wstring m_strDescription;
    float m_fCurrent = 0.0f;
    // Mean of the sensor temperatures and the manual temperature when recorded; the correction
    // uses it.
    float m_fMeanTemp = 0.0f;
    float m_fManualTemp = NO_VALUE_FLOAT;
    ProbeValues m_afSensor{};
    float m_fResistance = 0.0f;

    CResRecord() { m_afSensor.fill(NO_VALUE_FLOAT); }
    [[nodiscard]] bool IsUsed() const { return m_time != 0; }
    void Clear() { *this = CResRecord{}; }
    friend bool operator==(const CResRecord&, const CResRecord&) = default;
};

// The temperatures and source current shared by the resistors of one classic-mode recording:
// channel 0 takes them, channels 1 and 2 reuse them.
struct CResSnapshot {
    float fSourceCurrent = NO_VALUE_FLOAT;
    float fMeanTemp = NO_VALUE_FLOAT;
    float fManualTemp = NO_VALUE_FLOAT;
    ProbeValues afSensor{};
};

// The results of the winding resistance application: the live block of the running
// measurement, up to 1000 records, their correction to the reference temperature, the
// selection states of the result grid and the tap a tap sequence has reached.
class CMeasDataRes {
public:
    // The live block, by index.
    enum LiveValue {
        LIVE_R0 = 0,
        LIVE_R1 = 1,
        LIVE_I0 = 2,
        LIVE_I1 = 3,
        LIVE_SECOND_R0 = 4,
        LIVE_SOURCE_I = 7,
        // The mean temperature of the last record stored by description.
        LIVE_NAMED_TEMP = 8,
    };

    // pStatus: the measurement status for the live store, null for a store of a test loaded
    // beside the live one.
    explicit CMeasDataRes(CMeasStatus* pStatus = nullptr);

    void Reset();

    [[nodiscard]] bool Store(CMyBinFile& file) const;
    [[nodiscard]] bool StoreBody(CMyBinFile& file) const;
    // A failed load leaves the store as it was.
    [[nodiscard]] bool Load(CMyBinFile& file);
    [[nodiscard]] bool LoadBody(CMyBinFile& file);
    // The "Resistance" element below the "Measurement" element of an old test file.
    void ReadXml(XmlNode measurement);
    void ExportCsv(std::vector<std::wstring>& lines, const CStoreContext& context) const;
    // status gives the current taps that select the records when all is false.
    void Print(CSerialPrinter& printer, bool all, const CStoreContext& context,
               const CMeasStatus& status) const;

    [[nodiscard]] int GetCount() const { return m_records.GetCount(); }
    // Slots 0..RES_CAPACITY-1; others throw std::out_of_range.
    [[nodiscard]] const CResRecord& GetRecord(int i) const { return m_records.GetRecord(i); }
    [[nodiscard]] CResRecord& GetRecord(int i) { return m_records.GetRecord(i); }
    void ClearRecord(int i) { m_records.ClearRecord(i); }
    bool DeleteRecord(int i) { return m_records.DeleteRecord(i); }
    void CopyRecord(int from, int to) { m_records.CopyRecord(from, to); }
    void SwapRecords(int i, int j) { m_records.SwapRecords(i, j); }
    bool CompactRecords(int from) { return m_records.CompactRecords(from); }
    // Mode 0 by time, 1 by description; equal neighbours keep their order.
    void SortRecords(int mode);
    // The first used record with these keys, or with exactly this description; -1 when none.
    [[nodiscard]] int FindRecord(int winding, int tap, int phase) const;
    [[nodiscard]] int FindRecordByName(std::wstring_view description) const;

    void StampTime();
    // Automated mode: the live resistance of channel i (0, 1) under the keys. False, and nothing
    // changed, without a live value or with the store full.
    [[nodiscard]] bool AddRecord(const CSetupData& setup, const CMeasStatus& status, int channel,
                                 int winding, int tap, int phase, int& index);
    // Classic mode: the second-set resistance of resistor channel i (0..2) under its name.
    [[nodiscard]] bool AddRecordByName(const CSetupData& setup, const CMeasStatus& status,
                                       int channel, std::wstring_view description, int& index);

    // The mean of the active sensors' defined temperatures of the live table and the manual
    // temperature when manual input is on; no value when there is none. The readings (group 0
    // channels 6 and 7 untouched) and the manual value go to the outs that are given.
    static float ComputeMeanTemperature(const CSetupData& setup, const ProbeLive& live,
                                        ProbeValues* pReadings = nullptr, float* pManual = nullptr,
                                        float* pMean = nullptr);
    // The record's resistance at the reference temperature, with its winding's wire (winding 0
    // for a record by description).
    [[nodiscard]] static float GetCorrectedResistance(const CResRecord& record,
                                                      const CStoreContext& context);
    // A live resistance corrected with wire constant k, at the stored temperature of the last
    // named record or at the present mean temperature.
    enum class TempSource { Present, LastNamed };
    [[nodiscard]] float GetCorrectedLiveResistance(int channel, float k, TempSource source,
                                                   const CSetupData& setup,
                                                   const ProbeLive& live) const;
    [[nodiscard]] float GetCorrectedSecondResistance(int channel, float k, TempSource source,
                                                     const CSetupData& setup,
                                                     const ProbeLive& live) const;

    // The live block; an index outside it reads as no value and is not written.
    [[nodiscard]] float GetLiveValue(int i) const;
    void SetLiveValue(int i, float v);
    void ClearLiveValues();
    void ClearLiveResistances();
    void ClearLiveResistance(int channel);
    void ClearSecondResistance(int channel);

    // The tap a tap sequence of the resistance measures next.
    [[nodiscard]] CSequenceTap& SequenceTap() { return m_sequenceTap; }
    [[nodiscard]] const CSequenceTap& SequenceTap() const { return m_sequenceTap; }

    [[nodiscard]] CPhaseStates& GetPhaseStates() { return m_states; }
    [[nodiscard]] const CPhaseStates& GetPhaseStates() const { return m_states; }

    [[nodiscard]] std::wstring FormatResistanceValue(int channel) const;
    [[nodiscard]] std::wstring FormatCurrentValue(int channel) const;
    [[nodiscard]] std::wstring FormatSourceCurrentValue() const;
    [[nodiscard]] std::wstring FormatSecondResistance(int channel) const;
    [[nodiscard]] std::wstring FormatCorrectedLiveResistance(int channel, float k,
                                                             TempSource source,
                                                             const CSetupData& setup,
                                                             const ProbeLive& live) const;
    [[nodiscard]] std::wstring FormatCorrectedSecondResistance(int channel, float k,
                                                               TempSource source,
                                                               const CSetupData& setup,
                                                               const ProbeLive& live) const;
    [[nodiscard]] static std::wstring FormatRecordCurrent(const CResRecord& record, bool raw);
    [[nodiscard]] static std::wstring FormatRecordTemperature(const CResRecord& record, bool raw);
    [[nodiscard]] static std::wstring FormatResistance(float value, bool raw);
    // Mode 0 the number, 1 with prefix and unit, 2 with prefix and no unit text; others empty.
    [[nodiscard]] static std::wstring FormatResistanceMode(float value, int mode);
    [[nodiscard]] static std::wstring FormatRecordResistance(const CResRecord& record, int mode);
    [[nodiscard]] static std::wstring FormatRecordCorrectedResistance(const CResRecord& record,
                                                                      int mode,
                                                                      const CStoreContext& context);

    // The values the resistors of one classic-mode recording share (program-wide).
    static CResSnapshot s_snapshot;

private:
    [[nodiscard]] std::vector<int> SelectForPrint(const CSetupData& setup, const CDutData& dut,
                                                  const CMeasStatus& status) const;

    CStoreFrame<CResRecord, RES_CAPACITY> m_records;
    std::array<float, RES_LIVE_VALUES> m_afLive{};
    int64_t m_timePending = 0;
    CPhaseStates m_states{PhaseRule::Resistance};
    CSequenceTap m_sequenceTap;
};

template <>
struct CAppStore<APP_RES> {
    using Store = CMeasDataRes;
    static constexpr std::wstring_view name = L"winding resistance";
    static constexpr std::string_view global = "theMeasDataRes";
};

inline constexpr CDataGlobal<CMeasDataRes>& theMeasDataRes = theLiveStore<APP_RES>;
