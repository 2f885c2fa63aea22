#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace sim {

// Index of a circuit node; node 0 is earth and has no unknown.
using NodeId = int;
inline constexpr NodeId kEarth = 0;

// The dense modified-nodal-analysis matrix and right-hand side that elements stamp into. Unknown
// k is the voltage of node k + 1 for the nodes, then the extra unknowns (source currents).
class MnaSystem {
public:
    void ResetMatrix(int unknowns);
    void ResetRhs(int unknowns);

    static int Row(NodeId node) { return node - 1; }
    static double Voltage(std::span<const double> x, NodeId node) {
        return node == kEarth ? 0.0 : x[static_cast<size_t>(node - 1)];
    }

    // Matrix entry at (row, col); a negative index (earth) is skipped.
    void Add(int row, int col, double value);
    void AddConductance(NodeId a, NodeId b, double siemens);
    // A current of `amps` taken from node `from` and delivered into node `into`.
    void InjectCurrent(NodeId into, NodeId from, double amps);
    void AddRhs(int row, double value);

    std::span<const double> Matrix() const { return m_matrix; }
    std::span<double> Rhs() { return m_rhs; }
    int Unknowns() const { return m_n; }

private:
    int m_n = 0;
    std::vector<double> m_matrix;
    std::vector<double> m_rhs;
};

}  // namespace sim
