#include "sim/src/dut/LinearCore.h"

#include <cassert>

namespace sim {

LinearCore::LinearCore(std::vector<double> limbReluctance, double zeroSequenceReluctance) {
    const size_t n = limbReluctance.size();
    assert(n == 1 || n == 3);
    m_flux.assign(n, 0.0);
    m_permeance.assign(n * n, 0.0);
    if (n == 1) {
        m_permeance[0] = 1.0 / limbReluctance[0];
        return;
    }
    // Limb j carries (F_j - u) / R_j with u the magnetic potential of the top yoke against the
    // bottom one, fixed by the fluxes summing to zero with the zero-sequence path.
    std::vector<double> g(n);
    double total = 1.0 / zeroSequenceReluctance;
    for (size_t j = 0; j < n; ++j) {
        g[j] = 1.0 / limbReluctance[j];
        total += g[j];
    }
    for (size_t r = 0; r < n; ++r) {
        for (size_t c = 0; c < n; ++c) {
            m_permeance[r * n + c] = (r == c ? g[r] : 0.0) - g[r] * g[c] / total;
        }
    }
}

void LinearCore::Advance(std::span<const double> limbMmf) {
    const size_t n = m_flux.size();
    for (size_t r = 0; r < n; ++r) {
        double phi = 0.0;
        for (size_t c = 0; c < n; ++c) {
            phi += m_permeance[r * n + c] * limbMmf[c];
        }
        m_flux[r] = phi;
    }
}

}  // namespace sim
