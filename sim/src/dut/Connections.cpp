#include "sim/src/dut/Connections.h"

namespace sim {
namespace {

constexpr double kInvSqrt3 = 0.57735026918962576;

// Base arrangement of string r as sections with limb offsets relative to r.
struct Section {
    int limbOffset;
    double turnsFactor;
    std::string from;
    std::string to;
};

std::string Phase(int r) {
    return std::to_string(r % 3 + 1);
}

std::vector<Section> BaseString(Connection kind, bool lagging, int r) {
    const bool earthedStar = kind == Connection::Yn || kind == Connection::Zn;
    const std::string neutral = earthedStar ? "0" : "n";
    switch (kind) {
        case Connection::Y:
        case Connection::Yn:
            // Lagging: phase r's winding feeds the next terminal, reversed, which puts the
            // star 60 degrees behind; a delta or zig-zag HV side needs it for odd clocks.
            if (lagging) {
                return {{0, 1.0, neutral, Phase(r + 1)}};
            }
            return {{0, 1.0, Phase(r), neutral}};
        case Connection::D:
            return {{0, 1.0, Phase(r), Phase(r + 1)}};
        case Connection::Z:
        case Connection::Zn: {
            const std::string middle = "j" + std::to_string(r);
            return {{0, kInvSqrt3, Phase(r), middle}, {2, -kInvSqrt3, middle, neutral}};
        }
        case Connection::Single:
            return {{0, 1.0, "1", "0"}};
    }
    return {};
}

// Phase of terminal 1 against the voltage of limb 0, in degrees.
int BaseAngle(Connection kind, bool lagging) {
    switch (kind) {
        case Connection::Y:
        case Connection::Yn:
            return lagging ? -60 : 0;
        case Connection::D:
        case Connection::Z:
        case Connection::Zn:
            return -30;
        case Connection::Single:
            return 0;
    }
    return 0;
}

bool IsStar(Connection kind) {
    return kind == Connection::Y || kind == Connection::Yn;
}

std::vector<HalfWinding> Place(Connection kind, bool lagging, int shift, bool reversed) {
    std::vector<HalfWinding> out;
    const int strings = kind == Connection::Single ? 1 : 3;
    for (int r = 0; r < strings; ++r) {
        for (Section& section : BaseString(kind, lagging, r)) {
            HalfWinding half;
            half.string = r;
            half.limb = strings == 1 ? 0 : ((r + section.limbOffset - shift) % 3 + 3) % 3;
            half.turnsFactor = reversed ? -section.turnsFactor : section.turnsFactor;
            half.from = std::move(section.from);
            half.to = std::move(section.to);
            out.push_back(std::move(half));
        }
    }
    return out;
}

}  // namespace

double StringVoltageFactor(Connection connection) {
    switch (connection) {
        case Connection::D:
        case Connection::Single:
            return 1.0;
        case Connection::Y:
        case Connection::Yn:
        case Connection::Z:
        case Connection::Zn:
            break;
    }
    return kInvSqrt3;
}

bool IsThreePhase(Connection connection) {
    return connection != Connection::Single;
}

std::optional<ConnectionLayout> LayoutConnections(Connection hv, Connection lv, int clock,
                                                  std::string& error) {
    if (clock < 0 || clock > 11) {
        error = "clock number outside 0..11";
        return std::nullopt;
    }
    if (IsThreePhase(hv) != IsThreePhase(lv)) {
        error = "single phase on one side only";
        return std::nullopt;
    }
    ConnectionLayout layout;
    if (!IsThreePhase(hv)) {
        if (clock % 6 != 0) {
            error = "a single-phase pair has clock 0 or 6 only";
            return std::nullopt;
        }
        layout.hv = Place(hv, false, 0, false);
        layout.lv = Place(lv, false, 0, clock == 6);
        return layout;
    }
    const int hvAngle = BaseAngle(hv, false);
    const bool lagging = IsStar(lv) && hvAngle != 0;
    // Each step of clock / 2 relabels the LV phases by one (120 degrees) and reverses them
    // (180 degrees): 60 degrees of lag per step. The odd half-step must come from the
    // arrangements themselves.
    const int wanted = hvAngle - 30 * (clock % 2);
    if (((BaseAngle(lv, lagging) - wanted) % 360 + 360) % 360 != 0) {
        error = "clock " + std::to_string(clock) + " is impossible for this connection pair";
        return std::nullopt;
    }
    layout.hv = Place(hv, false, 0, false);
    layout.lv = Place(lv, lagging, (clock / 2) % 3, (clock / 2) % 2 == 1);
    return layout;
}

}  // namespace sim
