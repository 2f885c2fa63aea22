/*
 * Holds the named nodes and the owned elements, and rebuilds all derived indices whenever a node
 * is created or an element is added or removed. Reindex hands out extra unknowns and switch bits,
 * sorts the elements into lists by trait and kind, and collects the right-hand-side rows. The
 * lists hold raw pointers to elements that m_elements owns, so they must be rebuilt after each
 * removal.
 */
#include "sim/src/circuit/Netlist.h"

#include <algorithm>

#include "sim/src/circuit/Elements.h"
#include "sim/src/circuit/PwlState.h"

namespace sim {

Netlist::Netlist() {
    m_names.emplace_back("earth");
    m_byName.emplace("earth", kEarth);
}

NodeId Netlist::Node(std::string_view name) {
    if (auto found = FindNode(name)) {
        return *found;
    }
    const auto id = static_cast<NodeId>(m_names.size());
    m_names.emplace_back(name);
    m_byName.emplace(std::string(name), id);
    // Extra unknowns are numbered after the nodes, so one more node shifts each of them up by one.
    Reindex();
    return id;
}

std::optional<NodeId> Netlist::FindNode(std::string_view name) const {
    const auto it = m_byName.find(std::string(name));
    if (it == m_byName.end()) {
        return std::nullopt;
    }
    return it->second;
}

void Netlist::Adopt(std::unique_ptr<Element> element) {
    // The element keeps pointers to this netlist's counters, so the netlist must stay at its
    // address while it owns elements.
    element->m_version = &m_version;
    element->m_epoch = &m_epoch;
    element->m_drive = &m_drive;
    m_elements.push_back(std::move(element));
    Reindex();
}

void Netlist::Remove(const Element& element) {
    // Matched by address. An element not owned here changes nothing, the version included; for an
    // owned one the caller's reference dangles after the erase.
    const auto it = std::find_if(m_elements.begin(), m_elements.end(),
                                 [&](const auto& owned) { return owned.get() == &element; });
    if (it != m_elements.end()) {
        m_elements.erase(it);
        Reindex();
    }
}

void Netlist::Reindex() {
    ++m_version;
    ++m_epoch;
    m_rhs.clear();
    m_history.clear();
    m_keyed.clear();
    m_pwl.clear();
    m_coupled.clear();
    m_sources.clear();
    m_rhsByKind = true;
    m_switchImage.clear();
    size_t switches = 0;
    for (const auto& element : m_elements) {
        if (element->Traits() & Element::kSwitch) {
            ++switches;
        }
    }
    // Sized first: the elements keep pointers into it.
    m_switchImage.assign((switches + 63) / 64, 0);
    size_t switchIndex = 0;
    // Earth has no unknown: with three nodes including earth, rows 0 and 1 are voltages and the
    // first extra row is 2.
    int next = NodeCount() - 1;
    for (const auto& element : m_elements) {
        element->m_extra = next;
        next += element->ExtraUnknowns();
        const unsigned traits = element->Traits();
        if (traits & Element::kRhs) {
            m_rhs.push_back(element.get());
        }
        if (traits & Element::kHistory) {
            m_history.push_back(element.get());
        }
        if (traits & Element::kKeyed) {
            m_keyed.push_back(element.get());
        }
        if (traits & Element::kSwitch) {
            element->m_switchWord = &m_switchImage[switchIndex / 64];
            // Switch index 70, for example, gets bit 6 of word 1.
            element->m_switchBit = uint64_t{1} << (switchIndex % 64);
            // The image was just zeroed and the bit may have moved, so the present state is
            // reported again.
            element->Switched(element->SwitchClosed());
            ++switchIndex;
        }
        auto* pwl = dynamic_cast<PwlElement*>(element.get());
        if (pwl != nullptr) {
            m_pwl.push_back(pwl);
        }
        if (traits & Element::kRhs) {
            if (auto* coupled = dynamic_cast<CoupledInductors*>(element.get())) {
                m_coupled.push_back(coupled);
            } else if (auto* source = dynamic_cast<VoltageSource*>(element.get())) {
                m_sources.push_back(source);
            } else if (pwl == nullptr) {
                // One element of another kind turns the by-kind lists off for the whole netlist,
                // and m_rhsRows then stays empty.
                m_rhsByKind = false;
            }
        }
    }
    m_unknowns = next;
    m_rhsRows.clear();
    if (m_rhsByKind) {
        auto row = [&](NodeId node) {
            if (node != kEarth) {
                m_rhsRows.push_back(MnaSystem::Row(node));
            }
        };
        for (const CoupledInductors* block : m_coupled) {
            for (int k = 0; k < block->BranchCount(); ++k) {
                row(block->Branch(k).from);
                row(block->Branch(k).to);
            }
        }
        for (const VoltageSource* source : m_sources) {
            m_rhsRows.push_back(source->FirstExtra());
        }
        for (const PwlElement* pwl : m_pwl) {
            m_rhsRows.push_back(pwl->FirstExtra());
        }
        // Elements that share a node list its row repeatedly, and unique drops only adjacent
        // duplicates, hence the sort.
        std::sort(m_rhsRows.begin(), m_rhsRows.end());
        m_rhsRows.erase(std::unique(m_rhsRows.begin(), m_rhsRows.end()), m_rhsRows.end());
    }
    m_pwlByRank = m_pwl;
    std::stable_sort(
        m_pwlByRank.begin(), m_pwlByRank.end(),
        [](const PwlElement* a, const PwlElement* b) { return a->Rank() < b->Rank(); });
}

}  // namespace sim
