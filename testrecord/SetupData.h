#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/XmlRead.h"

class CDutData;
class CMyBinFile;

// One slot of the temperature-sensor table; also copied into the stores that record sensors.
struct SensorEntry {
    // 1: the sensor is enabled.
    uint8_t Act = 0;
    std::wstring Description;
    // 0 none, 1 Ambient, 2 Oil, 3 Rad. Top, 4 Rad. Bot., 5 Winding, 6 Core, 7 Others; other
    // values belong to no position.
    int32_t Position = 0;

    friend bool operator==(const SensorEntry&, const SensorEntry&) = default;
};

// The numeric settings, each with its row in the settings table (SettingTable.h).
enum class SettingId : uint8_t {
    Current,
    Voltage,
    Frequency,
    Resolution,
    TempRef,
    TempManual,
    HeatRunInterval,
    HeatRunPoints,
    HeatRunTimeLimit,
    MaxCycles,
    RelResidualFlux,
    AbsResidualFlux,
    DevThreshold,
    PhaseAngleThreshold,
    TemperatureRiseInterval,
    Step1Time,
    Step2Time,
    DeltaT,
    ImbalanceThreshold,
    ResolutionTC,
    TcTriggerLevel,
    TcCleaningCycles,
    TcCurrent,
    SciCurrent,
    SciVoltage,
    SciFrequency,
    TapChangeTimeOut,
};

// The language text of a sensor position code; empty for a code that names none.
[[nodiscard]] std::wstring GetSensorPositionName(int position);

// The tap selection of a tap sequence (CSetupData::GetTapSelection), as the settings store it: a
// single tap (no sequence), the first, nominal and last tap, or every tap of a range.
inline constexpr int32_t TAP_SELECTION_SINGLE = 0;
inline constexpr int32_t TAP_SELECTION_NOMINAL_ENDS = 1;
inline constexpr int32_t TAP_SELECTION_ALL = 2;

// The measurement settings record: the test parameters of all nine applications, the
// temperature-sensor table, the tap-control block and a change flag. Stored inside every test
// file, the automatic save and the template.
//
// The numeric settings are also reached by their row of the settings table (SettingTable.h),
// which holds each one's default and the range every way in takes. Setters follow one of three
// change rules: floats change (and mark the record
// modified) only when they differ by more than 1e-8, other values when they differ at all, and
// the tap-control block never marks the record, so that it alone never causes a template save.
//
// Index arguments (winding and phase 0..2, temperature channel 0..5, sensor group 0..3 and
// slot 0..7) are checked and throw std::out_of_range: only a programming error passes a wrong
// one. Indices that come from files (the demagnetisation winding, the tap-control winding) are
// checked where they are used.
class CSetupData {
public:
    static constexpr int kWindings = 3;
    static constexpr int kPhases = 3;
    // Temperature channels: 0 Oil, 1 Radiator Top, 2 Radiator Bottom, 3 Winding, 4 Core,
    // 5 Oil Top.
    static constexpr int kTempChannels = 6;
    static constexpr int kSensorGroups = 4;
    static constexpr int kSensorSlots = 8;
    // Group 0 uses slots 0 to 5 only: its slots 6 and 7 are neither stored nor searched.
    static constexpr int kGroup0Slots = 6;
    // The version the writer produces; 1 and 2 are read as well.
    static constexpr uint16_t kBlockVersion = 3;

    CSetupData();

    // Every field to its default. With `keep` the sensor table, the manual temperature and the
    // tap-control block keep their values. The modified flag is not touched.
    void ResetToDefaults(bool keep);
    void LoadFactoryDefaults(bool keep, bool modified);
    // After a read from a file: every numeric setting outside the range a file may hold
    // (SettingTable.h) goes back to its default. Gives one text for each ("current 1 999 A"),
    // empty when all were fine.
    [[nodiscard]] std::vector<std::wstring> ReplaceOutOfRange();

