#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sim/src/circuit/Element.h"
#include "sim/src/circuit/MnaSystem.h"

namespace sim {

class CoupledInductors;
class PwlElement;
class VoltageSource;

// The nodes and elements of the circuit. Nodes are named so that the instrument, the fixture and
// the device under test can meet at the same node without knowing each other. Every structural
// change raises the topology version, which keys the cached factorisations.
class Netlist {
public:
    Netlist();

    // The node of this name, created when new. "earth" is node 0.
    NodeId Node(std::string_view name);
    std::optional<NodeId> FindNode(std::string_view name) const;
    const std::string& NodeName(NodeId node) const { return m_names[static_cast<size_t>(node)]; }
    int NodeCount() const { return static_cast<int>(m_names.size()); }

    template <class T, class... Args>
    T& Add(Args&&... args) {
        auto element = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *element;
        Adopt(std::move(element));
        return ref;
    }
    void Remove(const Element& element);

    // Raised by every structural change (elements, nodes, wiring, values).
    uint64_t Version() const { return m_version; }
    // Raised by every change of what keys the matrix: the version, a switch, a segment, an
    // element's MatrixKey(). While it stands, the matrix is the one it was.
    uint64_t Epoch() const { return m_epoch; }
    // Raised by every change of a source's value or a piecewise-linear element's limits: while
    // it and the epoch stand, and no step commits a history, each element stamps the
    // right-hand side as before and finds its segment where it stood.
    uint64_t DriveEpoch() const { return m_drive; }
    // Bit k = switch element k closed, in the order of addition.
    std::span<const uint64_t> SwitchImage() const { return m_switchImage; }
    int Unknowns() const { return m_unknowns; }

    const std::vector<std::unique_ptr<Element>>& Elements() const { return m_elements; }
    const std::vector<Element*>& RhsElements() const { return m_rhs; }
    const std::vector<Element*>& HistoryElements() const { return m_history; }
    const std::vector<Element*>& KeyedElements() const { return m_keyed; }
    const std::vector<PwlElement*>& PwlElements() const { return m_pwl; }
    // The same, those of the lowest rank first, each rank in the order of addition.
    const std::vector<PwlElement*>& PwlElementsByRank() const { return m_pwlByRank; }
    // The right-hand side elements by kind, each in the order of addition, while these kinds
    // are all there are (RhsByKind()). The sources and the piecewise-linear elements stamp
    // their own rows only and the winding blocks node rows only, so that stamping the kinds one
    // after the other adds to each entry in the order of addition.
    bool RhsByKind() const { return m_rhsByKind; }
    const std::vector<CoupledInductors*>& CoupledBlocks() const { return m_coupled; }
    const std::vector<VoltageSource*>& VoltageSources() const { return m_sources; }
    // While RhsByKind(): every row those elements may stamp, each once, in ascending order. The
    // rows depend on the wiring alone, so they stand while the version does.
    const std::vector<int>& RhsRows() const { return m_rhsRows; }

private:
    void Adopt(std::unique_ptr<Element> element);
    void Reindex();

    std::vector<std::string> m_names;
    std::unordered_map<std::string, NodeId> m_byName;
    std::vector<std::unique_ptr<Element>> m_elements;
    std::vector<Element*> m_rhs;
    std::vector<Element*> m_history;
    std::vector<Element*> m_keyed;
    std::vector<PwlElement*> m_pwl;
    std::vector<PwlElement*> m_pwlByRank;
    std::vector<CoupledInductors*> m_coupled;
    std::vector<VoltageSource*> m_sources;
    bool m_rhsByKind = true;
    std::vector<int> m_rhsRows;
    std::vector<uint64_t> m_switchImage;
    uint64_t m_version = 1;
    uint64_t m_epoch = 1;
    uint64_t m_drive = 1;
    int m_unknowns = 0;
};

}  // namespace sim
