#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/TextCodec.h"
#include "sim/Scenario.h"
#include "sim/src/dut/TransformerModel.h"
#include "sim/src/scenario/ValueText.h"

namespace sim {
namespace {

// Gives the reason a value is impossible, or an empty text.
using KeyHandler = std::function<std::string(ScenarioSpec&, std::string_view)>;

std::string Range(double min, double max) {
    char text[64];
    std::snprintf(text, sizeof text, "a number from %g to %g", min, max);
    return text;
}

KeyHandler Number(double ScenarioSpec::*target, double min, double max) {
    return [=](ScenarioSpec& spec, std::string_view value) -> std::string {
        const auto number = ParseNumber(value, min, max);
        if (!number)
            return "expected " + Range(min, max);
        spec.*target = *number;
        return {};
    };
}

// A number somewhere inside the spec.
template <typename Select>
KeyHandler NumberAt(Select select, double min, double max) {
    return [=](ScenarioSpec& spec, std::string_view value) -> std::string {
        const auto number = ParseNumber(value, min, max);
        if (!number)
            return "expected " + Range(min, max);
        select(spec) = *number;
        return {};
    };
}

template <typename Select>
KeyHandler IntegerAt(Select select, int64_t min, int64_t max) {
    return [=](ScenarioSpec& spec, std::string_view value) -> std::string {
        const auto number = ParseInteger(value, min, max);
        if (!number)
            return "expected a whole number from " + std::to_string(min) + " to " +
                   std::to_string(max);
        select(spec) = static_cast<std::remove_reference_t<decltype(select(spec))>>(*number);
        return {};
    };
}

template <typename Select, typename T, std::size_t N>
KeyHandler Word(Select select, std::array<std::pair<std::string_view, T>, N> words) {
    return [=](ScenarioSpec& spec, std::string_view value) -> std::string {
        std::string all;
        for (const auto& [word, item] : words) {
            if (value == word) {
                select(spec) = item;
                return {};
            }
            all += (all.empty() ? "" : ", ") + std::string(word);
        }
        return "expected one of " + all;
    };
}

constexpr std::array<std::pair<std::string_view, Connection>, 6> kConnections{{
    {"y", Connection::Y},
    {"yn", Connection::Yn},
    {"d", Connection::D},
    {"z", Connection::Z},
    {"zn", Connection::Zn},
    {"single", Connection::Single},
}};
constexpr std::array<std::pair<std::string_view, Material>, 2> kMaterials{{
    {"copper", Material::Copper},
    {"aluminium", Material::Aluminium},
}};

WindingSpec& Hv(ScenarioSpec& s) {
    return s.transformer.hv;
}
WindingSpec& Lv(ScenarioSpec& s) {
    return s.transformer.lv;
}

const std::map<std::string, KeyHandler, std::less<>>& Keys() {
    static const std::map<std::string, KeyHandler, std::less<>> keys = [] {
        std::map<std::string, KeyHandler, std::less<>> k;
        k["sim.seed"] =
            IntegerAt([](ScenarioSpec& s) -> uint64_t& { return s.seed; }, 0, INT64_MAX);
        k["sim.noise"] =
            Word([](ScenarioSpec& s) -> NoiseProfile& { return s.noise; },
                 std::array<std::pair<std::string_view, NoiseProfile>, 2>{
                     {{"realistic", NoiseProfile::Realistic}, {"ideal", NoiseProfile::Ideal}}});
        k["instrument.revision"] =
            IntegerAt([](ScenarioSpec& s) -> int& { return s.revision; }, 0, 31);
        for (std::size_t c = 0; c < 4; ++c) {
            k["instrument.gain_error." + std::to_string(c)] = NumberAt(
                [c](ScenarioSpec& s) -> double& { return s.converterGainErrors[c]; }, -0.1, 0.1);
        }
        k["instrument.ac.dc_offset"] = Number(&ScenarioSpec::acOffsetVolts, -50.0, 50.0);
        k["thermal.ambient_c"] = Number(&ScenarioSpec::ambientCelsius, -50.0, 100.0);
        k["thermal.winding_c"] = NumberAt(
            [](ScenarioSpec& s) -> double& { return s.transformer.thermal.startWindingCelsius; },
            -50.0, 200.0);
        k["thermal.oil_c"] = NumberAt(
            [](ScenarioSpec& s) -> double& { return s.transformer.thermal.startOilCelsius; }, -50.0,
            200.0);

        k["dut"] = Word([](ScenarioSpec& s) -> DutKind& { return s.dut; },
                        std::array<std::pair<std::string_view, DutKind>, 3>{
                            {{"none", DutKind::None},
                             {"resistor_box", DutKind::ResistorBox},
                             {"transformer", DutKind::Transformer}}});
        k["dut.r1"] =
            NumberAt([](ScenarioSpec& s) -> double& { return s.resistorBox.r1; }, 1e-6, 1e6);
        k["dut.r2"] =
            NumberAt([](ScenarioSpec& s) -> double& { return s.resistorBox.r2; }, 1e-6, 1e6);
        k["dut.r3"] =
            NumberAt([](ScenarioSpec& s) -> double& { return s.resistorBox.r3; }, 1e-6, 1e6);
        k["dut.jumper"] =
            NumberAt([](ScenarioSpec& s) -> double& { return s.resistorBox.jumper; }, 1e-6, 1.0);
        k["dut.rated_va"] =
            NumberAt([](ScenarioSpec& s) -> double& { return s.transformer.ratedVa; }, 1.0, 2e9);
        k["dut.rated_hz"] = NumberAt(
            [](ScenarioSpec& s) -> double& { return s.transformer.ratedHz; }, 10.0, 1000.0);
        k["dut.uk_percent"] =
            NumberAt([](ScenarioSpec& s) -> double& { return s.transformer.ukPercent; }, 0.1, 50.0);
        k["dut.clock"] =
            IntegerAt([](ScenarioSpec& s) -> int& { return s.transformer.clock; }, 0, 11);
        k["dut.ref_c"] = NumberAt(
            [](ScenarioSpec& s) -> double& { return s.transformer.refCelsius; }, -50.0, 200.0);
        for (const auto& [side, winding] :
             {std::pair{std::string("hv"), &Hv}, std::pair{std::string("lv"), &Lv}}) {
            const std::string p = "dut." + side + ".";
            k[p + "connection"] =
                Word([w = winding](ScenarioSpec& s) -> Connection& { return w(s).connection; },
                     kConnections);
            k[p + "rated_v"] = NumberAt(
                [w = winding](ScenarioSpec& s) -> double& { return w(s).ratedVolts; }, 1.0, 2e6);
            k[p + "phase_ohms"] = NumberAt(
                [w = winding](ScenarioSpec& s) -> double& { return w(s).phaseOhms; }, 1e-6, 1e5);
            k[p + "material"] = Word(
                [w = winding](ScenarioSpec& s) -> Material& { return w(s).material; }, kMaterials);
        }

        k["core.i0_percent"] = NumberAt(
            [](ScenarioSpec& s) -> double& { return s.transformer.core.i0Percent; }, 1e-3, 20.0);
        k["core.outer_limb_factor"] =
            NumberAt([](ScenarioSpec& s) -> double& { return s.transformer.core.outerLimbFactor; },
                     1.0, 10.0);
        k["core.zero_seq_factor"] =
            NumberAt([](ScenarioSpec& s) -> double& { return s.transformer.core.zeroSeqFactor; },
                     1.0, 1000.0);
        k["core.knee"] =
            NumberAt([](ScenarioSpec& s) -> double& { return s.saturation.kneeRatio; }, 1.0, 3.0);
        k["core.remanence"] =
            NumberAt([](ScenarioSpec& s) -> double& { return s.saturation.remanence; }, -1.0, 1.0);

        k["oltc"] = Word([](ScenarioSpec& s) -> TapChangerKind& { return s.tapChanger.kind; },
                         std::array<std::pair<std::string_view, TapChangerKind>, 3>{
                             {{"none", TapChangerKind::None},
                              {"on_load", TapChangerKind::OnLoad},
                              {"off_circuit", TapChangerKind::OffCircuit}}});
        k["oltc.positions"] =
            IntegerAt([](ScenarioSpec& s) -> int& { return s.transformer.tap.positions; }, 1, 99);
        k["oltc.nominal"] =
            IntegerAt([](ScenarioSpec& s) -> int& { return s.transformer.tap.nominal; }, 1, 99);
        k["oltc.position"] =
            IntegerAt([](ScenarioSpec& s) -> int& { return s.tapChanger.position; }, 1, 99);
        k["oltc.step_percent"] = NumberAt(
            [](ScenarioSpec& s) -> double& { return s.transformer.tap.stepPercent; }, 0.0, 20.0);
        k["oltc.ohms_per_step"] = NumberAt(
            [](ScenarioSpec& s) -> double& { return s.transformer.tap.ohmsPerStep; }, 0.0, 1e3);
        k["oltc.transition_ohms"] = NumberAt(
            [](ScenarioSpec& s) -> double& { return s.tapChanger.transitionOhms; }, 0.0, 1e3);
        k["oltc.motor_delay_s"] = NumberAt(
            [](ScenarioSpec& s) -> double& { return s.tapChanger.motorDelaySeconds; }, 0.0, 60.0);
        k["oltc.interruption_ms"] = NumberAt(
            [](ScenarioSpec& s) -> double& { return s.tapChanger.interruptionMs; }, 0.0, 1000.0);

        k["fixture"] = Word([](ScenarioSpec& s) -> FixtureKind& { return s.fixture; },
                            std::array<std::pair<std::string_view, FixtureKind>, 7>{
                                {{"standard", FixtureKind::Standard},
                                 {"classic", FixtureKind::Classic},
                                 {"classic.fast", FixtureKind::ClassicFast},
                                 {"lv_short", FixtureKind::LvShort},
                                 {"open", FixtureKind::Open},
                                 {"cal_voltage", FixtureKind::CalVoltage},
                                 {"cal_current", FixtureKind::CalCurrent}}});
        k["fixture.lv_short.neutral"] =
            Word([](ScenarioSpec& s) -> bool& { return s.lvShortNeutral; },
                 std::array<std::pair<std::string_view, bool>, 2>{{{"0", false}, {"1", true}}});
        return k;
    }();
    return keys;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

struct Line {
    int number;
    std::string text;
};

// Lines of decoded text, numbered from 1; CR LF, LF and a lone CR each end one.
std::vector<Line> SplitLines(const std::wstring& text, std::string& error, int& badLine) {
    std::vector<Line> lines;
    std::string current;
    int number = 1;
    bool nonAscii = false;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const wchar_t c = i < text.size() ? text[i] : L'\n';
        if (c == L'\r' || c == L'\n') {
            if (nonAscii && badLine == 0)
                badLine = number;
            lines.push_back({number, std::move(current)});
            current.clear();
            nonAscii = false;
            ++number;
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
            continue;
        }
        if (c > 0x7E || (c < 0x20 && c != L'\t'))
            nonAscii = true;
        current.push_back(static_cast<char>(c));
    }
    if (badLine != 0)
        error = "a character outside plain ASCII";
    return lines;
}

struct Setting {
    std::string key;
    std::string value;
    std::string where;  // "<origin>, line <n>"
};

class Loader {
public:
    explicit Loader(std::string_view origin) : m_origin(origin) {}

