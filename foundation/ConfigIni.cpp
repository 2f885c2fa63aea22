#include "foundation/ConfigIni.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/TextUtil.h"
#include "platform/base/DataRoot.h"
#include "platform/base/Files.h"
#include "platform/base/Format.h"
#include "platform/base/Numbers.h"
#include "platform/base/SystemInfo.h"
#include "platform/base/TextCodec.h"

namespace {

constexpr size_t kMaxLines = 210;
constexpr size_t kMaxFieldChars = 19;
constexpr const char* kChecksumKey = "CalibChecksum";
constexpr const char* kSerialKey = "DeviceSerial";
constexpr const char* kRatioSection = "[Calibration Ratio]";

struct Limits {
    float lower = 0.0f;
    float upper = 0.0f;

    [[nodiscard]] bool Contains(double value) const {
        return value >= static_cast<double>(lower) && value <= static_cast<double>(upper);
    }
};

// The range of every value of the file, wide enough for the calibration of any real instrument.
// A value outside is a file damaged, or edited by hand under a checksum worked out anew: it fails
// the file's checks as a wrong checksum does (CONFIG_STATE_INVALID) and is named in the event log
// and in the message about the calibration.
//
// | keys                                | range                   | why                          |
// |-------------------------------------|-------------------------|------------------------------|
// | U1GainCorr0-3, U2GainCorr0-3,       | 0.9 .. 1.1              | a measuring channel's gain   |
// | I1GainCorr0-3, I2GainCorr0-3        |                         | within 10 %                  |
// | T1GainCorr .. T8GainCorr            | 0.9 .. 1.1              | a probe channel's gain, too  |
// | I1OffsetCorr0, I2OffsetCorr0        | -8388607 .. 8388607     | counts of the converter      |
// | CalibDateYYYY, CalibDateMM, DD      | 1900..9999, 1..12, 1..31| a date; 1900-01-01 is none   |
// | PS1aGainCorr, PS1bGainCorr, PS2a... | 0.8 .. 1.2              | a power stage's current gain |
// | PS1aOffsetCorr, ...                 | -0.2 .. 0.2             | and offset                   |
// | PS1aUGainCorr, ...                  | 0.95 .. 1.05            | its voltage gain             |
// | PS1aUOffsetCorr, ...                | -0.25 .. 0.25           | and offset                   |
// | RatioAmpCorr-r-nn (V)               | -0.25 .. 0.25           | 0.2 % of the 125 V range: a  |
// |                                     |                         | calibration states them at   |
// |                                     |                         | its 90 V primary, whatever   |
// |                                     |                         | the range                    |
// | RatioPhaseCorr-r-nn (degrees)       | -5 .. 5                 | ten times the largest        |
// |                                     |                         | factory correction           |
//
// The hardware version and the serial name the board and have no range.
constexpr Limits kChannelGainLimits{0.9f, 1.1f};
constexpr Limits kConverterOffsetLimits{-8388607.0f, 8388607.0f};
constexpr Limits kYearLimits{1900.0f, 9999.0f};
constexpr Limits kMonthLimits{1.0f, 12.0f};
constexpr Limits kDayLimits{1.0f, 31.0f};
constexpr Limits kStageGainLimits{0.8f, 1.2f};
constexpr Limits kStageOffsetLimits{-0.2f, 0.2f};
constexpr Limits kStageUGainLimits{0.95f, 1.05f};
constexpr Limits kStageUOffsetLimits{-0.25f, 0.25f};
constexpr Limits kRatioAmpLimits{-0.25f, 0.25f};
constexpr Limits kRatioPhaseLimits{-5.0f, 5.0f};

enum class KeyKind { Section, Float, Int, Checksum, Serial };

// One line of the file, bound to the value it carries.
struct KeyEntry {
    std::string key;
    KeyKind kind = KeyKind::Section;
    float* pFloat = nullptr;
    int* pInt = nullptr;
    std::optional<Limits> limits;

