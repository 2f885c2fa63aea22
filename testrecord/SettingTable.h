#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "foundation/NumberText.h"
#include "foundation/UnitTexts.h"
#include "foundation/XmlRead.h"
#include "testrecord/FrequencyText.h"
#include "testrecord/MeasDataHR.h"
#include "testrecord/SetupData.h"

// The numeric settings of the settings record, one row each: the field it describes, how the
// screen shows it, its default, the presets of the value picker, and the values each way in
// takes: the screen (the picker's keypad or a page's own keypad), the remote command and a file.
// The picker, the setup pages, the remote commands and the file readers take their ranges from
// here; the measuring source keeps its own limits (SourceLimits.h) as the last guard of a start.
//
// Where the screen and the remote take different values, both are as the instrument's documents
// give them, and the row says why. A file may hold whatever either way in can store, so that
// the program reads back every file it wrote; outside that a file value takes its default.

// A closed range [low, high] of one way in, in the unit that way takes; `offered` is false where
// the setting has no such way in.
struct CSettingRange {
    float low = 0.0f;
    float high = 0.0f;
    bool offered = false;

    [[nodiscard]] constexpr bool Contains(double v) const {
        return offered && v >= static_cast<double>(low) && v <= static_cast<double>(high);
    }
};

[[nodiscard]] constexpr CSettingRange SettingRange(float low, float high) {
    return {low, high, true};
}
inline constexpr CSettingRange kNotOffered{};

// How the screen shows a value: a float, a stored fraction shown in percent, or a whole number.
enum class SettingShown : uint8_t { Float, Percent, Integer };

// Which reset sets the default: every one, or only the full one (ResetToDefaults(false)).
enum class SettingReset : uint8_t { Always, FullOnly };

inline constexpr size_t kMaxSettingPresets = 9;

// The buttons of the value picker and the value its field offers while the current one is a
// preset, in the unit the screen shows, but as the stored fraction for a percent setting.
struct CSettingPresets {
    std::array<float, kMaxSettingPresets> values{};
    int count = 0;
    float fallback = 0.0f;
};

template <size_t N>
[[nodiscard]] constexpr CSettingPresets SettingPresets(const float (&values)[N], float fallback) {
    static_assert(N <= kMaxSettingPresets);
    CSettingPresets presets;
    for (size_t i = 0; i < N; ++i) {
        presets.values.at(i) = values[i];
    }
    presets.count = static_cast<int>(N);
    presets.fallback = fallback;
    return presets;
}

// The field of the record a row describes: one value, or one per winding.
struct CSettingMember {
    size_t count = 1;
    double (*get)(const CSetupData&, size_t) = nullptr;
    void (*set)(CSetupData&, size_t, double) = nullptr;
};

namespace setting_detail {
template <class T>
struct Element {
    using type = T;
    static constexpr size_t count = 1;
    static constexpr T& At(T& v, size_t) { return v; }
    static constexpr const T& At(const T& v, size_t) { return v; }
};
template <class T, size_t N>
struct Element<std::array<T, N>> {
    using type = T;
    static constexpr size_t count = N;
    static constexpr T& At(std::array<T, N>& v, size_t i) { return v.at(i); }
    static constexpr const T& At(const std::array<T, N>& v, size_t i) { return v.at(i); }
};
}  // namespace setting_detail

template <auto Member>
[[nodiscard]] constexpr CSettingMember SettingMember() {
    using Field = std::remove_cvref_t<decltype(std::declval<CSetupData&>().*Member)>;
    using E = setting_detail::Element<Field>;
    return {E::count,
            [](const CSetupData& s, size_t i) { return static_cast<double>(E::At(s.*Member, i)); },
            [](CSetupData& s, size_t i, double v) {
                E::At(s.*Member, i) = static_cast<typename E::type>(v);
            }};
}

struct CSettingRow {
    SettingId id;
    // The setting and the unit of its stored value as the event log names them.
    std::wstring_view name;
    std::wstring_view unit;
    CSettingMember member;
    // The screen's text of the value: kind, unit (text id), number format (digits + 256 x
    // mode) and unit prefix mode.
    SettingShown shown = SettingShown::Float;
    uint16_t unitId = 0;
    uint32_t format = 0;
    int prefixMode = 4;
    // The screen's unit per stored unit (100 for percent, 1/60 for minutes of stored seconds)
    // and the remote's likewise, with the decimals of the remote's query.
    double screenPerStored = 1.0;
    double remotePerStored = 1.0;
    int remoteDecimals = 3;
    // Per winding for a row of three; one value takes the first.
    std::array<float, 3> defaults{};
    SettingReset reset = SettingReset::Always;
    // The picker's buttons; the second row serves variant 1 where a setting has one. A setting
    // that a page edits without the picker has none.
    std::array<CSettingPresets, 2> presets{};
    CSettingRange screen;
    CSettingRange remote;
    CSettingRange file;
    // Why the screen and the remote take different values; empty where they agree.
    std::string_view why;

