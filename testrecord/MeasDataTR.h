#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/XmlRead.h"
#include "testrecord/AppStore.h"
#include "testrecord/SequenceTap.h"
#include "testrecord/StoreFrame.h"
#include "testrecord/StoreIo.h"
#include "testrecord/TRRecord.h"

class CMeasStatus;
class CMyBinFile;
class CSerialPrinter;

inline constexpr int TR_RECORD_COUNT = 1000;
inline constexpr int TR_PHASES = 3;

// The values of a turns-ratio run as the measurement system hands them over after its
// evaluation: per phase the ratios, the phase angle and the current, the run's test voltage and
// frequency setting, the connection kinds of the pair's two windings, the connection factor k
// (nominal turns ratio = nominal voltage ratio / k) and the winding pair.
struct TrLiveBlock {
    std::array<float, TR_PHASES> RatioRaw{};
    std::array<float, TR_PHASES> RatioTurns{};
    std::array<float, TR_PHASES> RatioVolts{};
    std::array<float, TR_PHASES> Phase{};
    std::array<float, TR_PHASES> Current{};
    float Voltage = 0.0f;
    float Frequency = 0.0f;
    int32_t Connection1 = -1;
    int32_t Connection2 = -1;
    float ConnectionFactor = 1.0f;
    int32_t WindingPair = 0;
};

// Per phase the eight terminal codes of the measured connection: HV A, 0, HV B, HV third,
// LV A, 0, LV B, 0.
using TrTerminalCodes = std::array<std::array<uint8_t, 8>, TR_PHASES>;

// The decimals of a deviation shrink as it grows: d decimals below 10^e, one fewer for each
// further decade, none once fewer than one would be left. "--.-" for no value.
[[nodiscard]] std::wstring FormatDeviation(float v, int e, int d);

// The results of the turns-ratio application: the pending result the running measurement
// fills phase by phase and up to 1000 stored records, one per measured phase, used from slot 0
// without gaps.
class CMeasDataTR {
public:
    // pStatus: the live store's measurement status (data-present flag, current taps); null for
    // a store of a test loaded beside the live one, whose taps then count as unknown.
    CMeasDataTR(const CStoreContext& context, CMeasStatus* pStatus);

    void Reset();
    [[nodiscard]] int GetCount() const { return m_frame.GetCount(); }
    // Slot i; i outside 0..999 is a programming error (std::out_of_range).
    [[nodiscard]] CTRRecord& GetRecord(int i) { return m_frame.GetRecord(i); }
    [[nodiscard]] const CTRRecord& GetRecord(int i) const { return m_frame.GetRecord(i); }
    [[nodiscard]] int FindRecord(int pair, int tap1, int tap2, int phase, bool fromEnd) const;
    void StampTime();

    // Takes the values of the run, builds the descriptions and computes the deviations.
    void TakeLiveValues(const TrLiveBlock& block);
    void ComputeDeviations();
    [[nodiscard]] bool IsRatioOutOfTolerance(const CTRRecord& record) const;
    [[nodiscard]] static bool IsPhaseOutOfTolerance(const CTRRecord& record);

    void SetSinglePhase(bool on) { m_bSinglePhase = on ? 1 : 0; }
    [[nodiscard]] bool IsSinglePhase() const { return m_bSinglePhase != 0; }
    void SetResultModeFlag(bool on) { m_bArbitraryPhaseRun = on ? 1 : 0; }
    [[nodiscard]] bool IsResultModeFlagSet() const { return m_bArbitraryPhaseRun != 0; }
    void SetWindingPair(int pair) { m_nWindingPair = pair; }
    void SetPendingPhaseCount(int n) { m_nPendingPhaseCount = n; }
    [[nodiscard]] int GetPendingPhaseCount() const { return m_nPendingPhaseCount; }
    // The tap a tap sequence of the turns ratio measures next.
    [[nodiscard]] CSequenceTap& SequenceTap() { return m_sequenceTap; }
    [[nodiscard]] const CSequenceTap& SequenceTap() const { return m_sequenceTap; }

    [[nodiscard]] std::wstring GetWindingText(int i) const;
    [[nodiscard]] std::wstring GetPhaseText(int i) const;
    void BuildNames(int pair, const TrTerminalCodes& codes);
    // The pending values of one phase into a record of the caller's; names and keys untouched.
    void GetPendingRecord(CTRRecord& out, int phase, int lastPhase) const;

    // Stores the pending result, one record per phase. Every slot is chosen before any is
    // written: when one of them lies beyond the capacity nothing is stored and the result is
    // false. slot1 and slot2 are left alone for a single-phase result.
    [[nodiscard]] bool AddRecord(int& slot0, int& slot1, int& slot2);
    void ClearRecord(int i) { m_frame.ClearRecord(i); }
    [[nodiscard]] bool DeleteRecord(int i) { return m_frame.DeleteRecord(i); }
    void CopyRecord(int from, int to) { m_frame.CopyRecord(from, to); }
    void SwapRecords(int i, int j) { m_frame.SwapRecords(i, j); }
    bool CompactRecords(int start) { return m_frame.CompactRecords(start); }
    void SortRecords(int mode);