    [[nodiscard]] double Value() const {
        return pFloat != nullptr ? static_cast<double>(*pFloat) : static_cast<double>(*pInt);
    }
};

// "RatioAmpCorr-%d-%.2d", put together by hand: the keys are made at every load and save.
std::string RatioKey(const std::string& stem, size_t range, size_t point) {
    return stem + '-' + std::to_string(range) + (point < 10 ? "-0" : "-") + std::to_string(point);
}

// Every line of the file in the order written, bound to `values`. The one place that knows the
// keys: reading, clamping and writing all walk it.
std::vector<KeyEntry> FileLayout(CCalibValues& values) {
    std::vector<KeyEntry> layout;
    const auto section = [&](const char* name) { layout.push_back({name}); };
    const auto floatKey = [&](std::string key, float& value, std::optional<Limits> limits) {
        layout.push_back({std::move(key), KeyKind::Float, &value, nullptr, limits});
    };
    const auto intKey = [&](std::string key, int& value, std::optional<Limits> limits) {
        layout.push_back({std::move(key), KeyKind::Int, nullptr, &value, limits});
    };
    const auto ranges = [&](const std::string& stem, std::array<float, 4>& gains) {
        for (size_t range = 0; range < gains.size(); ++range) {
            floatKey(stem + std::to_string(range), gains[range], kChannelGainLimits);
        }
    };

    section("[Calibration]");
    ranges("U1GainCorr", values.m_afU1GainCorr);
    ranges("U2GainCorr", values.m_afU2GainCorr);
    intKey("I1OffsetCorr0", values.m_nI1OffsetCorr0, kConverterOffsetLimits);
    ranges("I1GainCorr", values.m_afI1GainCorr);
    intKey("I2OffsetCorr0", values.m_nI2OffsetCorr0, kConverterOffsetLimits);
    ranges("I2GainCorr", values.m_afI2GainCorr);
    for (size_t channel = 0; channel < values.m_afTGainCorr.size(); ++channel) {
        floatKey("T" + std::to_string(channel + 1) + "GainCorr", values.m_afTGainCorr[channel],
                 kChannelGainLimits);
    }
    intKey("CalibDateYYYY", values.m_nCalibDateYear, kYearLimits);
    intKey("CalibDateMM", values.m_nCalibDateMonth, kMonthLimits);
    intKey("CalibDateDD", values.m_nCalibDateDay, kDayLimits);
    layout.push_back({kChecksumKey, KeyKind::Checksum});
    const std::array<std::string, CONFIG_POWER_STAGES> kStages{"PS1a", "PS1b", "PS2a"};
    for (size_t stage = 0; stage < kStages.size(); ++stage) {
        CPowerStageCorr& corr = values.m_aPowerStage[stage];
        floatKey(kStages[stage] + "GainCorr", corr.m_fGainCorr, kStageGainLimits);
        floatKey(kStages[stage] + "OffsetCorr", corr.m_fOffsetCorr, kStageOffsetLimits);
    }
    for (size_t stage = 0; stage < kStages.size(); ++stage) {
        CPowerStageCorr& corr = values.m_aPowerStage[stage];
        floatKey(kStages[stage] + "UGainCorr", corr.m_fUGainCorr, kStageUGainLimits);
        floatKey(kStages[stage] + "UOffsetCorr", corr.m_fUOffsetCorr, kStageUOffsetLimits);
    }

    section("[General]");
    intKey("HardwareVersion", values.m_nHardwareVersion, std::nullopt);
    layout.push_back({kSerialKey, KeyKind::Serial});

    section(kRatioSection);
    for (auto [stem, table, limits] :
         {std::tuple{std::string("RatioAmpCorr"), &values.m_afRatioAmp, kRatioAmpLimits},
          std::tuple{std::string("RatioPhaseCorr"), &values.m_afRatioPhase, kRatioPhaseLimits}}) {
        for (size_t range = 0; range < table->size(); ++range) {
            for (size_t point = 0; point < (*table)[range].size(); ++point) {
                floatKey(RatioKey(stem, range, point), (*table)[range][point], limits);
            }
        }
    }
    return layout;
}

// Each value outside its range: the key, the value and the range, for the event log and the
// message that names the calibration.
std::vector<std::wstring> OutOfRange(CCalibValues values) {
    std::vector<std::wstring> found;
    for (const KeyEntry& entry : FileLayout(values)) {
        if (entry.limits && !entry.limits->Contains(entry.Value())) {
            found.push_back(plat::Sprintf(L"%s %g outside %g to %g",
                                          plat::Decode(plat::Codec::Latin1, entry.key),
                                          entry.Value(), static_cast<double>(entry.limits->lower),
                                          static_cast<double>(entry.limits->upper)));
        }
    }
    return found;
}

bool IsCBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// "%e" into a float rounds the decimal number once, to single precision; going through a double
// could round twice and give the neighbouring float. Decimal only: "inf", "nan" and hexadecimal
// floats are refused, as is a number beyond the float range, so that every value in use is one
// the file can hold.
std::optional<float> ScanFloat(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size() && IsCBlank(text[pos])) {
        ++pos;
    }
    if (pos < text.size() && text[pos] == '+') {
        ++pos;
        if (pos < text.size() && text[pos] == '-') {
            return std::nullopt;
        }
    }
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data() + pos, text.data() + text.size(), value);
    if (error != std::errc{} || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> ScanInt(std::string_view text) {
    const auto scanned =
        plat::ScanInt32(plat::Decode(plat::Codec::Latin1, text), plat::IntBase::Auto);
    if (!scanned) {
        return std::nullopt;
    }
    return scanned->value;
}

std::string FormatFloat(float value) {
    return plat::Sprintf("%#.7e", value);
}

// The serial as the file writes it: its characters up to the first zero byte.
std::string SerialText(const std::array<char, 8>& serial) {
    const auto end = std::find(serial.begin(), serial.end(), '\0');
    return std::string(serial.begin(), end);
}

// The key table of a file: the first two fields of each of its first lines, by key; of a key
// given twice the last line counts.
class KeyTable {
public:
    explicit KeyTable(std::string_view bytes) {
        std::array<std::string, 2> fields;
        size_t field = 0;
        size_t lines = 0;
        const auto endLine = [&] {
            m_values[std::move(fields[0])] = std::move(fields[1]);
            fields = {};
            field = 0;
            ++lines;
        };
        for (const char c : bytes) {
            if (lines == kMaxLines) {
                return;
            }
            switch (c) {
                case ' ':
                case '\r':
                    break;
                case '\n':
                    endLine();
                    break;
                case ',':
                    field = std::min(field + 1, fields.size());
                    break;
                default:
                    if (field < fields.size() && fields[field].size() < kMaxFieldChars) {
                        fields[field] += c;
                    }
                    break;
            }
        }
        if (lines < kMaxLines && (!fields[0].empty() || !fields[1].empty())) {
            endLine();
        }
    }

    const std::string* FindValue(const std::string& key) const {
        const auto found = m_values.find(key);
        return found == m_values.end() ? nullptr : &found->second;
    }

    // Each leaves `out` as it was unless the key is there and its value reads.
    bool GetFloat(const std::string& key, float& out) const { return Get(key, out, ScanFloat); }
    bool GetInt(const std::string& key, int& out) const { return Get(key, out, ScanInt); }

private:
    template <class T, class Scan>
    bool Get(const std::string& key, T& out, Scan scan) const {
        const std::string* text = FindValue(key);
        if (text == nullptr) {
            return false;
        }
        const std::optional<T> value = scan(*text);
        if (!value) {
            return false;
        }
        out = *value;
        return true;
    }

    std::unordered_map<std::string, std::string> m_values;
};

// What a file gave besides its values.
struct ReadResult {
    std::optional<uint32_t> stored;  // the checksum stored in the file
    // Every value the file holds reads; one that does not (a "nan", a "1e999", a line cut short)
    // would leave the value before in use under a checksum that may still match. Those that do
    // not, each as its key and its text.
    std::vector<std::wstring> unread;
    // Every line the writer writes is there, sections included. Of a file whose lines were lost
    // the values before stand in, and where they equal the lost ones the checksum still matches.
    bool complete = true;
    // The file ends inside a line, or holds its ratio section in part: bytes were lost at its
    // end, whatever generation its checksum names. Where the ratio corrections add up to 0 the
    // newest checksum is the middle one, and a file of the newest generation that lost its
    // ratio lines would pass for one of the middle generation and be upgraded over the factory
    // tables.
    bool cut = false;
};

// Takes every value the file has over `values`.
ReadResult ReadValues(std::string_view bytes, CCalibValues& values) {
    const KeyTable table(bytes);
    ReadResult result;
    const auto read = [&](const std::string& key, bool taken) {
        if (const std::string* text = table.FindValue(key); !taken && text != nullptr) {
            result.unread.push_back(plat::Decode(plat::Codec::Latin1, key + " '" + *text + "'") +
                                    L" does not read");
        }
    };
    // Of the lines of the ratio section, header included: how many the file holds and has.
    bool inRatioSection = false;
    size_t ratioLines = 0;
    size_t ratioLinesHeld = 0;
    for (const KeyEntry& entry : FileLayout(values)) {
        // The reading drops the blank of "[Calibration Ratio]" as any other.
        std::string line = entry.key;
        std::erase(line, ' ');
        const bool held = table.FindValue(line) != nullptr;
        result.complete = result.complete && held;
        if (entry.kind == KeyKind::Section) {
            inRatioSection = entry.key == kRatioSection;
        }
        if (inRatioSection) {
            ++ratioLines;
            ratioLinesHeld += held ? 1 : 0;
        }
        switch (entry.kind) {
            case KeyKind::Section:
                break;
            case KeyKind::Float:
                read(entry.key, table.GetFloat(entry.key, *entry.pFloat));
                break;
            case KeyKind::Int:
                read(entry.key, table.GetInt(entry.key, *entry.pInt));
                break;
            case KeyKind::Checksum:
                if (int checksum = 0; table.GetInt(entry.key, checksum)) {
                    result.stored = static_cast<uint32_t>(checksum);
                }
                break;
            case KeyKind::Serial:
                if (const std::string* text = table.FindValue(entry.key)) {
                    values.m_achSerial.fill('\0');
                    const auto end = std::find(text->begin(), text->end(), '\0');
                    std::copy_n(text->begin(),
                                std::min<size_t>(end - text->begin(), values.m_achSerial.size()),
                                values.m_achSerial.begin());
                }
                break;
        }
    }
    // Every writer ends each line with CR LF.
    result.cut = !bytes.ends_with('\n') || (ratioLinesHeld != 0 && ratioLinesHeld != ratioLines);
    return result;
}

uint32_t Bits(float value) {
    return std::bit_cast<uint32_t>(value);
}

// ((((((a3 + a2) + a1) + a0) + b3) + b2) + b1) + b0 in single precision: the order is part of
// the checksum.
float SumBackwards(std::span<const float, 4> a, std::span<const float, 4> b) {
    float sum = a[3];
    for (int i = 2; i >= 0; --i) {
        sum += a[i];
    }
    for (int i = 3; i >= 0; --i) {
        sum += b[i];
    }
    return sum;
}

uint32_t LittleEndianWord(std::span<const char, 4> bytes) {
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i) {
        word = (word << 8) | static_cast<uint8_t>(bytes[i]);
    }
    return word;
}

