#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "testrecord/AppStore.h"
#include "testrecord/SCIRecord.h"
#include "testrecord/SequenceTap.h"
#include "testrecord/StoreFrame.h"
#include "testrecord/StoreIo.h"

class CMeasStatus;
class CMyBinFile;
class CSerialPrinter;

inline constexpr int SCI_RECORD_COUNT = 100;

// What a short-circuit run leaves in the measurement system: per phase voltage and current, and
// the test frequency.
struct SciLiveValues {
    std::array<float, SCI_PHASES> Voltage{};
    std::array<float, SCI_PHASES> Current{};
    float Frequency = 0.0f;
};

// Per phase the four terminal codes of its connection.
using SciTerminalCodes = std::array<std::array<uint8_t, 4>, SCI_PHASES>;

// The results of the short-circuit impedance application: the pending result that Evaluate
// refreshes at every phase, and up to 100 records keyed by winding pair and the taps of both
// windings.
class CMeasDataSCI {
public:
    // pStatus: the live store's measurement status (data-present flag, current taps); null for
    // a store of a test loaded beside the live one.
    CMeasDataSCI(const CStoreContext& context, CMeasStatus* pStatus);

    void Reset();
    [[nodiscard]] int GetCount() const { return m_frame.GetCount(); }
    [[nodiscard]] CSCIRecord& GetRecord(int i) { return m_frame.GetRecord(i); }
    [[nodiscard]] const CSCIRecord& GetRecord(int i) const { return m_frame.GetRecord(i); }
    // The highest used slot with these keys; -1 when none.
    [[nodiscard]] int FindRecord(int pair, int tap1, int tap2) const;
    void StampTime();
    void ClearRecord(int i) { m_frame.ClearRecord(i); }
    [[nodiscard]] bool DeleteRecord(int i) { return m_frame.DeleteRecord(i); }
    void CopyRecord(int from, int to) { m_frame.CopyRecord(from, to); }
    void SwapRecords(int i, int j) { m_frame.SwapRecords(i, j); }
    bool CompactRecords(int from) { return m_frame.CompactRecords(from); }
    // Mode 0 by time, 1 by the description of the first phase; other modes leave the order.
    void SortRecords(int mode);

    void SetResultModeFlag(bool single) { m_bSinglePhase = single ? 1 : 0; }
    [[nodiscard]] bool IsResultModeFlagSet() const { return m_bSinglePhase != 0; }
    void SetWindingPair(int pair) { m_nWindingPair = pair; }
    // The tap a tap sequence measures at next.
    [[nodiscard]] CSequenceTap& SequenceTap() { return m_sequenceTap; }
    [[nodiscard]] const CSequenceTap& SequenceTap() const { return m_sequenceTap; }
    void SetCurrentPhase(int phase) { m_nCurrentPhase = phase; }
    [[nodiscard]] int GetCurrentPhase() const { return m_nCurrentPhase; }

    void BuildNames(int pair, const SciTerminalCodes& codes);
    [[nodiscard]] std::wstring BuildName(int pair, uint8_t code) const;
    [[nodiscard]] std::wstring GetName(int i) const;
    void ClearPending();
    void ComputeRatedValues();
    void ComputeShortCircuitVoltages();
    void Evaluate(const SciLiveValues& live);
    // Stores the pending result; slot receives the slot chosen.
    [[nodiscard]] bool AddRecord(int& slot);
    // The pending result as a record for display; phases up to lastPhase count as measured now.
    void GetPendingRecord(CSCIRecord& out, int phase, int lastPhase) const;

    [[nodiscard]] bool Store(CMyBinFile& file) const;
    [[nodiscard]] bool StoreBody(CMyBinFile& file) const;
    // Takes a block only whole; otherwise false and the store as it was.
    [[nodiscard]] bool Load(CMyBinFile& file);
    [[nodiscard]] bool LoadBody(CMyBinFile& file);
    void ExportCsv(std::vector<std::wstring>& lines) const;
    void Print(CSerialPrinter& printer, bool all) const;

    [[nodiscard]] std::wstring FormatVoltage(const CSCIRecord& r, bool raw, int phase) const;
    [[nodiscard]] std::wstring FormatCurrent(const CSCIRecord& r, bool raw, int phase,
                                             bool small) const;
    [[nodiscard]] std::wstring FormatImpedance(const CSCIRecord& r, bool raw, int phase) const;
    [[nodiscard]] std::wstring FormatEpsilon(const CSCIRecord& r, bool raw, int phase) const;
    [[nodiscard]] std::wstring FormatFrequency(const CSCIRecord& r, bool raw) const;
    [[nodiscard]] std::wstring FormatHVRatedVoltage(const CSCIRecord& r, bool raw) const;
    [[nodiscard]] std::wstring FormatLVRatedVoltage(const CSCIRecord& r, bool raw) const;
    [[nodiscard]] std::wstring FormatHVRatedCurrent(const CSCIRecord& r, bool raw) const;
    [[nodiscard]] std::wstring FormatLVRatedCurrent(const CSCIRecord& r, bool raw) const;
    [[nodiscard]] std::wstring FormatThreePhaseImpedance(const CSCIRecord& r, bool raw) const;
    [[nodiscard]] std::wstring FormatThreePhaseEpsilon(const CSCIRecord& r, bool raw) const;
    [[nodiscard]] std::wstring FormatThreePhaseVoltage(const CSCIRecord& r, bool raw) const;
    [[nodiscard]] std::wstring GetPhaseText(const CSCIRecord& r, int phase) const;
    [[nodiscard]] std::wstring GetPhaseText2(const CSCIRecord& r, int phase) const;

    [[nodiscard]] const CSCIRecord& GetPending() const { return m_pending; }

private:
    [[nodiscard]] int GetCurrentTap(int winding) const;
    [[nodiscard]] int PhaseCount() const { return m_bSinglePhase != 0 ? 1 : SCI_PHASES; }
    static void WriteRecord(CMyBinFile& file, const CSCIRecord& record);
    static void ReadRecord(CMyBinFile& file, CSCIRecord& record);

    CStoreContext m_context;
    CMeasStatus* m_pStatus;
    CSequenceTap m_sequenceTap;
    int32_t m_nCurrentPhase = -1;
    uint8_t m_bSinglePhase = 0;
    // The names, values, keys and stamped time of the running measurement.
    CSCIRecord m_pending;
    CStoreFrame<CSCIRecord, SCI_RECORD_COUNT> m_frame;
    int32_t m_nWindingPair = 0;
};

template <>
struct CAppStore<APP_SCI> {
    using Store = CMeasDataSCI;
    static constexpr std::wstring_view name = L"short-circuit impedance";
    static constexpr std::string_view global = "theMeasDataSCI";
};

inline constexpr CDataGlobal<CMeasDataSCI>& theMeasDataSCI = theLiveStore<APP_SCI>;
