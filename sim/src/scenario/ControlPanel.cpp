/*
 * Turns name=value text into changes of the simulated hardware, in two stages. Parsing checks the
 * name and value and yields a request holding a deferred action, without touching the hardware;
 * applying runs that action, which can still be refused by the hardware's state or equipment. Both
 * stages report trouble as text. In an action's result an empty string means success, whereas
 * Apply itself returns no value on success and a message otherwise.
 */
#include "sim/ControlPanel.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/Hardware.h"
#include "sim/src/circuit/Terminal.h"
#include "sim/src/scenario/ValueText.h"

namespace sim {
namespace {

using Action = std::function<std::string(Hardware&)>;

// Acts and never fails.
template <typename F>
Action Always(F f) {
    // The callable is captured by copy because the action outlives this call. The empty string it
    // returns is what Apply takes for success.
    return [f](Hardware& hardware) {
        f(hardware);
        return std::string();
    };
}

// One of two words to a flag.
std::optional<bool> Choice(std::string_view value, std::string_view yes, std::string_view no) {
    if (value == yes)
        return true;
    if (value == no)
        return false;
    return std::nullopt;
}

// A temperature, or "unplugged".
std::optional<std::optional<double>> ProbeValue(std::string_view value) {
    // Two levels of optional keep two answers apart: an empty outer one means the text is invalid,
    // while an empty inner one is the valid request to remove the probe.
    if (value == "unplugged")
        return std::optional<double>();
    if (auto celsius = ParseNumber(value, -50.0, 300.0))
        return std::optional<double>(*celsius);
    return std::nullopt;
}

// A probe placed on the device under test reads the temperature of its position there.
constexpr std::array<std::pair<std::string_view, ProbePosition>, kProbePositionCount> kPlaces{{
    {"ambient", ProbePosition::Ambient},
    {"oil", ProbePosition::Oil},
    {"rad_top", ProbePosition::RadiatorTop},
    {"rad_bottom", ProbePosition::RadiatorBottom},
    {"winding", ProbePosition::Winding},
    {"core", ProbePosition::Core},
    {"others", ProbePosition::Others},
}};

std::optional<ProbePosition> PlacedAt(std::string_view value) {
    // Words must match exactly, including case. No match is not yet an error for the callers,
    // which go on to try the value as a temperature or "unplugged".
    for (const auto& [word, position] : kPlaces) {
        if (value == word)
            return position;
    }
    return std::nullopt;
}

constexpr std::string_view kProbeValues =
    "degrees Celsius from -50 to 300, unplugged, or a place (ambient, oil, rad_top, rad_bottom, "
    "winding, core, others)";

// "<prefix><index>" with the index in [0, count); the index, else nothing.
std::optional<std::size_t> IndexAfter(std::string_view name, std::string_view prefix,
                                      std::size_t count) {
    if (!name.starts_with(prefix))
        return std::nullopt;
    // With prefix "node." and count 4, "node.3" gives 3, while "node.4" gives nothing because the
    // upper bound is count - 1.
    const auto index = ParseInteger(name.substr(prefix.size()), 0, static_cast<int64_t>(count) - 1);
    if (!index)
        return std::nullopt;
    return static_cast<std::size_t>(*index);
}

// An on/off fault switch.
struct FlagSwitch {
    std::string_view name;
    // The setter as a member pointer, so that one loop in ParseAction serves the whole table and a
    // further on/off switch needs just another row.
    void (Hardware::*set)(bool);
};
constexpr std::array kFlagSwitches{
    FlagSwitch{"fault.supply_fail", &Hardware::SetSupplyFail},
    FlagSwitch{"fault.supply_fault", &Hardware::SetSupplyFault},
    FlagSwitch{"fault.overtemp", &Hardware::SetOvertemp},
    FlagSwitch{"fault.watchdog", &Hardware::SetWatchdogFault},
    FlagSwitch{"port_fail", &Hardware::SetPortFail},
};

constexpr std::string_view kNoCables = "the hardware has no test cables";

// A terminal by its name, "H0" to "X3", as its index.
std::optional<std::size_t> TerminalIndex(std::string_view name) {
    // The index is the position in kTerminalNames, and the hardware calls below take it as it is,
    // so the order of that table matters.
    for (std::size_t t = 0; t < kTerminalNames.size(); ++t) {
        if (name == kTerminalNames[t])
            return t;
    }
    return std::nullopt;
}

// "T1:T2,T3:T4,...": pairs of terminal names; nothing when a part is not such a pair.
std::optional<std::vector<std::pair<std::size_t, std::size_t>>> TerminalPairs(
    std::string_view value) {
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    // An empty text would give an empty list, which means no swaps. ParseAction therefore turns an
    // empty value away before calling, leaving "off" as the way to ask for that.
    while (!value.empty()) {
        const auto comma = value.find(',');
        // Without a comma the position is npos, and substr then takes the whole rest as the last
        // pair.
        const std::string_view pair = value.substr(0, comma);
        const auto colon = pair.find(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        const auto a = TerminalIndex(pair.substr(0, colon));
        const auto b = TerminalIndex(pair.substr(colon + 1));
        if (!a || !b)
            return std::nullopt;
        pairs.emplace_back(*a, *b);
        value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
        // A comma must be followed by another pair. Without this check "H0:X3," would end the loop
        // as if the trailing comma were not there.
        if (comma != std::string_view::npos && value.empty())
            return std::nullopt;
    }
    return pairs;
}

// Why the tap changer did not take a command, or an empty text when it did.
std::string RefusalText(TapAnswer answer) {
    // Taken leaves the switch and reaches the empty text at the end, which counts as success.
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a new answer.
    switch (answer) {
        case TapAnswer::Taken:
            break;
        case TapAnswer::NoChanger:
            return "the device under test has no tap changer";
        case TapAnswer::NoSuchPosition:
            return "the tap changer has no such position";
        case TapAnswer::CurrentFlows:
            return "current flows into the windings, and an off-circuit tap changer turns only "
                   "without current";
    }
    return {};
}

// The command to a tap position 1 to 99.
std::optional<Action> TapPosition(std::string_view value) {
    // The range check here is independent of the device. Whether its changer has the position is
    // decided when the action runs, and comes back through RefusalText.
    const auto position = ParseInteger(value, 1, 99);
    if (!position)
        return std::nullopt;
    return Action(
        [p = static_cast<int>(*position)](Hardware& h) { return RefusalText(h.CommandTapTo(p)); });
}

// The scenario file's names of switches, beside the panel's own short ones: a setting copied
// from a scenario file works on the panel as it stands.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kScenarioNames{{
    {"thermal.heating_kw", "heating_kw"},
    {"thermal.ambient_c", "ambient_c"},
    {"instrument.ac.dc_offset", "fault.ac_offset"},
}};

// `subject` gets the relay or terminal of a switch whose value names one.
std::optional<Action> ParseAction(std::string_view name, std::string_view value,
                                  std::string& expected, std::string& subject) {
    // Each branch sets the expected text before it judges the value. Parse relies on this: a
    // failure with that text set is a bad value, and a failure without it is an unknown switch. A
    // new branch must keep this order.
    if (name == "interlock") {
        expected = "open or closed";
        // The first word given to Choice becomes true, so "open" passes true to SetInterlockOpen
        // and "closed" passes false.
        if (auto open = Choice(value, "open", "closed"))
            return Always([o = *open](Hardware& h) { h.SetInterlockOpen(o); });
        return std::nullopt;
    }
    if (name == "tap") {
        expected = "up, down or a position";
        // The two words are relative steps, +1 and -1; other values are tried as an absolute
        // position.
        if (value == "up" || value == "down") {
            return Action([step = value == "up" ? 1 : -1](Hardware& h) {
                return RefusalText(h.CommandTap(step));
            });
        }
        return TapPosition(value);
    }
    if (name == "oltc.position") {
        expected = "a position";
        return TapPosition(value);
    }
    if (name == "heating_kw") {
        expected = "kilowatts from 0 to 100000";
        if (auto kilowatts = ParseNumber(value, 0.0, 100000.0))
            return Always([k = *kilowatts](Hardware& h) { h.SetHeating(k); });
        return std::nullopt;
    }
    if (name == "fixture") {
        expected = "a fixture name";
        if (value.empty())
            return std::nullopt;
        // The name is copied into the action because the view refers to the caller's text, which
        // may be gone when the action runs.
        return Action([f = std::string(value)](Hardware& h) {
            return h.SetFixture(f) ? std::string() : "no fixture '" + f + "'";
        });
    }
    if (name == "emergency") {
        expected = "pressed or released";
        if (auto pressed = Choice(value, "pressed", "released"))
            return Always([p = *pressed](Hardware& h) { h.SetEmergency(p); });
        return std::nullopt;
    }
    if (name == "lv_short") {
        expected = "on or off";
        if (auto on = Choice(value, "on", "off")) {
            // Switching the bars depends on the fixture in place at that moment, so the refusal
            // comes from the action and not from parsing.
            return Action([o = *on](Hardware& h) {
                return h.SetLvShort(o) ? std::string()
                                       : std::string("the fixture has no LV short bars");
            });
        }
        return std::nullopt;
    }
    // The table's names are compared whole, so their order among themselves and against the other
    // branches does not matter.
    for (const FlagSwitch& flag : kFlagSwitches) {
        if (name == flag.name) {
            expected = "on or off";
            if (auto on = Choice(value, "on", "off"))
                return Always([set = flag.set, o = *on](Hardware& h) { (h.*set)(o); });
            return std::nullopt;
        }
    }
    if (name == "fault.ovp") {
        expected = "pulse, sustained, recurring or off";
        constexpr std::array<std::pair<std::string_view, OvpFault>, 4> kKinds{
            {{"pulse", OvpFault::Pulse},
             {"sustained", OvpFault::Sustained},
             {"recurring", OvpFault::Recurring},
             {"off", OvpFault::Off}}};
        for (const auto& [word, fault] : kKinds) {
            if (value == word)
                return Always([f = fault](Hardware& h) { h.SetOvpFault(f); });
        }
        return std::nullopt;
    }
    if (name == "fault.adc_link") {
        expected = "all, ch0 to ch3 or off";
        // The optional separates "off", a valid mask of 0, from a value that was not understood.
        // As bit c stands for channel c, "ch2" gives 0x04 and "all" gives 0x0F.
        std::optional<uint8_t> mask;
        if (value == "all")
            mask = 0x0F;
        else if (value == "off")
            mask = 0;
        else if (auto channel = IndexAfter(value, "ch", 4))
            mask = static_cast<uint8_t>(1u << *channel);
        if (mask)
            return Always([m = *mask](Hardware& h) { h.SetAdcLinkFault(m); });
        return std::nullopt;
    }
    if (name == "fault.stuck_relay") {
        expected = "R:open, R:closed or R:off with relay R 0 to 39";
        const auto colon = value.find(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        // The relay number and the state are checked together below, so a wrong half refuses the
        // whole value before the subject is set.
        const auto relay = ParseInteger(value.substr(0, colon), 0, kRelayCount - 1);
        const std::string_view state = value.substr(colon + 1);
        if (!relay || (state != "open" && state != "closed" && state != "off"))
            return std::nullopt;
        subject = std::to_string(*relay);
        // Three states go into an optional flag: "12:closed" passes true for relay 12, "12:open"
        // passes false, and "12:off" passes no value, which releases the relay.
        const bool free = state == "off";
        const bool closed = state == "closed";
        return Always([r = static_cast<int>(*relay), free, closed](Hardware& h) {
            h.SetStuckRelay(r, free ? std::nullopt : std::optional<bool>(closed));
        });
    }
    if (name == "fault.open") {
        expected = "T:current, T:sense or T:off with terminal T H0 to X3";
        const auto colon = value.find(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        const auto terminal = TerminalIndex(value.substr(0, colon));
        const std::string_view conductor = value.substr(colon + 1);
        if (!terminal || (conductor != "current" && conductor != "sense" && conductor != "off"))
            return std::nullopt;
        subject = kTerminalNames[*terminal];
        if (conductor == "off") {
            return Action([t = *terminal](Hardware& h) {
                // Both conductors are restored in separate statements before the results are
                // combined. Joined directly by &&, a failed first call would skip the second.
                const bool current = h.SetOpenConductor(t, false, false);
                const bool sense = h.SetOpenConductor(t, true, false);
                return current && sense ? std::string() : std::string(kNoCables);
            });
        }
        return Action([t = *terminal, sense = conductor == "sense"](Hardware& h) {
            return h.SetOpenConductor(t, sense, true) ? std::string() : std::string(kNoCables);
        });
    }
    if (name == "fault.swap") {
        expected = "pairs T1:T2 of terminals H0 to X3, separated by commas, or off";
        // An engaged but empty list stands for "off" and removes the swaps; an empty optional
        // stands for a value that could not be read.
        std::optional<std::vector<std::pair<std::size_t, std::size_t>>> pairs;
        if (value == "off")
            pairs.emplace();
        else if (!value.empty())
            pairs = TerminalPairs(value);
        if (!pairs)
            return std::nullopt;
        // The hardware answers with a single flag for two possible causes, so the message has to
        // name both.
        return Action([p = std::move(*pairs)](Hardware& h) {
            return h.SetSwappedCables(p)
                       ? std::string()
                       : std::string("a terminal is named twice, or ") + std::string(kNoCables);
        });
    }
    if (name == "fault.ac_offset") {
        expected = "volts from -50 to 50";
        if (auto volts = ParseNumber(value, -50.0, 50.0))
            return Always([v = *volts](Hardware& h) { h.SetAcOffset(v); });
        return std::nullopt;
    }
    if (name == "fault.current_drift") {
        expected = "amperes from -1 to 1";
        if (auto amps = ParseNumber(value, -1.0, 1.0))
            return Always([a = *amps](Hardware& h) { h.SetCurrentDrift(a); });
        return std::nullopt;
    }
    if (name == "fault.stall_ms") {
        expected = "milliseconds from 1 to 10000";
        if (auto ms = ParseInteger(value, 1, 10'000))
            return Always(
                [ms = *ms](Hardware& h) { h.StallNextCall(std::chrono::milliseconds(ms)); });
        return std::nullopt;
    }
    if (name == "ambient_c") {
        expected = "degrees Celsius from -50 to 100";
        if (auto celsius = ParseNumber(value, -50.0, 100.0))
            return Always([c = *celsius](Hardware& h) { h.SetAmbient(c); });
        return std::nullopt;
    }
    if (auto socket = IndexAfter(name, "probe.int.", 6)) {
        expected = kProbeValues;
        // Places are tried before temperatures. A place ties the socket to a position on the
        // device under test, while a number or "unplugged" goes to the other setter as a fixed
        // setting.
        if (auto place = PlacedAt(value)) {
            return Always(
                [s = *socket, p = *place](Hardware& h) { h.SetInternalProbePosition(s, p); });
        }
        if (auto celsius = ProbeValue(value))
            return Always([s = *socket, c = *celsius](Hardware& h) { h.SetInternalProbe(s, c); });
        return std::nullopt;
    }
    if (name.starts_with("probe.node.")) {
        // probe.node.N.K
        const std::string_view rest = name.substr(11);
        // "probe.node.2.7" leaves "2.7", which splits into node 2 and probe 7. With no dot the
        // node part is the whole rest and the probe stays empty.
        const auto dot = rest.find('.');
        const auto node = ParseInteger(rest.substr(0, dot), 0, 3);
        const auto probe =
            dot == std::string_view::npos ? std::nullopt : ParseInteger(rest.substr(dot + 1), 0, 7);
        // An index that is missing or out of range falls through with no expected text, since no
        // later branch matches such a name. The user is then told that the switch is unknown, not
        // that the value is wrong.
        if (node && probe) {
            expected = kProbeValues;
            if (auto place = PlacedAt(value)) {
                return Always([n = static_cast<std::size_t>(*node),
                               p = static_cast<std::size_t>(*probe),
                               at = *place](Hardware& h) { h.SetNodeProbePosition(n, p, at); });
            }
            if (auto celsius = ProbeValue(value)) {
                return Always([n = static_cast<std::size_t>(*node),
                               p = static_cast<std::size_t>(*probe),
                               c = *celsius](Hardware& h) { h.SetNodeProbe(n, p, c); });
            }
            return std::nullopt;
        }
    }
    // Here too an index outside 0 to 3 makes the name unknown. Names starting with "probe.node."
    // cannot match, as the prefix has to stand at the start.
    if (auto node = IndexAfter(name, "node.", 4)) {
        expected = "plugged or unplugged";
        if (auto plugged = Choice(value, "plugged", "unplugged"))
            return Always([n = *node, p = *plugged](Hardware& h) { h.SetNodePlugged(n, p); });
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<SwitchRequest> ControlPanel::Parse(std::string_view name, std::string_view value,
                                                 std::string& error) {
    std::string expected;
    std::string subject;
    // The translated name serves only to find the action. The request text and the error messages
    // keep the name as the caller wrote it.
    std::string_view known = name;
    for (const auto& [scenarioName, panelName] : kScenarioNames) {
        if (name == scenarioName)
            known = panelName;
    }
    if (auto action = ParseAction(known, value, expected, subject))
        return SwitchRequest{std::string(name) + "=" + std::string(value), std::move(subject),
                             std::move(*action)};
    // No branch recognised the name if the expected text is still empty; otherwise the name was
    // right and the value was refused.
    if (expected.empty())
        error = "unknown switch '" + std::string(name) + "'";
    else
        error = "switch '" + std::string(name) + "' takes " + expected + ", not '" +
                std::string(value) + "'";
    return std::nullopt;
}

std::optional<std::string> ControlPanel::Apply(std::string_view line) {
    // The first equals sign divides the line, so a value may contain more of them: "fixture=a=b"
    // names the fixture "a=b".
    const auto equals = line.find('=');
    if (equals == std::string_view::npos)
        return "'" + std::string(line) + "' is not a name=value line";
    auto trim = [](std::string_view text) {
        const auto first = text.find_first_not_of(" \t\r\n");
        // A text of nothing but blanks has to be caught here, because substr throws when its start
        // is npos.
        if (first == std::string_view::npos)
            return std::string_view();
        // For " on " the first and last characters kept are at 1 and 2, which gives a length of 2.
        return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    };
    std::string error;
    auto request = Parse(trim(line.substr(0, equals)), trim(line.substr(equals + 1)), error);
    if (!request)
        return error;
    // This is where the hardware changes. A refusal is prefixed with the request's text so that
    // the message shows which switch it concerns.
    if (std::string refused = request->apply(m_hardware); !refused.empty())
        return "'" + request->text + "': " + refused;
    return std::nullopt;
}

}  // namespace sim