    // The block of test files: version 1, the count and the records. Load takes a block only
    // whole: a block of another version, a count beyond the capacity or data that end inside it
    // give false and leave the store as it was; on success the store holds the block's records
    // and the data-present flag is clear.
    [[nodiscard]] bool Store(CMyBinFile& file) const;
    [[nodiscard]] bool StoreBody(CMyBinFile& file) const;
    [[nodiscard]] bool Load(CMyBinFile& file);
    [[nodiscard]] bool LoadBody(CMyBinFile& file);
    void ReadXml(XmlNode measurement);
    void ExportCsv(std::vector<std::wstring>& lines) const;
    void Print(CSerialPrinter& printer, bool all) const;

    [[nodiscard]] std::wstring FormatRatioRaw(const CTRRecord& rec, bool raw) const;
    [[nodiscard]] std::wstring FormatRatioTurns(const CTRRecord& rec, bool raw) const;
    [[nodiscard]] std::wstring FormatRatioVolts(const CTRRecord& rec, bool raw) const;
    [[nodiscard]] std::wstring FormatRatio(const CTRRecord& rec, bool raw, bool volts) const;
    [[nodiscard]] std::wstring FormatVoltage(const CTRRecord& rec, bool raw) const;
    [[nodiscard]] std::wstring FormatFrequency(const CTRRecord& rec) const;
    [[nodiscard]] std::wstring FormatPhaseDeg(const CTRRecord& rec, bool raw) const;
    [[nodiscard]] std::wstring FormatPhaseDegMin(const CTRRecord& rec) const;
    [[nodiscard]] std::wstring FormatPhase(const CTRRecord& rec, bool raw, bool degMin) const;
    [[nodiscard]] std::wstring FormatCurrent(const CTRRecord& rec, bool raw, bool micro) const;
    [[nodiscard]] std::wstring FormatRatioDeviation(const CTRRecord& rec, bool raw) const;
    [[nodiscard]] std::wstring FormatVoltsDeviation(const CTRRecord& rec, bool raw) const;
    [[nodiscard]] std::wstring FormatVoltageOrDeviation(const CTRRecord& rec, bool raw,
                                                        bool deviation) const;
    [[nodiscard]] std::wstring FormatPassFail(const CTRRecord& rec) const;
    [[nodiscard]] std::wstring FormatNominalVoltages(const CTRRecord& rec) const;

private:
    [[nodiscard]] int GetCurrentTap(int winding) const;
    void FillRecord(CTRRecord& record, int phase) const;
    [[nodiscard]] std::wstring FormatDeviationOf(const CTRRecord& rec, float v, bool raw) const;
    static void WriteRecord(CMyBinFile& file, const CTRRecord& record);
    static void ReadRecord(CMyBinFile& file, CTRRecord& record);

    CStoreContext m_context;
    CMeasStatus* m_pStatus;
    CSequenceTap m_sequenceTap;
    int32_t m_nPendingPhaseCount = -1;
    uint8_t m_bArbitraryPhaseRun = 0;
    uint8_t m_bSinglePhase = 0;
    std::array<std::wstring, TR_PHASES> m_strConnectionText;
    std::array<std::wstring, TR_PHASES> m_strConnectionSummary;
    std::array<std::wstring, TR_PHASES> m_strDescriptions;
    std::wstring m_strWindingName1;
    std::wstring m_strTapName1;
    std::wstring m_strWindingName2;
    std::wstring m_strTapName2;
    int64_t m_time = 0;
    std::array<float, TR_PHASES> m_afCurrent{};
    std::array<float, TR_PHASES> m_afTurnsRatioDeviation{};
    std::array<float, TR_PHASES> m_afVoltsRatioDeviation{};
    float m_fFrequency = 0.0f;
    std::array<float, TR_PHASES> m_afPhaseAngle{};
    std::array<float, TR_PHASES> m_afRatioRaw{};
    std::array<float, TR_PHASES> m_afRatioTurns{};
    std::array<float, TR_PHASES> m_afRatioVolts{};
    float m_fVoltage = 0.0f;
    int32_t m_nTap1 = -1;
    int32_t m_nConnection1 = -1;
    int32_t m_nTap2 = -1;
    int32_t m_nConnection2 = -1;
    float m_fConnectionFactor = 1.0f;
    CStoreFrame<CTRRecord, TR_RECORD_COUNT> m_frame;
    int32_t m_nWindingPair = 0;
};

template <>
struct CAppStore<APP_TR> {
    using Store = CMeasDataTR;
    static constexpr std::wstring_view name = L"turns ratio";
    static constexpr std::string_view global = "theMeasDataTR";
};

inline constexpr CDataGlobal<CMeasDataTR>& theMeasDataTR = theLiveStore<APP_TR>;
