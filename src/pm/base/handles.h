// Handle tables. A handle is 32 bits: the kind of object in bits 28 to 31, a generation in bits
// 16 to 27 and a table index in bits 0 to 15. A slot's generation moves on every time it is
// freed, so a stale handle never reaches the object that later reuses the slot; the kind bits
// keep an HPS from ever being taken for an HWND. Index 0 is never used, so no handle is below
// 0x10000 and the small special values (HWND_DESKTOP, HWND_TOP ...) never clash with one.
//
// Freed slots are reused oldest first, and only once a good number of them wait, so a slot comes
// round again rarely; a slot whose generation would wrap is retired for good. A stale handle
// therefore never becomes valid again.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pm/base/fifo.h"

namespace pm {

enum class HandleKind : uint32_t { Window = 0, PresentationSpace = 1, Pointer = 2, Queue = 3, Anchor = 4 };

template <class T, HandleKind Kind>
class HandleTable {
public:
    static constexpr uint32_t kMaxIndex = 0xFFFF;
    static constexpr uint32_t kMaxGeneration = 0xFFF;
    static constexpr size_t kReuseAfter = 256;  // freed slots that wait before one is reused

    // Tables of different worlds start their generations at different places, so that a handle
    // kept from an earlier world is not valid in a new one either.
    explicit HandleTable(uint32_t first_generation = 1)
        : m_first_generation(1 + (first_generation - 1) % kMaxGeneration) {
        m_slots.resize(1);  // index 0 is never handed out
    }

    // Returns 0 when the table is full.
    uint32_t add(std::unique_ptr<T> obj) {
        uint32_t index;
        const bool full = m_slots.size() > kMaxIndex;
        if (!m_free.empty() && (m_free.size() >= kReuseAfter || full)) {
            index = m_free[0];
            m_free.erase(0);
        } else {
            if (full) return 0;
            index = uint32_t(m_slots.size());
            m_slots.push_back(Slot{m_first_generation, nullptr});
        }
        m_slots[index].object = std::move(obj);
        ++m_count;
        return make(index, m_slots[index].generation);
    }

    T* get(uint32_t handle) const {
        if ((handle >> 28) != uint32_t(Kind)) return nullptr;
        const uint32_t index = handle & 0xFFFF;
        const uint32_t generation = (handle >> 16) & 0xFFF;
        if (index == 0 || index >= m_slots.size()) return nullptr;
        const Slot& s = m_slots[index];
        return s.generation == generation ? s.object.get() : nullptr;
    }

    std::unique_ptr<T> remove(uint32_t handle) {
        if (!get(handle)) return nullptr;
        Slot& s = m_slots[handle & 0xFFFF];
        std::unique_ptr<T> obj = std::move(s.object);
        --m_count;
        // Every generation has been used once the next one would be the slot's first again.
        const uint32_t next = s.generation % kMaxGeneration + 1;
        s.generation = next;
        if (next != m_first_generation) m_free.push_back(handle & 0xFFFF);
        return obj;
    }

    size_t size() const { return m_count; }

    template <class F>
    void for_each(F&& f) const {
        for (size_t i = 1; i < m_slots.size(); ++i)
            if (m_slots[i].object) f(make(uint32_t(i), m_slots[i].generation), *m_slots[i].object);
    }

private:
    struct Slot {
        uint32_t generation;
        std::unique_ptr<T> object;
    };
    static uint32_t make(uint32_t index, uint32_t generation) {
        return (uint32_t(Kind) << 28) | (generation << 16) | index;
    }

    uint32_t m_first_generation;
    std::vector<Slot> m_slots;
    Fifo<uint32_t> m_free;
    size_t m_count = 0;
};

}  // namespace pm
