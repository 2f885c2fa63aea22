/*
 * Turns the key=value text of a scenario into a checked Scenario, or into a message with the place
 * and the reason. Keys() is the table of plain keys: an entry parses a value, writes it into the
 * Scenario and tells which device the key belongs to. A Loader gathers the settings of one text
 * with those of its preset in front, applies them in that order, and only then checks scopes,
 * needed keys and the rules between keys, because a later line may still change the device. The
 * first failure ends the load. The functions at the end choose the text, a preset or a file.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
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
using KeyHandler = std::function<std::string(Scenario&, std::string_view)>;

// What a key describes, and so which scenarios may set it.
enum class Scope : uint8_t {
    // Holds whatever the device is. The key dut has this scope itself, since it chooses among the
    // others.
    Any,
    ResistorBox,  // dut=resistor_box
    Transformer,  // dut=transformer
    TapChanger,   // dut=transformer with oltc=on_load or off_circuit
    OnLoad,       // dut=transformer with oltc=on_load: motor and diverter
};

// An entry of the key table. The default constructor is there for the map's operator[], which
// creates an empty entry before it is assigned; the other one lets a handler be assigned alone,
// with the scope Any.
struct Key {
    Key() = default;
    Key(KeyHandler handler, Scope where = Scope::Any) : set(std::move(handler)), scope(where) {}

    KeyHandler set;
    Scope scope = Scope::Any;
};

// The keys a scope needs because no default stands in for them; missing ones stop the load.
struct Needed {
    Scope scope;
    std::string_view chooser;  // the key whose value chose the scope
    std::vector<std::string_view> keys;
};

// CheckNeeded() takes the entries in this order and stops at the first with missing keys. With the
// dut keys complete, oltc=on_load and no other oltc key, the message names the four keys of
// TapChanger; oltc.transition_ohms is reported only once those are there.
const std::vector<Needed>& NeededKeys() {
    static const std::vector<Needed> needed{
        {Scope::Transformer,
         "dut",
         {"dut.rated_va", "dut.uk_percent", "dut.clock", "dut.hv.connection", "dut.hv.rated_v",
          "dut.hv.phase_ohms", "dut.lv.connection", "dut.lv.rated_v", "dut.lv.phase_ohms"}},
        {Scope::TapChanger,
         "oltc",
         {"oltc.positions", "oltc.nominal", "oltc.position", "oltc.step_percent"}},
        {Scope::OnLoad, "oltc", {"oltc.transition_ohms"}},
    };
    return needed;
}

// %g writes at most 13 characters for a double, so 64 are enough for both bounds and the words.
// Large bounds come out short: 1e6 reads 1e+06.
std::string Range(double min, double max) {
    char text[64];
    std::snprintf(text, sizeof text, "a number from %g to %g", min, max);
    return text;
}

// For members of Scenario itself; NumberAt() reaches those further inside. Target and bounds are
// captured by value, because the handler lives on in the static table of Keys(). A refused value
// leaves the scenario as it was.
KeyHandler Number(double Scenario::*target, double min, double max) {
    return [=](Scenario& scenario, std::string_view value) -> std::string {
        const auto number = ParseNumber(value, min, max);
        if (!number)
            return "expected " + Range(min, max);
        scenario.*target = *number;
        return {};
    };
}

// A number somewhere inside the scenario.
template <typename Select>
KeyHandler NumberAt(Select select, double min, double max) {
    return [=](Scenario& scenario, std::string_view value) -> std::string {
        const auto number = ParseNumber(value, min, max);
        if (!number)
            return "expected " + Range(min, max);
        // select must return a reference into the scenario it is given, or the number is lost.
        // Where it refers to an optional, the assignment also marks the value as set.
        select(scenario) = *number;
        return {};
    };
}

// The bounds must fit the type select refers to, as the cast does not check. INT64_MAX for
// sim.seed fits a uint64_t, and the int fields stay within 0 to 99.
template <typename Select>
KeyHandler IntegerAt(Select select, int64_t min, int64_t max) {
    return [=](Scenario& scenario, std::string_view value) -> std::string {
        const auto number = ParseInteger(value, min, max);
        if (!number)
            return "expected a whole number from " + std::to_string(min) + " to " +
                   std::to_string(max);
        select(scenario) =
            static_cast<std::remove_reference_t<decltype(select(scenario))>>(*number);
        return {};
    };
}

// Cuts spaces and tabs at both ends; a text of nothing else gives an empty view. The result points
// into the argument and must not outlive it.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Numbers within [min, max] separated by commas, at least one.
template <typename Select>
KeyHandler NumbersAt(Select select, double min, double max) {
    return [=](Scenario& scenario, std::string_view value) -> std::string {
        std::vector<double> numbers;
        // Takes one item up to the next comma in each turn. The last item has no comma, and
        // substr(0, npos) then takes the whole rest. "1, 2" gives 1 and, with the space trimmed,
        // 2.
        for (std::string_view rest = value;;) {
            const auto comma = rest.find(',');
            const auto number = ParseNumber(Trim(rest.substr(0, comma)), min, max);
            if (!number)
                return "expected " + Range(min, max) + " or several separated by commas";
            numbers.push_back(*number);
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
        // Stored only after every item has passed, so a bad one leaves the list alone. A later
        // setting of the key replaces the whole list and does not add to it.
        select(scenario) = std::move(numbers);
        return {};
    };
}

// Compares the value exactly, capitals included: the loader lowers keys but not values. The list
// for the message grows during the search and is complete just when no word has matched, as in
// "expected one of copper, aluminium".
template <typename Select, typename T, std::size_t N>
KeyHandler Word(Select select, std::array<std::pair<std::string_view, T>, N> words) {
    return [=](Scenario& scenario, std::string_view value) -> std::string {
        std::string all;
        for (const auto& [word, item] : words) {
            if (value == word) {
                select(scenario) = item;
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
// This table and kTapChangerKinds serve both ways: Word() reads a value with them, and Misfit()
// turns the kind back into its word. A kind without an entry could not be chosen and would show as
// an empty word in messages.
constexpr std::array<std::pair<std::string_view, DutKind>, 3> kDutKinds{{
    {"none", DutKind::None},
    {"resistor_box", DutKind::ResistorBox},
    {"transformer", DutKind::Transformer},
}};
constexpr std::array<std::pair<std::string_view, TapChangerKind>, 3> kTapChangerKinds{{
    {"none", TapChangerKind::None},
    {"on_load", TapChangerKind::OnLoad},
    {"off_circuit", TapChangerKind::OffCircuit},
}};
constexpr std::array<std::pair<std::string_view, Material>, 2> kMaterials{{
    {"copper", Material::Copper},
    {"aluminium", Material::Aluminium},
}};

// Hv and Lv share one signature, so that the loop in Keys() can hold either as a function pointer
// and define the keys of both windings once.
WindingParams& Hv(Scenario& s) {
    return s.transformer.hv;
}
WindingParams& Lv(Scenario& s) {
    return s.transformer.lv;
}

// Built on the first call and shared from then on. The names must be in lower case, because the
// loader lowers a line's key before looking it up. The ranges here judge one value alone; what
// several keys must fulfil together is left to Validate().
const std::map<std::string, Key, std::less<>>& Keys() {
    static const std::map<std::string, Key, std::less<>> keys = [] {
        std::map<std::string, Key, std::less<>> k;
        // The bounds are int64_t, so the upper half of the range of the uint64_t seed cannot be
        // given.
        k["sim.seed"] = IntegerAt([](Scenario& s) -> uint64_t& { return s.seed; }, 0, INT64_MAX);
        k["sim.noise"] =
            Word([](Scenario& s) -> NoiseProfile& { return s.noise; },
                 std::array<std::pair<std::string_view, NoiseProfile>, 2>{
                     {{"realistic", NoiseProfile::Realistic}, {"ideal", NoiseProfile::Ideal}}});
        k["sim.pacing"] = Word([](Scenario& s) -> Pacing& { return s.pacing; },
                               std::array<std::pair<std::string_view, Pacing>, 2>{
                                   {{"program", Pacing::Program}, {"free", Pacing::Free}}});
        k["instrument.revision"] = IntegerAt([](Scenario& s) -> int& { return s.revision; }, 0, 31);
        for (std::size_t c = 0; c < 4; ++c) {
            // The handler outlives the loop, so it needs its own copy of c; a reference would
            // dangle. The keys end in 0 to 3, the index into converterGainErrors.
            k["instrument.gain_error." + std::to_string(c)] = NumberAt(
                [c](Scenario& s) -> double& { return s.converterGainErrors[c]; }, -0.1, 0.1);
        }
        k["instrument.ac.dc_offset"] = Number(&Scenario::acOffsetVolts, -50.0, 50.0);
        k["thermal.ambient_c"] = Number(&Scenario::ambientCelsius, -50.0, 100.0);
        // Unset, the windings and the oil start at the room's temperature.
        const auto startWinding = [](Scenario& s) -> std::optional<double>& {
            return s.transformer.thermal.startWindingCelsius;
        };
        const auto startOil = [](Scenario& s) -> std::optional<double>& {
            return s.transformer.thermal.startOilCelsius;
        };
        k["thermal.winding_c"] = {NumberAt(startWinding, -50.0, 200.0), Scope::Transformer};
        k["thermal.oil_c"] = {NumberAt(startOil, -50.0, 200.0), Scope::Transformer};
        // How fast the windings follow their oil and the oil its losses: a short test asks for
        // a small transformer's oil, one that settles within hours.
        k["thermal.winding_tau_s"] = {
            NumberAt([](Scenario& s) -> double& { return s.transformer.thermal.windingTauSeconds; },
                     10.0, 1e6),
            Scope::Transformer};
        k["thermal.oil_tau_s"] = {
            NumberAt([](Scenario& s) -> double& { return s.transformer.thermal.oilTauSeconds; },
                     10.0, 1e6),
            Scope::Transformer};
        // The heating supply of a temperature-rise test, switched on from the start.
        k["thermal.heating_kw"] = {[](Scenario& s, std::string_view value) -> std::string {
                                       constexpr double kMaxKilowatts = 100000.0;
                                       const auto kilowatts =
                                           ParseNumber(value, 0.0, kMaxKilowatts);
                                       if (!kilowatts)
                                           return "expected " + Range(0.0, kMaxKilowatts);
                                       // The key is in kilowatts, the model in watts: 2.5 is
                                       // stored as 2500. This conversion is why the key has a
                                       // handler of its own instead of NumberAt().
                                       s.transformer.thermal.heatingWatts = *kilowatts * 1000.0;
                                       return {};
                                   },
                                   Scope::Transformer};

        k["dut"] = Word([](Scenario& s) -> DutKind& { return s.dut; }, kDutKinds);
        k["dut.r1"] = {NumberAt([](Scenario& s) -> double& { return s.resistorBox.r1; }, 1e-6, 1e6),
                       Scope::ResistorBox};
        k["dut.r2"] = {NumberAt([](Scenario& s) -> double& { return s.resistorBox.r2; }, 1e-6, 1e6),
                       Scope::ResistorBox};
        k["dut.r3"] = {NumberAt([](Scenario& s) -> double& { return s.resistorBox.r3; }, 1e-6, 1e6),
                       Scope::ResistorBox};
        k["dut.jumper"] = {
            NumberAt([](Scenario& s) -> double& { return s.resistorBox.jumper; }, 1e-6, 1.0),
            Scope::ResistorBox};
        k["dut.rated_va"] = {
            NumberAt([](Scenario& s) -> double& { return s.transformer.ratedVa; }, 1.0, 2e9),
            Scope::Transformer};
        k["dut.rated_hz"] = {
            NumberAt([](Scenario& s) -> double& { return s.transformer.ratedHz; }, 10.0, 1000.0),
            Scope::Transformer};
        k["dut.uk_percent"] = {
            NumberAt([](Scenario& s) -> double& { return s.transformer.ukPercent; }, 0.1, 50.0),
            Scope::Transformer};
        k["dut.clock"] = {IntegerAt([](Scenario& s) -> int& { return s.transformer.clock; }, 0, 11),
                          Scope::Transformer};
        k["dut.ref_c"] = {
            NumberAt([](Scenario& s) -> double& { return s.transformer.refCelsius; }, -50.0, 200.0),
            Scope::Transformer};
        // The names are std::string so that they can be joined with +. The list lives only as long
        // as the loop, hence each handler keeps a copy w of the function pointer. The two passes
        // define dut.hv.connection, dut.lv.connection and so on.
        for (const auto& [side, winding] :
             {std::pair{std::string("hv"), &Hv}, std::pair{std::string("lv"), &Lv}}) {
            const std::string p = "dut." + side + ".";
            k[p + "connection"] = {
                Word([w = winding](Scenario& s) -> Connection& { return w(s).connection; },
                     kConnections),
                Scope::Transformer};
            k[p + "rated_v"] = {
                NumberAt([w = winding](Scenario& s) -> double& { return w(s).ratedVolts; }, 1.0,
                         2e6),
                Scope::Transformer};
            k[p + "phase_ohms"] = {
                NumberAt([w = winding](Scenario& s) -> double& { return w(s).phaseOhms; }, 1e-6,
                         1e5),
                Scope::Transformer};
            k[p + "material"] = {
                Word([w = winding](Scenario& s) -> Material& { return w(s).material; }, kMaterials),
                Scope::Transformer};
        }

        k["core.i0_percent"] = {
            NumberAt([](Scenario& s) -> double& { return s.transformer.core.i0Percent; }, 1e-3,
                     20.0),
            Scope::Transformer};
        k["core.outer_limb_factor"] = {
            NumberAt([](Scenario& s) -> double& { return s.transformer.core.outerLimbFactor; }, 1.0,
                     10.0),
            Scope::Transformer};
        k["core.zero_seq_factor"] = {
            NumberAt([](Scenario& s) -> double& { return s.transformer.core.zeroSeqFactor; }, 1.0,
                     1000.0),
            Scope::Transformer};
        // Unlike the core keys above, the knee and the remanence go to scenario.saturation;
        // MakeDevice() copies them into the transformer's core.
        k["core.knee"] = {
            NumberAt([](Scenario& s) -> double& { return s.saturation.kneeRatio; }, 1.0, 3.0),
            Scope::Transformer};
        k["core.remanence"] = {
            NumberAt([](Scenario& s) -> double& { return s.saturation.remanence; }, -1.0, 1.0),
            Scope::Transformer};

        // The scope is Transformer, not TapChanger: this key decides whether the TapChanger keys
        // apply, so it must be allowed while the kind is none, as in oltc=none.
        k["oltc"] = {Word([](Scenario& s) -> TapChangerKind& { return s.tapChanger.kind; },
                          kTapChangerKinds),
                     Scope::Transformer};
        // Positions count from 1. Whether the nominal and the set position lie within this number
        // cannot be tested here, as the keys may come in any order; Validate() does it.
        k["oltc.positions"] = {
            IntegerAt([](Scenario& s) -> int& { return s.transformer.tap.positions; }, 1, 99),
            Scope::TapChanger};
        k["oltc.nominal"] = {
            IntegerAt([](Scenario& s) -> int& { return s.transformer.tap.nominal; }, 1, 99),
            Scope::TapChanger};
        k["oltc.position"] = {
            IntegerAt([](Scenario& s) -> int& { return s.tapChanger.position; }, 1, 99),
            Scope::TapChanger};
        k["oltc.step_percent"] = {
            NumberAt([](Scenario& s) -> double& { return s.transformer.tap.stepPercent; }, 0.0,
                     20.0),
            Scope::TapChanger};
        k["oltc.ohms_per_step"] = {
            NumberAt([](Scenario& s) -> double& { return s.transformer.tap.ohmsPerStep; }, 0.0,
                     1e3),
            Scope::TapChanger};
        k["oltc.tap_volts"] = {
            NumbersAt(
                [](Scenario& s) -> std::vector<double>& { return s.transformer.tap.positionVolts; },
                1e-6, 2e6),
            Scope::TapChanger};
        k["oltc.winding"] = {
            Word([](Scenario& s) -> RegulatedWinding& { return s.transformer.tap.winding; },
                 std::array<std::pair<std::string_view, RegulatedWinding>, 2>{
                     {{"hv", RegulatedWinding::Hv}, {"lv", RegulatedWinding::Lv}}}),
            Scope::TapChanger};
        k["oltc.transition_ohms"] = {
            NumberAt([](Scenario& s) -> double& { return s.tapChanger.transitionOhms; }, 0.0, 1e3),
            Scope::OnLoad};
        k["oltc.motor_delay_s"] = {
            NumberAt([](Scenario& s) -> double& { return s.tapChanger.motorDelaySeconds; }, 0.0,
                     60.0),
            Scope::OnLoad};
        k["oltc.interruption_ms"] = {
            NumberAt([](Scenario& s) -> double& { return s.tapChanger.interruptionMs; }, 0.0,
                     1000.0),
            Scope::OnLoad};

        k["fixture"] = Word([](Scenario& s) -> FixtureKind& { return s.fixture; },
                            std::array<std::pair<std::string_view, FixtureKind>, 7>{
                                {{"standard", FixtureKind::Standard},
                                 {"classic", FixtureKind::Classic},
                                 {"classic.fast", FixtureKind::ClassicFast},
                                 {"lv_short", FixtureKind::LvShort},
                                 {"open", FixtureKind::Open},
                                 {"cal_voltage", FixtureKind::CalVoltage},
                                 {"cal_current", FixtureKind::CalCurrent}}});
        k["fixture.lv_short.neutral"] =
            Word([](Scenario& s) -> bool& { return s.lvShortNeutral; },
                 std::array<std::pair<std::string_view, bool>, 2>{{{"0", false}, {"1", true}}});
        return k;
    }();
    return keys;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    // tolower is defined for the values of an unsigned char only, so a negative char must not
    // reach it directly.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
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
            // Keeps the first offending line only. The caller must pass badLine as 0, or nothing
            // is recorded.
            if (nonAscii && badLine == 0)
                badLine = number;
            lines.push_back({number, std::move(current)});
            // A string that was moved from has unspecified contents, so it is cleared before the
            // next line fills it.
            current.clear();
            nonAscii = false;
            ++number;
            // Skips the LF of a CR LF pair. It would otherwise end a second, empty line and shift
            // the numbers of all lines after it.
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
            continue;
        }
        // Control characters other than the tab and 0x7F are refused as well. The cast below is
        // exact for what passes; if anything did not, the caller fails on badLine and uses none of
        // the lines.
        if (c > 0x7E || (c < 0x20 && c != L'\t'))
            nonAscii = true;
        current.push_back(static_cast<char>(c));
    }
    if (badLine != 0)
        error = "a character outside plain ASCII";
    return lines;
}

// The value of a key=value line without a trailing "# comment".
std::string_view WithoutComment(std::string_view value) {
    // Without a '#', find() gives npos and substr() keeps everything. There is no quoting, so a
    // value cannot contain a '#' itself.
    return Trim(value.substr(0, value.find('#')));
}

std::string PresetList() {
    std::string list;
    for (std::string_view name : PresetNames())
        list += (list.empty() ? "" : ", ") + std::string(name);
    return list;
}

// The way back from Word(): finds the word for an item, or an empty view if the table has none.
template <typename T, std::size_t N>
std::string_view WordOf(const std::array<std::pair<std::string_view, T>, N>& words, T item) {
    for (const auto& [word, value] : words) {
        if (value == item)
            return word;
    }
    return {};
}

// "'a'", "'a' and 'b'", "'a', 'b' and 'c'".
std::string QuotedList(const std::vector<std::string_view>& items) {
    std::string list;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            list += i + 1 == items.size() ? " and " : ", ";
        list += "'" + std::string(items[i]) + "'";
    }
    return list;
}

// Decides how strictly a setting is judged. A file may neither repeat a key nor set one of another
// device; for a preset's settings neither is checked, since the file may override them or replace
// their device.
enum class Origin : uint8_t { File, Preset };

struct Setting {
    std::string key;
    std::string value;
    int line = 0;  // from 1 in the file, or in the preset's text
    Origin origin = Origin::File;
};

// Holds the state of one load, so an object is good for a single Run(): Validate() moves m_params
// out, and the records of lines and order are never reset.
class Loader {
public:
    explicit Loader(std::string_view origin) : m_origin(origin) {}

    // The order of the steps matters. Scopes and needed keys depend on the final dut and oltc,
    // known only when all settings are applied, and Validate() comes when the needed keys are
    // known to be there. A failure on the way may leave m_params half filled, but only Validate()
    // hands it out.
    ScenarioResult Run(std::string_view bytes) {
        std::vector<Setting> settings;
        if (auto failure = Read(bytes, settings))
            return *failure;
        for (const Setting& setting : settings) {
            if (std::string reason = Apply(setting); !reason.empty())
                return Fail(WhereOf(setting), reason);
        }
        if (auto failure = CheckScopes(settings))
            return *failure;
        if (auto failure = CheckNeeded())
            return *failure;
        return Validate();
    }

private:
    // The file's settings behind those of its preset: the preset comes first wherever its line
    // stands, so that the file's own lines override it.
    std::optional<ScenarioResult> Read(std::string_view bytes, std::vector<Setting>& settings) {
        return ReadText(bytes, Origin::File, 0, settings);
    }

    // A preset is a scenario file of its own, comments and a preset of its own included; the
    // chain of presets is short.
    static constexpr int kMaxPresetDepth = 4;

    std::optional<ScenarioResult> ReadText(std::string_view bytes, Origin origin, int depth,
                                           std::vector<Setting>& settings) {
        // Without the byte order mark of UTF-16, each byte becomes one character, so that a byte
        // outside ASCII gets as far as SplitLines() and is reported with its line.
        const std::wstring text = plat::HasUtf16LeBom(bytes)
                                      ? plat::DecodeUtf16Le(bytes)
                                      : plat::Decode(plat::Codec::Latin1, bytes);
        std::string error;
        int badLine = 0;
        const std::vector<Line> lines = SplitLines(text, error, badLine);
        const auto where = [&](int line) {
            return origin == Origin::File ? Where(m_origin, line)
                                          : Where("preset " + m_preset, line);
        };
        if (badLine != 0)
            return Fail(where(badLine), error);
        std::optional<Setting> preset;
        for (const Line& line : lines) {
            const std::string_view content = Trim(line.text);
            if (content.empty() || content.front() == '#')
                continue;
            // The first equals sign divides key from value, and a later one belongs to the value.
            // As the line is trimmed, a sign at position 0 is the only way to have no key.
            const auto equals = content.find('=');
            if (equals == std::string_view::npos || equals == 0)
                return Fail(where(line.number),
                            "'" + std::string(content) + "' is not a key=value line");
            // "DUT = none # bench" becomes the key dut with the value none.
            Setting setting{Lower(Trim(content.substr(0, equals))),
                            std::string(WithoutComment(content.substr(equals + 1))), line.number,
                            origin};
            if (setting.key == "preset") {
                // Tested here for presets as well as for the file, because a preset line never
                // reaches Apply(), which looks for the other repeated keys.
                if (preset)
                    return Fail(WhereOf(setting), Twice("preset", {}, preset->line, setting.line));
                preset = std::move(setting);
            } else {
                settings.push_back(std::move(setting));
            }
        }
        if (!preset)
            return std::nullopt;
        const std::string_view presetText = PresetText(preset->value);
        if (presetText.empty())
            return Fail(WhereOf(*preset), "key 'preset': no preset named '" + preset->value +
                                              "'; the presets are " + PresetList());
        // The file has depth 0 and its preset depth 1, so a text at depth 4 may not name a further
        // one. The limit also ends a preset that leads back to itself, which would otherwise
        // recurse without end.
        if (depth >= kMaxPresetDepth)
            return Fail(WhereOf(*preset), "key 'preset': presets within presets go deeper than " +
                                              std::to_string(kMaxPresetDepth));
        // Only the preset named by the file is kept. It is set before the recursion, because
        // errors in the preset's text are reported under this name.
        if (depth == 0)
            m_preset = preset->value;
        std::vector<Setting> fromPreset;
        if (auto failure = ReadText(presetText, Origin::Preset, depth + 1, fromPreset))
            return failure;
        // fromPreset already has the settings of its own preset in front, so the innermost come
        // first and the file's last. With dut.r1=1 in the preset and dut.r1=2 in the file, Apply()
        // writes 1 and then 2, and 2 stays.
        settings.insert(settings.begin(), fromPreset.begin(), fromPreset.end());
        return std::nullopt;
    }

    // A key of another device is a mistake in the file; the preset's keys for the device the
    // file replaced simply drop out.
    std::optional<ScenarioResult> CheckScopes(const std::vector<Setting>& settings) const {
        for (const Setting& setting : settings) {
            const auto key = Keys().find(setting.key);
            // Keys of switches are not in the table and have no scope, so they pass here with any
            // device.
            if (setting.origin != Origin::File || key == Keys().end())
                continue;
            if (auto chosen = Misfit(key->second.scope))
                return Fail(WhereOf(setting),
                            "key '" + setting.key + "' does not apply to " + *chosen);
        }
        return std::nullopt;
    }

    // Names every key the chosen device needs and nobody set, at the line that chose it.
    std::optional<ScenarioResult> CheckNeeded() const {
        for (const Needed& needed : NeededKeys()) {
            if (Misfit(needed.scope))
                continue;
            std::vector<std::string_view> missing;
            for (std::string_view key : needed.keys) {
                // Settings of a preset count too, since m_where records both origins.
                if (!m_where.contains(key))
                    missing.push_back(key);
            }
            if (missing.empty())
                continue;
            // The lookup must succeed. It does as long as the defaults of Scenario choose no scope
            // that needs keys, so that the device or tap changer found here stems from a dut or
            // oltc line.
            const KeySet& chooser = m_where.find(needed.chooser)->second;
            const bool one = missing.size() == 1;
            return Fail(chooser.text, std::string(needed.chooser) + "=" + chooser.value +
                                          (one ? " needs key " : " needs keys ") +
                                          QuotedList(missing) +
                                          (one ? ", which is missing" : ", which are missing"));
        }
        return std::nullopt;
    }

    // Where a key was last set: as text for messages, its value there, and in which order.
    struct KeySet {
        std::string text;
        std::string value;
        // Counts from 1 over the whole load, so the 0 with which FailLast() starts lies below
        // every recorded setting.
        std::size_t order = 0;
    };

    static std::string Where(std::string_view origin, int line) {
        return std::string(origin) + ", line " + std::to_string(line);
    }
    std::string WhereOf(const Setting& setting) const {
        return setting.origin == Origin::File ? Where(m_origin, setting.line)
                                              : Where("preset " + m_preset, setting.line);
    }
    // A failed result has no scenario and a message; the good one from Validate() has a scenario
    // and an empty message.
    static ScenarioResult Fail(const std::string& where, const std::string& reason) {
        return {nullptr, where + ": " + reason};
    }
    static std::string Twice(const std::string& key, const std::string& subject, int first,
                             int second) {
        return "key '" + key + "'" + (subject.empty() ? "" : " for " + subject) +
               " is set twice, on lines " + std::to_string(first) + " and " +
               std::to_string(second);
    }

    // The reason the value is refused, else an empty text.
    std::string Apply(const Setting& setting) {
        std::string subject;
        std::string reason;
        const auto& keys = Keys();
        // Plain keys write into m_params at once. A key with one of the three prefixes is a switch
        // request instead: it is parsed now, so that mistakes stop the load, but takes effect only
        // when BuildHardware() applies it.
        if (const auto found = keys.find(setting.key); found != keys.end()) {
            reason = found->second.set(m_params, setting.value);
        } else if (setting.key.starts_with("probe.") || setting.key.starts_with("node.") ||
                   setting.key.starts_with("fault.")) {
            std::string error;
            auto request = ControlPanel::Parse(setting.key, setting.value, error);
            if (!request)
                return "key '" + setting.key + "': " + error;
            // Copied before the request is moved away, as the test for a second line below still
            // needs it.
            subject = request->subject;
            // Requests add up instead of replacing each other: if preset and file switch the same
            // subject, both stay and the file's is applied later.
            m_params.switches.push_back(std::move(*request));
        } else {
            return "key '" + setting.key + "': unknown key";
        }
        if (!reason.empty())
            return "key '" + setting.key + "': " + reason;
        // Only lines of the file are compared with each other, so that a file may override its
        // preset. The line feed keeps key and subject apart, as no key taken from a line can
        // contain one. emplace() keeps the older entry, which gives the message both line numbers.
        if (setting.origin == Origin::File) {
            const auto [line, fresh] =
                m_fileLines.emplace(setting.key + "\n" + subject, setting.line);
            if (!fresh)
                return Twice(setting.key, subject, line->second, setting.line);
        }
        // Replaces the record of an earlier setting, so that messages point to the line whose
        // value counts.
        m_where[setting.key] = {WhereOf(setting), setting.value, ++m_order};
        return {};
    }

    // What the scenario chose that a key of this scope does not describe ("dut=resistor_box"),
    // or nothing when it applies.
    std::optional<std::string> Misfit(Scope scope) const {
        if (scope == Scope::Any)
            return std::nullopt;
        // All scopes left except ResistorBox need a transformer. The device is tested before the
        // tap changer, so with dut=none the key oltc.step_percent is refused for dut=none and not
        // for its oltc.
        const DutKind device =
            scope == Scope::ResistorBox ? DutKind::ResistorBox : DutKind::Transformer;
        if (m_params.dut != device)
            return "dut=" + std::string(WordOf(kDutKinds, m_params.dut));
        // With oltc=off_circuit the key oltc.step_percent fits, while oltc.motor_delay_s has the
        // scope OnLoad and gives "oltc=off_circuit".
        const TapChangerKind changer = m_params.tapChanger.kind;
        if ((scope == Scope::TapChanger && changer == TapChangerKind::None) ||
            (scope == Scope::OnLoad && changer != TapChangerKind::OnLoad))
            return "oltc=" + std::string(WordOf(kTapChangerKinds, changer));
        return std::nullopt;
    }

    // Of keys checked together, the one set last, with where: the line that made them clash.
    ScenarioResult FailLast(std::initializer_list<std::string_view> keys,
                            const std::string& reason) const {
        std::string_view last = *keys.begin();
        std::size_t lastOrder = 0;
        for (std::string_view key : keys) {
            // If the preset sets oltc.nominal=9 and the file oltc.positions=5, the latter has the
            // higher order and the message points to the file's line. If none of the keys was set,
            // the first one is named, with the origin but no line.
            const auto found = m_where.find(key);
            if (found != m_where.end() && found->second.order >= lastOrder) {
                last = key;
                lastOrder = found->second.order;
            }
        }
        const auto found = m_where.find(last);
        return Fail(found != m_where.end() ? found->second.text : m_origin,
                    "key '" + std::string(last) + "': " + reason);
    }

    // Checks the rules that span several keys, which so far concern only transformers, and settles
    // the tap values that follow from oltc=none.
    ScenarioResult Validate() {
        if (m_params.dut == DutKind::Transformer) {
            TapParams& tap = m_params.transformer.tap;
            // A preset may have set up a tap changer that the file turned off with oltc=none; its
            // values are in m_params by now. They go back to the defaults before the nominal
            // position is compared and copied below.
            if (m_params.tapChanger.kind == TapChangerKind::None)
                tap = TapParams{};
            if (tap.nominal > tap.positions)
                return FailLast(
                    {"oltc.nominal", "oltc.positions"},
                    "nominal position beyond the " + std::to_string(tap.positions) + " positions");
            // Without a tap changer the position follows the nominal one, whatever oltc.position a
            // preset has set, and MakeDevice() puts the transformer there.
            if (m_params.tapChanger.kind == TapChangerKind::None)
                m_params.tapChanger.position = tap.nominal;
            // The last position is included: of 17 positions, 17 passes and 18 is refused. The
            // range of the key already rules out 0.
            if (m_params.tapChanger.position > tap.positions)
                return FailLast(
                    {"oltc.position", "oltc.positions"},
                    "position beyond the " + std::to_string(tap.positions) + " positions");
            std::string error;
            // This transformer is dropped at once; what counts is whether Create() accepts the
            // values, and its reason if not. The reason goes to whichever of the listed keys was
            // set last. MakeDevice() builds a new one for each circuit.
            if (!TransformerModel::Create(m_params.transformer, error))
                return FailLast(
                    {"dut.clock", "dut.hv.connection", "dut.lv.connection", "dut.rated_va",
                     "dut.hv.rated_v", "dut.lv.rated_v", "dut.hv.phase_ohms", "dut.lv.phase_ohms",
                     "dut.uk_percent", "oltc.step_percent", "oltc.ohms_per_step", "oltc.winding",
                     "oltc.tap_volts"},
                    error);
        }
        m_params.name = m_origin;
        // Moves the scenario out and makes it const, so that all holders of the pointer can share
        // it unchanged.
        return {std::make_shared<const Scenario>(std::move(m_params)), {}};
    }

    // Starts the messages about lines of the file and becomes the name of the scenario.
    std::string m_origin;
    // Empty as long as the file has named no preset.
    std::string m_preset;
    Scenario m_params;
    // One entry per key, from preset or file. std::less<> allows lookups by string_view, as
    // CheckNeeded() and FailLast() do them.
    std::map<std::string, KeySet, std::less<>> m_where;
    std::size_t m_order = 0;
    // The line of the file that set each key (with the relay or terminal of a switch that
    // names one), so that a second line for it is caught.
    std::map<std::string, int> m_fileLines;
};

}  // namespace

// origin only serves as a name, for messages and for the scenario; no file is opened under it.
ScenarioResult ParseScenario(std::string_view bytes, std::string_view origin) {
    return Loader(origin).Run(bytes);
}

ScenarioResult LoadScenarioFile(const std::filesystem::path& file) {
    const auto bytes = plat::ReadFile(file);
    if (!bytes)
        return {nullptr, "scenario " + file.string() + ": " + bytes.error().message};
    return ParseScenario(bytes.value(), file.string());
}

// Presets go before files: a file called just like a preset is reached only by another spelling of
// its path, such as one with its directory in front.
ScenarioResult LoadScenario(std::string_view nameOrFile) {
    // Loads the preset as if a file held this single line, so that both take the same way through
    // Loader. The settings then have the origin Preset, so scopes and repeated keys are not
    // checked.
    if (!PresetText(nameOrFile).empty())
        return ParseScenario("preset=" + std::string(nameOrFile) + "\n", nameOrFile);
    const std::filesystem::path file{std::string(nameOrFile)};
    // Read here only to recognise a missing file, where the user may have mistyped a preset and is
    // shown their names. All other cases, errors included, go to LoadScenarioFile(), which reads
    // the file again.
    const auto bytes = plat::ReadFile(file);
    if (!bytes && bytes.error().code == ENOENT)
        return {nullptr, "scenario " + file.string() + ": " + bytes.error().message +
                             "; nor is it one of the presets " + PresetList()};
    return LoadScenarioFile(file);
}

}  // namespace sim
