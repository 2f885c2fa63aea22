#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "sim/src/circuit/SolveKernels.h"

namespace sim {

// LU factorisation of a small dense matrix with partial pivoting. The circuit's matrices are a
// few dozen unknowns wide, where a dense kernel beats any sparse bookkeeping.
//
// A factorisation serves thousands of solves, and the circuit's right-hand sides are mostly
// zero (only sources and winding histories put anything there), so a solve is one column of
// the inverse per nonzero entry. Each column is formed once, by the first solve that needs it:
// the rows that no source or winding ever drives cost no column.
class DenseLu {
public:
    // Factors the row-major n x n matrix. False when it is singular (a pivot vanishes against
    // the largest entry); the previous factorisation is then gone.
    [[nodiscard]] bool Factor(std::span<const double> matrix, int n);
    // Solves A x = b: x from rhs. Each x[r] sums b[c] * inverse(r, c) over the nonzero b[c]
    // in the order of c, whatever the grouping of the columns: the results are those of the
    // plain loop, bit for bit.
    void Solve(std::span<const double> rhs, std::span<double> x) const;
    // The same for a right-hand side that is zero outside `rows` (ascending, each once): only
    // those entries are looked at, and the result is the same bit for bit.
    void Solve(std::span<const double> rhs, std::span<const int> rows, std::span<double> x) const;
    int Size() const { return m_n; }

private:
    // `unit`: rhs is a column of the identity, whose zeros ahead of its one the forward sweep
    // passes over.
    void SolveWithFactors(std::span<double> rhs, bool unit) const;

    int m_n = 0;
    std::vector<double> m_lu;
    std::vector<int> m_pivot;
    // Forms column c of the inverse.
    void FormColumn(std::size_t c) const;
    // Solve over the entries at rowAt(0), ..., rowAt(rows - 1), in that order.
    template <class RowAt>
    void SolveOver(std::span<const double> rhs, std::size_t rows, RowAt rowAt,
                   std::span<double> x) const;

    // Column-major, each column m_n entries padded with zeros to an even length; column c holds
    // the inverse's once m_formed[c] is set, zeros before.
    mutable std::vector<double> m_inverse;
    mutable std::vector<unsigned char> m_formed;
    std::size_t m_stride = 0;
    kernels::AddColumnsFn m_addColumns = kernels::AddColumns();
    // A solve's nonzero right-hand side entries and their columns.
    mutable std::vector<double> m_b;
    mutable std::vector<const double*> m_columns;
};

}  // namespace sim