    // The presets of a picker variant: the second row only where there is one.
    [[nodiscard]] constexpr const CSettingPresets& PresetsOf(int variant) const {
        return variant != 0 && presets[1].count > 0 ? presets[1] : presets[0];
    }
    // Whether a file's value (stored units) may stand. A value the screen or the remote stored
    // may lie a rounding of single precision beyond the edge, so the edges give that much.
    [[nodiscard]] bool FileAccepts(double stored) const {
        const double margin = 1e-6 * std::fmax(std::fabs(static_cast<double>(file.low)),
                                               std::fabs(static_cast<double>(file.high)));
        return file.offered && stored >= static_cast<double>(file.low) - margin &&
               stored <= static_cast<double>(file.high) + margin;
    }
};

namespace setting_detail {

constexpr std::array<float, 3> One(float v) {
    return {v, v, v};
}

// The test voltage of the ratio source serves the ratio applications and the impedance alike.
inline constexpr CSettingPresets kVoltagePresets =
    SettingPresets({0.25f, 0.5f, 1, 2.5f, 5, 10, 25, 50, 67}, 67);
inline constexpr CSettingRange kVoltageRange = SettingRange(0.25f, 67);
inline constexpr CSettingRange kResolutionRange = SettingRange(0.0001f, 0.1f);
// The test current of the resistance and the heat run, from the screen and the remote alike: a
// smaller one, 0 A among them, is taken for a broken current cable and every start refused.
inline constexpr CSettingRange kCurrentRange = SettingRange(0.05f, 32);
// High Accuracy, the stability criterion a new data root, a factory reset and the template start
// from: a resistance is recorded once it moves less than 0.0003 % a second.
inline constexpr float kHighAccuracy = 0.0003f;
// The Temperature page's keypad and the remote commands differ; a file holds either.
inline constexpr CSettingRange kTempScreen = SettingRange(-50, 250);
inline constexpr CSettingRange kTempRemote = SettingRange(-100, 200);
inline constexpr CSettingRange kTempFile = SettingRange(-100, 250);
inline constexpr std::string_view kTempWhy =
    "the Temperature page's keypad takes -50 to 250 degrees Celsius, the remote command -100 "
    "to 200";

constexpr double kPercent = 100.0;
constexpr double kMinutesPerSecond = 1.0 / 60.0;
// The longest temperature-rise interval.
constexpr float kSecondsPerHour = 60 * 60;

}  // namespace setting_detail

// The two layouts of the "Setup" element of older XML test files: the older one with its "Mode"
// element, the later one with a section per application.
enum class XmlLayout : uint8_t { Older, Section };

// Where a field stands in one layout: an attribute of an element below "Setup". No element where
// the layout does not hold the field.
struct CXmlPlace {
    std::wstring_view element;
    std::wstring_view attribute;
};
inline constexpr CXmlPlace kNotInLayout{};

// The conversion of an attribute beyond what the field's type asks for (ReadXmlAttribute): an
// int may be taken only when it is 0 or greater.
enum class XmlTake : uint8_t { AsRead, NonNegative };

// Which imports take a field: tests and templates, or only tests (a template keeps its default).
enum class XmlImport : uint8_t { Always, TestOnly };

// One attribute of an older XML file into a field, by the field's type: a "T"/"F" flag for a
// byte (any other text keeps it), the low 16 bits of the number for a word, an int or a float as
// it stands; a missing or empty attribute keeps the field.
void ReadXmlAttribute(XmlNode node, std::wstring_view name, uint8_t& flag);
void ReadXmlAttribute(XmlNode node, std::wstring_view name, uint16_t& word);
void ReadXmlAttribute(XmlNode node, std::wstring_view name, int32_t& value);
void ReadXmlAttribute(XmlNode node, std::wstring_view name, float& value);
// One flag per channel: "<name>_0", "<name>_1", ...
template <size_t N>
void ReadXmlAttribute(XmlNode node, std::wstring_view name, std::array<uint8_t, N>& flags) {
    for (size_t i = 0; i < N; ++i) {
        ReadXmlAttribute(node, std::wstring(name) + L"_" + std::to_wstring(i), flags.at(i));
    }
}
void ReadXmlNonNegative(XmlNode node, std::wstring_view name, int32_t& value);