    ScenarioResult Run(std::string_view bytes) {
        const std::wstring text = plat::HasUtf16LeBom(bytes)
                                      ? plat::DecodeUtf16Le(bytes)
                                      : plat::Decode(plat::Codec::Latin1, bytes);
        std::string error;
        int badLine = 0;
        const std::vector<Line> lines = SplitLines(text, error, badLine);
        if (badLine != 0)
            return Fail(Where(m_origin, badLine), error);
        std::vector<Setting> settings;
        std::optional<Setting> preset;
        for (const Line& line : lines) {
            const std::string_view content = Trim(line.text);
            if (content.empty() || content.front() == '#')
                continue;
            const auto equals = content.find('=');
            if (equals == std::string_view::npos || equals == 0)
                return Fail(Where(m_origin, line.number),
                            "'" + std::string(content) + "' is not a key=value line");
            Setting setting{Lower(Trim(content.substr(0, equals))),
                            std::string(Trim(content.substr(equals + 1))),
                            Where(m_origin, line.number)};
            if (setting.key == "preset") {
                if (preset)
                    return Fail(setting.where, "key 'preset': only one preset may be given");
                preset = std::move(setting);
            } else {
                settings.push_back(std::move(setting));
            }
        }
        // The preset comes first wherever its line stands, so that the file's own lines
        // override it.
        if (preset) {
            const std::string_view presetText = PresetText(preset->value);
            if (presetText.empty())
                return Fail(preset->where, "key 'preset': no preset named '" + preset->value + "'");
            int number = 0;
            std::vector<Setting> fromPreset;
            for (std::string_view rest = presetText; !rest.empty();) {
                const auto end = rest.find('\n');
                const std::string_view content = rest.substr(0, end);
                rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
                ++number;
                const auto equals = content.find('=');
                fromPreset.push_back({std::string(content.substr(0, equals)),
                                      std::string(content.substr(equals + 1)),
                                      Where("preset " + preset->value, number)});
            }
            settings.insert(settings.begin(), fromPreset.begin(), fromPreset.end());
        }
        for (const Setting& setting : settings) {
            if (std::string reason = Apply(setting); !reason.empty())
                return Fail(setting.where, "key '" + setting.key + "': " + reason);
        }
        return Validate();
    }

private:
    static std::string Where(std::string_view origin, int line) {
        return std::string(origin) + ", line " + std::to_string(line);
    }
    static ScenarioResult Fail(const std::string& where, const std::string& reason) {
        return {nullptr, where + ": " + reason};
    }

