#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The instrument's calibration, kept in the 8-bit text file "config.ini" in the program folder:
// one "key , value" line (CR LF) per value, floats written "%#.7e", integers "%i", under three
// section lines "[Calibration]", "[General]" and "[Calibration Ratio]" written the same way with
// an empty value. A checksum ("CalibChecksum") guards the values; its formula grew in three
// generations, and files of the two older ones are upgraded when they load.
//
// Reading: blanks are dropped everywhere, CR is ignored, a comma ends a field and LF a line.
// Only the first 210 lines count, only the first two fields of a line, and of a field only its
// first 19 characters. Keys compare exactly; of a key given twice the last counts; other keys
// and the section lines are ignored. Integers read like "%i" ("010" is 8, "0x10" is 16), floats
// like "%e" but decimal and finite only. A value that does not read keeps the value before.

inline constexpr int CONFIG_RATIO_RANGES = 4;
inline constexpr int CONFIG_RATIO_POINTS = 20;
// Ratio amplitude or phase corrections by measuring range and table point.
using CRatioTable = std::array<std::array<float, CONFIG_RATIO_POINTS>, CONFIG_RATIO_RANGES>;

[[nodiscard]] CRatioTable DefaultRatioAmpCorr();
[[nodiscard]] CRatioTable DefaultRatioPhaseCorr();

// Results of CConfigIni::Load, which the instrument core logs as "Config File State: %i".
inline constexpr int CONFIG_STATE_CURRENT = 3;      // checksum of the newest generation
inline constexpr int CONFIG_STATE_FROM_MIDDLE = 2;  // middle generation: ratio defaults, saved
inline constexpr int CONFIG_STATE_FROM_OLDEST = 1;  // oldest: ratio and serial defaults, saved
inline constexpr int CONFIG_STATE_DEFAULTS = 0;     // no file: defaults, saved
// The checksum matches no generation, or a value the file holds does not read or lies outside its
// range, or a file of the newest generation lacks a line, or the file ends inside a line or in
// its ratio section (the values read are in use, held within their ranges, and nothing is
// written), or the file exists but cannot be read (the values are as they were). The instrument
// measures nothing on such a calibration.
inline constexpr int CONFIG_STATE_INVALID = -1;

// Results of CConfigIni::Save.
inline constexpr int CONFIG_SAVE_OK = 0;
inline constexpr int CONFIG_SAVE_FAILED = 1;

// The checksum generations, as indexes of CConfigIni::GetChecksums.
inline constexpr int CONFIG_CHECKSUM_OLDEST = 0;
inline constexpr int CONFIG_CHECKSUM_MIDDLE = 1;
inline constexpr int CONFIG_CHECKSUM_NEWEST = 2;

// The power stages by their main-supply channel: the keys "PS1a...", "PS1b...", "PS2a...".
inline constexpr int CONFIG_POWER_STAGES = 3;

// One power stage's corrections, with their ranges.
struct CPowerStageCorr {
    float m_fGainCorr = 1.0f;     // "PS1aGainCorr", 0.8..1.2
    float m_fOffsetCorr = 0.0f;   // "PS1aOffsetCorr", -0.2..0.2
    float m_fUGainCorr = 1.0f;    // "PS1aUGainCorr", 0.95..1.05
    float m_fUOffsetCorr = 0.0f;  // "PS1aUOffsetCorr", -0.25..0.25

    friend bool operator==(const CPowerStageCorr&, const CPowerStageCorr&) = default;
};

// Every value the file holds, at its default. Arrays are indexed by range (the 0..3 of
// "U1GainCorr0" to "U1GainCorr3") or channel ("T1GainCorr" is m_afTGainCorr[0]). The range of
// every value is in the table of ConfigIni.cpp.
struct CCalibValues {
    std::array<float, 4> m_afU1GainCorr{1.0f, 1.0f, 1.0f, 1.0f};  // 0.9..1.1
    std::array<float, 4> m_afU2GainCorr{1.0f, 1.0f, 1.0f, 1.0f};  // 0.9..1.1
    int m_nI1OffsetCorr0 = 0;
    std::array<float, 4> m_afI1GainCorr{1.0f, 1.0f, 1.0f, 1.0f};  // 0.9..1.1
    int m_nI2OffsetCorr0 = 0;
    std::array<float, 4> m_afI2GainCorr{1.0f, 1.0f, 1.0f, 1.0f};                         // 0.9..1.1
    std::array<float, 8> m_afTGainCorr{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};  // 0.9..1.1
    int m_nCalibDateYear = 1900;  // "CalibDateYYYY"
    int m_nCalibDateMonth = 1;    // "CalibDateMM"
    int m_nCalibDateDay = 1;      // "CalibDateDD"
    std::array<CPowerStageCorr, CONFIG_POWER_STAGES> m_aPowerStage{};
    int m_nHardwareVersion = 0;
    // "DeviceSerial": 8-bit characters, zero bytes where the text was shorter.
    std::array<char, 8> m_achSerial{'0', '0', '0', '0', '0', '0', '0', '0'};
    CRatioTable m_afRatioAmp = DefaultRatioAmpCorr();      // "RatioAmpCorr-%d-%.2d"
    CRatioTable m_afRatioPhase = DefaultRatioPhaseCorr();  // "RatioPhaseCorr-%d-%.2d"

