#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/XmlRead.h"

class CMyBinFile;
class CSerialPrinter;

inline constexpr int DUT_WINDING_COUNT = 3;
inline constexpr int DUT_TERMINAL_COUNT = 4;
// Index of the neutral among a winding's terminals.
inline constexpr int DUT_NEUTRAL_TERMINAL = 3;
inline constexpr int DUT_TAP_COUNT = 50;
// The largest voltage (V) and rated power (VA) a definition holds; 0 where none is filled in.
inline constexpr float DUT_VOLTAGE_MAX = 1e7f;
inline constexpr float DUT_POWER_MAX = 1e10f;
// Tap types run from 0 (ordinary) to this (not approached).
inline constexpr int DUT_TAP_TYPE_MAX = 3;
// The version of the record Write produces; Read also takes 1 and 2.
inline constexpr uint16_t DUT_RECORD_VERSION = 3;

// One tap-changer position.
struct CDutTap {
    // Empty: the position is not defined.
    std::wstring m_strName;
    // 0 ordinary, 1 the nominal position, 2 a further position at nominal voltage, 3 a position
    // a tap sequence does not approach.
    int m_nType = 0;
    float m_fVoltage = 0.0f;
};

struct CWireMaterial {
    uint16_t Code = 0;
    uint16_t TextId = 0;
    // K of the resistance correction R x (K + Tref) / (K + T).
    float TempConstant = 0.0f;
};

extern const std::array<CWireMaterial, 3> g_aWireMaterials;

// The transformer under test: identity texts, up to three windings (0 "HV", 1 "LV", 2 "TV") with
// connection, vector group, terminals, wire, voltages, rated power and up to 50 tap positions,
// notes, and the flags. The remote copy and the dialogs read and write the fields directly.
//
// Every winding, terminal and position index is checked: an index outside 0..2, 0..3 or 0..49
// reads as nothing ("--", the no-value markers, an unused winding) and a setter ignores it,
// since indexes reach here from files and the remote control.
class CDutData {
public:
    CDutData();

    std::wstring m_strType;
    std::wstring m_strSerialNumber;
    std::wstring m_strOltcSerialNumber;
    std::wstring m_strOltcDriverNumber;
    // Connection code 0..8 (g_aConnectionTypes).
    std::array<int, DUT_WINDING_COUNT> m_nConnection{};
    // -1 none, 0..11 the clock, 12 automatic.
    std::array<int, DUT_WINDING_COUNT> m_nVectorGroup{};
    std::array<uint8_t, DUT_WINDING_COUNT> m_bArbitraryPhase{};
    std::array<std::wstring, DUT_WINDING_COUNT> m_strWindingName;
    // Phase terminals 0..2, then the neutral.
    std::array<std::array<std::wstring, DUT_TERMINAL_COUNT>, DUT_WINDING_COUNT> m_strTerminal;
    std::array<uint16_t, DUT_WINDING_COUNT> m_wWireMaterial{};
    std::array<float, DUT_WINDING_COUNT> m_fNominalVoltage{};
    std::array<uint8_t, DUT_WINDING_COUNT> m_bTapChanger{};
    std::array<std::array<CDutTap, DUT_TAP_COUNT>, DUT_WINDING_COUNT> m_aTaps;
    // Line breaks are CR LF.
    std::wstring m_strNotes;
    // Nominal voltages, tap voltages and rated powers are filled in.
    uint8_t m_bVoltagesAvailable = 0;
    std::array<float, DUT_WINDING_COUNT> m_fRatedPower{};
    // Changed since the last template save.
    uint8_t m_bModified = 0;
    // While set, the main dialog keeps the definition's buttons disabled.
    uint8_t m_bLocked = 0;

    // The defaults: HV delta, LV star with neutral clock 11, TV not used, no taps, empty identity
    // texts. keepLabels keeps winding names, terminal labels and wire materials. The modified
    // and lock flags stay.
    void ResetToDefaults(bool keepLabels);
    void LoadFactoryDefaults(bool keepLabels, bool modified);
    // After an import from an older file: every connection code, clock, wire material and tap
    // type that no definition holds (outside the tables the editors pick from), and every
    // voltage or power that is not finite or out of its range, goes back to its default.
    // Gives one text for each ("winding 1 connection 99"), empty when all were fine.
    [[nodiscard]] std::vector<std::wstring> ReplaceInvalidValues();