std::array<uint32_t, 3> Checksums(const CCalibValues& v) {
    const float u = SumBackwards(v.m_afU1GainCorr, v.m_afU2GainCorr);
    const float i = SumBackwards(v.m_afI1GainCorr, v.m_afI2GainCorr);
    const std::span<const float, 8> t(v.m_afTGainCorr);
    const float temperature = SumBackwards(t.first<4>(), t.last<4>());
    // Integers and float bits add as 32-bit unsigned numbers and wrap.
    const auto word = [](int n) { return static_cast<uint32_t>(n); };
    const uint32_t oldest =
        Bits(u) + Bits(i) +
        (word(v.m_nCalibDateYear) + (word(v.m_nCalibDateDay) + word(v.m_nCalibDateMonth)) * 100 +
         word(v.m_nI2OffsetCorr0) + word(v.m_nI1OffsetCorr0) + Bits(temperature));
    const std::span<const char, 8> serial(v.m_achSerial);
    const uint32_t middle =
        oldest + LittleEndianWord(serial.first<4>()) + LittleEndianWord(serial.last<4>());
    float ratio = 0.0f;
    for (size_t range = 0; range < v.m_afRatioAmp.size(); ++range) {
        for (size_t point = 0; point < v.m_afRatioAmp[range].size(); ++point) {
            ratio = (v.m_afRatioPhase[range][point] + ratio) + v.m_afRatioAmp[range][point];
        }
    }
    return {oldest, middle, Bits(ratio) + middle};
}

