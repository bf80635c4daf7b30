// Fifo: a double-ended queue that keeps its storage, for queues that items flow through all the
// time (posted messages, input events, freed handle slots).
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace pm {

// A double-ended queue in one block of storage that it keeps, so that items flow through it
// without an allocation (a std::deque takes a block and frees one every few dozen items). The
// storage grows by doubling and goes back only when the queue empties after a flood.
template <class T>
class Fifo {
public:
    bool empty() const { return m_count == 0; }
    size_t size() const { return m_count; }
    T& operator[](size_t i) { return m_items[(m_head + i) & (m_items.size() - 1)]; }
    const T& operator[](size_t i) const { return m_items[(m_head + i) & (m_items.size() - 1)]; }

    void push_back(const T& v) {
        grow();
        ++m_count;
        (*this)[m_count - 1] = v;
    }
    void push_front(const T& v) {
        grow();
        m_head = (m_head + m_items.size() - 1) & (m_items.size() - 1);
        ++m_count;
        (*this)[0] = v;
    }
    // Takes out item i, moving the shorter side of the queue over its place.
    void erase(size_t i) {
        if (i < m_count / 2) {
            for (size_t j = i; j > 0; --j) (*this)[j] = (*this)[j - 1];
            m_head = (m_head + 1) & (m_items.size() - 1);
        } else {
            for (size_t j = i; j + 1 < m_count; ++j) (*this)[j] = (*this)[j + 1];
        }
        --m_count;
        if (m_count == 0) clear();
    }
    void clear() {
        m_head = 0;
        m_count = 0;
        if (m_items.size() > kKeep) std::vector<T>().swap(m_items);
    }

private:
    // What an empty queue keeps: far more than a program's queue holds at one time.
    static constexpr size_t kKeep = 1024;

    void grow() {
        if (m_count < m_items.size()) return;
        std::vector<T> bigger(std::max<size_t>(16, m_items.size() * 2));
        for (size_t i = 0; i < m_count; ++i) bigger[i] = (*this)[i];
        m_items.swap(bigger);
        m_head = 0;
    }

    std::vector<T> m_items;   // a power of two in size, or empty
    size_t m_head = 0;
    size_t m_count = 0;
};

}  // namespace pm
