#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

// N slots of T of which only the leading ones written so far take memory; a slot past them
// reads as T{}, the blank slot. A result store of several megabytes at its full capacity so
// costs nothing until it holds records, and a load allocates what the file holds.
//
// Reading never allocates: a slot not held reads as the one shared blank. Writing a slot holds
// every slot up to it; that is the one place the array grows, and where the capacity N is
// enforced. The slots lie in segments that never move, each twice the size of the one before,
// so that a reference to a held slot stays valid while later slots are written, as in a fixed
// array; it lasts until the array is cleared or assigned over. Every index is checked: one
// outside 0..N-1 throws std::out_of_range.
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

    CSlotArray() = default;
    CSlotArray(const CSlotArray& other)
        : m_nFirst(other.m_nFirst), m_nAllocated(other.m_nAllocated), m_nHeld(other.m_nHeld) {
        m_segments.reserve(other.m_segments.size());
        for (size_t s = 0; s < other.m_segments.size(); ++s) {
            m_segments.push_back(std::make_unique<T[]>(SegmentSize(s)));
            std::copy_n(other.m_segments[s].get(), SegmentSize(s), m_segments[s].get());
        }
    }
    CSlotArray(CSlotArray&& other) noexcept
        : m_segments(std::move(other.m_segments)),
          m_nFirst(std::exchange(other.m_nFirst, kFirstSlots)),
          m_nAllocated(std::exchange(other.m_nAllocated, 0)),
          m_nHeld(std::exchange(other.m_nHeld, 0)) {}
    CSlotArray& operator=(const CSlotArray& other) {
        if (this != &other) {
            *this = CSlotArray(other);
        }
        return *this;
    }
    CSlotArray& operator=(CSlotArray&& other) noexcept {
        m_segments = std::move(other.m_segments);
        m_nFirst = std::exchange(other.m_nFirst, kFirstSlots);
        m_nAllocated = std::exchange(other.m_nAllocated, 0);
        m_nHeld = std::exchange(other.m_nHeld, 0);
        return *this;
    }
    ~CSlotArray() = default;

    [[nodiscard]] static constexpr std::size_t size() { return N; }
    // The leading slots that take memory; every slot from here on is blank.
    [[nodiscard]] std::size_t Held() const { return m_nHeld; }

    [[nodiscard]] const T& operator[](std::size_t i) const {
        Check(i);
        return i < m_nHeld ? Slot(i) : Blank();
    }
    [[nodiscard]] T& operator[](std::size_t i) {
        Check(i);
        if (i >= m_nHeld) {
            Hold(i);
        }
        return Slot(i);
    }
    // The first write takes room for n slots at once, so that a load that knows how many
    // records it reads allocates once; nothing once a slot is held.
    void Reserve(std::size_t n) {
        if (m_segments.empty()) {
            m_nFirst = std::clamp<std::size_t>(n, 1, N);
        }
    }
    [[nodiscard]] const T& at(std::size_t i) const { return (*this)[i]; }
    [[nodiscard]] T& at(std::size_t i) { return (*this)[i]; }

    [[nodiscard]] const_iterator begin() const { return {this, 0}; }
    [[nodiscard]] const_iterator end() const { return {this, N}; }

    // Every slot blank again; the memory goes.
    void Clear() {
        m_segments.clear();
        m_nFirst = kFirstSlots;
        m_nAllocated = 0;
        m_nHeld = 0;
    }

    [[nodiscard]] static const T& Blank() {
        static const T blank{};
        return blank;
    }

private:
    // A first segment of about 4 KB.
    static constexpr std::size_t kFirstSlots = std::clamp<std::size_t>(4096 / sizeof(T), 1, N);

    static void Check(std::size_t i) {
        if (i >= N) {
            throw std::out_of_range("slot");
        }
    }
    // Segment s holds m_nFirst * 2^s slots from m_nFirst * (2^s - 1) on, the last one cut at N.
    [[nodiscard]] std::size_t SegmentOf(std::size_t i) const {
        return static_cast<std::size_t>(std::bit_width(i / m_nFirst + 1)) - 1;
    }
    [[nodiscard]] std::size_t SegmentStart(std::size_t s) const {
        return m_nFirst * ((std::size_t{1} << s) - 1);
    }
    [[nodiscard]] std::size_t SegmentSize(std::size_t s) const {
        return std::min(m_nFirst << s, N - SegmentStart(s));
    }
    // Most arrays are read into one segment: those slots are found without a division.
    [[nodiscard]] T& Slot(std::size_t i) const {
        if (i < m_nFirst) {
            return m_segments[0][i];
        }
        const std::size_t s = SegmentOf(i);
        return m_segments[s][i - SegmentStart(s)];
    }
    void Hold(std::size_t i) {
        while (m_nAllocated <= i) {
            const std::size_t size = SegmentSize(m_segments.size());
            m_segments.push_back(std::make_unique<T[]>(size));
            m_nAllocated += size;
        }
        m_nHeld = i + 1;
    }

    // Slots past m_nHeld are blank: a slot is written only once it is held.
    std::vector<std::unique_ptr<T[]>> m_segments;
    std::size_t m_nFirst = kFirstSlots;
    std::size_t m_nAllocated = 0;
    std::size_t m_nHeld = 0;
};