    [[nodiscard]] float GetCurrent(int w) const { return Current.at(w); }
    void SetCurrent(int w, float v) { ChangeFloat(Current.at(w), v); }
    [[nodiscard]] float GetVoltage() const { return Voltage; }
    void SetVoltage(float v) { ChangeFloat(Voltage, v); }
    // The frequency the ratio runs' source runs at, in hertz: the setup's choices "50/60 Hz"
    // (55.0) and "16.7 Hz", or any other value a file holds, which the source runs at as well.
    [[nodiscard]] float GetFrequency() const { return Frequency; }
    void SetFrequency(float v) { ChangeFloat(Frequency, v); }
    [[nodiscard]] uint8_t GetAutoMode() const { return AutoMode; }
    void SetAutoMode(uint8_t v) { Change(AutoMode, v); }
    [[nodiscard]] uint8_t GetYnZnMeas() const { return YnZnMeas; }
    void SetYnZnMeas(uint8_t v) { Change(YnZnMeas, v); }
    [[nodiscard]] uint8_t GetYnMode() const { return YnMode; }
    void SetYnMode(uint8_t v) { Change(YnMode, v); }
    [[nodiscard]] int32_t GetClsMode() const { return ClsMode; }
    void SetClsMode(int32_t v) { Change(ClsMode, v); }
    [[nodiscard]] uint8_t GetClsSepSupply() const { return ClsSepSupply; }
    void SetClsSepSupply(uint8_t v) { Change(ClsSepSupply, v); }
    [[nodiscard]] uint8_t GetAutoRecordingRes() const { return AutoRecordingRes; }
    void SetAutoRecordingRes(uint8_t v) { Change(AutoRecordingRes, v); }
    [[nodiscard]] uint8_t GetOverwriteRes() const { return OverwriteRes; }
    void SetOverwriteRes(uint8_t v) { Change(OverwriteRes, v); }
    [[nodiscard]] float GetResolution() const { return Resolution; }
    void SetResolution(float v) { ChangeFloat(Resolution, v); }
    [[nodiscard]] uint8_t GetTempCorrection() const { return TempCorrection; }
    void SetTempCorrection(uint8_t v) { Change(TempCorrection, v); }
    [[nodiscard]] float GetTempRef() const { return TempRef; }
    void SetTempRef(float v) { ChangeFloat(TempRef, v); }
    [[nodiscard]] uint8_t GetTempManInput() const { return TempManInput; }
    void SetTempManInput(uint8_t v) { Change(TempManInput, v); }
    [[nodiscard]] float GetTempManual() const { return TempManual; }
    void SetTempManual(float v) { ChangeFloat(TempManual, v); }
    [[nodiscard]] uint16_t GetHeatRunInterval() const { return HeatRunInterval; }
    void SetHeatRunInterval(uint16_t v) { Change(HeatRunInterval, v); }
    [[nodiscard]] uint16_t GetHeatRunPoints() const { return HeatRunPoints; }
    void SetHeatRunPoints(uint16_t v) { Change(HeatRunPoints, v); }
    [[nodiscard]] int32_t GetHeatRunMeasMode() const { return HeatRunMeasMode; }
    void SetHeatRunMeasMode(int32_t v) { Change(HeatRunMeasMode, v); }
    [[nodiscard]] float GetHeatRunTimeLimit() const { return HeatRunTimeLimit; }
    void SetHeatRunTimeLimit(float v) { ChangeFloat(HeatRunTimeLimit, v); }
    [[nodiscard]] uint8_t GetAvgTemp(int channel) const { return AvgTemp.at(channel); }
    void SetAvgTemp(int channel, uint8_t on) { Change(AvgTemp.at(channel), on); }
    [[nodiscard]] uint16_t GetDemagWinding() const { return DemagWinding; }
    void SetDemagWinding(uint16_t v) { Change(DemagWinding, v); }
    [[nodiscard]] uint16_t GetDemagPhase() const { return DemagPhase; }
    void SetDemagPhase(uint16_t v) { Change(DemagPhase, v); }
    [[nodiscard]] int32_t GetMaxCycles() const { return MaxCycles; }
    void SetMaxCycles(int32_t v) { Change(MaxCycles, v); }
    [[nodiscard]] float GetRelResidualFlux() const { return RelResidualFlux; }
    void SetRelResidualFlux(float v) { ChangeFloat(RelResidualFlux, v); }
    [[nodiscard]] float GetAbsResidualFlux() const { return AbsResidualFlux; }
    void SetAbsResidualFlux(float v) { ChangeFloat(AbsResidualFlux, v); }
    [[nodiscard]] uint8_t GetAutoRecordingTR() const { return AutoRecordingTR; }
    void SetAutoRecordingTR(uint8_t v) { Change(AutoRecordingTR, v); }
    [[nodiscard]] uint8_t GetOverwriteTR() const { return OverwriteTR; }
    void SetOverwriteTR(uint8_t v) { Change(OverwriteTR, v); }
    [[nodiscard]] float GetDevThreshold() const { return DevThreshold; }
    void SetDevThreshold(float v) { ChangeFloat(DevThreshold, v); }
    [[nodiscard]] uint8_t GetCompleteZ() const { return CompleteZ; }
    void SetCompleteZ(uint8_t v) { Change(CompleteZ, v); }
    [[nodiscard]] uint8_t GetMeasComp() const { return MeasComp; }
    void SetMeasComp(uint8_t v) { Change(MeasComp, v); }
    [[nodiscard]] uint8_t GetGroundedDUT() const { return GroundedDUT; }
    void SetGroundedDUT(uint8_t v) { Change(GroundedDUT, v); }
    [[nodiscard]] uint8_t GetPrintTurnsRatio() const { return PrintTurnsRatio; }
    void SetPrintTurnsRatio(uint8_t v) { Change(PrintTurnsRatio, v); }
    [[nodiscard]] uint8_t GetPhaseDisplacement360() const { return PhaseDisplacement360; }
    void SetPhaseDisplacement360(uint8_t v) { Change(PhaseDisplacement360, v); }
    [[nodiscard]] float GetPhaseAngleThreshold() const { return PhaseAngleThreshold; }
    void SetPhaseAngleThreshold(float v) { ChangeFloat(PhaseAngleThreshold, v); }
    [[nodiscard]] uint16_t GetTemperatureRiseInterval() const { return TemperatureRiseInterval; }
    void SetTemperatureRiseInterval(uint16_t v) { Change(TemperatureRiseInterval, v); }
    [[nodiscard]] float GetStep1Time() const { return Step1Time; }
    void SetStep1Time(float v) { ChangeFloat(Step1Time, v); }
    [[nodiscard]] float GetStep2Time() const { return Step2Time; }
    void SetStep2Time(float v) { ChangeFloat(Step2Time, v); }
    [[nodiscard]] float GetDeltaT() const { return DeltaT; }
    void SetDeltaT(float v) { ChangeFloat(DeltaT, v); }
    [[nodiscard]] uint8_t GetActTemp(int channel) const { return ActTemp.at(channel); }
    void SetActTemp(int channel, uint8_t on) { Change(ActTemp.at(channel), on); }
    [[nodiscard]] uint8_t GetAutoRecordingMB() const { return AutoRecordingMB; }
    void SetAutoRecordingMB(uint8_t v) { Change(AutoRecordingMB, v); }
    [[nodiscard]] uint8_t GetOverwriteMB() const { return OverwriteMB; }
    void SetOverwriteMB(uint8_t v) { Change(OverwriteMB, v); }
    [[nodiscard]] float GetImbalanceThreshold() const { return ImbalanceThreshold; }
    void SetImbalanceThreshold(float v) { ChangeFloat(ImbalanceThreshold, v); }
    [[nodiscard]] int32_t GetMiddlePhase() const { return MiddlePhase; }
    void SetMiddlePhase(int32_t v) { Change(MiddlePhase, v); }
    [[nodiscard]] uint8_t GetAutoRecordingTC() const { return AutoRecordingTC; }
    void SetAutoRecordingTC(uint8_t v) { Change(AutoRecordingTC, v); }
    [[nodiscard]] float GetResolutionTC() const { return ResolutionTC; }
    void SetResolutionTC(float v) { ChangeFloat(ResolutionTC, v); }
    [[nodiscard]] uint8_t GetTcTapsUp() const { return TcTapsUp; }
    void SetTcTapsUp(uint8_t v) { Change(TcTapsUp, v); }
    [[nodiscard]] uint8_t GetTcTapsDown() const { return TcTapsDown; }
    void SetTcTapsDown(uint8_t v) { Change(TcTapsDown, v); }
    [[nodiscard]] int32_t GetTcLvShortMode() const { return TcLvShortMode; }
    void SetTcLvShortMode(int32_t v) { Change(TcLvShortMode, v); }
    [[nodiscard]] float GetTcTriggerLevel() const { return TcTriggerLevel; }
    void SetTcTriggerLevel(float v) { ChangeFloat(TcTriggerLevel, v); }
    [[nodiscard]] int32_t GetTcCleaningCycles() const { return TcCleaningCycles; }
    void SetTcCleaningCycles(int32_t v) { Change(TcCleaningCycles, v); }
    [[nodiscard]] uint8_t GetTcPhase(int p) const { return TcPhase.at(p); }
    // The flag comes first here, unlike every other indexed setter.
    void SetTcPhase(uint8_t on, int p) { Change(TcPhase.at(p), on); }
    [[nodiscard]] float GetTcCurrent(int w) const { return TcCurrent.at(w); }
    void SetTcCurrent(int w, float v) { ChangeFloat(TcCurrent.at(w), v); }
    [[nodiscard]] uint8_t GetTcAtMotionUp() const { return TcAtMotionUp; }
    void SetTcAtMotionUp(uint8_t v) { Change(TcAtMotionUp, v); }
    [[nodiscard]] uint8_t GetTcAtMotionDown() const { return TcAtMotionDown; }
    void SetTcAtMotionDown(uint8_t v) { Change(TcAtMotionDown, v); }
    [[nodiscard]] uint8_t GetTcRecordStaticSimultaneous() const {
        return TcRecordStaticSimultaneous;
    }
    void SetTcRecordStaticSimultaneous(uint8_t v) { Change(TcRecordStaticSimultaneous, v); }
    [[nodiscard]] uint8_t GetAutoRecordingSCI() const { return AutoRecordingSCI; }
    void SetAutoRecordingSCI(uint8_t v) { Change(AutoRecordingSCI, v); }
    [[nodiscard]] uint8_t GetOverwriteSCI() const { return OverwriteSCI; }
    void SetOverwriteSCI(uint8_t v) { Change(OverwriteSCI, v); }
    [[nodiscard]] float GetSciCurrent() const { return SciCurrent; }
    void SetSciCurrent(float v) { ChangeFloat(SciCurrent, v); }
    [[nodiscard]] float GetSciVoltage() const { return SciVoltage; }
    void SetSciVoltage(float v) { ChangeFloat(SciVoltage, v); }
    [[nodiscard]] float GetSciFrequency() const { return SciFrequency; }
    void SetSciFrequency(float v) { ChangeFloat(SciFrequency, v); }

