#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/XmlRead.h"
#include "instrument/AppIds.h"
#include "testrecord/AppStore.h"
#include "testrecord/StoreFrame.h"
#include "testrecord/StoreIo.h"
#include "testrecord/VGDRecord.h"

class CMyBinFile;
class CSerialPrinter;

inline constexpr int VGD_APP_ID = APP_VGD;
inline constexpr int VGD_RECORDS = 100;

// What a vector group run leaves in the measurement system: the phase shifts of its three
// steps, whether the primary and the secondary side showed a neutral, and the test voltage and
// frequency the run was set up with.
struct VgdLiveValues {
    std::array<float, 3> Shift{};
    bool PrimaryNeutral = false;
    bool SecondaryNeutral = false;
    float Voltage = 0.0f;
    float Frequency = 0.0f;
};

// The results of the vector group detection: for a winding pair the phase shifts of the three
// phases, the neutrals of both sides, the clock number and the vector groups that remain
// possible. A pending slot holds the measurement in progress; each winding pair has one record,
// which a new run of the pair replaces.
//
// A store formats with the definition and settings of its own test. Only the store of the live
// test has the measurement status (its data-present flag).
class CMeasDataVGD {
public:
    explicit CMeasDataVGD(const CStoreContext& context, CMeasStatus* pStatus = nullptr);

    void Reset();
    // Indexes above 99 do nothing.
    void ClearRecord(unsigned i);
    // i in 0..99.
    [[nodiscard]] const CVGDRecord& GetRecord(int i) const { return m_frame.GetRecord(i); }
    [[nodiscard]] int GetCount() const { return m_frame.GetCount(); }
    // The lowest used record of the winding pair, -1 if none.
    [[nodiscard]] int FindRecord(int id) const;
    void StampTime();

    // The pending slot, as the application writes and reads it.
    void SetProgressCode(int code) { m_nProgress = code; }
    [[nodiscard]] int GetProgressCode() const { return m_nProgress; }
    void SetId(int id) { m_nId = id; }
    [[nodiscard]] int GetId() const { return m_nId; }
    [[nodiscard]] int GetClock() const { return m_nClock; }
    [[nodiscard]] const std::wstring& GetText() const { return m_strText; }

    // Takes the finished values of a run into the pending slot; the shifts are folded into
    // [0, 360).
    void TakeLiveValues(const VgdLiveValues& live);
    // The clock number of the pending shifts; also stored in the pending slot.
    int Evaluate();
    [[nodiscard]] static bool IsEvenClock(int n) { return n % 2 == 0; }
    // The definition's connection code of matrix row or column `index` (Y, YN, D, Z, ZN);
    // CONNECTION_NONE outside the matrix.
    [[nodiscard]] static int ConnectionCode(int index);
    [[nodiscard]] bool HasPrimaryNeutral() const { return m_nPrimaryNeutral == 1; }
    [[nodiscard]] bool HasSecondaryNeutral() const { return m_nSecondaryNeutral == 1; }

    void SetAllCandidates();
    void ClearCandidates();
    void ExcludeByClockParity(bool even);
    void ExcludeByPrimaryNeutral(bool hasNeutral);
    void ExcludeBySecondaryNeutral(bool hasNeutral);
    void MarkUncommonGroups();
    // A cell outside the matrix is excluded.
    [[nodiscard]] int GetCandidate(int row, int column) const;
    [[nodiscard]] int GetRecordCandidate(int r, int row, int column) const;
    [[nodiscard]] int CountCandidates() const;
    [[nodiscard]] int CountRecordCandidates(int r) const;

    // A copy of the pending result with the step times the progress code has reached, stamped
    // now. Reading it changes nothing: the remote queries read it while a detection runs.
    void GetPendingRecord(CVGDRecord& out, int code) const;
    // Stores the pending slot as the record of its winding pair; false when all 100 records
    // hold other pairs.
    bool AddRecord(int* pIndex);

    [[nodiscard]] std::wstring FormatPrimaryNeutral(const CVGDRecord& r) const;
    [[nodiscard]] std::wstring FormatSecondaryNeutral(const CVGDRecord& r) const;
    [[nodiscard]] std::wstring FormatClockNumber(const CVGDRecord& r) const;
    [[nodiscard]] std::wstring FormatFrequency(const CVGDRecord& r) const;
    [[nodiscard]] std::wstring FormatVoltage(const CVGDRecord& r, bool raw) const;
    [[nodiscard]] std::wstring FormatPhaseShift(const CVGDRecord& r, bool raw, int i) const;
    [[nodiscard]] std::wstring FormatVectorGroups(const CVGDRecord& r, bool common) const;

    // The block of the test file. A failed Load leaves the store as it was.
    bool Store(CMyBinFile& file) const;
    bool StoreBody(CMyBinFile& file) const;
    bool Load(CMyBinFile& file);
    bool LoadBody(CMyBinFile& file);
    void ReadXml(XmlNode node);
    void ExportCsv(std::vector<std::wstring>& lines) const;
    void Print(CSerialPrinter& printer, bool all) const;

    // Degrees folded into [0, 360), with what reads as a full turn at hundredths as none; a
    // shift without a finite value has no value.
    [[nodiscard]] static float FoldShift(float degrees);

private:
    void ExcludeWhere(int table, int value);

    CStoreContext m_ctx;

    // The pending slot.
    int32_t m_nProgress = -1;
    std::wstring m_strText;
    int64_t m_time = 0;
    float m_fFrequency = 0.0f;
    std::array<float, 3> m_afShift{};
    float m_fVoltage = 0.0f;
    int32_t m_nPrimaryNeutral = 0;
    int32_t m_nSecondaryNeutral = 0;
    int32_t m_nClock = VGD_CLOCK_ARBITRARY;
    VgdCells m_aCells{};
    int32_t m_nId = 0;

    CStoreFrame<CVGDRecord, VGD_RECORDS> m_frame;
};

template <>
struct CAppStore<APP_VGD> {
    using Store = CMeasDataVGD;
    static constexpr std::wstring_view name = L"vector group detection";
    static constexpr std::string_view global = "theMeasDataVGD";
};

inline constexpr CDataGlobal<CMeasDataVGD>& theMeasDataVGD = theLiveStore<APP_VGD>;
