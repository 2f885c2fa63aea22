#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "instrument/AppIds.h"
#include "testrecord/AppStore.h"
#include "testrecord/StoreFrame.h"
#include "testrecord/StoreIo.h"
#include "testrecord/TCRecord.h"

class CMyBinFile;
class CSerialPrinter;

inline constexpr int TC_APP_ID = APP_TC;
// Room for the transitions of either computer board, so that a test of the larger board loads
// on the smaller one.
inline constexpr int TC_CAPACITY = 200;

// What a tap changer run leaves in the measurement system: the live resistances of the three
// measuring channels, and the live currents and voltages of the two channels.
struct TcLiveValues {
    std::array<float, 3> Resistance{};
    std::array<float, 2> Current{};
    std::array<float, 2> Voltage{};
};

// The three traces of a capture: voltage of channel 1, voltage of channel 2, current.
using TcTraces = std::array<std::array<float, TC_POINTS>, 3>;

// The switching times and current swing of one recorded current trace.
struct CTransitionTimes {
    float tFall = NO_VALUE_FLOAT;
    float tRise = NO_VALUE_FLOAT;
    float delta = 0.0f;
};

// The results of the tap changer test: the dynamic resistance of a winding while its on-load
// tap changer switches. A pending block holds the transition being measured; each transition
// (winding, from tap, to tap) has one record with the static values of every phase before and
// after the change, the switching times and the recorded curves. The curves are kept in side
// files beside the test file.
//
// A store formats with the definition and settings of its own test. Only the store of the live
// test has the measurement status (its data-present flag).
class CMeasDataTC {
public:
    // The mean temperature now: the 32 sensor readings and the manual temperature taken with
    // it, each out-parameter optional; the no-value float when nothing counted.
    using MeanTemperatureSource = std::function<float(ProbeValues* pReadings, float* pManual)>;
    // Shows a message in the error box.
    using ErrorSink = std::function<void(const std::wstring& text)>;
    // The progress of a long export in percent.
    using ProgressSink = std::function<void(int percent)>;

    explicit CMeasDataTC(const CStoreContext& context, CMeasStatus* pStatus = nullptr);

    void SetMeanTemperatureSource(MeanTemperatureSource source) { m_meanTemp = std::move(source); }
    void SetErrorSink(ErrorSink sink) { m_error = std::move(sink); }
    // Whether a load reads the curve files beside the test file. A curve file never fails a
    // load (a damaged or missing one leaves its points without value), so a read that only
    // checks that a test file is whole can leave them.
    enum class CurveFiles { Read, Skip };
    void SetCurveFiles(CurveFiles files) { m_curveFiles = files; }

    void Reset();
    // 0 <= i < capacity only.
    void ClearRecord(int i);
    void ClearPoints(int i);
    void ClearPoint(int i, int j);

    [[nodiscard]] uint8_t GetSeqDirection() const { return m_bSeqDirection; }
    void SetSeqDirection(uint8_t v) { m_bSeqDirection = v; }
    [[nodiscard]] uint8_t GetResumeFlag() const { return m_bResume; }
    void SetResumeFlag(uint8_t v) { m_bResume = v; }
    [[nodiscard]] int GetPhase() const { return m_nSeqPhase; }
    void SetPhase(int phase) { m_nSeqPhase = phase; }
    [[nodiscard]] int GetSeqFirstTap() const { return m_nSeqFirstTap; }
    void SetSeqFirstTap(int tap) { m_nSeqFirstTap = tap; }
    [[nodiscard]] int GetSeqSecondTap() const { return m_nSeqSecondTap; }
    void SetSeqSecondTap(int tap) { m_nSeqSecondTap = tap; }
    [[nodiscard]] int GetFromTap() const { return m_nFromTap; }
    void SetFromTap(int tap) { m_nFromTap = tap; }
    [[nodiscard]] int GetToTap() const { return m_nToTap; }
    void SetTransition(int from, int to);
    [[nodiscard]] static int GetCapacity() { return TC_CAPACITY; }
    void ResetCurrentRecord() { m_nCurrentRecord = -1; }
    [[nodiscard]] int GetCurrentRecord() const { return m_nCurrentRecord; }
    [[nodiscard]] bool GetPhaseFlag(unsigned i) const;