    // The entry itself: a change made through it does not mark the record.
    [[nodiscard]] SensorEntry& GetSensor(int group, int slot) { return Sensors.at(group).at(slot); }
    [[nodiscard]] const SensorEntry& GetSensor(int group, int slot) const {
        return Sensors.at(group).at(slot);
    }
    // Marks the record unless flag, description (exactly) and position are all unchanged.
    void SetSensor(int group, int slot, const SensorEntry& entry);

    [[nodiscard]] int32_t GetTapControlWinding() const { return TapControlWinding; }
    void SetTapControlWinding(int32_t v) { TapControlWinding = v; }
    [[nodiscard]] uint8_t GetRemoteControlled() const { return RemoteControlled; }
    void SetRemoteControlled(uint8_t v) { RemoteControlled = v; }
    [[nodiscard]] uint16_t GetTapChangeTimeOut() const { return TapChangeTimeOut; }
    void SetTapChangeTimeOut(uint16_t v) { TapChangeTimeOut = v; }
    [[nodiscard]] int32_t GetTapSelection() const { return TapSelection; }
    void SetTapSelection(int32_t v) { TapSelection = v; }
    [[nodiscard]] int32_t GetAllTapsFrom() const { return AllTapsFrom; }
    void SetAllTapsFrom(int32_t v) { AllTapsFrom = v; }
    [[nodiscard]] int32_t GetAllTapsTo() const { return AllTapsTo; }
    void SetAllTapsTo(int32_t v) { AllTapsTo = v; }
    [[nodiscard]] uint8_t GetOnLoad() const { return OnLoad; }
    void SetOnLoad(uint8_t v) { OnLoad = v; }
    [[nodiscard]] uint8_t GetShortUnusedWinding() const { return ShortUnusedWinding; }
    void SetShortUnusedWinding(uint8_t v) { ShortUnusedWinding = v; }

