#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <utility>

// Requests that came while their receiver could not take them, kept in the order they came and
// handed back one at a time once it can: each is applied behind what the one before it set
// going. User-interface thread only.
template <class T>
class BehindQueue {
public:
    void Push(T item) { m_items.push_back(std::move(item)); }
    // The oldest request, taken out; none when nothing waits.
    [[nodiscard]] std::optional<T> Pop() {
        if (m_items.empty()) {
            return std::nullopt;
        }
        T item = std::move(m_items.front());
        m_items.pop_front();
        return item;
    }
    [[nodiscard]] bool Empty() const { return m_items.empty(); }
    [[nodiscard]] size_t Size() const { return m_items.size(); }
    // Hands every waiting request to `fn`, oldest first, and forgets them.
    template <class Fn>
    void Drain(Fn&& fn) {
        while (std::optional<T> item = Pop()) {
            fn(*item);
        }
    }

private:
    std::deque<T> m_items;
};
