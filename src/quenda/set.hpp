#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <vector>

#include "engine/base/ref.hpp"

namespace Quenda {

// Set of objects keyed by identity; T provides getId(), unique among the objects held at one time
// (entity ids). Stored by id with an occupancy bitmap, so members are visited in id order: ids
// are recycled densely and objects made together sit together, so a long-lived set keeps walking
// memory in order. Nothing may rely on the order beyond that.
template <typename T>
class Set : public engine::Ref {
public:
    static engine::RefPtr<Set> create() { return engine::makeRef<Set>(); }

    bool contains(const T* object) const {
        const unsigned id = object->getId();
        return id < _slots.size() && _slots[id].get() == object;
    }
    // Answers false when already present, or when another object holds the id.
    bool add(const engine::RefPtr<T>& object) {
        if (!object) return false;
        const unsigned id = object->getId();
        if (id >= _slots.size()) grow(id);
        if (_slots[id]) return false;
        _slots[id] = object;
        _bits[id / 64] |= bit(id);
        ++_count;
        return true;
    }
    bool remove(const T* object) {
        if (!contains(object)) return false;
        const unsigned id = object->getId();
        _bits[id / 64] &= ~bit(id);
        --_count;
        drop(_slots[id]);
        return true;
    }
    // Keeps the storage so a set emptied every step does not allocate again.
    void clear() {
        for (size_t w = 0; w < _bits.size(); ++w) {
            for (uint64_t bits = _bits[w]; bits; bits &= bits - 1) {
                const size_t id = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
                _bits[w] &= ~bit(id);  // a destructor re-entering the set sees the member gone
                --_count;
                drop(_slots[id]);
            }
        }
    }

    // Calls f(T*), or f(T*, unsigned id), for each member in id order. The walk holds the set
    // instead of each member: members removed meanwhile are skipped and released only when the
    // walk ends, so the one being visited stays valid at no reference-count cost per member.
    template <typename F>
    void forEach(F&& f) const {
        const Walk walk(*this);
        for (size_t w = 0; w < _bits.size(); ++w) {
            // Re-masked after each visit: a member removed by f is not visited.
            for (uint64_t bits = _bits[w]; bits; bits &= _bits[w]) {
                const size_t id = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
                bits &= bits - 1;
                if constexpr (std::is_invocable_v<F&, T*, unsigned>)
                    f(_slots[id].get(), static_cast<unsigned>(id));
                else
                    f(_slots[id].get());
            }
        }
    }

    size_t size() const { return _count; }
    bool empty() const { return _count == 0; }

    // Members in id order; the set must not change during an iteration (use forEach for that).
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T*;

        iterator(const Set* set, size_t id) : _set(set), _id(id) { settle(); }
        T* operator*() const { return _set->_slots[_id].get(); }
        iterator& operator++() {
            ++_id;
            settle();
            return *this;
        }
        bool operator==(const iterator& other) const { return _id == other._id; }
        bool operator!=(const iterator& other) const { return _id != other._id; }

    private:
        void settle() { _id = _set->nextMember(_id); }
        const Set* _set;
        size_t _id;
    };
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, _slots.size()); }

private:
    static uint64_t bit(size_t id) { return uint64_t{1} << (id % 64); }

    struct Walk {
        explicit Walk(const Set& set) : set(set) { ++set._walks; }
        ~Walk() {
            if (--set._walks == 0 && !set._released.empty()) set.releaseDeferred();
        }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;
        const Set& set;
    };

    void grow(unsigned id) {
        size_t capacity = _slots.empty() ? 64 : _slots.size();
        while (capacity <= id) capacity *= 2;
        _slots.resize(capacity);
        _bits.resize(capacity / 64, 0);
    }
    // Empties a slot; during a walk the reference waits for the walk's end.
    void drop(engine::RefPtr<T>& slot) {
        engine::RefPtr<T> old = std::move(slot);
        slot = nullptr;
        if (_walks > 0) _released.push_back(std::move(old));
    }
    void releaseDeferred() const {
        std::vector<engine::RefPtr<T>> released;
        released.swap(_released);
    }
    size_t nextMember(size_t id) const {
        for (size_t w = id / 64; w < _bits.size(); ++w) {
            uint64_t bits = _bits[w];
            if (w == id / 64) bits &= ~uint64_t{0} << (id % 64);
            if (bits) return w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
        }
        return _slots.size();
    }

    std::vector<engine::RefPtr<T>> _slots;  // by id
    std::vector<uint64_t> _bits;            // occupied slots
    size_t _count = 0;
    mutable unsigned _walks = 0;
    mutable std::vector<engine::RefPtr<T>> _released;  // removed during a walk
};

}  // namespace Quenda