    // The test current of the demagnetisation winding; no value (and no change) when the
    // winding read from a file lies outside 0..2.
    [[nodiscard]] float GetDemagCurrent() const;
    void SetDemagCurrent(float v);
    // The step time in whole seconds, truncated and held within the int range.
    [[nodiscard]] int GetStep1Seconds() const;
    [[nodiscard]] int GetStep2Seconds() const;
    [[nodiscard]] bool HasStep2() const { return Step2Time != 0.0f; }
    [[nodiscard]] bool AnyActTemp() const;

    // The winding's connection code in the definition, with Yn read as Y while Yn windings are
    // measured like Y windings in winding resistance or heat run.
    [[nodiscard]] int GetWindingConnection(int winding) const;
    [[nodiscard]] bool IsTapControlWindingValid() const;
    // The all-taps range over the approachable taps of the tap-control winding. Neither this
    // nor SwapTapRange marks the record.
    void InitTapRange();
    void SwapTapRange();

    // True when an enabled sensor of the stored slots has the position code.
    [[nodiscard]] bool HasActiveSensorAt(int position) const;
    [[nodiscard]] std::wstring GetSensorPositionName(int group, int slot) const;

    // The settings block of a test file: version 3, then parts 1 to 3. False on a stream error.
    [[nodiscard]] bool Write(CMyBinFile& file) const;
    // Reads a block of version 1, 2 or 3; what the block lacks takes its default. False for any
    // other version or data that end inside the block, and then the record is as it was. The
    // modified flag is never changed. The block comes as it is: the readers of whole files
    // check its values (ReplaceOutOfRange).
    [[nodiscard]] bool Read(CMyBinFile& file);
    // Imports the "Setup" element below `parent` of an older XML test file (either of its two
    // layouts); whatever is missing keeps its default. A template import keeps the default
    // tap-control block and takes the currents of every winding; a test takes those of the
    // windings its own definition `dut` uses.
    void ReadXml(XmlNode parent, const CDutData& dut, bool templateImport);
    // The settings section of the text export: its banner and an empty line.
    void ExportCsv(std::vector<std::wstring>& lines) const;

