#pragma once

#include <span>
#include <vector>

namespace sim {

// LU factorisation of a small dense matrix with partial pivoting. The circuit's matrices are a
// few dozen unknowns wide, where a dense kernel beats any sparse bookkeeping.
class DenseLu {
public:
    // Factors the row-major n x n matrix. False when it is singular (a pivot vanishes against
    // the largest entry); the previous factorisation is then gone.
    [[nodiscard]] bool Factor(std::span<const double> matrix, int n);
    // Solves A x = b in place.
    void Solve(std::span<double> rhs) const;
    int Size() const { return m_n; }

private:
    int m_n = 0;
    std::vector<double> m_lu;
    std::vector<int> m_pivot;
};

}  // namespace sim