// A field of the record as the XML import reads it, with its place in each layout.
struct CSettingXmlField {
    std::array<CXmlPlace, 2> places;
    XmlImport import = XmlImport::Always;
    void (*read)(XmlNode node, std::wstring_view attribute, CSetupData& s) = nullptr;

    [[nodiscard]] constexpr const CXmlPlace& PlaceIn(XmlLayout layout) const {
        return places.at(static_cast<size_t>(layout));
    }
};

template <auto Member, XmlTake Take = XmlTake::AsRead>
[[nodiscard]] constexpr CSettingXmlField XmlField(CXmlPlace older, CXmlPlace section,
                                                  XmlImport import = XmlImport::Always) {
    return {{older, section}, import, [](XmlNode node, std::wstring_view attribute, CSetupData& s) {
                if constexpr (Take == XmlTake::NonNegative) {
                    ReadXmlNonNegative(node, attribute, s.*Member);
                } else {
                    ReadXmlAttribute(node, attribute, s.*Member);
                }
            }};
}

// A field at the same place in either layout.
template <auto Member, XmlTake Take = XmlTake::AsRead>
[[nodiscard]] constexpr CSettingXmlField XmlField(CXmlPlace either,
                                                  XmlImport import = XmlImport::Always) {
    return XmlField<Member, Take>(either, either, import);
}