// The files of the older generations were written by older program versions, whose lines are
// not known here beyond those their checksum covers and the ratio section, which they held whole
// or not at all. Every file of the newest generation that a program wrote holds every line.
int MatchingGeneration(const std::array<uint32_t, 3>& checksums, const ReadResult& read) {
    const std::optional<uint32_t> stored =
        read.unread.empty() && !read.cut ? read.stored : std::nullopt;
    if (stored == checksums[CONFIG_CHECKSUM_NEWEST]) {
        return read.complete ? CONFIG_STATE_CURRENT : CONFIG_STATE_INVALID;
    }
    if (stored == checksums[CONFIG_CHECKSUM_MIDDLE]) {
        return CONFIG_STATE_FROM_MIDDLE;
    }
    if (stored == checksums[CONFIG_CHECKSUM_OLDEST]) {
        return CONFIG_STATE_FROM_OLDEST;
    }
    return CONFIG_STATE_INVALID;
}

// When the file is missing, an interrupted save of an older program version may have left the
// calibration in "config.ini.new" alone. A ".new" whose checksum matches a generation (read over
// `values`, as the load will) is moved into place and its bytes given; ENOENT when there is
// nothing to take, any other error when the move failed.
plat::Result<std::string> RecoverInterruptedSave(const std::filesystem::path& newFile,
                                                 const std::filesystem::path& file,
                                                 CCalibValues values) {
    const plat::Error nothing{ENOENT, "no calibration to recover"};
    auto bytes = plat::ReadFile(newFile);
    if (!bytes) {
        return nothing;
    }
    const ReadResult read = ReadValues(*bytes, values);
    if (MatchingGeneration(Checksums(values), read) == CONFIG_STATE_INVALID) {
        return nothing;
    }
    if (plat::Status moved = plat::MoveFile(newFile, file); !moved) {
        return moved.error();
    }
    return bytes;
}

}  // namespace