    // A numeric setting as its row's value and unit, without a unit prefix, in what the operator
    // reads (percent for a fraction); "--.-" for no value. `i` is the winding of a setting per
    // winding.
    [[nodiscard]] std::wstring FormatSetting(SettingId id, int i = 0) const;
    // The current of the demagnetisation winding, "--.-" where it has none.
    [[nodiscard]] std::wstring FormatDemagCurrent() const;
    // With four digits, one more than the setting's own field shows.
    [[nodiscard]] std::wstring FormatSciCurrent() const;
    [[nodiscard]] std::wstring FormatTempRef(bool oneDecimal, bool noBlanks) const;
    // GetFrequency as the screens show it: the setup's texts for its two choices, "50/60 Hz"
    // and "16.7 Hz", else the value ("50 Hz").
    [[nodiscard]] std::wstring FormatFrequency() const;

    // A numeric setting in its stored unit; `i` is the winding of a setting per winding.
    [[nodiscard]] double GetSetting(SettingId id, int i = 0) const;
    // A value the remote control writes, in the unit its command takes: stored only when the
    // setting's row takes it from the remote, else false and nothing changes. The remote's
    // settings copy takes the value as written, without the float rule.
    [[nodiscard]] bool SetRemoteSetting(SettingId id, int i, double value);