// The rows name the record's fields, which only the record itself and this table reach.
struct CSettingFields {
    static constexpr std::array<CSettingRow, 27> kRows = {{
        {.id = SettingId::Current,
         .name = L"current",
         .unit = L"A",
         .member = SettingMember<&CSetupData::Current>(),
         .unitId = kUnitAmpere,
         .format = StrippedDigits(3),
         .defaults = {4, 12, 12},
         .presets = {SettingPresets({0.1f, 0.25f, 0.5f, 1, 2, 4, 8, 12, 16}, 32),
                     SettingPresets({0.1f, 0.25f, 0.5f, 1, 2, 4, 8, 16, 32}, 5)},
         .screen = setting_detail::kCurrentRange,
         .remote = setting_detail::kCurrentRange,
         // Files written before the screen's lower limit held may keep 0 A for a winding they
         // never measured: it loads as it stands, and a start with it is refused.
         .file = SettingRange(0, 32)},
        {.id = SettingId::Voltage,
         .name = L"voltage",
         .unit = L"V",
         .member = SettingMember<&CSetupData::Voltage>(),
         .unitId = kUnitVolt,
         .format = StrippedDigits(3),
         .defaults = setting_detail::One(67),
         .presets = {setting_detail::kVoltagePresets},
         .screen = setting_detail::kVoltageRange,
         .remote = setting_detail::kVoltageRange,
         .file = setting_detail::kVoltageRange},
        {.id = SettingId::Frequency,
         .name = L"frequency",
         .unit = L"Hz",
         .member = SettingMember<&CSetupData::Frequency>(),
         .unitId = kUnitHertz,
         .format = StrippedDigits(3),
         .defaults = setting_detail::One(kFrequency5060),
         .screen = SettingRange(kFrequency167, kFrequency5060),
         .remote = SettingRange(10, 200),
         .file = SettingRange(10, 200),
         .why = "the Measurement page offers two choices, 16.7 Hz and 50/60 Hz (stored as 55), the "
                "remote command any frequency from 10 to 200 Hz"},
        {.id = SettingId::Resolution,
         .name = L"stability criterion",
         .unit = L"%/s",
         .member = SettingMember<&CSetupData::Resolution>(),
         .unitId = kUnitPercentPerSecond,
         .format = StrippedDigits(2),
         .remoteDecimals = 4,
         .defaults = setting_detail::One(setting_detail::kHighAccuracy),
         .screen = setting_detail::kResolutionRange,
         .remote = setting_detail::kResolutionRange,
         .file = setting_detail::kResolutionRange},
        {.id = SettingId::TempRef,
         .name = L"reference temperature",
         .unit = L"\u00B0C",
         .member = SettingMember<&CSetupData::TempRef>(),
         .unitId = kUnitDegreeCelsius,
         .format = StrippedDigits(3),
         .remoteDecimals = 2,
         .defaults = setting_detail::One(75),
         .screen = setting_detail::kTempScreen,
         .remote = setting_detail::kTempRemote,
         .file = setting_detail::kTempFile,
         .why = setting_detail::kTempWhy},
        {.id = SettingId::TempManual,
         .name = L"manual temperature",
         .unit = L"\u00B0C",
         .member = SettingMember<&CSetupData::TempManual>(),
         .unitId = kUnitDegreeCelsius,
         .format = FixedDecimals(1),
         .remoteDecimals = 2,
         .defaults = setting_detail::One(25),
         .reset = SettingReset::FullOnly,
         .screen = setting_detail::kTempScreen,
         .remote = setting_detail::kTempRemote,
         .file = setting_detail::kTempFile,
         .why = setting_detail::kTempWhy},
        {.id = SettingId::HeatRunInterval,
         .name = L"heat run interval",
         .unit = L"s",
         .member = SettingMember<&CSetupData::HeatRunInterval>(),
         .shown = SettingShown::Integer,
         .unitId = kUnitSecond,
         .defaults = setting_detail::One(10),
         .presets = {SettingPresets({10, 20, 30, 60, 90, 120}, 50)},
         .screen = SettingRange(1, 600),
         .remote = SettingRange(1, 600),
         .file = SettingRange(1, 600)},
        {.id = SettingId::HeatRunPoints,
         .name = L"heat run points",
         .member = SettingMember<&CSetupData::HeatRunPoints>(),
         .shown = SettingShown::Integer,
         .defaults = setting_detail::One(100),
         .presets = {SettingPresets({10, 20, 30, 50, 100, 200}, 150)},
         .screen = SettingRange(10, 200),
         .remote = SettingRange(10, HR_SAMPLES),
         .file = SettingRange(10, HR_SAMPLES),
         .why = "the picker takes up to 200 points; the remote command takes more, up to the 500 "
                "samples a series holds, as more points would keep the current on for samples the "
                "series drops"},
        {.id = SettingId::HeatRunTimeLimit,
         .name = L"heat run time limit",
         .unit = L"min",
         .member = SettingMember<&CSetupData::HeatRunTimeLimit>(),
         .unitId = kUnitMinute,
         .format = StrippedDigits(2),
         .defaults = setting_detail::One(4),
         .presets = {SettingPresets({1, 2, 4, 6, 8, 10}, 4)},
         .screen = SettingRange(0.1f, 20),
         .remote = SettingRange(0.1f, 20),
         .file = SettingRange(0.1f, 20)},
        {.id = SettingId::MaxCycles,
         .name = L"demagnetisation cycles",
         .member = SettingMember<&CSetupData::MaxCycles>(),
         .shown = SettingShown::Integer,
         .defaults = setting_detail::One(20),
         .presets = {SettingPresets({5, 10, 20, 30, 50}, 15)},
         .screen = SettingRange(3, 100),
         .remote = SettingRange(3, 100),
         .file = SettingRange(3, 100)},
        {.id = SettingId::RelResidualFlux,
         .name = L"relative residual flux",
         .member = SettingMember<&CSetupData::RelResidualFlux>(),
         .shown = SettingShown::Percent,
         .unitId = kUnitPercent,
         .format = StrippedDigits(2),
         .screenPerStored = setting_detail::kPercent,
         .remotePerStored = setting_detail::kPercent,
         .remoteDecimals = 2,
         .defaults = setting_detail::One(0.05f),
         .presets = {SettingPresets({0.001f, 0.002f, 0.005f, 0.01f, 0.02f, 0.05f, 0.1f}, 0.025f)},
         .screen = SettingRange(0.1f, 50),
         .remote = SettingRange(0.1f, 50),
         .file = SettingRange(0.001f, 0.5f)},
        {.id = SettingId::AbsResidualFlux,
         .name = L"absolute residual flux",
         .unit = L"Wb",
         .member = SettingMember<&CSetupData::AbsResidualFlux>(),
         .unitId = kUnitWeber,
         .format = StrippedDigits(3),
         .prefixMode = 0,
         .defaults = setting_detail::One(0.02f),
         .presets = {SettingPresets({0.01f, 0.02f, 0.05f, 0.1f, 0.2f, 0.5f}, 0.02f)},
         .screen = SettingRange(0.001f, 0.5f),
         .remote = SettingRange(0.001f, 0.5f),
         .file = SettingRange(0.001f, 0.5f)},
        {.id = SettingId::DevThreshold,
         .name = L"ratio deviation threshold",
         .member = SettingMember<&CSetupData::DevThreshold>(),
         .shown = SettingShown::Percent,
         .unitId = kUnitPercent,
         .format = StrippedDigits(4),
         .screenPerStored = setting_detail::kPercent,
         .defaults = setting_detail::One(0.005f),
         .presets = {SettingPresets({0.001f, 0.002f, 0.003f, 0.005f}, 0.01f)},
         .screen = SettingRange(0.001f, 100),
         .file = SettingRange(0.00001f, 1)},
        {.id = SettingId::PhaseAngleThreshold,
         .name = L"phase angle threshold",
         .unit = L"\u00B0",
         .member = SettingMember<&CSetupData::PhaseAngleThreshold>(),
         .unitId = kUnitDegree,
         .format = 0x002,
         .defaults = setting_detail::One(2),
         .presets = {SettingPresets({0.1f, 0.2f, 0.5f, 1, 2}, 5)},
         .screen = SettingRange(0.01f, 10),
         .file = SettingRange(0.01f, 10)},
        {.id = SettingId::TemperatureRiseInterval,
         .name = L"temperature rise interval",
         .unit = L"s",
         .member = SettingMember<&CSetupData::TemperatureRiseInterval>(),
         .unitId = kUnitMinute,
         .format = StrippedDigits(2),
         .screenPerStored = setting_detail::kMinutesPerSecond,
         .defaults = setting_detail::One(60),
         .presets = {SettingPresets({1, 2, 5, 10, 15, 30}, 5)},
         .screen = SettingRange(0.01f, 60),
         .remote = SettingRange(60, setting_detail::kSecondsPerHour),
         .file = SettingRange(0, setting_detail::kSecondsPerHour),
         .why = "the picker takes minutes from 0.01 to 60, kept as whole seconds (0 below one "
                "second); the remote command takes whole seconds from 60 to 3600"},
        {.id = SettingId::Step1Time,
         .name = L"stable time",
         .unit = L"h",
         .member = SettingMember<&CSetupData::Step1Time>(),
         .unitId = kUnitHour,
         .format = StrippedDigits(2),
         .defaults = setting_detail::One(3),
         .presets = {SettingPresets({1, 1.5f, 2, 3, 4}, 1)},
         .screen = SettingRange(0.1f, 100),
         .remote = SettingRange(0.1f, 100),
         .file = SettingRange(0.1f, 100)},
        {.id = SettingId::Step2Time,
         .name = L"rated current time",
         .unit = L"h",
         .member = SettingMember<&CSetupData::Step2Time>(),
         .unitId = kUnitHour,
         .format = StrippedDigits(2),
         .defaults = setting_detail::One(1),
         .presets = {SettingPresets({0.1f, 0.5f, 1, 2}, 1)},
         .screen = SettingRange(0.1f, 10),
         .remote = SettingRange(0, 10),
         .file = SettingRange(0, 10),
         .why =
             "0 h is a test without the rated-current step: the remote command takes it, and the "
             "Rise page sets it through a standard without that step, while its keypad starts at "
             "0.1 h"},
        {.id = SettingId::DeltaT,
         .name = L"stability threshold",
         .unit = L"\u00B0C/h",
         .member = SettingMember<&CSetupData::DeltaT>(),
         .unitId = kUnitDegreePerHour,
         .format = StrippedDigits(2),
         .defaults = setting_detail::One(1),
         .presets = {SettingPresets({0.1f, 0.2f, 0.5f, 1, 2, 5}, 1)},
         .screen = SettingRange(0.01f, 10),
         .remote = SettingRange(0.01f, 10),
         .file = SettingRange(0.01f, 10)},
        {.id = SettingId::ImbalanceThreshold,
         .name = L"imbalance threshold",
         .member = SettingMember<&CSetupData::ImbalanceThreshold>(),
         .shown = SettingShown::Percent,
         .unitId = kUnitPercent,
         .format = StrippedDigits(4),
         .screenPerStored = setting_detail::kPercent,
         .defaults = setting_detail::One(0.01f),
         .presets = {SettingPresets({0.001f, 0.002f, 0.005f, 0.01f, 0.02f, 0.05f}, 0.01f)},
         .screen = SettingRange(0.001f, 100),
         .file = SettingRange(0.00001f, 1)},
        {.id = SettingId::ResolutionTC,
         .name = L"tap changer stability criterion",
         .unit = L"%/s",
         .member = SettingMember<&CSetupData::ResolutionTC>(),
         .unitId = kUnitPercentPerSecond,
         .format = StrippedDigits(2),
         .defaults = setting_detail::One(setting_detail::kHighAccuracy),
         .screen = setting_detail::kResolutionRange,
         .file = setting_detail::kResolutionRange},
        {.id = SettingId::TcTriggerLevel,
         .name = L"trigger level",
         .member = SettingMember<&CSetupData::TcTriggerLevel>(),
         .shown = SettingShown::Percent,
         .unitId = kUnitPercent,
         .format = StrippedDigits(2),
         .screenPerStored = setting_detail::kPercent,
         .defaults = setting_detail::One(0.05f),
         .presets = {SettingPresets({0.01f, 0.025f, 0.05f, 0.075f, 0.1f}, 0.025f)},
         .screen = SettingRange(1, 10),
         .file = SettingRange(0.01f, 0.1f)},
        {.id = SettingId::TcCleaningCycles,
         .name = L"cleaning cycles",
         .member = SettingMember<&CSetupData::TcCleaningCycles>(),
         .shown = SettingShown::Integer,
         .defaults = setting_detail::One(1),
         .presets = {SettingPresets({1, 5, 10, 20, 30, 50}, 15)},
         .screen = SettingRange(1, 100),
         .file = SettingRange(1, 100)},
        {.id = SettingId::TcCurrent,
         .name = L"tap changer current",
         .unit = L"A",
         .member = SettingMember<&CSetupData::TcCurrent>(),
         .unitId = kUnitAmpere,
         .format = StrippedDigits(3),
         .defaults = {4, 12, 12},
         .presets = {SettingPresets({0.1f, 0.25f, 0.5f, 1, 2, 4, 8, 10, 12}, 5)},
         .screen = SettingRange(0.1f, 12),
         .file = SettingRange(0.1f, 12)},
        {.id = SettingId::SciCurrent,
         .name = L"impedance current",
         .unit = L"A",
         .member = SettingMember<&CSetupData::SciCurrent>(),
         .unitId = kUnitAmpere,
         .format = StrippedDigits(3),
         // The most the ratio source drives, the top of the range.
         .defaults = setting_detail::One(0.8f),
         .presets = {SettingPresets({0.02f, 0.05f, 0.1f, 0.25f, 0.5f, 0.75f}, 0.5f)},
         .screen = SettingRange(0.01f, 0.8f),
         .file = SettingRange(0.01f, 0.8f)},
        {.id = SettingId::SciVoltage,
         .name = L"impedance voltage",
         .unit = L"V",
         .member = SettingMember<&CSetupData::SciVoltage>(),
         .unitId = kUnitVolt,
         .format = StrippedDigits(3),
         .defaults = setting_detail::One(67),
         .presets = {setting_detail::kVoltagePresets},
         .screen = setting_detail::kVoltageRange,
         .file = setting_detail::kVoltageRange},
        {.id = SettingId::SciFrequency,
         .name = L"impedance frequency",
         .unit = L"Hz",
         .member = SettingMember<&CSetupData::SciFrequency>(),
         .unitId = kUnitHertz,
         .format = StrippedDigits(3),
         .defaults = setting_detail::One(50),
         .presets = {SettingPresets({16.7f, 50, 55, 60}, 55)},
         .screen = SettingRange(15, 100),
         .file = SettingRange(15, 100)},
        {.id = SettingId::TapChangeTimeOut,
         .name = L"tap change time-out",
         .unit = L"s",
         .member = SettingMember<&CSetupData::TapChangeTimeOut>(),
         .shown = SettingShown::Integer,
         .unitId = kUnitSecond,
         .defaults = setting_detail::One(10),
         .reset = SettingReset::FullOnly,
         .presets = {SettingPresets({5, 10, 15, 20, 30, 50}, 25)},
         .screen = SettingRange(5, 100),
         .file = SettingRange(5, 100)},
    }};