CRatioTable DefaultRatioAmpCorr() {
    CRatioTable table{};
    table[0].fill(-0.000544f);
    table[2] = {0.00027f, 0.00027f, 0.000208f, 0.000162f, 0.000124f, 9.7e-05f, 7.6e-05f,
                5.9e-05f, 4.6e-05f, 3.5e-05f,  2.7e-05f,  2.1e-05f,  1.6e-05f, 1.6e-05f,
                1.6e-05f, 1.6e-05f, 1.6e-05f,  1.6e-05f,  1.6e-05f,  1.6e-05f};
    table[3].fill(-1.7e-05f);
    return table;
}

CRatioTable DefaultRatioPhaseCorr() {
    CRatioTable table{};
    table[0] = {0.0f,  0.0f,  0.01f, 0.02f, 0.04f, 0.06f, 0.08f, 0.1f,  0.13f, 0.16f,
                0.19f, 0.22f, 0.26f, 0.3f,  0.34f, 0.38f, 0.42f, 0.47f, 0.51f, 0.51f};
    table[2] = {-0.2f,  -0.2f,  -0.2f,  -0.2f,  -0.2f,  -0.19f, -0.19f, -0.19f, -0.18f, -0.17f,
                -0.16f, -0.14f, -0.12f, -0.12f, -0.12f, -0.12f, -0.12f, -0.12f, -0.12f, -0.12f};
    table[3] = {-0.01f, -0.01f, 0.02f, 0.05f, 0.1f,  0.15f, 0.23f, 0.31f, 0.31f, 0.31f,
                0.31f,  0.31f,  0.31f, 0.31f, 0.31f, 0.31f, 0.31f, 0.31f, 0.31f, 0.31f};
    return table;
}

