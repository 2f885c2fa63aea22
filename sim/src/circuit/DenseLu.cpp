#include "sim/src/circuit/DenseLu.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include "sim/src/circuit/SolveKernels.h"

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
    m_formed.assign(un, 0);
    return true;
}

void DenseLu::FormColumn(size_t c) const {
    const std::span<double> column(&m_inverse[c * m_stride], static_cast<size_t>(m_n));
    column[c] = 1.0;
    SolveWithFactors(column, true);
    m_formed[c] = 1;
}

template <class RowAt>
void DenseLu::SolveOver(std::span<const double> rhs, size_t rows, RowAt rowAt,
                        std::span<double> x) const {
    const auto un = static_cast<size_t>(m_n);
    assert(rhs.size() == un && x.size() == un);
    std::fill(x.begin(), x.end(), 0.0);
    // The nonzero columns are added to x in column order, a few in each pass over its rows, so
    // that a pass reads and writes x once for them.
    if (m_b.size() != un) {
        m_b.resize(un);
    }
    if (m_columns.size() != un) {
        m_columns.resize(un);
    }
    size_t count = 0;
    for (size_t k = 0; k < rows; ++k) {
        const size_t c = rowAt(k);
        if (rhs[c] == 0.0) {
            continue;
        }
        if (m_formed[c] == 0) {
            FormColumn(c);
        }
        m_b[count] = rhs[c];
        m_columns[count] = &m_inverse[c * m_stride];
        ++count;
    }
    if (count > 0) {
        m_addColumns(m_b.data(), m_columns.data(), count, x.data(), un);
    }
}

void DenseLu::Solve(std::span<const double> rhs, std::span<double> x) const {
    SolveOver(
        rhs, static_cast<size_t>(m_n), [](size_t k) { return k; }, x);
}

void DenseLu::Solve(std::span<const double> rhs, std::span<const int> rows,
                    std::span<double> x) const {
    assert(std::is_sorted(rows.begin(), rows.end()));
    SolveOver(
        rhs, rows.size(), [&](size_t k) { return static_cast<size_t>(rows[k]); }, x);
}

void DenseLu::SolveWithFactors(std::span<double> rhs, bool unit) const {
    const auto un = static_cast<size_t>(m_n);
    for (size_t k = 0; k < un; ++k) {
        const auto p = static_cast<size_t>(m_pivot[k]);
        if (p != k) {
            std::swap(rhs[k], rhs[p]);
        }
    }
    // A column of the identity is zero above its one. Each entry there stays +0 whatever the
    // forward sweep subtracts from it (a product with +0 is a zero, and +0 less a zero is +0),
    // and entries below it are never -0, so that dropping those products changes no bit of the
    // result.
    size_t first = 0;
    if (unit) {
        while (first < un && rhs[first] == 0.0) {
            ++first;
        }
    }
    for (size_t r = first + 1; r < un; ++r) {
        const double* row = &m_lu[r * un];
        double sum = rhs[r];
        for (size_t c = first; c < r; ++c) {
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