    std::string Apply(const Setting& setting) {
        m_where[setting.key] = {setting.where, ++m_order};
        const auto& keys = Keys();
        if (const auto found = keys.find(setting.key); found != keys.end())
            return found->second(m_spec, setting.value);
        if (setting.key.starts_with("probe.") || setting.key.starts_with("node.") ||
            setting.key.starts_with("fault.")) {
            std::string error;
            auto request = ControlPanel::Parse(setting.key, setting.value, error);
            if (!request)
                return error;
            m_spec.switches.push_back(std::move(*request));
            return {};
        }
        return "unknown key";
    }

    // Of keys checked together, the one set last, with where: the line that made them clash.
    ScenarioResult FailLast(std::initializer_list<std::string_view> keys,
                            const std::string& reason) const {
        std::string_view last = *keys.begin();
        std::size_t lastOrder = 0;
        for (std::string_view key : keys) {
            const auto found = m_where.find(key);
            if (found != m_where.end() && found->second.second >= lastOrder) {
                last = key;
                lastOrder = found->second.second;
            }
        }
        const auto found = m_where.find(last);
        return Fail(found != m_where.end() ? found->second.first : m_origin,
                    "key '" + std::string(last) + "': " + reason);
    }

    ScenarioResult Validate() {
        if (m_spec.dut == DutKind::Transformer) {
            TapSpec& tap = m_spec.transformer.tap;
            if (m_spec.tapChanger.kind == TapChangerKind::None)
                tap = TapSpec{};
            if (tap.nominal > tap.positions)
                return FailLast(
                    {"oltc.nominal", "oltc.positions"},
                    "nominal position beyond the " + std::to_string(tap.positions) + " positions");
            if (m_spec.tapChanger.kind == TapChangerKind::None)
                m_spec.tapChanger.position = tap.nominal;
            if (m_spec.tapChanger.position > tap.positions)
                return FailLast(
                    {"oltc.position", "oltc.positions"},
                    "position beyond the " + std::to_string(tap.positions) + " positions");
            std::string error;
            if (!TransformerModel::Create(m_spec.transformer, error))
                return FailLast({"dut.clock", "dut.hv.connection", "dut.lv.connection",
                                 "dut.rated_va", "dut.hv.rated_v", "dut.lv.rated_v",
                                 "dut.hv.phase_ohms", "dut.lv.phase_ohms", "dut.uk_percent"},
                                error);
        }
        m_spec.name = m_origin;
        return {std::make_shared<const ScenarioSpec>(std::move(m_spec)), {}};
    }

    std::string m_origin;
    ScenarioSpec m_spec;
    // Where each key was last set, and in which order.
    std::map<std::string, std::pair<std::string, std::size_t>, std::less<>> m_where;
    std::size_t m_order = 0;
};

}  // namespace

ScenarioResult ParseScenario(std::string_view bytes, std::string_view origin) {
    return Loader(origin).Run(bytes);
}

ScenarioResult LoadScenarioFile(const std::filesystem::path& file) {
    const auto bytes = plat::ReadFile(file);
    if (!bytes)
        return {nullptr, "scenario " + file.string() + ": " + bytes.error().message};
    return ParseScenario(bytes.value(), file.string());
}

ScenarioResult LoadScenario(std::string_view nameOrFile) {
    if (!PresetText(nameOrFile).empty())
        return ParseScenario("preset=" + std::string(nameOrFile) + "\n", nameOrFile);
    return LoadScenarioFile(std::filesystem::path(std::string(nameOrFile)));
}

}  // namespace sim