CConfigIni::CConfigIni()
    : m_szPath(GetPathFolder(plat::TheDataRoot().ProgramDevicePath()) + L"\\config.ini") {
    // The board's adapter list has no loopback interface; ours lists it by that name.
    for (const plat::NetAdapter& adapter : plat::NetworkAdapters()) {
        if (adapter.name != L"lo") {
            std::copy(adapter.hardwareAddress.begin(), adapter.hardwareAddress.end(),
                      m_abHardwareId.begin());
            break;
        }
    }
}

int CConfigIni::Load(ConfigLoad mode) {
    m_nState = CONFIG_STATE_INVALID;
    m_astrRefused.clear();
    const auto file = plat::TheDataRoot().Resolve(m_szPath);
    if (!file) {
        return m_nState;
    }
    auto bytes = plat::ReadFile(*file);
    if (!bytes && bytes.error().code == ENOENT && mode == ConfigLoad::Upgrade) {
        const auto newFile = plat::TheDataRoot().Resolve(m_szPath + L".new");
        if (!newFile) {
            return m_nState;
        }
        bytes = RecoverInterruptedSave(*newFile, *file, m_values);
        if (!bytes && bytes.error().code == ENOENT) {
            SetDefaults();
            ClearSerial();
            SetDefaultRatioCorrections();
            // The defaults are in use whether or not they reach the disk; a failed save is
            // repeated at the next start, which finds no file again.
            (void)Save();
            m_nState = CONFIG_STATE_DEFAULTS;
            return m_nState;
        }
    }
    if (!bytes) {
        return m_nState;
    }

    const ReadResult read = ReadValues(*bytes, m_values);
    ComputeChecksums();
    m_astrRefused = read.unread;
    for (std::wstring& value : OutOfRange(m_values)) {
        m_astrRefused.push_back(std::move(value));
    }
    // What the components compute with stays within the ranges even so: the power stages
    // divide by their gains whether or not anything is measured.
    ClampValues();
    m_nState =
        m_astrRefused.empty() ? MatchingGeneration(m_anChecksum, read) : CONFIG_STATE_INVALID;
    if (m_nState == CONFIG_STATE_FROM_MIDDLE || m_nState == CONFIG_STATE_FROM_OLDEST) {
        SetDefaultRatioCorrections();
        if (m_nState == CONFIG_STATE_FROM_OLDEST) {
            ClearSerial();
        }
        // An upgrade that cannot be saved is done again at the next start from the old file.
        if (mode == ConfigLoad::Upgrade) {
            (void)Save();
        }
    }
    return m_nState;
}

