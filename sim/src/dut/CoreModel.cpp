#include "sim/src/dut/CoreModel.h"

#include <cassert>
#include <cmath>
#include <limits>

namespace sim {
namespace {

// The anhysteretic curve for B >= 0, odd for B < 0: breakpoints in units of the knee and the
// slope dH/dB (per unit) of each segment. Nearly straight below the knee, then through the
// knee into deep saturation, where the last slope is the air-core inductance of about three
// times the short-circuit reactance of a large transformer.
constexpr std::array<double, 8> kBreaks = {0.75, 0.85, 0.92, 1.0, 1.05, 1.1, 1.2, 1.35};
constexpr std::array<double, 9> kSlopes = {0.45,  2.0,   6.0,    20.0,  80.0,
                                           250.0, 700.0, 1500.0, 3000.0};
// Seven stops spread up to 40 % of the knee; together they hold this coercive field (per unit)
// on a major loop, which leaves a remanence of about three quarters of the rated flux.
constexpr std::size_t kStops = 7;
constexpr double kStopSpread = 0.4;
constexpr double kCoerciveField = 0.35;
// How far a loop must be driven to count as major, in units of the knee.
constexpr double kMajorPeak = 1.6;

PlayHysteresis MakeHysteresis(double knee) {
    std::array<double, kStops> thresholds{};
    std::array<double, kStops> weights{};
    double sum = 0.0;
    for (std::size_t i = 0; i < kStops; ++i) {
        thresholds[i] =
            kStopSpread * knee * static_cast<double>(i + 1) / static_cast<double>(kStops);
        sum += thresholds[i];
    }
    weights.fill(kCoerciveField / sum);
    return PlayHysteresis(thresholds, weights);
}

}  // namespace

CoreModel::CoreModel(const CoreParams& params, int limbs, double fluxBase, double mmfBase)
    : m_fluxBase(fluxBase), m_mmfBase(mmfBase), m_knee(params.kneePu) {
    assert(limbs == 1 || limbs == 3);
    assert(fluxBase > 0.0 && mmfBase > 0.0 && params.kneePu > 0.0);
    double field = 0.0;
    double from = 0.0;
    for (std::size_t k = 0; k < kBreaks.size(); ++k) {
        m_fieldAt[k] = field;
        m_breakAt[k] = kBreaks[k] * m_knee;
        field += kSlopes[k] * (m_breakAt[k] - from);
        from = m_breakAt[k];
    }
    m_fieldAt[kBreaks.size()] = field;
    for (std::size_t k = 0; k < kBreaks.size(); ++k) {
        // Division rounds monotonically, so the |B| that reach a break are those from one
        // double on: step down while the ratio still reaches it, then up until it does.
        double start = kBreaks[k] * m_knee;
        while (start > 0.0 && std::nextafter(start, 0.0) / m_knee >= kBreaks[k]) {
            start = std::nextafter(start, 0.0);
        }
        while (!(start / m_knee >= kBreaks[k])) {
            start = std::nextafter(start, std::numeric_limits<double>::infinity());
        }
        m_segmentFrom[k] = start;
    }
    const auto n = static_cast<std::size_t>(limbs);
    m_count = n;
    for (std::size_t j = 0; j < n; ++j) {
        const bool outer = limbs == 3 && j != 1;
        m_limbs.push_back({outer ? params.outerLimbFactor : 1.0, 0.0, 0, MakeHysteresis(m_knee)});
    }
    // The zero-sequence path against the small-signal reluctance of the middle limb.
    const PlayHysteresis& virgin = m_limbs[0].hysteresis;
    const double smallSignal = (kSlopes[0] + virgin.Slope()) * m_mmfBase / m_fluxBase;
    m_zeroSeqGain = limbs == 3 ? 1.0 / (params.zeroSeqFactor * smallSignal) : 0.0;

    SetRemanence(m_limbs[0], params.remanencePu);
    if (limbs == 3) {
        SetRemanence(m_limbs[2], -m_limbs[0].b);
    }
    Linearise();
}

int CoreModel::SegmentOf(double b, int near) const {
    // The count of breaks whose start lies at or below |b|, found from `near` on.
    const double x = std::abs(b);
    auto segment = static_cast<std::size_t>(near);
    while (segment > 0 && !(x >= m_segmentFrom[segment - 1])) {
        --segment;
    }
    while (segment < kBreaks.size() && x >= m_segmentFrom[segment]) {
        ++segment;
    }
    return static_cast<int>(segment);
}

double CoreModel::SegmentSlope(int segment) const {
    return kSlopes[static_cast<std::size_t>(segment)];
}

double CoreModel::Anhysteretic(double b, int near) const {
    // The segments below |b| summed as far as each break, in the constructor; k counts the
    // breaks below |b|, found from `near` on.
    const double x = std::abs(b);
    auto k = static_cast<std::size_t>(near);
    while (k > 0 && !(x > m_breakAt[k - 1])) {
        --k;
    }
    while (k < kBreaks.size() && x > m_breakAt[k]) {
        ++k;
    }
    const double h = m_fieldAt[k] + kSlopes[k] * (x - (k == 0 ? 0.0 : m_breakAt[k - 1]));
    return b < 0.0 ? -h : h;
}

double CoreModel::Field(int limb) const {
    const LimbState& state = Limb(limb);
    return Anhysteretic(state.b) + state.hysteresis.Value();
}

double CoreModel::Flux(int limb) const {
    return Limb(limb).b * m_fluxBase;
}

void CoreModel::SetRemanence(LimbState& limb, double target) const {
    if (target == 0.0) {
        return;
    }
    const double sign = target > 0.0 ? 1.0 : -1.0;
    // Driven to +-peak and back to H = 0: the flux left there grows with the peak.
    auto descend = [&](double peak, PlayHysteresis& state) {
        state = MakeHysteresis(m_knee);
        state.Move(sign * peak);
        double lo = -peak;
        double hi = peak;
        PlayHysteresis probe = state;
        for (int k = 0; k < 60; ++k) {
            const double mid = 0.5 * (lo + hi);
            probe = state;
            probe.Move(sign * mid);
            (Anhysteretic(sign * mid) + probe.Value())* sign > 0.0 ? hi = mid : lo = mid;
        }
        state.Move(sign * lo);
        return lo;
    };
    PlayHysteresis state = MakeHysteresis(m_knee);
    double lo = 0.0;
    double hi = kMajorPeak * m_knee;
    if (descend(hi, state) > std::abs(target)) {
        for (int k = 0; k < 60; ++k) {
            const double mid = 0.5 * (lo + hi);
            descend(mid, state) > std::abs(target) ? hi = mid : lo = mid;
        }
    }
    limb.b = sign * descend(hi, state);
    limb.hysteresis = state;
    limb.segment = SegmentOf(limb.b);
}

double CoreModel::MajorRemanence() const {
    LimbState limb{1.0, 0.0, 0, MakeHysteresis(m_knee)};
    SetRemanence(limb, 1e9);
    return limb.b;
}

void CoreModel::Advance(std::span<const double> limbMmf) {
    if (m_count == 3) {
        AdvanceLimbs<3>(limbMmf);
    } else {
        AdvanceLimbs<1>(limbMmf);
    }
}

template <std::size_t N>
void CoreModel::AdvanceLimbs(std::span<const double> limbMmf) {
    // Every limb's flux from the lines of the last step, then each limb moves along its curve.
    // The loops over the limbs are unrolled here and in LineariseLimbs; every sum keeps its order.
    std::array<double, N> phi{};
#pragma GCC unroll 3
    for (std::size_t j = 0; j < N; ++j) {
        m_mmf[j] = limbMmf[j];
    }
#pragma GCC unroll 3
    for (std::size_t j = 0; j < N; ++j) {
        double sum = 0.0;
#pragma GCC unroll 3
        for (std::size_t l = 0; l < N; ++l) {
            sum += m_permeance[j * N + l] * (m_mmf[l] - m_offset[l]);
        }
        phi[j] = sum;
    }
#pragma GCC unroll 3
    for (std::size_t j = 0; j < N; ++j) {
        LimbState& limb = m_limbs[j];
        limb.b = phi[j] / m_fluxBase;
        limb.hysteresis.Move(limb.b);
        limb.segment = SegmentOf(limb.b, limb.segment);
    }
    LineariseLimbs<N>();
}

void CoreModel::Linearise() {
    if (m_count == 3) {
        LineariseLimbs<3>();
    } else {
        LineariseLimbs<1>();
    }
}

template <std::size_t N>
void CoreModel::LineariseLimbs() {
    uint64_t key = 0;
#pragma GCC unroll 3
    for (std::size_t j = 0; j < N; ++j) {
        const LimbState& limb = m_limbs[j];
        const double slope = SegmentSlope(limb.segment) + limb.hysteresis.Slope();
        const double field = Anhysteretic(limb.b, limb.segment) + limb.hysteresis.Value();
        const double scale = limb.pathFactor * m_mmfBase;
        m_offset[j] = scale * (field - slope * limb.b);
        m_slope[j] = slope;
        key |= (static_cast<uint64_t>(limb.segment) |
                static_cast<uint64_t>(limb.hysteresis.FollowingMask()) << 4)
               << (12 * j);
    }
    m_key = key;
    if (key != m_factoredKey) {
        m_factoredKey = key;
// The key names each limb's segment and turned stops, and with them its slope: the
// gains and the permeance stand while it does.
#pragma GCC unroll 3
        for (std::size_t j = 0; j < N; ++j) {
            m_gain[j] = m_fluxBase / (m_limbs[j].pathFactor * m_mmfBase * m_slope[j]);
        }
        // Limb j carries g_j (F_j - c_j - u), u the magnetic potential of the top yoke against
        // the bottom one, fixed by the limb fluxes summing to the zero-sequence flux.
        double total = m_zeroSeqGain;
#pragma GCC unroll 3
        for (std::size_t j = 0; j < N; ++j) {
            total += m_gain[j];
        }
#pragma GCC unroll 3
        for (std::size_t r = 0; r < N; ++r) {
#pragma GCC unroll 3
            for (std::size_t c = 0; c < N; ++c) {
                m_permeance[r * N + c] =
                    (r == c ? m_gain[r] : 0.0) - (N == 1 ? 0.0 : m_gain[r] * m_gain[c] / total);
            }
        }
    }
#pragma GCC unroll 3
    for (std::size_t j = 0; j < N; ++j) {
        double phi = 0.0;
#pragma GCC unroll 3
        for (std::size_t l = 0; l < N; ++l) {
            phi += m_permeance[j * N + l] * (m_mmf[l] - m_offset[l]);
        }
        m_correction[j] = phi - m_limbs[j].b * m_fluxBase;
    }
}

}  // namespace sim
