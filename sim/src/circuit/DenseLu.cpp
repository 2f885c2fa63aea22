#include "sim/src/circuit/DenseLu.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

namespace sim {

bool DenseLu::Factor(std::span<const double> matrix, int n) {
    assert(matrix.size() == static_cast<size_t>(n) * static_cast<size_t>(n));
    m_n = 0;
    m_lu.assign(matrix.begin(), matrix.end());
    m_pivot.resize(static_cast<size_t>(n));
    double largest = 0.0;
    for (double v : m_lu) {
        largest = std::max(largest, std::abs(v));
    }
    // Conductances span 1e-9 S (leaks) to a few kS (bars); a pivot far below that range is
    // rounding noise of a singular matrix, not a value.
    const double tiny = largest * 1e-20;
    auto at = [&](int r, int c) -> double& {
        return m_lu[static_cast<size_t>(r) * static_cast<size_t>(n) + static_cast<size_t>(c)];
    };
    for (int k = 0; k < n; ++k) {
        int best = k;
        for (int r = k + 1; r < n; ++r) {
            if (std::abs(at(r, k)) > std::abs(at(best, k))) {
                best = r;
            }
        }
        if (!(std::abs(at(best, k)) > tiny)) {
            return false;
        }
        m_pivot[static_cast<size_t>(k)] = best;
        if (best != k) {
            for (int c = 0; c < n; ++c) {
                std::swap(at(k, c), at(best, c));
            }
        }
        const double inv = 1.0 / at(k, k);
        for (int r = k + 1; r < n; ++r) {
            double& l = at(r, k);
            if (l == 0.0) {
                continue;
            }
            l *= inv;
            const double* src = &at(k, k + 1);
            double* dst = &at(r, k + 1);
            for (int c = 0; c < n - k - 1; ++c) {
                dst[c] -= l * src[c];
            }
        }
    }
    m_n = n;
    const auto un = static_cast<size_t>(n);
    m_stride = (un + 1) & ~size_t{1};
    m_inverse.assign(m_stride * un, 0.0);
    for (size_t c = 0; c < un; ++c) {
        const std::span<double> column(&m_inverse[c * m_stride], un);
        column[c] = 1.0;
        SolveWithFactors(column);
    }
    return true;
}

void DenseLu::Solve(std::span<const double> rhs, std::span<double> x) const {
    const auto un = static_cast<size_t>(m_n);
    assert(rhs.size() == un && x.size() == un);
    std::fill(x.begin(), x.end(), 0.0);
    // Up to kGroup nonzero columns are added to x in one pass over its rows, each row taking
    // them in column order; a pass reads and writes x once for the group instead of once per
    // column.
    std::array<double, kGroup> b{};
    std::array<const double*, kGroup> column{};
    size_t count = 0;
    for (size_t c = 0; c < un; ++c) {
        if (rhs[c] == 0.0) {
            continue;
        }
        b[count] = rhs[c];
        column[count] = &m_inverse[c * m_stride];
        if (++count == kGroup) {
            AddColumns(b, column, count, x);
            count = 0;
        }
    }
    if (count > 0) {
        AddColumns(b, column, count, x);
    }
}

void DenseLu::AddColumns(const std::array<double, kGroup>& b,
                         const std::array<const double*, kGroup>& column, size_t count,
                         std::span<double> x) const {
    // Two rows at a time in the two lanes of a vector every x86-64 and AArch64 processor has;
    // the multiplications and additions are those of the scalar loop, rounded the same way.
    using Pair = double __attribute__((vector_size(16)));
    const size_t un = x.size();
    const size_t pairs = un & ~size_t{1};
    double* out = x.data();
    const auto load = [](const double* p) {
        Pair v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    const auto store = [](double* p, Pair v) { std::memcpy(p, &v, sizeof v); };
    switch (count) {
        case 4: {
            const Pair b0{b[0], b[0]}, b1{b[1], b[1]}, b2{b[2], b[2]}, b3{b[3], b[3]};
            for (size_t r = 0; r < pairs; r += 2) {
                Pair v = load(out + r);
                v += b0 * load(column[0] + r);
                v += b1 * load(column[1] + r);
                v += b2 * load(column[2] + r);
                v += b3 * load(column[3] + r);
                store(out + r, v);
            }
            break;
        }
        case 3: {
            const Pair b0{b[0], b[0]}, b1{b[1], b[1]}, b2{b[2], b[2]};
            for (size_t r = 0; r < pairs; r += 2) {
                Pair v = load(out + r);
                v += b0 * load(column[0] + r);
                v += b1 * load(column[1] + r);
                v += b2 * load(column[2] + r);
                store(out + r, v);
            }
            break;
        }
        case 2: {
            const Pair b0{b[0], b[0]}, b1{b[1], b[1]};
            for (size_t r = 0; r < pairs; r += 2) {
                Pair v = load(out + r);
                v += b0 * load(column[0] + r);
                v += b1 * load(column[1] + r);
                store(out + r, v);
            }
            break;
        }
        default: {
            const Pair b0{b[0], b[0]};
            for (size_t r = 0; r < pairs; r += 2) {
                store(out + r, load(out + r) + b0 * load(column[0] + r));
            }
            break;
        }
    }
    if (pairs < un) {
        for (size_t k = 0; k < count; ++k) {
            out[pairs] += b[k] * column[k][pairs];
        }
    }
}

void DenseLu::SolveWithFactors(std::span<double> rhs) const {
    const auto un = static_cast<size_t>(m_n);
    for (size_t k = 0; k < un; ++k) {
        const auto p = static_cast<size_t>(m_pivot[k]);
        if (p != k) {
            std::swap(rhs[k], rhs[p]);
        }
    }
    for (size_t r = 1; r < un; ++r) {
        const double* row = &m_lu[r * un];
        double sum = rhs[r];
        for (size_t c = 0; c < r; ++c) {
            sum -= row[c] * rhs[c];
        }
        rhs[r] = sum;
    }
    for (size_t r = un; r-- > 0;) {
        const double* row = &m_lu[r * un];
        double sum = rhs[r];
        for (size_t c = r + 1; c < un; ++c) {
            sum -= row[c] * rhs[c];
        }
        rhs[r] = sum / row[r];
    }
}

}  // namespace sim