int CConfigIni::Save() {
    const auto file = plat::TheDataRoot().Resolve(m_szPath);
    if (!file) {
        return CONFIG_SAVE_FAILED;
    }
    CCalibValues saved = m_values;
    const std::vector<KeyEntry> layout = FileLayout(saved);
    // The floats first take the values their texts read back as, so that the checksum is the
    // one the next load computes; the texts are written as they are.
    std::vector<std::string> texts(layout.size());
    for (size_t n = 0; n < layout.size(); ++n) {
        if (layout[n].kind == KeyKind::Float) {
            texts[n] = FormatFloat(*layout[n].pFloat);
            const std::optional<float> readBack = ScanFloat(texts[n]);
            if (!readBack) {
                return CONFIG_SAVE_FAILED;
            }
            *layout[n].pFloat = *readBack;
        }
    }
    const std::array<uint32_t, 3> checksums = Checksums(saved);

    std::string content;
    for (size_t n = 0; n < layout.size(); ++n) {
        const KeyEntry& entry = layout[n];
        switch (entry.kind) {
            case KeyKind::Section:
            case KeyKind::Float:
                break;
            case KeyKind::Int:
                texts[n] = plat::Sprintf("%i", *entry.pInt);
                break;
            case KeyKind::Checksum:
                texts[n] =
                    plat::Sprintf("%i", static_cast<int32_t>(checksums[CONFIG_CHECKSUM_NEWEST]));
                break;
            case KeyKind::Serial:
                texts[n] = SerialText(saved.m_achSerial);
                break;
        }
        content += entry.key + " , " + texts[n] + "\r\n";
    }

    auto writer = plat::AtomicFileWriter::Create(*file);
    if (!writer || !writer->Write(content) || !writer->Commit()) {
        return CONFIG_SAVE_FAILED;
    }
    m_values = saved;
    m_anChecksum = checksums;
    return CONFIG_SAVE_OK;
}

void CConfigIni::SetDefaults() {
    CCalibValues defaults;
    defaults.m_achSerial = m_values.m_achSerial;
    defaults.m_afRatioAmp = m_values.m_afRatioAmp;
    defaults.m_afRatioPhase = m_values.m_afRatioPhase;
    m_values = defaults;
}

void CConfigIni::ClearSerial() {
    m_values.m_achSerial = CCalibValues{}.m_achSerial;
}

void CConfigIni::SetDefaultRatioCorrections() {
    m_values.m_afRatioAmp = m_afFactoryAmp;
    m_values.m_afRatioPhase = m_afFactoryPhase;
}

void CConfigIni::SetFactoryRatioCorrections(const CRatioTable& amp, const CRatioTable& phase) {
    m_afFactoryAmp = amp;
    m_afFactoryPhase = phase;
}

void CConfigIni::ClampValues() {
    for (const KeyEntry& entry : FileLayout(m_values)) {
        if (!entry.limits || entry.limits->Contains(entry.Value())) {
            continue;
        }
        const float limit = entry.Value() > static_cast<double>(entry.limits->upper)
                                ? entry.limits->upper
                                : entry.limits->lower;
        if (entry.pFloat != nullptr) {
            *entry.pFloat = limit;
        } else {
            *entry.pInt = static_cast<int>(limit);
        }
    }
}

void CConfigIni::ComputeChecksums() {
    m_anChecksum = Checksums(m_values);
}

bool CConfigIni::SetRatioCorrections(const CRatioTable& amp, const CRatioTable& phase) {
    CCalibValues values = m_values;
    values.m_afRatioAmp = amp;
    values.m_afRatioPhase = phase;
    if (!OutOfRange(values).empty()) {
        return false;
    }
    m_values = values;
    return true;
}

std::wstring CConfigIni::GetSerialText() const {
    std::wstring text;
    for (const char c : m_values.m_achSerial) {
        if (c != '\0') {
            text += static_cast<wchar_t>(static_cast<uint8_t>(c));
        }
    }
    return text;
}
