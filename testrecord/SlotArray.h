#pragma once

#include <cstddef>
#include <deque>
#include <iterator>
#include <stdexcept>

// N slots of T of which only the leading ones written so far take memory; a slot past them
// reads as T{}, the blank slot. A result store of several megabytes at its full capacity so
// costs nothing until it holds records, and a load allocates what the file holds.
//
// Reading never allocates: a slot not held reads as the one shared blank. Writing a slot holds
// every slot up to it; that is the one place the array grows, and where the capacity N is
// enforced. The held slots lie in a deque, which grows at its end without moving them, so that a
// reference to a held slot stays valid while later slots are written, as in a fixed array; it
// lasts until the array is cleared or assigned over. Every index is checked: one outside 0..N-1
// throws std::out_of_range.
template <class T, std::size_t N>
class CSlotArray {
public:
    static_assert(N > 0);

    // All N slots in order, blank ones included.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        reference operator*() const { return (*m_pSlots)[m_index]; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++() {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++m_index;
            return old;
        }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;

    private:
        friend class CSlotArray;
        const_iterator(const CSlotArray* pSlots, std::size_t index)
            : m_pSlots(pSlots), m_index(index) {}

        const CSlotArray* m_pSlots = nullptr;
        std::size_t m_index = 0;
    };

    [[nodiscard]] static constexpr std::size_t size() { return N; }
    // The leading slots that take memory; every slot from here on is blank.
    [[nodiscard]] std::size_t Held() const { return m_held.size(); }

    [[nodiscard]] const T& operator[](std::size_t i) const {
        Check(i);
        return i < m_held.size() ? m_held[i] : Blank();
    }
    [[nodiscard]] T& operator[](std::size_t i) {
        Check(i);
        if (i >= m_held.size()) {
            m_held.resize(i + 1);
        }
        return m_held[i];
    }
    [[nodiscard]] const T& at(std::size_t i) const { return (*this)[i]; }
    [[nodiscard]] T& at(std::size_t i) { return (*this)[i]; }

    [[nodiscard]] const_iterator begin() const { return {this, 0}; }
    [[nodiscard]] const_iterator end() const { return {this, N}; }

    // Every slot blank again; the memory goes.
    void Clear() {
        m_held.clear();
        m_held.shrink_to_fit();
    }

    [[nodiscard]] static const T& Blank() {
        static const T blank{};
        return blank;
    }

private:
    static void Check(std::size_t i) {
        if (i >= N) {
            throw std::out_of_range("slot");
        }
    }

    std::deque<T> m_held;
};