    // Setters that mark the definition modified when the value really changes.
    void SetConnection(int winding, int code);
    void SetVectorGroup(int winding, int clock);
    void SetArbitraryPhase(int winding, bool arbitrary);
    void SetWireMaterial(int winding, uint16_t code);
    void SetTapChanger(int winding, bool tapChanger);
    void SetNominalVoltage(int winding, float voltage);
    void SetRatedPower(int winding, float power);
    void SetWindingName(int winding, std::wstring_view name);
    void SetTerminalLabel(int winding, int terminal, std::wstring_view label);
    void SetTap(int winding, int position, const CDutTap& tap);
    void ClearTaps(int winding);
    // Setters that never mark.
    void SetType(std::wstring_view text);
    void SetSerialNumber(std::wstring_view text);
    void SetOltcSerialNumber(std::wstring_view text);
    void SetOltcDriverNumber(std::wstring_view text);
    void SetNotes(std::wstring_view text);
    void SetVoltagesAvailable(bool available);

    [[nodiscard]] std::wstring GetType() const { return m_strType; }
    [[nodiscard]] std::wstring GetSerialNumber() const { return m_strSerialNumber; }
    [[nodiscard]] std::wstring GetOltcSerialNumber() const { return m_strOltcSerialNumber; }
    [[nodiscard]] std::wstring GetOltcDriverNumber() const { return m_strOltcDriverNumber; }
    [[nodiscard]] std::wstring GetNotes() const { return m_strNotes; }
    [[nodiscard]] std::wstring GetWindingName(int winding) const;
    [[nodiscard]] std::wstring GetTerminalLabel(int winding, int terminal) const;
    // 0 for a winding outside 0..2.
    [[nodiscard]] int GetConnection(int winding) const;
    [[nodiscard]] float GetNominalVoltage(int winding) const;
    [[nodiscard]] bool GetArbitraryPhase(int winding) const;
    [[nodiscard]] bool GetVoltagesAvailable() const { return m_bVoltagesAvailable != 0; }
    // An empty position for an index outside the table.
    [[nodiscard]] const CDutTap& GetTap(int winding, int position) const;
    // A stored 12 reads as 0 unless raw; -1 for a winding outside 0..2.
    [[nodiscard]] int GetVectorGroup(int winding, bool raw) const;

    [[nodiscard]] bool IsWindingUsed(int winding) const;
    [[nodiscard]] bool IsWindingUnused(int winding) const;
    [[nodiscard]] bool HasTapChanger(int winding) const;
    [[nodiscard]] bool IsThreePhaseConnection(int winding) const;
    [[nodiscard]] bool IsSinglePhase(int winding) const;
    [[nodiscard]] bool IsCtPt(int winding) const;
    [[nodiscard]] bool IsThreePhaseArbitrary(int winding) const;
    [[nodiscard]] bool HasNeutral(int winding) const;
    [[nodiscard]] bool HasNoVectorGroup(int winding) const;
    [[nodiscard]] bool IsOddClock(int winding) const;
    [[nodiscard]] bool IsClock12(int winding) const;
    [[nodiscard]] bool IsTapApproachable(int winding, int position) const;
    [[nodiscard]] int GetLastPhaseIndex(int winding) const;
    [[nodiscard]] bool IsSameConnectionFamily(int windingA, int windingB) const;
    [[nodiscard]] bool HaveSameStarConnection(int windingA, int windingB) const;
    [[nodiscard]] bool IsThreePhaseDut() const;
    [[nodiscard]] bool AnyTapChanger() const;
    [[nodiscard]] bool NeedsArbitraryPhase() const;
    [[nodiscard]] bool HasVoltages() const { return m_bVoltagesAvailable != 0; }
    [[nodiscard]] bool HasRatedPower() const { return m_bVoltagesAvailable != 0; }

    // Resource bitmap ids of the connection and vector group symbols.
    [[nodiscard]] int GetConnectionTextId(int winding) const;
    [[nodiscard]] int GetVectorGroupTextId(int winding) const;

    // The row of g_aWireMaterials for the winding's material, -1 when none.
    [[nodiscard]] int GetWireMaterialIndex(int winding) const;
    [[nodiscard]] float GetWireTempConstant(int winding) const;