    // The fields the XML import of older test files reads, in the order it reads them, with
    // their places in the older layout and in the section layout. The per-winding currents and
    // the sensor table are lists of elements of their own (CSetupData::ReadXml).
    static constexpr auto kXmlFields = std::to_array<CSettingXmlField>({
        XmlField<&CSetupData::Voltage>({L"Voltage", L"Value"}),
        XmlField<&CSetupData::Frequency>({L"Frequency", L"Value"}),
        XmlField<&CSetupData::AutoMode>({L"Mode", L"Automated"}, {L"Resistance", L"AutoMode"}),
        XmlField<&CSetupData::YnZnMeas>(kNotInLayout, {L"Resistance", L"YnZnMeas"}),
        XmlField<&CSetupData::YnMode>({L"Mode", L"YnMode"}, {L"Resistance", L"YnMode"}),
        XmlField<&CSetupData::ClsMode>({L"Mode", L"ClsRes"}, {L"Resistance", L"ClsMode"}),
        XmlField<&CSetupData::ClsSepSupply>({L"Mode", L"ClsSepSupply"},
                                            {L"Resistance", L"ClsSepSupply"}),
        XmlField<&CSetupData::AutoRecordingRes>({L"Storage", L"AutoRecording"},
                                                {L"Resistance", L"AutoRecording"}),
        XmlField<&CSetupData::OverwriteRes>({L"Storage", L"OverwriteRes"},
                                            {L"Resistance", L"Overwrite"}),
        XmlField<&CSetupData::Resolution>({L"Storage", L"Resolution"},
                                          {L"Resistance", L"Resolution"}),
        XmlField<&CSetupData::TempCorrection>({L"TempCorrection", L"Act"},
                                              {L"Resistance", L"TempCorrection"}),
        XmlField<&CSetupData::TempRef>({L"TempCorrection", L"Value"}, {L"Resistance", L"TempRef"}),
        XmlField<&CSetupData::TempManInput>({L"TempManInput", L"Act"},
                                            {L"Resistance", L"TempManInput"}),
        XmlField<&CSetupData::TempManual>({L"TempManInput", L"Value"},
                                          {L"Resistance", L"TempManual"}),
        XmlField<&CSetupData::HeatRunInterval>({L"Storage", L"Interval"},
                                               {L"HeatRun", L"Interval"}),
        XmlField<&CSetupData::HeatRunPoints>({L"Storage", L"Points"}, {L"HeatRun", L"Points"}),
        XmlField<&CSetupData::HeatRunMeasMode, XmlTake::NonNegative>(
            {L"Storage", L"CoolingMeasMode"}, {L"HeatRun", L"MeasMode"}),
        XmlField<&CSetupData::HeatRunTimeLimit>({L"Storage", L"CoolingTimeLimit"},
                                                {L"HeatRun", L"TimeLimit"}),
        XmlField<&CSetupData::AvgTemp>(kNotInLayout, {L"HeatRun", L"AvgTemp"}),
        XmlField<&CSetupData::DemagWinding>({L"Demag", L"Winding"},
                                            {L"Demagnetisation", L"Winding"}),
        XmlField<&CSetupData::DemagPhase>({L"Demag", L"Phase"}, {L"Demagnetisation", L"Phase"}),
        XmlField<&CSetupData::MaxCycles>({L"Demag", L"MaxCycles"},
                                         {L"Demagnetisation", L"MaxCycles"}),
        XmlField<&CSetupData::RelResidualFlux>({L"Demag", L"RelResidualFlux"},
                                               {L"Demagnetisation", L"RelResidualFlux"}),
        XmlField<&CSetupData::AbsResidualFlux>({L"Demag", L"AbsResidualFlux"},
                                               {L"Demagnetisation", L"AbsResidualFlux"}),
        XmlField<&CSetupData::AutoRecordingTR>({L"Storage", L"AutoRecordingTR"},
                                               {L"TurnsRatio", L"AutoRecording"}),
        XmlField<&CSetupData::OverwriteTR>({L"Storage", L"OverwriteTR"},
                                           {L"TurnsRatio", L"Overwrite"}),
        XmlField<&CSetupData::DevThreshold>({L"RatioDeviationThreshold", L"Value"},
                                            {L"TurnsRatio", L"DevThreshold"}),
        XmlField<&CSetupData::CompleteZ>({L"Mode", L"CompleteZ"}, {L"TurnsRatio", L"CompleteZ"}),
        XmlField<&CSetupData::MeasComp>({L"Mode", L"RatioMeasComp"}, {L"TurnsRatio", L"MeasComp"}),
        XmlField<&CSetupData::GroundedDUT>({L"Mode", L"GroundedDUT"},
                                           {L"TurnsRatio", L"GroundedDUT"}),
        XmlField<&CSetupData::PrintTurnsRatio>({L"Mode", L"PrintTurnsRatio"},
                                               {L"TurnsRatio", L"PrintTurnsRatio"}),
        XmlField<&CSetupData::PhaseDisplacement360>(kNotInLayout,
                                                    {L"TurnsRatio", L"PhaseDisplacement360"}),
        XmlField<&CSetupData::PhaseAngleThreshold>(
            {L"PhaseAngleThreshold", L"Value"}, {L"VectorGroupDetection", L"PhaseAngleThreshold"}),
        XmlField<&CSetupData::TemperatureRiseInterval>(
            {L"TemperatureRise", L"TemperatureRiseInterval"}, {L"TemperatureRise", L"Interval"}),
        XmlField<&CSetupData::Step1Time>({L"TemperatureRise", L"Phase1Time"},
                                         {L"TemperatureRise", L"Step1Time"}),
        XmlField<&CSetupData::Step2Time>({L"TemperatureRise", L"Phase2Time"},
                                         {L"TemperatureRise", L"Step2Time"}),
        XmlField<&CSetupData::DeltaT>({L"TemperatureRise", L"DeltaT"}),
        XmlField<&CSetupData::ActTemp>(kNotInLayout, {L"TemperatureRise", L"ActTemp"}),
        // The older layout holds the balance's flags in Storage as well; those in
        // MagneticBalance, read after them, win.
        XmlField<&CSetupData::AutoRecordingMB>({L"Storage", L"AutoRecordingMB"}, kNotInLayout),
        XmlField<&CSetupData::OverwriteMB>({L"Storage", L"OverwriteMB"}, kNotInLayout),
        XmlField<&CSetupData::AutoRecordingMB>({L"MagneticBalance", L"AutoRecording"}),
        XmlField<&CSetupData::OverwriteMB>({L"MagneticBalance", L"Overwrite"}),
        XmlField<&CSetupData::ImbalanceThreshold>({L"MagneticBalance", L"ImbalanceThreshold"}),
        XmlField<&CSetupData::MiddlePhase>({L"MagneticBalance", L"MiddlePhase"}),
        XmlField<&CSetupData::TapControlWinding>({L"TapControl", L"Winding"}, XmlImport::TestOnly),
        XmlField<&CSetupData::OnLoad>({L"TapControl", L"OnLoad"}, XmlImport::TestOnly),
        XmlField<&CSetupData::RemoteControlled>({L"TapControl", L"RemoteControlled"},
                                                XmlImport::TestOnly),
        XmlField<&CSetupData::TapChangeTimeOut>({L"TapControl", L"TimeOut"}, XmlImport::TestOnly),
        XmlField<&CSetupData::TapSelection, XmlTake::NonNegative>({L"TapControl", L"TapSelection"},
                                                                  XmlImport::TestOnly),
        XmlField<&CSetupData::AllTapsFrom>({L"TapControl", L"AllTapsFrom"}, XmlImport::TestOnly),
        XmlField<&CSetupData::AllTapsTo>({L"TapControl", L"AllTapsTo"}, XmlImport::TestOnly),
        XmlField<&CSetupData::ShortUnusedWinding>({L"TapControl", L"ShortUnusedWinding"},
                                                  XmlImport::TestOnly),
    });
};