    [[nodiscard]] std::wstring GetTerminalText(int w, int j) const;
    void GetPhaseTexts(int w, int connection);
    [[nodiscard]] std::wstring GetPhaseText(int i) const;
    void StartPending(int winding, int from, int to, int phase, std::wstring_view d0,
                      std::wstring_view d1, std::wstring_view d2, float testCurrent);
    void PrepareTransition(int from, int to);
    void StampTime();
    void TakeLiveValues(const TcLiveValues& live);
    // The live values, which then are the pending phase's static values before or after the
    // change.
    void TakeBeforeValues(const TcLiveValues& live);
    void TakeAfterValues(const TcLiveValues& live);
    // The traces as captured, and the pending phase's switching times from them.
    void SetTraces(const TcTraces& traces);
    void ComputeTransitionTimes();
    [[nodiscard]] static CTransitionTimes AnalyseTransition(
        const std::array<float, TC_POINTS>& current);
    // Stores the pending transition into its record; false when the store is full.
    bool Evaluate(int* pIndex, bool withCurve);

    [[nodiscard]] int GetCount() const;
    [[nodiscard]] int FindRecord(int winding, int from, int to) const;
    // i in 0..capacity-1; throws std::out_of_range otherwise.
    [[nodiscard]] const CTCRecord& GetRecord(int i) const { return m_frame.GetRecord(i); }
    [[nodiscard]] const CTCPoint* GetPoint(int i, int j, int k) const;
    [[nodiscard]] int GetCurvePointCount(int i, unsigned k) const;
    [[nodiscard]] int CountTransitions(int winding, bool up, bool down) const;
    [[nodiscard]] float GetCorrectedResistanceBefore(const CTCRecord& r, int p) const;
    [[nodiscard]] float GetCorrectedResistanceAfter(const CTCRecord& r, int p) const;

    [[nodiscard]] std::wstring FormatLiveResistance(int i) const;
    [[nodiscard]] std::wstring FormatLiveCurrent(int i) const;
    [[nodiscard]] std::wstring FormatLiveVoltage(int i) const;
    [[nodiscard]] std::wstring FormatVoltageBefore(const CTCRecord& r, bool raw, int p) const;
    [[nodiscard]] std::wstring FormatVoltageAfter(const CTCRecord& r, bool raw, int p) const;
    [[nodiscard]] std::wstring FormatCurrentBefore(const CTCRecord& r, bool raw, int p) const;
    [[nodiscard]] std::wstring FormatCurrentAfter(const CTCRecord& r, bool raw, int p) const;
    [[nodiscard]] std::wstring FormatResistanceBefore(const CTCRecord& r, bool raw, int p) const;
    [[nodiscard]] std::wstring FormatResistanceAfter(const CTCRecord& r, bool raw, int p) const;
    [[nodiscard]] std::wstring FormatFallTime(const CTCRecord& r, bool raw, int p) const;
    [[nodiscard]] std::wstring FormatRiseTime(const CTCRecord& r, bool raw, int p) const;
    [[nodiscard]] std::wstring FormatDelta(const CTCRecord& r, bool raw, int p) const;
    [[nodiscard]] std::wstring FormatTemperature(const CTCRecord& r, bool raw, int p) const;
    // The mean temperature phase p was stored with; the no-value float for none (a phase stored
    // without its static values before the change holds 0.0).
    [[nodiscard]] static float GetTemperature(const CTCRecord& r, int p);
    [[nodiscard]] std::wstring FormatCorrResistanceBefore(const CTCRecord& r, int p,
                                                          int mode) const;
    [[nodiscard]] std::wstring FormatCorrResistanceAfter(const CTCRecord& r, int p, int mode) const;
    [[nodiscard]] std::wstring FormatCorrectionTemperature() const;