    friend bool operator==(const CCalibValues&, const CCalibValues&) = default;
};

// Whether a load may write the file: the instrument saves an upgrade and the defaults.
enum class ConfigLoad { Upgrade, ReadOnly };

// The instrument core owns one, loads it before its hardware thread starts and hands it to the
// components, which take their corrections from it when they are set up; the service page
// saves it after a ratio calibration. Used on one thread at a time.
class CConfigIni {
public:
    // Values at their defaults; the hardware address is read from the first network adapter.
    CConfigIni();

    // Reads the file and gives the state (also kept for GetState):
    //  - CONFIG_STATE_CURRENT, _FROM_MIDDLE, _FROM_OLDEST when the stored checksum matches that
    //    generation, compared before the clamps; an older file is upgraded and saved at once;
    //  - CONFIG_STATE_DEFAULTS when there is no file: every value to its default and saved. A
    //    "config.ini.new" whose checksum matches is taken in place of the missing file first:
    //    an interrupted save of an older program version leaves the calibration there;
    //  - CONFIG_STATE_INVALID otherwise, and also when a value the file holds does not read or
    //    lies outside its range (GetRefusedValues names it), or a file of the newest generation
    //    lacks a line its writer writes (a section line too), or the file's last line has no line
    //    end, or it holds some but not all of the ratio section's lines, whatever its checksum;
    //    then nothing is written.
    // Whatever was read is then held within the ranges (ClampValues).
    // ConfigLoad::ReadOnly writes nothing, for a reader of a data root that is not its own (the
    // report on a PC): no upgrade is saved, and without a file the state is
    // CONFIG_STATE_INVALID.
    int Load(ConfigLoad mode = ConfigLoad::Upgrade);
    // Writes every value through a temporary file that replaces the old file only when it is
    // complete; on failure the old file stays and nothing changes here. The checksum is that of
    // the floats as their texts read back, and those values are kept from then on, so that the
    // file loads with CONFIG_STATE_CURRENT and gives exactly the values in use.
    [[nodiscard]] int Save();

    // Values but the serial and the ratio corrections to their defaults.
    void SetDefaults();
    // The serial to "00000000".
    void ClearSerial();
    // The ratio corrections to the factory ones.
    void SetDefaultRatioCorrections();
    // The factory ratio corrections: those of the converters the file is for, which a new file
    // and one of an older generation get. A real instrument's (DefaultRatioAmpCorr,
    // DefaultRatioPhaseCorr) unless set otherwise, as for the simulated converters, which
    // need none.
    void SetFactoryRatioCorrections(const CRatioTable& amp, const CRatioTable& phase);
    // Each value above its range to the upper limit, below it to the lower.
    void ClampValues();
    // The three checksum generations of the values as they are now.
    void ComputeChecksums();

    // The corrections of a ratio calibration. False, and nothing changed, when one of them is
    // not a finite number or lies outside its range: the next load would refuse the file.
    [[nodiscard]] bool SetRatioCorrections(const CRatioTable& amp, const CRatioTable& phase);

    [[nodiscard]] const CCalibValues& GetValues() const { return m_values; }
    [[nodiscard]] int GetState() const { return m_nState; }
    // The values of the file the last load refused, each with its key: those that do not read
    // ("U1GainCorr0 'nan' does not read"), then those outside their ranges ("U1GainCorr0 1.5
    // outside 0.9 to 1.1"); empty when there were none.
    [[nodiscard]] const std::vector<std::wstring>& GetRefusedValues() const {
        return m_astrRefused;
    }
    [[nodiscard]] const std::wstring& GetPath() const { return m_szPath; }
    [[nodiscard]] const std::array<uint32_t, 3>& GetChecksums() const { return m_anChecksum; }
    // The serial as text: each byte the character of the same code, zero bytes left out.
    [[nodiscard]] std::wstring GetSerialText() const;
    // The first network adapter's hardware address (6 bytes, then zeros); all zero when there
    // is no adapter.
    [[nodiscard]] const std::array<uint8_t, 8>& GetHardwareId() const { return m_abHardwareId; }

private:
    // The device path of the file.
    std::wstring m_szPath;
    int m_nState = CONFIG_STATE_INVALID;
    std::vector<std::wstring> m_astrRefused;
    std::array<uint32_t, 3> m_anChecksum{};
    CCalibValues m_values;
    CRatioTable m_afFactoryAmp = DefaultRatioAmpCorr();
    CRatioTable m_afFactoryPhase = DefaultRatioPhaseCorr();
    std::array<uint8_t, 8> m_abHardwareId{};
};
