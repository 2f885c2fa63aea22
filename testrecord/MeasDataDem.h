#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/XmlRead.h"
#include "testrecord/AppStore.h"
#include "testrecord/StoreFrame.h"
#include "testrecord/StoreIo.h"

class CDutData;
class CMeasStatus;
class CMyBinFile;
class CSerialPrinter;
class CSetupData;

inline constexpr int DEM_APP = 3;
inline constexpr int DEM_CAPACITY = 100;

// What a running demagnetisation leaves in the measurement system: the resistance and the
// current of the side it acts on (the system keeps two sides, each at its own place), and the
// residual and the reference flux.
struct DemLiveValues {
    std::array<float, 2> Resistance{};
    std::array<float, 2> Current{};
    float Flux = 0.0f;
    float RefFlux = 0.0f;
};

// One demagnetisation run: when, which winding and phase, how many cycles, how long.
struct CDemRecord {
    int64_t m_time = 0;
    int m_nWinding = -1;
    int m_nPhase = -1;
    int m_nCycles = 0;
    // Seconds.
    int m_nDuration = 0;

    [[nodiscard]] bool IsUsed() const { return m_time != 0; }
    void Clear() { *this = CDemRecord{}; }
};

// The results of the demagnetisation application: the four live values of a running
// demagnetisation and one record per finished run, appended in order (no overwrite).
class CMeasDataDem {
public:
    // The live values, by index.
    enum LiveValue { LIVE_R = 0, LIVE_I = 1, LIVE_FLUX = 2, LIVE_REF_FLUX = 3 };

    // pStatus: the measurement status for the live store, null for a store of a test loaded
    // beside the live one.
    explicit CMeasDataDem(CMeasStatus* pStatus = nullptr);

    void Reset();

    [[nodiscard]] bool Store(CMyBinFile& file) const;
    [[nodiscard]] bool StoreBody(CMyBinFile& file) const;
    // A failed load leaves the store as it was.
    [[nodiscard]] bool Load(CMyBinFile& file);
    [[nodiscard]] bool LoadBody(CMyBinFile& file);
    // The "Demagnetisation" element below the "Measurement" element of an old test file.
    void ReadXml(XmlNode measurement);
    void ExportCsv(std::vector<std::wstring>& lines, const CStoreContext& context) const;
    void Print(CSerialPrinter& printer, bool all, const CStoreContext& context) const;

    [[nodiscard]] int GetCount() const { return m_records.GetCount(); }
    // Slots 0..DEM_CAPACITY-1; others throw std::out_of_range.
    [[nodiscard]] const CDemRecord& GetRecord(int i) const { return m_records.GetRecord(i); }
    [[nodiscard]] CDemRecord& GetRecord(int i) { return m_records.GetRecord(i); }
    // The first (last = true: the last) used record of this winding and phase; -1 when none.
    [[nodiscard]] int FindRecord(int winding, int phase, bool last) const;

    // The present time for the next record.
    void StampTime();
    // Stores the finished run in the next free slot (its index to `index`) with the stamped
    // time, the settings' demagnetisation winding and phase and the counted cycles. False, and
    // nothing changed, when the store is full.
    [[nodiscard]] bool AddRecord(const CSetupData& setup, int duration, int& index);

    // Takes the running demagnetisation's values of the settings' winding: resistance,
    // residual and reference flux where asked, the current always. A winding other than the
    // two sides gives no value.
    void TakeLiveValues(const DemLiveValues& live, const CSetupData& setup, bool takeR,
                        bool takeFlux, bool takeRefFlux);
    void ClearLiveValues();
    void ZeroLiveCurrent() { m_afLive[LIVE_I] = 0.0f; }
    [[nodiscard]] float GetLiveValue(LiveValue v) const { return m_afLive[v]; }
    // Residual over reference flux; 1.0 for a reference flux of exactly 0; no value when a flux
    // has none.
    [[nodiscard]] float GetRelativeFlux() const;

    // The cycles of the running demagnetisation, counted by the application.
    void SetPendingCycles(int cycles) { m_nPendingCycles = cycles; }
    [[nodiscard]] int GetPendingCycles() const { return m_nPendingCycles; }

    [[nodiscard]] std::wstring FormatLiveResistance() const;
    [[nodiscard]] std::wstring FormatLiveCurrent() const;
    [[nodiscard]] std::wstring FormatLiveFlux() const;
    [[nodiscard]] static std::wstring FormatRecordTerminals(const CDutData& dut,
                                                            const CDemRecord& record, bool compact);
    [[nodiscard]] static std::wstring FormatRecordDuration(const CDemRecord& record);

private:
    CStoreFrame<CDemRecord, DEM_CAPACITY> m_records;
    std::array<float, 4> m_afLive{};
    int64_t m_timePending = 0;
    int m_nPendingCycles = 0;
};

template <>
struct CAppStore<APP_DEM> {
    using Store = CMeasDataDem;
    static constexpr std::wstring_view name = L"demagnetisation";
    static constexpr std::string_view global = "theMeasDataDem";
};

inline constexpr CDataGlobal<CMeasDataDem>& theMeasDataDem = theLiveStore<APP_DEM>;