    // The block of the test file; StoreBody writes the curve files beside the stream's file,
    // LoadBody reads them. A failed Load leaves the store as it was.
    bool Store(CMyBinFile& file);
    bool StoreBody(CMyBinFile& file);
    bool Load(CMyBinFile& file);
    bool LoadBody(CMyBinFile& file);
    // Cuts the first of the suffixes that ends the name, compared without regard to case.
    static bool RemoveSuffix(std::wstring& name, std::initializer_list<std::wstring_view> suffixes);
    // A curve file: its version word and the three curves. False, with the curves untouched,
    // when the file is not one of version 1 or ends early.
    static bool ReadCurveFile(CMyBinFile& file, std::array<TcCurve, TC_PHASES>& curves);
    void ExportCsv(std::vector<std::wstring>& lines) const;
    // False when the curve export file could not be written; the error box has said why.
    bool ExportCurves(std::wstring_view exportPath, const ProgressSink& progress) const;
    void Print(CSerialPrinter& printer, bool all) const;

private:
    void TakeStaticValues(const TcLiveValues& live, bool before);
    [[nodiscard]] float Corrected(const CTCRecord& r, int p, bool before) const;
    [[nodiscard]] std::wstring FormatStatic(const std::array<float, TC_PHASES>& values,
                                            const std::array<uint8_t, TC_PHASES>& valid, bool raw,
                                            int p, uint32_t format, uint16_t unit) const;
    [[nodiscard]] std::wstring FormatTime(const CTCRecord& r, bool raw, int p, bool fall) const;
    [[nodiscard]] std::wstring FormatCorrected(const CTCRecord& r, int p, int mode,
                                               bool before) const;
    bool WriteCurveFile(const std::wstring& name, const CTCRecord& r) const;
    void ReportFileError(int cause, const std::wstring& name) const;

    CStoreContext m_ctx;
    MeanTemperatureSource m_meanTemp;
    ErrorSink m_error;
    CurveFiles m_curveFiles = CurveFiles::Read;

    uint8_t m_bSeqDirection = 1;
    std::array<uint8_t, TC_PHASES> m_abCaptured{};
    uint8_t m_bResume = 0;
    std::array<uint8_t, TC_PHASES> m_abBeforeValid{};
    std::array<uint8_t, TC_PHASES> m_abAfterValid{};
    std::array<std::wstring, TC_PHASES> m_astrPhaseText;
    std::array<std::wstring, TC_PHASES> m_astrDescription;
    int64_t m_time = 0;
    std::array<float, 3> m_afLiveI{};
    std::array<float, 3> m_afLiveR{};
    std::array<float, 3> m_afLiveU{};
    TcTraces m_afTrace{};
    std::array<float, TC_PHASES> m_afRBefore{};
    std::array<float, TC_PHASES> m_afRAfter{};
    std::array<float, TC_PHASES> m_afUBefore{};
    std::array<float, TC_PHASES> m_afUAfter{};
    std::array<float, TC_PHASES> m_afIBefore{};
    std::array<float, TC_PHASES> m_afIAfter{};
    float m_fTestCurrent = 0.0f;
    std::array<float, TC_PHASES> m_afFall{NO_VALUE_FLOAT, NO_VALUE_FLOAT, NO_VALUE_FLOAT};
    std::array<float, TC_PHASES> m_afRise{NO_VALUE_FLOAT, NO_VALUE_FLOAT, NO_VALUE_FLOAT};
    std::array<float, TC_PHASES> m_afDelta{};
    int m_nCurrentRecord = -1;
    int m_nFromTap = 0;
    int m_nSeqFirstTap = 0;
    int m_nSeqPhase = 0;
    int m_nPendingPhase = 0;
    int m_nToTap = 1;
    int m_nSeqSecondTap = 1;
    int m_nWinding = 0;
    CStoreFrame<CTCRecord, TC_CAPACITY> m_frame;
    // The test path (without ending) beside which the curve files lie that this store wrote or
    // read, and per record whether its file there holds the record's curves.
    std::wstring m_strCurveStem;
    std::vector<uint8_t> m_abCurveSaved = std::vector<uint8_t>(TC_CAPACITY, 0);
};

template <>
struct CAppStore<APP_TC> {
    using Store = CMeasDataTC;
    static constexpr std::wstring_view name = L"tap changer";
    static constexpr std::string_view global = "theMeasDataTC";
};

inline constexpr CDataGlobal<CMeasDataTC>& theMeasDataTC = theLiveStore<APP_TC>;