    // Set by every change under the float and value rules and by SetSensor; cleared by the
    // file manager once the template follows the settings. Files neither set nor clear it.
    [[nodiscard]] uint8_t GetModified() const { return Modified; }
    void SetModified(uint8_t v) { Modified = v; }
    // Carried through files and the remote-control state; nothing here reads it.
    [[nodiscard]] uint8_t GetHeatRunFlag() const { return HeatRunFlag; }
    void SetHeatRunFlag(uint8_t v) { HeatRunFlag = v; }

private:
    // The settings table reaches the numeric fields through its rows.
    friend struct CSettingFields;

    std::array<float, kWindings> Current{};
    float Voltage = 0;
    float Frequency = 0;
    uint8_t AutoMode = 0;
    uint8_t YnZnMeas = 0;
    uint8_t YnMode = 0;
    int32_t ClsMode = 0;
    uint8_t ClsSepSupply = 0;
    uint8_t AutoRecordingRes = 0;
    uint8_t OverwriteRes = 0;
    float Resolution = 0;
    uint8_t TempCorrection = 0;
    float TempRef = 0;
    uint8_t TempManInput = 0;
    float TempManual = 0;
    uint8_t HeatRunFlag = 0;
    uint16_t HeatRunInterval = 0;
    uint16_t HeatRunPoints = 0;
    int32_t HeatRunMeasMode = 0;
    float HeatRunTimeLimit = 0;
    std::array<uint8_t, kTempChannels> AvgTemp{};
    uint16_t DemagWinding = 0;
    uint16_t DemagPhase = 0;
    int32_t MaxCycles = 0;
    float RelResidualFlux = 0;
    float AbsResidualFlux = 0;
    uint8_t AutoRecordingTR = 0;
    uint8_t OverwriteTR = 0;
    float DevThreshold = 0;
    uint8_t CompleteZ = 0;
    uint8_t MeasComp = 0;
    uint8_t GroundedDUT = 0;
    uint8_t PrintTurnsRatio = 0;
    uint8_t PhaseDisplacement360 = 0;
    float PhaseAngleThreshold = 0;
    uint16_t TemperatureRiseInterval = 0;
    float Step1Time = 0;
    float Step2Time = 0;
    float DeltaT = 0;
    std::array<uint8_t, kTempChannels> ActTemp{};
    uint8_t AutoRecordingMB = 0;
    uint8_t OverwriteMB = 0;
    float ImbalanceThreshold = 0;
    int32_t MiddlePhase = 0;
    uint8_t AutoRecordingTC = 0;
    float ResolutionTC = 0;
    uint8_t TcTapsUp = 0;
    uint8_t TcTapsDown = 0;
    int32_t TcLvShortMode = 0;
    float TcTriggerLevel = 0;
    int32_t TcCleaningCycles = 0;
    std::array<uint8_t, kPhases> TcPhase{};
    std::array<float, kWindings> TcCurrent{};
    uint8_t TcAtMotionUp = 0;
    uint8_t TcAtMotionDown = 0;
    uint8_t TcRecordStaticSimultaneous = 0;
    uint8_t AutoRecordingSCI = 0;
    uint8_t OverwriteSCI = 0;
    float SciCurrent = 0;
    float SciVoltage = 0;
    float SciFrequency = 0;
    std::array<std::array<SensorEntry, kSensorSlots>, kSensorGroups> Sensors{};
    int32_t TapControlWinding = 0;
    uint8_t RemoteControlled = 0;
    uint16_t TapChangeTimeOut = 0;
    int32_t TapSelection = 0;
    int32_t AllTapsFrom = 0;
    int32_t AllTapsTo = 0;
    uint8_t OnLoad = 0;
    uint8_t ShortUnusedWinding = 0;
    uint8_t Modified = 0;

    // The block's fields in file order, for the writer and the reader alike.
    template <class Io, class Self>
    static void TransferPart1(Io& io, Self& self);
    template <class Io, class Self>
    static void TransferPart2(Io& io, Self& self);
    template <class Io, class Self>
    static void TransferPart3(Io& io, Self& self);

    void ChangeFloat(float& field, float v);
    template <class T>
    void Change(T& field, T v) {
        if (field != v) {
            field = v;
            Modified = 1;
        }
    }
};
