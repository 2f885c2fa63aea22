/*
 * Accumulates element stamps into a dense row-major matrix and a right-hand side. The resets size
 * and zero them and must precede stamping; stamps add to what is there, so elements sharing a node
 * sum.
 */
#include "sim/src/circuit/MnaSystem.h"

#include <algorithm>

namespace sim {

void MnaSystem::ResetMatrix(int unknowns) {
    m_n = unknowns;
    m_matrix.assign(static_cast<size_t>(unknowns) * static_cast<size_t>(unknowns), 0.0);
}

void MnaSystem::ResetRhs(int unknowns) {
    m_rhs.resize(static_cast<size_t>(unknowns));
    std::fill(m_rhs.begin(), m_rhs.end(), 0.0);
}

void MnaSystem::Add(int row, int col, double value) {
    if (row < 0 || col < 0) {
        return;
    }
    m_matrix[static_cast<size_t>(row) * static_cast<size_t>(m_n) + static_cast<size_t>(col)] +=
        value;
}

// Earth's row is -1, which Add drops: a branch from earth to node 3 leaves only +siemens at (2,
// 2).
void MnaSystem::AddConductance(NodeId a, NodeId b, double siemens) {
    const int ra = Row(a);
    const int rb = Row(b);
    Add(ra, ra, siemens);
    Add(rb, rb, siemens);
    Add(ra, rb, -siemens);
    Add(rb, ra, -siemens);
}

void MnaSystem::InjectCurrent(NodeId into, NodeId from, double amps) {
    AddRhs(Row(into), amps);
    AddRhs(Row(from), -amps);
}

void MnaSystem::AddRhs(int row, double value) {
    if (row >= 0) {
        m_rhs[static_cast<size_t>(row)] += value;
    }
}

}  // namespace sim