inline constexpr const std::array<CSettingRow, 27>& kSettingTable = CSettingFields::kRows;
inline constexpr const auto& kSettingXmlFields = CSettingFields::kXmlFields;

// Each row stands at the index of its id.
static_assert([] {
    for (size_t i = 0; i < kSettingTable.size(); ++i) {
        if (kSettingTable.at(i).id != static_cast<SettingId>(i)) {
            return false;
        }
    }
    return true;
}());

[[nodiscard]] constexpr const CSettingRow& SettingRowOf(SettingId id) {
    return kSettingTable.at(static_cast<size_t>(id));
}

// The settings the value picker (CItemSltn1Dlg) offers: those with presets.
inline constexpr std::array<SettingId, 21> kPickerSettings = {
    SettingId::Current,
    SettingId::HeatRunInterval,
    SettingId::HeatRunPoints,
    SettingId::HeatRunTimeLimit,
    SettingId::MaxCycles,
    SettingId::RelResidualFlux,
    SettingId::AbsResidualFlux,
    SettingId::TapChangeTimeOut,
    SettingId::Voltage,
    SettingId::DevThreshold,
    SettingId::PhaseAngleThreshold,
    SettingId::TemperatureRiseInterval,
    SettingId::Step1Time,
    SettingId::Step2Time,
    SettingId::DeltaT,
    SettingId::ImbalanceThreshold,
    SettingId::SciFrequency,
    SettingId::TcTriggerLevel,
    SettingId::TcCleaningCycles,
    SettingId::SciCurrent,
    SettingId::TcCurrent,
};