    [[nodiscard]] int GetTapCount(int winding) const;
    [[nodiscard]] int GetApproachableTapCount(int winding) const;
    [[nodiscard]] int GetNominalTapCount(int winding) const;
    [[nodiscard]] int GetNominalTapIndex(int winding) const;
    [[nodiscard]] bool AreAllTapsApproachable(int winding) const;
    [[nodiscard]] bool HasContinuousTapNaming(int winding) const;
    [[nodiscard]] int FindTapByName(int winding, std::wstring_view name) const;
    [[nodiscard]] int FindTapByLabel(int winding, std::wstring_view label) const;
    [[nodiscard]] float GetFirstTapVoltage(int winding) const;
    // The no-value float when the tap changer has no defined position.
    [[nodiscard]] float GetLastTapVoltage(int winding) const;
    // -1.0 when there is no step.
    [[nodiscard]] float GetTapStepVoltage(int winding) const;
    // -1.0 when the nominal position has no voltage or there is none.
    [[nodiscard]] float GetTapStepPercent(int winding) const;

    [[nodiscard]] std::wstring FormatNominalVoltage(int winding) const;
    [[nodiscard]] std::wstring FormatFirstTapVoltage(int winding) const;
    [[nodiscard]] std::wstring FormatLastTapVoltage(int winding) const;
    [[nodiscard]] std::wstring FormatRatedPower(int winding) const;
    [[nodiscard]] std::wstring FormatTapStepVoltage(int winding) const;
    [[nodiscard]] std::wstring FormatTapStepPercent(int winding) const;
    [[nodiscard]] std::wstring FormatWireMaterial(int winding) const;
    [[nodiscard]] std::wstring FormatWireTempConstant(int winding) const;
    // Form 0 the short, 1 and 2 the long connection name.
    [[nodiscard]] std::wstring FormatConnection(int winding, int form) const;
    // "DYn11", or "3 Phase Arbitrary".
    [[nodiscard]] std::wstring FormatVectorGroup() const;
    [[nodiscard]] std::wstring FormatTapRange(int winding) const;
    [[nodiscard]] std::wstring FormatTerminalPair(int winding, int phase, bool compact,
                                                  bool noNeutral) const;
    [[nodiscard]] std::wstring FormatWindingTerminals(int winding, int phase, bool compact) const;
    [[nodiscard]] std::wstring GetTapName(int winding, int position) const;
    [[nodiscard]] std::wstring GetTapLabel(int winding, int position) const;

    // The record of test files and the template: version 3, identity texts empty in template
    // mode. False when the stream fails; what was written stays in it.
    [[nodiscard]] bool Write(CMyBinFile& file, bool templateMode) const;
    [[nodiscard]] bool WriteBody(CMyBinFile& file, bool templateMode) const;
    // A record of version 1, 2 or 3 replaces the definition (whatever the record lacks takes its
    // default). A record of another version, a damaged or a cut one, or one holding a value out
    // of its range (IsWithinRanges) leaves the definition as it was and gives false. Neither
    // touches the modified flag.
    [[nodiscard]] bool Read(CMyBinFile& file);
    [[nodiscard]] bool ReadV1(CMyBinFile& file);
    [[nodiscard]] bool ReadV2(CMyBinFile& file);
    [[nodiscard]] bool ReadV3(CMyBinFile& file);
    // The defaults with the serial number and type of a record; as Read on failure.
    [[nodiscard]] bool ReadSummary(CMyBinFile& file);
    [[nodiscard]] bool ReadIdentity(CMyBinFile& file);

    // Every code, clock, type and value within what the definition can hold: a record that
    // passes its reading but not this is damaged, and no part of it is taken.
    [[nodiscard]] bool IsWithinRanges() const;

    // The import of older XML files; never fails, what the document lacks stays empty or takes
    // the no-value markers.
    void ReadXml(XmlNode node, bool specificationOnly);
    // The definition's lines of the text export.
    void ExportCsv(std::vector<std::wstring>& lines) const;
    // The definition's section of the printed report.
    void FormatSummary(CSerialPrinter& printer) const;

private:
    enum class WindingPresence { Always, Flagged };
    enum class RatedPower { InBlock, After, None };

    // Reads a body into this object, throwing on failure.
    void ReadBody(CMyBinFile& file, WindingPresence presence, RatedPower ratedPower);
    void ReadWinding(CMyBinFile& file, int w, bool withRatedPower);
    // Runs the reading on a reset copy and takes it on success.
    template <class ReadInto>
    [[nodiscard]] bool ReadReplacing(ReadInto read);
    void ReadXmlWinding(XmlNode winding, int w);

    // Stores the value and marks the definition when it differs.
    template <class T>
    void StoreMarking(T& field, const T& value);
    // A position GetTapName and GetTapLabel show: within the tap changer's defined taps.
    [[nodiscard]] bool IsListedTap(int winding, int position) const;
    [[nodiscard]] std::wstring FormatTerminals(int winding) const;
    [[nodiscard]] std::wstring FormatExportVectorGroup(int winding) const;
};
