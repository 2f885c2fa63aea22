#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/XmlRead.h"
#include "testrecord/AppStore.h"
#include "testrecord/MBRecord.h"
#include "testrecord/StoreFrame.h"
#include "testrecord/StoreIo.h"

class CMeasStatus;
class CMyBinFile;
class CSerialPrinter;

inline constexpr int MB_RECORD_COUNT = 100;

// What a magnetic-balance run leaves in the measurement system: per injection and position the
// two readings, per injection the current, and the run's test frequency and voltage.
struct MbLiveValues {
    MbGrid<std::array<float, 2>> Pairs{};
    std::array<float, MB_INJECTIONS> PhaseCurrent{};
    float Frequency = 0.0f;
    float Voltage = 0.0f;
};

// The position that column c of injection j shows, and the column of injection j's applied pair.
[[nodiscard]] int MbPositionOfColumn(int injection, int column);
[[nodiscard]] int MbAppliedColumn(int injection);

// The results of the magnetic-balance application: the pending result of the running
// measurement and up to 100 records keyed by the tap of winding 0.
class CMeasDataMB {
public:
    // pStatus: the live store's measurement status; null for a store beside the live one.
    CMeasDataMB(const CStoreContext& context, CMeasStatus* pStatus);

    void Reset() { m_frame.Reset(); }
    [[nodiscard]] int GetCount() const { return m_frame.GetCount(); }
    [[nodiscard]] CMBRecord& GetRecord(int i) { return m_frame.GetRecord(i); }
    [[nodiscard]] const CMBRecord& GetRecord(int i) const { return m_frame.GetRecord(i); }
    // The highest used slot of that tap; -1 when none.
    [[nodiscard]] int FindRecord(int tap) const;
    void StampTime();

    void ClearPending();
    // Takes the run's values into the pending block and computes its ratios.
    void BuildNames(const MbLiveValues& live);
    // Fills the caller's record from the pending block for step code n = 10 x injection +
    // position (negative: nothing measured yet).
    void Evaluate(CMBRecord& record, int n);
    // Stores the pending block; slot receives the slot chosen (100 when the store is full).
    [[nodiscard]] bool AddRecord(int& slot);

    void SetMode(int mode, int middlePhase);
    void BuildInjectionTexts(int mode, int middlePhase, std::array<std::wstring, 3>& texts) const;
    [[nodiscard]] std::wstring BuildTableText(int mode, int middlePhase) const;
    [[nodiscard]] std::wstring GetTerminalText(int bit) const;
    [[nodiscard]] std::wstring GetName(int i) const;

    [[nodiscard]] bool Store(CMyBinFile& file) const;
    [[nodiscard]] bool StoreBody(CMyBinFile& file) const;
    // Takes a block only whole; otherwise false and the store as it was.
    [[nodiscard]] bool Load(CMyBinFile& file);
    [[nodiscard]] bool LoadBody(CMyBinFile& file);
    void ReadXml(XmlNode measurement);
    void ExportCsv(std::vector<std::wstring>& lines) const;
    void Print(CSerialPrinter& printer, bool all) const;

    [[nodiscard]] std::wstring FormatVoltage(const CMBRecord& r, bool raw, int j, int k,
                                             int reading) const;
    [[nodiscard]] std::wstring FormatCurrent(const CMBRecord& r, bool raw, int j, int k) const;
    [[nodiscard]] std::wstring FormatPercent(const CMBRecord& r, bool raw, int j, int k) const;
    [[nodiscard]] std::wstring FormatAppliedVoltage(const CMBRecord& r, bool raw) const;
    [[nodiscard]] std::wstring FormatFrequency(const CMBRecord& r) const;
    [[nodiscard]] std::wstring FormatTapVoltage(const CMBRecord& r) const;

    // The pending block, shown by the application while it runs.
    [[nodiscard]] const CMBRecord& GetPending() const { return m_pending; }

private:
    [[nodiscard]] int GetCurrentTap() const;
    static void WriteRecord(CMyBinFile& file, const CMBRecord& record);
    static void ReadRecord(CMyBinFile& file, CMBRecord& record);

    CStoreContext m_context;
    CMeasStatus* m_pStatus;
    // The column texts of the current mode, the step times, readings, ratios and currents of the
    // running measurement, its names, key and time.
    CMBRecord m_pending;
    CStoreFrame<CMBRecord, MB_RECORD_COUNT> m_frame;
};

template <>
struct CAppStore<APP_MB> {
    using Store = CMeasDataMB;
    static constexpr std::wstring_view name = L"magnetic balance";
    static constexpr std::string_view global = "theMeasDataMB";
};

inline constexpr CDataGlobal<CMeasDataMB>& theMeasDataMB = theLiveStore<APP_MB>;
