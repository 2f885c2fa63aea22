#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

class Hardware;

// One parsed runtime switch, ready to act on a Hardware. It gives the reason when the hardware
// could not do it, else an empty text.
struct SwitchRequest {
    std::string text;  // "name=value" as given
    // The relay or terminal that the value names, for switches that take one ("22" of
    // "fault.stuck_relay=22:open"), else empty: with the name, what the switch acts on.
    std::string subject;
    std::function<std::string(Hardware&)> apply;
};

// The simulator's runtime switches, as "name=value" lines: interlock, emergency stop, LV short,
// probes, nodes, ambient and the fault switches the models support.
class ControlPanel {
public:
    explicit ControlPanel(Hardware& hardware) : m_hardware(hardware) {}

    // Acts on one line; the reason when it was refused, else nullopt.
    std::optional<std::string> Apply(std::string_view line);

    // Nothing, with the reason in `error`, for an unknown switch or a value it cannot take.
    static std::optional<SwitchRequest> Parse(std::string_view name, std::string_view value,
                                              std::string& error);

private:
    Hardware& m_hardware;
};

}  // namespace sim
